#include "media/ImageVideo.h"

#include "media/FaceDetection.h"
#include "media/VideoRenderImpl.h"

#include <QApplication>
#include <QBitmap>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMutexLocker>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QTransform>

#include <libyuv/convert_argb.h>

#include <utility>

using agora::media::IVideoFrame;

namespace {

// Converts the rectangle r of frame into 32-bit pixels at dst (stride bytes a line). Two by
// two pixels share one chroma sample, so an odd first column or row is converted on its own.
void convertRect(const IVideoFrame &frame, const QRect &r, uchar *dst, int stride)
{
    if (r.isEmpty())
        return;
    if ((r.x() & 1) && r.width() > 1) {
        convertRect(frame, QRect(r.x(), r.y(), 1, r.height()), dst, stride);
        convertRect(frame, r.adjusted(1, 0, 0, 0), dst + 4, stride);
        return;
    }
    if ((r.y() & 1) && r.height() > 1) {
        convertRect(frame, QRect(r.x(), r.y(), r.width(), 1), dst, stride);
        convertRect(frame, r.adjusted(0, 1, 0, 0), dst + stride, stride);
        return;
    }
    const int ys = frame.stride(IVideoFrame::Y_PLANE);
    const int us = frame.stride(IVideoFrame::U_PLANE);
    const int vs = frame.stride(IVideoFrame::V_PLANE);
    libyuv::I420ToARGB(frame.buffer(IVideoFrame::Y_PLANE) + qsizetype(r.y()) * ys + r.x(), ys,
                       frame.buffer(IVideoFrame::U_PLANE) + qsizetype(r.y() / 2) * us + r.x() / 2, us,
                       frame.buffer(IVideoFrame::V_PLANE) + qsizetype(r.y() / 2) * vs + r.x() / 2, vs, dst,
                       stride, r.width(), r.height());
}

// Live surfaces by the handle a canvas carries (the QWidget pointer).
QMutex s_registryMutex;
QHash<const void *, ImageVideo *> s_live;

// Surfaces that got a frame and wait for their repaint to be asked. The surfaces repaint
// together, a few milliseconds after the first frame of a batch and at most once a screen
// refresh: the frames that the engine hands to many surfaces at nearly the same moment go
// to the window system in one repaint, not in one each.
QMutex s_repaintMutex;
QVector<ImageVideo *> s_repaintDue;

constexpr int kGatherMs = 3;
QPointer<QTimer> s_repaintTimer;  // main thread only
QElapsedTimer s_sinceLastRepaint; // main thread only

int screenPeriodMs()
{
    static const int period = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const qreal hz = screen ? screen->refreshRate() : 60.0;
        return int(1000.0 / qBound<qreal>(30.0, hz > 0 ? hz : 60.0, 240.0));
    }();
    return period;
}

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
    {
        // No delivery reaches us any more; forget a repaint still waiting to be asked.
        QMutexLocker lock(&s_repaintMutex);
        s_repaintDue.removeOne(this);
    }
    if (m_frame)
        m_frame->release();
    if (m_paintFrame)
        m_paintFrame->release();
}

void ImageVideo::attachRenderer(agora::view_t handle, VideoRenderImpl *renderer)
{
    QMutexLocker lock(&s_registryMutex);
    ImageVideo *video = s_live.value(handle);
    if (!video) {
        // Normal when a surface goes away while the engine still had it bound. The engine hears
        // that the view went, as from a surface destroyed after binding: it drops this renderer,
        // and a new surface bound to the same source (even at the same address) gets its own.
        qDebug() << "video renderer: the view is not a live video surface";
        renderer->handleWidgetInvalidated();
        return;
    }
    // Bound while the registry is held: a view destroyed at this moment either is not found
    // above or finds the renderer in its list and makes it forget the view.
    video->m_renderers.append(renderer);
    renderer->bindView(video);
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
    requestRepaint();
    return 1;
}

void ImageVideo::requestRepaint()
{
    QMutexLocker lock(&s_repaintMutex);
    if (m_repaintDue)
        return;
    m_repaintDue = true;
    s_repaintDue.append(this);
    if (s_repaintDue.size() == 1)
        QMetaObject::invokeMethod(qApp, &ImageVideo::scheduleRepaint, Qt::QueuedConnection);
}

void ImageVideo::scheduleRepaint()
{
    if (!s_repaintTimer) {
        s_repaintTimer = new QTimer(qApp);
        s_repaintTimer->setSingleShot(true);
        s_repaintTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(s_repaintTimer, &QTimer::timeout, &ImageVideo::repaintDueSurfaces);
    }
    if (s_repaintTimer->isActive())
        return;
    int wait = kGatherMs;
    if (s_sinceLastRepaint.isValid())
        wait = qMax(wait, int(screenPeriodMs() - s_sinceLastRepaint.elapsed()));
    s_repaintTimer->start(wait);
}

