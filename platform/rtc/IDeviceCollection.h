#pragma once

namespace agora {
namespace rtc {

// A snapshot of devices of one kind; name and id are buffers of MAX_DEVICE_ID_LENGTH bytes.
class IDeviceCollection
{
public:
    virtual void release() = 0;
    virtual int getCount() = 0;
    virtual int getDevice(int index, char *deviceName, char *deviceId) = 0;

protected:
    virtual ~IDeviceCollection() = default;
};

} // namespace rtc
} // namespace agora
