#pragma once

#include <QWidget>

#include <array>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTimer;

// The small countdown card beside the notice bar: four digit boxes, minutes and seconds (hours
// and minutes from the first hour on), counting down once a second. Reports sigTimerOut once
// when it reaches zero, showing 00:00.
class TinyTimerWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TickMs = 1000;

    explicit TinyTimerWidget(QWidget *parent = nullptr);

    // Shows the time and (re)starts the countdown. A time of 0 or less shows 00:00 and ends
    // at once, from the event loop.
    void setTime(int seconds);
    void stopTimer();

    int secondsLeft() const { return m_iSecondsLeft; }
    // The four digit boxes as they read, e.g. "0130".
    QString digits() const;
    bool isCounting() const;

signals:
    void sigTimerOut();

public slots:
    void timer_out();

private:
    // Writes the time left into the boxes; returns its text.
    QString showTime();

    QLabel *m_pCard = nullptr;
    QLineEdit *m_pMinuteTens = nullptr;
    QLineEdit *m_pMinuteOnes = nullptr;
    QLabel *m_pColon = nullptr;
    QLineEdit *m_pSecondTens = nullptr;
    QLineEdit *m_pSecondOnes = nullptr;
    QHBoxLayout *m_pLayout = nullptr;
    QTimer *m_pTimer = nullptr;
    int m_iSecondsLeft = 0;
    bool m_bEnded = false;
};
