#pragma once

#include <QString>

namespace agora {
namespace rtc {

// One device as the simulated engine lists it. An unreadable entry makes the
// collection's getDevice fail for its index.
struct SimDevice
{
    QString name;
    QString id;
    bool readable = true;
};

} // namespace rtc
} // namespace agora
