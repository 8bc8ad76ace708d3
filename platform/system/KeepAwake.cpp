/*
 * Asks two services to keep the machine awake: the screensaver over the session bus, then logind
 * over the system bus. Either grant alone makes the result Inhibited, but without a session bus
 * logind is not asked at all. The background variants run the same inhibit() on one thread, which
 * writes the cookie, the lock and the result without a mutex; joining that thread is what makes
 * them ready to read.
 */
#include "platform/system/KeepAwake.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDebug>

namespace {
// Applies to each call separately, so two silent services can hold inhibit() for about 4 seconds.
constexpr int CallTimeoutMs = 2000;
}

KeepAwake::~KeepAwake()
{
    // A std::thread destroyed while still joinable terminates the program, and this one writes to
    // members through this.
    if (m_thread.joinable())
        m_thread.join();
}

void KeepAwake::inhibitInBackground()
{
    if (m_started)
        return;
    // Never reset, so a later call does nothing, even after the first thread has been joined.
    m_started = true;
    m_thread = std::thread([this] { m_result = inhibit(); });
}

void KeepAwake::inhibitInBackground(const QDBusConnection &sessionBus, const QDBusConnection &systemBus)
{
    if (m_started)
        return;
    m_started = true;
    // The connections are captured by value, so the thread does not depend on the caller's
    // references staying alive.
    m_thread = std::thread([this, sessionBus, systemBus] { m_result = inhibit(sessionBus, systemBus); });
}

KeepAwake::Result KeepAwake::waitForInhibit()
{
    // After the first join the thread is no longer joinable, so repeated calls return the stored
    // result at once.
    if (m_thread.joinable())
        m_thread.join();
    return m_result;
}

KeepAwake::Result KeepAwake::inhibit()
{
    return inhibit(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
}

KeepAwake::Result KeepAwake::inhibit(const QDBusConnection &sessionBus, const QDBusConnection &systemBus)
{
    if (!sessionBus.isConnected()) {
        qDebug() << "keep awake: no session bus, nothing inhibited";
        return Result::NoSessionBus;
    }

    bool granted = false;
    QDBusMessage screenSaver = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    screenSaver << QStringLiteral("Quillory") << QStringLiteral("live class");
    const QDBusReply<uint> cookie =
        QDBusConnection(sessionBus).call(screenSaver, QDBus::Block, CallTimeoutMs);
    if (cookie.isValid()) {
        m_cookie = cookie.value();
        granted = true;
        qDebug() << "keep awake: screensaver inhibited, cookie" << m_cookie;
    } else {
        qDebug() << "keep awake: screensaver inhibit refused:" << cookie.error().message();
    }

    if (systemBus.isConnected()) {
        QDBusMessage login = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        login << QStringLiteral("sleep:idle") << QStringLiteral("Quillory") << QStringLiteral("live class")
              << QStringLiteral("block");
        const QDBusReply<QDBusUnixFileDescriptor> lock =
            QDBusConnection(systemBus).call(login, QDBus::Block, CallTimeoutMs);
        // A reply without an error can still carry an unusable descriptor, so both are checked.
        if (lock.isValid() && lock.value().isValid()) {
            // The inhibitor holds as long as this descriptor stays open.
            m_sleepLock = lock.value();
            granted = true;
            qDebug() << "keep awake: logind sleep and idle inhibited";
        } else {
            qDebug() << "keep awake: logind inhibit refused:" << lock.error().message();
        }
    } else {
        qDebug() << "keep awake: no system bus, sleep not inhibited";
    }
    return granted ? Result::Inhibited : Result::Refused;
}
