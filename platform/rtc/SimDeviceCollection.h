#pragma once

#include "platform/rtc/IDeviceCollection.h"
#include "platform/rtc/SimDevice.h"

#include <QString>
#include <QVector>

namespace agora {
namespace rtc {

class SimRtcEngine;

// A copy of one device list of the simulated engine; release() deletes it.
class SimDeviceCollection : public IDeviceCollection
{
public:
    SimDeviceCollection(SimRtcEngine *engine, const QVector<SimDevice> &devices)
        : m_engine(engine), m_devices(devices)
    {
    }

    void release() override;
    int getCount() override;
    int getDevice(int index, char *deviceName, char *deviceId) override;

private:
    ~SimDeviceCollection() override = default;

    SimRtcEngine *m_engine;
    QVector<SimDevice> m_devices;
};

} // namespace rtc
} // namespace agora
