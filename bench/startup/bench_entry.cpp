// Entering a class: from the lobby page's enter-class event reaching the client to the classroom
// window's first paint, with the local service and no package to download, against the entry's own
// network round trips measured in the same run.
//
// The whole client runs here as in the program: the lobby page in the browser layer, the lobby
// window, the message connection, the API client and the classroom windows; the student logs in on
// the page and clicks the class. The local service runs on a thread of its own, as a separate server
// would, behind a relay that can hold every chunk of bytes for a while in each direction (a network's
// delay); it notes every request and frame that reaches it. After each entry the benchmark makes the
// same requests again itself, one after another on plain sockets through the same relay: the HTTP
// calls that reached the service during the entry, the message server's connection, its login until
// the room is accepted, and the room's first requests until they are answered. That sum is the least
// an entry can take.
//
// Two runs, each in a process of its own: the service answering at once over the loopback, and the
// service 20 ms away each way (40 ms round trips). Entries: the first class of each classroom window
// (the window is made) and a second one-to-one class (the window is reused); --long adds two more
// one-to-one entries with the window reused.

#include "app/CefBootstrap.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "app/SocketFrame.h"
#include "app/SocketFrameReader.h"
#include "bench/BenchMode.h"
#include "bench/PrivateHome.h"
#include "bench/WaitFor.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/Widget.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "platform/web/WebBrowser.h"
#include "rooms/ClassRoomBase.h"
#include "tests/e2e/LobbyPage.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>

namespace {

const double Target = 2.0;
const int WaitMs = 30000;

// One clock for every thread.
QElapsedTimer &benchClock()
{
    static QElapsedTimer clock;
    return clock;
}

qint64 now()
{
    return benchClock().elapsed();
}

struct Arrival
{
    qint64 atMs = 0;
    bool http = false;
    HttpRequest request;
    SocketFrame frame;
};

// Forwards the connections of one port to another, holding every chunk of bytes for the delay in
// each direction, in order.
class DelayRelay : public QObject
{
public:
    DelayRelay(quint16 target, int delayMs) : m_target(target), m_delayMs(delayMs)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *near = m_server.nextPendingConnection()) {
                near->setParent(this);
                auto *far = new QTcpSocket(this);
                far->connectToHost(QHostAddress::LocalHost, m_target);
                pipe(near, far);
                pipe(far, near);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    struct Chunk
    {
        qint64 dueMs;
        QByteArray bytes; // empty: the sender closed
    };

    void pipe(QTcpSocket *from, QTcpSocket *to)
    {
        auto queue = std::make_shared<std::deque<Chunk>>();
        auto *timer = new QTimer(from);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        const auto deliver = [queue, timer, to] {
            while (!queue->empty() && queue->front().dueMs <= now()) {
                if (queue->front().bytes.isEmpty())
                    to->disconnectFromHost();
                else
                    to->write(queue->front().bytes);
                queue->pop_front();
            }
            if (!queue->empty())
                timer->start(int(qMax<qint64>(0, queue->front().dueMs - now())));
        };
        connect(timer, &QTimer::timeout, to, deliver);
        const auto take = [this, queue, timer, deliver](const QByteArray &bytes) {
            queue->push_back({now() + m_delayMs, bytes});
            if (!timer->isActive())
                deliver();
        };
        connect(from, &QTcpSocket::readyRead, to, [from, take] { take(from->readAll()); });
        connect(from, &QTcpSocket::disconnected, to, [take] { take(QByteArray()); });
    }

    QTcpServer m_server;
    quint16 m_target;
    int m_delayMs;
};

// The local service on a thread of its own, behind relays; notes when each request and frame arrived.
class ServiceThread
{
public:
    explicit ServiceThread(int delayMs)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, delayMs] {
                m_service = new LocalService;
                m_service->startMessageServer(0);
                m_service->startHttpServer(0);
                auto *messageRelay = new DelayRelay(m_service->messagePort(), delayMs);
                auto *httpRelay = new DelayRelay(m_service->httpPort(), delayMs);
                messageRelay->setParent(&m_context);
                httpRelay->setParent(&m_context);
                m_messagePort = messageRelay->port();
                m_httpPort = httpRelay->port();
                // The sample classes without courseware: nothing to download on the way in.
                QJsonArray classes = ApiService::sampleClasses(m_messagePort).toArray();
                for (int i = 0; i < classes.size(); ++i) {
                    QJsonObject c = classes.at(i).toObject();
                    QJsonObject resource = c.value("resource").toObject();
                    resource.insert("lessonWares", QJsonArray());
                    c.insert("resource", resource);
                    classes.replace(i, c);
                }
                // A second one-to-one class, for the entry that reuses the window.
                QJsonObject again = classes.at(0).toObject();
                again.insert("class_id", 111);
                again.insert("lesson_id", 1110);
                classes.append(again);
                m_service->apiService()->setData(ApiService::ClassListPath, classes);
                QObject::connect(m_service->apiService(), &ApiService::requestRecorded, &m_context,
                                 [this](const HttpRequest &request) {
                                     Arrival a;
                                     a.atMs = now();
                                     a.http = true;
                                     a.request = request;
                                     QMutexLocker locker(&m_mutex);
                                     m_arrivals.append(a);
                                 });
                QObject::connect(m_service->messageServer(), &MessageServer::frameReceived, &m_context,
                                 [this](int, const SocketFrame &frame) {
                                     Arrival a;
                                     a.atMs = now();
                                     a.frame = frame;
                                     QMutexLocker locker(&m_mutex);
                                     m_arrivals.append(a);
                                 });
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServiceThread()
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                qDeleteAll(m_context.children());
                delete m_service;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;

    quint16 httpPort() const { return m_httpPort; }
    quint16 messagePort() const { return m_messagePort; }

    QVector<Arrival> between(qint64 from, qint64 to) const
    {
        QMutexLocker locker(&m_mutex);
        QVector<Arrival> found;
        for (const Arrival &a : m_arrivals) {
            if (a.atMs >= from && a.atMs <= to)
                found.append(a);
        }
        return found;
    }

private:
    QThread m_thread;
    QObject m_context;
    LocalService *m_service = nullptr;
    quint16 m_httpPort = 0;
    quint16 m_messagePort = 0;
    mutable QMutex m_mutex;
    QVector<Arrival> m_arrivals;
};

// Runs a script in the lobby page; the value once it is there (invalid after 10 s).
QVariant evalInPage(const QString &script)
{
    return evalInLobbyPage(script);
}

// The first paint of a classroom window after the entry began.
class FirstPaint : public QObject
{
public:
    qint64 atMs = -1;
    QPointer<ClassRoomBase> room;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (atMs < 0 && event->type() == QEvent::Paint) {
            if (auto *window = qobject_cast<ClassRoomBase *>(watched)) {
                if (window->isVisible()) {
                    atMs = now();
                    room = window;
                }
            }
        }
        return false;
    }
};

