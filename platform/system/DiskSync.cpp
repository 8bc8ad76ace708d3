#include "platform/system/DiskSync.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

DiskSync::FlushFunction s_flush = nullptr;

int openFolder(const QString &folder)
{
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_DIRECTORY);
}

bool fail(QString *error, const QString &path, int code)
{
    if (error)
        *error = QStringLiteral("cannot write %1 to the disk: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(code)));
    return false;
}

// The disk could not take what was written: the data is lost, and no other flush brings it back.
bool isWriteError(int code)
{
    return code == EIO || code == ENOSPC || code == EDQUOT;
}

} // namespace

DiskSync::DiskSync(const QString &folder) : m_folder(folder)
{
    m_fd = openFolder(folder);
    if (m_fd < 0)
        m_openError = errno;
}

DiskSync::~DiskSync()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void DiskSync::setFlushFunction(FlushFunction flushFunction)
{
    s_flush = flushFunction;
}

bool DiskSync::flush(QString *error)
{
    if (m_fd < 0)
        return fail(error, m_folder, m_openError);
    const FlushFunction flushFileSystem = s_flush ? s_flush : &::syncfs;
    if (flushFileSystem(m_fd) == 0)
        return true;
    const int code = errno;
    if (isWriteError(code))
        return fail(error, m_folder, code);
    // A kernel or a file system that cannot flush one file system alone.
    ::sync();
    return true;
}

bool DiskSync::syncFolder(const QString &folder, QString *error)
{
    const int fd = openFolder(folder);
    if (fd < 0)
        return fail(error, folder, errno);
    const int result = ::fsync(fd);
    const int code = errno;
    ::close(fd);
    // A file system that has nothing to sync for a folder says so with EINVAL.
    if (result != 0 && code != EINVAL)
        return fail(error, folder, code);
    return true;
}