void ImageVideo::repaintDueSurfaces()
{
    s_sinceLastRepaint.start();
    QVector<ImageVideo *> due;
    {
        QMutexLocker lock(&s_repaintMutex);
        due.swap(s_repaintDue);
        for (ImageVideo *video : qAsConst(due))
            video->m_repaintDue = false;
    }
    // Qt folds these into the next repaint of each window.
    for (ImageVideo *video : qAsConst(due))
        video->update();
}

void ImageVideo::setDisplayMode(int mode)
{
    m_displayMode = mode;
}

void ImageVideo::setBlanked(bool on)
{
    m_blanked = on;
    applyCoverage(); // the white cover's soft edge needs what lies behind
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
    applyCoverage();
    QWidget::resizeEvent(event);
}

const QBitmap &ImageVideo::roundedMask(const QSize &size, int radius)
{
    // Tiles repaint at a handful of sizes; the mask of each is drawn once (main thread only).
    static QHash<quint64, QBitmap> masks;
    const quint64 key = (quint64(size.width()) << 40) | (quint64(size.height()) << 16) | quint16(radius);
    auto it = masks.constFind(key);
    if (it == masks.constEnd()) {
        if (masks.size() > 64)
            masks.clear();
        QBitmap mask(size);
        QPainter painter(&mask);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.fillRect(mask.rect(), Qt::white);
        painter.setBrush(QColor(0, 0, 0));
        painter.drawRoundedRect(mask.rect(), radius, radius);
        painter.end();
        it = masks.insert(key, mask);
    }
    return *it;
}

