#include "activities/AnswerCardClocks.h"

#include <QTimer>

AnswerCardClocks::AnswerCardClocks(QObject *card)
    : m_pCountdown(new QTimer(card)), m_pAnswerClock(new QTimer(card))
{
    m_pCountdown->start(1000);
    m_pAnswerClock->setInterval(AnswerClockMs);
}

int AnswerCardClocks::countDownTick(bool *ranOut)
{
    *ranOut = m_iSecondsLeft <= 0;
    if (*ranOut) {
        m_pCountdown->stop();
        // The question is over: the answer time stops growing with it.
        m_pAnswerClock->stop();
        m_iSecondsLeft = CountdownSeconds;
    }
    return m_iSecondsLeft--;
}
