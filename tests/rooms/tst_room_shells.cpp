/*
 * Runs the three room windows against a local HTTP recorder and a local message server, and checks
 * how a class is entered, ticked and left. A typical test builds a window with makeRoom, enters it
 * with openClass, then acts through buttons, direct calls or signals emitted on the SocketHandler
 * singleton. The outcome is read from the sigEndClass reports, the requests held by m_api and the
 * frames held by m_server. HttpInterFace and SocketHandler outlive each test, so mode and class_id
 * keep their last values until a test sets them again.
 */
#include "ApiRecorder.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "lobby/dialogs/MessageWidget.h"
#include "rooms/OutTestAnswer.h"
#include "rooms/large/ChatRoomLarge.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "rooms/small/ChatRoomSix.h"
#include "tests/rooms/RoomProbe.h"
#include "tools/localservice/MessageServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QString kExitPath = QStringLiteral("/common/save/exit/attendance");
const int kClassId = 125;

// What the lobby saw of one sigEndClass: its values and how many exit attendances the service
// had received by then.
struct EndReport
{
    bool classOver = false;
    int points = -1;
    int exitsBefore = -1;
};

} // namespace

// QtTest runs the private slots in the order declared, and a slot whose name ends in _data
// supplies the rows for the slot named without that ending. The recorder and the server are
// members, so all tests share them and their records carry over unless cleared.
class TestRoomShells : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cancelKeepsTheClass_data() { rooms(); }
    void cancelKeepsTheClass();
    void leaveRoads_data();
    void leaveRoads();
    void teacherEndRemovesTheCourseware();
    void otherLoginWhileTheLobbyClosesTheWindow_data() { rooms(); }
    void otherLoginWhileTheLobbyClosesTheWindow();
    void reusedWindowConnectsOnce();
    void reloginNotice_data() { rooms(); }
    void reloginNotice();
    void classClock_data();
    void classClock();
    void classClockTicks();
    void entryCalls();
    void outTestAnswer_data();
    void outTestAnswer();

private:
    static void rooms();
    std::unique_ptr<ClassRoomBase> makeRoom(const QString &kind);
    // What the lobby does when a class opens.
    void openClass(ClassRoomBase *room);
    int exitCount() const { return m_api.requestsTo(kExitPath).size(); }
    void recordEnds(ClassRoomBase *room, QVector<EndReport> *reports);

    // The frame 305 keys asked for since the last clear, in order.
    QStringList sharedKeysAsked() const;

    ApiRecorder m_api;
    MessageServer m_server;
};

// Runs once before the first test. Test mode moves the QStandardPaths locations away from the
// user's real settings, which matters because teacherEndRemovesTheCourseware has a directory under
// them deleted. The recorder listens before its address is given to HttpInterFace, so that the
// rooms' requests end up in m_api.
void TestRoomShells::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_api.listen());
    HttpInterFace::instance()->setApiBase(m_api.baseUrl());
    QVERIFY(m_server.listen());
}

QStringList TestRoomShells::sharedKeysAsked() const
{
    QStringList keys;
    for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::GetShareContent))
        keys << frame.entryText(0);
    return keys;
}

// Runs before each test and each data row. Frames held by m_server are not dropped here, so a test
// that counts frames calls clearReceived itself, as leaveRoads does for each lesson.
void TestRoomShells::init()
{
    m_api.clear();
}

// Rows for the checks that hold for every window. The kind selects the class in makeRoom; the mode
// goes to HttpInterFace and comes back in the exit request. The small window has two rows because
// it serves modes 1 and 2.
void TestRoomShells::rooms()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::newRow("one-to-one") << "six" << 1;
    QTest::newRow("one-to-six") << "six" << 2;
    QTest::newRow("sixteen") << "sixteen" << 6;
    QTest::newRow("large") << "large" << 7;
}