struct RoundTrip
{
    QString what;
    qint64 us = 0;
};

// Sends the recorded HTTP request again on a kept-alive connection and reads the whole answer.
bool replayHttp(QTcpSocket &socket, quint16 port, const HttpRequest &request)
{
    if (socket.state() != QAbstractSocket::ConnectedState) {
        socket.abort();
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000))
            return false;
    }
    QByteArray out = request.method + ' ' + request.target +
                     " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const auto &header : request.headers) {
        const QByteArray name = header.first.toLower();
        if (name != "host" && name != "connection" && name != "content-length")
            out += header.first + ": " + header.second + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(request.body.size()) + "\r\n\r\n" + request.body;
    socket.write(out);
    QByteArray in;
    qint64 expected = -1;
    while (true) {
        const int headEnd = in.indexOf("\r\n\r\n");
        if (headEnd >= 0 && expected < 0) {
            expected = 0;
            for (const QByteArray &line : in.left(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    expected = line.mid(15).trimmed().toLongLong();
            }
            expected += headEnd + 4;
        }
        if (expected >= 0 && in.size() >= expected)
            return true;
        if (!socket.waitForReadyRead(5000))
            return false;
        in += socket.readAll();
    }
}

// Sends the frames at once and reads frames until as many of the answer type have arrived.
bool replayFrames(QTcpSocket &socket, SocketFrameReader &reader, const QVector<QByteArray> &frames,
                  qint16 answer)
{
    // In one write, as the client's buffered socket sends them (several small writes would wait
    // for each other's acknowledgement).
    socket.write(frames.toList().join());
    int answers = 0;
    while (answers < frames.size()) {
        if (!socket.waitForReadyRead(5000))
            return false;
        reader.append(socket.readAll());
        reader.drain([&](const char *data, qsizetype size) {
            if (SocketFrame::decode(data, size, 0).type == answer)
                ++answers;
        });
    }
    return true;
}

