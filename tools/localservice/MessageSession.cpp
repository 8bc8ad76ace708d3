#include "tools/localservice/MessageSession.h"

#include <QTcpSocket>
#include <QVector>

MessageSession::MessageSession(int id, QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_id(id), m_socket(socket)
{
    m_socket->setParent(this);
    // Answers go out at once, as a server of small interactive frames sends them.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &MessageSession::readFrames);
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
    if (!m_silent)
        sendRaw(frame);
}

void MessageSession::sendRaw(const QByteArray &bytes)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_socket->write(bytes);
    m_socket->flush();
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
