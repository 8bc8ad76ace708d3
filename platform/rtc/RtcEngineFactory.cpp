#include "platform/rtc/RtcEngineFactory.h"

#include "platform/rtc/SimRtcEngine.h"

namespace agora {
namespace rtc {

IRtcEngine *createAgoraRtcEngine()
{
    return new SimRtcEngine;
}

} // namespace rtc
} // namespace agora
