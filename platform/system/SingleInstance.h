#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QScopedPointer>

// One running client per user: a lock file names the running instance and a local
// server, both keyed by the application id and the user id, lets a later start reach it.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another process of this user holds the key. The first call decides;
    // the instance that wins keeps the lock and serves until it is destroyed.
    bool isRunning();

    // From a second start: hands a text to the running instance.
    bool sendMessage(const QString &message, int timeoutMs = 1000);

    QString lockFilePath() const;
    QString serverName() const;

signals:
    void messageReceived(const QString &message);

private:
    void listen();

    QString m_key;
    QLockFile m_lock;
    QScopedPointer<QLocalServer> m_server;
    bool m_decided = false;
    bool m_otherRunning = false;
};
