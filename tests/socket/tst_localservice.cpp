#include "app/SocketFrameReader.h"
#include "app/SocketHandler.h"
#include "tests/TestWait.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/MessageSession.h"
#include "tools/localservice/Scenario.h"
#include "tools/localservice/ScenarioPlayer.h"
#include "tools/localservice/ShareStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int Wait = 10000;

// A student client of the local service, logged in under its own id.
struct Student
{
    SocketHandler handler;
    QSignalSpy login{&handler, &SocketHandler::sigLoginSuccess};
    QSignalSpy created{&handler, &SocketHandler::sigCreatConf};
    QSignalSpy message{&handler, &SocketHandler::sigReceiveMessage};
    QSignalSpy share{&handler, &SocketHandler::sigGetShareContent};
    QSignalSpy update{&handler, &SocketHandler::sigUpdateShareContent};
    QSignalSpy joined{&handler, &SocketHandler::sigUserJoin};
    QSignalSpy left{&handler, &SocketHandler::sigUserOffline};
    QSignalSpy members{&handler, &SocketHandler::sigRoomMember};
    QSignalSpy relogin{&handler, &SocketHandler::sigRelogin};

    bool enter(quint16 port, const QString &id, const QString &name, const QString &room = "room-9")
    {
        handler.setIntervals(60000, 60000);
        handler.setIdentity(room, id);
        handler.connectToServer("127.0.0.1", QString::number(port));
        if (!login.wait(Wait) && login.isEmpty())
            return false;
        handler.sendLogin(id, "3", name, QString(), "10" + id, "tok");
        return QTest::qWaitFor([this] { return !created.isEmpty() && !members.isEmpty(); }, Wait);
    }
};

// A member on a connection of its own, so that the test decides how it talks and how it goes.
struct RawMember
{
    QTcpSocket socket;
    SocketFrameReader reader;
    QVector<SocketFrame> frames;

    static QByteArray loginFrame(const QString &room, const QString &id)
    {
        return SocketFrame::encode(qint16(SocketMsgType::Login), room, id, QString(),
                                   {{1, id}, {2, "3"}, {3, "Member " + id}, {5, "10" + id}}, 0);
    }

    // Logs in and waits for the room's answer.
    bool enter(quint16 port, const QString &room, const QString &id, int wait = Wait)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(wait)) {
            qWarning() << "cannot connect:" << socket.errorString();
            return false;
        }
        socket.write(loginFrame(room, id));
        return QTest::qWaitFor(
            [this] {
                reader.append(socket.readAll());
                reader.drain([this](const char *data, qsizetype size) {
                    frames.append(SocketFrame::decode(data, size));
                });
                return std::any_of(frames.cbegin(), frames.cend(), [](const SocketFrame &f) {
                    return f.type == qint16(SocketMsgType::RoomCreated);
                });
            },
            wait);
    }

    // From now on takes every frame as it comes: room messages are counted, the others kept.
    void keepReading()
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { take(); });
        take();
    }
    void take()
    {
        reader.append(socket.readAll());
        const bool ok = reader.drain([this](const char *data, qsizetype size) {
            SocketFrame frame = SocketFrame::decode(data, size);
            if (frame.type == qint16(SocketMsgType::RoomMessage))
                ++roomMessages;
            else
                frames.append(frame);
        });
        if (!ok)
            qWarning() << "a frame of" << reader.badLength() << "bytes, longer than a client takes";
    }
    int count(SocketMsgType type) const
    {
        return int(std::count_if(frames.cbegin(), frames.cend(),
                                 [type](const SocketFrame &f) { return f.type == qint16(type); }));
    }
    // Whether the room told this member that the member with that id joined (event 11) or left (12).
    bool heard(qint32 event, const QString &id) const
    {
        return std::any_of(frames.cbegin(), frames.cend(), [&](const SocketFrame &f) {
            return f.type == qint16(SocketMsgType::MemberEvent) && f.entryKey(0) == event &&
                   (event == 12
                        ? f.entryText(0) == id
                        : QJsonDocument::fromJson(f.entryText(0).toUtf8()).object().value("id").toString() ==
                              id);
        });
    }

    int roomMessages = 0;

    // Goes with a reset rather than an orderly close: the service's next write to it fails at once.
    void reset()
    {
        const linger hard{1, 0};
        ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        socket.abort();
    }
};

// A member on a blocking connection of its own that never reads what it is sent. It can send a
// frame again and again from a thread of its own until it is stopped.
class BlockingMember
{
public:
    explicit BlockingMember(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~BlockingMember()
    {
        stop();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BlockingMember(const BlockingMember &) = delete;
    BlockingMember &operator=(const BlockingMember &) = delete;

    bool send(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (m_fd >= 0 && done < bytes.size()) {
            const ssize_t n =
                ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return m_fd >= 0;
    }
    void stream(const QByteArray &frame)
    {
        m_thread = std::thread([this, frame] {
            while (!m_stop.load() && send(frame))
                ++m_streamed;
        });
    }
    // Frames that the system has taken whole.
    int streamed() const { return m_streamed.load(); }
    void stop()
    {
        m_stop = true;
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR); // ends a send that waits
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_streamed{0};
};

bool processStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // "pid (name) state ...": the state follows the name's closing parenthesis.
    const int end = line.lastIndexOf(')');
    return end > 0 && line.mid(end + 2, 1) == "T";
}

// A text in the students' language: Chinese characters and no Latin letters.
bool isChinese(const QString &text)
{
    bool han = false;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return false;
        han = han || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
    }
    return han;
}

// The texts found at a path of names through objects, "*" standing for every element of an array.
QStringList textsAt(const QJsonValue &value, QStringList path)
{
    if (path.isEmpty())
        return {value.toString()};
    const QString step = path.takeFirst();
    QStringList texts;
    if (step == QLatin1String("*")) {
        for (const QJsonValue &element : value.toArray())
            texts += textsAt(element, path);
    } else {
        texts += textsAt(value.toObject().value(step), path);
    }
    return texts;
}

Scenario parsed(const QByteArray &json)
{
    Scenario s;
    QString error;
    if (!Scenario::parse(json, &s, &error))
        qWarning() << error;
    return s;
}

// A room message of about that many bytes whose text starts with its number and ":".
QByteArray numberedMessage(const QString &room, int number, int bytes)
{
    QString text = QString::number(number) + QLatin1Char(':');
    text += QString(bytes - text.size(), QLatin1Char('m'));
    return SocketFrame::encode(qint16(SocketMsgType::SendRoomMessage), room, "3", QString(), {{1, text}}, 0);
}

// The memory a process holds now, in bytes (0 when it cannot be read).
qint64 residentBytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Starts the service program with those arguments and reads the message port it prints first;
// 0 when it does not start or prints no port.
quint16 startProgram(QProcess &program, const QStringList &arguments)
{
    program.start(LOCALSERVICE_EXE, arguments);
    if (!program.waitForStarted(Wait) || !QTest::qWaitFor([&program] { return program.canReadLine(); }, Wait))
        return 0;
    const QString line = QString::fromUtf8(program.readLine()).trimmed();
    const QRegularExpressionMatch m = QRegularExpression("^message=(\\d+)").match(line);
    if (!m.hasMatch()) {
        qWarning() << "the service printed no message port:" << line;
        return 0;
    }
    return quint16(m.captured(1).toUInt());
}

// The same for a program whose resident size the test measures. Under AddressSanitizer freed
// memory waits in the sanitizer's quarantine before it can be reused; without it the resident size
// shows what the service itself keeps.
quint16 startMeasuredProgram(QProcess &program, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString sanitizer = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS",
                       (sanitizer.isEmpty() ? QString() : sanitizer + ':') + "quarantine_size_mb=0");
    program.setProcessEnvironment(environment);
    return startProgram(program, arguments);
}

// A share update as the client writes it.
QByteArray shareUpdate(const QString &room, const QString &key, const QString &kind, const QString &content)
{
    return SocketFrame::encode(qint16(SocketMsgType::UpdateShareContent), room, "3", QString(),
                               {{1, key}, {2, kind}, {3, content}, {4, "upd"}}, 0);
}

// A text of that many bytes that starts with its number and ":".
QString numberedText(int number, int bytes)
{
    QString text = QString::number(number) + QLatin1Char(':');
    return text + QString(bytes - text.size(), QLatin1Char('e'));
}

