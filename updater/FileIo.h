#pragma once

#include <QObject>
#include <QString>

// Reader and writer of "update.ini" (Qt's INI format), by default the one in the working folder.
// Every call opens the file afresh, so the client may change it between two calls.
class FileIo : public QObject
{
    Q_OBJECT
public:
    // folder: where "update.ini" lies; empty for the working folder at the time of each call.
    explicit FileIo(QObject *parent = nullptr, const QString &folder = QString());

    QString filePath() const;

    // The value as text; empty when the file, the group or the key is missing.
    Q_INVOKABLE QString readIniFile(const QString &group, const QString &key) const;
    // False when the file could not be written.
    Q_INVOKABLE bool writeIniFile(const QString &group, const QString &key, const QString &value);

private:
    QString m_folder;
};
