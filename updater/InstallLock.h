#pragma once

#include "platform/system/FileLock.h"

#include <QString>

// One updater at a time in an installation. The lock file lies beside the installation folder
// (the install exchanges the folder itself) and is held for the whole run. Only a live run holds
// it: a run that died, or a file left empty, with garbage or by an older updater, blocks nothing.
// An older updater that still runs holds the same kernel lock on its lock file, so it keeps this
// run out like any other.
class InstallLock
{
public:
    explicit InstallLock(const QString &installDir);

    // "<parent>/.<folder name>.update.lock"
    static QString lockPath(const QString &installDir);

    // False when another run holds the lock. A lock that cannot be made at all (no right to write
    // beside the installation) is logged and the run goes on without it: it cannot stage an
    // install there either, and still starts the installed client.
    bool tryLock();
    bool isLocked() const { return m_lock.isLocked(); }

private:
    FileLock m_lock;
};
