#pragma once

#include <QString>

#include <array>

class QButtonGroup;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The six lettered option buttons A to F of an answer card, in one exclusive group, and the
// ways the cards lay the first n of them out. Counts outside 2 to 6 lay out nothing.
class AnswerOptions
{
public:
    static constexpr int Count = 6;
    static constexpr int PlainSide = 52;

    // "A" to "F"; empty outside 0 to 5.
    static QString letter(int index);
    static bool isValidCount(int count) { return count >= 2 && count <= Count; }

    // The plain card's looks: option letters, confirm button and the rounded panel.
    static QString plainOptionStyle();
    static QString confirmStyle();
    static QString panelStyle();

    // Buttons of side x side, hidden, children of parent; the group is a child of parent too.
    AnswerOptions(QWidget *parent, const QString &objectName, int side, const QString &styleSheet);

    QPushButton *button(int index) const { return m_buttons[size_t(index)]; }
    QButtonGroup *group() const { return m_pGroup; }

    void setEnabled(bool enabled);
    void setStyleSheet(const QString &styleSheet);
    void setSide(int side);

    // A, B, C in the first row and D, E, F in the second, the first count of them shown and
    // the rest hidden. With betweenStretches the rows hold a stretch at each end and the
    // letters go between them.
    void layTwoRows(int count, QHBoxLayout *first, QHBoxLayout *second, bool betweenStretches);
    // The first count letters appended to one row and shown, the rest hidden.
    void layOneRow(int count, QHBoxLayout *row);

private:
    void showFirst(int count);

    std::array<QPushButton *, Count> m_buttons{};
    QButtonGroup *m_pGroup = nullptr;
};
