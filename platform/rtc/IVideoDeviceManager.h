#pragma once

#include "platform/rtc/IDeviceCollection.h"
#include "platform/rtc/RtcTypes.h"

namespace agora {
namespace rtc {

class IVideoDeviceManager
{
public:
    virtual void release() = 0;
    virtual IDeviceCollection *enumerateVideoDevices() = 0;
    virtual int setDevice(const char *deviceId) = 0;
    virtual int getDevice(char *deviceId) = 0;
    // The test picture goes to the renderer made for hwnd by the render factory.
    virtual int startDeviceTest(view_t hwnd) = 0;
    virtual int stopDeviceTest() = 0;

protected:
    virtual ~IVideoDeviceManager() = default;
};

} // namespace rtc
} // namespace agora
