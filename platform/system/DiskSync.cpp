#include "platform/system/DiskSync.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool fail(QString *error, const QString &path, int code)
{
    if (error)
        *error = QStringLiteral("cannot write %1 to the disk: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(code)));
    return false;
}

bool syncEntry(const QString &path, bool folder, QString *error)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (folder ? O_DIRECTORY : 0);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0)
        return fail(error, path, errno);
    int result = ::fsync(fd);
    const int code = errno;
    ::close(fd);
    // A file system that has nothing to sync for this kind of file says so with EINVAL.
    if (result != 0 && code != EINVAL)
        return fail(error, path, code);
    return true;
}

// Starts writing a file's data out without waiting for it, so that the files of a tree go to the
// disk together rather than one after the other.
void startWriting(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
}

} // namespace

bool DiskSync::syncTree(const QString &root, QString *error)
{
    QStringList folders{root};
    QStringList files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        if (info.isDir())
            folders.append(path);
        else if (info.isFile())
            files.append(path);
    }
    for (const QString &file : qAsConst(files))
        startWriting(file);
    for (const QString &file : qAsConst(files)) {
        if (!syncEntry(file, false, error))
            return false;
    }
    // A folder after what it holds.
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        if (!syncEntry(*folder, true, error))
            return false;
    }
    return true;
}

bool DiskSync::syncFolder(const QString &folder, QString *error)
{
    return syncEntry(folder, true, error);
}
