#pragma once

#include "platform/rtc/IRtcEngine.h"

#include <QString>

namespace agora {
namespace rtc {

// The engine-creating entry point of the RTC library. Here it makes the
// simulated engine (SimRtcEngine); release() ends what it returns.
IRtcEngine *createAgoraRtcEngine();

// The simulated engine plays the remote side (users, qualities, devices) from a JSON script: the
// file "rtc-script.json" in the working directory when it is there, or the file named here (tests
// name theirs; an empty name goes back to the working directory's).
void setEngineScriptFile(const QString &path);

} // namespace rtc
} // namespace agora