// Writes the frames, keeping no more than a few MB queued in the socket, while the event loop runs.
bool writeAll(QTcpSocket &socket, int count, const std::function<QByteArray(int)> &frame)
{
    constexpr qint64 Window = 4 * 1024 * 1024;
    for (int i = 0; i < count; ++i) {
        socket.write(frame(i));
        if (socket.bytesToWrite() > Window &&
            !QTest::qWaitFor([&socket] { return socket.bytesToWrite() <= Window; }, TestWait))
            return false;
    }
    return QTest::qWaitFor([&socket] { return socket.bytesToWrite() == 0; }, TestWait);
}

// Lines of the program's log that hold the words.
int logLines(const QByteArray &log, const char *words)
{
    const QList<QByteArray> lines = log.split('\n');
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [words](const QByteArray &line) { return line.contains(words); }));
}

} // namespace

class TestLocalService : public QObject
{
    Q_OBJECT

private slots:
    void shareStore();
    void loginAndMembers();
    void roomMessagesRelayed();
    void sharedObjects();
    void elementUpdates();
    void roomScenarios();
    void scenarioSteps();
    void scenarioExpectTimesOut();
    void scenarioSilentAndClose();
    void scenarioGates();
    void scenarioFiles_data();
    void scenarioFiles();
    void badScenario_data();
    void badScenario();
    void programPrintsPorts();
    void programStopsCleanly();
    void membersLeavingAtOnce();
    void loginOfAMemberAlreadyGone();
    void classListLeadsToMessageServer();
    void textsInStudentsLanguage_data();
    void textsInStudentsLanguage();
    void scenarioNamesInStudentsLanguage_data();
    void scenarioNamesInStudentsLanguage();
    void endedLessonReplaysFromItsOwnState();
    void storedStateFollowsTheTeacher_data();
    void storedStateFollowsTheTeacher();
    void oneToSixLessonStoresItsCourseware();
    void recordKeepsTheNewestFrames_data();
    void recordKeepsTheNewestFrames();
    void programKeepsNoFrames_data();
    void programKeepsNoFrames();
    void shareStoreBounds_data();
    void shareStoreBounds();
    void memberThatNeverReadsIsDropped();
    void memberThatTakesNothingIsDropped();
    void framesLongerThanAClientTakesNotSent();
    void listAppendsBounded();
    void loginsAnsweredWhileAMemberStreams();
};

void TestLocalService::shareStore()
{
    ShareStore store;
    QCOMPARE(store.fetch("classroominfo", "1"), QString());
    QCOMPARE(store.fetch("board", "n"), QStringLiteral("[]"));
    store.update("board", "n", "{\"a\":1}");
    store.update("board", "n", "{\"b\":2}");
    QCOMPARE(store.fetch("board", "n"), QStringLiteral(R"(["{\"a\":1}","{\"b\":2}"])"));
    store.update("classroominfo", "1", "{}");
    store.update("classroominfo", "1", "{\"x\":1}");
    QCOMPARE(store.fetch("classroominfo", "1"), QStringLiteral("{\"x\":1}"));
    QVERIFY(store.updateElement("starcount", 2, "c"));
    QCOMPARE(store.list("starcount"), (QStringList{"", "", "c"}));
    QVERIFY(!store.updateElement("starcount", -1, "x"));
    QVERIFY(!store.updateElement("starcount", ShareStore::MaxListSize, "x"));
}

void TestLocalService::loginAndMembers()
{
    LocalService service;
    service.messageServer()->setScenario(parsed(R"({"teacher":{"id":"900","name":"T","agoraId":"900"}})"));
    QVERIFY(service.startMessageServer(0));

    Student ann;
    QVERIFY(ann.enter(service.messagePort(), "3", "Ann"));
    const QJsonArray list = QJsonDocument::fromJson(ann.members.first().at(0).toString().toUtf8()).array();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).toObject().value("role").toArray().at(0).toString(), QStringLiteral("TEACHER"));
    QCOMPARE(list.at(1).toObject().value("name").toString(), QStringLiteral("Ann"));
    QCOMPARE(list.at(1).toObject().value("agoraId").toString(), QStringLiteral("103"));

    Student bob;
    QVERIFY(bob.enter(service.messagePort(), "4", "Bob"));
    QTRY_COMPARE_WITH_TIMEOUT(ann.joined.count(), 1, Wait);
    QCOMPARE(ann.joined.first(), (QVariantList{"4", "Bob", "104", "STUDENT"}));

    bob.handler.sendLeaveRoom();
    QTRY_COMPARE_WITH_TIMEOUT(ann.left.count(), 1, Wait);
    QCOMPARE(ann.left.first().at(0).toString(), QStringLiteral("4"));
}

void TestLocalService::roomMessagesRelayed()
{
    LocalService service;
    QVERIFY(service.startMessageServer(0));
    Student ann, bob;
    QVERIFY(ann.enter(service.messagePort(), "3", "Ann"));
    QVERIFY(bob.enter(service.messagePort(), "4", "Bob"));
    ann.handler.sendRoomMessage(QString(), R"({"domain":"like","command":"click"})", QString());
    QTRY_COMPARE_WITH_TIMEOUT(bob.message.count(), 1, Wait);
    QCOMPARE(bob.message.first(), (QVariantList{"3", R"({"domain":"like","command":"click"})"}));
    QCOMPARE(ann.message.count(), 0); // not echoed to the sender
    QCOMPARE(service.messageServer()->receivedOfType(SocketMsgType::SendRoomMessage).size(), 1);
}

void TestLocalService::sharedObjects()
{
    LocalService service;
    service.messageServer()->setScenario(parsed(R"({"share":{
        "classroominfo":{"kind":"1","content":{"currentpage":"board"}},
        "board":{"kind":"n","content":[{"domain":"draw"}]}}})"));
    QVERIFY(service.startMessageServer(0));
    Student ann, bob;
    QVERIFY(ann.enter(service.messagePort(), "3", "Ann"));
    QVERIFY(bob.enter(service.messagePort(), "4", "Bob"));

    ann.handler.getShareContent("classroominfo", "1");
    QTRY_COMPARE_WITH_TIMEOUT(ann.share.count(), 1, Wait);
    QCOMPARE(ann.share.at(0), (QVariantList{"classroominfo", "1", R"({"currentpage":"board"})"}));

    ann.handler.updateShareContent("board", ShareKind::List, R"({"domain":"draw","command":"trail"})");
    QTRY_COMPARE_WITH_TIMEOUT(bob.update.count(), 1, Wait);
    QCOMPARE(bob.update.at(0), (QVariantList{"3", "board", "n", R"({"domain":"draw","command":"trail"})"}));
    QCOMPARE(ann.update.count(), 0);

    bob.handler.getShareContent("board", "n");
    QTRY_COMPARE_WITH_TIMEOUT(bob.share.count(), 1, Wait);
    const QJsonArray page = QJsonDocument::fromJson(bob.share.at(0).at(2).toString().toUtf8()).array();
    QCOMPARE(page.size(), 2);
    QCOMPARE(page.at(1).toString(), QStringLiteral(R"({"domain":"draw","command":"trail"})"));
}

void TestLocalService::elementUpdates()
{
    LocalService service;
    QVERIFY(service.startMessageServer(0));
    Student ann, bob;
    QVERIFY(ann.enter(service.messagePort(), "3", "Ann"));
    QVERIFY(bob.enter(service.messagePort(), "4", "Bob"));
    ann.handler.updateShareContentBigStar(1, R"({"103":2})");
    QTRY_COMPARE_WITH_TIMEOUT(bob.update.count(), 1, Wait);
    QCOMPARE(bob.update.at(0), (QVariantList{"3", "starcount", "n", R"(##{"103":2})"}));
    QCOMPARE(service.messageServer()->store().list("starcount"), (QStringList{"", R"({"103":2})"}));

    // An index out of range is refused and relayed to nobody.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("element update of .* refused"));
    ann.handler.updateShareContentLike(-3, "x");
    ann.handler.sendRoomMessage(QString(), "after", QString());
    QTRY_COMPARE_WITH_TIMEOUT(bob.message.count(), 1, Wait);
    QCOMPARE(bob.update.count(), 1);
}

