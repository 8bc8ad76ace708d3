// Sixteen 240x180 tiles and one 1280x720 picture at 15 fps through the simulated
// engine, the renderer and the video surfaces. Prints the client's CPU per delivered
// frame, what it is spent on, and the bare work of the same frames in the same run
// (libyuv's I420 -> ARGB conversion plus one smooth QPainter draw to the tile's size)
// twice: back to back in memory of its own, and at the stream's 15 frames a second into
// shown windows whose pixels go to the X server, as a window's pixels must. Writing memory
// that the X server has read since the last frame costs about twice writing memory of one's
// own (the same when the windows are drawn back to back), and the client pays it like any
// window showing video. Also frames painted against delivered, the share of one core the
// whole load takes, and peak memory.
//
// The client's CPU is every thread's CPU less the simulated engine's own work: making the
// pictures, its clock and loop, its callbacks. What its video thread spends inside the
// renderers (handing a frame to a surface) is the client's and counted.
//
// Runs 2 s of load (what CI runs); QUILLORY_BENCH_LONG=1 or --long runs 10 s.

#include "bench/BenchMode.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "platform/rtc/SimRtcEngine.h"
#include "platform/rtc/SimTestPattern.h"
#include "platform/rtc/VideoFrameI420.h"

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QHash>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <libyuv/convert_argb.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using agora::media::IVideoFrame;
using agora::media::VideoFrameI420;

