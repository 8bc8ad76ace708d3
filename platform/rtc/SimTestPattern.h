#pragma once

#include "platform/rtc/VideoFrameI420.h"

#include <sys/types.h>

namespace agora {
namespace rtc {

// The simulated camera picture: diagonal luma bands that move one step per
// frame, a chroma tint taken from the user id, and the user id written in
// large digits on a dark box, so every tile shows whose video it is.
class SimTestPattern
{
public:
    static void fill(media::VideoFrameI420 &frame, uid_t uid, int frameIndex);
    // The luma value of the bands at (x, y) of frame frameIndex (outside the digit box).
    static unsigned char bandLuma(int x, int y, int frameIndex);
};

} // namespace rtc
} // namespace agora