// A scenario that names its rooms plays there, with its teacher, classmates and shared objects;
// the others play the scenario of every other room. Members meet their own room only.
void TestLocalService::roomScenarios()
{
    LocalService service;
    service.messageServer()->addScenario(parsed(R"({
        "teacher": {"id": "900", "name": "T", "agoraId": "90"},
        "share": {"classroominfo": {"content": {"currentpage": "board"}}},
        "steps": [{"on": 101, "send": {"type": 402, "message": "everywhere"}}]})"));
    service.messageServer()->addScenario(parsed(R"({
        "rooms": ["lesson"],
        "teacher": {"id": "901", "name": "L", "agoraId": "91"},
        "classmates": [{"id": "1002", "name": "Ann", "agoraId": 12}],
        "share": {"classroominfo": {"content": {"currentpage": "ppt"}}},
        "steps": [{"on": 101, "send": {"type": 402, "message": "lesson"}},
                  {"on": 305, "share": {"key": "starcount", "content": {"12": 3}}}]})"));
    QVERIFY(service.startMessageServer(0));

    Student inLesson, elsewhere, mate;
    QVERIFY(inLesson.enter(service.messagePort(), "3", "Bea", "lesson"));
    QVERIFY(elsewhere.enter(service.messagePort(), "4", "Cid", "other"));
    QVERIFY(mate.enter(service.messagePort(), "5", "Dan", "lesson"));
    const QJsonArray list =
        QJsonDocument::fromJson(inLesson.members.first().at(0).toString().toUtf8()).array();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).toObject().value("id").toString(), QStringLiteral("901"));
    QCOMPARE(
        list.at(1).toObject(),
        (QJsonObject{{"id", "1002"}, {"name", "Ann"}, {"agoraId", "12"}, {"role", QJsonArray{"STUDENT"}}}));
    QCOMPARE(list.at(2).toObject().value("name").toString(), QStringLiteral("Bea"));
    QCOMPARE(QJsonDocument::fromJson(elsewhere.members.first().at(0).toString().toUtf8()).array().size(), 2);

    QTRY_COMPARE_WITH_TIMEOUT(inLesson.message.count(), 1, Wait);
    QCOMPARE(inLesson.message.at(0), (QVariantList{"901", "lesson"}));
    QTRY_COMPARE_WITH_TIMEOUT(elsewhere.message.count(), 1, Wait);
    QCOMPARE(elsewhere.message.at(0), (QVariantList{"900", "everywhere"}));
    // Arrivals and relays stay in their room.
    QTRY_COMPARE_WITH_TIMEOUT(inLesson.joined.count(), 1, Wait);
    QCOMPARE(elsewhere.joined.count(), 0);

    inLesson.handler.getShareContent("classroominfo", "1");
    elsewhere.handler.getShareContent("classroominfo", "1");
    QTRY_COMPARE_WITH_TIMEOUT(inLesson.share.count(), 1, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(elsewhere.share.count(), 1, Wait);
    QCOMPARE(inLesson.share.at(0).at(2).toString(), QStringLiteral(R"({"currentpage":"ppt"})"));
    QCOMPARE(elsewhere.share.at(0).at(2).toString(), QStringLiteral(R"({"currentpage":"board"})"));
    QTRY_COMPARE_WITH_TIMEOUT(inLesson.update.count(), 1, Wait);
    QCOMPARE(service.messageServer()->store("lesson").value("starcount"), QStringLiteral(R"({"12":3})"));
    QCOMPARE(service.messageServer()->store("other").value("starcount"), QString());
}

void TestLocalService::scenarioSteps()
{
    LocalService service;
    service.messageServer()->setScenario(parsed(R"({
        "teacher": {"id": "900", "name": "T"},
        "steps": [
          {"on": 101, "send": {"type": 402, "message": {"domain": "pen", "command": "open"}}},
          {"on": {"type": 302, "contains": "answer"}, "delay": 10,
           "send": {"type": 404, "event": 12, "data": "T900"}},
          {"share": {"key": "classroominfo", "content": {"page": 2}}},
          {"share": {"key": "board", "kind": "n", "content": {"domain": "draw"}, "from": "T900"}},
          {"send": {"type": 501, "value": 10098}}
        ]})"));
    QSignalSpy finished(service.messageServer(), &MessageServer::scenarioFinished);
    QVERIFY(service.startMessageServer(0));
    Student ann;
    QSignalSpy multispot(&ann.handler, &SocketHandler::sigMultispotLogin);
    QVERIFY(ann.enter(service.messagePort(), "3", "Ann"));
    QTRY_COMPARE_WITH_TIMEOUT(ann.message.count(), 1, Wait);
    QCOMPARE(ann.message.at(0), (QVariantList{"900", R"({"command":"open","domain":"pen"})"}));

    ann.handler.sendRoomMessage(QString(), "hello", QString()); // no match: the step waits
    ann.handler.sendRoomMessage(QString(), R"({"domain":"answer"})", QString());
    QTRY_COMPARE_WITH_TIMEOUT(ann.left.count(), 1, Wait);
    QCOMPARE(ann.left.at(0).at(0).toString(), QStringLiteral("T900"));
    QTRY_COMPARE_WITH_TIMEOUT(ann.update.count(), 2, Wait);
    QCOMPARE(ann.update.at(0), (QVariantList{"900", "classroominfo", "1", R"({"page":2})"}));
    QCOMPARE(ann.update.at(1), (QVariantList{"T900", "board", "n", R"({"domain":"draw"})"}));
    QTRY_COMPARE_WITH_TIMEOUT(multispot.count(), 1, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, Wait);
    QCOMPARE(service.messageServer()->store().value("classroominfo"), QStringLiteral(R"({"page":2})"));
}

void TestLocalService::scenarioExpectTimesOut()
{
    LocalService service;
    // The ready frame that is sent is waited for as long as a crowded machine may take to bring
    // it; the frame that never comes ends its step after its own 50 ms.
    service.messageServer()->setScenario(parsed(QStringLiteral(R"({"steps": [
        {"expect": 304, "timeout": %1},
        {"expect": 999, "timeout": 50},
        {"send": {"type": 402, "message": "done"}}]})")
                                                    .arg(Wait)
                                                    .toUtf8()));
    QSignalSpy problems(service.messageServer(), &MessageServer::scenarioProblem);
    QVERIFY(service.startMessageServer(0));
    Student ann;
    QVERIFY(ann.enter(service.messagePort(), "3", "Ann"));
    ann.handler.sendClientReady();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("step 1: no frame 999"));
    QTRY_COMPARE_WITH_TIMEOUT(ann.message.count(), 1, 2 * Wait);
    QCOMPARE(problems.count(), 1);
    QVERIFY(problems.at(0).at(1).toString().contains("no frame 999"));
    QVERIFY(problems.at(0).at(1).toString().contains("within 50 ms"));
}

void TestLocalService::scenarioSilentAndClose()
{
    LocalService service;
    service.messageServer()->setScenario(parsed(R"({"steps": [
        {"on": 101, "silent": true},
        {"on": 304, "close": true}]})"));
    QVERIFY(service.startMessageServer(0));
    Student ann;
    ann.handler.setIntervals(60000, 60000);
    ann.handler.connectToServer("127.0.0.1", QString::number(service.messagePort()));
    QTRY_COMPARE_WITH_TIMEOUT(ann.login.count(), 1, Wait);
    ann.handler.sendLogin("3", "3", "Ann", QString(), "103", "tok");
    ann.handler.getShareContent("classroominfo", "1");
    ann.handler.sendClientReady();
    // The login is answered before the step runs; from then on the fetch gets no answer,
    // and then the teacher side hangs up.
    QTRY_COMPARE_WITH_TIMEOUT(ann.relogin.count(), 1, Wait);
    QCOMPARE(ann.created.count(), 1);
    QCOMPARE(ann.share.count(), 0);
    ann.handler.closeConnection();
}

