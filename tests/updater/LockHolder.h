#pragma once

#include <QFile>
#include <QString>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// A stand-in for a run of the updater that holds the lock beside an installation: another process
// that holds the kernel lock on the file and leaves no word in it.
namespace LockHolder {

// A process of its own that holds a lock on the file the way the kernel keeps it for a live
// process (an advisory lock on an open file), until it is killed. It makes only system calls
// between fork and its end.
inline pid_t holdLock(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1 || held != 'y')
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 'n';
    const bool told = pid > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    if (pid > 0 && (!told || held != 'y')) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

inline void killHolder(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0); // its descriptors, and so its lock, are gone
}

} // namespace LockHolder
