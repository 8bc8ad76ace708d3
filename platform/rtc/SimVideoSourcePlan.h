#pragma once

#include "platform/rtc/RtcTypes.h"

#include <QMetaType>
#include <QVector>

namespace agora {
namespace rtc {

// What the simulated engine wants one picture source to do: whose picture,
// into which view, how large and how often, and whether it runs now.
struct SimVideoSourcePlan
{
    enum Kind
    {
        Local = 0,
        Remote = 1,
        CameraTest = 2
    };

    int kind = Local;
    uid_t uid = 0;
    view_t view = nullptr;
    int width = 240;
    int height = 180;
    int fps = 15;
    int rotation = 0;
    bool active = false;
    // Changes when the source starts anew (a join), so its first frame is reported again.
    int session = 0;
};

} // namespace rtc
} // namespace agora
