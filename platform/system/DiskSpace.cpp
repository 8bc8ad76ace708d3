/*
 * Asks statvfs for a volume's free space in MB; an empty path or failed query gives 0, which the
 * start check refuses.
 */
#include "platform/system/DiskSpace.h"

#include <QDebug>
#include <QFile>

#include <sys/statvfs.h>

float DiskSpace::diskFreeSpaceMb(const QString &path)
{
    struct statvfs info
    {
    };
    const QByteArray nativePath = QFile::encodeName(path);
    if (path.isEmpty() || statvfs(nativePath.constData(), &info) != 0) {
        qDebug() << "ERROR: Call to statvfs() failed." << path;
        return 0;
    }
    // Widened to double before multiplying, so large volumes cannot overflow.
    const double bytes = double(info.f_bfree) * double(info.f_frsize);
    return float(bytes / 1024 / 1024);
}

bool DiskSpace::isEnoughToStart(float freeMb)
{
    return !(MinimumFreeMb > freeMb);
}