// Any kind other than sixteen and large gives the small window. The 96 is the dpi, which the two
// bigger windows take in their constructor and return from dpi().
std::unique_ptr<ClassRoomBase> TestRoomShells::makeRoom(const QString &kind)
{
    if (kind == QLatin1String("sixteen"))
        return std::make_unique<ChatRoomSixTeen>(96);
    if (kind == QLatin1String("large"))
        return std::make_unique<ChatRoomLarge>(96);
    return std::make_unique<ChatRoomSix>();
}

// The order follows the entry: a standing connection first, then the signals, the board and the
// clock. QTRY_COMPARE returns from this helper only, so after a failed login the caller goes on
// with a window that was not set up, and its later failures are consequences of the first.
void TestRoomShells::openClass(ClassRoomBase *room)
{
    // Each class starts on a connection of its own, as the lobby's entry makes one (the teacher's
    // end closes it).
    SocketHandler *socket = SocketHandler::instance();
    // The spy has to exist before connectToServer is called, or a login reported early would not
    // be counted.
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
    QTRY_COMPARE(connected.size(), 1);
    room->connectServiceSignals();
    room->initBoardState(31);
    // The server time is 1000 seconds past the start, so the class is already running and the
    // clock opens at 16:40.
    room->startClassClock(5000, 4000);
    // Held where the lobby set it: the tests give the ticks themselves (timer_out). A running clock
    // would announce a class the test has not ticked once it has taken a second, and a room that
    // is never left would announce itself after its test, into the next test's count.
    room->classClock()->stop();
    room->show();
}

void TestRoomShells::recordEnds(ClassRoomBase *room, QVector<EndReport> *reports)
{
    // Sender and receiver share a thread, so the lambda runs inside the emit and exitCount() tells
    // what had arrived before the report: 1 means the attendance came first, 0 that it was late.
    // The pointer is kept for the life of the connection, so the vector has to be there for every
    // signal.
    connect(room, &ClassRoomBase::sigEndClass, this, [this, reports](bool over, int points) {
        reports->append({over, points, exitCount()});
    });
}

void TestRoomShells::cancelKeepsTheClass()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    HttpInterFace::instance()->mode = mode;

    auto room = makeRoom(kind);
    openClass(room.get());
    QVector<EndReport> ends;
    recordEnds(room.get(), &ends);

    room->close_btn_clicked();
    auto *prompt = room->findChild<MessageWidget *>();
    QVERIFY(prompt);
    QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("MessageWidget_CancelBtn")),
                      Qt::LeftButton);
    QTRY_VERIFY(room->findChild<MessageWidget *>() == nullptr);
    QVERIFY(ends.isEmpty());
    QCOMPARE(exitCount(), 0);
    QVERIFY(room->serviceSignalsConnected());
    QVERIFY(room->isVisible());

    // Asked twice, one Cancel leaves no prompt behind over the window.
    room->close_btn_clicked();
    room->close_btn_clicked();
    QTRY_COMPARE(room->findChildren<MessageWidget *>().size(), 1);
    const auto prompts = room->findChildren<MessageWidget *>();
    QTest::mouseClick(prompts.first()->findChild<QPushButton *>(QStringLiteral("MessageWidget_CancelBtn")),
                      Qt::LeftButton);
    QTRY_VERIFY(room->findChildren<MessageWidget *>().isEmpty());
    QTRY_VERIFY(room->findChildren<QWidget *>(QStringLiteral("UserInfoBkg")).isEmpty());
    QVERIFY(ends.isEmpty());
}

