#pragma once

#include <QPushButton>
#include <QtTest>

// An answer card's option button of that letter (plain or themed card), and its confirm button.
inline QPushButton *optionOf(QWidget *card, const QString &letter)
{
    if (!card)
        return nullptr;
    for (QPushButton *button : card->findChildren<QPushButton *>()) {
        if (button->objectName().endsWith(QLatin1String("_AnswerBtn")) && button->text() == letter)
            return button;
    }
    return nullptr;
}

inline QPushButton *confirmOf(QWidget *card)
{
    if (!card)
        return nullptr;
    for (QPushButton *button : card->findChildren<QPushButton *>()) {
        if (!button->objectName().endsWith(QLatin1String("_AnswerBtn")))
            return button;
    }
    return nullptr;
}

// The student clicks the button as a student can: only when it shows, takes clicks and nothing of
// the window lies over it there. Returns whether the click was made.
inline bool studentClicks(QPushButton *button)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    const QPoint centre = button->rect().center();
    QWidget *window = button->window();
    QWidget *under = window->childAt(button->mapTo(window, centre));
    if (under != button && !button->isAncestorOf(under))
        return false;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, centre);
    return true;
}

// The student presses the button, something happens while she holds it down, and she lets go in
// the same event turn. Press and release come through the window, as the window system delivers
// them: the release goes to the button pressed, also when it has been hidden since.
template <typename Between> bool studentHoldsDown(QPushButton *button, Between between)
{
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    QWidget *top = button->window();
    QWindow *window = top->windowHandle();
    const QPoint at = button->mapTo(top, button->rect().center());
    if (!window || top->childAt(at) != button)
        return false;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    between();
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}