QPixmap ImageVideo::roundedPixmap(const QPixmap &source, int radius)
{
    if (source.isNull())
        return QPixmap();
    QPixmap rounded = source;
    rounded.setMask(roundedMask(source.size(), radius));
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

QSize ImageVideo::paintFrameSize() const
{
    if (!m_paintFrame || !m_paintFrame->buffer(IVideoFrame::Y_PLANE) || m_paintFrame->width() <= 0 ||
        m_paintFrame->height() <= 0)
        return QSize();
    return QSize(m_paintFrame->width(), m_paintFrame->height());
}

void ImageVideo::convertPaintFrame()
{
    // Kept between frames; a new one only for a new size, or while someone holds the last one.
    // The conversion writes opaque pixels, so the picture is drawn as plain RGB.
    const QSize size = paintFrameSize();
    if (m_argb.size() != size || !m_argb.isDetached())
        m_argb = QImage(size, QImage::Format_RGB32);
    convertRect(*m_paintFrame, QRect(QPoint(0, 0), size), m_argb.bits(), m_argb.bytesPerLine());
    m_argbCurrent = true;
}

ImageVideo::Placement ImageVideo::placement(const QSize &frame) const
{
    const int ww = m_width, wh = m_height;
    Placement p;
    if (m_displayMode != 3) {
        p.scaled = frame.scaled(ww, wh, Qt::KeepAspectRatioByExpanding);
        p.target = QRect(0, 0, ww, wh);
        return p;
    }
    // Single precision against the double 16/9: an exact 16:9 widget takes the wider branch.
    const float ratio = float(ww) / float(wh);
    const double wide = 16.0 / 9.0;
    if (ratio > wide) {
        const int tw = int(wh * 16.0 / 9.0);
        p.scaled = frame.scaled(tw, wh, Qt::KeepAspectRatioByExpanding);
        p.target = QRect(QPoint((ww - tw) / 2, 0), p.scaled);
    } else if (ratio < wide) {
        const int th = int(ww * 0.5625);
        p.scaled = frame.scaled(ww, th, Qt::KeepAspectRatio);
        p.target = QRect(QPoint(0, (wh - th) / 2), p.scaled);
    } else {
        p.scaled = frame.scaled(ww, wh, Qt::KeepAspectRatio);
        p.target = QRect(QPoint(0, 0), p.scaled);
    }
    return p;
}

QImage ImageVideo::image() const
{
    const QSize frame = paintFrameSize();
    if (!m_pictureShown || frame.isEmpty() || m_width <= 0 || m_height <= 0)
        return QImage();
    QImage picture = m_argb;
    if (!m_argbCurrent) {
        picture = QImage(frame, QImage::Format_RGB32);
        convertRect(*m_paintFrame, picture.rect(), picture.bits(), picture.bytesPerLine());
    }
    if (m_paintRotation == 180)
        picture = picture.mirrored(true, true);
    if (m_displayMode == 3)
        return picture;
    return picture.scaled(m_width, m_height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

const QRegion &ImageVideo::roundedClip()
{
    const QSize size(m_width, m_height);
    if (m_roundedClipSize != size) {
        m_roundedClip = QRegion(roundedMask(size, 10));
        m_roundedClipSize = size;
    }
    return m_roundedClip;
}

QRegion ImageVideo::coverage()
{
    const QSize frame = paintFrameSize();
    if (m_blanked || !m_pictureShown || frame.isEmpty() || m_width <= 0 || m_height <= 0)
        return QRegion();
    if (m_displayMode != 3)
        return roundedClip();
    return QRegion(placement(frame).target & rect());
}

void ImageVideo::applyCoverage()
{
    m_coverageQueued = false;
    const QRegion wanted = coverage();
    if (wanted == m_coverage)
        return;
    m_coverage = wanted;
    if (wanted.isEmpty()) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        clearMask();
    } else {
        setMask(wanted);
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
}

bool ImageVideo::convertInPlace(QPainter &painter, const QRegion &region, const QPoint &frameOffset)
{
    QPaintEngine *engine = painter.paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto *image = static_cast<QImage *>(device);
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
         format != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0 || !image->isDetached())
        return false;
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate || toDevice.dx() != qRound(toDevice.dx()) ||
        toDevice.dy() != qRound(toDevice.dy()) || painter.opacity() < 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;

    // Only where the painter would draw: inside the widget's paint region and the picture.
    const QPoint offset(qRound(toDevice.dx()), qRound(toDevice.dy()));
    const QRect frameRect(frameOffset, paintFrameSize());
    QRegion allowed = region & rect() & frameRect;
    if (painter.hasClipping())
        allowed &= painter.clipRegion();
    allowed.translate(offset);
    const QRegion system = engine->systemClip();
    allowed &= system.isEmpty() ? QRegion(image->rect()) : system & image->rect();
    const int stride = image->bytesPerLine();
    uchar *bits = image->bits();
    for (const QRect &r : allowed)
        convertRect(*m_paintFrame, r.translated(-offset - frameOffset),
                    bits + qsizetype(r.y()) * stride + r.x() * 4, stride);
    return true;
}

// One smooth draw of the converted picture, to the same place and with the same
// crop the display mode gives: the picture turned by 180 degrees when asked, then
// in modes other than 3 scaled to cover the widget with its top left part shown
// and the corners cut round; in mode 3 scaled into a centred 16:9 box. Where that
// draw would be a plain copy, the frame is converted straight into the window.
void ImageVideo::drawPicture(QPainter &painter, int rotation, const QSize &frame)
{
    const Placement p = placement(frame);
    QRectF source(QPointF(0, 0), frame);
    if (m_displayMode != 3) {
        // The part of the frame that the covering picture shows in the widget.
        source.setSize(QSizeF(m_width * qreal(frame.width()) / p.scaled.width(),
                              m_height * qreal(frame.height()) / p.scaled.height()));
        // The top left of the turned picture is the bottom right of the frame.
        if (rotation == 180)
            source.moveTo(frame.width() - source.width(), frame.height() - source.height());
    }
    const QRegion region = m_displayMode == 3 ? QRegion(p.target) : roundedClip();
    if (rotation != 180 && p.scaled == frame &&
        convertInPlace(painter, region, p.target.topLeft() - source.topLeft().toPoint()))
        return;

    if (!m_argbCurrent)
        convertPaintFrame();
    if (rotation == 180) {
        const QRect &t = p.target;
        painter.setTransform(QTransform(-1, 0, 0, -1, 2 * t.x() + t.width(), 2 * t.y() + t.height()));
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_displayMode == 3) {
        painter.drawImage(p.target, m_argb, source);
    } else {
        // The rows between the rounded corners under a plain rectangle clip, which keeps the
        // painter on its fast paths; the corner rows under the rounded one.
        const int band = qMin(10, m_height / 2);
        const QRect middle(0, band, m_width, m_height - 2 * band);
        painter.save();
        painter.setClipRect(middle, Qt::IntersectClip);
        painter.drawImage(p.target, m_argb, source);
        painter.restore();
        painter.save();
        painter.setClipRegion(region - middle, Qt::IntersectClip);
        painter.drawImage(p.target, m_argb, source);
        painter.restore();
    }
    painter.resetTransform();
}

void ImageVideo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    int rotation = -1;
    if (takePaintFrame(&rotation))
        m_argbCurrent = false;
    const QSize frame = paintFrameSize();
    if (!frame.isEmpty() && m_width > 0 && m_height > 0) {
        m_paintRotation = rotation;
        m_pictureShown = true;
        drawPicture(painter, rotation, frame);
    }

    if (m_blanked) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        painter.drawRoundedRect(QRect(0, 0, width(), height()), 10, 10, Qt::AbsoluteSize);
    }

    // A first picture, a new frame size or a new mode changes what the surface covers; the
    // mask is not changed while painting.
    if (!m_coverageQueued && coverage() != m_coverage) {
        m_coverageQueued = true;
        QTimer::singleShot(0, this, &ImageVideo::applyCoverage);
    }
}
