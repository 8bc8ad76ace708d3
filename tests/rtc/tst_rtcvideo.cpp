#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/VideoRenderImpl.h"
#include "platform/rtc/SimRenderCallback.h"
#include "platform/rtc/SimRtcEngine.h"
#include "platform/rtc/SimTestPattern.h"
#include "platform/rtc/VideoFrameI420.h"

#include "QueuedRecorder.h"
#include <QPointer>
#include <QRandomGenerator>

#include <QSignalSpy>
#include <QTest>

#include <atomic>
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
        QTRY_COMPARE(first.count(), 1);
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
        QTRY_VERIFY_WITH_TIMEOUT(ownFrames.count() >= 10, 10000);
        QCOMPARE(ownFirst.count(), 1);
        QCOMPARE(localFirst.count(), 1);
        QCOMPARE(localFirst.at(0), QList<QVariant>({240, 180, localFirst.at(0).at(2)}));

        // Local video off stops the pictures; the camera test reaches its own surface.
        rtc.enableLocalVideo(false);
        QTest::qWait(400);
        const int stopped = ownFrames.count();
        QTest::qWait(200);
        QCOMPARE(ownFrames.count(), stopped);
        rtc.cameraTest(true, &test);
        QTRY_COMPARE(testFirst.count(), 1);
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
        QTRY_VERIFY(frames.count() >= 5);
        QTRY_COMPARE(decoded.count(), 1);
        QCOMPARE(decoded.at(0).mid(0, 3), QList<QVariant>({8u, 160, 120}));
        rtc.muteRemoteVideo(8, true);
        QTest::qWait(400);
        const int muted = frames.count();
        QTest::qWait(200);
        QCOMPARE(frames.count(), muted);
        rtc.muteRemoteVideo(8, false);
        QTRY_VERIFY(frames.count() > muted + 3);
        // Unbinding with a null view ends the deliveries.
        rtc.setRemoteCanvas(8, nullptr);
        QTest::qWait(400);
        const int unbound = frames.count();
        QTest::qWait(200);
        QCOMPARE(frames.count(), unbound);
        QCOMPARE(decoded.count(), 1);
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
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), users, 10000);

        // Surfaces destroyed before the engine bound them are expected here; keep the output readable.
        static QtMessageHandler previous = nullptr;
        previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &msg) {
                if (!msg.startsWith(QLatin1String("video renderer:")))
                    previous(type, context, msg);
            });
        QWidget host;
        host.resize(640, 480);
        QVector<QPointer<ImageVideo>> surfaces(users + 1);
        QRandomGenerator rng(7);
        int rounds = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            const uint uid = 1 + rng.bounded(users);
            const int action = rng.bounded(4);
            if (action == 0 || !surfaces[uid]) {
                // A new surface for this user; the old one is destroyed while still bound.
                delete surfaces[uid];
                surfaces[uid] = new ImageVideo(rng.bounded(4), &host);
                surfaces[uid]->resize(40 + rng.bounded(200), 30 + rng.bounded(150));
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
