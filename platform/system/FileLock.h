#pragma once

#include <QString>

// An exclusive lock on a file that only a live process can hold: the kernel drops it when the
// holder's descriptor closes, also when the holder is killed or the machine loses power. What the
// file holds means nothing (a file left empty, with garbage or by an older program is simply
// locked), and the file stays where it is when the lock is released: removing it would let two
// processes lock two different files of the same name.
//
// Not inherited by programs the holder starts. Locks of one process on the same file through two
// FileLock objects exclude each other too. The file it makes is readable by every account whatever
// the umask: a process of another account takes the same lock on it, read-only.
class FileLock
{
public:
    enum class Result
    {
        Locked,      // this object holds the lock
        HeldByOther, // a live process (or another object) holds it
        Unavailable  // no lock can be had on that path (no folder, no right, not a plain file, a
                     // file with other names)
    };

    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Does not wait. The reason of Unavailable goes to error: "not a plain file", "the file has
    // other names" (a hard link: the holder's word would reach a file elsewhere), or the system's
    // words for the call that failed (a folder that takes no new file says why it does not).
    Result tryLock(QString *error = nullptr);
    bool isLocked() const { return m_fd >= 0; }
    void unlock();
    // Whether the file at the path is still the one this object holds the lock on: a file deleted
    // or replaced under a holder leaves it holding a lock that nobody else sees, and a new file
    // there can be locked by another process.
    bool stillHeld() const;
    QString path() const { return m_path; }

    // A short word that the holder leaves in the file for the processes that wait for it to end
    // (waitForRelease); it replaces what the file held. False when this process may only read the
    // file, the file has been given another name meanwhile, or the word is longer than NoteLimit.
    bool writeNote(const QByteArray &note);
    static constexpr int NoteLimit = 256;

    // Blocks until no process holds the lock on the file that lies at the path now, and gives the
    // word its holder left there (the file's first NoteLimit bytes). Does not take the lock. False,
    // with the reason, when no plain file lies there to wait on. A holder that deletes or replaces
    // the file meanwhile is still waited for: the wait is on the file that lay there.
    static bool waitForRelease(const QString &path, QByteArray *note, QString *error = nullptr);

private:
    QString m_path;
    int m_fd = -1;
};
