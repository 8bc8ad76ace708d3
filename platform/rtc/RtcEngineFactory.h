#pragma once

#include "platform/rtc/IRtcEngine.h"

namespace agora {
namespace rtc {

// The engine-creating entry point of the RTC library. Here it makes the
// simulated engine (SimRtcEngine); release() ends what it returns.
IRtcEngine *createAgoraRtcEngine();

} // namespace rtc
} // namespace agora
