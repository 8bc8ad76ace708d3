/*
 * Gives the program one shared object for its two INI files, the device names and the clock text.
 * The setting and update methods differ just in the path they pass to read() and write(), which
 * build a QSettings object for that one call. Device names are not stored here: each request asks
 * the registered source again and takes the first entry of its list.
 */
#include "app/ClientConfig.h"

#include "app/DeviceInfoSource.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariantList>

namespace {

QString firstDeviceName(const QVariantMap &devices)
{
    // A map without "name" converts to an empty list, so an empty device map and an empty name
    // list both end in the single space.
    const QVariantList names = devices.value(QStringLiteral("name")).toList();
    if (names.isEmpty())
        return QStringLiteral(" ");
    return names.first().toString();
}

QString twoDigits(qint64 value)
{
    // 7 gives "07" and 12 gives "12". The value must not be negative: -5 would become "0-5".
    return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

} // namespace

ClientConfig *ClientConfig::instance()
{
    static ClientConfig *s_instance = nullptr;
    // Created on the first call and not deleted here, so the device source and microphone set
    // through it last for the rest of the run.
    if (!s_instance)
        s_instance = new ClientConfig;
    return s_instance;
}

QString ClientConfig::settingFilePath()
{
    // The working directory is looked up on each call, so changing it while the program runs
    // switches to another file.
    return QDir::current().filePath(QStringLiteral("setting.ini"));
}

QString ClientConfig::updateFilePath()
{
    return QDir::current().filePath(QStringLiteral("update.ini"));
}

QString ClientConfig::read(const QString &file, const QString &group, const QString &key)
{
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(group);
    // A missing file, group or key reads as an empty text, so callers cannot tell it from a stored
    // empty value.
    const QString value = settings.value(key).toString();
    settings.endGroup();
    return value;
}

void ClientConfig::write(const QString &file, const QString &group, const QString &key, const QString &value)
{
    qDebug() << "strDirPath" << file;
    // The local object writes its pending changes to disk when it is destroyed at the end of this
    // function.
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
}

QString ClientConfig::readSetting(const QString &group, const QString &key) const
{
    return read(settingFilePath(), group, key);
}

void ClientConfig::writeSetting(const QString &group, const QString &key, const QString &value)
{
    write(settingFilePath(), group, key, value);
}

QString ClientConfig::readUpdate(const QString &group, const QString &key) const
{
    return read(updateFilePath(), group, key);
}

void ClientConfig::writeUpdate(const QString &group, const QString &key, const QString &value)
{
    write(updateFilePath(), group, key, value);
}

QString ClientConfig::cameraInfo() const
{
    return m_deviceInfo ? firstDeviceName(m_deviceInfo->videoDevices()) : QStringLiteral(" ");
}

QString ClientConfig::micInfo() const
{
    return m_deviceInfo ? firstDeviceName(m_deviceInfo->recordingDevices()) : QStringLiteral(" ");
}

QString ClientConfig::audioInfo() const
{
    return m_deviceInfo ? firstDeviceName(m_deviceInfo->playbackDevices()) : QStringLiteral(" ");
}

void ClientConfig::setDeviceInfoSource(DeviceInfoSource *source)
{
    // The pointer is not owned. The source must stay alive while it is registered; registering
    // null makes the three device names read as " ".
    m_deviceInfo = source;
}

DeviceInfoSource *ClientConfig::deviceInfoSource() const
{
    return m_deviceInfo;
}

void ClientConfig::setCurrentMicrophone(const QString &deviceId)
{
    m_currentMicrophone = deviceId;
}

QString ClientConfig::currentMicrophone() const
{
    return m_currentMicrophone;
}

bool ClientConfig::fileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QString ClientConfig::msecToTimeText(qint64 ms)
{
    // A clock cannot run backwards: a negative span reads as zero instead of "0-1:0-5".
    if (ms < 0)
        ms = 0;
    constexpr qint64 day = 86400000;
    // Whole days are dropped: 90000000 ms (25 hours) leaves 3600000 and gives "01:00:00", and
    // exactly one day gives "00:00".
    qint64 r = ms - (ms / day) * day;
    const qint64 hours = r / 3600000;
    r -= hours * 3600000;
    const qint64 minutes = r / 60000;
    const qint64 seconds = (r - minutes * 60000) / 1000;

    const QString hh = twoDigits(hours);
    if (hh == QLatin1String("00"))
        return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
    return hh + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
}
