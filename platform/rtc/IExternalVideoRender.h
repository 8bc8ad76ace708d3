#pragma once

#include "platform/rtc/IVideoFrame.h"

namespace agora {
namespace media {

// A renderer made by the render factory for one view. The engine calls
// deliverFrame on its video thread and ends the renderer with release().
class IExternalVideoRender
{
public:
    virtual void release() = 0;
    virtual int initialize() = 0;
    virtual int deliverFrame(const IVideoFrame &videoFrame, int rotation, bool mirrored) = 0;

protected:
    virtual ~IExternalVideoRender() = default;
};

} // namespace media
} // namespace agora
