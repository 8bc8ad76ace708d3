/*
 * Carries SIGTERM and SIGINT from the signal handler to the event loop through a non-blocking
 * pipe. The handler writes one byte, the notifier wakes on the read end, and readSignals() emits
 * stopRequested for each byte. The pipe is shared by the process, so it must exist before the
 * handlers are installed and be closed only after they are removed.
 */
#include "platform/system/StopSignals.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT};

// The handler only writes the signal's number into the pipe; the event loop reads it.
int s_pipe[2] = {-1, -1};

void onStopSignal(int signo)
{
    // write() may change errno under the code that the signal interrupted.
    const int saved = errno;
    const char byte = char(signo);
    ssize_t written = ::write(s_pipe[1], &byte, 1);
    (void)written; // a full pipe already holds a stop request
    errno = saved;
}

void closePipe()
{
    for (int &fd : s_pipe) {
        if (fd >= 0)
            ::close(fd);
        // -1 marks the pipe as free, so a later object can catch the signals again.
        fd = -1;
    }
}

} // namespace

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    // m_notifier stays null here, so this object's destructor leaves the other's handlers and pipe
    // alone.
    if (s_pipe[0] >= 0) {
        qWarning() << "stop signals: already caught by another object";
        return;
    }
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "stop signals: no pipe:" << qt_error_string(errno);
        s_pipe[0] = s_pipe[1] = -1;
        return;
    }
    struct sigaction action
    {
    };
    action.sa_handler = &onStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signo : Signals) {
        if (::sigaction(signo, &action, nullptr) != 0) {
            qWarning() << "stop signals: cannot catch signal" << signo << ":" << qt_error_string(errno);
            for (int caught : Signals)
                ::signal(caught, SIG_DFL);
            closePipe();
            return;
        }
    }
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignals);
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    for (int signo : Signals)
        ::signal(signo, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    closePipe();
}

void StopSignals::readSignals()
{
    char bytes[16];
    ssize_t count;
    // Drains the pipe; once it is empty, the non-blocking read returns -1 and ends the loop.
    while ((count = ::read(s_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit stopRequested(int(bytes[i]));
    }
}
