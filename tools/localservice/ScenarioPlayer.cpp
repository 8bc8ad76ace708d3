/*
 * Takes one session of a MessageServer through the steps of a scenario. A step passes from
 * enterStep (trigger) through advance (delay) to runAction (gate, actions, expectation), and
 * whichever has to wait notes it in m_phase and returns. frameReceived, gateOpened and timerFired
 * then go on from that phase. Received frames collect in one queue that triggers and expectations
 * both consume, so a frame that comes before its step still counts.
 */
#include "tools/localservice/ScenarioPlayer.h"

#include "platform/system/LogText.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/MessageSession.h"
#include "tools/localservice/TeacherRoomState.h"

#include <QJsonObject>
#include <QTimer>
#include <QtDebug>

namespace {
// Heartbeats alone would grow the queue for ever when no step waits; large frames would grow it by
// their bytes long before their count: the newest within both bounds stay.
constexpr int MaxUnmatched = 1000;
constexpr qint64 MaxUnmatchedBytes = 32 * 1024 * 1024;
} // namespace

ScenarioPlayer::ScenarioPlayer(MessageServer *server, int session, const Scenario &scenario, QObject *parent)
    : QObject(parent), m_server(server), m_session(session), m_scenario(scenario), m_timer(new QTimer(this))
{
    // One timer serves both the delay and the expectation's timeout, which never overlap; each
    // start must fire once only.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ScenarioPlayer::timerFired);
}

void ScenarioPlayer::start()
{
    // Until now the phase is Done, so earlier frames were just queued and earlier gates just
    // noted; the first steps can still use them.
    m_step = 0;
    enterStep();
}

void ScenarioPlayer::frameReceived(const SocketFrame &frame)
{
    SocketFrame kept = frame;
    kept.squeeze(); // not the batch the session read it in
    // Counted after the squeeze, since the same amount is taken off again when the frame leaves
    // the queue.
    m_unmatchedBytes += kept.heldBytes();
    m_unmatched.append(kept);
    int drop = 0;
    // The oldest frames go first: a 1001st pushes out one. The newest always stays, even if it
    // exceeds the byte bound alone, so that the step now waiting can see it.
    while (drop < m_unmatched.size() - 1 &&
           (m_unmatched.size() - drop > MaxUnmatched || m_unmatchedBytes > MaxUnmatchedBytes))
        m_unmatchedBytes -= m_unmatched.at(drop++).heldBytes();
    if (drop > 0)
        m_unmatched.remove(0, drop);
    // In the other phases the frame simply stays queued until a step looks for it.
    if (m_phase == Phase::Trigger && takeMatch(m_scenario.steps.at(m_step).trigger)) {
        advance();
    } else if (m_phase == Phase::Expect && takeMatch(m_scenario.steps.at(m_step).expect)) {
        // This expectation's timeout must not run on into the next step.
        m_timer->stop();
        ++m_step;
        enterStep();
    }
}

void ScenarioPlayer::gateOpened(const QString &gate)
{
    // Remembered even if no step is held there yet; a step that reaches the gate later passes at
    // once, as does each further step with the same gate name.
    m_openGates.insert(gate);
    if (m_phase == Phase::Gate && m_scenario.steps.at(m_step).gate == gate)
        runAction();
}

bool ScenarioPlayer::takeMatch(const Scenario::Match &match)
{
    for (int i = 0; i < m_unmatched.size(); ++i) {
        if (match.matches(m_unmatched.at(i))) {
            // Frames before the match are given up with it: if the second of A, B, C matches, only
            // C remains. Later steps thus see only what came after, which keeps the script in
            // order. The bytes have to be taken off while the frames are still there. Without a
            // match the queue is left alone.
            for (int j = 0; j <= i; ++j)
                m_unmatchedBytes -= m_unmatched.at(j).heldBytes();
            m_unmatched.remove(0, i + 1);
            return true;
        }
    }
    return false;
}

void ScenarioPlayer::enterStep()
{
    // A scenario without steps gets here straight from start, so finished can be emitted before
    // start returns.
    if (m_step >= m_scenario.steps.size()) {
        m_phase = Phase::Done;
        emit finished();
        return;
    }
    const Scenario::Step &step = m_scenario.steps.at(m_step);
    // The queue is searched first, because the awaited frame may have come during an earlier step.
    if (step.hasTrigger && !takeMatch(step.trigger)) {
        m_phase = Phase::Trigger;
        return;
    }
    advance();
}

// The trigger has come: wait the delay, then act.
void ScenarioPlayer::advance()
{
    const Scenario::Step &step = m_scenario.steps.at(m_step);
    if (step.delayMs > 0) {
        m_phase = Phase::Delay;
        m_timer->start(step.delayMs);
        return;
    }
    runAction();
}

