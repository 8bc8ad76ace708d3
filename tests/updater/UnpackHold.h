#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The two named pipes through which the test holds a run of the program in its unpack (see
// unpack_hold.cpp) and lets it go.
class UnpackHold
{
public:
    // where: "" at the first file the unpack creates, "AT_FLUSH" at the flush before the exchange,
    // "AT_REMOVE" right after the first file of a stage removed, "AT_OLD_TREE" right after the
    // first file of the old installation removed (the new client has started), "AT_EXCHANGE" right
    // after the exchange of the two folders (before the new client starts).
    explicit UnpackHold(const QString &dir, const QString &where = QString())
        : m_reached(dir + QStringLiteral("/hold.reached") + where),
          m_release(dir + QStringLiteral("/hold.release") + where), m_where(where)
    {
        for (const QString &pipe : {m_reached, m_release}) {
            QFile::remove(pipe);
            ::mkfifo(QFile::encodeName(pipe).constData(), 0666);
            ::chmod(QFile::encodeName(pipe).constData(), 0666);
        }
        // Both ends stay open here, so that the program's opens never wait for the test.
        m_reachedFd = ::open(QFile::encodeName(m_reached).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        m_releaseFd = ::open(QFile::encodeName(m_release).constData(), O_RDWR | O_CLOEXEC);
    }
    ~UnpackHold()
    {
        release();
        ::close(m_reachedFd);
        ::close(m_releaseFd);
    }
    bool isValid() const { return m_reachedFd >= 0 && m_releaseFd >= 0; }

    void applyTo(QProcessEnvironment &env, const QString &install) const
    {
        env.insert("LD_PRELOAD", UNPACK_HOLD);
        env.insert("QUILLORY_HOLD_AFTER", "edu_update.zip");
        env.insert("QUILLORY_HOLD_IN", "/." + QFileInfo(install).fileName() + ".unpack-");
        env.insert("QUILLORY_HOLD_REACHED", m_reached);
        env.insert("QUILLORY_HOLD_RELEASE", m_release);
        if (!m_where.isEmpty())
            env.insert("QUILLORY_HOLD_" + m_where, "1");
        // A sanitized build wants its runtime loaded first; the hold comes before it here.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }
    // True once the run stands at the hold.
    bool reached()
    {
        char byte = 0;
        m_held = m_held || ::read(m_reachedFd, &byte, 1) == 1;
        return m_held;
    }
    void release()
    {
        if (m_held && !m_released)
            m_released = ::write(m_releaseFd, "g", 1) == 1;
    }

private:
    QString m_reached;
    QString m_release;
    QString m_where;
    int m_reachedFd = -1;
    int m_releaseFd = -1;
    bool m_held = false;
    bool m_released = false;
};