// A step held at a gate waits until the gate opens, then acts; a gate opened before
// its step is reached lets that step run when it comes.
void TestLocalService::scenarioGates()
{
    LocalService service;
    Scenario scenario = parsed(R"({"steps": [
        {"on": 101, "send": {"type": 402, "message": "first"}},
        {"send": {"type": 402, "message": "second"}},
        {"delay": 10, "send": {"type": 402, "message": "third"}}]})");
    scenario.steps[1].gate = QStringLiteral("second");
    scenario.steps[2].gate = QStringLiteral("third");
    service.messageServer()->setScenario(scenario);
    QVERIFY(service.startMessageServer(0));
    Student ann;
    QVERIFY(ann.enter(service.messagePort(), "3", "Ann"));
    QTRY_COMPARE_WITH_TIMEOUT(ann.message.count(), 1, Wait);
    const QList<int> sessions = service.messageServer()->sessionIds();
    QCOMPARE(sessions.size(), 1);
    ScenarioPlayer *player =
        service.messageServer()->session(sessions.first())->findChild<ScenarioPlayer *>();
    QVERIFY(player);

    service.messageServer()->openGate(QStringLiteral("third"));
    QTest::qWait(100);
    QCOMPARE(player->currentStep(), 1);
    QCOMPARE(ann.message.count(), 1);
    service.messageServer()->openGate(QStringLiteral("second"));
    QTRY_COMPARE_WITH_TIMEOUT(ann.message.count(), 3, Wait);
    QCOMPARE(ann.message.at(1).at(1).toString(), QStringLiteral("second"));
    QCOMPARE(ann.message.at(2).at(1).toString(), QStringLiteral("third"));
}

void TestLocalService::scenarioFiles_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(SCENARIO_DIR).entryList({"*.json"}, QDir::Files);
    QVERIFY(files.contains("demo.json"));
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << QDir(SCENARIO_DIR).filePath(f);
}

void TestLocalService::scenarioFiles()
{
    QFETCH(QString, file);
    Scenario s;
    QString error;
    QVERIFY2(Scenario::load(file, &s, &error), qPrintable(error));
    QVERIFY(!s.steps.isEmpty());

    // A lesson that hands out the out-of-class test leaves the student at least 60 s for it: the
    // teacher's end waits that long for the answer.
    const auto commandStep = [&s](const char *domain, const char *command, int from) {
        for (int i = from; i < s.steps.size(); ++i) {
            const QJsonObject message = s.steps.at(i).send.value(QLatin1String("message")).toObject();
            if (message.value(QLatin1String("domain")).toString() == QLatin1String(domain) &&
                message.value(QLatin1String("command")).toString() == QLatin1String(command))
                return i;
        }
        return -1;
    };
    const int test = commandStep("out_test", "open", 0);
    if (test < 0)
        return;
    const int end = commandStep("class", "end", test);
    QVERIFY(end > test);
    bool waits = false;
    for (int i = test + 1; i < end; ++i) {
        const Scenario::Step &step = s.steps.at(i);
        waits =
            waits || (step.hasExpect && step.expect.type == qint16(SocketMsgType::SendRoomMessage) &&
                      step.expect.contains.contains(QLatin1String("out_test")) && step.timeoutMs >= 60000);
    }
    QVERIFY(waits);
}

void TestLocalService::badScenario_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not JSON") << QByteArray("{steps:");
    QTest::newRow("not an object") << QByteArray("[]");
    QTest::newRow("bad trigger") << QByteArray(R"({"steps":[{"on":"login"}]})");
    QTest::newRow("bad expect") << QByteArray(R"({"steps":[{"expect":[1]}]})");
}

void TestLocalService::badScenario()
{
    QFETCH(QByteArray, json);
    Scenario s;
    QString error;
    QVERIFY(!Scenario::parse(json, &s, &error));
    QVERIFY(!error.isEmpty());
}

void TestLocalService::programPrintsPorts()
{
    QProcess program;
    const quint16 port = startProgram(
        program, {"--message-port", "0", "--scenario", QDir(SCENARIO_DIR).filePath("demo.json")});
    QVERIFY(port != 0);

    // The scripted teacher answers a client of the program.
    Student ann;
    QVERIFY(ann.enter(port, "3", "Ann"));
    ann.handler.getShareContent("classroominfo", "1");
    QTRY_COMPARE_WITH_TIMEOUT(ann.share.count(), 1, Wait);
    ann.handler.closeConnection();
    program.kill();
    program.waitForFinished(Wait);
}

// Stopped the way scripts and tests stop it (SIGTERM) after a lesson's protocol run, with a student
// still in a room and another one gone, the program closes its servers and exits normally with 0.
void TestLocalService::programStopsCleanly()
{
    QProcess program;
    const QDir scenarios(SCENARIO_DIR);
    const quint16 port =
        startProgram(program, {"--message-port", "0", "--scenario", scenarios.filePath("demo.json"),
                               "--scenario", scenarios.filePath("lesson-one-to-six.json")});
    QVERIFY(port != 0);

    Student ann;
    QVERIFY(ann.enter(port, "3", "Ann", "room102"));
    Student bob;
    QVERIFY(bob.enter(port, "4", "Bob"));
    // The lesson's teacher has spoken to Ann, the demo's teacher answers Bob.
    QTRY_VERIFY_WITH_TIMEOUT(!ann.message.isEmpty(), Wait);
    bob.handler.getShareContent("classroominfo", "1");
    QTRY_COMPARE_WITH_TIMEOUT(bob.share.count(), 1, Wait);
    bob.handler.closeConnection();

    program.terminate();
    QVERIFY(program.waitForFinished(Wait));
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY2(errors.contains("stopping on signal 15"), errors.constData());
}

// Students and hostile connections (a half frame, a length out of range) of a room all go at once,
// again and again: each one that the service drops is announced to the others, whose connections
// are gone too, so every announcement meets closed sockets. The service is held still while they
// go, as a busy one is, so that it learns of every departure in one turn of its loop. It keeps
// serving, and stops with 0.
void TestLocalService::membersLeavingAtOnce()
{
    QProcess program;
    const quint16 port = startProgram(program, {"--message-port", "0"});
    QVERIFY(port != 0);
    const qint64 pid = program.processId();
    const auto resume = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });

    const int rounds = 30;
    const int students = 4;
    for (int round = 0; round < rounds; ++round) {
        const QString room = QStringLiteral("room-%1").arg(round);
        std::vector<std::unique_ptr<RawMember>> members;
        for (int i = 0; i < students + 2; ++i) {
            members.push_back(std::make_unique<RawMember>());
            if (!members.back()->enter(port, room, QString::number(100 * round + i))) {
                program.waitForFinished(Wait);
                QFAIL(
                    qPrintable(QStringLiteral("round %1: login %2 unanswered; the service %3; it said: %4")
                                   .arg(round)
                                   .arg(i)
                                   .arg(program.state() != QProcess::NotRunning ? QStringLiteral("still runs")
                                        : program.exitStatus() == QProcess::CrashExit
                                            ? QStringLiteral("crashed")
                                            : QStringLiteral("ended with %1").arg(program.exitCode()))
                                   .arg(QString::fromLocal8Bit(program.readAllStandardError()))));
            }
        }
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(processStopped(pid), Wait);
        // The hostile ones: a frame cut short, a length no frame has.
        QByteArray half = SocketFrame::encode(qint16(SocketMsgType::SendRoomMessage), room, "x", QString(),
                                              {{1, "cut short"}}, 0);
        half.chop(5);
        members[students]->socket.write(half);
        members[students + 1]->socket.write(QByteArray::fromHex("7fffffff") + "garbage");
        for (const auto &member : members) {
            member->socket.waitForBytesWritten(Wait);
            member->reset();
        }
        QVERIFY(::kill(pid_t(pid), SIGCONT) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(!processStopped(pid), Wait);
    }

    // A new class is served as before: the login is answered and a member who joins is announced.
    Student ann;
    QVERIFY2(ann.enter(port, "3", "Ann", "after"), program.readAllStandardError().constData());
    Student bob;
    QVERIFY(bob.enter(port, "4", "Bob", "after"));
    QTRY_COMPARE_WITH_TIMEOUT(ann.joined.count(), 1, Wait);
    QCOMPARE(ann.joined.first(), (QVariantList{"4", "Bob", "104", "STUDENT"}));
    bob.handler.closeConnection();
    ann.handler.closeConnection();

    program.terminate();
    QVERIFY(program.waitForFinished(Wait));
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
    QCOMPARE(program.exitCode(), 0);
}

