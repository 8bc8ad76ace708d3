#include "updater/InstallationFolder.h"

#include "app/package/StagedDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

QString InstallationFolder::workingFolder()
{
    const QString current = QDir::currentPath();
    if (!current.isEmpty())
        return current;
    // The folder is gone (removed under the run, or never reachable by name): the system's link to
    // it names where it stood last, marked as removed.
    char link[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/cwd", link, sizeof link);
    if (n <= 0 || n >= ssize_t(sizeof link))
        return QString();
    QByteArray path(link, int(n));
    const QByteArray removed(" (deleted)");
    if (path.endsWith(removed))
        path.chop(removed.size());
    if (!path.startsWith('/'))
        return QString();
    return QDir::cleanPath(QFile::decodeName(path));
}

QString InstallationFolder::of(const QString &workingFolder)
{
    if (workingFolder.isEmpty())
        return QString();
    QString folder = QDir::cleanPath(QDir(workingFolder).absolutePath());
    // A stage's or an old tree's name is never an installation's own: the run that holds the
    // installation removes every such folder beside it. (Each step makes the name shorter.)
    for (QString target = StagedDir::targetOf(folder); !target.isEmpty();
         target = StagedDir::targetOf(folder))
        folder = target;
    return QFileInfo(folder).isDir() ? folder : QString();
}
