#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/VideoRenderImpl.h"
#include "platform/rtc/SimRenderCallback.h"
#include "platform/rtc/SimRtcEngine.h"
#include "platform/rtc/SimTestPattern.h"
#include "platform/rtc/VideoFrameI420.h"
#include "tests/TestWait.h"

#include "QueuedRecorder.h"
#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QScreen>
#include <QSet>

#include <QBackingStore>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <libyuv/convert_argb.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using agora::media::ExternalVideoRenderContext;
using agora::media::IVideoFrame;
using agora::media::VideoFrameI420;
using agora::rtc::SimRenderCallback;
using agora::rtc::SimRtcEngine;

namespace {

// A frame of one colour, the top half of it optionally another.
VideoFrameI420 solidFrame(int w, int h, QColor colour, QColor top = QColor())
{
    VideoFrameI420 frame(w, h);
    const auto yuv = [](QColor c, int &y, int &u, int &v) {
        const int r = c.red(), g = c.green(), b = c.blue();
        y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
        u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
        v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
    };
    int y, u, v, ty, tu, tv;
    yuv(colour, y, u, v);
    yuv(top.isValid() ? top : colour, ty, tu, tv);
    for (int row = 0; row < h; ++row)
        std::memset(frame.mutableBuffer(IVideoFrame::Y_PLANE) + row * w, row < h / 2 ? ty : y, size_t(w));
    const int cw = (w + 1) / 2;
    for (int row = 0; row < (h + 1) / 2; ++row) {
        const bool upper = row < h / 4;
        std::memset(frame.mutableBuffer(IVideoFrame::U_PLANE) + row * cw, upper ? tu : u, size_t(cw));
        std::memset(frame.mutableBuffer(IVideoFrame::V_PLANE) + row * cw, upper ? tv : v, size_t(cw));
    }
    return frame;
}

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 70 && qBlue(c) < 70;
}

bool isBlue(QRgb c)
{
    return qBlue(c) > 200 && qRed(c) < 70 && qGreen(c) < 70;
}

// A frame with the engine's moving bands and user digits, plus a colour ramp across
// its right half so that scaled pictures show smooth areas and sharp edges alike.
VideoFrameI420 patternFrame(int w, int h, int index)
{
    VideoFrameI420 frame(w, h);
    agora::rtc::SimTestPattern::fill(frame, 4321, index);
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    unsigned char *u = frame.mutableBuffer(IVideoFrame::U_PLANE);
    unsigned char *v = frame.mutableBuffer(IVideoFrame::V_PLANE);
    for (int row = 0; row < ch; ++row)
        for (int col = cw / 2; col < cw; ++col) {
            u[row * cw + col] = static_cast<unsigned char>(40 + 170 * col / cw);
            v[row * cw + col] = static_cast<unsigned char>(200 - 150 * row / ch);
        }
    return frame;
}