// The entry's requests made again one after another; an empty list when one went unanswered. The
// HTTP calls go one by one, as the client makes them; on the message connection the login waits
// for the room's acceptance, and the room's requests for shared objects, which the client sends
// together, go together and wait for all their answers.
QVector<RoundTrip> replay(const QVector<Arrival> &arrivals, quint16 httpPort, quint16 messagePort)
{
    QVector<RoundTrip> trips;
    QTcpSocket http;
    for (const Arrival &a : arrivals) {
        if (!a.http)
            continue;
        QElapsedTimer t;
        t.start();
        if (!replayHttp(http, httpPort, a.request))
            return {};
        trips.append({a.request.path, t.nsecsElapsed() / 1000});
    }
    QTcpSocket message;
    SocketFrameReader reader;
    QElapsedTimer t;
    t.start();
    message.connectToHost(QHostAddress::LocalHost, messagePort);
    if (!message.waitForConnected(5000))
        return {};
    message.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    trips.append({QStringLiteral("message server connection"), t.nsecsElapsed() / 1000});
    QVector<QByteArray> shareRequests;
    for (const Arrival &a : arrivals) {
        if (a.http)
            continue;
        if (a.frame.type == qint16(SocketMsgType::Login)) {
            t.restart();
            if (!replayFrames(message, reader, {a.frame.encode()}, qint16(SocketMsgType::RoomCreated)))
                return {};
            trips.append({QStringLiteral("login until the room is accepted"), t.nsecsElapsed() / 1000});
        } else if (a.frame.type == qint16(SocketMsgType::GetShareContent)) {
            shareRequests.append(a.frame.encode());
        } else {
            message.write(a.frame.encode()); // no answer to wait for
        }
    }
    if (!shareRequests.isEmpty()) {
        t.restart();
        if (!replayFrames(message, reader, shareRequests, qint16(SocketMsgType::ShareContent)))
            return {};
        trips.append(
            {QStringLiteral("%1 shared objects").arg(shareRequests.size()), t.nsecsElapsed() / 1000});
    }
    message.abort();
    return trips;
}

struct Entry
{
    bool ok = false;
    qint64 entryMs = 0;
    qint64 tripsUs = 0;
    QString timeline;
    QString trips;
};

Entry measureEntry(Widget *lobby, ServiceThread &service, int classId)
{
    Entry entry;
    waitFor([&] { return evalInPage("document.body.dataset.busy || '0'").toString() == QLatin1String("0"); },
            WaitMs);
    qint64 enteredAt = -1;
    // Emitted as the client takes the page's event (before its queued handling).
    const auto connection = QObject::connect(
        lobby, &Widget::sigEnterRoom, lobby, [&enteredAt] { enteredAt = now(); }, Qt::DirectConnection);
    FirstPaint paint;
    qApp->installEventFilter(&paint);
    evalInPage(QStringLiteral("document.querySelector('#classList li[data-class-id=\"%1\"] button.enter')"
                              ".click(); true")
                   .arg(classId));
    waitFor([&] { return enteredAt >= 0 && paint.atMs >= 0; }, WaitMs);
    qApp->removeEventFilter(&paint);
    QObject::disconnect(connection);
    if (enteredAt < 0 || paint.atMs < 0) {
        std::fprintf(stderr, "bench_entry: class %d: %s\n", classId,
                     enteredAt < 0 ? "the page's event never came" : "no classroom window was painted");
        return entry;
    }
    entry.entryMs = paint.atMs - enteredAt;
    // The room asks for its state once it runs (at its clock's first tick): those requests are the
    // entry's too, though the window shows before they are answered.
    const auto roomAsked = [&] {
        for (const Arrival &a : service.between(paint.atMs, now())) {
            if (!a.http && (a.frame.type == qint16(SocketMsgType::ClientReady) ||
                            a.frame.type == qint16(SocketMsgType::GetShareContent)))
                return true;
        }
        return false;
    };
    waitFor(roomAsked, 5000);
    const qint64 settle = now();
    waitFor([&] { return now() - settle >= 300; }, 1000);
    const QVector<Arrival> arrivals = service.between(enteredAt, now());
    QStringList timeline;
    bool painted = false;
    for (const Arrival &a : arrivals) {
        if (!painted && a.atMs > paint.atMs) {
            timeline.append(QStringLiteral("WINDOW PAINTED at %1").arg(entry.entryMs));
            painted = true;
        }
        timeline.append(
            QStringLiteral("%1 at %2")
                .arg(a.http ? a.request.path : QString::fromLatin1(SocketFrame::typeName(a.frame.type)))
                .arg(a.atMs - enteredAt));
    }
    if (!painted)
        timeline.append(QStringLiteral("WINDOW PAINTED at %1").arg(entry.entryMs));
    entry.timeline = timeline.join(QStringLiteral(", "));

    // Out of the class again before the sockets go out, so that nothing else runs meanwhile.
    if (paint.room)
        paint.room->sure_btn_clicked();
    waitFor([&] { return !lobby->isInClass(); }, WaitMs);
    waitFor([&] { return evalInPage("document.body.dataset.busy || '0'").toString() == QLatin1String("0"); },
            WaitMs);

    const QVector<RoundTrip> trips = replay(arrivals, service.httpPort(), service.messagePort());
    if (trips.isEmpty()) {
        std::fprintf(stderr, "bench_entry: class %d: a request went unanswered when made again\n", classId);
        return entry;
    }
    QStringList parts;
    for (const RoundTrip &trip : trips) {
        entry.tripsUs += trip.us;
        parts.append(QStringLiteral("%1 %2").arg(trip.what).arg(trip.us / 1000.0, 0, 'f', 2));
    }
    entry.trips = parts.join(QStringLiteral(", "));
    entry.ok = true;
    return entry;
}

} // namespace