namespace {

// The ways a class can be left, one per data row. The enum is unscoped so that its values convert
// to the int of the road column and compare with the int fetched from it.
enum Road
{
    Sure,
    CancelThenSure,
    CloseWindow,
    TeacherEndThenClose,
    OtherLoginLobbyClosesInside,
    OtherLoginThenClose
};

// Takes the last prompt among the children, the newest, because a cancelled one may not be deleted
// yet when the next is opened. Gives null when no prompt is up or it has no button of that name.
QPushButton *promptButton(ClassRoomBase *room, const char *name)
{
    const auto prompts = room->findChildren<MessageWidget *>();
    return prompts.isEmpty() ? nullptr : prompts.last()->findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace

// Crosses four kinds with six roads into 24 rows, named like "large, Cancel then Sure". Only the
// teacher's end counts as the class being over; on the other roads the student leaves a class that
// goes on.
void TestRoomShells::leaveRoads_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("road");
    QTest::addColumn<bool>("classOver");

    const QVector<QPair<const char *, int>> roads{
        {"Sure", Sure},
        {"Cancel then Sure", CancelThenSure},
        {"close", CloseWindow},
        {"teacher's end then close", TeacherEndThenClose},
        {"10098, the lobby closes inside", OtherLoginLobbyClosesInside},
        {"10098, then close", OtherLoginThenClose}};
    const QVector<std::tuple<const char *, const char *, int>> kinds{
        {"one-to-one", "six", 1}, {"one-to-six", "six", 2}, {"sixteen", "sixteen", 6}, {"large", "large", 7}};
    for (const auto &kind : kinds) {
        for (const auto &road : roads) {
            QTest::newRow(qPrintable(
                QStringLiteral("%1, %2").arg(QLatin1String(std::get<0>(kind)), QLatin1String(road.first))))
                << QString::fromLatin1(std::get<1>(kind)) << std::get<2>(kind) << road.second
                << (road.second == TeacherEndThenClose);
        }
    }
}

// Two classes in one window, each left by the same road and then closed as the lobby does: each
// announces itself once, records its exit attendance once before reporting its end once, and
// leaves the window disconnected.
void TestRoomShells::leaveRoads()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(int, road);
    QFETCH(bool, classOver);

    auto room = makeRoom(kind);
    QVector<EndReport> ends;
    // Connected once for both lessons. Inside the loop, the second lesson would have two
    // connections and each end would be reported twice.
    recordEnds(room.get(), &ends);
    // The window is closed from within its own signal here, so the leave starts while the other
    // login is still being handled. The close() after the switch then meets a closed window and
    // must not add a second report.
    if (road == OtherLoginLobbyClosesInside)
        connect(room.get(), &ClassRoomBase::sigOtherLogin, room.get(), [&room] { room->close(); });
    QStringList keysAsked;
    if (kind == QLatin1String("six"))
        keysAsked = QStringList{QStringLiteral("classroominfo"), QStringLiteral("starcount"),
                                QStringLiteral("Group")};
    else if (kind == QLatin1String("sixteen"))
        keysAsked = QStringList{QStringLiteral("classroominfo"), QStringLiteral("starcount"),
                                QStringLiteral("theme"), QStringLiteral("out_test")};
    else if (kind == QLatin1String("large"))
        // The layout; the server has none chosen, so the group layout asks for its room state.
        keysAsked = QStringList{QStringLiteral("screen"), QStringLiteral("classroominfo"),
                                QStringLiteral("out_test")};

