#include "app/SocketHandler.h"

#include "platform/system/LogText.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <QVector>
#include <QtEndian>

#include <cstdlib>

namespace {

constexpr qint32 MemberListEvent = 1;
constexpr qint32 MemberJoinedEvent = 11;
constexpr qint32 MemberLeftEvent = 12;

QString jsonText(const QJsonValue &value)
{
    return value.toVariant().toString();
}

} // namespace

SocketHandler *SocketHandler::instance()
{
    static SocketHandler *handler = new SocketHandler;
    return handler;
}

SocketHandler::SocketHandler(QObject *parent)
    : QObject(parent), m_socket(new QTcpSocket(this)), m_heartbeatTimer(new QTimer(this)),
      m_reconnectTimer(new QTimer(this)), m_reconnectSoon(new QTimer(this))
{
    m_heartbeatTimer->setInterval(DefaultIntervalMs);
    m_reconnectTimer->setInterval(DefaultIntervalMs);
    m_reconnectSoon->setSingleShot(true);
    m_reconnectSoon->setInterval(0);

    connect(m_socket, &QTcpSocket::connected, this, &SocketHandler::connected_success);
    connect(m_socket, &QTcpSocket::readyRead, this, &SocketHandler::read_message);
    connect(m_socket, &QTcpSocket::disconnected, this, &SocketHandler::disconnected_socket);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &SocketHandler::display_Error);
    connect(m_heartbeatTimer, &QTimer::timeout, this, &SocketHandler::heart_beat);
    connect(m_reconnectTimer, &QTimer::timeout, this, &SocketHandler::new_connect);
    connect(m_reconnectSoon, &QTimer::timeout, this, &SocketHandler::reconnect);
}

SocketHandler::~SocketHandler()
{
    // No reconnection from a handler that is going away.
    m_connected = true;
    m_socket->disconnect(this);
}

void SocketHandler::setIntervals(int heartbeatMs, int reconnectMs)
{
    m_heartbeatTimer->setInterval(heartbeatMs);
    m_reconnectTimer->setInterval(reconnectMs);
}

int SocketHandler::heartbeatInterval() const
{
    return m_heartbeatTimer->interval();
}

int SocketHandler::reconnectInterval() const
{
    return m_reconnectTimer->interval();
}

bool SocketHandler::isHeartbeatActive() const
{
    return m_heartbeatTimer->isActive();
}

bool SocketHandler::isReconnectActive() const
{
    return m_reconnectTimer->isActive();
}

void SocketHandler::connectToServer(const QString &address, const QString &port)
{
    m_address = address;
    m_port = port;
    m_closedOnPurpose = false;
    // A result of the last class (another login there) says nothing about this one.
    m_lastResultCode = -1;
    m_hasStood = false;
    dropPendingFrames();
    m_socket->abort();
    m_reconnectSoon->stop();
    m_reconnectTimer->stop();
    startConnecting();
}

void SocketHandler::setIdentity(const QString &roomId, const QString &userId)
{
    m_roomId = roomId;
    m_userId = userId;
}

void SocketHandler::closeConnection()
{
    dropPendingFrames();
    m_connected = true;
    m_closedOnPurpose = true;
    m_heartbeatTimer->stop();
    m_reconnectTimer->stop();
    m_reconnectSoon->stop();
    m_connecting = false;
    // A socket that is still connecting would otherwise finish connecting first and report it.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->disconnectFromHost();
    else
        m_socket->abort();
}

void SocketHandler::reconnect()
{
    if (m_connected)
        return;
    m_socket->close();
    m_socket->abort();
    m_reconnectSoon->stop();
    startConnecting();
}

void SocketHandler::startConnecting()
{
    // Bytes of an earlier connection must not be taken for the start of this one. Its whole
    // frames are still handled first: nothing of the new one is read before them.
    m_reader.clear();
    m_connecting = true;
    QHostAddress host;
    if (!host.setAddress(m_address))
        qWarning().noquote() << "message server address is not a numeric address:" << LogText::of(m_address);
    m_socket->connectToHost(host, m_port.toUShort());
}

// --- socket events -------------------------------------------------------------------

void SocketHandler::connected_success()
{
    qDebug() << "connected_success";
    // Frames are small and each is awaited: none may wait for the acknowledgement of the one before
    // (the room's state requests right after its ready frame would lose tens of milliseconds).
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_connecting = false;
    m_hasStood = true;
    m_connected = true;
    m_closedOnPurpose = false;
    m_reconnectTimer->stop();
    m_reader.clear();
    emit sigLoginSuccess();
}

