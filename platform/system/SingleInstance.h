#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QScopedPointer>

// One running client per user: a lock file names the running instance and a local
// server, both keyed by the application id and the user id, lets a later start reach it.
// Both live in the user's runtime folder (XDG_RUNTIME_DIR, else the user's own folder under the
// temporary folder), where no other user can create or hold them.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // directory: where the lock and the socket go; empty means the user's runtime folder.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr,
                            const QString &directory = QString());
    ~SingleInstance() override;

    // True when another process of this user holds the key. The first call decides;
    // the instance that wins keeps the lock and serves until it is destroyed. A lock that
    // cannot be taken for any other reason (no private folder, no permission) is logged and
    // does not stop the start.
    bool isRunning();

    // From a second start: hands a text to the running instance.
    bool sendMessage(const QString &message, int timeoutMs = 1000);

    QString lockFilePath() const;
    QString serverName() const;

    // The user's runtime folder, or an empty text when none can be had.
    static QString runtimeDirectory();

signals:
    void messageReceived(const QString &message);

private:
    void listen();

    QString m_key;
    QString m_directory;
    QScopedPointer<QLockFile> m_lock;
    QScopedPointer<QLocalServer> m_server;
    bool m_decided = false;
    bool m_otherRunning = false;
};
