/*
 * Queues the kernel's open and read events for a folder from construction on; touched() drains
 * that queue without blocking and returns each name once.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

// Tells which files of one folder anybody opened or read since the last look (inotify).
class FolderWatch
{
public:
    explicit FolderWatch(const QString &folder)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            m_ok = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) >= 0;
    }
    ~FolderWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // Check this first: without a watch touched() returns an empty list, which looks the same as
    // an untouched folder.
    bool isWatching() const { return m_ok; }

    QStringList touched()
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                names << (event->len ? QFile::decodeName(event->name) : QStringLiteral("(the folder)"));
                // Events vary in length: a 16-byte header plus len, which counts the name's NUL
                // padding. A name padded to 16 bytes moves the position by 32.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        names.removeDuplicates();
        return names;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};
