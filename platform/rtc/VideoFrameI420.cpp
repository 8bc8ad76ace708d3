/*
 * Holds one picture as a single block of bytes that several frames can share through a reference
 * count. Copying a frame copies only its size, timestamp and block pointer, and a write through
 * mutableBuffer checks first whether the block has other holders. A source that repaints each
 * frame calls renew before mutableBuffer, so shared planes are swapped out rather than copied,
 * while copyFrame hands readers their share. Each frame keeps its own list of spares, and copying
 * leaves it alone.
 */
#include "platform/rtc/VideoFrameI420.h"

#include <atomic>
#include <cstring>

namespace agora {
namespace media {

namespace {

// A source keeps this many earlier planes for reuse: a view holds at most two
// (the frame waiting for paint and the one painted last).
constexpr size_t MaxSpares = 4;

// Only the holder can share planes further, so a holder that sees itself alone stays alone.
// The fence orders the readers' last reads (before they let go) ahead of our writes.
bool heldAlone(const std::shared_ptr<std::vector<unsigned char>> &planes)
{
    if (planes.use_count() != 1)
        return false;
    std::atomic_thread_fence(std::memory_order_acquire);
    return true;
}

} // namespace

// m_planes is still null here, so resize allocates even for 0 x 0.
VideoFrameI420::VideoFrameI420(int width, int height)
{
    resize(width, height);
}

VideoFrameI420::VideoFrameI420(const VideoFrameI420 &other)
    : m_width(other.m_width), m_height(other.m_height), m_timestamp(other.m_timestamp),
      m_planes(other.m_planes)
{
}

// m_spares stays out of the copy: a second holder would raise the use counts, and renew could no
// longer take those planes back.
VideoFrameI420 &VideoFrameI420::operator=(const VideoFrameI420 &other)
{
    if (this != &other) {
        m_width = other.m_width;
        m_height = other.m_height;
        m_timestamp = other.m_timestamp;
        m_planes = other.m_planes;
    }
    return *this;
}

size_t VideoFrameI420::planeBytes() const
{
    // For 5 x 3, luma takes 15 bytes and each chroma plane 3 * 2 = 6, so 27 in all, with U at
    // offset 15 and V at 21.
    return size_t(m_width) * m_height + 2 * size_t((m_width + 1) / 2) * ((m_height + 1) / 2);
}

size_t VideoFrameI420::planeOffset(PLANE_TYPE type) const
{
    const size_t luma = size_t(m_width) * m_height;
    const size_t chroma = size_t((m_width + 1) / 2) * ((m_height + 1) / 2);
    return type == Y_PLANE ? 0 : type == U_PLANE ? luma : luma + chroma;
}

void VideoFrameI420::resize(int width, int height)
{
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    if (m_planes && width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    // Spares of the old size would fail renew's size test and only hold memory.
    m_spares.clear();
    m_planes = std::make_shared<Planes>(planeBytes());
}

void VideoFrameI420::renew()
{
    const size_t bytes = planeBytes();
    if (m_planes && m_planes->size() == bytes && heldAlone(m_planes))
        return;
    for (std::shared_ptr<Planes> &spare : m_spares) {
        if (spare->size() == bytes && heldAlone(spare)) {
            // The swap parks the still shared planes in the slot just emptied, so the list doesn't
            // grow.
            spare.swap(m_planes);
            return;
        }
    }
    if (m_planes && m_planes->size() == bytes) {
        if (m_spares.size() == MaxSpares)
            m_spares.erase(m_spares.begin()); // its readers free it
        m_spares.push_back(std::move(m_planes));
    }
    m_planes = std::make_shared<Planes>(bytes);
}

void VideoFrameI420::makeWritable()
{
    if (!m_planes)
        m_planes = std::make_shared<Planes>(planeBytes());
    else if (!heldAlone(m_planes))
        m_planes = std::make_shared<Planes>(*m_planes);
}

bool VideoFrameI420::isShared() const
{
    return m_planes && m_planes.use_count() > 1;
}

unsigned char *VideoFrameI420::mutableBuffer(PLANE_TYPE type)
{
    if (type < 0 || type >= NUM_OF_PLANES)
        return nullptr;
    // The first call may move the frame to new bytes, so pointers from buffer taken earlier can be
    // stale. Further calls keep the block while no copy is made.
    makeWritable();
    return m_planes->data() + planeOffset(type);
}

void VideoFrameI420::release()
{
    // The frame must come from new, as copyFrame's do, and can't be touched afterwards.
    delete this;
}

const unsigned char *VideoFrameI420::buffer(PLANE_TYPE type) const
{
    if (type < 0 || type >= NUM_OF_PLANES || !m_planes)
        return nullptr;
    return m_planes->data() + planeOffset(type);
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
    *target = *this;
    return 0;
}

} // namespace media
} // namespace agora
