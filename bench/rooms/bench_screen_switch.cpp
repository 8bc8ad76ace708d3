// The large-class window switching layouts at the teacher side's word, against what the engine
// itself needs for it in the same run. A server on 127.0.0.1 hands the client's message
// connection one live update (406) of the shared object "screen" at a time, alternating:
//  - the video layout {"screenmode":0,"teachermode":0}: the parent class's channel, its teacher
//    on the large video;
//  - the group layout {"screenmode":1,"teachermode":1}: the class's own channel, its teacher on
//    the teacher tile (bound when the teacher joins, shown with the first picture).
// Each switch is timed from the moment the frame is written to the client's socket to the end of
// the first paint of the surface that shows the new teacher with a picture of the new teacher
// (a picture stored after the frame was written; only that teacher is ever bound to that
// surface). Printed per layout and for all: min / median / max, the median times at which the
// engine's join success and the new teacher's first picture reached the client, and the ratio of
// the median to the baseline: the engine's join delay plus one frame period of the stream. Also
// the window's own handling of the frame, and the main thread's longest stall over the switches
// and the streaming between them, by a 1 ms probe timer.
//
// Usage: bench_screen_switch [--long]   (short: 4 switches per layout; long: 40)

#include "bench/BenchMode.h"

#include "app/HttpInterFace.h"
#include "app/SocketFrame.h"
#include "app/SocketHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/VideoWidget.h"
#include "media/VideoWidgetLarge.h"
#include "platform/rtc/SimRtcEngine.h"
#include "rooms/large/ChatRoomLarge.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int OwnRtcId = 4242;
constexpr int OwnUserId = 5151;
constexpr int ClassTeacher = 900;
constexpr int ParentTeacher = 901;
const char *const OwnChannel = "class-own";
const char *const ParentChannel = "class-parent";
constexpr int JoinDelayMs = 20; // the simulated engine's default
constexpr int Fps = 15;
constexpr int SettleMs = 150;  // the new teacher streams a while before the next switch
constexpr int GiveUpMs = 3000; // a switch that paints nothing by then has failed

qint64 nowNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class BenchLarge : public ChatRoomLarge
{
public:
    BenchLarge() : ChatRoomLarge(96) {}
    using ChatRoomLarge::largeVideo;
    using ChatRoomLarge::teacherVideo;
};

// One switch under way: its start, and what reached the client after it.
struct Switch
{
    // Read on the engine's video thread too.
    std::atomic<ImageVideo *> target{nullptr};
    std::atomic<qint64> start{0};
    std::atomic<qint64> firstFrame{0}; // set on the engine's video thread
    qint64 joined = 0;
    qint64 painted = 0;
};

// Ends the first paint of the switch's surface that has a picture stored after the switch began.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(Switch *current) : m_current(current) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || watched != m_current->target || m_current->painted ||
            !m_current->firstFrame.load())
            return false;
        // The paint itself is part of the switch: run it, then take the time.
        static_cast<QObject *>(watched)->event(event);
        m_current->painted = nowNanos();
        return true;
    }

private:
    Switch *m_current;
};

struct Figures
{
    std::vector<double> total;
    std::vector<double> joined;
    std::vector<double> frame;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printRow(const char *name, const Figures &f, double baseline)
{
    const auto [lo, hi] = std::minmax_element(f.total.begin(), f.total.end());
    const double med = median(f.total);
    std::printf("%-34s %3zu switches: min %6.1f  median %6.1f  max %6.1f ms | join seen %5.1f, first "
                "picture %5.1f ms (medians) | ratio %.2f\n",
                name, f.total.size(), *lo, med, *hi, median(f.joined), median(f.frame), med / baseline);
}

void setUpClass()
{
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = OwnRtcId;
    data->user_id = OwnUserId;
    data->name = QStringLiteral("Mia");
    data->teacher.id = ClassTeacher;
    data->teacher.user_name = QStringLiteral("Ms Lin");
    data->parent_class_teacher.id = ParentTeacher;
    data->parent_class_teacher.user_name = QStringLiteral("Mr Wu");
    data->agora_token = QStringLiteral("token-own");
    data->channel = QString::fromLatin1(OwnChannel);
    data->parent_class_agora_token = QStringLiteral("token-parent");
    data->parent_class_room_channel = QString::fromLatin1(ParentChannel);
}

} // namespace

