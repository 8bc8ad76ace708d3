#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <thread>

// Keeps the display and the system awake while the client runs: a screensaver inhibit
// on the session bus and a sleep/idle inhibitor lock from logind. Nothing is released
// before the process ends.
//
// The buses may take their time to answer (or, with no session bus, to fail to start one), so the
// client asks from a thread of its own and goes on with its start:
//
//   KeepAwake keepAwake;
//   keepAwake.inhibitInBackground();   // returns at once
//   ...
//   keepAwake.waitForInhibit();        // the result, once the buses answered (the destructor waits too)
class KeepAwake
{
public:
    enum class Result
    {
        NoSessionBus, // nothing was inhibited
        Inhibited,    // at least one inhibit was granted
        Refused       // a session bus exists but no service granted an inhibit
    };

    KeepAwake() = default;
    KeepAwake(const KeepAwake &) = delete;
    KeepAwake &operator=(const KeepAwake &) = delete;
    ~KeepAwake();

    Result inhibit();
    // For tests: the buses to ask.
    Result inhibit(const QDBusConnection &sessionBus, const QDBusConnection &systemBus);

    // inhibit() on a thread of its own, the user's buses connected there. Once per object.
    void inhibitInBackground();
    // For tests: the buses to ask, from the thread.
    void inhibitInBackground(const QDBusConnection &sessionBus, const QDBusConnection &systemBus);
    // Waits for the thread and returns its result (NoSessionBus when nothing was asked).
    Result waitForInhibit();

    // Read after the inhibit has returned (or waitForInhibit).
    uint screenSaverCookie() const { return m_cookie; }
    bool holdsSleepLock() const { return m_sleepLock.isValid(); }

private:
    uint m_cookie = 0;
    QDBusUnixFileDescriptor m_sleepLock;
    Result m_result = Result::NoSessionBus;
    bool m_started = false;
    std::thread m_thread;
};