// One run: the service delayMs away each way, the entries one after another.
int runEntries(int argc, char *argv[], int delayMs)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    usePrivateHome(home);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    // The client's own debug lines would drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QDir::setCurrent(home.filePath("work"));
    QFile update(QStringLiteral("update.ini"));
    if (!update.open(QIODevice::WriteOnly))
        return 1;
    update.write("[update]\nversion=1.0.0\nclassversion=1.0.0\ngameversion=1.0.0\n");
    update.close();
    QFile setting(QStringLiteral("setting.ini"));
    // Not the first login on this machine: the device check does not open.
    if (!setting.open(QIODevice::WriteOnly))
        return 1;
    setting.write("[CLIENT]\nisfirstlogin=1\n");
    setting.close();
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    // As the program's start does: the lobby then finds its pages in place.
    LocalWebApp::unpackIfMissing();

    ServiceThread service(delayMs);
    HttpInterFace::instance()->setApiBase(QStringLiteral("http://127.0.0.1:%1").arg(service.httpPort()));
    AgoraRtcEngineInterface::instance()->initialize();
    QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    char *cefArgv[] = {program.data(), nullptr};
    if (initCef(1, cefArgv, std::make_shared<QCefViewRenderApp>()) != -1)
        return 1;

    auto *lobby = new Widget(96);
    lobby->show();
    waitFor([] { return evalInPage("typeof window.clientEventMap").toString() == QLatin1String("object"); },
            WaitMs);
    logInLobbyPage();
    waitFor([] { return evalInPage("document.querySelectorAll('#classList li').length").toInt() == 5; },
            WaitMs);
    if (evalInPage("document.querySelectorAll('#classList li').length").toInt() != 5) {
        std::fprintf(stderr, "bench_entry: the lobby page did not list the classes\n");
        return 1;
    }

    struct Case
    {
        const char *name;
        int classId;
    };
    QVector<Case> cases{{"one-to-one, window made", 101},
                        {"sixteen seats, window made", 106},
                        {"large class, window made", 107},
                        {"one-to-one again, window reused", 111}};
    if (benchLongMode(argc, argv)) {
        cases.append({"one-to-one again, window reused", 101});
        cases.append({"one-to-one again, window reused", 111});
    }
    if (delayMs == 0)
        std::printf("The service over the loopback, answering at once:\n");
    else
        std::printf("The service %d ms away each way (%d ms round trips):\n", delayMs, 2 * delayMs);
    bool failed = false;
    for (const Case &c : cases) {
        const Entry entry = measureEntry(lobby, service, c.classId);
        if (!entry.ok) {
            failed = true;
            continue;
        }
        std::printf("  %-32s entry %4lld ms, round trips %6.2f ms, ratio %.1f   target <= %.1f\n", c.name,
                    static_cast<long long>(entry.entryMs), entry.tripsUs / 1000.0,
                    entry.entryMs * 1000.0 / double(qMax<qint64>(1, entry.tripsUs)), Target);
        std::printf("    arrivals at the service (ms from the event): %s\n", qPrintable(entry.timeline));
        std::printf("    round trips (ms): %s\n", qPrintable(entry.trips));
    }
    lobby->close();
    delete lobby;
    return failed ? 1 : 0;
}

int main(int argc, char *argv[])
{
    benchClock().start();
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--delay")
            return runEntries(argc, argv, QByteArray(argv[i + 1]).toInt());
    }
    // Each run in a process of its own, so that each makes its classroom windows afresh.
    std::printf(
        "Entering a class, from the page's event to the classroom window's first paint, against the "
        "entry's own round trips made again on plain sockets (target: entry <= %.1f x round trips).\n",
        Target);
    std::fflush(stdout);
    int status = 0;
    for (const char *delay : {"0", "20"}) {
        QStringList arguments{QStringLiteral("--delay"), QString::fromLatin1(delay)};
        if (benchLongMode(argc, argv))
            arguments.append(QStringLiteral("--long"));
        const int code = QProcess::execute(QString::fromLocal8Bit(argv[0]), arguments);
        if (code != 0)
            status = 1;
    }
    return status;
}