void ScenarioPlayer::runAction()
{
    const Scenario::Step &step = m_scenario.steps.at(m_step);
    // Tested before any action, since gateOpened calls this method again from the top and nothing
    // may be done twice.
    if (!step.gate.isEmpty() && !m_openGates.contains(step.gate)) {
        m_phase = Phase::Gate;
        return;
    }
    // The connection may have ended during the delay or at the gate. The step is then left undone
    // and finished is not emitted.
    MessageSession *session = m_server->session(m_session);
    if (!session)
        return;
    if (!step.send.isEmpty()) {
        m_server->sendFrame(m_session,
                            Scenario::buildFrame(step.send, session->roomId(), m_scenario.teacherId()));
        keepRoomState(session->roomId(), step.send);
    }
    if (!step.share.isEmpty()) {
        const QString key = Scenario::valueText(step.share.value(QLatin1String("key")));
        const QString kind = step.share.contains(QLatin1String("kind"))
                                 ? Scenario::valueText(step.share.value(QLatin1String("kind")))
                                 : QStringLiteral("1");
        const QString content = Scenario::valueText(step.share.value(QLatin1String("content")));
        // The sender, as for "send": the teacher's bare id unless "from" names another.
        const QString from = Scenario::valueText(step.share.value(QLatin1String("from")));
        ShareStore &store = m_server->store(session->roomId());
        // The teacher's client writes the room information whole: what it writes now changes those
        // members, and the rest of the room's state stays stored.
        bool stored = true;
        // Room information of any kind but "n" is combined with what is stored and written
        // directly; the rest goes through update, which can refuse it. The frame sent below
        // carries the step's own content, not the combined value.
        if (kind != QLatin1String("n") && TeacherRoomState::isRoomInfo(key)) {
            store.setValue(key, TeacherRoomState::afterWrite(store.value(key), content));
        } else {
            QString refusal;
            stored = store.update(key, kind, content, &refusal);
            if (!stored)
                qWarning().noquote() << "scenario: the teacher's update of" << LogText::of(key)
                                     << "refused:" << refusal;
        }
        // What the server refuses to keep it does not pass on either, as for a client's update.
        if (stored)
            m_server->sendFrame(m_session, SocketMsgType::ShareContentUpdated,
                                {{1, key}, {2, content}, {3, kind}}, 0, from);
    }
    // Comes after the step's own frames, so they are handed over before the silence begins. The
    // following steps do not wait for it to end.
    if (step.silentMs >= 0) {
        m_server->setSilent(m_session, true);
        if (step.silentMs > 0) {
            // Server and id are copied so that the callback does not need this player, which may
            // be gone by then. With the server as context, the call is dropped if the server
            // itself is destroyed.
            const int id = m_session;
            MessageServer *server = m_server;
            QTimer::singleShot(step.silentMs, server, [server, id] { server->setSilent(id, false); });
        }
    }
    // Playing ends here: an "expect" in the same step is not looked at, and finished is not
    // emitted.
    if (step.close) {
        m_server->closeSession(m_session);
        return;
    }
    if (step.hasExpect) {
        // A frame already in the queue satisfies the expectation too, even one that came before
        // this step acted; the timer starts only if there is none.
        if (!takeMatch(step.expect)) {
            m_phase = Phase::Expect;
            m_timer->start(step.timeoutMs);
            return;
        }
    }
    // Steps with nothing to wait for run one inside the other, in the same turn of the event loop.
    ++m_step;
    enterStep();
}

void ScenarioPlayer::keepRoomState(const QString &room, const QJsonObject &send)
{
    // The teacher's room messages; a classmate's relayed ones change nothing of it.
    const QJsonValue message = send.value(QLatin1String("message"));
    // A message given as plain text is sent like any other but leaves the stored state alone.
    if (send.value(QLatin1String("type")).toInt() != int(SocketMsgType::RoomMessage) || !message.isObject())
        return;
    if (send.contains(QLatin1String("from"))) {
        const QString from = Scenario::valueText(send.value(QLatin1String("from")));
        const QString teacher = m_scenario.teacherId();
        // With teacher id 900, both "900" and "T900" count as the teacher and "1002" does not.
        // Without "from" the teacher is the sender, as in buildFrame.
        if (from != teacher && from != QLatin1Char('T') + teacher)
            return;
    }
    ShareStore &store = m_server->store(room);
    const std::optional<QString> state =
        TeacherRoomState::afterCommand(store.value(TeacherRoomState::RoomInfoKey), message.toObject());
    // Without a new state nothing is written and the stored one stays.
    if (state)
        store.setValue(TeacherRoomState::RoomInfoKey, *state);
}

void ScenarioPlayer::timerFired()
{
    // The phase tells which wait is over: after a delay the step acts, after an expectation's
    // timeout it is given up.
    if (m_phase == Phase::Delay) {
        runAction();
        return;
    }
    if (m_phase == Phase::Expect) {
        const Scenario::Step &step = m_scenario.steps.at(m_step);
        // Gives for example: step 3: no frame 302 containing "answer" within 30000 ms. Steps count
        // from 0, as in the errors of Scenario::parse.
        const QString text = QStringLiteral("step %1: no frame %2%3 within %4 ms")
                                 .arg(m_step)
                                 .arg(step.expect.type)
                                 .arg(step.expect.contains.isEmpty()
                                          ? QString()
                                          : QStringLiteral(" containing \"%1\"").arg(step.expect.contains))
                                 .arg(step.timeoutMs);
        qWarning().noquote() << "scenario:" << text;
        emit problem(text);
        // A missed expectation is reported but does not stop the scenario; the next step follows.
        ++m_step;
        enterStep();
    }
}
