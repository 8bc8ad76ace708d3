#pragma once

class QObject;
class QTimer;

// The two clocks of an answer card: the 15-second countdown, running from the card's
// construction, and the answer clock, which counts 100 ms steps from the options' layout to the
// student's first click. When the countdown runs out the answer clock stops with it.
class AnswerCardClocks
{
public:
    static constexpr int CountdownSeconds = 15;
    static constexpr int AnswerClockMs = 100;

    // Both timers become children of the card; the countdown starts now.
    explicit AnswerCardClocks(QObject *card);

    QTimer *countdown() const { return m_pCountdown; }
    QTimer *answerClock() const { return m_pAnswerClock; }
    int elapsedMs() const { return m_iElapsedMs; }

    // One step of the answer clock.
    void addAnswerStep() { m_iElapsedMs += AnswerClockMs; }
    // One second of the countdown: returns the seconds to show. When the count had already
    // reached zero, both clocks stop, the count starts again at 15 and ranOut is set.
    int countDownTick(bool *ranOut);

private:
    QTimer *m_pCountdown = nullptr;
    QTimer *m_pAnswerClock = nullptr;
    int m_iSecondsLeft = CountdownSeconds;
    int m_iElapsedMs = 0;
};