// A member whose connection is gone by the time its login is answered: the others learn that it
// joined and then that it left, never the other way round, which would keep it in their lists.
void TestLocalService::loginOfAMemberAlreadyGone()
{
    LocalService service;
    QVERIFY(service.startMessageServer(0));
    MessageServer *server = service.messageServer();
    Student ann;
    QVERIFY(ann.enter(service.messagePort(), "3", "Ann"));
    QStringList heard;
    connect(&ann.handler, &SocketHandler::sigUserJoin, this,
            [&heard](const QString &id) { heard << "joined " + id; });
    connect(&ann.handler, &SocketHandler::sigUserOffline, this,
            [&heard](const QString &id) { heard << "left " + id; });

    QSignalSpy opened(server, &MessageServer::sessionOpened);
    QSignalSpy closed(server, &MessageServer::sessionClosed);
    RawMember gone;
    gone.socket.connectToHost(QHostAddress::LocalHost, service.messagePort());
    QVERIFY(gone.socket.waitForConnected(Wait));
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, Wait);
    // The login and the reset reach the service together, in one turn of its loop.
    gone.socket.write(RawMember::loginFrame("room-9", "7"));
    QVERIFY(gone.socket.waitForBytesWritten(Wait));
    gone.reset();
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, Wait);
    QCOMPARE(server->receivedOfType(SocketMsgType::Login).size(), 2);

    // Whatever the service told Ann came before this.
    server->sendFrame(server->sessionIds().first(), SocketMsgType::RoomMessage, {{1, "after"}});
    QTRY_COMPARE_WITH_TIMEOUT(ann.message.count(), 1, Wait);
    QCOMPARE(heard, (QStringList{"joined 7", "left 7"}));
}

// The lobby page enters every class it lists through the message server of this service.
void TestLocalService::classListLeadsToMessageServer()
{
    LocalService service;
    QVERIFY(service.startMessageServer(0));
    QVERIFY(service.startHttpServer(0));

    QNetworkAccessManager manager;
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(service.httpPort()).arg(ApiService::ClassListPath)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = manager.post(request, QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    const QJsonObject top = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    QVERIFY(top.value("meta").toObject().value("success").toBool());

    const QJsonArray classes = top.value("data").toArray();
    QList<int> modes;
    for (const QJsonValue &value : classes) {
        const QJsonObject item = value.toObject();
        modes << item.value("mode").toInt();
        QVERIFY(item.value("teacher_id").toInt() != 0);
        const QJsonObject server = item.value("resource").toObject().value("serverInfo").toObject();
        QCOMPARE(server.value("server_ip").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(server.value("cport").toInt(), int(service.messagePort()));
    }
    QCOMPARE(modes, (QList<int>{1, 2, 6, 7}));
}

// What a person reads from the service (the help panel's list and pop-up, the class list, the
// names in the classroom and the test statistics) comes in the students' language, as a real
// service of theirs sends it.
void TestLocalService::textsInStudentsLanguage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("help list") << ApiService::QuestionListPath << QStringList{"*/content"};
    QTest::newRow("help pop-up") << ApiService::QuestionContentPath << QStringList{"slogan"};
    QTest::newRow("login") << ApiService::LoginPath << QStringList{"name"};
    QTest::newRow("class list") << ApiService::ClassListPath
                                << QStringList{"*/course_name", "*/resource/classRoomInfo/teacher/user_name",
                                               "*/resource/classRoomInfo/parent_class_teacher/user_name",
                                               "*/resource/classRoomInfo/users/*/user_name"};
    QTest::newRow("test statistics") << ApiService::TestEndPath << QStringList{"studentAccuracy/*/userName"};
}

void TestLocalService::textsInStudentsLanguage()
{
    QFETCH(QString, path);
    QFETCH(QStringList, fields);
    LocalService service;
    QVERIFY(service.startMessageServer(0));
    QVERIFY(service.startHttpServer(0));

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(service.httpPort()).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = manager.post(request, QByteArray());
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), Wait);
    const QJsonValue data = QJsonDocument::fromJson(reply->readAll()).object().value("data");
    reply->deleteLater();

    for (const QString &field : qAsConst(fields)) {
        const QStringList texts = textsAt(data, field.split(QLatin1Char('/')));
        QVERIFY2(!texts.isEmpty(), qPrintable(field));
        for (const QString &text : texts)
            QVERIFY2(isChinese(text), qPrintable(field + QStringLiteral(": ") + text));
    }
}

void TestLocalService::scenarioNamesInStudentsLanguage_data()
{
    scenarioFiles_data();
}

// The teacher's and the classmates' names of every lesson, in the member lists and in the member
// events of its steps.
void TestLocalService::scenarioNamesInStudentsLanguage()
{
    QFETCH(QString, file);
    Scenario s;
    QString error;
    QVERIFY2(Scenario::load(file, &s, &error), qPrintable(error));
    QStringList names = textsAt(s.teacher, {"name"}) + textsAt(s.classmates, {"*", "name"});
    for (const Scenario::Step &step : qAsConst(s.steps)) {
        const QJsonValue data = step.send.value("data");
        if (data.isObject())
            names += textsAt(data, {"name"});
    }
    for (const QString &name : qAsConst(names))
        QVERIFY2(isChinese(name), qPrintable(name));
}

// A class the teacher has ended and that a student enters again plays its lesson from the lesson's
// own room state: what the last run changed or added is not carried into the replay. The replay's
// own first step waits for the student, so the state fetched at the entry is the lesson's own.
void TestLocalService::endedLessonReplaysFromItsOwnState()
{
    LocalService service;
    service.messageServer()->addScenario(parsed(R"({
        "rooms": ["lesson"],
        "teacher": {"id": "900", "name": "T", "agoraId": "90"},
        "share": {"classroominfo": {"content": {"currentpage": "ppt", "content": {"docId": "d1", "page_num": 1}}},
                  "board": {"kind": "n", "content": [{"n": 1}]}},
        "steps": [{"on": {"type": 302, "contains": "ready"}},
                  {"share": {"key": "classroominfo", "content": {"rest": true}}},
                  {"share": {"key": "board", "kind": "n", "content": {"n": 2}}},
                  {"send": {"type": 402, "message": {"domain": "class", "command": "end"}}}]})"));
    QSignalSpy finished(service.messageServer(), &MessageServer::scenarioFinished);
    QVERIFY(service.startMessageServer(0));
    const QString lessonState =
        QStringLiteral(R"({"content":{"docId":"d1","page_num":1},"currentpage":"ppt"})");
    const QString lessonBoard = QStringLiteral(R"(["{\"n\":1}"])");

    for (const char *who : {"3", "4"}) {
        Student student;
        QVERIFY(student.enter(service.messagePort(), who, "Ann", "lesson"));
        student.handler.getShareContent("classroominfo", "1");
        student.handler.getShareContent("board", "n");
        QTRY_COMPARE_WITH_TIMEOUT(student.share.count(), 2, Wait);
        QCOMPARE(student.share.at(0), (QVariantList{"classroominfo", "1", lessonState}));
        QCOMPARE(student.share.at(1), (QVariantList{"board", "n", lessonBoard}));

        // The lesson plays to the teacher's end of the class; the student leaves.
        const int ended = finished.count();
        student.handler.sendRoomMessage(QString(), "ready", QString());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), ended + 1, Wait);
        // The scenario has sent its last step; the updates are still on their way to the student.
        QTRY_COMPARE_WITH_TIMEOUT(student.update.count(), 2, Wait);
        // The break is kept with the page the teacher shows.
        QCOMPARE(
            service.messageServer()->store("lesson").value("classroominfo"),
            QStringLiteral(R"({"content":{"docId":"d1","page_num":1},"currentpage":"ppt","rest":true})"));
        student.handler.sendLeaveRoom();
        student.handler.closeConnection();
    }
}