int main(int argc, char **argv)
{
    const bool longMode = benchLongMode(argc, argv);
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    setUpClass();

    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->initialize();
    agora::rtc::SimRtcEngine *engine = agora::rtc::SimRtcEngine::fromEngine(rtc->engine());
    if (!engine) {
        std::fprintf(stderr, "the simulated engine is not in use\n");
        return 1;
    }
    engine->setJoinDelay(JoinDelayMs);
    // Each teacher streams in its own class's channel from the moment the student is in it.
    engine->addRemoteUser(ClassTeacher, 0, -1, agora::rtc::USER_OFFLINE_QUIT,
                          {QString::fromLatin1(OwnChannel)});
    engine->setRemoteVideoFormat(ClassTeacher, 640, 360, Fps);
    engine->addRemoteUser(ParentTeacher, 0, -1, agora::rtc::USER_OFFLINE_QUIT,
                          {QString::fromLatin1(ParentChannel)});
    engine->setRemoteVideoFormat(ParentTeacher, 1280, 720, Fps);

    // The message server's side of the client's connection.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    QPointer<QTcpSocket> peer;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        peer = server.nextPendingConnection();
        // What the client sends (login, requests for room state) is not answered.
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&peer] { peer->readAll(); });
    });
    SocketHandler *socket = SocketHandler::instance();
    socket->setIdentity(QStringLiteral("room-bench"), QString::number(OwnUserId));
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(server.serverPort()));
    {
        QEventLoop wait;
        QTimer::singleShot(5000, &wait, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (peer && socket->isConnectedFlag())
                wait.quit();
        });
        poll.start(5);
        wait.exec();
    }
    if (!peer || !socket->isConnectedFlag()) {
        std::fprintf(stderr, "the client did not connect to the local server\n");
        return 1;
    }

    // The window's own handling of the frame: from before its slot to after it (slots run in the
    // order they were connected).
    qint64 handlingFrom = 0;
    std::vector<double> handling;
    QObject::connect(socket, &SocketHandler::sigUpdateShareContent, [&] { handlingFrom = nowNanos(); });
    BenchLarge room;
    room.connectServiceSignals();
    QObject::connect(socket, &SocketHandler::sigUpdateShareContent, [&] {
        if (handlingFrom)
            handling.push_back((nowNanos() - handlingFrom) / 1e6);
        handlingFrom = 0;
    });
    room.initLocalSeat();
    room.initBoardState(1);
    room.show();
    QApplication::processEvents();

    ImageVideo *largeSurface = room.largeVideo()->videoFrame();
    ImageVideo *tileSurface = room.teacherVideo()->imageVideo();

    Switch current;
    PaintWatch watch(&current);
    for (ImageVideo *surface : {largeSurface, tileSurface}) {
        surface->installEventFilter(&watch);
        QObject::connect(
            surface, &ImageVideo::sigFrame, surface,
            [&current, surface] {
                qint64 none = 0;
                if (current.target == surface && current.start)
                    current.firstFrame.compare_exchange_strong(none, nowNanos());
            },
            Qt::DirectConnection);
    }
    QObject::connect(rtc, &AgoraRtcEngineInterface::joinedChannelSuccess, &room, [&current] {
        if (current.start && !current.joined)
            current.joined = nowNanos();
    });

    qint64 longestGap = 0;
    qint64 lastProbe = 0;
    bool probing = false;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = nowNanos();
        if (probing && lastProbe)
            longestGap = std::max(longestGap, now - lastProbe);
        lastProbe = now;
    });
    probe.start();

    const QString layouts[2] = {QStringLiteral(R"({"screenmode":0,"teachermode":0})"),
                                QStringLiteral(R"({"screenmode":1,"teachermode":1})")};
    ImageVideo *const targets[2] = {largeSurface, tileSurface};
    Figures figures[2];
    const int perLayout = longMode ? 40 : 4;
    // The first switch of each layout is a warm-up (first pictures, first paints): not counted.
    const int switches = 2 * (perLayout + 1);
    int random = 1;
    for (int i = 0; i < switches; ++i) {
        const int kind = i % 2;
        const QByteArray frame = SocketFrame::encode(
            qint16(SocketMsgType::ShareContentUpdated), QStringLiteral("room-bench"), QStringLiteral("T77"),
            QString(), {{1, QStringLiteral("screen")}, {2, layouts[kind]}, {3, QStringLiteral("n")}},
            random++);
        current.target = targets[kind];
        current.firstFrame = 0;
        current.joined = 0;
        current.painted = 0;
        probing = i >= 2;
        current.start = nowNanos();
        peer->write(frame);
        peer->flush();

        QEventLoop loop;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
        giveUp.start(GiveUpMs);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (current.painted)
                loop.quit();
        });
        poll.start(0);
        loop.exec();
        poll.stop();
        if (!current.painted) {
            std::fprintf(stderr, "switch %d to %s: no picture of the new teacher painted within %d ms\n", i,
                         qPrintable(layouts[kind]), GiveUpMs);
            return 1;
        }
        const qint64 painted = current.painted;
        const qint64 start = current.start;
        current.start = 0;
        current.target = nullptr;
        if (i >= 2) {
            figures[kind].total.push_back((painted - start) / 1e6);
            figures[kind].joined.push_back(current.joined ? (current.joined - start) / 1e6 : 0);
            figures[kind].frame.push_back((current.firstFrame.load() - start) / 1e6);
        }
        QEventLoop settle;
        QTimer::singleShot(SettleMs, &settle, &QEventLoop::quit);
        settle.exec();
    }
    probe.stop();

    const double period = 1000.0 / Fps;
    const double baseline = JoinDelayMs + period;
    Figures all;
    for (const Figures &f : figures) {
        all.total.insert(all.total.end(), f.total.begin(), f.total.end());
        all.joined.insert(all.joined.end(), f.joined.begin(), f.joined.end());
        all.frame.insert(all.frame.end(), f.frame.begin(), f.frame.end());
    }
    std::printf("baseline: engine join delay %d ms (configured; join success seen after %.1f ms, median) + "
                "one frame period at %d fps %.1f ms = %.1f ms\n",
                JoinDelayMs, median(all.joined), Fps, period, baseline);
    printRow("video layout (large video, 1280x720)", figures[0], baseline);
    printRow("group layout (teacher tile, 640x360)", figures[1], baseline);
    printRow("all switches", all, baseline);
    // The warm-up switches' handling is left out, as their times are.
    handling.erase(handling.begin(), handling.begin() + std::min<size_t>(2, handling.size()));
    std::printf("the window's handling of the frame (leave, join, page, boards, seats, requests): median "
                "%.2f ms, max %.2f ms\n",
                median(handling),
                handling.empty() ? 0.0 : *std::max_element(handling.begin(), handling.end()));
    std::printf("longest main-thread stall (1 ms probe) over the counted switches and the streaming between "
                "them: %.2f ms\n",
                longestGap / 1e6);

    room.disconnectServiceSignals();
    socket->closeConnection();
    return 0;
}
