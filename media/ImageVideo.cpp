#include "media/ImageVideo.h"

#include "media/FaceDetection.h"
#include "media/VideoRenderImpl.h"

#include <QBitmap>
#include <QDebug>
#include <QHash>
#include <QMutexLocker>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QTransform>

#include <libyuv/convert_argb.h>

#include <utility>

using agora::media::IVideoFrame;

namespace {

// Live surfaces by the handle a canvas carries (the QWidget pointer).
QMutex s_registryMutex;
QHash<const void *, ImageVideo *> s_live;

const void *handleOf(ImageVideo *video)
{
    return static_cast<const void *>(static_cast<QWidget *>(video));
}

} // namespace

ImageVideo::ImageVideo(int displayMode, QWidget *parent) : QWidget(parent), m_displayMode(displayMode)
{
    m_faceTimer = new QTimer(this);
    m_faceTimer->setInterval(30000);
    connect(m_faceTimer, &QTimer::timeout, this, &ImageVideo::on_timer);
    connect(this, &ImageVideo::sigFrame, this, QOverload<>::of(&QWidget::update));

    QMutexLocker lock(&s_registryMutex);
    s_live.insert(handleOf(this), this);
}

ImageVideo::~ImageVideo()
{
    {
        // Waits for a delivery in progress (it holds the renderer's mutex), then no renderer knows us.
        QMutexLocker lock(&s_registryMutex);
        s_live.remove(handleOf(this));
        for (VideoRenderImpl *renderer : qAsConst(m_renderers))
            renderer->handleWidgetInvalidated();
        m_renderers.clear();
    }
    if (m_frame)
        m_frame->release();
    if (m_paintFrame)
        m_paintFrame->release();
}

ImageVideo *ImageVideo::attachRenderer(agora::view_t handle, VideoRenderImpl *renderer)
{
    QMutexLocker lock(&s_registryMutex);
    ImageVideo *video = s_live.value(handle);
    if (!video) {
        // Normal when a surface goes away while the engine still had it bound.
        qDebug() << "video renderer: the view is not a live video surface";
        return nullptr;
    }
    video->m_renderers.append(renderer);
    return video;
}

void ImageVideo::detachRenderer(VideoRenderImpl *renderer)
{
    QMutexLocker lock(&s_registryMutex);
    if (ImageVideo *video = renderer->view())
        video->m_renderers.removeAll(renderer);
}

int ImageVideo::storeFrame(const IVideoFrame &frame, int rotation, bool mirrored)
{
    Q_UNUSED(mirrored)
    bool first = false;
    {
        QMutexLocker lock(&m_frameMutex);
        m_rotation = rotation;
        IVideoFrame *target = m_frame;
        if (frame.copyFrame(&target) != 0) {
            // A held frame of another kind cannot be refilled; start a fresh copy.
            if (target)
                target->release();
            target = nullptr;
            if (frame.copyFrame(&target) != 0) {
                m_frame = nullptr;
                return 1;
            }
        }
        m_frame = target;
        m_hasNewFrame = true;
        ++m_framesDelivered;
        first = !m_firstFrameSeen;
        m_firstFrameSeen = true;
    }
    if (first)
        emit sigFirstFrame();
    emit sigFrame();
    return 1;
}

void ImageVideo::setDisplayMode(int mode)
{
    m_displayMode = mode;
}

void ImageVideo::setBlanked(bool on)
{
    m_blanked = on;
    update();
}

void ImageVideo::setFirstFrameShown(bool seen)
{
    QMutexLocker lock(&m_frameMutex);
    m_firstFrameSeen = seen;
}

void ImageVideo::setFaceCheckRunning(bool on)
{
    if (on)
        m_faceTimer->start();
    else
        m_faceTimer->stop();
}

bool ImageVideo::isFaceCheckRunning() const
{
    return m_faceTimer->isActive();
}

void ImageVideo::draw_frame()
{
    update();
}

void ImageVideo::on_timer()
{
    // Judges only what the camera delivered since the last check, shown or not: a hidden tile
    // is still checked, and a stopped camera is not judged on its last picture.
    const QImage picture = takeCheckPicture();
    if (picture.isNull()) {
        qDebug() << "face check: no frame since the last check; nothing judged";
        return;
    }
    FaceDetection::instance()->evaluateLater(picture, this, [this](const FaceDetection::Verdict &verdict) {
        FaceDetection::apply(verdict, &m_missCount);
    });
}

QImage ImageVideo::takeCheckPicture()
{
    QMutexLocker lock(&m_frameMutex);
    if (m_framesDelivered == m_framesChecked)
        return QImage();
    m_framesChecked = m_framesDelivered;
    // The newest frame is the stored one until a paint has taken it (main thread, as we are).
    const IVideoFrame *frame = m_hasNewFrame ? m_frame : m_paintFrame;
    if (!frame || frame->width() <= 0 || frame->height() <= 0)
        return QImage();
    QImage picture(frame->width(), frame->height(), QImage::Format_ARGB32);
    libyuv::I420ToARGB(frame->buffer(IVideoFrame::Y_PLANE), frame->stride(IVideoFrame::Y_PLANE),
                       frame->buffer(IVideoFrame::U_PLANE), frame->stride(IVideoFrame::U_PLANE),
                       frame->buffer(IVideoFrame::V_PLANE), frame->stride(IVideoFrame::V_PLANE),
                       picture.bits(), picture.bytesPerLine(), picture.width(), picture.height());
    const int rotation = m_rotation;
    lock.unlock();
    if (rotation == 180)
        picture = picture.transformed(QTransform().rotate(180));
    return picture;
}

