// The small-class window fed by the local message server on 127.0.0.1, the server on a thread of
// its own so that the client's thread does only the client's work:
//  - dispatch: the teacher's strokes in chunks of 12 points, relayed as room messages (402) and
//    as updates of the page they are drawn on (406), on the plain board and on the courseware
//    page, with a control message (page switch, undo, team score, pen, audio, video) every eighth
//    message. Sent as one burst: messages per second, microseconds per message and the longest
//    stall of a 1 ms probe timer, against decoding the same bytes and parsing every message
//    without a window, in the same run; sent live, one a millisecond: the longest stall.
//  - members: 20 students joining and leaving within 100 ms (40 member events sent evenly, the
//    seats full and re-packed). The longest stall of the 1 ms probe and the time until the last
//    event has been handled and the loop is free again, against the same probe on an idle loop
//    for as long.
//
// Short by default (what CI runs); QUILLORY_BENCH_LONG=1 or --long sends ten times the strokes
// and repeats the member rounds more often. Needs an X server (the window's courseware page).

#include "app/HttpInterFace.h"
#include "app/SocketFrame.h"
#include "app/SocketFrameReader.h"
#include "app/SocketHandler.h"
#include "bench/BenchMode.h"
#include "board/DrawMessage.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/VideoWidget.h"
#include "rooms/RoomMessage.h"
#include "rooms/small/ChatRoomSix.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int OwnRtcId = 4242;
constexpr int OwnUserId = 5151;
constexpr int TeacherRtcId = 900;
constexpr int TeacherUserId = 77;
const QString Teacher = QStringLiteral("T77");
const QString Room = QStringLiteral("room-bench");
constexpr qint32 MemberListEvent = 1;
constexpr qint32 MemberJoinedEvent = 11;
constexpr qint32 MemberLeftEvent = 12;
constexpr int Students = 20;
constexpr int MemberSpanMs = 100;

// The room window with what the benchmark looks at.
class BenchRoom : public ChatRoomSix
{
public:
    const MemberTable &members() const { return roomMembers()->members(); }
    using ChatRoomSix::studentVideo;
};

QString studentJson(int i)
{
    return QStringLiteral(R"({"id":"%1","name":"S%2","agoraId":"%3","role":["STUDENT"]})")
        .arg(100 + i)
        .arg(i)
        .arg(200 + i);
}

QByteArray frame(SocketMsgType type, const QMap<qint32, QString> &body)
{
    return SocketFrame::encode(qint16(type), Room, Teacher, QString(), body, 7);
}

