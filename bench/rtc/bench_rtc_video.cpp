// Sixteen 240x180 tiles and one 1280x720 picture at 15 fps through the simulated
// engine, the renderer and the video surfaces. Prints the client's CPU per delivered
// frame (the process's CPU less the engine's own picture making) against the bare
// work of the same frames in the same run (libyuv's I420 -> ARGB conversion plus one
// smooth QPainter draw to the tile's size), frames painted against delivered, the
// share of one core the whole load takes, and peak memory.
//
// Runs 2 s of load (what CI runs); QUILLORY_BENCH_LONG=1 or --long runs 10 s.

#include "bench/BenchMode.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "platform/rtc/SimRtcEngine.h"
#include "platform/rtc/SimTestPattern.h"
#include "platform/rtc/VideoFrameI420.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <libyuv/convert_argb.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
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

// CPU seconds per frame of the bare work for width x height frames shown in tiles of the
// same size: conversion into a kept picture and one smooth draw onto the tile. Like the
// load, every tile has its own frames, picture and tile, and each frame is new to it
// (three frames a tile, in turn), so the caches are no warmer than in the load.
double bareWork(int width, int height, int tiles, double seconds)
{
    using agora::media::IVideoFrame;
    using agora::media::VideoFrameI420;
    struct Tile
    {
        std::vector<VideoFrameI420> frames;
        QImage picture;
        QImage target;
    };
    std::vector<Tile> set{size_t(tiles)};
    for (int t = 0; t < tiles; ++t) {
        for (int i = 0; i < 3; ++i) {
            VideoFrameI420 frame(width, height);
            agora::rtc::SimTestPattern::fill(frame, uid_t(t + 1), i);
            set[size_t(t)].frames.push_back(frame);
        }
        set[size_t(t)].picture = QImage(width, height, QImage::Format_RGB32);
        set[size_t(t)].target = QImage(width, height, QImage::Format_RGB32);
    }
    int turn = 0;
    const auto round = [&] {
        for (Tile &tile : set) {
            const VideoFrameI420 &frame = tile.frames[size_t(turn % 3)];
            libyuv::I420ToARGB(frame.buffer(IVideoFrame::Y_PLANE), frame.stride(IVideoFrame::Y_PLANE),
                               frame.buffer(IVideoFrame::U_PLANE), frame.stride(IVideoFrame::U_PLANE),
                               frame.buffer(IVideoFrame::V_PLANE), frame.stride(IVideoFrame::V_PLANE),
                               tile.picture.bits(), tile.picture.bytesPerLine(), width, height);
            QPainter painter(&tile.target);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(tile.target.rect(), tile.picture);
        }
        ++turn;
    };
    for (int i = 0; i < 3; ++i)
        round();
    // The best round: the machine may be busy with other work.
    double best = 1e9;
    const double start = threadCpuSeconds();
    while (threadCpuSeconds() - start < seconds) {
        const double begun = threadCpuSeconds();
        round();
        best = std::min(best, (threadCpuSeconds() - begun) / tiles);
    }
    return best;
}

struct Counts
{
    long smallDelivered = 0, smallPainted = 0, largeDelivered = 0, largePainted = 0;
    double cpu = 0;
    double generation = 0;
    double mainThread = 0;
};

} // namespace

int main(int argc, char **argv)
{
    const bool full = benchLongMode(argc, argv);
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    const int warmUpMs = 500;
    const int measureMs = full ? 10000 : 2000;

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

    const auto sample = [&] {
        Counts c;
        for (CountingSurface *s : small) {
            c.smallDelivered += s->delivered.load();
            c.smallPainted += s->painted;
        }
        c.largeDelivered = large->delivered.load();
        c.largePainted = large->painted;
        c.cpu = processCpuSeconds();
        c.mainThread = threadCpuSeconds();
        c.generation = engine->videoGenerationNanos() / 1e9;
        return c;
    };

    // The first frames size the pictures and masks; the measurement starts after them.
    Counts before;
    QElapsedTimer wall;
    rtc.joinChannel(QStringLiteral("bench"), QStringLiteral("bench-room"), 1);
    QTimer::singleShot(warmUpMs, &app, [&] {
        before = sample();
        wall.start();
        QTimer::singleShot(measureMs, &app, &QApplication::quit);
    });
    app.exec();
    const Counts after = sample();
    const double elapsed = wall.elapsed() / 1000.0;
    rtc.exitChannel();

    const long smallDelivered = after.smallDelivered - before.smallDelivered;
    const long largeDelivered = after.largeDelivered - before.largeDelivered;
    const long smallPainted = after.smallPainted - before.smallPainted;
    const long largePainted = after.largePainted - before.largePainted;
    const long delivered = smallDelivered + largeDelivered;
    const long painted = smallPainted + largePainted;
    const double cpu = after.cpu - before.cpu;
    const double generation = after.generation - before.generation;
    const double client = cpu - generation;
    const double mainThread = after.mainThread - before.mainThread;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage); // the load's peak, before the bare work adds its own frames

    const double bareRound = full ? 1.0 : 0.3;
    const double bareSmall = bareWork(240, 180, 16, bareRound);
    const double bareLarge = bareWork(1280, 720, 1, bareRound);
    const double bareMix =
        delivered ? (smallDelivered * bareSmall + largeDelivered * bareLarge) / delivered : 0;
    const double perFrame = delivered ? client / delivered : 0;

    std::printf("rtc video: 16 x 240x180 + 1 x 1280x720 at 15 fps, %.1f s measured\n", elapsed);
    std::printf("  frames delivered: %ld (small %ld, large %ld), expected about %ld\n", delivered,
                smallDelivered, largeDelivered, long(17 * 15 * elapsed));
    std::printf("  frames painted:   %ld (small %ld, large %ld)\n", painted, smallPainted, largePainted);
    std::printf("  process CPU %.3f s = %.1f%% of one core (target < 10%%); engine's picture making %.3f s\n",
                cpu, 100.0 * cpu / elapsed, generation);
    std::printf("  client CPU per delivered frame: %.1f us (main thread %.1f us, other threads %.1f us)\n",
                perFrame * 1e6, delivered ? mainThread / delivered * 1e6 : 0.0,
                delivered ? (client - mainThread) / delivered * 1e6 : 0.0);
    std::printf(
        "  bare work (conversion + one smooth draw): 240x180 %.1f us, 1280x720 %.1f us, mix %.1f us\n",
        bareSmall * 1e6, bareLarge * 1e6, bareMix * 1e6);
    std::printf("  ratio client / bare: %.2f (target <= 1.5)\n", bareMix > 0 ? perFrame / bareMix : 0.0);
    std::printf("  painted / delivered: %.3f (target >= 0.98)\n",
                delivered ? double(painted) / delivered : 0.0);
    std::printf("  peak memory of the load (max RSS): %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return delivered > 0 ? 0 : 1;
}