void TestLocalService::storedStateFollowsTheTeacher_data()
{
    QTest::addColumn<QString>("key");       // the room information of the row
    QTest::addColumn<QByteArray>("stored"); // what the lesson starts with
    QTest::addColumn<QByteArray>("steps");  // the teacher's steps, after the login
    QTest::addColumn<QByteArray>("after");  // what a student who comes in then reads
    QTest::addColumn<QStringList>("live");  // the updates of the key that reach the student

    const QByteArray board = R"({"currentpage":"board","rest":false})";
    const QByteArray onPage3 =
        R"({"currentpage":"ppt","content":{"docId":"d1","page_num":3,"page_count":6},"rest":false})";
    QTest::newRow("to the courseware")
        << "classroominfo" << board
        << QByteArray(R"([{"send":{"type":402,"message":{"domain":"function_switch","command":"ppt"}}}])")
        << QByteArray(R"({"currentpage":"ppt","rest":false})") << QStringList();
    QTest::newRow("the courseware's document, then another page and step")
        << "classroominfo" << board
        << QByteArray(R"([{"send":{"type":402,"message":{"domain":"function_switch","command":"ppt"}}},
            {"send":{"type":402,"message":{"domain":"doc","command":"turn","content":
              {"docId":"d2","page_num":1,"page_count":6,"step_num":0,"step_count":1}}}},
            {"send":{"type":402,"message":{"domain":"doc","command":"open","content":
              {"docId":"d2","page_num":2,"page_count":6,"step_num":1,"step_count":2}}}}])")
        << QByteArray(R"({"currentpage":"ppt","rest":false,"content":
              {"docId":"d2","page_num":2,"page_count":6,"step_num":1,"step_count":2}})")
        << QStringList();
    QTest::newRow("back to the board, the document kept")
        << "classroominfo" << onPage3 << QByteArray(R"([{"send":{"type":402,"from":"T900",
              "message":{"domain":"function_switch","command":"board"}}}])")
        << QByteArray(R"({"currentpage":"board","content":{"docId":"d1","page_num":3,"page_count":6},
              "rest":false})")
        << QStringList();
    QTest::newRow("team scores")
        << "classroominfo" << board
        << QByteArray(
               R"([{"send":{"type":402,"message":{"domain":"pk","content":{"ratio":"12:8","score":"30:20"}}}}])")
        << QByteArray(R"({"currentpage":"board","rest":false,"ratio":"12:8","score":"30:20"})")
        << QStringList();
    QTest::newRow("a break keeps the page")
        << "classroominfo" << onPage3
        << QByteArray(R"([{"share":{"key":"classroominfo","content":{"rest":true},"from":"T900"}},
            {"share":{"key":"classroominfo","content":{"rest":false},"from":"T900"}}])")
        << onPage3 << QStringList{R"({"rest":true})", R"({"rest":false})"};
    QTest::newRow("commands that change no page")
        << "classroominfo" << onPage3
        << QByteArray(R"([{"send":{"type":402,"message":{"domain":"function_switch","command":"video"}}},
            {"send":{"type":402,"message":{"domain":"doc","command":"close","content":{"docId":"d1"}}}},
            {"send":{"type":402,"message":{"domain":"doc","command":"open"}}},
            {"send":{"type":402,"message":{"domain":"pk"}}},
            {"send":{"type":402,"message":{"domain":"game","command":"open","content":{"game_data":{}}}}},
            {"send":{"type":402,"message":"function_switch"}}])")
        << onPage3 << QStringList();
    QTest::newRow("a classmate's message")
        << "classroominfo" << board << QByteArray(R"([{"send":{"type":402,"from":"1002",
              "message":{"domain":"function_switch","command":"ppt"}}}])")
        << board << QStringList();
    QTest::newRow("the large class's break keeps its page")
        << "largeclassroominfo" << QByteArray(R"({"currentpage":"largeboard"})")
        << QByteArray(R"([{"share":{"key":"largeclassroominfo","content":{"rest":true}}}])")
        << QByteArray(R"({"currentpage":"largeboard","rest":true})") << QStringList{R"({"rest":true})"};
}

// The room information the service stores is what the teacher's last commands made it: a student
// who comes in after a switch, a page turn, a team score or a break reads the page the teacher
// shows. The updates the students get live stay what the teacher wrote.
void TestLocalService::storedStateFollowsTheTeacher()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, steps);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, live);
    QJsonArray all{QJsonObject{{"on", 101}}};
    for (const QJsonValue &step : QJsonDocument::fromJson(steps).array())
        all.append(step);
    QVERIFY(all.size() > 1);
    const QJsonObject lesson{
        {"teacher", QJsonObject{{"id", "900"}, {"name", "T"}, {"agoraId", "90"}}},
        {"share", QJsonObject{{key, QJsonObject{{"kind", "1"},
                                                {"content", QJsonDocument::fromJson(stored).object()}}}}},
        {"steps", all}};
    LocalService service;
    service.messageServer()->setScenario(parsed(QJsonDocument(lesson).toJson()));
    QSignalSpy finished(service.messageServer(), &MessageServer::scenarioFinished);
    QVERIFY(service.startMessageServer(0));
    Student present;
    QVERIFY(present.enter(service.messagePort(), "3", "Ann"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(present.update.count(), live.size(), Wait);

    Student late;
    QVERIFY(late.enter(service.messagePort(), "4", "Bob"));
    late.handler.getShareContent(key, "1");
    QTRY_COMPARE_WITH_TIMEOUT(late.share.count(), 1, Wait);
    QCOMPARE(late.share.at(0).at(0).toString(), key);
    QCOMPARE(QJsonDocument::fromJson(late.share.at(0).at(2).toString().toUtf8()).object(),
             QJsonDocument::fromJson(after).object());
    QStringList updates;
    for (const QList<QVariant> &update : qAsConst(present.update)) {
        QCOMPARE(update.at(1).toString(), key);
        updates << update.at(3).toString();
    }
    QCOMPARE(updates, live);
}

// The one-to-six lesson switches to its courseware soon after the login: a student whose first
// request for the room's state comes after that switch reads the courseware, not the whiteboard
// the lesson started with.
void TestLocalService::oneToSixLessonStoresItsCourseware()
{
    LocalService service;
    QString error;
    QVERIFY2(service.loadScenario(QDir(SCENARIO_DIR).filePath("lesson-one-to-six.json"), &error),
             qPrintable(error));
    QVERIFY(service.startMessageServer(0));
    Student student;
    QVERIFY(student.enter(service.messagePort(), "7", "Ann", "room102"));
    // The switch, then the courseware's document.
    QTRY_VERIFY_WITH_TIMEOUT(student.message.count() >= 2, Wait);
    QVERIFY(student.message.at(0).at(1).toString().contains(R"("domain":"function_switch")"));
    QVERIFY(student.message.at(1).at(1).toString().contains(R"("command":"turn")"));
    student.handler.getShareContent("classroominfo", "1");
    QTRY_COMPARE_WITH_TIMEOUT(student.share.count(), 1, Wait);
    const QJsonObject state = QJsonDocument::fromJson(student.share.at(0).at(2).toString().toUtf8()).object();
    QCOMPARE(state.value("currentpage").toString(), QStringLiteral("ppt"));
    QCOMPARE(
        state.value("content").toObject(),
        (QJsonObject{
            {"docId", "lesson102"}, {"page_num", 1}, {"page_count", 6}, {"step_num", 0}, {"step_count", 1}}));
    student.handler.sendLeaveRoom();
    student.handler.closeConnection();
}

// In a test's process the service records the frames it receives for the test to read, the newest
// within 32 MB: of room messages of each row's size and a last short one, it keeps the newest in
// the order they came, none missing up to the last one, and no more than the bound of them. Frames
// whose bytes stay within the bound are all kept; a frame larger than the whole bound (possible
// only with a smaller bound, a frame on the wire being 16 MB at most) is not kept, and those after
// it are.
void TestLocalService::recordKeepsTheNewestFrames_data()
{
    const int megabyte = 1024 * 1024;
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("bytes"); // of each message's text
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<int>("firstKept"); // -1: any, as long as the bound holds
    QTest::newRow("48 of 1 MB") << 48 << megabyte << qint64(32 * megabyte) << -1;
    QTest::newRow("2 of 15 MB, within the bound") << 2 << 15 * megabyte << qint64(32 * megabyte) << 0;
    QTest::newRow("3 of 15 MB, just past the bound") << 3 << 15 * megabyte << qint64(32 * megabyte) << -1;
    QTest::newRow("one larger than the bound") << 1 << 12 * megabyte << qint64(8 * megabyte) << 1;
}

void TestLocalService::recordKeepsTheNewestFrames()
{
    QFETCH(int, count);
    QFETCH(int, bytes);
    QFETCH(qint64, bound);
    QFETCH(int, firstKept);
    LocalService service;
    QVERIFY(service.startMessageServer(0));
    MessageServer *server = service.messageServer();
    server->setRecordLimit(bound);
    RawMember member;
    QVERIFY(member.enter(service.messagePort(), "room-9", "3"));
    server->clearReceived();
    for (int i = 0; i < count; ++i)
        member.socket.write(numberedMessage("room-9", i, bytes));
    member.socket.write(numberedMessage("room-9", count, 16));
    QTRY_VERIFY_WITH_TIMEOUT(
        !server->received().isEmpty() &&
            server->received().last().frame.entryText(0).startsWith(QString::number(count) + ":"),
        30000);

    const QVector<MessageServer::Received> &kept = server->received();
    qint64 total = 0;
    int first = -1;
    int next = -1;
    for (const MessageServer::Received &r : kept) {
        QCOMPARE(r.frame.type, qint16(SocketMsgType::SendRoomMessage));
        const QString text = r.frame.entryText(0);
        total += text.size();
        const int number = text.section(QLatin1Char(':'), 0, 0).toInt();
        if (next >= 0)
            QCOMPARE(number, next);
        else
            first = number;
        next = number + 1;
    }
    QCOMPARE(next, count + 1);
    if (firstKept >= 0)
        QCOMPARE(first, firstKept);
    QVERIFY2(total <= bound, qPrintable(QString::number(total)));
}

// The program, where nothing reads the record, keeps none: 256 room messages of 1 MB leave it
// holding less than 64 MB more than before them, also while the member's scenario waits for a
// frame that never comes (the teacher keeps what it may still wait for within 32 MB).
void TestLocalService::programKeepsNoFrames_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::newRow("no scenario") << QByteArray();
    QTest::newRow("scenario waiting for a frame that never comes")
        << QByteArray(R"({"steps": [{"on": 999, "send": {"type": 402, "message": "never"}}]})");
}

