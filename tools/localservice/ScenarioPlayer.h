#pragma once

#include "app/SocketFrame.h"
#include "tools/localservice/Scenario.h"

#include <QObject>
#include <QVector>

class MessageServer;
class QTimer;

// Plays the scenario's steps for one connection of the message server.
class ScenarioPlayer : public QObject
{
    Q_OBJECT
public:
    ScenarioPlayer(MessageServer *server, int session, const Scenario &scenario, QObject *parent = nullptr);

    void start();
    // Every frame the client sent on this connection, in order.
    void frameReceived(const SocketFrame &frame);
    int currentStep() const { return m_step; }

signals:
    void problem(const QString &text);
    void finished();

private:
    enum class Phase
    {
        Trigger,
        Delay,
        Expect,
        Done
    };

    void enterStep();
    void advance();
    void runAction();
    void timerFired();
    bool takeMatch(const Scenario::Match &match);

    MessageServer *m_server;
    int m_session;
    Scenario m_scenario;
    int m_step = -1;
    Phase m_phase = Phase::Done;
    QTimer *m_timer;
    QVector<SocketFrame> m_unmatched; // frames not yet consumed by an "on" or "expect"
};
