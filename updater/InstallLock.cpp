#include "updater/InstallLock.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

InstallLock::InstallLock(const QString &installDir) : m_lock(lockPath(installDir))
{
    // A download may take long: only a run that has died leaves a stale lock.
    m_lock.setStaleLockTime(0);
}

QString InstallLock::lockPath(const QString &installDir)
{
    const QFileInfo info(QDir::cleanPath(QDir(installDir).absolutePath()));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".update.lock");
}

bool InstallLock::tryLock()
{
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() == QLockFile::LockFailedError)
        return false;
    qWarning() << "The update lock beside the installation cannot be made (error" << int(m_lock.error())
               << "); updating without it";
    return true;
}
