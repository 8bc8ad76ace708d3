#pragma once

#include "platform/rtc/IExternalVideoRenderCallback.h"

#include <atomic>

namespace agora {
namespace rtc {

// The simulated engine's side of one external renderer. A renderer may call it
// from any thread, so it only keeps atomics that the video thread reads.
class SimRenderCallback : public media::IExternalVideoRenderCallback
{
public:
    SimRenderCallback() = default;
    ~SimRenderCallback() override = default;

    void onViewSizeChanged(int width, int height) override;
    void onViewDestroyed() override;

    bool viewDestroyed() const { return m_destroyed.load(); }
    int viewWidth() const { return m_width.load(); }
    int viewHeight() const { return m_height.load(); }

private:
    std::atomic<bool> m_destroyed{false};
    std::atomic<int> m_width{-1};
    std::atomic<int> m_height{-1};
};

} // namespace rtc
} // namespace agora
