#pragma once

#include "activities/HelpWidget.h"
#include "activities/QuestionHelpWidget.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

// The help panel of a classroom window: its button (the small room's video control, the seat
// rooms' audio button), the panel with the question report and the switch that turns something
// off for the other students, and the help picture. Whether the others are off lasts for the
// class.
class HelpPanel : public QObject
{
    Q_OBJECT

public:
    // What the switch turns off for the other students, in the room's words.
    struct Switch
    {
        QString closeLabel; // the switch while the others are on
        QString openLabel;  // the switch while they are off
        QString closedHint;
        QString openedHint;
        // Turns the others off (true) or on.
        std::function<void(bool off)> apply;
    };
    struct Window
    {
        QWidget *window = nullptr;
        // The content area's vertical scale: the panel opens that many 40 px below the button.
        std::function<double()> scaleY;
        std::function<int()> classId;
        std::function<bool()> classActive;
        // The centred hint of the window.
        std::function<void(const QString &)> showHint;
    };
    explicit HelpPanel(Window window);

    void setSwitch(Switch texts) { m_switch = std::move(texts); }
    // Checkable; built once by the room.
    QPushButton *createHelpButton(const QRect &geometry);
    QPushButton *helpButton() const { return m_pHelpButton; }
    bool othersOff() const { return m_bOthersOff; }
    bool &othersOffRef() { return m_bOthersOff; }
    QPointer<QuestionHelpWidget> &questionPanel() { return m_pQuestionHelpWidget; }
    QPointer<HelpWidget> &helpPicture() { return m_pHelpWidget; }
    // The panel and the picture closed, the button up, the others on again.
    void reset();

public slots:
    // The help button opens (checked) or closes the help panel.
    void toggleHelpPanel(bool checked);
    // The help panel's choice: 1 the others off, 2 on, 3 the help picture, 0 a report sent.
    void close_help_widget(int iControl);
    void close_help_content();

private:
    Window m_window;
    Switch m_switch;
    QPushButton *m_pHelpButton = nullptr;
    QPointer<QuestionHelpWidget> m_pQuestionHelpWidget;
    QPointer<HelpWidget> m_pHelpWidget;
    bool m_bOthersOff = false;
};
