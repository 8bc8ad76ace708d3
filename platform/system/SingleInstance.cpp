#include "platform/system/SingleInstance.h"

#include <QDebug>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {

QString userScopedName(const QString &key)
{
    return QStringLiteral("%1-%2").arg(key).arg(::getuid());
}

const char *lockErrorText(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::NoError:
        return "no error";
    case QLockFile::LockFailedError:
        return "held by another process";
    case QLockFile::PermissionError:
        return "no permission to create the lock file";
    case QLockFile::UnknownError:
        break;
    }
    return "unknown error";
}

} // namespace

QString SingleInstance::runtimeDirectory()
{
    // XDG_RUNTIME_DIR when it is set and ours, else "runtime-<user>" under the temporary folder;
    // either way owned by this user with mode 0700, or nothing at all.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::SingleInstance(const QString &key, QObject *parent, const QString &directory)
    : QObject(parent), m_key(key), m_directory(directory.isEmpty() ? runtimeDirectory() : directory)
{
    if (m_directory.isEmpty()) {
        qWarning() << "single instance: the user has no private runtime folder; the start is not guarded";
        return;
    }
    m_lock.reset(new QLockFile(lockFilePath()));
    // A lock left by a crashed client is taken over: its process id no longer runs.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
}

QString SingleInstance::lockFilePath() const
{
    if (m_directory.isEmpty())
        return QString();
    return QDir(m_directory).filePath(userScopedName(m_key) + QStringLiteral(".lock"));
}

QString SingleInstance::serverName() const
{
    // A full path: the socket lives beside the lock, not in the shared temporary folder.
    if (m_directory.isEmpty())
        return QString();
    return QDir(m_directory).filePath(userScopedName(m_key));
}

bool SingleInstance::isRunning()
{
    if (m_decided)
        return m_otherRunning;
    m_decided = true;
    m_otherRunning = false;
    if (!m_lock)
        return false;
    if (m_lock->tryLock(100)) {
        listen();
        return false;
    }
    const QLockFile::LockError error = m_lock->error();
    if (error != QLockFile::LockFailedError) {
        qWarning() << "single instance: cannot take" << lockFilePath() << "-" << lockErrorText(error)
                   << "; starting without the guard";
        return false;
    }
    qint64 pid = 0;
    QString host;
    QString app;
    m_lock->getLockInfo(&pid, &host, &app);
    qDebug() << "single instance: held by process" << pid;
    m_otherRunning = true;
    return true;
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
    if (serverName().isEmpty())
        return false;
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
