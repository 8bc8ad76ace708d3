/*
 * Builds courseware paths from names that must first pass isSafeName(); a refused name travels on
 * as an empty path and then as an empty URL.
 */
#include "app/CoursewareFolder.h"

#include "app/LocalWebApp.h"

#include <QDir>

bool CoursewareFolder::isSafeName(const QString &name)
{
    // The length is counted in UTF-8 bytes, not characters: 100 characters of three bytes each
    // make 300 and are refused.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QChar(0)) &&
           name.toUtf8().size() <= MaxNameBytes;
}

QString CoursewareFolder::rootDir()
{
    return QDir(LocalWebApp::configDir()).filePath(QStringLiteral("PPT"));
}

QString CoursewareFolder::path(const QString &name)
{
    if (!isSafeName(name))
        return QString();
    return QDir(rootDir()).filePath(name);
}

QUrl CoursewareFolder::playerUrl(const QString &docId)
{
    const QString folder = path(docId);
    // Without this test, an empty folder would make QDir resolve the page against the working
    // directory.
    if (folder.isEmpty())
        return QUrl();
    return QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("playIndex.html")));
}
