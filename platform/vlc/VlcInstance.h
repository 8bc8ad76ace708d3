#pragma once

#include "platform/vlc/VlcLogFilter.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <cstdarg>

struct libvlc_instance_t;
typedef struct vlc_log_t libvlc_log_t;

// One libvlc instance. Its errors go to the program's log as warnings, each kind of message once
// with the number of its repeats summed up now and again (VlcLogFilter), the rest when the
// instance ends.
class VlcInstance : public QObject
{
    Q_OBJECT

public:
    VlcInstance(const QStringList &args, QObject *parent = nullptr);
    ~VlcInstance() override;

    // Null when libvlc refused the arguments or found no modules; every object made on such an
    // instance stays idle.
    libvlc_instance_t *core() const { return m_instance; }
    bool status() const { return m_instance != nullptr; }

    // Whether libvlc found no audio output it could open for a stream of this instance (no sound
    // device): its players then play on without sound.
    bool audioOutputFailed() const { return m_audioOutputFailed; }

    static QString version();

signals:
    // The first time libvlc could open no audio output; emitted on one of libvlc's threads.
    void noAudioOutput();

private:
    static void logMessage(void *data, int level, const libvlc_log_t *context, const char *format,
                           va_list args);

    libvlc_instance_t *m_instance = nullptr;
    QMutex m_logMutex;
    VlcLogFilter m_logFilter;
    QElapsedTimer m_clock;
    std::atomic<bool> m_audioOutputFailed{false};
};
