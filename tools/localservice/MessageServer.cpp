/*
 * Accepts TCP connections, wraps each in a MessageSession and acts on the frames it reads by their
 * type. handleFrame() is the centre: it records the frame, may restart the room and start a
 * scenario player, tells listeners, and then answers or relays through makeFrame() and
 * sendToOthers(). Sessions are kept by id, while shared objects are kept by room and filled from
 * the scenario when store() first needs them. A closed connection leaves through removeSession(),
 * run from the event loop, so code that is still sending does not lose its session.
 */
#include "tools/localservice/MessageServer.h"

#include "platform/system/LogText.h"
#include "tools/localservice/MessageSession.h"
#include "tools/localservice/ScenarioPlayer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
// These numbers are the body keys of a MemberEvent frame and tell what its text holds: a JSON
// array of members for the list, one member's JSON object for a join, and the bare user id for a
// leave.
constexpr qint32 MemberListEvent = 1;
constexpr qint32 MemberJoinedEvent = 11;
constexpr qint32 MemberLeftEvent = 12;
} // namespace

MessageServer::MessageServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &MessageServer::acceptConnections);
}

MessageServer::~MessageServer() = default;

bool MessageServer::listen(const QHostAddress &address, quint16 port)
{
    if (!m_server->listen(address, port)) {
        qWarning() << "message server: cannot listen on" << address.toString() << port << ":"
                   << m_server->errorString();
        return false;
    }
    return true;
}

void MessageServer::stopListening()
{
    m_server->close();
}

void MessageServer::close()
{
    m_server->close();
    // The sessions stay in m_sessions after this loop; each is taken out when its queued closed
    // signal reaches removeSession().
    const QList<int> ids = m_sessions.keys();
    for (int id : ids)
        closeSession(id);
}

bool MessageServer::isListening() const
{
    return m_server->isListening();
}

quint16 MessageServer::port() const
{
    return m_server->serverPort();
}

// Only the scenario for otherwise unnamed rooms is replaced; m_roomScenarios stays. The stores of
// all rooms are dropped, and store() fills each again on its next use. Players that already run
// are not touched.
void MessageServer::setScenario(const Scenario &scenario)
{
    m_scenario = scenario;
    m_stores.clear();
    m_endedRooms.clear();
}

void MessageServer::addScenario(const Scenario &scenario)
{
    if (scenario.rooms.isEmpty()) {
        setScenario(scenario);
        return;
    }
    m_roomScenarios.append(scenario);
    for (const QString &room : scenario.rooms)
        restartRoom(room);
}

void MessageServer::restartRoom(const QString &room)
{
    m_stores.remove(room);
    m_endedRooms.remove(room);
}

// The first scenario that names the room wins, so one added later for the same room does not take
// over. The reference points into this server's own members: do not hold it across addScenario()
// or setScenario().
const Scenario &MessageServer::scenarioFor(const QString &room) const
{
    for (const Scenario &scenario : m_roomScenarios) {
        if (scenario.rooms.contains(room))
            return scenario;
    }
    return m_scenario;
}

// Creates the room's store on first use, so even a read makes an entry for a room not seen before.
// The reference ends with the entry, which restartRoom() and setScenario() remove.
ShareStore &MessageServer::store(const QString &room)
{
    auto it = m_stores.find(room);
    if (it != m_stores.end())
        return *it;
    // A room's objects start as its scenario has them.
    ShareStore &store = m_stores[room];
    const QJsonObject &share = scenarioFor(room).share;
    for (auto entry = share.begin(); entry != share.end(); ++entry) {
        const QJsonObject o = entry.value().toObject();
        const QString kind = o.contains(QLatin1String("kind"))
                                 ? Scenario::valueText(o.value(QLatin1String("kind")))
                                 : QStringLiteral("1");
        const QJsonValue content = o.value(QLatin1String("content"));
        // Kind "n" is a list: the content ["a", "b"] gives two elements, and content that is no
        // array gives an empty list. Any other kind is stored as a single value, as is an object
        // without a kind, which counts as "1".
        if (kind == QLatin1String("n")) {
            QStringList elements;
            const QJsonArray array = content.toArray();
            for (const QJsonValue &v : array)
                elements.append(Scenario::valueText(v));
            store.setList(entry.key(), elements);
        } else {
            store.setValue(entry.key(), Scenario::valueText(content));
        }
    }
    return store;
}