void SocketHandler::read_message()
{
    // A listener that waits in a local event loop (an HTTP call) lets the socket take in more
    // bytes without a new readyRead: those are read after this batch, in order, from the queue.
    if (m_reading)
        return;
    m_reading = true;
    const auto readRest = qScopeGuard([this] {
        m_reading = false;
        readRemainingLater();
    });

    // Decode everything that has arrived first, behind the frames still waiting: listeners of
    // the signals may close or restart the connection, which empties the reader. After a bad
    // length nothing more is read; the bytes behind it are no frames.
    if (!m_brokenAfterPending && m_socket->bytesAvailable() > 0) {
        m_reader.append(m_socket->readAll());
        m_brokenAfterPending = !m_reader.drainFrames(&m_batch);
        for (SocketFrame &frame : m_batch)
            m_pending.push_back(std::move(frame));
        m_batch.clear();
    }
    handleFramesForASlice();
}

void SocketHandler::handleFramesForASlice()
{
    QElapsedTimer slice;
    slice.start();
    bool handledOne = false;
    while (!m_pending.empty()) {
        if (handledOne && slice.elapsed() >= SliceMs)
            return; // the rest once the event loop has run
        // Taken off first: a listener may close the connection, which empties the queue.
        const SocketFrame frame = std::move(m_pending.front());
        m_pending.pop_front();
        handleFrame(frame);
        handledOne = true;
    }
    if (m_brokenAfterPending) {
        m_brokenAfterPending = false;
        qWarning() << "message frame length" << m_reader.badLength() << "out of range ("
                   << SocketFrame::MinLength << "to" << SocketFrame::MaxLength
                   << "); dropping the connection";
        dropBrokenConnection();
    }
}

void SocketHandler::dropPendingFrames()
{
    m_pending.clear();
    m_brokenAfterPending = false;
}

void SocketHandler::readRemainingLater()
{
    const bool bytesWait = !m_brokenAfterPending && m_socket->bytesAvailable() > 0;
    if (m_readQueued || (m_pending.empty() && !bytesWait))
        return;
    m_readQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readQueued = false;
            read_message();
        },
        Qt::QueuedConnection);
}

// A server that sends garbage is treated like one that went away: drop and reconnect.
void SocketHandler::dropBrokenConnection()
{
    m_reader.clear();
    m_connected = false;
    m_closedOnPurpose = false;
    m_socket->abort(); // emits disconnected, which schedules the reconnection
}

void SocketHandler::disconnected_socket()
{
    qDebug() << "disconnected socket";
    m_heartbeatTimer->stop();
    m_reconnectTimer->stop();
    if (!m_connected) {
        m_reconnectTimer->start();
        emit sigRelogin();
        // At once, but outside the socket's own signal, which still has work to do.
        m_reconnectSoon->start();
    }
    qDebug() << "disconnected socket end";
}

void SocketHandler::display_Error(QAbstractSocket::SocketError error)
{
    qDebug() << "display error:" << error << m_socket->errorString();
    if (m_connecting && !m_closedOnPurpose) {
        // The attempt failed before a connection stood (refused, unreachable, timed out): the
        // reconnect timer tries again, as after a loss.
        m_connecting = false;
        m_connected = false;
        if (!m_reconnectTimer->isActive())
            m_reconnectTimer->start();
        return;
    }
    const bool lost =
        error == QAbstractSocket::RemoteHostClosedError || error == QAbstractSocket::NetworkError;
    // After closeConnection or frame 205 the server's closing is expected, not a loss.
    if (lost && !m_closedOnPurpose)
        m_connected = false;
}

void SocketHandler::heart_beat()
{
    sendHeartbeatFrame(int(SocketMsgType::Heartbeat));
}

void SocketHandler::new_connect()
{
    qDebug() << "new connect";
    if (m_lastResultCode == MultispotLoginCode) {
        m_heartbeatTimer->stop();
        m_reconnectTimer->stop();
        return;
    }
    if (!m_connected) {
        // Before the first connection of this class stood there is no login to renew.
        if (m_hasStood)
            emit sigRelogin();
        reconnect();
    }
}

// --- incoming frames -----------------------------------------------------------------

void SocketHandler::handleFrame(const SocketFrame &frame)
{
    switch (SocketMsgType(frame.type)) {
    case SocketMsgType::RoomCreated:
        m_heartbeatTimer->start();
        emit sigCreatConf();
        break;
    case SocketMsgType::RoomDeleted:
        m_connected = true;
        m_closedOnPurpose = true;
        emit sigDeleteConf();
        break;
    case SocketMsgType::RoomMessage:
        emit sigReceiveMessage(frame.userId, frame.entryText(0));
        break;
    case SocketMsgType::MemberEvent:
        handleMemberEvent(frame);
        break;
    case SocketMsgType::ShareContent:
        emit sigGetShareContent(frame.entryText(0), frame.entryText(1), frame.entryText(2));
        break;
    case SocketMsgType::ShareContentUpdated:
        // The server sends the content before the kind.
        emit sigUpdateShareContent(frame.userId, frame.entryText(0), frame.entryText(2), frame.entryText(1));
        break;
    case SocketMsgType::Result:
        m_lastResultCode = frame.value;
        if (frame.value == MultispotLoginCode)
            emit sigMultispotLogin();
        emit sigResultCode(frame.value);
        break;
    default:
        break;
    }
}

