#pragma once

#include "platform/rtc/IVideoDeviceManager.h"

namespace agora {
namespace rtc {

class SimRtcEngine;

// The simulated cameras: the engine's list, selection and camera test.
class SimVideoDeviceManager : public IVideoDeviceManager
{
public:
    explicit SimVideoDeviceManager(SimRtcEngine *engine) : m_engine(engine) {}

    void release() override;
    IDeviceCollection *enumerateVideoDevices() override;
    int setDevice(const char *deviceId) override;
    int getDevice(char *deviceId) override;
    int startDeviceTest(view_t hwnd) override;
    int stopDeviceTest() override;

private:
    ~SimVideoDeviceManager() override = default;

    SimRtcEngine *m_engine;
};

} // namespace rtc
} // namespace agora