// Finds only what the record still holds; frames trimmed away or never kept are missing.
QVector<SocketFrame> MessageServer::receivedOfType(SocketMsgType type) const
{
    QVector<SocketFrame> frames;
    for (const Received &r : m_received) {
        if (r.frame.type == qint16(type))
            frames.append(r.frame);
    }
    return frames;
}

namespace {

// What a kept frame costs the record.
qint64 recordCost(const SocketFrame &frame)
{
    // record() adds this cost and trimRecord() subtracts it again, so it must come out the same
    // both times for one frame, or m_recordedBytes drifts from what is held.
    return qint64(sizeof(MessageServer::Received)) + frame.heldBytes();
}

} // namespace

void MessageServer::setRecordLimit(qint64 bytes)
{
    // A negative bound counts as 0, which empties the record and stops further recording.
    m_recordLimit = qMax<qint64>(0, bytes);
    trimRecord(m_recordLimit);
}

void MessageServer::clearReceived()
{
    m_received.clear();
    m_recordedBytes = 0;
}

void MessageServer::record(int session, const SocketFrame &frame)
{
    if (m_recordLimit == 0)
        return; // not even a copy of a huge frame to throw away
    Received kept{session, frame};
    // Not the batch the session read it in, which holds the frames around it too.
    kept.frame.squeeze();
    // Measured after the squeeze, because trimRecord() later measures the squeezed frame.
    const qint64 cost = recordCost(kept.frame);
    if (cost > m_recordLimit)
        return;
    m_received.append(kept);
    m_recordedBytes += cost;
    if (m_recordedBytes > m_recordLimit)
        trimRecord(m_recordLimit / 2); // once per half of the bound, not once per frame
}

void MessageServer::trimRecord(qint64 bytes)
{
    // The newest frame stays while it fits the bound by itself.
    const int keep = !m_received.isEmpty() && recordCost(m_received.last().frame) <= m_recordLimit ? 1 : 0;
    int drop = 0;
    // With a bound of 100 and costs of 40, 40 and 30, the sum 110 trims towards 50: both 40s go
    // and 30 is left. With costs of 50 and 60 the target is also 50, but only the 50 goes, since
    // the newest frame is held back by keep.
    while (drop < m_received.size() - keep && m_recordedBytes > bytes)
        m_recordedBytes -= recordCost(m_received.at(drop++).frame);
    if (drop > 0)
        m_received.erase(m_received.begin(), m_received.begin() + drop);
    if (m_received.isEmpty())
        m_recordedBytes = 0;
}

MessageSession *MessageServer::session(int id) const
{
    return m_sessions.value(id);
}

void MessageServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        const int id = m_nextSessionId++;
        auto *session = new MessageSession(id, socket, this);
        m_sessions.insert(id, session);
        // Connected before any player of this session, so handleFrame() sees a frame ahead of a
        // player that was started for an earlier one or at the accept.
        connect(session, &MessageSession::frameReceived, this,
                [this, session](const SocketFrame &frame) { handleFrame(session, frame); });
        // A write to a connection that has gone closes it at once, in the middle of whatever sent
        // (a loop over the members, a login's answers): the session leaves the room from the event
        // loop, never under that work.
        connect(
            session, &MessageSession::closed, this, [this, id] { removeSession(id); }, Qt::QueuedConnection);
        // With room scenarios the room is known at the login only.
        if (m_roomScenarios.isEmpty())
            startPlayer(session, m_scenario);
        emit sessionOpened(id);
    }
}

