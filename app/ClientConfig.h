#pragma once

#include <QObject>
#include <QString>

class DeviceInfoSource;

// The one reader and writer of "setting.ini" and "update.ini" in the working
// directory. Every call opens the file afresh, so the updater may change
// "update.ini" between two calls.
class ClientConfig : public QObject
{
    Q_OBJECT

public:
    static ClientConfig *instance();

    QString readSetting(const QString &group, const QString &key) const;
    void writeSetting(const QString &group, const QString &key, const QString &value);
    QString readUpdate(const QString &group, const QString &key) const;
    void writeUpdate(const QString &group, const QString &key, const QString &value);

    static QString settingFilePath();
    static QString updateFilePath();

    // Names of the first camera, microphone and speaker; " " when there is none.
    QString cameraInfo() const;
    QString micInfo() const;
    QString audioInfo() const;

    // The RTC engine wrapper registers itself here; tests put a double in.
    void setDeviceInfoSource(DeviceInfoSource *source);
    DeviceInfoSource *deviceInfoSource() const;

    // The microphone the device check chose last (kept for this run only).
    void setCurrentMicrophone(const QString &deviceId);
    QString currentMicrophone() const;

    // True for an existing regular file; a directory gives false.
    static bool fileExists(const QString &path);
    // Class-clock text: time of day of ms as "MM:SS", or "HH:MM:SS" from the first hour on.
    static QString msecToTimeText(qint64 ms);

private:
    ClientConfig() = default;

    static QString read(const QString &file, const QString &group, const QString &key);
    static void write(const QString &file, const QString &group, const QString &key, const QString &value);

    DeviceInfoSource *m_deviceInfo = nullptr;
    QString m_currentMicrophone;
};
