#pragma once

namespace agora {
namespace media {

// The engine's side of an external renderer: told when the view changes.
class IExternalVideoRenderCallback
{
public:
    virtual void onViewSizeChanged(int width, int height) = 0;
    virtual void onViewDestroyed() = 0;

protected:
    virtual ~IExternalVideoRenderCallback() = default;
};

} // namespace media
} // namespace agora
