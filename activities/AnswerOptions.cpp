/*
 * Creates the option buttons of an answer card and arranges as many as a question needs. All of
 * them exist from construction but stay hidden until layTwoRows or layOneRow places the first few
 * and shows them. Either can be called again with another count, since it first takes the buttons
 * out of the rows it was given. The button group holds the choice, while the look and size can be
 * changed for all buttons together.
 */
#include "activities/AnswerOptions.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

QString AnswerOptions::letter(int index)
{
    if (index < 0 || index >= Count)
        return QString();
    // Counts on from the code of A: index 2 gives 65 + 2 = 67, the letter C.
    return QString(QChar(QLatin1Char('A').unicode() + index));
}

QString AnswerOptions::plainOptionStyle()
{
    return QStringLiteral(
        "QPushButton {color:#F96022;background: #00000000;border-image: "
        "url(:/Image/answer/dtq_btn_nor.png);}QPushButton::hover {color:#FFFFFF;background: "
        "#00000000;border-image: url(:/Image/answer/dtq_btn_per.png);}QPushButton::checked "
        "{color:#FFFFFF;background: #00000000;border-image: "
        "url(:/Image/answer/dtq_btn_per.png);}QPushButton::flat {border: none;}");
}

QString AnswerOptions::confirmStyle()
{
    return QStringLiteral("QPushButton {background: #00000000;border-image: "
                          "url(:/Image/answer/btn_qd.png);}QPushButton:flat {border: none;}");
}

QString AnswerOptions::panelStyle()
{
    return QStringLiteral(
        "QLabel{background:rgba(253,243,234,1);border:5px solid rgba(255,255,255,1);border-radius:15px;}");
}

AnswerOptions::AnswerOptions(QWidget *parent, const QString &objectName, int side, const QString &styleSheet)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(28);
    font.setWeight(75);
    // A button group is exclusive by default: checking one letter unchecks the previous one, and a
    // click on the checked letter does not clear it.
    m_pGroup = new QButtonGroup(parent);
    for (int i = 0; i < Count; ++i) {
        auto *button = new QPushButton(parent);
        button->setFont(font);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(side, side);
        button->setCheckable(true);
        button->setObjectName(objectName);
        button->setText(letter(i));
        button->hide();
        button->setStyleSheet(styleSheet);
        // Added without an id, so the group assigns negative ids of its own. A group id is
        // therefore not an index into m_buttons.
        m_pGroup->addButton(button);
        m_buttons[size_t(i)] = button;
    }
}

void AnswerOptions::setEnabled(bool enabled)
{
    // Covers the hidden letters too, so a later layout with more options shows them in the same
    // state.
    for (QPushButton *button : m_buttons)
        button->setEnabled(enabled);
}

void AnswerOptions::setStyleSheet(const QString &styleSheet)
{
    for (QPushButton *button : m_buttons)
        button->setStyleSheet(styleSheet);
}

void AnswerOptions::setSide(int side)
{
    for (QPushButton *button : m_buttons)
        button->setFixedSize(side, side);
}

void AnswerOptions::layTwoRows(int count, QHBoxLayout *first, QHBoxLayout *second, bool betweenStretches)
{
    if (!isValidCount(count))
        return;
    for (int i = 0; i < Count; ++i) {
        // A second call must not leave a letter in both rows.
        first->removeWidget(m_buttons[size_t(i)]);
        // All six are removed, not just the first count, because an earlier call may have placed
        // more. Removing a button that is not in the row does nothing.
        second->removeWidget(m_buttons[size_t(i)]);
    }
    for (int i = 0; i < count; ++i) {
        QHBoxLayout *row = i < 3 ? first : second;
        // Position 0 is the leading stretch, so letters start at 1. For count 5, A, B, C take
        // positions 1 to 3 of the first row and D, E take 1 and 2 of the second.
        if (betweenStretches)
            row->insertWidget(1 + i % 3, m_buttons[size_t(i)]);
        else
            row->addWidget(m_buttons[size_t(i)]);
    }
    showFirst(count);
}

void AnswerOptions::layOneRow(int count, QHBoxLayout *row)
{
    if (!isValidCount(count))
        return;
    // Clearing the row first keeps the letters in order when the count changes between calls.
    for (int i = 0; i < Count; ++i)
        row->removeWidget(m_buttons[size_t(i)]);
    for (int i = 0; i < count; ++i)
        row->addWidget(m_buttons[size_t(i)]);
    showFirst(count);
}

void AnswerOptions::showFirst(int count)
{
    // The hiding half matters on reuse: going from 5 options to 3 must take D and E off the card.
    for (int i = 0; i < Count; ++i)
        m_buttons[size_t(i)]->setVisible(i < count);
}
