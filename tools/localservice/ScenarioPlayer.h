#pragma once

#include "app/SocketFrame.h"
#include "tools/localservice/Scenario.h"

#include <QObject>
#include <QSet>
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
    // A gate of the server opened: the step held there acts, now or once its time has come.
    void gateOpened(const QString &gate);
    int currentStep() const { return m_step; }

signals:
    void problem(const QString &text);
    void finished();

private:
    enum class Phase
    {
        Gate,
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
    // The room information the server keeps follows the teacher's room message, as the teacher's
    // client keeps it.
    void keepRoomState(const QString &room, const QJsonObject &send);

    MessageServer *m_server;
    int m_session;
    Scenario m_scenario;
    int m_step = -1;
    Phase m_phase = Phase::Done;
    QTimer *m_timer;
    QVector<SocketFrame> m_unmatched; // frames not yet consumed by an "on" or "expect"
    qint64 m_unmatchedBytes = 0;      // the bytes they hold
    QSet<QString> m_openGates;        // opened since this connection's scenario started
};
