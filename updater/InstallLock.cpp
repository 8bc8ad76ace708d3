#include "updater/InstallLock.h"

#include <QDir>
#include <QFileInfo>
#include <QtDebug>

InstallLock::InstallLock(const QString &installDir) : m_lock(lockPath(installDir)) {}

QString InstallLock::lockPath(const QString &installDir)
{
    const QFileInfo info(QDir::cleanPath(QDir(installDir).absolutePath()));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".update.lock");
}

bool InstallLock::tryLock()
{
    QString error;
    switch (m_lock.tryLock(&error)) {
    case FileLock::Result::Locked:
        return true;
    case FileLock::Result::HeldByOther:
        return false;
    case FileLock::Result::Unavailable:
        break;
    }
    qWarning().noquote() << "The update lock beside the installation cannot be made (" << error
                         << "); updating without it";
    return true;
}
