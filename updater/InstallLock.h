#pragma once

#include "platform/system/FileLock.h"

#include <QString>

// One updater at a time in an installation. The lock file lies beside the installation folder
// (the install exchanges the folder itself) and is held for the whole run. Only a live run holds
// it: a run that died, or a file left empty, with garbage or by an older updater, blocks nothing.
// An older updater that still runs holds the same kernel lock on its lock file, so it keeps this
// run out like any other.
//
// Only the run that holds the lock changes anything in the installation or beside it. A run that
// does not (another run holds it, or no lock can be had there) leaves both as they are.
//
// The holder leaves a word in the lock file for the runs that wait for it: "running <pid>" once it
// holds the lock, "ended <pid>" when it has taken its road out (the client it started, if any, is
// the one the student gets). A run that finds "running" after the holder is gone knows the holder
// was stopped on its way.
class InstallLock
{
public:
    enum class State
    {
        Held,        // this run holds the lock
        HeldByOther, // another live run holds it
        Unusable     // no lock can be had: nothing that is not a plain file of its own (no hard
                     // link), no right, no room
    };

    explicit InstallLock(const QString &installDir);

    // "<parent>/.<folder name>.update.lock"
    static QString lockPath(const QString &installDir);

    State tryLock();
    bool isLocked() const { return m_lock.isLocked(); }
    // The lock is held and its file still stands at its path (not deleted or replaced meanwhile,
    // which would let another run take a lock on a new file there).
    bool stillHeld() const { return m_lock.stillHeld(); }
    // Why the lock is unusable (the path and the system's words), after tryLock.
    QString error() const { return m_error; }

    // The holder's words (false where this run may only read the lock file).
    bool noteRunning();
    bool noteEnded();
    // The word a holder left says it took its road out.
    static bool saysEnded(const QByteArray &note);

private:
    FileLock m_lock;
    QString m_error;
};
