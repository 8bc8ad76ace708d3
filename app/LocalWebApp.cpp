#include "app/LocalWebApp.h"

#include "app/ClientConfig.h"
#include "app/package/SafeUnzip.h"
#include "app/package/StagedDir.h"
#include "platform/system/LogText.h"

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
    // A start after an unpack that was cut short finds the whole old tree or the whole new one.
    StagedDir::clearLeftovers(target);
    if (QFileInfo::exists(target))
        return true;
    const QString archive = sourceArchive();
    qDebug() << "strSourcePath" << QFileInfo(archive).absolutePath();
    qDebug() << archive;
    if (!SafeUnzip::replaceDir(archive, target)) {
        qWarning() << "The local web application could not be unpacked from" << archive;
        return false;
    }
    return true;
}

bool LocalWebApp::restore()
{
    const QString archive = sourceArchive();
    qDebug() << "strSourcePath" << QFileInfo(archive).absolutePath();
    qDebug() << archive;
    QString error;
    if (!SafeUnzip::replaceDir(archive, distDir(), &error)) {
        qWarning().noquote() << "The local web application could not be restored from" << archive
                             << "and stays as it was:" << LogText::of(error, LogText::MessageLength);
        return false;
    }
    // The pages are now those of the installation, maybe older than packages downloaded since:
    // with no version recorded, the next check downloads them again.
    ClientConfig *config = ClientConfig::instance();
    config->writeUpdate(QStringLiteral("update"), QStringLiteral("classversion"), QString());
    config->writeUpdate(QStringLiteral("update"), QStringLiteral("gameversion"), QString());
    return true;
}