void TestLocalService::programKeepsNoFrames()
{
    QFETCH(QByteArray, scenario);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QStringList arguments{"--message-port", "0"};
    if (!scenario.isEmpty()) {
        QFile file(tmp.filePath("waiting.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(scenario);
        file.close();
        arguments << "--scenario" << file.fileName();
    }
    QProcess program;
    const quint16 port = startMeasuredProgram(program, arguments);
    QVERIFY(port != 0);
    RawMember member;
    QVERIFY(member.enter(port, "room-9", "3"));
    const qint64 before = residentBytes(program.processId());
    QVERIFY(before > 0);
    const int megabyte = 1024 * 1024;
    for (int i = 0; i < 256; ++i) {
        member.socket.write(numberedMessage("room-9", i, megabyte));
        while (member.socket.bytesToWrite() > 0)
            QVERIFY(member.socket.waitForBytesWritten(Wait));
    }
    // Answered after every message before it was handled.
    member.frames.clear();
    member.socket.write(SocketFrame::encode(qint16(SocketMsgType::GetShareContent), "room-9", "3", QString(),
                                            {{1, "classroominfo"}, {2, "1"}}, 0));
    QVERIFY(QTest::qWaitFor(
        [&member] {
            member.reader.append(member.socket.readAll());
            member.reader.drain([&member](const char *data, qsizetype size) {
                member.frames.append(SocketFrame::decode(data, size));
            });
            return std::any_of(member.frames.cbegin(), member.frames.cend(), [](const SocketFrame &f) {
                return f.type == qint16(SocketMsgType::ShareContent);
            });
        },
        30000));
    const qint64 after = residentBytes(program.processId());
    QVERIFY2(after < before + 64 * megabyte,
             qPrintable(QStringLiteral("%1 MB before, %2 MB after").arg(before >> 20).arg(after >> 20)));
    program.terminate();
    QVERIFY(program.waitForFinished(Wait));
}

// A room's shared objects stay within their bounds: an update past one is refused as a whole and
// changes nothing, a smaller one is taken again, and every object a fetch sends fits in a frame a
// client takes. Each step is "kind key size" (kind "1" a value, "n" an append) or "i key index size"
// (an element update), the size in bytes or with "M" in MB; results are "+" taken, "-" refused.
void TestLocalService::shareStoreBounds_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("results");
    QTest::newRow("a value of 9 MB") << QStringList{"1 info 9M"} << "-";
    QTest::newRow("an element of 9 MB") << QStringList{"n board 9M"} << "-";
    // Seven elements of 1 MB in quotes, six commas, the brackets and the key: 7340059 bytes; an
    // eighth makes 8388638, past 8 MB (8388608).
    QTest::newRow("appends of 1 MB up to 8 MB a list")
        << QStringList(QVector<QString>(8, "n board 1M").toList()) << "+++++++-";
    // Four values of 7 MB hold 28 MB of the room's 32; a fifth would make 35.
    QTest::newRow("values up to 32 MB a room, then one made smaller")
        << QStringList{"1 a 7M", "1 b 7M", "1 c 7M", "1 d 7M", "1 e 7M", "1 a 1M", "1 e 7M"} << "++++-++";
    QStringList objects;
    for (int i = 0; i < 4096; ++i)
        objects << QStringLiteral("1 k%1 1").arg(i);
    QTest::newRow("4096 objects a room, then a new one and one it holds")
        << (objects + QStringList{"n board 1", "1 k7 2"}) << QString(4096, '+') + "-+";
    QTest::newRow("element updates up to 8 MB a list")
        << QStringList{"i starcount 0 7M", "i starcount 3 2M", "i starcount 0 1M", "i starcount 3 2M"}
        << "+-++";
    QTest::newRow("an index past the longest list") << QStringList{"i starcount 4096 1"} << "-";
}

void TestLocalService::shareStoreBounds()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, results);
    QCOMPARE(steps.size(), results.size());
    ShareStore store;
    QSet<QPair<QString, QString>> objects; // key and kind
    for (int i = 0; i < steps.size(); ++i) {
        const QStringList step = steps.at(i).split(' ');
        const QString kind = step.at(0);
        const QString key = step.at(1);
        QString size = step.last();
        const int bytes = size.endsWith('M') ? size.chopped(1).toInt() * 1024 * 1024 : size.toInt();
        const QString content(bytes, QLatin1Char('x'));
        const QString fetchKind = kind == "1" ? "1" : "n";
        const auto held = [&store, &key, &fetchKind] {
            return fetchKind == "1" ? QStringList{store.value(key)} : store.list(key);
        };
        const QStringList before = held();
        const qint64 bytesBefore = store.bytes();
        QString refusal;
        const bool taken = kind == "i" ? store.updateElement(key, step.at(2).toInt(), content, &refusal)
                                       : store.update(key, kind, content, &refusal);
        QVERIFY2(taken == (results.at(i) == '+'), qPrintable(steps.at(i) + ": " + refusal));
        if (!taken) {
            QVERIFY(!refusal.isEmpty());
            QCOMPARE(store.bytes(), bytesBefore);
            QVERIFY(held() == before);
        } else {
            objects.insert({key, fetchKind});
        }
    }
    for (const QPair<QString, QString> &object : qAsConst(objects)) {
        const qint64 sent =
            object.first.toUtf8().size() + store.fetch(object.first, object.second).toUtf8().size();
        QVERIFY2(sent < SocketFrame::MaxLength, qPrintable(object.first));
    }
}

// A member that never reads what it is sent is dropped, with one line in the log, and the service
// lets go of what waited for it: 96 room messages of 1 MB to its room leave the program holding less
// than 64 MB more than before them. The member that reads gets every message and learns that the
// other one left.
void TestLocalService::memberThatNeverReadsIsDropped()
{
    const int megabyte = 1024 * 1024;
    constexpr int Messages = 96;
    QProcess program;
    const quint16 port = startMeasuredProgram(program, {"--message-port", "0"});
    QVERIFY(port != 0);
    RawMember reader, sender;
    QVERIFY(reader.enter(port, "room-9", "3", TestWait));
    reader.keepReading();
    QVERIFY(sender.enter(port, "room-9", "4", TestWait));
    BlockingMember sleeper(port);
    QVERIFY(sleeper.send(RawMember::loginFrame("room-9", "5")));
    QTRY_VERIFY_WITH_TIMEOUT(reader.heard(11, "5"), TestWait);

    const qint64 before = residentBytes(program.processId());
    QVERIFY(before > 0);
    QVERIFY(writeAll(sender.socket, Messages, [&](int i) { return numberedMessage("room-9", i, megabyte); }));
    QTRY_COMPARE_WITH_TIMEOUT(reader.roomMessages, Messages, TestWait);
    const qint64 after = residentBytes(program.processId());
    QVERIFY2(after < before + 64 * megabyte,
             qPrintable(QStringLiteral("%1 MB before, %2 MB after").arg(before >> 20).arg(after >> 20)));
    QTRY_VERIFY_WITH_TIMEOUT(reader.heard(12, "5"), TestWait);

    program.terminate();
    QVERIFY(program.waitForFinished(TestWait));
    QCOMPARE(logLines(program.readAllStandardError(), "dropping it"), 1);
}

