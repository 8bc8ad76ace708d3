// A sixteen-seat classroom's tiles at work against the same tiles idle: sixteen seat tiles that
// all speak (volume reports every 500 ms) and play an award every 2.5 s, and six video tiles fed
// 240 x 180 frames at 15 fps from a thread of their own, as the engine would. Printed: the main
// thread's CPU, the window's paints per second and the time each paint takes, against the idle
// scene's CPU and the time of one full repaint of the idle window.
//
// The seats are also measured at work without the video, which shows the seat tiles' own share.
//
// Usage: bench_seatscene [--seconds N]  (default 2 per scene)

#include "media/ImageVideo.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"

#include "tests/tiles/TileFrames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The classroom window: counts its paints and the time each takes.
class Scene : public QWidget
{
public:
    long paints = 0;
    double paintMs = 0;

    Scene()
    {
        setFixedSize(1366, 738);
        for (int i = 0; i < 16; ++i) {
            auto *seat = new StudentHeaderWidget(1.0f, this);
            seat->move(40 + (i % 8) * 80, 520 + (i / 8) * 100);
            seat->setName(QStringLiteral("Student %1").arg(i + 1));
            seat->setAvatar(QStringLiteral(":/Image/sixteen/%1.png").arg(i + 1), i + 1);
            seat->setVoiceIconVisible(true);
            seats.push_back(seat);
        }
        for (int i = 0; i < 6; ++i) {
            auto *tile = new VideoWidget(2, 200, 150, this);
            tile->move(700 + (i % 3) * 210, 40 + (i / 3) * 160);
            tile->setVideoVisible(true);
            tiles.push_back(tile);
        }
    }

    std::vector<StudentHeaderWidget *> seats;
    std::vector<VideoWidget *> tiles;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest)
            return QWidget::event(event);
        QElapsedTimer clock;
        clock.start();
        const bool done = QWidget::event(event);
        paintMs += clock.nsecsElapsed() / 1e6;
        ++paints;
        return done;
    }
};

struct Run
{
    double cpu = 0;
    long paints = 0;
    double paintMs = 0;
};

Run run(Scene &scene, int seconds)
{
    QCoreApplication::processEvents();
    scene.paints = 0;
    scene.paintMs = 0;
    const double cpu = threadCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return {threadCpuSeconds() - cpu, scene.paints, scene.paintMs};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int seconds = 2;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--seconds"));
    if (at >= 0 && at + 1 < args.size())
        seconds = std::max(1, args.at(at + 1).toInt());

    Scene scene;
    scene.show();
    QCoreApplication::processEvents();

    // Idle: everything shown, nothing moving.
    const Run idle = run(scene, seconds);
    QElapsedTimer full;
    const int repaints = 20;
    full.start();
    for (int i = 0; i < repaints; ++i)
        scene.repaint();
    const double fullRepaintMs = full.nsecsElapsed() / 1e6 / repaints;

    // At work: speaking seats and awards, first alone, then with frames from the engine's thread.
    QTimer volume;
    const auto speak = [&scene] {
        for (StudentHeaderWidget *seat : scene.seats)
            seat->setSpeaking(true);
    };
    QObject::connect(&volume, &QTimer::timeout, speak);
    int kind = 0;
    QTimer awards;
    const auto award = [&scene, &kind] {
        for (StudentHeaderWidget *seat : scene.seats)
            seat->playAward(kind % 7);
        for (VideoWidget *tile : scene.tiles)
            tile->playAward(kind % 7);
        ++kind;
    };
    QObject::connect(&awards, &QTimer::timeout, award);
    volume.start(500);
    awards.start(2500);
    speak();
    award();
    const Run seatsOnly = run(scene, seconds);

    std::atomic<bool> feeding{true};
    std::thread engine([&scene, &feeding] {
        const auto a = TileFrames::frameOf(TileFrames::halves(QColor(200, 120, 90), QColor(60, 90, 160)));
        const auto b = TileFrames::frameOf(TileFrames::halves(QColor(60, 90, 160), QColor(200, 120, 90)));
        for (long n = 0; feeding; ++n) {
            for (VideoWidget *tile : scene.tiles)
                tile->imageVideo()->storeFrame(n % 2 ? a : b, 0, false);
            std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 15));
        }
    });
    const Run busy = run(scene, seconds);
    feeding = false;
    engine.join();
    volume.stop();
    awards.stop();

    std::printf("sixteen-seat scene, %d s each (16 seat tiles, 6 video tiles at 240 x 180, 15 fps):\n",
                seconds);
    std::printf("  idle:    main thread %5.1f %% CPU, %4ld paints; one full repaint %.2f ms\n",
                100.0 * idle.cpu / seconds, idle.paints, fullRepaintMs);
    const auto line = [&](const char *what, const Run &r) {
        const double perPaint = r.paints ? r.paintMs / r.paints : 0;
        std::printf("  %-22s main thread %5.1f %% CPU (%5.1f x idle), %5.1f paints/s, %.2f ms per paint "
                    "(%.2f x a full repaint)\n",
                    what, 100.0 * r.cpu / seconds, idle.cpu > 0 ? r.cpu / idle.cpu : 0.0,
                    double(r.paints) / seconds, perPaint, fullRepaintMs > 0 ? perPaint / fullRepaintMs : 0.0);
    };
    line("seats at work:", seatsOnly);
    line("seats and video:", busy);
    return 0;
}
