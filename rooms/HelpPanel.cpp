/*
 * Runs the help panel from the button to the answer. A click leads to toggleHelpPanel, which
 * builds a new panel each time; the panel's sigReturn leads to close_help_widget, which acts on
 * the choice, discards the panel and releases the button. The on/off state is kept here, not in
 * the panel, so the next panel opens with the matching switch.
 */
#include "rooms/HelpPanel.h"

#include "app/HttpInterFace.h"
#include "rooms/Discard.h"

#include <QCoreApplication>
#include <QPushButton>

HelpPanel::HelpPanel(Window window) : m_window(std::move(window)) {}

QPushButton *HelpPanel::createHelpButton(const QRect &geometry)
{
    m_pHelpButton = new QPushButton(m_window.window);
    m_pHelpButton->setObjectName(QStringLiteral("ChatRoomSizTeen_ControlOtherAudio"));
    m_pHelpButton->setFlat(true);
    m_pHelpButton->setFocusPolicy(Qt::NoFocus);
    m_pHelpButton->setCheckable(true);
    m_pHelpButton->setGeometry(geometry);
    connect(m_pHelpButton, &QPushButton::clicked, this, &HelpPanel::toggleHelpPanel);
    return m_pHelpButton;
}

void HelpPanel::toggleHelpPanel(bool checked)
{
    if (!m_pHelpButton)
        return;
    if (!checked) {
        discard(m_pQuestionHelpWidget);
        return;
    }
    // The list comes over a blocking request, in which the class may end: then no panel.
    HttpInterFace::instance()->bGetQuestionList();
    // The button may also have been released during the request; that too means no panel.
    if (!m_window.classActive() || !m_pHelpButton->isChecked()) {
        m_pHelpButton->setChecked(false);
        return;
    }
    // Another click during the request may have opened a panel already; it is replaced, so two
    // never stand over each other.
    discard(m_pQuestionHelpWidget);
    m_pQuestionHelpWidget = new QuestionHelpWidget(m_window.window);
    // The reports name the class they come from.
    m_pQuestionHelpWidget->setClassId(m_window.classId());
    // With the button at (500, 100) and a scale of 0.5 the panel opens at (365, 120).
    m_pQuestionHelpWidget->move(m_pHelpButton->x() - 135, int(m_pHelpButton->y() + 40 * m_window.scaleY()));
    if (m_bOthersOff)
        m_pQuestionHelpWidget->setSwitchButton(m_switch.openLabel, true);
    else
        m_pQuestionHelpWidget->setSwitchButton(m_switch.closeLabel, false);
    m_pQuestionHelpWidget->show();
    m_pQuestionHelpWidget->raise();
    connect(m_pQuestionHelpWidget, &QuestionHelpWidget::sigReturn, this, &HelpPanel::close_help_widget);
}

void HelpPanel::close_help_widget(int iControl)
{
    QString hint;
    switch (iControl) {
    case 1:
    case 2: {
        const bool off = iControl == 1;
        if (m_switch.apply)
            m_switch.apply(off);
        m_bOthersOff = off;
        if (m_pQuestionHelpWidget)
            m_pQuestionHelpWidget->setSwitchButton(off ? m_switch.openLabel : m_switch.closeLabel, off);
        hint = off ? m_switch.closedHint : m_switch.openedHint;
        break;
    }
    case 3:
        // A picture still open goes first, as the pointer can follow one only.
        close_help_content();
        m_pHelpWidget = new HelpWidget(m_window.window);
        m_pHelpWidget->move(0, 30);
        m_pHelpWidget->loadPicture();
        // Tested again because a reset while the picture loads would have cleared the pointer.
        if (m_pHelpWidget) {
            m_pHelpWidget->show();
            m_pHelpWidget->raise();
            connect(m_pHelpWidget, &HelpWidget::sigClosed, this, &HelpPanel::close_help_content);
        }
        break;
    default:
        hint = tr("question alread");
        break;
    }
    if (iControl != 3)
        m_window.showHint(hint);
    // The panel emitted this: it goes from the event loop.
    discard(m_pQuestionHelpWidget);
    // setChecked emits no clicked, so this does not run toggleHelpPanel again.
    if (m_pHelpButton)
        m_pHelpButton->setChecked(false);
}

void HelpPanel::close_help_content()
{
    discard(m_pHelpWidget);
}

void HelpPanel::reset()
{
    discard(m_pQuestionHelpWidget);
    discard(m_pHelpWidget);
    if (m_pHelpButton)
        m_pHelpButton->setChecked(false);
    // Only the flag goes back: the room's apply function is not called here.
    m_bOthersOff = false;
}
