#pragma once

#include "platform/vlc/Vlc.h"

#include <QImage>
#include <QMutex>
#include <QRect>
#include <QSize>

#include <atomic>
#include <functional>
#include <vector>

class QPainter;

// The pictures that libvlc's memory output writes, kept for the video widget.
//
// libvlc hands over decoded pictures (planar 4:2:0, converted by libvlc only when the stream has
// another layout) into the back picture and swaps it to the front when it shows it. Each picture is
// converted once, straight to the size at which the widget shows it: on libvlc's video thread as it
// arrives, at the size of the last paint; on the main thread only when the widget's size or crop
// changed since. The widget then draws it unscaled.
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
    // Pictures that libvlc handed over, and how many of them were painted.
    quint64 pictureCount() const { return m_pictures; }
    quint64 paintedCount() const { return m_painted; }

    // Paints the front picture, which fills the buffer whatever its own size, cropped to the ratio
    // and scaled into target in the shape of a picture of the given size (the buffer's when
    // empty); nothing when no picture has arrived. Returns the rectangle painted (empty when
    // nothing was).
    QRect paint(QPainter &painter, const QRect &target, QSize shape, Vlc::Ratio crop);
    // The part of a picture of the given size that the ratio keeps.
    static QRect cropRect(const QSize &visible, Vlc::Ratio crop);
    // A part of a picture of the given shape, in the pixels of a buffer that holds the whole
    // picture scaled to its size.
    static QRect bufferRect(const QRect &part, const QSize &shape, const QSize &buffer);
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
    // Where the pictures are shown: the part of the buffer and the size in device pixels.
    struct Target
    {
        QRect source;
        QSize size;
        bool operator==(const Target &other) const { return source == other.source && size == other.size; }
        bool isValid() const { return !source.isEmpty() && !size.isEmpty(); }
    };
    // One decoded picture: the luma plane, then the two chroma planes.
    struct Planes
    {
        std::vector<unsigned char> bytes;
        const unsigned char *y() const { return bytes.data(); }
        const unsigned char *u(const VlcVideoFrames &f) const { return bytes.data() + f.m_uOffset; }
        const unsigned char *v(const VlcVideoFrames &f) const { return bytes.data() + f.m_vOffset; }
    };
    // A picture converted for a target.
    struct Converted
    {
        QImage image;
        Target target;
        quint64 picture = 0;
    };

    // Converts the planes' target.source part into out, sized target.size (any thread; scratch is
    // that thread's own).
    void convert(const Planes &planes, const Target &target, QImage *out,
                 std::vector<unsigned char> *scratch) const;

    mutable QMutex m_mutex;
    Planes m_front;
    Planes m_back;
    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_yPitch = 0;
    unsigned m_cPitch = 0;
    size_t m_uOffset = 0;
    size_t m_vOffset = 0;
    int m_serial = 0;
    bool m_hasPicture = false;
    quint64 m_frontPicture = 0; // number of the picture in front
    Target m_target;            // of the last paint
    Converted m_shown;          // what paint draws
    Converted m_spare;          // libvlc's thread converts into this one, then swaps it with m_shown
    std::vector<unsigned char> m_videoScratch;
    std::vector<unsigned char> m_paintScratch;
    quint64 m_lastPainted = 0;
    std::atomic<quint64> m_pictures{0};
    std::atomic<quint64> m_painted{0};
    std::atomic<bool> m_pending{false};
    std::function<void()> m_callback;
};