void SocketHandler::handleMemberEvent(const SocketFrame &frame)
{
    const QString text = frame.entryText(0);
    switch (frame.entryKey(0)) {
    case MemberJoinedEvent: {
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        if (!o.contains(QLatin1String("id")) || !o.contains(QLatin1String("name"))) {
            qDebug().noquote() << "member join without id or name dropped:" << LogText::of(text);
            return;
        }
        emit sigUserJoin(jsonText(o.value(QLatin1String("id"))), jsonText(o.value(QLatin1String("name"))),
                         jsonText(o.value(QLatin1String("agoraId"))),
                         jsonText(o.value(QLatin1String("role")).toArray().at(0)));
        break;
    }
    case MemberLeftEvent:
        emit sigUserOffline(text);
        break;
    case MemberListEvent:
        emit sigRoomMember(text);
        break;
    default:
        break;
    }
}

// --- outgoing frames -----------------------------------------------------------------

bool SocketHandler::sendFrame(SocketMsgType type, const QMap<qint32, QString> &body, const QString &extra)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        qDebug() << "not connected; frame" << SocketFrame::typeName(qint16(type)) << "not sent";
        return false;
    }
    // The random field is never read; it stays in the range the server has always seen.
    const qint32 random = std::rand() % 32768;
    const QByteArray bytes = SocketFrame::encode(qint16(type), m_roomId, m_userId, extra, body, random);
    const qint64 written = m_socket->write(bytes);
    m_socket->flush();
    if (written != bytes.size()) {
        qWarning().noquote() << "frame" << SocketFrame::typeName(qint16(type))
                             << "not written:" << LogText::of(m_socket->errorString());
        return false;
    }
    return true;
}

void SocketHandler::sendLogin(const QString &t1, const QString &t2, const QString &t3, const QString &t4,
                              const QString &t5, const QString &t6)
{
    sendFrame(SocketMsgType::Login, {{1, t1}, {2, t2}, {3, t3}, {4, t4}, {5, t5}, {6, t6}});
}

void SocketHandler::sendLeaveRoom()
{
    sendFrame(SocketMsgType::LeaveRoom, {});
}

bool SocketHandler::sendRoomMessage(const QString &first, const QString &text, const QString &third)
{
    Q_UNUSED(first)
    return sendFrame(SocketMsgType::SendRoomMessage, {{1, text}}, third);
}

void SocketHandler::sendClientReady()
{
    sendFrame(SocketMsgType::ClientReady, {});
}

void SocketHandler::getShareContent(const QString &key, const QString &kind)
{
    sendFrame(SocketMsgType::GetShareContent, {{1, key}, {2, kind}});
}

void SocketHandler::updateShareContent(const QString &key, ShareKind kind, const QString &content)
{
    sendFrame(SocketMsgType::UpdateShareContent,
              {{1, key}, {2, SocketFrame::shareKindText(kind)}, {3, content}, {4, QStringLiteral("upd")}});
}

void SocketHandler::sendElementUpdate(const char *logName, const QString &key, int index,
                                      const QString &content)
{
    const QMap<qint32, QString> body{{1, key},
                                     {2, content},
                                     {3, QStringLiteral("n")},
                                     {4, QStringLiteral("upd.index")},
                                     {5, QString::number(index)}};
    qDebug().noquote() << logName
                       << LogText::of(body.values().join(QLatin1Char(' ')), LogText::MessageLength);
    sendFrame(SocketMsgType::UpdateShareContent, body);
}

void SocketHandler::updateShareContentBigStar(int index, const QString &content)
{
    sendElementUpdate("updateShareContentBigStar():", QStringLiteral("starcount"), index, content);
}

void SocketHandler::updateShareContentLike(int index, const QString &content)
{
    sendElementUpdate("updateShareContentLike():", QStringLiteral("likecount"), index, content);
}

void SocketHandler::updateShareContentScorecount(int index, const QString &content)
{
    sendElementUpdate("updateShareContentScorecount():", QStringLiteral("scorecount"), index, content);
}

void SocketHandler::sendHeartbeatFrame(int type)
{
    sendFrame(SocketMsgType(type), {}, QStringLiteral("userb"));
}
