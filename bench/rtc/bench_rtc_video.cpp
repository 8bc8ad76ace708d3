// Sixteen 240x180 tiles and one 1280x720 picture at 15 fps for 10 s through the
// simulated engine, the renderer and the video surfaces: CPU time per delivered
// frame against libyuv's bare I420 -> ARGB conversion of the same frames,
// frames painted against delivered, and peak memory.

#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "platform/rtc/SimRtcEngine.h"
#include "platform/rtc/SimTestPattern.h"
#include "platform/rtc/VideoFrameI420.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QTimer>
#include <QWidget>

#include <libyuv/convert_argb.h>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

class CountingSurface : public ImageVideo
{
public:
    CountingSurface(int mode, QWidget *parent) : ImageVideo(mode, parent)
    {
        connect(
            this, &ImageVideo::sigFrame, this, [this] { ++delivered; }, Qt::DirectConnection);
    }
    std::atomic<long> delivered{0};
    long painted = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ImageVideo::paintEvent(event);
        ++painted;
    }
};

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// CPU seconds of one bare conversion of a width x height test frame.
double bareConversion(int width, int height)
{
    agora::media::VideoFrameI420 frame(width, height);
    agora::rtc::SimTestPattern::fill(frame, 7, 0);
    std::vector<uint8_t> argb(size_t(width) * height * 4);
    using agora::media::IVideoFrame;
    const auto convert = [&] {
        libyuv::I420ToARGB(frame.buffer(IVideoFrame::Y_PLANE), frame.stride(IVideoFrame::Y_PLANE),
                           frame.buffer(IVideoFrame::U_PLANE), frame.stride(IVideoFrame::U_PLANE),
                           frame.buffer(IVideoFrame::V_PLANE), frame.stride(IVideoFrame::V_PLANE),
                           argb.data(), width * 4, width, height);
    };
    for (int i = 0; i < 20; ++i)
        convert();
    int runs = 0;
    const double start = threadCpuSeconds();
    double spent = 0;
    while (spent < 0.5) {
        convert();
        ++runs;
        spent = threadCpuSeconds() - start;
    }
    return spent / runs;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    const int seconds = 10;

    auto *engine = new agora::rtc::SimRtcEngine;
    engine->setJoinDelay(0);
    engine->setVideoDevices({{QStringLiteral("Virtual Camera"), QStringLiteral("cam")}});
    for (uint uid = 1; uid <= 16; ++uid)
        engine->addRemoteUser(uid);
    engine->addRemoteUser(100);
    engine->setRemoteVideoFormat(100, 1280, 720, 15);
    AgoraRtcEngineInterface rtc(engine);
    rtc.initialize();

    QWidget tiles;
    auto *grid = new QGridLayout(&tiles);
    grid->setSpacing(4);
    std::vector<CountingSurface *> small;
    for (int i = 0; i < 16; ++i) {
        auto *surface = new CountingSurface(1, &tiles);
        surface->setFixedSize(240, 180);
        grid->addWidget(surface, i / 4, i % 4);
        small.push_back(surface);
    }
    QWidget stage;
    auto *large = new CountingSurface(3, &stage);
    large->setGeometry(0, 0, 1280, 720);
    stage.resize(1280, 720);
    tiles.move(0, 0);
    stage.move(640, 360);
    tiles.show();
    stage.show();
    for (uint uid = 1; uid <= 16; ++uid)
        rtc.setRemoteCanvas(uid, small[uid - 1]);
    rtc.setRemoteCanvas(100, large);

    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    rtc.joinChannel(QStringLiteral("bench"), QStringLiteral("bench-room"), 1);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    app.exec();
    const double cpu = processCpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    rtc.exitChannel();

    long smallDelivered = 0, smallPainted = 0;
    for (CountingSurface *s : small) {
        smallDelivered += s->delivered.load();
        smallPainted += s->painted;
    }
    const long largeDelivered = large->delivered.load();
    const long largePainted = large->painted;
    const long delivered = smallDelivered + largeDelivered;
    const long painted = smallPainted + largePainted;

    const double bareSmall = bareConversion(240, 180);
    const double bareLarge = bareConversion(1280, 720);
    const double bareMix =
        delivered ? (smallDelivered * bareSmall + largeDelivered * bareLarge) / delivered : 0;
    const double perFrame = delivered ? cpu / delivered : 0;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rtc video: 16 x 240x180 + 1 x 1280x720 at 15 fps for %.1f s\n", elapsed);
    std::printf("  frames delivered: %ld (small %ld, large %ld), expected about %ld\n", delivered,
                smallDelivered, largeDelivered, long(17 * 15 * elapsed));
    std::printf("  frames painted:   %ld (small %ld, large %ld), painted/delivered %.3f\n", painted,
                smallPainted, largePainted, delivered ? double(painted) / delivered : 0.0);
    std::printf("  process CPU: %.2f s (%.1f%% of one core)\n", cpu, 100.0 * cpu / elapsed);
    std::printf(
        "  CPU per delivered frame: %.1f us; bare libyuv conversion: 240x180 %.1f us, 1280x720 %.1f us, "
        "mix %.1f us\n",
        perFrame * 1e6, bareSmall * 1e6, bareLarge * 1e6, bareMix * 1e6);
    std::printf("  ratio CPU per frame / bare conversion: %.1f\n", bareMix > 0 ? perFrame / bareMix : 0.0);
    std::printf("  peak memory (max RSS): %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return delivered > 0 ? 0 : 1;
}
