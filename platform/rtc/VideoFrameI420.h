#pragma once

#include "platform/rtc/IVideoFrame.h"

#include <memory>
#include <vector>

namespace agora {
namespace media {

// The engine's frame: three tightly packed planes, chroma at half resolution.
// Copies share the plane bytes read-only (copyFrame hands a renderer the same
// picture without copying it); writing through mutableBuffer first gives the
// writer bytes of its own, so a copy never changes under its reader.
class VideoFrameI420 : public IVideoFrame
{
public:
    VideoFrameI420() = default;
    VideoFrameI420(int width, int height);
    VideoFrameI420(const VideoFrameI420 &other);
    VideoFrameI420 &operator=(const VideoFrameI420 &other);
    VideoFrameI420(VideoFrameI420 &&other) noexcept = default;
    VideoFrameI420 &operator=(VideoFrameI420 &&other) noexcept = default;
    ~VideoFrameI420() override = default;

    // Sizes the planes for width x height (odd sizes round the chroma up); a new size starts black.
    void resize(int width, int height);
    // For a writer about to overwrite every byte: planes that a copy still reads are left to it and
    // planes nobody reads any more are taken back instead, so a steady source allocates nothing.
    // The contents are then unspecified.
    void renew();
    unsigned char *mutableBuffer(PLANE_TYPE type);
    void setTimestamp(unsigned int timestamp) { m_timestamp = timestamp; }
    // True while another frame shares these planes.
    bool isShared() const;

    void release() override;
    const unsigned char *buffer(PLANE_TYPE type) const override;
    int stride(PLANE_TYPE type) const override;
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    unsigned int timestamp() const override { return m_timestamp; }
    bool isZeroSize() const override { return m_width <= 0 || m_height <= 0; }
    // Another VideoFrameI420 gets a share of the planes, not a copy of the bytes.
    int copyFrame(IVideoFrame **dest) const override;

private:
    using Planes = std::vector<unsigned char>;

    size_t planeBytes() const;
    size_t planeOffset(PLANE_TYPE type) const;
    void makeWritable();

    int m_width = 0;
    int m_height = 0;
    unsigned int m_timestamp = 0;
    // Y, U and V back to back; shared read-only between copies.
    std::shared_ptr<Planes> m_planes;
    // Planes handed out earlier, taken back by renew() once their readers let go.
    std::vector<std::shared_ptr<Planes>> m_spares;
};

} // namespace media
} // namespace agora
