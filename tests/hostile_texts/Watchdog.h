#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include <unistd.h>

// Ends the test run when a step does not come back in time (a label that opens a named pipe with
// no writer blocks the GUI thread for good) or the process grows by a gigabyte (one that reads
// /dev/zero), so that such a fault fails the test instead of hanging it or exhausting the machine.
class Watchdog
{
public:
    Watchdog() : m_thread([this] { run(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    void arm(const QByteArray &what, int seconds)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_what = what;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        m_baseBytes = residentBytes();
        m_armed = true;
    }
    void disarm()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
    }

private:
    static constexpr long long GrowthLimit = 1024LL * 1024 * 1024;

    static long long residentBytes()
    {
        std::ifstream statm("/proc/self/statm");
        long long pages = 0;
        long long resident = 0;
        statm >> pages >> resident;
        return resident * sysconf(_SC_PAGESIZE);
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
            if (!m_armed)
                continue;
            const bool late = std::chrono::steady_clock::now() > m_deadline;
            const bool grown = residentBytes() - m_baseBytes > GrowthLimit;
            if (late || grown) {
                std::fprintf(stderr, "FAIL! watchdog: %s %s\n", m_what.constData(),
                             late ? "did not come back: the GUI thread is blocked"
                                  : "grew by more than a gigabyte: something reads without end");
                std::fflush(stderr);
                _exit(3);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_armed = false;
    QByteArray m_what;
    std::chrono::steady_clock::time_point m_deadline;
    long long m_baseBytes = 0;
    std::thread m_thread;
};
