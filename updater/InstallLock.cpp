/*
 * Turns the results of a FileLock into the states of an update run, and leaves the holder's word
 * in that same file for saysEnded to test.
 */
#include "updater/InstallLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QByteArray word(const char *state)
{
    return QByteArray(state) + ' ' + QByteArray::number(QCoreApplication::applicationPid()) + '\n';
}

} // namespace

InstallLock::InstallLock(const QString &installDir) : m_lock(lockPath(installDir)) {}

QString InstallLock::lockPath(const QString &installDir)
{
    // cleanPath drops a trailing slash, which would leave fileName() empty: "/opt/edu/" gives
    // "/opt/.edu.update.lock".
    const QFileInfo info(QDir::cleanPath(QDir(installDir).absolutePath()));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".update.lock");
}

InstallLock::State InstallLock::tryLock()
{
    m_error.clear();
    switch (m_lock.tryLock(&m_error)) {
    case FileLock::Result::Locked:
        return State::Held;
    case FileLock::Result::HeldByOther:
        return State::HeldByOther;
    case FileLock::Result::Unavailable:
        break;
    }
    return State::Unusable;
}

bool InstallLock::noteRunning()
{
    return m_lock.writeNote(word("running"));
}

bool InstallLock::noteEnded()
{
    return m_lock.writeNote(word("ended"));
}

bool InstallLock::saysEnded(const QByteArray &note)
{
    // The space makes the whole word count: "ended 412" matches, an empty note or "running 412"
    // does not.
    return note.startsWith("ended ");
}
