#pragma once

#include "platform/vlc/Vlc.h"

#include <QMutex>
#include <QRect>
#include <QSize>

#include <atomic>
#include <functional>
#include <vector>

class QPainter;

// The pictures that libvlc's memory output writes (32-bit RGB), kept for the video widget.
// libvlc's video thread writes into the back buffer and swaps it to the front when it shows a
// picture; the main thread paints the front buffer. The swap and the paint hold one lock, so a
// picture is never painted half-written.
class VlcVideoFrames
{
public:
    // Pictures larger than this on either side are refused (a broken stream).
    static const unsigned MaxSide = 8192;

    VlcVideoFrames() = default;
    VlcVideoFrames(const VlcVideoFrames &) = delete;
    VlcVideoFrames &operator=(const VlcVideoFrames &) = delete;

    // Called (under the lock, on libvlc's thread) after a new picture reached the front, unless the
    // previous call is still pending: the receiver clears that with frameTaken(). It must only post.
    void setFrameCallback(std::function<void()> callback);
    void frameTaken() { m_pending = false; }

    // The buffer size of the current format (libvlc may pad it) and how often a format was set up.
    QSize bufferSize() const;
    int formatSerial() const;
    bool hasPicture() const;
    quint64 pictureCount() const { return m_pictures; }

    // Paints the visible part of the front picture (clamped to the buffer), cropped to the ratio
    // and scaled into target keeping its shape; nothing when no picture has arrived.
    void paint(QPainter &painter, const QRect &target, QSize visible, Vlc::Ratio crop) const;
    // The part of a picture of the given size that the ratio keeps.
    static QRect cropRect(const QSize &visible, Vlc::Ratio crop);
    // Where a source of the given size lands in target (centred, shape kept unless ignored).
    static QRect fitRect(const QSize &source, const QRect &target, Vlc::Ratio crop);

    // libvlc's memory-output callbacks; opaque is the VlcVideoFrames.
    static unsigned setup(void **opaque, char *chroma, unsigned *width, unsigned *height, unsigned *pitches,
                          unsigned *lines);
    static void cleanup(void *opaque);
    static void *lock(void *opaque, void **planes);
    static void unlock(void *opaque, void *picture, void *const *planes);
    static void display(void *opaque, void *picture);

private:
    mutable QMutex m_mutex;
    std::vector<unsigned char> m_front;
    std::vector<unsigned char> m_back;
    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_pitch = 0;
    int m_serial = 0;
    bool m_hasPicture = false;
    std::atomic<quint64> m_pictures{0};
    std::atomic<bool> m_pending{false};
    std::function<void()> m_callback;
};