// The picture as the display modes describe it, step by step: convert, turn, scale,
// crop, turn into a pixmap, scale again, mask the corners, draw; the white cover on top.
QImage stepByStepPaint(const VideoFrameI420 &frame, int rotation, int mode, QSize widget, bool blanked,
                       QColor background)
{
    QImage out(widget, QImage::Format_ARGB32_Premultiplied);
    out.fill(background);
    QPainter painter(&out);
    const int ww = widget.width(), wh = widget.height(), fw = frame.width(), fh = frame.height();
    QImage argb(fw, fh, QImage::Format_ARGB32);
    libyuv::I420ToARGB(frame.buffer(IVideoFrame::Y_PLANE), frame.stride(IVideoFrame::Y_PLANE),
                       frame.buffer(IVideoFrame::U_PLANE), frame.stride(IVideoFrame::U_PLANE),
                       frame.buffer(IVideoFrame::V_PLANE), frame.stride(IVideoFrame::V_PLANE), argb.bits(),
                       argb.bytesPerLine(), fw, fh);
    QImage picture = argb;
    if (rotation == 180)
        picture = picture.transformed(QTransform().rotate(180), Qt::SmoothTransformation);
    const QImage image =
        mode == 3 ? picture.scaled(fw, fh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  : picture.scaled(ww, wh, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPixmap pixmap =
        QPixmap::fromImage(mode == 3 ? image.copy(0, 0, fw, fh) : image.copy(0, 0, ww, wh));
    if (mode == 3) {
        const float ratio = float(ww) / float(wh);
        if (ratio > 16.0 / 9.0) {
            const int tw = int(wh * 16.0 / 9.0);
            painter.drawPixmap(
                (ww - tw) / 2, 0,
                pixmap.scaled(tw, wh, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        } else if (ratio < 16.0 / 9.0) {
            const int th = int(ww * 0.5625);
            painter.drawPixmap(0, (wh - th) / 2,
                               pixmap.scaled(ww, th, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        } else {
            painter.drawPixmap(0, 0, pixmap.scaled(ww, wh, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
    } else {
        const Qt::AspectRatioMode aspect = mode <= 2 ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatioByExpanding;
        painter.drawPixmap(
            0, 0, ImageVideo::roundedPixmap(pixmap.scaled(ww, wh, aspect, Qt::SmoothTransformation), 10));
    }
    if (blanked) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRect(0, 0, ww, wh), 10, 10, Qt::AbsoluteSize);
    }
    return out;
}

struct PixelDifference
{
    double mean = 0; // mean of the largest channel difference per pixel
    double far = 0;  // share of pixels differing by more than 48 in some channel
    int largest = 0;
    QPoint where;
    int shape = 0; // pixels left to the background in one picture only
};

PixelDifference compare(const QImage &a, const QImage &b, QRgb background)
{
    PixelDifference d;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0, far = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int diff =
                qMax(qAbs(qRed(p[col]) - qRed(q[col])),
                     qMax(qAbs(qGreen(p[col]) - qGreen(q[col])), qAbs(qBlue(p[col]) - qBlue(q[col]))));
            sum += diff;
            far += diff > 48;
            d.shape += (p[col] == background) != (q[col] == background);
            if (diff > d.largest) {
                d.largest = diff;
                d.where = QPoint(col, row);
            }
        }
    }
    const qint64 pixels = qint64(x.width()) * x.height();
    d.mean = double(sum) / pixels;
    d.far = double(far) / pixels;
    return d;
}

// Empty when a and b show the same place, crop, corners and letterbox, differing by no more
// than scaling may; else what differs.
QString differenceBeyondScaling(const QImage &a, const QImage &b, QRgb background)
{
    const PixelDifference d = compare(a, b, background);
    if (d.shape == 0 && d.mean < 2.5 && d.far < 0.01)
        return QString();
    return QStringLiteral("mean %1, beyond 48: %2, largest %3 at (%4, %5), shape %6")
        .arg(d.mean, 0, 'f', 2)
        .arg(d.far, 0, 'f', 4)
        .arg(d.largest)
        .arg(d.where.x())
        .arg(d.where.y())
        .arg(d.shape);
}

ExternalVideoRenderContext contextFor(QWidget *view, SimRenderCallback *callback = nullptr)
{
    ExternalVideoRenderContext context;
    context.view = view;
    context.renderCallback = callback;
    return context;
}

} // namespace

class TestRtcVideo : public QObject
{
    Q_OBJECT

private slots:
    void firstFrameOnceAndFrameEveryTime()
    {
        ImageVideo surface(0);
        QSignalSpy first(&surface, &ImageVideo::sigFirstFrame);
        QSignalSpy frames(&surface, &ImageVideo::sigFrame);
        const VideoFrameI420 frame = solidFrame(16, 16, Qt::red);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(surface.storeFrame(frame, 0, false), 1);
        QCOMPARE(first.count(), 1);
        QCOMPARE(frames.count(), 3);
        surface.setFirstFrameShown(false);
        surface.storeFrame(frame, 0, true);
        QCOMPARE(first.count(), 2);
        QCOMPARE(frames.count(), 4);
    }

    void framesFromAnotherThreadAreCountedAndQueued()
    {
        ImageVideo surface(0);
        std::atomic<int> direct{0};
        connect(
            &surface, &ImageVideo::sigFrame, &surface, [&] { ++direct; }, Qt::DirectConnection);
        QueuedRecorder first(&surface, &ImageVideo::sigFirstFrame);
        auto *renderer = new VideoRenderImpl(contextFor(&surface));
        std::thread video([renderer] {
            const VideoFrameI420 frame = solidFrame(32, 24, Qt::blue);
            for (int i = 0; i < 50; ++i)
                renderer->deliverFrame(frame, 0, false);
        });
        video.join();
        QCOMPARE(direct.load(), 50);
        QTRY_COMPARE_WITH_TIMEOUT(first.count(), 1, TestWait);
        renderer->release();
    }

    void rendererWithoutLiveView()
    {
        AgoraRtcEngineInterface rtc(new SimRtcEngine);
        QVERIFY(!rtc.createRenderInstance(contextFor(nullptr)));

        // A handle that is no video surface gives a renderer that refuses every frame.
        QWidget plain;
        QTest::ignoreMessage(QtDebugMsg, "video renderer: the view is not a live video surface");
        auto *renderer = new VideoRenderImpl(contextFor(&plain));
        QCOMPARE(renderer->deliverFrame(solidFrame(8, 8, Qt::red), 0, false), -1);
        renderer->release();
    }

    void rendererForgetsADestroyedView()
    {
        SimRenderCallback callback;
        auto *surface = new ImageVideo(1);
        auto *renderer = new VideoRenderImpl(contextFor(surface, &callback));
        const VideoFrameI420 frame = solidFrame(8, 8, Qt::red);
        QCOMPARE(renderer->deliverFrame(frame, 0, false), 1);
        delete surface;
        QVERIFY(callback.viewDestroyed());
        QCOMPARE(renderer->deliverFrame(frame, 0, false), -1);
        renderer->release();
    }

    // A renderer made for a surface that is already gone takes no view and tells the engine that
    // its view went, as a surface destroyed after binding does.
    void rendererForASurfaceAlreadyGone()
    {
        SimRenderCallback callback;
        auto *surface = new ImageVideo(1);
        const ExternalVideoRenderContext context = contextFor(surface, &callback);
        delete surface;
        QTest::ignoreMessage(QtDebugMsg, "video renderer: the view is not a live video surface");
        auto *renderer = new VideoRenderImpl(context);
        QVERIFY(callback.viewDestroyed());
        QVERIFY(!renderer->view());
        QCOMPARE(renderer->deliverFrame(solidFrame(8, 8, Qt::red), 0, false), -1);
        renderer->release();
    }

    // The engine makes the renderer of a user's surface after the surface went; the window then
    // binds a new surface for the same user, which the allocator put at the same address. The
    // engine must make the new surface a renderer of its own rather than keep the one that
    // never got a view.
    void newSurfaceAtAGoneSurfacesAddressGetsFrames()
    {
        auto *engine = new SimRtcEngine;
        engine->setJoinDelay(0);
        engine->addRemoteUser(8);
        engine->setRemoteVideoFormat(8, 160, 120, 30);
        AgoraRtcEngineInterface rtc(engine);
        rtc.initialize();
        QueuedRecorder joined(&rtc, &AgoraRtcEngineInterface::userJoined);
        rtc.joinChannel("t", "c", 1);
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, TestWait);

        // Both surfaces in the same storage, one after the other.
        struct Storage
        {
            alignas(ImageVideo) unsigned char bytes[sizeof(ImageVideo)];
        };
        const auto storage = std::make_unique<Storage>();
        ImageVideo *gone = new (storage->bytes) ImageVideo(1);
        QWidget *handle = gone;
        gone->~ImageVideo();
        QTest::ignoreMessage(QtDebugMsg, "video renderer: the view is not a live video surface");
        rtc.setRemoteCanvas(8, handle);
        engine->drain(); // the renderer is made now, with the surface gone

        ImageVideo *fresh = new (storage->bytes) ImageVideo(1);
        QCOMPARE(static_cast<QWidget *>(fresh), handle);
        {
            QueuedRecorder frames(fresh, &ImageVideo::sigFrame);
            rtc.setRemoteCanvas(8, fresh);
            QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, TestWait);
        }
        rtc.setRemoteCanvas(8, nullptr);
        engine->drain();
        fresh->~ImageVideo();
        rtc.exitChannel();
    }

    // The engine's thread makes a renderer for a view while the view is destroyed: the renderer
    // either never gets the view or is told that it is gone, and refuses frames after.
    void viewDestroyedWhileItsRendererIsMade()
    {
        static QtMessageHandler previous = nullptr;
        previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &msg) {
                if (!msg.startsWith(QLatin1String("video renderer:")))
                    previous(type, context, msg);
            });
        const VideoFrameI420 frame = solidFrame(8, 8, Qt::red);
        int kept = 0;
        for (int i = 0; i < 4000; ++i) {
            auto *surface = new ImageVideo(0);
            const ExternalVideoRenderContext context = contextFor(surface);
            std::atomic<bool> go{false};
            VideoRenderImpl *renderer = nullptr;
            std::thread maker([&] {
                while (!go.load())
                    ;
                renderer = new VideoRenderImpl(context);
            });
            go = true;
            delete surface;
            maker.join();
            if (renderer->view()) {
                // Kept a view that is gone: releasing it would reach into the freed view.
                ++kept;
                continue;
            }
            QCOMPARE(renderer->deliverFrame(frame, 0, false), -1);
            renderer->release();
        }
        qInstallMessageHandler(previous);
        QCOMPARE(kept, 0);
    }

    void painting_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        // Mode 3 keeps 16:9: 400x200 draws 355 wide from x 22; 300x300 draws 168 high from y 66.
        QTest::newRow("mode 3 wide") << 3 << QSize(400, 200) << QPoint(30, 100) << QPoint(10, 100);
        QTest::newRow("mode 3 wide, right edge")
            << 3 << QSize(400, 200) << QPoint(370, 100) << QPoint(385, 100);
        QTest::newRow("mode 3 narrow") << 3 << QSize(300, 300) << QPoint(150, 70) << QPoint(150, 60);
        QTest::newRow("mode 3 narrow, bottom")
            << 3 << QSize(300, 300) << QPoint(150, 230) << QPoint(150, 240);
        QTest::newRow("mode 3 exact 16:9 fills") << 3 << QSize(320, 180) << QPoint(2, 90) << QPoint(-1, -1);
        QTest::newRow("mode 0 rounds its corners") << 0 << QSize(200, 150) << QPoint(100, 75) << QPoint(0, 0);
        QTest::newRow("mode 2 rounds its corners")
            << 2 << QSize(200, 150) << QPoint(5, 75) << QPoint(199, 149);
        QTest::newRow("other mode rounds too") << 5 << QSize(200, 150) << QPoint(100, 2) << QPoint(0, 149);
    }

    void painting()
    {
        QFETCH(int, mode);
        QFETCH(QSize, widget);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        ImageVideo surface(mode);
        surface.resize(widget);
        surface.storeFrame(solidFrame(240, 180, Qt::red), 0, false);
        const QImage shot = surface.grab().toImage();
        QVERIFY(isRed(shot.pixel(inside)));
        if (outside.x() >= 0)
            QVERIFY(!isRed(shot.pixel(outside)));
        QCOMPARE(surface.image().isNull(), false);
    }

    void rotation_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("turned");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("90 shown unrotated") << 90 << false;
        QTest::newRow("180 turned") << 180 << true;
        QTest::newRow("270 shown unrotated") << 270 << false;
    }

    void rotation()
    {
        QFETCH(int, rotation);
        QFETCH(bool, turned);
        ImageVideo surface(0);
        surface.resize(64, 48);
        surface.storeFrame(solidFrame(64, 48, Qt::blue, Qt::red), rotation, false);
        const QImage shot = surface.grab().toImage();
        QCOMPARE(isRed(shot.pixel(32, 8)), !turned);
        QCOMPARE(isBlue(shot.pixel(32, 8)), turned);
    }

    void blankingCoversWithWhite()
    {
        ImageVideo surface(0);
        surface.resize(100, 80);
        surface.setBlanked(true);
        QCOMPARE(surface.grab().toImage().pixel(50, 40), qRgb(255, 255, 255));
        surface.storeFrame(solidFrame(100, 80, Qt::red), 0, false);
        QCOMPARE(surface.grab().toImage().pixel(50, 40), qRgb(255, 255, 255));
        surface.setBlanked(false);
        QVERIFY(isRed(surface.grab().toImage().pixel(50, 40)));
    }

    // Every display mode looks as the step-by-step picture does, drawn the cheap way.
    void displayModesMatchTheStepByStepPicture_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("blanked");

        QTest::newRow("mode 0, frame of the tile's size")
            << 0 << QSize(240, 180) << QSize(240, 180) << 0 << false;
        QTest::newRow("mode 0, camera check") << 0 << QSize(640, 480) << QSize(320, 240) << 0 << false;
        QTest::newRow("mode 1, wide frame in a 4:3 tile")
            << 1 << QSize(320, 180) << QSize(200, 150) << 0 << false;
        QTest::newRow("mode 1, tall frame in a wide tile")
            << 1 << QSize(180, 240) << QSize(240, 120) << 0 << false;
        QTest::newRow("mode 1, wide frame cut without scaling")
            << 1 << QSize(320, 180) << QSize(240, 180) << 0 << false;
        QTest::newRow("mode 1, frame smaller than the tile")
            << 1 << QSize(160, 120) << QSize(300, 226) << 0 << false;
        QTest::newRow("mode 2, large frame in a small tile")
            << 2 << QSize(1280, 720) << QSize(320, 240) << 0 << false;
        QTest::newRow("mode 5 behaves as mode 0") << 5 << QSize(320, 240) << QSize(210, 150) << 0 << false;
        QTest::newRow("mode 0 turned") << 0 << QSize(240, 180) << QSize(240, 180) << 180 << false;
        QTest::newRow("mode 1 turned and cropped") << 1 << QSize(320, 180) << QSize(200, 150) << 180 << false;
        QTest::newRow("mode 1, 90 degrees shown unturned")
            << 1 << QSize(240, 180) << QSize(200, 150) << 90 << false;
        QTest::newRow("mode 1 blanked") << 1 << QSize(240, 180) << QSize(240, 180) << 0 << true;
        QTest::newRow("mode 3, wider than 16:9") << 3 << QSize(640, 360) << QSize(400, 200) << 0 << false;
        QTest::newRow("mode 3, narrower than 16:9") << 3 << QSize(640, 360) << QSize(300, 300) << 0 << false;
        QTest::newRow("mode 3, exactly 16:9") << 3 << QSize(640, 360) << QSize(320, 180) << 0 << false;
        QTest::newRow("mode 3, 4:3 frame wider") << 3 << QSize(320, 240) << QSize(400, 200) << 0 << false;
        QTest::newRow("mode 3, 4:3 frame narrower") << 3 << QSize(320, 240) << QSize(300, 300) << 0 << false;
        QTest::newRow("mode 3, the stage") << 3 << QSize(1280, 720) << QSize(1280, 720) << 0 << false;
        QTest::newRow("mode 3, unscaled at an odd column")
            << 3 << QSize(320, 180) << QSize(331, 180) << 0 << false;
        QTest::newRow("mode 3, unscaled at an odd row")
            << 3 << QSize(320, 180) << QSize(320, 303) << 0 << false;
        QTest::newRow("mode 3 turned") << 3 << QSize(640, 360) << QSize(400, 200) << 180 << false;
        QTest::newRow("mode 3 blanked") << 3 << QSize(640, 360) << QSize(300, 300) << 0 << true;
    }

    void displayModesMatchTheStepByStepPicture()
    {
        QFETCH(int, mode);
        QFETCH(QSize, frame);
        QFETCH(QSize, widget);
        QFETCH(int, rotation);
        QFETCH(bool, blanked);

        const VideoFrameI420 picture = patternFrame(frame.width(), frame.height(), 3);
        const QColor background(255, 0, 255);
        ImageVideo surface(mode);
        surface.resize(widget);
        surface.setBlanked(blanked);
        // Two frames, so that the second is drawn from the picture kept from the first.
        surface.storeFrame(patternFrame(frame.width(), frame.height(), 0), rotation, false);
        QImage shot(widget, QImage::Format_ARGB32_Premultiplied);
        shot.fill(background);
        surface.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
        surface.storeFrame(picture, rotation, false);
        shot.fill(background);
        surface.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());

        const QImage expected = stepByStepPaint(picture, rotation, mode, widget, blanked, background);
        const QString difference = differenceBeyondScaling(shot, expected, background.rgb());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Repainting part of the surface (a badge above it changed, say) gives exactly the
    // pixels of a whole repaint there and touches nothing outside.
    void partialRepaintMatchesTheWhole_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QRegion>("region");

        const QSize tile(240, 180);
        const QRegion oddRect(37, 23, 101, 77);
        const QRegion corners = QRegion(0, 0, 15, 13) + QRegion(227, 169, 13, 11);
        QTest::newRow("mode 1, odd rectangle") << 1 << tile << tile << 0 << oddRect;
        QTest::newRow("mode 1, two corners") << 1 << tile << tile << 0 << corners;
        QTest::newRow("mode 1, one pixel") << 1 << tile << tile << 0 << QRegion(119, 91, 1, 1);
        QTest::newRow("mode 1 scaled, two corners") << 1 << QSize(320, 240) << tile << 0 << corners;
        QTest::newRow("mode 1 turned, odd rectangle") << 1 << tile << tile << 180 << oddRect;
        QTest::newRow("mode 3, odd rectangle, odd offset")
            << 3 << QSize(320, 180) << QSize(331, 180) << 0 << oddRect;
        QTest::newRow("mode 3, across the letterbox")
            << 3 << QSize(320, 180) << QSize(331, 180) << 0 << QRegion(1, 1, 9, 171);
        QTest::newRow("mode 3 scaled, across the letterbox")
            << 3 << QSize(640, 360) << QSize(331, 180) << 0 << QRegion(1, 1, 9, 171);
    }

    void partialRepaintMatchesTheWhole()
    {
        QFETCH(int, mode);
        QFETCH(QSize, frame);
        QFETCH(QSize, widget);
        QFETCH(int, rotation);
        QFETCH(QRegion, region);

        const QColor background(255, 0, 255);
        ImageVideo surface(mode);
        surface.resize(widget);
        surface.storeFrame(patternFrame(frame.width(), frame.height(), 5), rotation, false);
        QImage whole(widget, QImage::Format_ARGB32_Premultiplied);
        whole.fill(background);
        surface.render(&whole, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage part(widget, QImage::Format_ARGB32_Premultiplied);
        part.fill(background);
        surface.render(&part, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
        for (int y = 0; y < widget.height(); ++y)
            for (int x = 0; x < widget.width(); ++x) {
                const QRgb expected = region.contains(QPoint(x, y)) ? whole.pixel(x, y) : background.rgb();
                if (part.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(part.pixel(x, y), 8, 16)
                                         .arg(expected, 8, 16)));
            }
    }

    // Shown in a window, a surface paints into the window's own pixels (straight from the frame
    // where nothing is scaled or turned): the step-by-step picture, the corners left to the
    // window behind, and a partial repaint touching nothing outside its region.
    void windowPaintingMatchesTheStepByStepPicture_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<bool>("blanked");
        QTest::addColumn<QRegion>("region"); // repainted with the second frame; empty for all

        const QSize tile(240, 180);
        const QRegion oddRect(37, 23, 101, 77);
        const QRegion corners = QRegion(0, 0, 15, 13) + QRegion(227, 169, 13, 11);
        QTest::newRow("mode 1 tile") << 1 << tile << tile << QPoint(4, 4) << 0 << false << QRegion();
        QTest::newRow("mode 1 tile at an odd place")
            << 1 << tile << tile << QPoint(37, 23) << 0 << false << QRegion();
        QTest::newRow("mode 0, wide frame cut without scaling")
            << 0 << QSize(320, 180) << tile << QPoint(5, 8) << 0 << false << QRegion();
        QTest::newRow("mode 3, odd column")
            << 3 << QSize(320, 180) << QSize(331, 180) << QPoint(3, 1) << 0 << false << QRegion();
        QTest::newRow("mode 3, odd row")
            << 3 << QSize(320, 180) << QSize(320, 303) << QPoint(2, 7) << 0 << false << QRegion();
        QTest::newRow("mode 1 scaled")
            << 1 << QSize(320, 240) << tile << QPoint(9, 9) << 0 << false << QRegion();
        QTest::newRow("mode 1 turned") << 1 << tile << tile << QPoint(9, 9) << 180 << false << QRegion();
        QTest::newRow("mode 1 blanked") << 1 << tile << tile << QPoint(9, 9) << 0 << true << QRegion();
        QTest::newRow("mode 1, odd rectangle") << 1 << tile << tile << QPoint(11, 3) << 0 << false << oddRect;
        QTest::newRow("mode 1, two corners") << 1 << tile << tile << QPoint(11, 3) << 0 << false << corners;
        QTest::newRow("mode 3, across the letterbox")
            << 3 << QSize(320, 180) << QSize(331, 180) << QPoint(1, 2) << 0 << false << QRegion(1, 1, 9, 171);
    }

    void windowPaintingMatchesTheStepByStepPicture()
    {
        QFETCH(int, mode);
        QFETCH(QSize, frame);
        QFETCH(QSize, widget);
        QFETCH(QPoint, at);
        QFETCH(int, rotation);
        QFETCH(bool, blanked);
        QFETCH(QRegion, region);

        const QColor background(255, 0, 255);
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        window.resize(widget.width() + at.x() + 13, widget.height() + at.y() + 17);
        auto *surface = new ImageVideo(mode, &window);
        surface->setGeometry(QRect(at, widget));
        surface->setBlanked(blanked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const VideoFrameI420 first = patternFrame(frame.width(), frame.height(), 0);
        const VideoFrameI420 second = patternFrame(frame.width(), frame.height(), 7);
        const auto windowPixels = [&] {
            const auto *store = dynamic_cast<QImage *>(window.backingStore()->paintDevice());
            return store ? store->copy(QRect(at, widget)) : QImage();
        };
        surface->storeFrame(first, rotation, false);
        surface->repaint();
        QTest::qWait(1); // the surface's first picture settles what it covers
        surface->repaint();
        const QImage before = windowPixels();
        QVERIFY(!before.isNull());
        surface->storeFrame(second, rotation, false);
        surface->repaint(region.isEmpty() ? QRegion(surface->rect()) : region);
        const QImage shot = windowPixels();

        const QImage whole = stepByStepPaint(second, rotation, mode, widget, blanked, background);
        QImage expected = whole;
        if (!region.isEmpty()) {
            // Outside the repainted region the window keeps what the first frame painted.
            expected = before.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (const QRect &r : region)
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        expected.setPixel(x, y, whole.pixel(x, y));
        }
        const QString difference = differenceBeyondScaling(shot, expected, background.rgb());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Frames that many surfaces get at nearly the same moment are painted in one repaint of
    // their window, and a flood of frames repaints no more often than the screen refreshes,
    // with the last frame shown in the end.
    void repaintsFollowTheScreen()
    {
        struct PaintCounter : QObject
        {
            int paints = 0;
            int windowUpdates = 0;
            QObject *window = nullptr;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Paint && watched != window)
                    ++paints;
                if (event->type() == QEvent::UpdateRequest && watched == window)
                    ++windowUpdates;
                return false;
            }
        } counter;
        QWidget window;
        counter.window = &window;
        window.resize(400, 100);
        const int count = 8;
        std::vector<VideoRenderImpl *> renderers;
        std::vector<ImageVideo *> surfaces;
        for (int i = 0; i < count; ++i) {
            auto *surface = new ImageVideo(3, &window);
            surface->setGeometry(i * 48, 0, 48, 27);
            surface->installEventFilter(&counter);
            surfaces.push_back(surface);
            renderers.push_back(new VideoRenderImpl(contextFor(surface)));
        }
        window.installEventFilter(&counter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);

        const VideoFrameI420 blue = solidFrame(48, 27, Qt::blue);
        const VideoFrameI420 red = solidFrame(48, 27, Qt::red);
        counter.paints = counter.windowUpdates = 0;
        std::thread burst([&] {
            for (VideoRenderImpl *renderer : renderers)
                renderer->deliverFrame(blue, 0, false);
        });
        burst.join();
        QTRY_COMPARE_WITH_TIMEOUT(counter.paints, count, TestWait);
        QTest::qWait(50);
        QCOMPARE(counter.paints, count);
        QCOMPARE(counter.windowUpdates, 1);

        // Frames to two surfaces in bursts of ten every millisecond or so for 300 ms; the last one
        // red. Ten at a time: however late a crowded machine wakes the thread, the frames still
        // come far faster than the screen refreshes.
        counter.paints = 0;
        std::atomic<bool> flooding{true};
        std::atomic<int> delivered{0};
        QElapsedTimer flooded;
        flooded.start();
        std::thread flood([&] {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 300) {
                for (int i = 0; i < 10; ++i) {
                    renderers[0]->deliverFrame(blue, 0, false);
                    renderers[1]->deliverFrame(blue, 0, false);
                    delivered += 2;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            renderers[0]->deliverFrame(red, 0, false);
            renderers[1]->deliverFrame(red, 0, false);
            flooding = false;
        });
        while (flooding)
            QTest::qWait(5);
        flood.join();
        const auto windowPixel = [&](int surface) {
            const auto *store = dynamic_cast<QImage *>(window.backingStore()->paintDevice());
            return store ? store->pixel(surfaces[size_t(surface)]->geometry().center()) : QRgb(0);
        };
        QTRY_VERIFY_WITH_TIMEOUT(isRed(windowPixel(0)) && isRed(windowPixel(1)), TestWait);
        // Two surfaces, at most once a refresh, plus the first and the last frame.
        const qreal hz = qBound<qreal>(30, window.screen()->refreshRate(), 240);
        const int allowed = 2 * int(flooded.elapsed() * hz / 1000 + 2);
        QVERIFY2(delivered > 2 * allowed, "the flood was too slow to tell");
        QVERIFY2(counter.paints <= allowed,
                 qPrintable(QStringLiteral("%1 paints, at most %2").arg(counter.paints).arg(allowed)));
        for (VideoRenderImpl *renderer : renderers)
            renderer->release();
    }

    void roundedPixmap()
    {
        QVERIFY(ImageVideo::roundedPixmap(QPixmap(), 10).isNull());
        QPixmap source(40, 30);
        source.fill(Qt::red);
        const QImage rounded = ImageVideo::roundedPixmap(source, 10).toImage();
        QCOMPARE(rounded.size(), QSize(40, 30));
        QCOMPARE(qAlpha(rounded.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(rounded.pixel(20, 15)), 255);
    }

    // A renderer's copy shares the engine's planes; a writer never changes a copy under its
    // reader, and a steady source takes back the planes its readers let go.
    void framesShareTheirPlanesUntilWritten()
    {
        VideoFrameI420 source = solidFrame(32, 24, Qt::red);
        IVideoFrame *held = nullptr;
        QCOMPARE(source.copyFrame(&held), 0);
        QCOMPARE(held->buffer(IVideoFrame::Y_PLANE), source.buffer(IVideoFrame::Y_PLANE));
        const QByteArray red(reinterpret_cast<const char *>(held->buffer(IVideoFrame::Y_PLANE)), 32 * 24);

        // Writing detaches the writer; renewing hands the writer other planes.
        std::memset(source.mutableBuffer(IVideoFrame::Y_PLANE), 1, 32 * 24);
        QVERIFY(held->buffer(IVideoFrame::Y_PLANE) != source.buffer(IVideoFrame::Y_PLANE));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(held->buffer(IVideoFrame::Y_PLANE)), 32 * 24),
                 red);
        QCOMPARE(source.copyFrame(&held), 0); // refills the held frame: shares again
        source.renew();
        QVERIFY(held->buffer(IVideoFrame::Y_PLANE) != source.buffer(IVideoFrame::Y_PLANE));
        QCOMPARE(held->buffer(IVideoFrame::U_PLANE) - held->buffer(IVideoFrame::Y_PLANE), 32 * 24);

        // A source whose reader keeps only the newest frame cycles through a few planes.
        QSet<const unsigned char *> planes;
        for (int i = 0; i < 50; ++i) {
            source.renew();
            std::memset(source.mutableBuffer(IVideoFrame::Y_PLANE), i, 32 * 24);
            planes.insert(source.buffer(IVideoFrame::Y_PLANE));
            QCOMPARE(source.copyFrame(&held), 0);
            QCOMPARE(int(held->buffer(IVideoFrame::Y_PLANE)[5]), i);
        }
        QVERIFY2(planes.size() <= 3, qPrintable(QString::number(planes.size())));

        // Another kind of frame cannot be refilled; a new size starts black.
        held->release();
        source.resize(8, 6);
        QCOMPARE(int(source.buffer(IVideoFrame::Y_PLANE)[0]), 0);
        QCOMPARE(source.buffer(IVideoFrame::V_PLANE) - source.buffer(IVideoFrame::U_PLANE), 4 * 3);
    }

    void testPatternShowsMotionAndTheUser()
    {
        VideoFrameI420 a(240, 180), b(240, 180);
        agora::rtc::SimTestPattern::fill(a, 1234, 0);
        agora::rtc::SimTestPattern::fill(b, 1234, 1);
        const unsigned char *ya = a.buffer(IVideoFrame::Y_PLANE);
        QCOMPARE(ya[10 * 240 + 100], agora::rtc::SimTestPattern::bandLuma(100, 10, 0));
        QCOMPARE(b.buffer(IVideoFrame::Y_PLANE)[10 * 240 + 100],
                 agora::rtc::SimTestPattern::bandLuma(100, 10, 1));
        QVERIFY(std::memcmp(ya, b.buffer(IVideoFrame::Y_PLANE), 240 * 180) != 0);
        // The digits are bright strokes on a dark box in the lower left corner.
        int bright = 0, dark = 0;
        for (int y = 140; y < 180; ++y)
            for (int x = 0; x < 120; ++x) {
                bright += ya[y * 240 + x] == 235;
                dark += ya[y * 240 + x] == 16;
            }
        QVERIFY(bright > 50);
        QVERIFY(dark > 50);
    }

    void engineDeliversThroughTheWrapper()
    {
        auto *engine = new SimRtcEngine;
        engine->setJoinDelay(0);
        AgoraRtcEngineInterface rtc(engine);
        rtc.initialize();
        ImageVideo own(0), test(0);
        own.resize(120, 90);
        QueuedRecorder ownFirst(&own, &ImageVideo::sigFirstFrame);
        QueuedRecorder ownFrames(&own, &ImageVideo::sigFrame);
        QueuedRecorder localFirst(&rtc, &AgoraRtcEngineInterface::firstLocalVideoFrame);
        QueuedRecorder testFirst(&test, &ImageVideo::sigFirstFrame);
        rtc.setVideoProfile(0);
        rtc.setLocalCanvas(5, &own);
        QCOMPARE(rtc.joinChannel("t", "c", 5), 0);
        QTRY_VERIFY_WITH_TIMEOUT(ownFrames.count() >= 10, TestWait);
        QCOMPARE(ownFirst.count(), 1);
        QCOMPARE(localFirst.count(), 1);
        QCOMPARE(localFirst.at(0), QList<QVariant>({240, 180, localFirst.at(0).at(2)}));

        // Local video off stops the pictures; the camera test reaches its own surface.
        rtc.enableLocalVideo(false);
        engine->drain();
        QCoreApplication::processEvents(); // the frames handed over before
        const int stopped = ownFrames.count();
        QTest::qWait(200);
        QCOMPARE(ownFrames.count(), stopped);
        rtc.cameraTest(true, &test);
        QTRY_COMPARE_WITH_TIMEOUT(testFirst.count(), 1, TestWait);
        rtc.cameraTest(false, nullptr);
        rtc.exitChannel();
    }

    void remoteMutesStopFrames()
    {
        auto *engine = new SimRtcEngine;
        engine->setJoinDelay(0);
        engine->addRemoteUser(8);
        engine->setRemoteVideoFormat(8, 160, 120, 30);
        AgoraRtcEngineInterface rtc(engine);
        rtc.initialize();
        ImageVideo remote(1);
        QueuedRecorder frames(&remote, &ImageVideo::sigFrame);
        QueuedRecorder decoded(&rtc, &AgoraRtcEngineInterface::firstRemoteVideoDecoded);
        rtc.setRemoteCanvas(8, &remote);
        rtc.joinChannel("t", "c", 1);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 5, TestWait);
        QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 1, TestWait);
        QCOMPARE(decoded.at(0).mid(0, 3), QList<QVariant>({8u, 160, 120}));
        rtc.muteRemoteVideo(8, true);
        engine->drain();
        QCoreApplication::processEvents();
        const int muted = frames.count();
        QTest::qWait(200);
        QCOMPARE(frames.count(), muted);
        rtc.muteRemoteVideo(8, false);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() > muted + 3, TestWait);
        // Unbinding with a null view ends the deliveries.
        rtc.setRemoteCanvas(8, nullptr);
        engine->drain();
        QCoreApplication::processEvents();
        const int unbound = frames.count();
        QTest::qWait(200);
        QCOMPARE(frames.count(), unbound);
        QCOMPARE(decoded.count(), 1);
    }

    void channelUsersSettingsEndWithTheChannel_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("another channel") << QStringLiteral("d");
        QTest::newRow("the same channel again") << QStringLiteral("c");
    }

    // What the client asks about a channel's users holds for that channel, as in the vendor's
    // engine: in the next one a user whose video and audio it did not receive is seen and heard
    // again, and a view bound before gets no pictures until bound again. The own microphone is the
    // engine's and stays muted.
    void channelUsersSettingsEndWithTheChannel()
    {
        QFETCH(QString, next);
        auto *engine = new SimRtcEngine;
        engine->setJoinDelay(0);
        engine->addRemoteUser(8);
        engine->addRemoteUser(9);
        AgoraRtcEngineInterface rtc(engine);
        rtc.initialize();
        ImageVideo muted(1), bound(1), again(1);
        QueuedRecorder mutedFrames(&muted, &ImageVideo::sigFrame);
        QueuedRecorder boundFrames(&bound, &ImageVideo::sigFrame);
        QueuedRecorder againFrames(&again, &ImageVideo::sigFrame);
        QueuedRecorder joined(&rtc, &AgoraRtcEngineInterface::userJoined);
        QueuedRecorder volume(&rtc, &AgoraRtcEngineInterface::audioVolume);
        QCOMPARE(rtc.enableVolumeIndication(20, 3), 0);
        rtc.setRemoteCanvas(8, &muted);
        rtc.setRemoteCanvas(9, &bound);
        QCOMPARE(rtc.joinChannel("t", "c", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(mutedFrames.count() > 0 && boundFrames.count() > 0, TestWait);
        rtc.muteRemoteVideo(8, true);
        rtc.muteRemoteAudio(8, true);
        rtc.muteLocalAudio(true);
        QCOMPARE(rtc.exitChannel(), 0);
        engine->drain();
        QCoreApplication::processEvents(); // the frames and reports handed over before
        const int boundBefore = boundFrames.count();
        const int reportsBefore = volume.count();

        QCOMPARE(rtc.joinChannel("t", next, 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 4, TestWait);
        rtc.setRemoteCanvas(8, &again);
        QTRY_VERIFY_WITH_TIMEOUT(againFrames.count() >= 3, TestWait);
        // The two users' pictures come on the same clock: had user 9 stayed bound to its view, the
        // view would have had pictures by now.
        engine->drain();
        QCoreApplication::processEvents();
        QCOMPARE(boundFrames.count(), boundBefore);
        // User 8 is heard (named the loudest now and then); the own level stays 0.
        const auto heard = [&volume, reportsBefore] {
            for (int i = reportsBefore; i < volume.count(); ++i) {
                if (volume.at(i).at(0).toUInt() == 8u)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(heard(), TestWait);
        for (int i = reportsBefore; i < volume.count(); ++i) {
            const uint uid = volume.at(i).at(0).toUInt();
            QVERIFY2(uid != 0u || volume.at(i).at(1).toInt() == 0, qPrintable(QString::number(i)));
        }
        QCOMPARE(engine->parameters().value(QStringLiteral("rtc.audio.mute_me")), QVariant(true));
        rtc.exitChannel();
    }

    // Frames at a high rate into surfaces that are painted, resized, destroyed and
    // rebound all the while: nothing may crash, hang or paint a torn frame.
    void stressDeliveryAgainstPaintingAndDestruction()
    {
        auto *engine = new SimRtcEngine;
        engine->setJoinDelay(0);
        const int users = 8;
        for (uint uid = 1; uid <= uint(users); ++uid) {
            engine->addRemoteUser(uid);
            engine->setRemoteVideoFormat(uid, 64 + int(uid) * 8, 48 + int(uid) * 6, 120);
        }
        AgoraRtcEngineInterface rtc(engine);
        rtc.initialize();
        QueuedRecorder joined(&rtc, &AgoraRtcEngineInterface::userJoined);
        rtc.joinChannel("t", "stress", 100);
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), users, TestWait);

        // Surfaces destroyed before the engine bound them are expected here; keep the output readable.
        static QtMessageHandler previous = nullptr;
        previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &msg) {
                if (!msg.startsWith(QLatin1String("video renderer:")))
                    previous(type, context, msg);
            });
        // Shown, so that repaints go into the window's own pixels as well as through grab().
        QWidget host;
        host.resize(640, 480);
        host.show();
        QVector<QPointer<ImageVideo>> surfaces(users + 1);
        QRandomGenerator rng(7);
        int rounds = 0;
        // Three seconds of it, and at least a hundred rounds and a hundred frames delivered, which
        // a crowded machine may need longer for.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000 || rounds <= 100 || engine->deliveredFrames() <= 100) {
            QVERIFY2(clock.elapsed() < 4 * TestWait, qPrintable(QStringLiteral("%1 rounds").arg(rounds)));
            const uint uid = 1 + rng.bounded(users);
            const int action = rng.bounded(4);
            if (action == 0 || !surfaces[uid]) {
                // A new surface for this user; the old one is destroyed while still bound.
                delete surfaces[uid];
                surfaces[uid] = new ImageVideo(rng.bounded(4), &host);
                surfaces[uid]->setGeometry(rng.bounded(300), rng.bounded(200), 40 + rng.bounded(200),
                                           30 + rng.bounded(150));
                surfaces[uid]->show();
                rtc.setRemoteCanvas(uid, surfaces[uid]);
            } else if (action == 1) {
                surfaces[uid]->repaint();
            } else if (action == 2) {
                surfaces[uid]->resize(40 + rng.bounded(200), 30 + rng.bounded(150));
                surfaces[uid]->grab();
            } else {
                rtc.setRemoteCanvas(uid, rng.bounded(2) ? surfaces[uid].data() : nullptr);
            }
            QTest::qWait(1);
            ++rounds;
        }
        QVERIFY(rounds > 100);
        QVERIFY(engine->deliveredFrames() > 100);
        for (const QPointer<ImageVideo> &s : qAsConst(surfaces))
            delete s.data();
        rtc.exitChannel();
        qInstallMessageHandler(previous);
    }
};

QTEST_MAIN(TestRtcVideo)
#include "tst_rtcvideo.moc"
