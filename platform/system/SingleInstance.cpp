#include "platform/system/SingleInstance.h"

#include <QDebug>
#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

namespace {

QString userScopedName(const QString &key)
{
    return QStringLiteral("%1-%2").arg(key).arg(::getuid());
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent), m_key(key),
      m_lock(QDir(QDir::tempPath()).filePath(userScopedName(key) + QStringLiteral(".lock")))
{
    // A lock left by a crashed client is taken over: its process id no longer runs.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock.isLocked())
        m_lock.unlock();
}

QString SingleInstance::lockFilePath() const
{
    return QDir(QDir::tempPath()).filePath(userScopedName(m_key) + QStringLiteral(".lock"));
}

QString SingleInstance::serverName() const
{
    return userScopedName(m_key);
}

bool SingleInstance::isRunning()
{
    if (m_decided)
        return m_otherRunning;
    m_decided = true;
    if (m_lock.tryLock(100)) {
        listen();
        m_otherRunning = false;
    } else {
        qint64 pid = 0;
        QString host;
        QString app;
        m_lock.getLockInfo(&pid, &host, &app);
        qDebug() << "single instance: held by process" << pid;
        m_otherRunning = true;
    }
    return m_otherRunning;
}

void SingleInstance::listen()
{
    m_server.reset(new QLocalServer);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket of that name is a leftover of a crashed run.
    QLocalServer::removeServer(serverName());
    if (!m_server->listen(serverName())) {
        qWarning() << "single instance: cannot listen on" << serverName() << m_server->errorString();
        return;
    }
    connect(m_server.data(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // One message per line; a start sends a short text, so cap what is buffered.
                while (socket->canReadLine())
                    emit messageReceived(QString::fromUtf8(socket->readLine()).trimmed());
                if (socket->bytesAvailable() > 65536)
                    socket->abort();
            });
        }
    });
}

bool SingleInstance::sendMessage(const QString &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray data = message.toUtf8();
    data.replace('\n', ' ');
    socket.write(data + '\n');
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return written;
}
