#pragma once

#include "platform/rtc/IExternalVideoRender.h"
#include "platform/rtc/IExternalVideoRenderCallback.h"
#include "platform/rtc/RtcTypes.h"

namespace agora {
namespace media {

struct ExternalVideoRenderContext
{
    IExternalVideoRenderCallback *renderCallback = nullptr;
    view_t view = nullptr;
    int renderMode = 1;
    int zOrder = 0;
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// Asked by the engine, on its own thread, for a renderer of each bound view.
class IExternalVideoRenderFactory
{
public:
    virtual IExternalVideoRender *createRenderInstance(const ExternalVideoRenderContext &context) = 0;

protected:
    virtual ~IExternalVideoRenderFactory() = default;
};

} // namespace media
} // namespace agora
