/*
 * Reads and writes single text values of an INI file through a QSettings object that lives for one
 * call, so the class itself keeps only the folder.
 */
#include "updater/FileIo.h"

#include <QDir>
#include <QSettings>
#include <QtDebug>

FileIo::FileIo(QObject *parent, const QString &folder) : QObject(parent), m_folder(folder) {}

QString FileIo::filePath() const
{
    const QString folder = m_folder.isEmpty() ? QDir::currentPath() : m_folder;
    return folder + QStringLiteral("/update.ini");
}

QString FileIo::readIniFile(const QString &group, const QString &key) const
{
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.beginGroup(group);
    const QString value = settings.value(key).toString();
    settings.endGroup();
    return value;
}

bool FileIo::writeIniFile(const QString &group, const QString &key, const QString &value)
{
    const QString path = filePath();
    qDebug() << "strDirPath" << path;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
    // Without this the value would reach the disk only when settings is destroyed, after status()
    // was asked, and a failed write would pass as success.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qWarning() << "Could not write" << key << "to" << path;
        return false;
    }
    return true;
}
