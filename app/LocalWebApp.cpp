#include "app/LocalWebApp.h"

#include "app/SafeUnzip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

namespace {
QString &sourceOverride()
{
    static QString path;
    return path;
}
} // namespace

QString LocalWebApp::configDir()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    return dir;
}

QString LocalWebApp::distDir()
{
    return QDir(configDir()).filePath(QStringLiteral("dist"));
}

QString LocalWebApp::sourceArchive()
{
    if (!sourceOverride().isEmpty())
        return sourceOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dist/dist.zip"));
}

void LocalWebApp::setSourceArchive(const QString &path)
{
    sourceOverride() = path;
}

bool LocalWebApp::unpackIfMissing()
{
    const QString target = distDir();
    if (QFileInfo::exists(target))
        return true;
    const QString archive = sourceArchive();
    qDebug() << "strSourcePath" << QFileInfo(archive).absolutePath();
    qDebug() << archive;
    if (!SafeUnzip::extractDir(archive, target)) {
        qWarning() << "The local web application could not be unpacked from" << archive;
        return false;
    }
    return true;
}

bool LocalWebApp::restore()
{
    const QString target = distDir();
    if (QFileInfo::exists(target) && !QDir(target).removeRecursively())
        qWarning() << "Could not remove all of" << target << "- unpacking over what is left";
    const QString archive = sourceArchive();
    qDebug() << "strSourcePath" << QFileInfo(archive).absolutePath();
    qDebug() << archive;
    if (!SafeUnzip::extractDir(archive, target)) {
        qWarning() << "The local web application could not be unpacked from" << archive;
        return false;
    }
    return true;
}
