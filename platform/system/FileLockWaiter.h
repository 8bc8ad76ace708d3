#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// Waits for the holder of a file lock to end (FileLock::waitForRelease) without blocking the
// event loop: the blocking wait runs on a thread of its own and the result comes back as a
// signal on this object's thread. A waiter destroyed before the holder ends leaves its thread
// blocked; that thread touches nothing but its own share of the result and ends with the holder
// or with the process.
class FileLockWaiter : public QObject
{
    Q_OBJECT
public:
    explicit FileLockWaiter(const QString &path, QObject *parent = nullptr);
    ~FileLockWaiter() override;

    // Once.
    void start();
    QString path() const { return m_path; }

signals:
    // ok false: nothing to wait on at the path (error says why).
    void released(bool ok, const QByteArray &note, const QString &error);

private:
    struct Shared;
    void deliver();

    QString m_path;
    std::shared_ptr<Shared> m_shared;
    QSocketNotifier *m_notifier = nullptr;
};
