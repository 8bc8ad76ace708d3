#pragma once

#include <QVariantMap>

// Where the device names of the device report come from. The RTC engine wrapper
// implements it; each call returns a device list: "name" and "guid" lists and
// "length", or an empty map when there is no device.
class DeviceInfoSource
{
public:
    virtual ~DeviceInfoSource() = default;

    virtual QVariantMap videoDevices() = 0;
    virtual QVariantMap recordingDevices() = 0;
    virtual QVariantMap playbackDevices() = 0;
};