// Gives the session a player as its child, which is how handleFrame() finds it again and why it
// goes when the session does. A scenario without steps gets none.
void MessageServer::startPlayer(MessageSession *session, const Scenario &scenario)
{
    if (scenario.steps.isEmpty())
        return;
    const int id = session->id();
    auto *player = new ScenarioPlayer(this, id, scenario, session);
    connect(session, &MessageSession::frameReceived, player, &ScenarioPlayer::frameReceived);
    connect(player, &ScenarioPlayer::problem, this,
            [this, id](const QString &text) { emit scenarioProblem(id, text); });
    // The player is the session's child: while it can finish, the session is there.
    connect(player, &ScenarioPlayer::finished, this, [this, id, session] {
        // A client that has already left its room when the steps end does not mark the room as
        // ended.
        if (session->isLoggedIn())
            m_endedRooms.insert(session->roomId());
        emit scenarioFinished(id);
    });
    connect(this, &MessageServer::gateOpened, player, &ScenarioPlayer::gateOpened);
    // Started from the event loop so that listeners of sessionOpened see the first step.
    QMetaObject::invokeMethod(player, &ScenarioPlayer::start, Qt::QueuedConnection);
}

void MessageServer::openGate(const QString &gate)
{
    emit gateOpened(gate);
}

void MessageServer::removeSession(int id)
{
    // Taken out first, so the leaving member is in no list or relay made from here on, and a
    // second call for the same id finds nothing and returns.
    MessageSession *session = m_sessions.take(id);
    if (!session)
        return;
    // A member that sent LeaveRoom was logged out then, so the others are not told twice.
    if (session->isLoggedIn() && scenarioFor(session->roomId()).autoReplies) {
        sendToOthers(session, makeFrame(session, SocketMsgType::MemberEvent,
                                        {{MemberLeftEvent, session->userId()}}, session->userId()));
    }
    session->deleteLater();
    emit sessionClosed(id);
}

