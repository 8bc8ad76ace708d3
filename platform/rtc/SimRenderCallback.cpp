/*
 * Stores what a renderer reports about its view in atomics for later reading.
 */
#include "platform/rtc/SimRenderCallback.h"

namespace agora {
namespace rtc {

void SimRenderCallback::onViewSizeChanged(int width, int height)
{
    m_width.store(width);
    m_height.store(height);
}

void SimRenderCallback::onViewDestroyed()
{
    m_destroyed.store(true);
}

} // namespace rtc
} // namespace agora
