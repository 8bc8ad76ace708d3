#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

// Keeps the display and the system awake while the client runs: a screensaver inhibit
// on the session bus and a sleep/idle inhibitor lock from logind. Nothing is released
// before the process ends.
class KeepAwake
{
public:
    enum class Result
    {
        NoSessionBus, // nothing was inhibited
        Inhibited,    // at least one inhibit was granted
        Refused       // a session bus exists but no service granted an inhibit
    };

    Result inhibit();
    // For tests: the buses to ask.
    Result inhibit(const QDBusConnection &sessionBus, const QDBusConnection &systemBus);

    uint screenSaverCookie() const { return m_cookie; }
    bool holdsSleepLock() const { return m_sleepLock.isValid(); }

private:
    uint m_cookie = 0;
    QDBusUnixFileDescriptor m_sleepLock;
};
