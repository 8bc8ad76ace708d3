#include "tools/localservice/MessageSession.h"

#include <QTcpSocket>
#include <QTimer>
#include <QVector>

MessageSession::MessageSession(int id, QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_id(id), m_socket(socket), m_drainTimer(new QTimer(this))
{
    m_socket->setParent(this);
    // Answers go out at once, as a server of small interactive frames sends them.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setReadBufferSize(ReadSlice);
    m_drainTimer->setSingleShot(true);
    connect(m_drainTimer, &QTimer::timeout, this, [this] {
        drop(QStringLiteral("has taken none of the %1 bytes waiting for it for %2 ms")
                 .arg(m_socket->bytesToWrite())
                 .arg(m_drainTimeoutMs));
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &MessageSession::readFrames);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &MessageSession::bytesTaken);
    connect(m_socket, &QTcpSocket::disconnected, this, &MessageSession::closed);
}

void MessageSession::setLogin(const QString &roomId, const QString &userId, const QString &userName,
                              const QString &agoraId)
{
    m_loggedIn = true;
    m_roomId = roomId;
    m_userId = userId;
    m_userName = userName;
    m_agoraId = agoraId;
}

void MessageSession::send(const QByteArray &frame)
{
    if (m_silent)
        return;
    // A client takes no frame longer than that and would leave over it: a relay can be longer
    // than what its sender sent (texts that are no UTF-8 come back as replacement characters).
    if (frame.size() - 4 > SocketFrame::MaxLength) {
        qWarning() << "message server: a frame of" << frame.size() << "bytes for session" << m_id
                   << "is longer than a client takes; not sent";
        return;
    }
    sendRaw(frame);
}

void MessageSession::sendRaw(const QByteArray &bytes)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const qint64 waiting = m_socket->bytesToWrite();
    if (waiting > MaxQueuedBytes) {
        drop(QStringLiteral("has not read the %1 bytes sent to it before").arg(waiting));
        return;
    }
    m_socket->write(bytes);
    m_socket->flush();
    if (m_socket->bytesToWrite() > 0 && !m_drainTimer->isActive())
        m_drainTimer->start(m_drainTimeoutMs);
}

void MessageSession::bytesTaken()
{
    if (m_socket->bytesToWrite() > 0)
        m_drainTimer->start(m_drainTimeoutMs);
    else
        m_drainTimer->stop();
}

void MessageSession::drop(const QString &why)
{
    qWarning().noquote() << QStringLiteral("message server: session %1 %2; dropping it").arg(m_id).arg(why);
    m_drainTimer->stop();
    // Also lets go of what waited for it. The server learns of the end from disconnected.
    m_socket->abort();
}

qint64 MessageSession::queuedBytes() const
{
    return m_socket->bytesToWrite();
}

void MessageSession::setDrainTimeout(int ms)
{
    m_drainTimeoutMs = ms;
    if (m_drainTimer->isActive())
        m_drainTimer->start(m_drainTimeoutMs);
}

void MessageSession::close()
{
    m_socket->disconnectFromHost();
}

bool MessageSession::isOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void MessageSession::readFrames()
{
    // At most a slice (the socket's read buffer): the others' connections have their turn before
    // the next one.
    m_reader.append(m_socket->readAll());
    // Decode first, act afterwards: listeners may close this session.
    QVector<SocketFrame> frames;
    const bool ok = m_reader.drain(
        [&frames](const char *data, qsizetype size) { frames.append(SocketFrame::decode(data, size)); });
    for (const SocketFrame &frame : qAsConst(frames))
        emit frameReceived(frame);
    if (!ok) {
        qWarning() << "message server: session" << m_id << "sent the frame length" << m_reader.badLength()
                   << "; closing it";
        m_socket->abort();
    }
}
