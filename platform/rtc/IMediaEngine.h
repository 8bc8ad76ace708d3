/*
 * Lets a client give the engine the factory that makes its video renderers; release() ends the
 * interface.
 */
#pragma once

#include "platform/rtc/IExternalVideoRenderFactory.h"

namespace agora {
namespace media {

class IMediaEngine
{
public:
    virtual void release() = 0;
    virtual int registerVideoRenderFactory(IExternalVideoRenderFactory *factory) = 0;

protected:
    virtual ~IMediaEngine() = default;
};

} // namespace media
} // namespace agora