// One chunk of 12 points of a random walk, as the teacher's board sends it.
QString strokeChunk(QRandomGenerator &rng, QPointF &at, bool first)
{
    QJsonArray trail;
    for (int p = 0; p < 12; ++p) {
        at += QPointF(rng.bounded(0.02) - 0.01, rng.bounded(0.02) - 0.01);
        at = QPointF(qBound(0.0, at.x(), 1.0), qBound(0.0, at.y(), 1.0));
        trail.append(QJsonObject{{"x", QString::number(at.x(), 'f', 6).toDouble()},
                                 {"y", QString::number(at.y(), 'f', 6).toDouble()}});
    }
    const QJsonObject message{{"domain", "draw"},
                              {"command", "trail"},
                              {"domain_id", first ? 1 : 2},
                              {"user_id", TeacherUserId},
                              {"content", QJsonObject{{"trail", trail},
                                                      {"color", int(rng.bounded(6))},
                                                      {"type", "pencil"},
                                                      {"width", "0.0035"},
                                                      {"widthType", "1"}}}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// The control messages, taken in turn.
const char *const Controls[] = {
    R"({"domain":"function_switch","command":"ppt"})",
    R"({"domain":"pk","content":{"ratio":"7:13","score":"3:5"}})",
    R"({"domain":"draw","command":"undo"})",
    R"({"domain":"pen","command":"open","content":{"mode":"all"}})",
    R"({"domain":"audio","command":"close","content":{"mode":"single","uid":201}})",
    R"({"domain":"function_switch","command":"board"})",
    R"({"domain":"video","command":"open","content":{"mode":"single","uid":202}})",
    R"({"domain":"pen","command":"close","content":{"mode":"all"}})",
    R"({"domain":"pk","content":{"ratio":"12:8","score":"6:4"}})",
};

// The messages of the dispatch benchmark, one frame each: each stroke of 8 chunks goes to one
// page, the plain board and the courseware page in turn.
QVector<QByteArray> makeMessages(int count)
{
    QRandomGenerator rng(11);
    QVector<QByteArray> frames;
    QPointF at(0.5, 0.5);
    int chunk = 0;
    int control = 0;
    for (int i = 0; i < count; ++i) {
        if (i % 8 == 7) {
            frames << frame(SocketMsgType::RoomMessage,
                            {{1, QString::fromLatin1(Controls[control++ % int(std::size(Controls))])}});
            continue;
        }
        const bool first = chunk % 8 == 0;
        if (first)
            at = QPointF(rng.bounded(1.0), rng.bounded(1.0));
        const QString page = (chunk / 8) % 2 ? QStringLiteral("ppt:1") : QStringLiteral("board");
        const QString text = strokeChunk(rng, at, first);
        if (chunk % 4 == 3)
            frames << frame(SocketMsgType::RoomMessage, {{1, text}});
        else
            frames << frame(SocketMsgType::ShareContentUpdated,
                            {{1, page}, {2, text}, {3, QStringLiteral("n")}});
        ++chunk;
    }
    return frames;
}

// The bare work: the burst's frames cut and decoded, every message parsed as the window's readers
// parse it, with no window.
qint64 bareDecodeAndParse(const QByteArray &burst)
{
    SocketFrameReader reader;
    QVector<SocketFrame> frames;
    reader.append(burst);
    if (!reader.drainFrames(&frames))
        std::abort();
    qint64 read = 0;
    for (const SocketFrame &f : qAsConst(frames)) {
        if (f.type == qint16(SocketMsgType::RoomMessage)) {
            const QString text = f.entryText(0);
            read += DrawMessage::parse(text.toUtf8()).json;
            read += RoomMessage::parse(text).has_value();
        } else {
            read += f.entryText(0).size() + f.entryText(2).size();
            read += DrawMessage::parse(f.entryText(1).toUtf8()).json;
        }
    }
    return read;
}

// A 1 ms timer on the client's thread: the longest gap between two of its ticks while it runs.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_ticks;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_ticks = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longestMs() const { return double(m_longest) / 1e6; }
    qint64 ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_ticks = 0;
};

// Runs the event loop until `done` holds or `timeoutMs` passed; false on the timeout.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QTimer wake; // looks again every millisecond, without spinning
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(1);
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The local service on a thread of its own.
class ServiceThread
{
public:
    bool start()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        bool ok = false;
        QMetaObject::invokeMethod(
            &m_context,
            [this, &ok] {
                m_service = new LocalService;
                ok = m_service->startMessageServer(0) && m_service->startHttpServer(0);
                m_messagePort = m_service->messagePort();
                m_apiBase = m_service->httpServer()->baseUrl();
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    ~ServiceThread()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_service; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Runs on the service's thread and waits for it.
    void run(const std::function<void(MessageServer *)> &work)
    {
        QMetaObject::invokeMethod(
            &m_context, [this, work] { work(m_service->messageServer()); }, Qt::BlockingQueuedConnection);
    }
    // Runs on the service's thread without waiting.
    void post(const std::function<void(MessageServer *)> &work)
    {
        QMetaObject::invokeMethod(
            &m_context, [this, work] { work(m_service->messageServer()); }, Qt::QueuedConnection);
    }
    QObject *context() { return &m_context; }
    quint16 messagePort() const { return m_messagePort; }
    QString apiBase() const { return m_apiBase; }

private:
    QThread m_thread;
    QObject m_context;
    LocalService *m_service = nullptr;
    quint16 m_messagePort = 0;
    QString m_apiBase;
};

int onlySession(ServiceThread &service)
{
    int session = 0;
    service.run([&session](MessageServer *server) { session = server->sessionIds().value(0); });
    return session;
}

// Seats the member list's students and waits for what the window asks for on entering.
bool enterRoom(ServiceThread &service, int session, BenchRoom &room, int students)
{
    room.connectServiceSignals();
    room.joinChannel();
    room.initBoardState(8);
    room.show();
    QStringList list;
    for (int i = 1; i <= students; ++i)
        list << studentJson(i);
    const QByteArray members =
        frame(SocketMsgType::MemberEvent,
              {{MemberListEvent, QLatin1Char('[') + list.join(',') + QLatin1Char(']')}});
    service.run([&](MessageServer *server) { server->sendRaw(session, members); });
    const bool seated = runUntil([&] { return room.members().size() == students; }, 5000);
    // Both pages shown once, as in a lesson: the courseware view's first picture after it is
    // shown costs a lot once (about 150 ms here) and is not what is measured.
    const auto pageSwitch = [&](const char *page) {
        const QByteArray f = frame(
            SocketMsgType::RoomMessage,
            {{1, QStringLiteral(R"({"domain":"function_switch","command":"%1"})").arg(QLatin1String(page))}});
        service.run([&](MessageServer *server) { server->sendRaw(session, f); });
    };
    pageSwitch("ppt");
    runUntil([] { return false; }, 700); // the shared objects asked for on entering, the first picture
    pageSwitch("board");
    runUntil([] { return false; }, 200);
    if (!seated)
        std::printf("the member list did not reach the window\n");
    return seated;
}

struct Delivery
{
    int handled = 0;
    double lastMs = 0; // the last message handled, from the first one sent
    double freeMs = 0; // the loop free again after it
    double stallMs = 0;
};

// Sends the frames from the service's thread, all at once (span 0) or evenly over `spanMs`, and
// follows them into the window: each room message, update and member event the connection hands
// on counts once the window's own slots, connected before, have run.
Delivery deliver(ServiceThread &service, int session, const QVector<QByteArray> &frames, double spanMs)
{
    Delivery d;
    const int expected = frames.size();
    auto clock = std::make_shared<QElapsedTimer>();
    const auto counted = [&d, &expected, clock] {
        if (++d.handled == expected)
            d.lastMs = double(clock->nsecsElapsed()) / 1e6;
    };
    SocketHandler *socket = SocketHandler::instance();
    QObject context;
    QObject::connect(socket, &SocketHandler::sigReceiveMessage, &context, counted);
    QObject::connect(socket, &SocketHandler::sigUpdateShareContent, &context, counted);
    QObject::connect(socket, &SocketHandler::sigUserJoin, &context, counted);
    QObject::connect(socket, &SocketHandler::sigUserOffline, &context, counted);

    StallProbe probe;
    probe.start();
    if (spanMs <= 0) {
        QByteArray burst;
        for (const QByteArray &f : frames)
            burst += f;
        clock->start();
        service.post([session, burst](MessageServer *server) { server->sendRaw(session, burst); });
    } else {
        const double step = spanMs / std::max(1, expected - 1);
        service.run([&service, session, frames, step, clock](MessageServer *server) {
            auto *pacer = new QTimer(service.context());
            pacer->setTimerType(Qt::PreciseTimer);
            pacer->setInterval(1);
            auto next = std::make_shared<int>(0);
            const auto sendDue = [=] {
                while (*next < frames.size() && clock->nsecsElapsed() >= qint64(*next * step * 1e6))
                    server->sendRaw(session, frames.at((*next)++));
                if (*next == frames.size()) {
                    pacer->stop();
                    pacer->deleteLater();
                }
            };
            QObject::connect(pacer, &QTimer::timeout, sendDue);
            clock->start();
            sendDue();
            pacer->start();
        });
    }
    runUntil([&] { return d.handled >= expected; }, 120000);
    const qint64 ticks = probe.ticks();
    runUntil([&] { return probe.ticks() > ticks; }, 5000);
    d.freeMs = double(clock->nsecsElapsed()) / 1e6;
    probe.stop();
    d.stallMs = probe.longestMs();
    if (d.handled < expected)
        std::printf("wrong result: %d of %d messages reached the window\n", d.handled, expected);
    return d;
}

// --- dispatch ----------------------------------------------------------------------------------

bool measureDispatch(ServiceThread &service, int session, int count, int pacedCount)
{
    const QVector<QByteArray> frames = makeMessages(count);
    QByteArray burst;
    for (const QByteArray &f : frames)
        burst += f;
    double bare = 1e300;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        if (bareDecodeAndParse(burst) < 0)
            std::printf("impossible\n");
        bare = std::min(bare, double(t.nsecsElapsed()) / 1e9);
    }
    const double bareUs = bare * 1e6 / count;
    std::printf("dispatch: %d messages (%.1f KiB), strokes of 12 points on both pages, a control "
                "message every 8th\n",
                count, burst.size() / 1024.0);
    std::printf("  %-36s %11s %9s %8s %11s %11s\n", "", "messages/s", "us/msg", "ratio", "stall ms",
                "settled ms");
    std::printf("  %-36s %11.0f %9.2f %8s\n", "bare decode and parse", count / bare, bareUs, "1.00");

    bool ok = true;
    const auto row = [&](const char *name, const QVector<QByteArray> &sent, double spanMs) {
        BenchRoom room;
        ok = enterRoom(service, session, room, 4) && ok;
        const Delivery d = deliver(service, session, sent, spanMs);
        room.close();
        ok = ok && d.handled == sent.size();
        if (spanMs > 0) {
            // Paced, the messages cannot be handled faster than they are sent.
            std::printf("  %-36s %11.0f %9s %8s %11.2f %11.1f\n", name, sent.size() * 1e3 / spanMs, "-", "-",
                        d.stallMs, d.freeMs);
        } else {
            const double us = d.lastMs * 1e3 / sent.size();
            std::printf("  %-36s %11.0f %9.2f %8.2f %11.2f %11.1f\n", name, 1e6 / us, us, us / bareUs,
                        d.stallMs, d.freeMs);
        }
    };
    row("one burst, service to the window", frames, 0);
    // A teacher drawing live: a message every millisecond.
    row("1000 a second, service to the window", frames.mid(0, pacedCount), pacedCount);
    std::printf("  (stall: the longest gap of a 1 ms probe timer on the client's thread; settled: the "
                "last message handled and the loop free again, from the first one sent)\n");
    return ok;
}

// --- member joins and leaves -------------------------------------------------------------------

// Student i joins; from the fourth on, the one three before leaves; then the last three leave.
QVector<QByteArray> memberEvents()
{
    QVector<QByteArray> events;
    const auto leave = [](int i) {
        return frame(SocketMsgType::MemberEvent, {{MemberLeftEvent, QString::number(100 + i)}});
    };
    for (int i = 1; i <= Students; ++i) {
        events << frame(SocketMsgType::MemberEvent, {{MemberJoinedEvent, studentJson(i)}});
        if (i > 3)
            events << leave(i - 3);
    }
    for (int i = Students - 2; i <= Students; ++i)
        events << leave(i);
    return events;
}

double idleStallMs(int ms)
{
    StallProbe probe;
    probe.start();
    runUntil([] { return false; }, ms);
    probe.stop();
    return probe.longestMs();
}

bool measureMembers(ServiceThread &service, int session, int rounds)
{
    BenchRoom room;
    bool ok = enterRoom(service, session, room, 0);
    const QVector<QByteArray> events = memberEvents();

    QVector<double> stalls;
    QVector<double> settles;
    QVector<double> idles;
    for (int r = 0; r < rounds; ++r) {
        const Delivery d = deliver(service, session, events, MemberSpanMs);
        bool seatsFree = true;
        for (int i = 0; i < SmallRoomMetrics::SeatCount; ++i)
            seatsFree = seatsFree && !room.studentVideo(i)->isOccupied();
        if (d.handled != events.size() || !room.members().isEmpty() || !seatsFree) {
            std::printf("members: wrong result: %d members left, seats %s\n", int(room.members().size()),
                        seatsFree ? "free" : "taken");
            ok = false;
        }
        stalls << d.stallMs;
        settles << d.freeMs;
        idles << idleStallMs(int(d.freeMs + 0.5));
        // The teams asked for 200 ms after the last arrival.
        runUntil([] { return false; }, 300);
    }
    room.close();
    std::sort(stalls.begin(), stalls.end());
    std::sort(settles.begin(), settles.end());
    std::sort(idles.begin(), idles.end());
    const auto median = [](const QVector<double> &v) { return v.at(v.size() / 2); };
    std::printf("members: %d students join and leave, %d events within %d ms, five seats; %d rounds\n",
                Students, int(events.size()), MemberSpanMs, rounds);
    std::printf("  %-36s %10s %10s %10s\n", "", "median ms", "worst ms", "ratio");
    std::printf("  %-36s %10.2f %10.2f %10s\n", "idle loop: longest probe gap", median(idles), idles.last(),
                "1.00");
    std::printf("  %-36s %10.2f %10.2f %10.2f\n", "members: longest probe gap", median(stalls), stalls.last(),
                median(stalls) / median(idles));
    std::printf("  %-36s %10.2f %10.2f %10.2f\n", "settled, from the first event", median(settles),
                settles.last(), median(settles) / MemberSpanMs);
    std::printf("  (the settle ratio is against the %d ms the events take to be sent)\n", MemberSpanMs);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool longMode = benchLongMode(argc, argv);
    QApplication app(argc, argv);
    // The window and the board log every message; the figures are what counts here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QStandardPaths::setTestModeEnabled(true);

    ServiceThread service;
    if (!service.start()) {
        std::printf("the local service did not start\n");
        return 1;
    }
    HttpInterFace *data = HttpInterFace::instance();
    data->setApiBase(service.apiBase());
    data->swid = OwnRtcId;
    data->user_id = OwnUserId;
    data->name = QStringLiteral("Mia");
    data->class_id = 31;
    data->mode = 2;
    data->teacher = RoomUser{TeacherRtcId, TeacherUserId, 0, QStringLiteral("Ms Lee")};
    data->enterRoomUsers = {RoomUser{OwnRtcId, OwnUserId, 0, QStringLiteral("Mia")}};
    for (int i = 1; i <= Students; ++i)
        data->enterRoomUsers << RoomUser{200 + i, 100 + i, 0, QStringLiteral("S%1").arg(i)};
    AgoraRtcEngineInterface::instance()->initialize();

    SocketHandler *socket = SocketHandler::instance();
    bool created = false;
    QObject::connect(socket, &SocketHandler::sigCreatConf, [&created] { created = true; });
    bool connected = false;
    QObject::connect(socket, &SocketHandler::sigLoginSuccess, [&connected] { connected = true; });
    socket->setIntervals(600000, 600000);
    socket->setIdentity(Room, QString::number(OwnUserId));
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(service.messagePort()));
    if (!runUntil([&] { return connected; }, 5000))
        return 1;
    socket->sendLogin(QString::number(OwnUserId), QStringLiteral("3"), QStringLiteral("Mia"), QString(),
                      QString::number(OwnRtcId), QStringLiteral("tok"));
    if (!runUntil([&] { return created; }, 5000))
        return 1;
    const int session = onlySession(service);

    bool ok = measureDispatch(service, session, longMode ? 30000 : 3000, longMode ? 10000 : 1000);
    ok = measureMembers(service, session, longMode ? 30 : 5) && ok;
    return ok ? 0 : 1;
}