    // The second lesson shows what the first left behind in the window. A class id kept from the
    // first, for example, would put class_id=125 in the exit request where 126 is expected.
    for (int lesson = 0; lesson < 2; ++lesson) {
        const int classId = kClassId + lesson;
        HttpInterFace::instance()->class_id = classId;
        HttpInterFace::instance()->mode = mode;
        m_api.clear();
        m_server.clearReceived();
        ends.clear();

        openClass(room.get());
        // The first ticks: the client announces itself and asks for the room state once.
        room->timer_out();
        room->timer_out();
        QTRY_COMPARE(m_server.receivedOfType(SocketMsgType::ClientReady).size(), 1);
        QTRY_COMPARE(sharedKeysAsked(), keysAsked);

        switch (road) {
        case Sure:
            QTest::mouseClick(room->findChild<QPushButton *>(QStringLiteral("ChatRoomOne_ClosedBtn")),
                              Qt::LeftButton);
            QTest::mouseClick(promptButton(room.get(), "MessageWidget_SureBtn"), Qt::LeftButton);
            break;
        case CancelThenSure:
            room->close_btn_clicked();
            QTest::mouseClick(promptButton(room.get(), "MessageWidget_CancelBtn"), Qt::LeftButton);
            QCOMPARE(ends.size(), 0);
            QVERIFY(room->serviceSignalsConnected());
            room->close_btn_clicked();
            QTest::mouseClick(promptButton(room.get(), "MessageWidget_SureBtn"), Qt::LeftButton);
            break;
        case CloseWindow:
            break;
        case TeacherEndThenClose:
            // Emitting the signal stands in for a message from the server. The class lets go of
            // its signals at once, but its end is reported only after the prompt has been
            // answered.
            emit SocketHandler::instance()->sigReceiveMessage(QStringLiteral("T9"),
                                                              QStringLiteral(R"({"domain":"class"})"));
            QVERIFY(!room->serviceSignalsConnected());
            QCOMPARE(ends.size(), 0);
            QTest::mouseClick(promptButton(room.get(), "MessageWidget_SureBtn"), Qt::LeftButton);
            QTRY_COMPARE(m_server.receivedOfType(SocketMsgType::LeaveRoom).size(), 1);
            break;
        case OtherLoginLobbyClosesInside:
        case OtherLoginThenClose:
            emit SocketHandler::instance()->sigMultispotLogin();
            break;
        }
        // On the CloseWindow road this is the leave itself. On the others it may find the class
        // already left, and the total must still be one report and one exit.
        room->close();

        QCOMPARE(ends.size(), 1);
        QCOMPARE(ends[0].classOver, classOver);
        QCOMPARE(ends[0].points, 0); // the shells' and a fresh tile's star count
        QCOMPARE(ends[0].exitsBefore, 1);
        QCOMPARE(m_api.requestsTo(kExitPath),
                 QStringList{QStringLiteral("class_id=%1&mode=%2").arg(classId).arg(mode)});
        QVERIFY(!room->serviceSignalsConnected());
        QVERIFY(!room->isClassActive());
        QVERIFY(!room->isVisible());
        QTRY_VERIFY(room->findChildren<MessageWidget *>().isEmpty());

        // A left class neither announces itself again nor reaches the room.
        room->timer_out();
        emit SocketHandler::instance()->sigMultispotLogin();
        room->teacher_end_class();
        room->sure_btn_clicked();
        // There is no event to wait for when nothing should happen, so 50 ms are given for a stray
        // frame or request to arrive before the counts are read again.
        QTest::qWait(50);
        QCOMPARE(m_server.receivedOfType(SocketMsgType::ClientReady).size(), 1);
        QCOMPARE(ends.size(), 1);
        QCOMPARE(exitCount(), 1);
    }
}

void TestRoomShells::teacherEndRemovesTheCourseware()
{
    HttpInterFace::instance()->mode = 1;
    const QString courseware = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                   .filePath(QStringLiteral("PPT"));
    QVERIFY(QDir().mkpath(courseware + QStringLiteral("/7")));

    ChatRoomSix room;
    openClass(&room);
    room.teacher_end_class();
    QVERIFY(!QDir(courseware).exists());
    room.close();
}

void TestRoomShells::otherLoginWhileTheLobbyClosesTheWindow()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    HttpInterFace::instance()->class_id = kClassId;
    HttpInterFace::instance()->mode = mode;

    auto room = makeRoom(kind);
    openClass(room.get());
    QVector<EndReport> ends;
    recordEnds(room.get(), &ends);
    // The lobby leaves and closes the small and sixteen-seat windows inside sigOtherLogin.
    connect(room.get(), &ClassRoomBase::sigOtherLogin, room.get(), [&room] { room->close(); });

    emit SocketHandler::instance()->sigMultispotLogin();
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends[0].classOver, false);
    QCOMPARE(exitCount(), 1);

    // The next class in the same window: closing it must still leave and report.
    m_api.clear();
    openClass(room.get());
    room->close();
    QCOMPARE(ends.size(), 2);
    QCOMPARE(ends[1].classOver, false);
    QCOMPARE(ends[1].exitsBefore, 1);
}

