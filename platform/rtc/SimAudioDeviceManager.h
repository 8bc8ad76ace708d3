/*
 * Declares the audio device manager that SimRtcEngine::queryInterface() hands out for
 * AudioDeviceManagerId. It is a thin front: the calls go on to the engine it was made with.
 */
#pragma once

#include "platform/rtc/IAudioDeviceManager.h"

namespace agora {
namespace rtc {

class SimRtcEngine;

// The simulated speakers and microphones: lists, the device in use, volumes and tests.
class SimAudioDeviceManager : public IAudioDeviceManager
{
public:
    explicit SimAudioDeviceManager(SimRtcEngine *engine) : m_engine(engine) {}

    void release() override;
    IDeviceCollection *enumeratePlaybackDevices() override;
    IDeviceCollection *enumerateRecordingDevices() override;
    int getPlaybackDevice(char *deviceId) override;
    int getRecordingDevice(char *deviceId) override;
    int setPlaybackDevice(const char *deviceId) override;
    int setRecordingDevice(const char *deviceId) override;
    int getPlaybackDeviceVolume(int *volume) override;
    int getRecordingDeviceVolume(int *volume) override;
    int startPlaybackDeviceTest(const char *testAudioFilePath) override;
    int stopPlaybackDeviceTest() override;
    int startRecordingDeviceTest(int indicationInterval) override;
    int stopRecordingDeviceTest() override;

private:
    // Private, so the object has to be made with new and ended with release().
    ~SimAudioDeviceManager() override = default;
    int current(int kind, const char *what, char *deviceId);

    // Not owned. The engine must outlive the manager, since even release() writes to its log.
    SimRtcEngine *m_engine;
};

} // namespace rtc
} // namespace agora