void MessageServer::handleFrame(MessageSession *session, const SocketFrame &frame)
{
    // Recorded before any check, so frames from silent sessions, or in rooms without automatic
    // replies, are in the record too.
    record(session->id(), frame);
    // A new member of a room whose lesson has ended starts it again: the replay starts from the
    // lesson's own room state, not from where the last run left it. Done before any step of the
    // new connection's scenario runs.
    if (frame.type == qint16(SocketMsgType::Login) && !session->isLoggedIn() &&
        m_endedRooms.contains(frame.roomId))
        restartRoom(frame.roomId);
    // An existing player means that the scenario was already started for this connection, at the
    // accept or at an earlier login. Logging in again, even to another room, does not start a
    // second one.
    const bool firstLogin =
        frame.type == qint16(SocketMsgType::Login) && !session->findChild<ScenarioPlayer *>();
    if (firstLogin && !m_roomScenarios.isEmpty()) {
        // The room's own scenario, from this frame on.
        startPlayer(session, scenarioFor(frame.roomId));
        // The player was connected to frameReceived while that signal was being delivered, so it
        // does not get this login by itself and is handed it here.
        if (auto *player = session->findChild<ScenarioPlayer *>())
            player->frameReceived(frame);
    }
    // Listeners run before the automatic answer; one that calls setSilent() here still holds back
    // the answer to this very frame.
    emit frameReceived(session->id(), frame);
    // At a first login the session has no room yet, as setLogin() comes further down, so the room
    // is taken from the frame.
    const QString room = frame.type == qint16(SocketMsgType::Login) ? frame.roomId : session->roomId();
    if (!scenarioFor(room).autoReplies || session->isSilent())
        return;

    switch (SocketMsgType(frame.type)) {
    case SocketMsgType::Login: {
        // Must be read before setLogin(), which marks the session as logged in. A repeated login
        // is answered in full but not announced to the others as a join.
        const bool again = session->isLoggedIn();
        // Has to come before the answers: makeFrame() takes the room from the session, and the
        // member list includes only logged-in sessions, so the newcomer finds itself in it.
        session->setLogin(frame.roomId, frame.entryText(0), frame.entryText(2), frame.entryText(4));
        m_lastRoom = frame.roomId;
        session->send(makeFrame(session, SocketMsgType::RoomCreated, {}, QString()));
        session->send(makeFrame(session, SocketMsgType::MemberEvent,
                                {{MemberListEvent, memberListJson(frame.roomId)}}, QString()));
        if (!again) {
            sendToOthers(session, makeFrame(session, SocketMsgType::MemberEvent,
                                            {{MemberJoinedEvent, QString::fromUtf8(memberJson(session))}},
                                            session->userId()));
        }
        break;
    }
    case SocketMsgType::LeaveRoom:
        if (session->isLoggedIn()) {
            // Sent before the logout, since sendToOthers() picks the members by the room of this
            // session.
            sendToOthers(session, makeFrame(session, SocketMsgType::MemberEvent,
                                            {{MemberLeftEvent, session->userId()}}, session->userId()));
            session->setLoggedOut();
        }
        break;
    case SocketMsgType::SendRoomMessage:
        sendToOthers(session, [&] {
            return makeFrame(session, SocketMsgType::RoomMessage, {{1, frame.entryText(0)}},
                             session->userId());
        });
        break;
    case SocketMsgType::GetShareContent: {
        const QString key = frame.entryText(0);
        const QString kind = frame.entryText(1);
        // Only the asking session gets this, with the room's teacher as sender because no other is
        // given.
        session->send(makeFrame(session, SocketMsgType::ShareContent,
                                {{1, key}, {2, kind}, {3, store(session->roomId()).fetch(key, kind)}},
                                QString()));
        break;
    }
    case SocketMsgType::UpdateShareContent: {
        const QString key = frame.entryText(0);
        // This marker changes what the entries mean: entry 1 is then the new element and entry 4
        // its index, while in a plain update entry 1 is the kind and entry 2 the content.
        if (frame.entryText(3) == QLatin1String("upd.index")) {
            bool ok = false;
            const int index = frame.entryText(4).toInt(&ok);
            // Set beforehand for an index that does not parse, as updateElement() is then not
            // called and could not give a reason.
            QString refusal = QStringLiteral("the index is no number");
            if (!ok || !store(session->roomId()).updateElement(key, index, frame.entryText(1), &refusal)) {
                qWarning().noquote() << "message server: element update of" << LogText::of(key)
                                     << "with the index" << LogText::of(frame.entryText(4))
                                     << "refused:" << refusal;
                // A refused update is only logged; neither the sender nor the other members get a
                // frame about it.
                break;
            }
            // Members learn the whole list, its entries joined by "##".
            sendToOthers(session, [&] {
                return makeFrame(session, SocketMsgType::ShareContentUpdated,
                                 {{1, key},
                                  {2, store(session->roomId()).list(key).join(QLatin1String("##"))},
                                  {3, QStringLiteral("n")}},
                                 session->userId());
            });
        } else {
            const QString kind = frame.entryText(1);
            const QString content = frame.entryText(2);
            QString refusal;
            if (!store(session->roomId()).update(key, kind, content, &refusal)) {
                qWarning().noquote() << "message server: update of" << LogText::of(key)
                                     << "refused:" << refusal;
                break;
            }
            // Relayed only after the store has accepted it, so members are not told of content the
            // room does not hold. The sender gets no echo.
            sendToOthers(session, [&] {
                return makeFrame(session, SocketMsgType::ShareContentUpdated,
                                 {{1, key}, {2, content}, {3, kind}}, session->userId());
            });
        }
        break;
    }
    default:
        break; // heartbeat, client ready and the rest need no answer
    }
}

void MessageServer::sendToOthers(MessageSession *from, const QByteArray &frame)
{
    sendToOthers(from, [&frame] { return frame; });
}

void MessageServer::sendToOthers(MessageSession *from, const std::function<QByteArray()> &make)
{
    // The members as they are now: a send may close a connection, and nothing that follows from it
    // may change the list being walked.
    QVector<QPointer<MessageSession>> others;
    // Collects logged-in members of the same room in the order of their ids. The QPointer turns
    // null if a session is deleted during the sends, and the loop below skips it.
    for (MessageSession *other : qAsConst(m_sessions)) {
        if (other != from && other->isLoggedIn() && other->roomId() == from->roomId())
            others.append(other);
    }
    if (others.isEmpty())
        return; // a huge relay is not even made
    // Made once and shared by all receivers.
    const QByteArray frame = make();
    for (const QPointer<MessageSession> &other : qAsConst(others)) {
        if (other)
            other->send(frame);
    }
}

