#include "platform/system/FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason(const QString &path, int code)
{
    return QStringLiteral("cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(code)));
}

QString notPlain(const QString &path)
{
    return QStringLiteral("cannot lock %1: not a plain file").arg(path);
}

// The holder writes its word into the file: a file with another name elsewhere would take it too.
QString otherNames(const QString &path)
{
    return QStringLiteral("cannot lock %1: the file has other names (hard links)").arg(path);
}

// Something other than a plain file lies at the path (a link, a folder, a pipe, a socket).
bool otherThanPlainFile(const QByteArray &name)
{
    struct stat st;
    return ::lstat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

FileLock::FileLock(const QString &path) : m_path(path) {}

FileLock::~FileLock()
{
    unlock();
}

FileLock::Result FileLock::tryLock(QString *error)
{
    if (m_fd >= 0)
        return Result::Locked;
    const QByteArray name = QFile::encodeName(m_path);
    const auto unavailable = [&](const QString &text) {
        if (error)
            *error = text;
        return Result::Unavailable;
    };
    // Never through a link; never waiting on a pipe that lies there.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = -1;
    // The error of the call that decided: a folder that cannot take a new file reports why it
    // cannot, not that the file is missing.
    int code = 0;
    for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
        fd = ::open(name.constData(), O_RDWR | flags);
        if (fd >= 0)
            break;
        code = errno;
        if (code == ENOENT) {
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | flags, 0644);
            if (fd >= 0) {
                // Readable by every account whatever the umask, so that a run of another account
                // can take the kernel lock on it too instead of finding it unusable.
                ::fchmod(fd, 0644);
                break;
            }
            code = errno;
            if (code == EEXIST)
                continue; // made by another process meanwhile: open that one
            break;
        }
        // A file that this user may only read (left by another account) still takes a lock.
        if (code == EACCES || code == EPERM || code == EROFS || code == EISDIR) {
            fd = ::open(name.constData(), O_RDONLY | flags);
            if (fd < 0)
                code = errno;
        }
        break;
    }
    if (fd < 0) {
        if (otherThanPlainFile(name))
            return unavailable(notPlain(m_path));
        return unavailable(reason(m_path, code));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return unavailable(notPlain(m_path));
    }
    if (st.st_nlink != 1) {
        ::close(fd);
        return unavailable(otherNames(m_path));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK)
            return Result::HeldByOther;
        return unavailable(reason(m_path, code));
    }
    m_fd = fd;
    return Result::Locked;
}

bool FileLock::stillHeld() const
{
    if (m_fd < 0)
        return false;
    struct stat held;
    struct stat there;
    if (::fstat(m_fd, &held) != 0 || ::lstat(QFile::encodeName(m_path).constData(), &there) != 0)
        return false;
    return held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

bool FileLock::writeNote(const QByteArray &note)
{
    if (m_fd < 0 || note.size() > NoteLimit)
        return false;
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        return false;
    // A name given to the file elsewhere since it was locked: the word would be written there too.
    // (A file deleted under the holder has none; the runs that wait on it still read the word.)
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || st.st_nlink > 1)
        return false;
    if (::ftruncate(m_fd, 0) != 0)
        return false;
    return ::pwrite(m_fd, note.constData(), size_t(note.size()), 0) == note.size();
}

bool FileLock::waitForRelease(const QString &path, QByteArray *note, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        if (error)
            *error = otherThanPlainFile(name) ? notPlain(path) : reason(path, code);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = notPlain(path);
        return false;
    }
    // Shared: every process that waits goes on together, and none of them keeps a holder out
    // for longer than the read below.
    int result;
    do {
        result = ::flock(fd, LOCK_SH);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int code = errno;
        ::close(fd);
        if (error)
            *error = reason(path, code);
        return false;
    }
    QByteArray read(NoteLimit, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, read.data(), size_t(read.size()), 0);
    read.resize(n > 0 ? int(n) : 0);
    ::close(fd); // the shared lock goes with it
    if (note)
        *note = read;
    return true;
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // the lock goes with the last descriptor of this open file
    m_fd = -1;
}
