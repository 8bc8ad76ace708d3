#pragma once

#include "media/AgoraRtcEngineInterface.h"
#include "media/GlobalValue.h"
#include "platform/rtc/SimRtcEngine.h"

#include <QAbstractButton>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>

// What the device-check tests share: the process's RTC wrapper over the simulated engine, a
// private working directory for "setting.ini" and "update.ini", and short intervals.
namespace DeviceCheckFixture {

using agora::rtc::SimDevice;
using agora::rtc::SimRtcEngine;

inline SimRtcEngine *engine()
{
    return SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
}

// Once per test program: the wrapper initialised, reports every 10 ms, waits short.
inline void setUpProcess(QTemporaryDir &dir)
{
    QDir::setCurrent(dir.path());
    AgoraRtcEngineInterface::instance()->initialize();
    engine()->setQualityInterval(10);
    GlobalValue *global = GlobalValue::instance();
    global->waitInterval = 60;
    global->countdownInterval = 100;
    global->animationInterval = 30;
    global->noteInterval = 150;
}

inline QVector<SimDevice> devices(const QString &kind, int count)
{
    QVector<SimDevice> out;
    for (int i = 0; i < count; ++i)
        out.append({QStringLiteral("%1 %2").arg(kind).arg(i), QStringLiteral("%1-id-%2").arg(kind).arg(i)});
    return out;
}

inline void setDeviceCounts(int cameras, int speakers, int microphones)
{
    engine()->setVideoDevices(devices(QStringLiteral("Camera"), cameras));
    engine()->setPlaybackDevices(devices(QStringLiteral("Speaker"), speakers));
    engine()->setRecordingDevices(devices(QStringLiteral("Microphone"), microphones));
}

// The device tests whose last start in the call log has no stop after it.
inline QStringList runningTests()
{
    struct Pair
    {
        const char *name;
        const char *start;
        const char *stop;
    };
    const Pair pairs[] = {
        {"camera", "IVideoDeviceManager::startDeviceTest", "IVideoDeviceManager::stopDeviceTest"},
        {"playback", "IAudioDeviceManager::startPlaybackDeviceTest",
         "IAudioDeviceManager::stopPlaybackDeviceTest"},
        {"recording", "IAudioDeviceManager::startRecordingDeviceTest",
         "IAudioDeviceManager::stopRecordingDeviceTest"},
        {"lastmile", "enableLastmileTest", "disableLastmileTest"},
    };
    const QStringList log = engine()->callLog();
    QStringList running;
    for (const Pair &pair : pairs) {
        bool on = false;
        for (const QString &line : log) {
            if (line.startsWith(QLatin1String(pair.start)))
                on = true;
            else if (line.startsWith(QLatin1String(pair.stop)))
                on = false;
        }
        if (on)
            running << QLatin1String(pair.name);
    }
    return running;
}

inline int countCalls(const QString &prefix)
{
    int n = 0;
    const QStringList log = engine()->callLog();
    for (const QString &line : log)
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

// Clicks a button the student can see.
inline bool press(QAbstractButton *button)
{
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace DeviceCheckFixture
