#include "platform/vlc/VlcVideoFrames.h"

#include <QByteArray>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>
#include <QtDebug>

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

QRect VlcVideoFrames::fitRect(const QSize &source, const QRect &target, Vlc::Ratio crop)
{
    if (crop == Vlc::Ignore || source.isEmpty())
        return target;
    const QSize size = source.scaled(target.size(), Qt::KeepAspectRatio);
    return QRect(target.x() + (target.width() - size.width()) / 2,
                 target.y() + (target.height() - size.height()) / 2, size.width(), size.height());
}

void VlcVideoFrames::paint(QPainter &painter, const QRect &target, QSize visible, Vlc::Ratio crop) const
{
    QMutexLocker locker(&m_mutex);
    if (!m_hasPicture || m_front.empty())
        return;
    const QSize buffer{int(m_width), int(m_height)};
    if (visible.isEmpty())
        visible = buffer;
    visible = visible.boundedTo(buffer);
    const QImage image(m_front.data(), buffer.width(), buffer.height(), int(m_pitch), QImage::Format_RGB32);
    const QRect source = cropRect(visible, crop);
    painter.drawImage(fitRect(source.size(), target, crop), image, source);
}

unsigned VlcVideoFrames::setup(void **opaque, char *chroma, unsigned *width, unsigned *height,
                               unsigned *pitches, unsigned *lines)
{
    auto *self = static_cast<VlcVideoFrames *>(*opaque);
    if (hardwareChroma(chroma)) {
        qDebug() << "Video: hardware pictures" << QByteArray(chroma, 4) << "refused; decoding in software";
        return 0;
    }
    if (*width == 0 || *height == 0 || *width > MaxSide || *height > MaxSide) {
        qWarning() << "Video picture size refused:" << *width << "x" << *height;
        return 0;
    }
    std::memcpy(chroma, "RV32", 4);
    pitches[0] = *width * 4;
    lines[0] = *height;
    QMutexLocker locker(&self->m_mutex);
    self->m_width = *width;
    self->m_height = *height;
    self->m_pitch = pitches[0];
    const size_t bytes = size_t(pitches[0]) * lines[0];
    self->m_front.assign(bytes, 0);
    self->m_back.assign(bytes, 0);
    self->m_hasPicture = false;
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
    // libvlc writes the back buffer until display() swaps it; nobody else writes it.
    QMutexLocker locker(&self->m_mutex);
    planes[0] = self->m_back.data();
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
    QMutexLocker locker(&self->m_mutex);
    self->m_front.swap(self->m_back);
    self->m_hasPicture = true;
    ++self->m_pictures;
    if (self->m_callback && !self->m_pending.exchange(true))
        self->m_callback();
}
