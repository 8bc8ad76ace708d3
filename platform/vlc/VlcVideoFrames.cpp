#include "platform/vlc/VlcVideoFrames.h"

#include "platform/system/LogText.h"

#include <QByteArray>
#include <QMutexLocker>
#include <QPainter>
#include <QtDebug>

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>

#include <cmath>
#include <cstring>

namespace {

// Pictures that stay in a graphics card's memory: libvlc offers them first when the machine can
// decode in hardware, and falls back to decoded pictures when they are refused.
bool hardwareChroma(const char *chroma)
{
    static const char *const prefixes[] = {"VAO", "VDV", "VDO", "DXA", "DX1", "CVP", "ANOP", "MMAL"};
    for (const char *prefix : prefixes) {
        if (std::strncmp(chroma, prefix, std::strlen(prefix)) == 0)
            return true;
    }
    return false;
}

unsigned alignedUp(unsigned value, unsigned alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

} // namespace

void VlcVideoFrames::setFrameCallback(std::function<void()> callback)
{
    QMutexLocker locker(&m_mutex);
    m_callback = std::move(callback);
}

QSize VlcVideoFrames::bufferSize() const
{
    QMutexLocker locker(&m_mutex);
    return QSize(int(m_width), int(m_height));
}

int VlcVideoFrames::formatSerial() const
{
    QMutexLocker locker(&m_mutex);
    return m_serial;
}

bool VlcVideoFrames::hasPicture() const
{
    QMutexLocker locker(&m_mutex);
    return m_hasPicture;
}

QRect VlcVideoFrames::cropRect(const QSize &visible, Vlc::Ratio crop)
{
    if (crop != Vlc::R_16_9 || visible.isEmpty())
        return QRect(QPoint(0, 0), visible);
    const qint64 w = visible.width();
    const qint64 h = visible.height();
    if (w * 9 > h * 16) {
        const int width = int(h * 16 / 9);
        return QRect(int((w - width) / 2), 0, width, int(h));
    }
    const int height = int(w * 9 / 16);
    return QRect(0, int((h - height) / 2), int(w), height);
}

QRect VlcVideoFrames::bufferRect(const QRect &part, const QSize &shape, const QSize &buffer)
{
    if (shape.isEmpty() || buffer.isEmpty())
        return QRect();
    const qint64 sw = shape.width();
    const qint64 sh = shape.height();
    const int left = int(part.left() * buffer.width() / sw);
    const int top = int(part.top() * buffer.height() / sh);
    const int right = int((part.right() + 1) * buffer.width() / sw);
    const int bottom = int((part.bottom() + 1) * buffer.height() / sh);
    return QRect(left, top, right - left, bottom - top).intersected(QRect(QPoint(0, 0), buffer));
}

QRect VlcVideoFrames::fitRect(const QSize &source, const QRect &target, Vlc::Ratio crop)
{
    if (crop == Vlc::Ignore || source.isEmpty())
        return target;
    const QSize size = source.scaled(target.size(), Qt::KeepAspectRatio);
    return QRect(target.x() + (target.width() - size.width()) / 2,
                 target.y() + (target.height() - size.height()) / 2, size.width(), size.height());
}

void VlcVideoFrames::convert(const Planes &planes, const Target &target, QImage *out,
                             std::vector<unsigned char> *scratch) const
{
    if (out->size() != target.size || out->format() != QImage::Format_RGB32)
        *out = QImage(target.size, QImage::Format_RGB32);
    // The chroma planes hold every second row and column: the part starts on an even pixel.
    const int x = target.source.x() & ~1;
    const int y = target.source.y() & ~1;
    const int width = target.source.right() + 1 - x;
    const int height = target.source.bottom() + 1 - y;
    const unsigned char *srcY = planes.y() + size_t(y) * m_yPitch + x;
    const unsigned char *srcU = planes.u(*this) + size_t(y / 2) * m_cPitch + x / 2;
    const unsigned char *srcV = planes.v(*this) + size_t(y / 2) * m_cPitch + x / 2;
    const int outWidth = target.size.width();
    const int outHeight = target.size.height();
    if (width == outWidth && height == outHeight) {
        libyuv::I420ToARGB(srcY, int(m_yPitch), srcU, int(m_cPitch), srcV, int(m_cPitch), out->bits(),
                           int(out->bytesPerLine()), outWidth, outHeight);
        return;
    }
    // Scaled while still planar (half the bytes of the converted picture), then converted.
    const int chromaWidth = (outWidth + 1) / 2;
    const int chromaHeight = (outHeight + 1) / 2;
    const size_t lumaBytes = size_t(outWidth) * outHeight;
    const size_t chromaBytes = size_t(chromaWidth) * chromaHeight;
    scratch->resize(lumaBytes + 2 * chromaBytes);
    unsigned char *dstY = scratch->data();
    unsigned char *dstU = dstY + lumaBytes;
    unsigned char *dstV = dstU + chromaBytes;
    libyuv::I420Scale(srcY, int(m_yPitch), srcU, int(m_cPitch), srcV, int(m_cPitch), width, height, dstY,
                      outWidth, dstU, chromaWidth, dstV, chromaWidth, outWidth, outHeight,
                      libyuv::kFilterBox);
    libyuv::I420ToARGB(dstY, outWidth, dstU, chromaWidth, dstV, chromaWidth, out->bits(),
                       int(out->bytesPerLine()), outWidth, outHeight);
}

QRect VlcVideoFrames::paint(QPainter &painter, const QRect &target, QSize shape, Vlc::Ratio crop)
{
    QMutexLocker locker(&m_mutex);
    if (!m_hasPicture || m_front.bytes.empty())
        return QRect();
    // libvlc scales each picture to fill the buffer that setup() agreed on (the decoder's padded
    // size, some rows more than the picture): the whole buffer is the picture, in the shape that
    // libvlc reports for it.
    const QSize buffer{int(m_width), int(m_height)};
    if (shape.isEmpty())
        shape = buffer;
    const QRect kept = cropRect(shape, crop);
    const QRect source = bufferRect(kept, shape, buffer);
    const QRect placed = fitRect(kept.size(), target, crop);
    if (source.isEmpty() || placed.isEmpty())
        return QRect();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const Target wanted{source, QSize(qMax(1, int(std::lround(placed.width() * ratio))),
                                      qMax(1, int(std::lround(placed.height() * ratio))))};
    // The next pictures come converted for this paint.
    m_target = wanted;
    if (!(m_shown.target == wanted) || m_shown.picture != m_frontPicture) {
        convert(m_front, wanted, &m_shown.image, &m_paintScratch);
        m_shown.target = wanted;
        m_shown.picture = m_frontPicture;
    }
    m_shown.image.setDevicePixelRatio(ratio);
    painter.drawImage(placed, m_shown.image);
    if (m_lastPainted != m_shown.picture) {
        m_lastPainted = m_shown.picture;
        ++m_painted;
    }
    return placed;
}

unsigned VlcVideoFrames::setup(void **opaque, char *chroma, unsigned *width, unsigned *height,
                               unsigned *pitches, unsigned *lines)
{
    auto *self = static_cast<VlcVideoFrames *>(*opaque);
    if (hardwareChroma(chroma)) {
        qDebug().noquote() << "Video: hardware pictures" << LogText::of(QByteArray(chroma, 4))
                           << "refused; decoding in software";
        return 0;
    }
    if (*width == 0 || *height == 0 || *width > MaxSide || *height > MaxSide) {
        qWarning() << "Video picture size refused:" << *width << "x" << *height;
        return 0;
    }
    // Decoded pictures as they come out of the decoder: libvlc converts only another layout.
    std::memcpy(chroma, "I420", 4);
    const unsigned chromaWidth = (*width + 1) / 2;
    const unsigned chromaHeight = (*height + 1) / 2;
    pitches[0] = alignedUp(*width, 32);
    pitches[1] = pitches[2] = alignedUp(chromaWidth, 16);
    lines[0] = alignedUp(*height, 2);
    lines[1] = lines[2] = lines[0] / 2;
    QMutexLocker locker(&self->m_mutex);
    self->m_width = *width;
    self->m_height = *height;
    self->m_yPitch = pitches[0];
    self->m_cPitch = pitches[1];
    self->m_uOffset = size_t(pitches[0]) * lines[0];
    self->m_vOffset = self->m_uOffset + size_t(pitches[1]) * lines[1];
    const size_t bytes = self->m_vOffset + size_t(pitches[2]) * lines[2];
    // Black (zero luma, mid chroma) until the first picture.
    for (Planes *planes : {&self->m_front, &self->m_back}) {
        planes->bytes.assign(bytes, 0);
        std::memset(planes->bytes.data() + self->m_uOffset, 128, bytes - self->m_uOffset);
    }
    Q_UNUSED(chromaHeight);
    self->m_hasPicture = false;
    self->m_shown = Converted();
    self->m_spare = Converted();
    ++self->m_serial;
    return 1;
}

void VlcVideoFrames::cleanup(void *opaque)
{
    Q_UNUSED(opaque);
    // The last picture stays on show until the next format replaces it.
}

void *VlcVideoFrames::lock(void *opaque, void **planes)
{
    auto *self = static_cast<VlcVideoFrames *>(opaque);
    // libvlc writes the back picture until display() swaps it; nobody else writes it.
    QMutexLocker locker(&self->m_mutex);
    unsigned char *base = self->m_back.bytes.data();
    planes[0] = base;
    planes[1] = base + self->m_uOffset;
    planes[2] = base + self->m_vOffset;
    return nullptr;
}

void VlcVideoFrames::unlock(void *opaque, void *picture, void *const *planes)
{
    Q_UNUSED(opaque);
    Q_UNUSED(picture);
    Q_UNUSED(planes);
}

void VlcVideoFrames::display(void *opaque, void *picture)
{
    Q_UNUSED(picture);
    auto *self = static_cast<VlcVideoFrames *>(opaque);
    Target target;
    quint64 number = 0;
    {
        QMutexLocker locker(&self->m_mutex);
        self->m_front.bytes.swap(self->m_back.bytes);
        self->m_hasPicture = true;
        number = ++self->m_pictures;
        self->m_frontPicture = number;
        target = self->m_target;
    }
    // The front picture changes only here, on this thread, and the main thread only reads it: it is
    // converted without the lock, for the size of the last paint.
    if (target.isValid() && QRect(0, 0, int(self->m_width), int(self->m_height)).contains(target.source)) {
        self->convert(self->m_front, target, &self->m_spare.image, &self->m_videoScratch);
        self->m_spare.target = target;
        self->m_spare.picture = number;
    }
    QMutexLocker locker(&self->m_mutex);
    if (self->m_spare.picture == number && self->m_spare.target == self->m_target &&
        self->m_shown.picture < number)
        std::swap(self->m_shown, self->m_spare);
    if (self->m_callback && !self->m_pending.exchange(true))
        self->m_callback();
}
