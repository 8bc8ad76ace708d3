#include "platform/rtc/VideoFrameI420.h"

#include <cstring>

namespace agora {
namespace media {

VideoFrameI420::VideoFrameI420(int width, int height)
{
    resize(width, height);
}

void VideoFrameI420::resize(int width, int height)
{
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
    m_planes[Y_PLANE].resize(size_t(m_width) * m_height);
    const size_t chroma = size_t((m_width + 1) / 2) * ((m_height + 1) / 2);
    m_planes[U_PLANE].resize(chroma);
    m_planes[V_PLANE].resize(chroma);
}

unsigned char *VideoFrameI420::mutableBuffer(PLANE_TYPE type)
{
    if (type < 0 || type >= NUM_OF_PLANES)
        return nullptr;
    return m_planes[type].data();
}

void VideoFrameI420::release()
{
    delete this;
}

const unsigned char *VideoFrameI420::buffer(PLANE_TYPE type) const
{
    if (type < 0 || type >= NUM_OF_PLANES)
        return nullptr;
    return m_planes[type].data();
}

int VideoFrameI420::stride(PLANE_TYPE type) const
{
    if (type == Y_PLANE)
        return m_width;
    if (type == U_PLANE || type == V_PLANE)
        return (m_width + 1) / 2;
    return 0;
}

int VideoFrameI420::copyFrame(IVideoFrame **dest) const
{
    if (!dest)
        return -1;
    if (!*dest) {
        *dest = new VideoFrameI420(*this);
        return 0;
    }
    auto *target = dynamic_cast<VideoFrameI420 *>(*dest);
    if (!target)
        return -1;
    if (target == this)
        return 0;
    target->m_width = m_width;
    target->m_height = m_height;
    target->m_timestamp = m_timestamp;
    // assign() keeps the target's capacity, so a held frame is refilled without allocating.
    for (int p = 0; p < NUM_OF_PLANES; ++p)
        target->m_planes[p].assign(m_planes[p].begin(), m_planes[p].end());
    return 0;
}

} // namespace media
} // namespace agora
