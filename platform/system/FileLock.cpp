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
    // Never through a link; never waiting on a pipe that lies there.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | flags, 0644);
    // A file that this user may only read (left by another account) still takes a lock.
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR))
        fd = ::open(name.constData(), O_RDONLY | flags);
    if (fd < 0) {
        if (error)
            *error = reason(m_path, errno);
        return Result::Unavailable;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("cannot lock %1: not a plain file").arg(m_path);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK)
            return Result::HeldByOther;
        if (error)
            *error = reason(m_path, code);
        return Result::Unavailable;
    }
    m_fd = fd;
    return Result::Locked;
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // the lock goes with the last descriptor of this open file
    m_fd = -1;
}
