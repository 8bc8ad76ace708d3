/*
 * Turns the blocking FileLock::waitForRelease into a queued event. start() makes a pipe and a
 * detached thread; the thread stores its result under the mutex and writes one byte, which wakes
 * the notifier, and deliver() copies the result out and emits released().
 */
#include "platform/system/FileLockWaiter.h"

#include "platform/system/FileLock.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

// What the waiting thread and this object share: the result, and the pipe through which the
// thread says that it is there. Freed by whichever of the two lets go last.
struct FileLockWaiter::Shared
{
    std::mutex mutex;
    bool ok = false;
    QByteArray note;
    QString error;
    int pipe[2] = {-1, -1};

    // Both ends close together, so a thread that outlives the waiter still writes to a pipe with
    // an open read end.
    ~Shared()
    {
        for (const int fd : pipe) {
            if (fd >= 0)
                ::close(fd);
        }
    }
};

FileLockWaiter::FileLockWaiter(const QString &path, QObject *parent)
    : QObject(parent), m_path(path), m_shared(std::make_shared<Shared>())
{
}

FileLockWaiter::~FileLockWaiter() = default;

void FileLockWaiter::start()
{
    if (m_notifier)
        return;
    if (::pipe2(m_shared->pipe, O_CLOEXEC) != 0) {
        qWarning() << "Cannot wait for the lock" << m_path << "- no pipe";
        // Queued, so the caller gets the signal after start() has returned, as on the normal path.
        QMetaObject::invokeMethod(
            this, [this] { emit released(false, QByteArray(), QStringLiteral("cannot wait: no pipe")); },
            Qt::QueuedConnection);
        return;
    }
    m_notifier = new QSocketNotifier(m_shared->pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FileLockWaiter::deliver);
    // Captures copies and not this, because the waiter may be destroyed first.
    std::thread([shared = m_shared, path = m_path] {
        QByteArray note;
        QString error;
        const bool ok = FileLock::waitForRelease(path, &note, &error);
        std::lock_guard<std::mutex> hold(shared->mutex);
        shared->ok = ok;
        shared->note = note;
        shared->error = error;
        (void)::write(shared->pipe[1], "r", 1);
    }).detach();
}

void FileLockWaiter::deliver()
{
    m_notifier->setEnabled(false);
    char byte = 0;
    (void)::read(m_shared->pipe[0], &byte, 1);
    bool ok = false;
    QByteArray note;
    QString error;
    {
        // Copied under the lock but emitted after it is released, so slots run without the mutex.
        std::lock_guard<std::mutex> hold(m_shared->mutex);
        ok = m_shared->ok;
        note = m_shared->note;
        error = m_shared->error;
    }
    emit released(ok, note, error);
}
