/*
 * Serves the audio device calls from the state kept in SimRtcEngine: each method writes the call
 * to the engine's log and then asks the engine for the result. The manager holds no device state
 * of its own, so several managers of one engine see the same lists and selection.
 */
#include "platform/rtc/SimAudioDeviceManager.h"

#include "platform/rtc/RtcTypes.h"
#include "platform/rtc/SimDeviceCollection.h"
#include "platform/rtc/SimRtcEngine.h"

#include <cstring>

namespace agora {
namespace rtc {

namespace {
// These numbers index the engine's device arrays and must match Playback and Recording of the
// DeviceKind enum in SimRtcEngine.cpp.
enum
{
    Playback = 1,
    Recording = 2
};
}

// Logs first, because m_engine is gone with the object after the delete.
void SimAudioDeviceManager::release()
{
    m_engine->log(QStringLiteral("IAudioDeviceManager::release()"));
    delete this;
}

// The collection is a new object holding a copy of the list, so later changes to the engine's
// devices do not reach it. The caller ends it with release().
IDeviceCollection *SimAudioDeviceManager::enumeratePlaybackDevices()
{
    m_engine->log(QStringLiteral("IAudioDeviceManager::enumeratePlaybackDevices()"));
    return new SimDeviceCollection(m_engine, m_engine->devices(Playback));
}

IDeviceCollection *SimAudioDeviceManager::enumerateRecordingDevices()
{
    m_engine->log(QStringLiteral("IAudioDeviceManager::enumerateRecordingDevices()"));
    return new SimDeviceCollection(m_engine, m_engine->devices(Recording));
}

// Shared by both getters; what is the name written to the log. A null buffer gives
// -ERR_INVALID_ARGUMENT, and a kind with no current device, as after an empty scripted list, gives
// -ERR_FAILED with the buffer untouched.
int SimAudioDeviceManager::current(int kind, const char *what, char *deviceId)
{
    m_engine->log(QStringLiteral("IAudioDeviceManager::%1()").arg(QLatin1String(what)));
    if (!deviceId)
        return -ERR_INVALID_ARGUMENT;
    m_engine->devices(kind); // fills the default lists on first use
    const QString id = m_engine->currentDevice(kind);
    if (id.isEmpty())
        return -ERR_FAILED;
    // At most 511 bytes are kept, which leaves one of the 512 for the zero.
    const QByteArray utf8 = id.toUtf8().left(MAX_DEVICE_ID_LENGTH - 1);
    // The extra byte copies the terminating zero that QByteArray keeps behind its data.
    std::memcpy(deviceId, utf8.constData(), size_t(utf8.size()) + 1);
    return 0;
}

int SimAudioDeviceManager::getPlaybackDevice(char *deviceId)
{
    return current(Playback, "getPlaybackDevice", deviceId);
}

int SimAudioDeviceManager::getRecordingDevice(char *deviceId)
{
    return current(Recording, "getRecordingDevice", deviceId);
}

// A null id is logged and looked up as an empty one. The engine accepts an id that is in its list
// and otherwise keeps the current device.
int SimAudioDeviceManager::setPlaybackDevice(const char *deviceId)
{
    const QString id = deviceId ? QString::fromUtf8(deviceId) : QString();
    m_engine->log(QStringLiteral("IAudioDeviceManager::setPlaybackDevice(%1)").arg(id));
    return m_engine->selectDevice(Playback, id);
}

int SimAudioDeviceManager::setRecordingDevice(const char *deviceId)
{
    const QString id = deviceId ? QString::fromUtf8(deviceId) : QString();
    m_engine->log(QStringLiteral("IAudioDeviceManager::setRecordingDevice(%1)").arg(id));
    return m_engine->selectDevice(Recording, id);
}

int SimAudioDeviceManager::getPlaybackDeviceVolume(int *volume)
{
    m_engine->log(QStringLiteral("IAudioDeviceManager::getPlaybackDeviceVolume()"));
    if (!volume)
        return -ERR_INVALID_ARGUMENT;
    *volume = m_engine->deviceVolume(Playback);
    return 0;
}

int SimAudioDeviceManager::getRecordingDeviceVolume(int *volume)
{
    m_engine->log(QStringLiteral("IAudioDeviceManager::getRecordingDeviceVolume()"));
    if (!volume)
        return -ERR_INVALID_ARGUMENT;
    *volume = m_engine->deviceVolume(Recording);
    return 0;
}

// A null path becomes empty, which the engine refuses with -ERR_INVALID_ARGUMENT.
int SimAudioDeviceManager::startPlaybackDeviceTest(const char *testAudioFilePath)
{
    const QString file = testAudioFilePath ? QString::fromUtf8(testAudioFilePath) : QString();
    m_engine->log(QStringLiteral("IAudioDeviceManager::startPlaybackDeviceTest(%1)").arg(file));
    return m_engine->startPlaybackTest(file);
}

int SimAudioDeviceManager::stopPlaybackDeviceTest()
{
    m_engine->log(QStringLiteral("IAudioDeviceManager::stopPlaybackDeviceTest()"));
    return m_engine->stopPlaybackTest();
}

// The engine refuses an interval below 10 ms.
int SimAudioDeviceManager::startRecordingDeviceTest(int indicationInterval)
{
    m_engine->log(
        QStringLiteral("IAudioDeviceManager::startRecordingDeviceTest(%1)").arg(indicationInterval));
    return m_engine->startRecordingTest(indicationInterval);
}

int SimAudioDeviceManager::stopRecordingDeviceTest()
{
    m_engine->log(QStringLiteral("IAudioDeviceManager::stopRecordingDeviceTest()"));
    return m_engine->stopRecordingTest();
}

} // namespace rtc
} // namespace agora