QByteArray MessageServer::memberJson(const MessageSession *session) const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), session->userId());
    o.insert(QLatin1String("name"), session->userName());
    o.insert(QLatin1String("agoraId"), session->agoraId());
    o.insert(QLatin1String("role"), QJsonArray{QStringLiteral("STUDENT")});
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Lists the scripted teacher, if the scenario has one, then the scripted classmates, then the live
// sessions of the room. Clients thus see scripted members that have no connection.
QString MessageServer::memberListJson(const QString &room) const
{
    const Scenario &scenario = scenarioFor(room);
    QJsonArray members;
    if (!scenario.teacher.isEmpty()) {
        QJsonObject t;
        t.insert(QLatin1String("id"), Scenario::valueText(scenario.teacher.value(QLatin1String("id"))));
        t.insert(QLatin1String("name"), Scenario::valueText(scenario.teacher.value(QLatin1String("name"))));
        t.insert(QLatin1String("agoraId"),
                 Scenario::valueText(scenario.teacher.value(QLatin1String("agoraId"))));
        t.insert(QLatin1String("role"), QJsonArray{QStringLiteral("TEACHER")});
        members.append(t);
    }
    for (const QJsonValue &classmate : scenario.classmates) {
        QJsonObject c;
        for (const char *field : {"id", "name", "agoraId"})
            c.insert(QLatin1String(field),
                     Scenario::valueText(classmate.toObject().value(QLatin1String(field))));
        c.insert(QLatin1String("role"), QJsonArray{QStringLiteral("STUDENT")});
        members.append(c);
    }
    for (const MessageSession *s : m_sessions) {
        if (s->isLoggedIn() && s->roomId() == room)
            members.append(QJsonDocument::fromJson(memberJson(s)).object());
    }
    return QString::fromUtf8(QJsonDocument(members).toJson(QJsonDocument::Compact));
}

// The session `to` supplies only the room, and with it the teacher's id when `from` is empty. For
// relays it is therefore the sending session, not a receiver. With null the room is empty.
QByteArray MessageServer::makeFrame(const MessageSession *to, SocketMsgType type,
                                    const QMap<qint32, QString> &body, const QString &from,
                                    qint32 value) const
{
    const QString sender = from.isEmpty() ? scenarioFor(to ? to->roomId() : QString()).teacherId() : from;
    return SocketFrame::encode(qint16(type), to ? to->roomId() : QString(), sender, QString(), body, 0,
                               value);
}

void MessageServer::sendFrame(int session, SocketMsgType type, const QMap<qint32, QString> &body,
                              qint32 value, const QString &from)
{
    // An id whose session is gone is ignored, here and in the calls below, so a caller need not
    // check whether the client is still connected.
    if (MessageSession *s = m_sessions.value(session))
        s->send(makeFrame(s, type, body, from, value));
}

void MessageServer::sendFrame(int session, const SocketFrame &frame)
{
    if (MessageSession *s = m_sessions.value(session))
        s->send(frame.encode());
}

void MessageServer::sendRaw(int session, const QByteArray &bytes)
{
    // Skips the silence and length checks that send() makes, so bytes that are no whole frame can
    // go out as well.
    if (MessageSession *s = m_sessions.value(session))
        s->sendRaw(bytes);
}

void MessageServer::closeSession(int session)
{
    if (MessageSession *s = m_sessions.value(session))
        s->close();
}

void MessageServer::setSilent(int session, bool silent)
{
    // Silence also stops handleFrame() before it acts: a login sent meanwhile is recorded and
    // signalled, but the session does not become a member of the room.
    if (MessageSession *s = m_sessions.value(session))
        s->setSilent(silent);
}
