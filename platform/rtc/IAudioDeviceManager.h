/*
 * Abstract access to the playback and recording devices: list them, read or choose the one in use,
 * read its volume and run a test. A list comes back as an IDeviceCollection, whose ids are what
 * the set calls take.
 */
#pragma once

#include "platform/rtc/IDeviceCollection.h"

namespace agora {
namespace rtc {

class IAudioDeviceManager
{
public:
    virtual void release() = 0;
    virtual IDeviceCollection *enumeratePlaybackDevices() = 0;
    virtual IDeviceCollection *enumerateRecordingDevices() = 0;
    // deviceId: a buffer of MAX_DEVICE_ID_LENGTH bytes.
    virtual int getPlaybackDevice(char *deviceId) = 0;
    virtual int getRecordingDevice(char *deviceId) = 0;
    virtual int setPlaybackDevice(const char *deviceId) = 0;
    virtual int setRecordingDevice(const char *deviceId) = 0;
    virtual int getPlaybackDeviceVolume(int *volume) = 0;
    virtual int getRecordingDeviceVolume(int *volume) = 0;
    virtual int startPlaybackDeviceTest(const char *testAudioFilePath) = 0;
    virtual int stopPlaybackDeviceTest() = 0;
    // The level is reported through onAudioVolumeIndication every indicationInterval ms.
    virtual int startRecordingDeviceTest(int indicationInterval) = 0;
    virtual int stopRecordingDeviceTest() = 0;

protected:
    // Protected, so a client cannot delete the manager through this interface and has to end it
    // with release().
    virtual ~IAudioDeviceManager() = default;
};

} // namespace rtc
} // namespace agora
