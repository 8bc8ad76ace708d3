// CPU time that the device check's waits cost: the verdict's two-second wait, and the network
// page's countdown with its animation and last-mile reports, each against an idle event loop
// that runs as long. Both should be near the idle loop: neither may spin.
//
// CI runs the short mode (the countdown's second is 100 ms); "--full" runs the real 20 seconds.

#include "media/AgoraRtcEngineInterface.h"
#include "media/GlobalValue.h"
#include "media/NetCheckWidget.h"
#include "platform/rtc/SimRtcEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Cost
{
    double cpuMs;
    qint64 wallMs;
};

template <typename Fn> Cost measure(Fn fn)
{
    QElapsedTimer wall;
    const double cpu = processCpuMs();
    wall.start();
    fn();
    return {processCpuMs() - cpu, wall.elapsed()};
}

void idleLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void report(const char *what, const Cost &work, const Cost &idle)
{
    // An idle loop costs next to nothing; a floor of 1 ms keeps the ratio meaningful.
    const double ratio = work.cpuMs / std::max(idle.cpuMs, 1.0);
    std::printf("%-34s %6lld ms wall, %7.1f ms CPU | idle loop %6lld ms wall, %7.1f ms CPU | ratio %.2f\n",
                what, static_cast<long long>(work.wallMs), work.cpuMs, static_cast<long long>(idle.wallMs),
                idle.cpuMs, ratio);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool full = argc > 1 && std::strcmp(argv[1], "--full") == 0;

    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->initialize();
    auto *engine = agora::rtc::SimRtcEngine::fromEngine(rtc->engine());
    GlobalValue *global = GlobalValue::instance();
    global->setScreen(GlobalValue::DesignWidth, GlobalValue::DesignHeight);

    global->waitInterval = 2000;
    const Cost wait = measure([global] { global->waitTwoSeconds(); });
    const Cost waitIdle = measure([] { idleLoop(2000); });
    report("two-second wait", wait, waitIdle);

    // The page runs its whole countdown: reports stop after ten, the animation goes on.
    const int second = full ? 1000 : 100;
    global->countdownInterval = second;
    global->animationInterval = second / 2;
    global->waitInterval = full ? 2000 : 200;
    engine->setQualityInterval(full ? 1900 : 150);
    engine->setLastmileQualitySequence(QVector<int>(10, 2));
    NetCheckWidget page;
    page.resize(1366, 555);
    page.show();
    // The first paint (style sheets, pictures) is not the wait's cost.
    idleLoop(300);
    const int countdownMs = 20 * second;
    const Cost net = measure([&] {
        page.startCheck();
        idleLoop(countdownMs + second / 2);
    });
    page.stopCheck();
    const Cost netIdle = measure([&] { idleLoop(countdownMs + second / 2); });
    report(full ? "network page, 20 s countdown" : "network page, countdown of 20 x 100 ms", net, netIdle);
    std::printf("network page: %d reports counted, countdown %s\n", page.reportCount(),
                page.countdownLabel()->isVisible() ? "still shown" : "ended");
    return 0;
}
