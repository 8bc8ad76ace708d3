#pragma once

#include "platform/rtc/IMediaEngine.h"

namespace agora {
namespace rtc {

class SimRtcEngine;

// The simulated media engine: takes the external video render factory.
class SimMediaEngine : public media::IMediaEngine
{
public:
    explicit SimMediaEngine(SimRtcEngine *engine) : m_engine(engine) {}

    void release() override;
    int registerVideoRenderFactory(media::IExternalVideoRenderFactory *factory) override;

private:
    ~SimMediaEngine() override = default;

    SimRtcEngine *m_engine;
};

} // namespace rtc
} // namespace agora