namespace {

// Counts the room messages that reach the window.
class CountingRoom : public RoomProbe<ChatRoomSix>
{
public:
    int messages = 0;

protected:
    void receive_rts_data(const QString &, const QString &) override { ++messages; }
};

} // namespace

// The count runs on over both lessons: 1 after the first, 2 after the second. A doubled connection
// would already give 2 in the first lesson, and one that outlived close() would raise the count
// between the classes.
void TestRoomShells::reusedWindowConnectsOnce()
{
    HttpInterFace::instance()->mode = 1;
    CountingRoom room;
    for (int lesson = 1; lesson <= 2; ++lesson) {
        openClass(&room);
        room.connectServiceSignals(); // a second call in the same class must not double up
        emit SocketHandler::instance()->sigReceiveMessage(QStringLiteral("1"), QStringLiteral("{}"));
        QCOMPARE(room.messages, lesson);
        room.close();
        // Between classes nothing reaches the window.
        emit SocketHandler::instance()->sigReceiveMessage(QStringLiteral("1"), QStringLiteral("{}"));
        QCOMPARE(room.messages, lesson);
    }
}

void TestRoomShells::reloginNotice()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    HttpInterFace::instance()->mode = mode;

    auto room = makeRoom(kind);
    openClass(room.get());
    QVERIFY(!room->chrome()->isReloginLabelVisible());
    emit SocketHandler::instance()->sigRelogin();
    QVERIFY(room->chrome()->isReloginLabelVisible());
    room->hideReloginLabel();
    QVERIFY(!room->chrome()->isReloginLabelVisible());

    // A leave hides a notice that is still up.
    emit SocketHandler::instance()->sigRelogin();
    room->close();
    QVERIFY(!room->chrome()->isReloginLabelVisible());
    // Between classes the window does not listen.
    emit SocketHandler::instance()->sigRelogin();
    QVERIFY(!room->chrome()->isReloginLabelVisible());
}

// Times are in seconds. 2065 - 2000 = 65 gives 01:05, and 3725 = 3600 + 2 * 60 + 5 gives 01:02:05,
// so hours appear once there are any. Before the start the clock keeps its three-part zero, while
// at the start exactly it changes to 00:00.
void TestRoomShells::classClock_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("serverTime");
    QTest::addColumn<int>("startTime");
    QTest::addColumn<QString>("text");

    for (const char *kind : {"six", "sixteen", "large"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::newRow(qPrintable(k + " before the start")) << k << 1000 << 2000 << "00:00:00";
        QTest::newRow(qPrintable(k + " at the start")) << k << 2000 << 2000 << "00:00";
        QTest::newRow(qPrintable(k + " minutes")) << k << 2065 << 2000 << "01:05";
        QTest::newRow(qPrintable(k + " hours")) << k << 2000 + 3725 << 2000 << "01:02:05";
    }
}

void TestRoomShells::classClock()
{
    QFETCH(QString, kind);
    QFETCH(int, serverTime);
    QFETCH(int, startTime);
    QFETCH(QString, text);

    auto room = makeRoom(kind);
    QCOMPARE(room->chrome()->clockText(), QStringLiteral("00:00:00"));
    room->startClassClock(serverTime, startTime);
    QCOMPARE(room->chrome()->clockText(), text);
}

