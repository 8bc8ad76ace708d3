#pragma once

namespace agora {
namespace media {

// One I420 picture as the engine hands it to a renderer.
class IVideoFrame
{
public:
    enum PLANE_TYPE
    {
        Y_PLANE = 0,
        U_PLANE = 1,
        V_PLANE = 2,
        NUM_OF_PLANES = 3
    };

    virtual void release() = 0;
    virtual const unsigned char *buffer(PLANE_TYPE type) const = 0;
    virtual int stride(PLANE_TYPE type) const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual unsigned int timestamp() const = 0;
    virtual bool isZeroSize() const = 0;
    // Copies this frame into *dest, reusing *dest when it is set; 0 on success.
    virtual int copyFrame(IVideoFrame **dest) const = 0;

protected:
    virtual ~IVideoFrame() = default;
};

} // namespace media
} // namespace agora