// A member that stops reading with less than a whole frame waiting for it is dropped once nothing of
// what waits has been taken for the drain bound (200 ms here); the member that reads learns that it
// left. 14 MB of room messages: more than the system's buffers hold for a member that does not read,
// less than a frame of the largest size.
void TestLocalService::memberThatTakesNothingIsDropped()
{
    const int megabyte = 1024 * 1024;
    LocalService service;
    QVERIFY(service.startMessageServer(0));
    MessageServer *server = service.messageServer();
    RawMember reader, sender;
    QVERIFY(reader.enter(service.messagePort(), "room-9", "3", TestWait));
    reader.keepReading();
    QVERIFY(sender.enter(service.messagePort(), "room-9", "4", TestWait));
    BlockingMember sleeper(service.messagePort());
    QVERIFY(sleeper.send(RawMember::loginFrame("room-9", "5")));
    QTRY_VERIFY_WITH_TIMEOUT(reader.heard(11, "5"), TestWait);
    const int sleeperSession = server->sessionIds().last();
    server->session(sleeperSession)->setDrainTimeout(200);

    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(
            QStringLiteral("session %1 has taken none of the \\d+ bytes waiting").arg(sleeperSession)));
    for (int i = 0; i < 14; ++i)
        sender.socket.write(numberedMessage("room-9", i, megabyte));
    QTRY_COMPARE_WITH_TIMEOUT(reader.roomMessages, 14, TestWait);
    QTRY_VERIFY_WITH_TIMEOUT(reader.heard(12, "5"), TestWait);
    QVERIFY(!server->session(sleeperSession));
}

// A room message whose text is no UTF-8 goes on longer than it came, each such byte as a replacement
// character of three bytes: one of 6 MB would reach the others as a frame of 18 MB, more than a client
// takes, and every client in the room would leave over it. It is not sent; the members stay and get
// the next message.
void TestLocalService::framesLongerThanAClientTakesNotSent()
{
    LocalService service;
    QVERIFY(service.startMessageServer(0));
    Student bob;
    QVERIFY(bob.enter(service.messagePort(), "4", "Bob"));
    RawMember sender;
    QVERIFY(sender.enter(service.messagePort(), "room-9", "3", TestWait));

    const QByteArray text(6 * 1024 * 1024, '\xff');
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    out << qint32(0) << qint16(SocketMsgType::SendRoomMessage) << qint32(0);
    for (const QByteArray &header : {QByteArray("room-9"), QByteArray("3"), QByteArray()}) {
        out << quint32(header.size());
        out.writeRawData(header.constData(), header.size());
    }
    out << qint32(0) << qint32(1) << qint32(1) << quint32(text.size());
    out.writeRawData(text.constData(), text.size());
    qToBigEndian<qint32>(frame.size() - 4, frame.data());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is longer than a client takes; not sent"));
    sender.socket.write(frame);
    sender.socket.write(numberedMessage("room-9", 1, 16));
    QTRY_COMPARE_WITH_TIMEOUT(bob.message.count(), 1, TestWait);
    QVERIFY(bob.message.at(0).at(1).toString().startsWith("1:"));
    QCOMPARE(bob.relogin.count(), 0);
}

// 200 appends of 1 MB to one list: the room keeps the first that fit its bound and refuses the rest,
// each with a line in the log, and passes the refused to nobody. A fetch of the list answers in a
// frame a client takes, with those first elements as they were sent, and the program holds less than
// 64 MB more than before the appends.
void TestLocalService::listAppendsBounded()
{
    const int megabyte = 1024 * 1024;
    constexpr int Appends = 200;
    QProcess program;
    const quint16 port = startMeasuredProgram(program, {"--message-port", "0"});
    QVERIFY(port != 0);
    RawMember writer, other;
    QVERIFY(writer.enter(port, "room-9", "3", TestWait));
    writer.keepReading();
    QVERIFY(other.enter(port, "room-9", "4", TestWait));
    other.keepReading();
    other.frames.clear();

    const qint64 before = residentBytes(program.processId());
    QVERIFY(before > 0);
    QVERIFY(writeAll(writer.socket, Appends,
                     [&](int i) { return shareUpdate("room-9", "board", "n", numberedText(i, megabyte)); }));
    // Handled after every append before it.
    writer.socket.write(numberedMessage("room-9", Appends, 16));
    QTRY_COMPARE_WITH_TIMEOUT(other.roomMessages, 1, TestWait);
    const qint64 after = residentBytes(program.processId());
    QVERIFY2(after < before + 64 * megabyte,
             qPrintable(QStringLiteral("%1 MB before, %2 MB after").arg(before >> 20).arg(after >> 20)));

    writer.frames.clear();
    writer.socket.write(SocketFrame::encode(qint16(SocketMsgType::GetShareContent), "room-9", "3", QString(),
                                            {{1, "board"}, {2, "n"}}, 0));
    QTRY_COMPARE_WITH_TIMEOUT(writer.count(SocketMsgType::ShareContent), 1, TestWait);
    const QJsonArray list = QJsonDocument::fromJson(writer.frames.first().entryText(2).toUtf8()).array();
    QVERIFY(!list.isEmpty());
    QVERIFY(list.size() < Appends);
    for (int i = 0; i < list.size(); ++i)
        QVERIFY2(list.at(i).toString() == numberedText(i, megabyte), qPrintable(QString::number(i)));
    // The others heard of the appends kept, and of no other.
    QCOMPARE(other.count(SocketMsgType::ShareContentUpdated), list.size());

    program.terminate();
    QVERIFY(program.waitForFinished(TestWait));
    QCOMPARE(logLines(program.readAllStandardError(), "refused"), Appends - list.size());
}

// While one member streams room messages of 15 MB into a room, fresh members log in there one after
// another and read their answers only, as a member that has gone quiet. Each is answered; each is
// dropped once more than a whole frame waits for it; the stream goes on being taken, and the program
// then holds less than 64 MB more than before the newcomers.
void TestLocalService::loginsAnsweredWhileAMemberStreams()
{
    constexpr int Newcomers = 5;
    QProcess program;
    const quint16 port = startMeasuredProgram(program, {"--message-port", "0"});
    QVERIFY(port != 0);
    BlockingMember streamer(port);
    QVERIFY(streamer.send(RawMember::loginFrame("room-9", "3")));
    streamer.stream(numberedMessage("room-9", 1, 15 * 1024 * 1024));
    QTRY_VERIFY_WITH_TIMEOUT(streamer.streamed() >= 1, TestWait);

    const qint64 before = residentBytes(program.processId());
    QVERIFY(before > 0);
    std::vector<std::unique_ptr<RawMember>> newcomers;
    for (int i = 0; i < Newcomers; ++i) {
        newcomers.push_back(std::make_unique<RawMember>());
        RawMember &newcomer = *newcomers.back();
        QVERIFY2(newcomer.enter(port, "room-9", QString::number(10 + i), TestWait),
                 qPrintable(QString::number(i)));
        // and the member list
        QTRY_VERIFY_WITH_TIMEOUT((newcomer.take(), newcomer.count(SocketMsgType::MemberEvent) >= 1),
                                 TestWait);
        newcomer.socket.setReadBufferSize(1); // reads no more
    }
    QByteArray log;
    // A newcomer goes once two of the streamer's frames wait for it; on a crowded machine the
    // streamer's frames come slowly.
    QTRY_COMPARE_WITH_TIMEOUT((log += program.readAllStandardError(), logLines(log, "dropping it")),
                              Newcomers, 4 * TestWait);
    const int streamed = streamer.streamed();
    QTRY_VERIFY_WITH_TIMEOUT(streamer.streamed() >= streamed + 2, TestWait);
    const qint64 after = residentBytes(program.processId());
    QVERIFY2(after < before + 64 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 MB before, %2 MB after").arg(before >> 20).arg(after >> 20)));

    streamer.stop();
    program.terminate();
    QVERIFY(program.waitForFinished(TestWait));
}

QTEST_GUILESS_MAIN(TestLocalService)
#include "tst_localservice.moc"