// Starts two seconds early so that the hand-made ticks cross the start. At the exact start a tick
// still shows 00:00:00, unlike startClassClock, which gives 00:00 for equal times.
void TestRoomShells::classClockTicks()
{
    ChatRoomSixTeen room(96);
    room.startClassClock(1998, 2000);
    QCOMPARE(room.chrome()->clockText(), QStringLiteral("00:00:00"));
    room.timer_out(); // 1999
    QCOMPARE(room.chrome()->clockText(), QStringLiteral("00:00:00"));
    room.timer_out(); // 2000: the tick shows the start as not yet passed
    QCOMPARE(room.chrome()->clockText(), QStringLiteral("00:00:00"));
    room.timer_out(); // 2001
    QCOMPARE(room.chrome()->clockText(), QStringLiteral("00:01"));

    // The running clock ticks by itself once a second.
    QTRY_COMPARE_WITH_TIMEOUT(room.chrome()->clockText(), QStringLiteral("00:02"), TestWait);
    room.close();
}

// Calls the windows the way the lobby enters them and checks where their values come from: the dpi
// from the constructor, the lesson id from the argument of initBoardState, the class id from
// HttpInterFace. The large window calls initLocalSeat where the other two call joinChannel.
void TestRoomShells::entryCalls()
{
    HttpInterFace *data = HttpInterFace::instance();
    data->class_id = 77;
    data->swid = 4242;
    data->agora_token = QStringLiteral("token");
    data->channel = QStringLiteral("channel");

    ChatRoomSix six;
    six.connectServiceSignals();
    six.joinChannel();
    QVERIFY(six.initBoardState(9));
    QCOMPARE(six.lessonId(), 9);
    QCOMPARE(six.classId(), 77);

    ChatRoomSixTeen sixteen(120);
    QCOMPARE(sixteen.dpi(), 120);
    sixteen.connectServiceSignals();
    sixteen.joinChannel();
    QVERIFY(sixteen.initBoardState(10));
    QCOMPARE(sixteen.classId(), 77);

    ChatRoomLarge large(144);
    QCOMPARE(large.dpi(), 144);
    large.connectServiceSignals();
    large.initLocalSeat();
    QVERIFY(large.initBoardState(11));
    QCOMPARE(large.lessonId(), 11);

    // The class id is the one of the class being entered, not of the window's first class.
    data->class_id = 78;
    six.initBoardState(12);
    QCOMPARE(six.classId(), 78);

    for (ClassRoomBase *room : std::initializer_list<ClassRoomBase *>{&six, &sixteen, &large}) {
        QVERIFY(room->windowFlags() & Qt::FramelessWindowHint);
        room->close();
    }
}

// Only a JSON object is passed on; other text, an array and blank input all become {}. The first
// row goes in with paperId first and comes out with answers first, the sorted key order that
// QJsonObject gives.
void TestRoomShells::outTestAnswer_data()
{
    QTest::addColumn<QString>("pageData");
    QTest::addColumn<QString>("expectedData");

    QTest::newRow("object") << R"({"paperId":3,"answers":["A","C"]})"
                            << R"({"answers":["A","C"],"paperId":3})";
    QTest::newRow("quotes and markup") << R"({"text":"a \"b\" </script>"})"
                                       << R"({"text":"a \"b\" </script>"})";
    QTest::newRow("not json") << "paperId=3"
                              << "{}";
    QTest::newRow("array") << "[1,2]"
                           << "{}";
    QTest::newRow("empty") << ""
                           << "{}";
}

void TestRoomShells::outTestAnswer()
{
    QFETCH(QString, pageData);
    QFETCH(QString, expectedData);

    const QString message = OutTestAnswer::message(pageData);
    QCOMPARE(message, QStringLiteral(
                          R"({"command":"submit","content":{"data":%1},"domain":"out_test","domain_id":37})")
                          .arg(expectedData));

    // Both rooms hand it in without a connection standing (nothing is sent then) and go on.
    ChatRoomSixTeen sixteen(96);
    sixteen.submitOutTest(pageData);
    ChatRoomLarge large(96);
    large.submitOutTest(pageData);
}

QTEST_MAIN(TestRoomShells)
#include "tst_room_shells.moc"
