#pragma once

#include "platform/rtc/IVideoFrame.h"

#include <vector>

namespace agora {
namespace media {

// The engine's frame: three tightly packed planes, chroma at half resolution.
class VideoFrameI420 : public IVideoFrame
{
public:
    VideoFrameI420() = default;
    VideoFrameI420(int width, int height);
    ~VideoFrameI420() override = default;

    // Sizes the planes for width x height (odd sizes round the chroma up).
    void resize(int width, int height);
    unsigned char *mutableBuffer(PLANE_TYPE type);
    void setTimestamp(unsigned int timestamp) { m_timestamp = timestamp; }

    void release() override;
    const unsigned char *buffer(PLANE_TYPE type) const override;
    int stride(PLANE_TYPE type) const override;
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    unsigned int timestamp() const override { return m_timestamp; }
    bool isZeroSize() const override { return m_width <= 0 || m_height <= 0; }
    int copyFrame(IVideoFrame **dest) const override;

private:
    int m_width = 0;
    int m_height = 0;
    unsigned int m_timestamp = 0;
    std::vector<unsigned char> m_planes[NUM_OF_PLANES];
};

} // namespace media
} // namespace agora