void ImageVideo::resizeEvent(QResizeEvent *event)
{
    m_width = event->size().width();
    m_height = event->size().height();
    QWidget::resizeEvent(event);
}

QPixmap ImageVideo::roundedPixmap(const QPixmap &source, int radius)
{
    if (source.isNull())
        return QPixmap();
    // Tiles repaint at a handful of sizes; the mask of each is drawn once (main thread only).
    static QHash<quint64, QBitmap> masks;
    const quint64 key = (quint64(source.width()) << 40) | (quint64(source.height()) << 16) | quint16(radius);
    auto it = masks.constFind(key);
    if (it == masks.constEnd()) {
        if (masks.size() > 64)
            masks.clear();
        QBitmap mask(source.size());
        QPainter painter(&mask);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.fillRect(mask.rect(), Qt::white);
        painter.setBrush(QColor(0, 0, 0));
        painter.drawRoundedRect(mask.rect(), radius, radius);
        painter.end();
        it = masks.insert(key, mask);
    }
    QPixmap rounded = source;
    rounded.setMask(*it);
    return rounded;
}

bool ImageVideo::takePaintFrame(int *rotation)
{
    // Only a pointer swap under the lock: the video thread refills the other frame meanwhile.
    QMutexLocker lock(&m_frameMutex);
    const bool fresh = m_hasNewFrame;
    if (fresh) {
        std::swap(m_frame, m_paintFrame);
        m_hasNewFrame = false;
    }
    *rotation = m_rotation;
    return fresh;
}

void ImageVideo::convertPaintFrame()
{
    const int w = m_paintFrame->width(), h = m_paintFrame->height();
    if (w <= 0 || h <= 0) {
        m_argb = QImage();
        return;
    }
    if (m_argb.width() != w || m_argb.height() != h || m_argb.format() != QImage::Format_ARGB32)
        m_argb = QImage(w, h, QImage::Format_ARGB32);
    libyuv::I420ToARGB(m_paintFrame->buffer(IVideoFrame::Y_PLANE), m_paintFrame->stride(IVideoFrame::Y_PLANE),
                       m_paintFrame->buffer(IVideoFrame::U_PLANE), m_paintFrame->stride(IVideoFrame::U_PLANE),
                       m_paintFrame->buffer(IVideoFrame::V_PLANE), m_paintFrame->stride(IVideoFrame::V_PLANE),
                       m_argb.bits(), m_argb.bytesPerLine(), w, h);
}

void ImageVideo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    int rotation = -1;
    if (takePaintFrame(&rotation) || (m_paintFrame && m_argb.isNull()))
        convertPaintFrame();

    const int ww = m_width, wh = m_height;
    if (m_paintFrame && !m_argb.isNull() && ww > 0 && wh > 0) {
        const int fw = m_argb.width(), fh = m_argb.height();
        QImage picture = m_argb;
        if (rotation == 180)
            picture = picture.transformed(QTransform().rotate(180), Qt::SmoothTransformation);
        if (m_displayMode == 3)
            m_image = picture.scaled(fw, fh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        else
            m_image = picture.scaled(ww, wh, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QImage part = m_displayMode == 3 ? m_image.copy(0, 0, fw, fh) : m_image.copy(0, 0, ww, wh);
        const QPixmap pixmap = QPixmap::fromImage(part);

        if (m_displayMode >= 0 && m_displayMode <= 2) {
            painter.drawPixmap(
                0, 0,
                roundedPixmap(pixmap.scaled(ww, wh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 10));
        } else if (m_displayMode == 3) {
            // Single precision against the double 16/9: an exact 16:9 widget takes the wider branch.
            const float ratio = float(ww) / float(wh);
            const double wide = 16.0 / 9.0;
            if (ratio > wide) {
                const int tw = int(wh * 16.0 / 9.0);
                painter.drawPixmap(
                    (ww - tw) / 2, 0,
                    pixmap.scaled(tw, wh, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            } else if (ratio < wide) {
                const int th = int(ww * 0.5625);
                painter.drawPixmap(0, (wh - th) / 2,
                                   pixmap.scaled(ww, th, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            } else {
                painter.drawPixmap(0, 0,
                                   pixmap.scaled(ww, wh, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
        } else {
            painter.drawPixmap(
                0, 0,
                roundedPixmap(pixmap.scaled(ww, wh, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation),
                              10));
        }
    }

    if (m_blanked) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        painter.drawRoundedRect(QRect(0, 0, width(), height()), 10, 10, Qt::AbsoluteSize);
    }
}