quint64 nowNanos()
{
    return quint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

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
    quint64 paintNanos = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const quint64 started = nowNanos();
        ImageVideo::paintEvent(event);
        paintNanos += nowNanos() - started;
        ++painted;
    }
};

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Seconds on the CPU of every thread of the process, by thread name ("main" for the main
// thread), read from /proc: the engine's threads, Qt's X connection thread and ours apart.
using ThreadTimes = QHash<QString, double>;

ThreadTimes threadTimes()
{
    ThreadTimes times;
    const QString main = QString::number(getpid());
    QDir tasks(QStringLiteral("/proc/self/task"));
    const QStringList ids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        QFile stat(tasks.filePath(id + QStringLiteral("/schedstat")));
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (!stat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        const double seconds = stat.readAll().split(' ').value(0).toDouble() / 1e9;
        const QString name =
            id == main ? QStringLiteral("main") : QString::fromUtf8(comm.readAll().trimmed());
        times[name] += seconds;
    }
    return times;
}

double total(const ThreadTimes &times)
{
    double sum = 0;
    for (double t : times)
        sum += t;
    return sum;
}

ThreadTimes operator-(const ThreadTimes &after, const ThreadTimes &before)
{
    ThreadTimes d = after;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        d[it.key()] -= it.value();
    return d;
}

// One tile of the bare work: three frames of its own shown in turn, so each is new to it
// and the caches are no warmer than in the load, and the picture they are converted into.
struct BareTile
{
    std::vector<VideoFrameI420> frames;
    QImage picture;
    QRect place;

    BareTile(int width, int height, int user, const QRect &where) : place(where)
    {
        for (int i = 0; i < 3; ++i) {
            VideoFrameI420 frame(width, height);
            agora::rtc::SimTestPattern::fill(frame, uid_t(user), i);
            frames.push_back(frame);
        }
        picture = QImage(width, height, QImage::Format_RGB32);
    }

    // The conversion and one smooth draw into place on painter.
    void draw(QPainter &painter, int turn)
    {
        const VideoFrameI420 &frame = frames[size_t(turn % 3)];
        libyuv::I420ToARGB(frame.buffer(IVideoFrame::Y_PLANE), frame.stride(IVideoFrame::Y_PLANE),
                           frame.buffer(IVideoFrame::U_PLANE), frame.stride(IVideoFrame::U_PLANE),
                           frame.buffer(IVideoFrame::V_PLANE), frame.stride(IVideoFrame::V_PLANE),
                           picture.bits(), picture.bytesPerLine(), picture.width(), picture.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, picture);
    }
};

// CPU seconds per frame of the bare work for width x height frames shown in tiles of the
// same size, back to back: every tile draws onto a target of its own. The mean over the
// run, as the client's figure is.
double bareWork(int width, int height, int tiles, double seconds)
{
    std::vector<BareTile> set;
    std::vector<QImage> targets;
    for (int t = 0; t < tiles; ++t) {
        set.emplace_back(width, height, t + 1, QRect(0, 0, width, height));
        targets.emplace_back(width, height, QImage::Format_RGB32);
    }
    int turn = 0;
    const auto round = [&] {
        for (size_t t = 0; t < set.size(); ++t) {
            QPainter painter(&targets[t]);
            set[t].draw(painter, turn);
        }
        ++turn;
    };
    for (int i = 0; i < 3; ++i)
        round();
    long frames = 0;
    const double start = threadCpuSeconds();
    while (threadCpuSeconds() - start < seconds) {
        round();
        frames += tiles;
    }
    return (threadCpuSeconds() - start) / frames;
}

// A shown window whose tiles get the bare work each round, straight into its backing store,
// which is then flushed to the X server: what any window showing video at its place pays.
class BareWindow
{
public:
    BareWindow(const QRect &geometry, const QVector<QRect> &places, QSize frame, int firstUser)
    {
        m_window.setSurfaceType(QSurface::RasterSurface);
        m_window.setGeometry(geometry);
        m_store = std::make_unique<QBackingStore>(&m_window);
        m_store->resize(geometry.size());
        for (const QRect &place : places) {
            m_tiles.emplace_back(frame.width(), frame.height(), firstUser++, place);
            m_region += place;
        }
        m_window.show();
    }

    bool isExposed() const { return m_window.isExposed(); }

    // One round; adds the CPU seconds of the conversions and draws to work, and those of the
    // backing store's begin, end and flush (the requests to the X server) to window.
    void round(int turn, double *work, double *window)
    {
        const double begun = threadCpuSeconds();
        m_store->beginPaint(m_region);
        const double painting = threadCpuSeconds();
        {
            QPainter painter(m_store->paintDevice());
            for (BareTile &tile : m_tiles)
                tile.draw(painter, turn);
        }
        const double painted = threadCpuSeconds();
        m_store->endPaint();
        m_store->flush(m_region);
        const double flushed = threadCpuSeconds();
        *work += painted - painting;
        *window += (painting - begun) + (flushed - painted);
    }

    int tiles() const { return int(m_tiles.size()); }

private:
    QWindow m_window;
    std::unique_ptr<QBackingStore> m_store;
    std::vector<BareTile> m_tiles;
    QRegion m_region;
};

struct Counts
{
    long smallDelivered = 0, smallPainted = 0, largeDelivered = 0, largePainted = 0;
    quint64 paintNanos = 0;
    ThreadTimes threads;
    double generation = 0;
    double render = 0;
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
    const int fps = 15;

    auto *engine = new agora::rtc::SimRtcEngine;
    engine->setJoinDelay(0);
    engine->setVideoDevices({{QStringLiteral("Virtual Camera"), QStringLiteral("cam")}});
    for (uint uid = 1; uid <= 16; ++uid)
        engine->addRemoteUser(uid);
    engine->addRemoteUser(100);
    engine->setRemoteVideoFormat(100, 1280, 720, fps);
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
            c.paintNanos += s->paintNanos;
        }
        c.largeDelivered = large->delivered.load();
        c.largePainted = large->painted;
        c.paintNanos += large->paintNanos;
        c.threads = threadTimes();
        c.generation = engine->videoGenerationNanos() / 1e9;
        c.render = engine->videoRenderNanos() / 1e9;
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
    const QRect tilesGeometry = tiles.geometry();
    const QRect stageGeometry = stage.geometry();
    QVector<QRect> tilePlaces;
    for (CountingSurface *s : small)
        tilePlaces.append(s->geometry());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage); // the load's peak, before the bare work adds its own frames

    const long smallDelivered = after.smallDelivered - before.smallDelivered;
    const long largeDelivered = after.largeDelivered - before.largeDelivered;
    const long smallPainted = after.smallPainted - before.smallPainted;
    const long largePainted = after.largePainted - before.largePainted;
    const long delivered = smallDelivered + largeDelivered;
    const long painted = smallPainted + largePainted;
    const ThreadTimes spent = after.threads - before.threads;
    const double cpu = total(spent);
    const double generation = after.generation - before.generation;
    const double render = after.render - before.render;
    const double engineVideo = spent.value(QStringLiteral("rtc-video")) - render;
    const double engineOwn = engineVideo + spent.value(QStringLiteral("rtc-callback"));
    const double client = cpu - engineOwn;
    const double mainThread = spent.value(QStringLiteral("main"));
    const double surfacesPaint = (after.paintNanos - before.paintNanos) / 1e9;
    const double xEvents = spent.value(QStringLiteral("QXcbEventQueue"));
    const double others = qMax(0.0, client - render - mainThread - xEvents);

    // The bare work back to back.
    const double bareRound = full ? 1.0 : 0.3;
    const double bareSmall = bareWork(240, 180, 16, bareRound);
    const double bareLarge = bareWork(1280, 720, 1, bareRound);
    const double bareMix =
        delivered ? (smallDelivered * bareSmall + largeDelivered * bareLarge) / delivered : 0;

    // The bare work at the stream's pace, into windows where the load's were.
    tiles.hide();
    stage.hide();
    double windowMix = 0, windowDraws = 0, windowRequests = 0, windowXThread = 0;
    {
        BareWindow tileWindow(tilesGeometry, tilePlaces, QSize(240, 180), 1);
        BareWindow stageWindow(stageGeometry, {QRect(QPoint(0, 0), stageGeometry.size())}, QSize(1280, 720),
                               100);
        QElapsedTimer exposing;
        exposing.start();
        while ((!tileWindow.isExposed() || !stageWindow.isExposed()) && exposing.elapsed() < 3000)
            app.processEvents(QEventLoop::AllEvents, 50);
        int turn = 0;
        double draws = 0, requests = 0;
        const auto round = [&] {
            tileWindow.round(turn, &draws, &requests);
            stageWindow.round(turn, &draws, &requests);
            ++turn;
        };
        for (int i = 0; i < 3; ++i)
            round();
        draws = requests = 0;
        QTimer clock;
        clock.setTimerType(Qt::PreciseTimer);
        QObject::connect(&clock, &QTimer::timeout, round);
        const int rounds = (full ? 5 : 1) * fps;
        const int first = turn;
        const ThreadTimes start = threadTimes();
        clock.start(1000 / fps);
        while (turn - first < rounds)
            app.processEvents(QEventLoop::WaitForMoreEvents);
        clock.stop();
        const ThreadTimes used = threadTimes() - start;
        const double work = total(used) - used.value(QStringLiteral("rtc-video")) -
                            used.value(QStringLiteral("rtc-callback"));
        const double frames = rounds * (tileWindow.tiles() + stageWindow.tiles());
        windowMix = work / frames;
        windowDraws = draws / frames;
        windowRequests = requests / frames;
        windowXThread = used.value(QStringLiteral("QXcbEventQueue")) / frames;
    }

    const double perFrame = delivered ? client / delivered : 0;
    const auto us = [delivered](double seconds) { return delivered ? seconds / delivered * 1e6 : 0.0; };
    std::printf("rtc video: 16 x 240x180 + 1 x 1280x720 at %d fps, %.1f s measured\n", fps, elapsed);
    std::printf("  frames delivered: %ld (small %ld, large %ld), expected about %ld\n", delivered,
                smallDelivered, largeDelivered, long(17 * fps * elapsed));
    std::printf("  frames painted:   %ld (small %ld, large %ld)\n", painted, smallPainted, largePainted);
    std::printf("  process CPU %.3f s = %.1f%% of one core (target < 10%%)\n", cpu, 100.0 * cpu / elapsed);
    std::printf("  engine's own work, left out: %.3f s (picture making %.3f s; its clock, loop and callbacks "
                "%.3f s)\n",
                engineOwn, generation, engineOwn - generation);
    std::printf("  client CPU per delivered frame: %.1f us, of which\n", perFrame * 1e6);
    std::printf("    handing frames to the surfaces (engine's video thread):  %6.1f us\n", us(render));
    std::printf("    the surfaces' paint events (conversion into the window): %6.1f us\n", us(surfacesPaint));
    std::printf("    Qt's repaint and the X requests around it (main thread): %6.1f us\n",
                us(mainThread - surfacesPaint));
    std::printf("    Qt's X connection thread (replies and events):           %6.1f us\n", us(xEvents));
    std::printf("    other threads:                                           %6.1f us\n", us(others));
    std::printf("  bare work back to back (conversion + one smooth draw; mean): 240x180 %.1f us, 1280x720 "
                "%.1f us, mix %.1f us\n",
                bareSmall * 1e6, bareLarge * 1e6, bareMix * 1e6);
    std::printf(
        "  the same bare work at %d fps into shown windows, flushed to the X server: mix %.1f us, of which\n",
        fps, windowMix * 1e6);
    std::printf("    the conversions and draws (into memory the X server read at the last flush): %6.1f us\n",
                windowDraws * 1e6);
    std::printf("    the window's begin, end and flush (requests to the X server):               %6.1f us\n",
                windowRequests * 1e6);
    std::printf("    Qt's X connection thread:                                                   %6.1f us\n",
                windowXThread * 1e6);
    std::printf("    the clock and the event loop:                                               %6.1f us\n",
                (windowMix - windowDraws - windowRequests - windowXThread) * 1e6);
    std::printf("  ratio client / bare back to back: %.2f (target <= 1.5)\n",
                bareMix > 0 ? perFrame / bareMix : 0.0);
    std::printf(
        "  ratio client / bare at %d fps in windows: %.2f (the rest of the ratio above is what a window "
        "and its X server cost any video)\n",
        fps, windowMix > 0 ? perFrame / windowMix : 0.0);
    std::printf("  ratio client / bare conversions and draws into window memory at %d fps: %.2f\n", fps,
                windowDraws > 0 ? perFrame / windowDraws : 0.0);
    std::printf("  painted / delivered: %.3f (target >= 0.98)\n",
                delivered ? double(painted) / delivered : 0.0);
    std::printf("  peak memory of the load (max RSS): %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return delivered > 0 ? 0 : 1;
}
