#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

// The student's raised hand in a seat room: the button on the own panel tells the room
// ("handup"), the own seat shows the hand, and the button waits for a minute, counting the
// seconds down over itself with each tick of the class clock.
class HandUp : public QObject
{
    Q_OBJECT

public:
    static constexpr int Seconds = 60;

    // labelStyle: the count-down's style; %1 is half the button's width. ownSeatHandUp shows the
    // hand on the own seat.
    HandUp(QString labelStyle, std::function<void()> ownSeatHandUp);

    // The checkable button on the own panel.
    QPushButton *createButton(QWidget *panel, const QRect &geometry);
    QPushButton *button() const { return m_pButton; }
    QTimer *timer() const { return m_pTimer; }
    // One tick of the class clock: a second less over the raised hand.
    void tick();
    // Enabled again; the count-down gone, the timer stopped.
    void reset();
    QPointer<QLabel> &label() { return m_pLabel; }
    int &secondsLeft() { return m_iSeconds; }

public slots:
    // The student raises a hand.
    void hand_up();
    void hand_time_out();

private:
    QString m_labelStyle;
    std::function<void()> m_ownSeatHandUp;
    QPushButton *m_pButton = nullptr;
    QTimer *m_pTimer = nullptr;
    QPointer<QLabel> m_pLabel;
    int m_iSeconds = Seconds;
};
