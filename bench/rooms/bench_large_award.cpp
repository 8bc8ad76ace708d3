// The large-class window's awards at work, against the same window idle in the same run: an award
// for the whole class every 300 ms, first in the large-class layout (sixteen present seats, the own
// tile and the stage tile each play it) and then in the video layout (the burst over the teacher's
// large video, one star each). Printed per phase: the main thread's longest stall measured by a
// 1 ms probe timer and its CPU per second, and the same figures for the idle window.
//
// Usage: bench_large_award [--long]

#include "bench/BenchMode.h"

#include "app/HttpInterFace.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "rooms/large/ChatRoomLarge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

class BenchLarge : public ChatRoomLarge
{
public:
    BenchLarge() : ChatRoomLarge(96) {}
    using ChatRoomLarge::m_screen;
    using ChatRoomLarge::receive_rts_data;

    void seatClass()
    {
        QStringList list;
        for (int i = 1; i < SeatCount; ++i)
            list << QStringLiteral(R"({"id":"%1","name":"pupil %1","agoraId":"%2","role":["STUDENT"]})")
                        .arg(i)
                        .arg(100 + i);
        roomMembers()->room_member(QLatin1Char('[') + list.join(QLatin1Char(',')) + QLatin1Char(']'));
        stageVideo()->show();
    }
};

struct Figures
{
    double stallMs = 0;
    double cpuPerSecond = 0;
};

Figures measure(BenchLarge &room, bool awards, int ms)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QTimer award;
    award.setInterval(300);
    QObject::connect(&award, &QTimer::timeout, [&room] {
        room.receive_rts_data(
            QStringLiteral("T9"),
            QStringLiteral(R"({"domain":"award","content":{"mode":"all","award_index":5}})"));
    });
    const double cpu = threadCpuSeconds();
    clock.start();
    probe.start();
    if (awards)
        award.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    Figures figures;
    figures.stallMs = longest / 1e6;
    figures.cpuPerSecond = (threadCpuSeconds() - cpu) / (ms / 1000.0);
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    const bool longMode = benchLongMode(argc, argv);
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = 4242;
    data->user_id = 5151;
    data->name = QStringLiteral("Mia");
    AgoraRtcEngineInterface::instance()->initialize();

    BenchLarge room;
    room.connectServiceSignals();
    room.initLocalSeat();
    room.initBoardState(1);
    room.show();
    room.seatClass();
    QApplication::processEvents();

    const int ms = longMode ? 10000 : 1500;
    const Figures idle = measure(room, false, ms);
    room.m_screen.screenMode = 1;
    const Figures seats = measure(room, true, ms);
    room.m_screen.screenMode = 0;
    const Figures burst = measure(room, true, ms);
    std::printf("idle: longest main-thread gap %.2f ms, CPU %.1f%%\n", idle.stallMs, idle.cpuPerSecond * 100);
    std::printf(
        "award all every 300 ms on 16 seats, own and stage tiles: gap %.2f ms (ratio %.1f), CPU %.1f%%\n",
        seats.stallMs, idle.stallMs > 0 ? seats.stallMs / idle.stallMs : 0.0, seats.cpuPerSecond * 100);
    std::printf("award all every 300 ms as the burst over the teacher's video: gap %.2f ms (ratio %.1f), CPU "
                "%.1f%%\n",
                burst.stallMs, idle.stallMs > 0 ? burst.stallMs / idle.stallMs : 0.0,
                burst.cpuPerSecond * 100);
    room.disconnectServiceSignals();
    return 0;
}
