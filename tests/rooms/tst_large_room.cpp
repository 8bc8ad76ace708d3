#include "ApiRecorder.h"
#include "EngineCalls.h"
#include "LargeClassSetup.h"
#include "RoomSnapshot.h"
#include "SentFrames.h"

#include "activities/AnswerHintPageBigClass.h"
#include "activities/OptionWidgetBigClass.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "media/VideoWidgetLarge.h"
#include "platform/rtc/SimRtcEngine.h"
#include "rooms/RoomIds.h"
#include "rooms/large/ChatRoomLarge.h"
#include "tests/dispatch/PageScript.h"
#include "tests/rooms/RoomProbe.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/Scenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QWebEngineView>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

using agora::rtc::SimRtcEngine;

Q_DECLARE_METATYPE(RoomUser)

namespace {

const int kOwnId = 4242;
const int kOwnUserId = 5151;
// The class's teacher and the parent class's teacher, as in every sample class.
const int kTeacherId = 90;
const int kParentTeacherId = 91;
const QString kOwnChannel = QStringLiteral("ch-31");
const QString kParentChannel = QStringLiteral("parent-31");
const QString kVideo = QStringLiteral(R"({"screenmode":0,"teachermode":0})");
const QString kLarge = QStringLiteral(R"({"screenmode":1,"teachermode":0})");
const QString kGroup = QStringLiteral(R"({"screenmode":1,"teachermode":1})");
// A student the teacher called onto the board, and one on the stage tile.
const uid_t kOnBoard = 103;
const uid_t kOnStage = 104;

SimRtcEngine *engine()
{
    return SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
}

QStringList channelCalls()
{
    return EngineCalls::channelCalls(engine()->callLog());
}

bool videoShown(VideoWidget *tile)
{
    return !tile->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden();
}

bool likeBadgeShown(VideoWidget *tile)
{
    return !tile->findChild<QWidget *>(QStringLiteral("VideoWidget_LikeBadge"))->isHidden();
}

QString caption(VideoWidget *tile)
{
    return tile->findChild<QLabel *>(QStringLiteral("VideoWidget_Caption"))->text();
}

// A room message of the teacher side.
void told(const QString &domain, const QString &command, const QJsonObject &content = QJsonObject())
{
    QJsonObject message{{QStringLiteral("domain"), domain}, {QStringLiteral("command"), command}};
    if (!content.isEmpty())
        message.insert(QStringLiteral("content"), content);
    emit SocketHandler::instance()->sigReceiveMessage(
        QStringLiteral("T900"), QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

// The same with its content written as JSON text.
void teacherSends(const QString &domain, const QString &command, const QString &content)
{
    told(domain, command, QJsonDocument::fromJson(content.toUtf8()).object());
}

// The argument of the last call of that name that the page of the web application was handed,
// as a JSON object (empty when there was none).
QJsonObject lastCall(WebViewWidget *page, const QString &name)
{
    const QJsonArray calls = recordedCalls(page->view()->page());
    for (int i = calls.size() - 1; i >= 0; --i) {
        const QJsonObject call = calls.at(i).toObject();
        if (call.value(QStringLiteral("name")).toString() == name)
            return QJsonDocument::fromJson(
                       call.value(QStringLiteral("args")).toArray().at(0).toString().toUtf8())
                .object();
    }
    return QJsonObject();
}

// The answers that the statistics page shows last: the right answer, then the names.
QStringList shownAnswers(WebViewWidget *page)
{
    const QJsonObject results = lastCall(page, QStringLiteral("getAnserResult"));
    QStringList shown{results.value(QStringLiteral("rightAnswer")).toString()};
    const QJsonArray list = results.value(QStringLiteral("list")).toArray();
    for (const QJsonValue &answer : list)
        shown << answer.toObject().value(QStringLiteral("userName")).toString();
    return shown;
}

QRect inWindow(QWidget *widget, QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

const QStringList kGroupJoin{"leave",          "local picture",    "encoder",         "role 1",
                             "volume reports", "join token ch-31", "microphone muted"};
const QStringList kVideoJoin{"leave",         "remote 91 view",  "role 2", "join token-parent parent-31",
                             "local picture", "microphone muted"};
const QStringList kLargeJoin{"leave", "remote 91 view", "role 2", "join token-parent parent-31",
                             "local picture"};
// The seats go home: the student on the board is muted, the own microphone too, the stage emptied.
const QStringList kSeatsReset{"peer audio 103 muted", "microphone muted", "peer video 104 muted",
                              "remote 104 null"};

} // namespace

// The window with what the layouts change within reach.
class ProbeLarge : public RoomProbe<ChatRoomLarge>
{
public:
    ProbeLarge() : RoomProbe<ChatRoomLarge>(96) {}

    BoardArea *boardArea() const { return boardTools()->boardArea(); }
    using ChatRoomLarge::classroomPage;
    using ChatRoomLarge::first_Local_video_frame;
    using ChatRoomLarge::first_remote_video_frame_drawn;
    using ChatRoomLarge::handUpButton;
    using ChatRoomLarge::largeVideo;
    using ChatRoomLarge::m_uStageUid;
    using ChatRoomLarge::mainStack;
    using ChatRoomLarge::outTestButton;
    using ChatRoomLarge::ownPanel;
    using ChatRoomLarge::ownVideo;
    QLabel *scoreBadge() const { return rewards()->scoreBadge(); }
    using ChatRoomLarge::seat;
    QLabel *seatArea() const { return seats()->panel(); }
    using ChatRoomLarge::stageVideo;
    using ChatRoomLarge::teacherVideo;
    using ChatRoomLarge::timer_out;
    QPointer<OptionWidgetBigClass> &m_pThemedCard = cards()->card();
    QPointer<AnswerHintPageBigClass> &m_pThemedResult = cards()->result();
    // The stars on the own tile and in the own total.
    QPair<int, int> stars() const
    {
        return {ownVideo()->starCount(), rewards()->totals().total(OwnTotals::Stars)};
    }

    // What a lesson leaves that a layout may change: strokes on both boards with the courseware
    // up, a student on the board and one on the stage, the own tile on the board with its badges,
    // drawing allowed, the out-test button, the teacher tile's video, badge and caption.
    void dirty()
    {
        const QString stroke = QStringLiteral(
            R"({"domain":"draw","command":"polygon","domain_id":1,"uid":"T900","content":{"points":[[0.1,0.1],[0.2,0.2]],"color":1,"width":0.0035}})");
        BoardArea *area = boardArea();
        area->board()->applyDrawMessage(QStringLiteral("T900"), stroke);
        switchBoardPage(true);
        area->overlayBoard()->applyDrawMessage(QStringLiteral("T900"), stroke);
        setPenEnabled(true);
        StudentHeaderWidget *onBoard = seat(3);
        onBoard->setUid(kOnBoard);
        onBoard->setOccupied(true);
        onBoard->setParent(area->overlayBoard());
        onBoard->setOnStage(true);
        onBoard->setAudioOpen(true);
        onBoard->move(40, 40);
        onBoard->show();
        m_uStageUid = kOnStage;
        stageVideo()->setParent(area->overlayBoard());
        stageVideo()->setVoiceBadgeVisible(true);
        stageVideo()->show();
        ownVideo()->setParent(area->overlayBoard());
        ownVideo()->setVoiceBadgeVisible(true);
        ownVideo()->show();
        outTestButton()->show();
        teacherVideo()->setVideoVisible(true);
        teacherVideo()->setLikeBadgeVisible(true);
        teacherVideo()->setCaption(QStringLiteral("someone"));
    }

    bool seatsReset() const
    {
        StudentHeaderWidget *tile = seat(3);
        const bool home = tile->parentWidget() == seatArea() && !tile->isOnStage() && !tile->isAudioOpen() &&
                          tile->pos() == tile->homePosition();
        const bool own = ownVideo()->parentWidget() == ownPanel();
        const bool stage = stageVideo()->isHidden() && m_uStageUid == RoomIds::None;
        const bool pen = !penButton()->isEnabled() && !boardArea()->board()->drawEnabled();
        if (home != own || own != stage || stage != pen)
            qWarning() << "seats partly reset:" << home << own << stage << pen;
        return home && own && stage && pen;
    }
};

// The surfaces the engine may paint into, with the frames each got since the last look.
class Surfaces
{
public:
    explicit Surfaces(ProbeLarge *room)
    {
        add(QStringLiteral("own tile"), room->ownVideo()->imageVideo());
        add(QStringLiteral("teacher tile"), room->teacherVideo()->imageVideo());
        add(QStringLiteral("large video"), room->largeVideo()->videoFrame());
        add(QStringLiteral("inset"), room->largeVideo()->imageVideo());
    }

    // The surfaces fed during the next 600 ms, or until each awaited one has had a frame; frames of
    // pictures stopped before are not counted.
    QStringList fedWithin(const QStringList &awaited)
    {
        engine()->drain();
        for (auto &s : m_surfaces)
            *s.second = 0;
        QTest::qWait(600);
        (void)QTest::qWaitFor(
            [&] {
                const QStringList now = fed();
                return std::all_of(awaited.cbegin(), awaited.cend(),
                                   [&now](const QString &s) { return now.contains(s); });
            },
            10000);
        return fed();
    }

private:
    QStringList fed() const
    {
        QStringList names;
        for (const auto &s : m_surfaces) {
            if (*s.second > 0)
                names << s.first;
        }
        return names;
    }

    void add(const QString &name, ImageVideo *surface)
    {
        auto counter = std::make_shared<std::atomic<int>>(0);
        QObject::connect(
            surface, &ImageVideo::sigFrame, surface, [counter] { ++*counter; }, Qt::DirectConnection);
        m_surfaces.append({name, counter});
    }

    QVector<QPair<QString, std::shared_ptr<std::atomic<int>>>> m_surfaces;
};

class TestLargeRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void builtFromTheMetrics();
    void initLocalSeatJoinsNothing();
    void screenAskedOnceAClass();
    void layouts_data();
    void layouts();
    void valuesInARow_data();
    void valuesInARow();
    void refusedJoinIsLoggedAndTheNextWorks();
    void newClassStartsAsAFreshWindow();
    void reloginAsksForTheLayoutAgain();
    void faceCheckWhereThePictureGoes();
    void handUpCountdownLabel();
    void themedResultAfterTheQuestionsEnd_data();
    void themedResultAfterTheQuestionsEnd();
    void statisticsOfThemedQuestionsWithoutClose();
    void lotteryOfTheNextClass_data();
    void lotteryOfTheNextClass();

private:
    // What the lobby does when a class of mode 7 opens.
    void enter(ChatRoomLarge *room);
    ApiRecorder m_api;
    MessageServer m_server;
};

void TestLargeRoom::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_api.listen());
    HttpInterFace::instance()->setApiBase(m_api.baseUrl());
    AgoraRtcEngineInterface::instance()->initialize();
    // The class's teacher only in the class's own channel, the parent class's only in the parent's.
    engine()->addRemoteUser(kTeacherId, 0, -1, agora::rtc::USER_OFFLINE_QUIT, {kOwnChannel});
    engine()->addRemoteUser(kParentTeacherId, 0, -1, agora::rtc::USER_OFFLINE_QUIT, {kParentChannel});
    engine()->setRemoteVideoFormat(kParentTeacherId, 320, 240, 15);
    QVERIFY(m_server.listen());
    SocketHandler::instance()->setIntervals(10000, 200);
    // The web application whose pages the room shows.
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    QVERIFY(LocalWebApp::restore());
    // The lobby logs in whenever the connection stands.
    connect(SocketHandler::instance(), &SocketHandler::sigLoginSuccess, this, [] {
        SocketHandler::instance()->sendLogin(QString::number(kOwnUserId), QStringLiteral("3"),
                                             QStringLiteral("Mia"), QString(), QString::number(kOwnId),
                                             QStringLiteral("tok"));
    });
}

void TestLargeRoom::init()
{
    LargeClassSetup::classData();
    HttpInterFace *data = HttpInterFace::instance();
    data->enterRoomUsers = {RoomUser{11, 1, 0, QStringLiteral("A")}, RoomUser{12, 2, 0, QStringLiteral("B")},
                            RoomUser{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")}};
    data->users = data->enterRoomUsers;
    engine()->setJoinResult(0);
    m_server.setScenario(Scenario());
    m_api.clear();
    m_server.clearReceived();
    engine()->clearCallLog();
}

void TestLargeRoom::enter(ChatRoomLarge *room)
{
    SocketHandler *socket = SocketHandler::instance();
    if (!socket->isConnectedFlag()) {
        QSignalSpy created(socket, &SocketHandler::sigCreatConf);
        socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
        QTRY_COMPARE(created.size(), 1);
    }
    room->connectServiceSignals();
    room->initLocalSeat();
    room->initBoardState(8);
    // The class clock is left still: the tests give its ticks themselves.
    room->show();
}

// Every control where the seat rooms' metrics put it for the large class, on the two pages of the
// main stack under the title bar. CTest runs this also on desktops of other sizes.
void TestLargeRoom::builtFromTheMetrics()
{
    ProbeLarge room;
    room.show();
    const SeatRoomMetrics &m = room.metrics();
    QCOMPARE(m.room, SeatRoomMetrics::Room::LargeClass);
    QCOMPARE(room.geometry().size(), QSize(m.deskWidth, m.deskHeight));

    // The design frame and the sizes worked out from it, for the desktops the tests run on.
    struct Desk
    {
        QSize desk;
        int frameHeight, top;
        double scaleX, scaleY;
        int boardWidth, boardHeight, seatAreaWidth;
        bool capped;
    };
    const QVector<Desk> desks{{{1366, 728}, 728, 0, 1.0, 1.0, 786, 590, 257, false},
                              {{1920, 1080}, 1023, 28, 1.4056, 1.4052, 1124, 843, 368, false},
                              {{2560, 1080}, 1080, 0, 1.8741, 1.4835, 1188, 891, 389, true},
                              {{960, 540}, 511, 14, 0.7028, 0.7019, 541, 406, 177, false}};
    for (const Desk &d : desks) {
        if (d.desk != QSize(m.deskWidth, m.deskHeight))
            continue;
        QCOMPARE(m.area.height, d.frameHeight);
        QCOMPARE(m.area.top, d.top);
        QVERIFY(qAbs(m.area.scaleX - d.scaleX) < 0.0001);
        QVERIFY(qAbs(m.area.scaleY - d.scaleY) < 0.0001);
        QCOMPARE(QSize(m.boardWidth, m.boardHeight), QSize(d.boardWidth, d.boardHeight));
        QCOMPARE(m.seatAreaWidth, d.seatAreaWidth);
        QCOMPARE(m.sideCapped, d.capped);
    }

    // The main stack covers the window; the title bar lies over it.
    QCOMPARE(room.mainStack()->geometry(), QRect(0, 0, m.deskWidth, m.deskHeight));
    QCOMPARE(room.mainStack()->currentWidget(), room.classroomPage());
    QCOMPARE(room.mainStack()->widget(ScreenLayout::LargeVideoPage),
             static_cast<QWidget *>(room.largeVideo()));
    QCOMPARE(room.largeVideo()->size(), QSize(m.deskWidth, m.deskHeight));
    QWidget *title = room.findChild<QWidget *>(QStringLiteral("ChatRoomOne_TitleBar"));
    QVERIFY(room.children().indexOf(title) > room.children().indexOf(room.mainStack()));
    QCOMPARE(inWindow(title, &room), m.titleBar);

    const auto named = [&room](const char *name) {
        return room.findChild<QWidget *>(QString::fromLatin1(name));
    };
    const QVector<QPair<QString, QWidget *>> places{
        {QStringLiteral("clock"), named("ChatRoomOne_ClockLabel")},
        {QStringLiteral("reward strip"), named("ChatRoomOne_NoticeBar")},
        {QStringLiteral("score badge"), room.scoreBadge()},
        {QStringLiteral("board"), room.boardArea()->stack()},
        {QStringLiteral("teacher tile"), room.teacherVideo()},
        {QStringLiteral("own panel"), room.ownPanel()},
        {QStringLiteral("own tile"), room.ownVideo()},
        {QStringLiteral("hand-up button"), named("ChatRoomSixTeen_HandUpBtn")},
        {QStringLiteral("pen button"), named("ChatRoomOne_PenBtn")},
        {QStringLiteral("undo button"), named("ChatRoomOne_RevocationBtn")},
        {QStringLiteral("seat area"), room.seatArea()},
        {QStringLiteral("audio button"), named("ChatRoomSizTeen_ControlOtherAudio")},
        {QStringLiteral("out-test button"), room.outTestButton()},
        {QStringLiteral("notice"), room.hintLabel()},
    };
    QHash<QString, QRect> expected;
    for (const auto &control : m.controls())
        expected.insert(control.first, control.second);
    const QRect desk(0, 0, m.deskWidth, m.deskHeight);
    for (const auto &place : places) {
        QVERIFY2(place.second, qPrintable(place.first));
        QCOMPARE(inWindow(place.second, &room), expected.value(place.first));
        QVERIFY2(desk.contains(inWindow(place.second, &room)), qPrintable(place.first));
        // What belongs to the classroom page goes with it when the large video shows; the window's
        // own controls stay.
        const bool onWindow = place.second == room.outTestButton() || place.second == room.hintLabel();
        QCOMPARE(room.classroomPage()->isAncestorOf(place.second), !onWindow);
    }
    QVERIFY(room.classroomPage()->isAncestorOf(room.boardArea()->overlayBoard()));
    for (int i = 0; i < SeatRoomMetrics::SeatCount; ++i) {
        StudentHeaderWidget *seat = room.seat(i);
        QVERIFY(seat->isHidden());
        QCOMPARE(seat->pos(), m.seatPlace[size_t(i)]);
        QCOMPARE(seat->homePosition(), m.seatHome[size_t(i)]);
        QCOMPARE(seat->size(), m.seatSize);
        QVERIFY(desk.contains(inWindow(seat, &room)));
    }
    QCOMPARE(room.responder()->size(), m.responderSize());
    QCOMPARE(room.boardArea()->board()->size(), m.boardViewSize());
    QCOMPARE(room.boardArea()->coursewareView()->size(), m.pageSize());
    QVERIFY(room.outTestButton()->isHidden());
    QVERIFY(room.boardArea()->overlayBoard()->isHidden());
    QVERIFY(!likeBadgeShown(room.teacherVideo()));
    QCOMPARE(room.screenState(), ScreenLayout::State());
    room.close();
}

// The lobby's set-up prepares the own picture and seat; the channel waits for the layout.
void TestLargeRoom::initLocalSeatJoinsNothing()
{
    ProbeLarge room;
    engine()->clearCallLog();
    room.connectServiceSignals();
    room.initLocalSeat();
    QCOMPARE(channelCalls(), (QStringList{"local picture", "microphone muted"}));
    QVERIFY(!engine()->isInChannel());
    QCOMPARE(caption(room.teacherVideo()), QStringLiteral("Ms Lee"));
    // The roster's number with the name, on the own tile and the own seat.
    QCOMPARE(room.ownVideo()->name(), QStringLiteral("3 Mia"));
    QCOMPARE(room.seat(0)->name(), QStringLiteral("3 Mia"));
    QVERIFY(room.seat(0)->isOnline() && !room.seat(0)->isHidden() && !room.seat(0)->isAudioOpen());
    QCOMPARE(room.seat(0)->uid(), uid_t(kOwnId));
    QCOMPARE(room.seatBook().memberAt(0), uid_t(kOwnId));
    QTest::qWait(300);
    QVERIFY(!engine()->isInChannel());
    room.close();
}

// The first tick asks for the layout and announces the client; later ticks ask nothing; the next
// class asks again.
void TestLargeRoom::screenAskedOnceAClass()
{
    ProbeLarge room;
    for (int lesson = 0; lesson < 2; ++lesson) {
        m_server.clearReceived();
        enter(&room);
        room.timer_out();
        room.timer_out();
        room.timer_out();
        QTRY_COMPARE(m_server.receivedOfType(SocketMsgType::ClientReady).size(), 1);
        // The layout's answer handled, and everything the room asked with it arrived.
        QVERIFY(connectionSettled(m_server));
        QStringList asked;
        for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::GetShareContent))
            asked << frame.entryText(0) + QLatin1Char('/') + frame.entryText(1);
        // No layout chosen yet on the server: the group layout asks for its room state.
        QCOMPARE(asked, (QStringList{"screen/1", "classroominfo/1", "out_test/1"}));
        // The layout is asked for before the client announces itself.
        QVector<qint16> order;
        for (const MessageServer::Received &r : m_server.received())
            order << r.frame.type;
        QVERIFY(order.indexOf(qint16(SocketMsgType::GetShareContent)) <
                order.indexOf(qint16(SocketMsgType::ClientReady)));
        QCOMPARE(room.layoutNumber(), int(ScreenLayout::GroupLayout));
        room.close();
    }
}

void TestLargeRoom::layouts_data()
{
    QTest::addColumn<QStringList>("before"); // fetched values applied first
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QVector<int>>("state"); // screen mode, teacher mode, layout, page
    QTest::addColumn<bool>("overlay");       // the overlay board over the courseware shown
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("seatsReset");
    QTest::addColumn<bool>("outTest");
    QTest::addColumn<bool>("likeBadge");
    QTest::addColumn<bool>("teacherVideo");
    QTest::addColumn<QString>("teacherCaption");

    const QStringList none;
    const QStringList groupAsks{"classroominfo", "out_test"};
    const QVector<int> fresh{0, 0, 0, 0};
    for (const bool live : {false, true}) {
        const auto row = [live](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(live ? "live" : "fetched", name)));
        };
        // No layout chosen yet: the group layout on the boards as they are, with the group pair.
        row("empty") << none << "" << kGroupJoin << QVector<int>{1, 1, 2, 0} << true << groupAsks << false
                     << false << true << false << false << "Ms Lee";
        row("video") << none << kVideo << kSeatsReset + kVideoJoin << QVector<int>{0, 0, 0, 1} << false
                     << none << true << true << false << true << true << "someone";
        row("large class") << none << kLarge << kLargeJoin << QVector<int>{1, 0, 1, 0} << true
                           << QStringList{"largeclassroominfo"} << true << false << true << true << true
                           << "Mr Park";
        row("group") << none << kGroup << kGroupJoin << QVector<int>{1, 1, 2, 0} << true << groupAsks << true
                     << false << true << false << false << "Ms Lee";
        // Any other pair: the modes are stored; the seats go home when the screen mode is not 1.
        row("teacher mode 1, screen mode 0")
            << none << R"({"screenmode":0,"teachermode":1})" << kSeatsReset << QVector<int>{0, 1, 0, 0}
            << false << none << false << true << true << true << true << "someone";
        row("screen mode 2") << none << R"({"screenmode":2,"teachermode":0})" << kSeatsReset
                             << QVector<int>{2, 0, 0, 0} << false << none << false << true << true << true
                             << true << "someone";
        row("teacher mode 2 in the large-class layout")
            << QStringList{kLarge} << R"({"screenmode":1,"teachermode":2})" << none
            << QVector<int>{1, 2, 1, 0} << true << none << false << false << true << true << true
            << "someone";
        // The same value again runs the whole switch again.
        row("group twice") << QStringList{kGroup} << kGroup << kGroupJoin << QVector<int>{1, 1, 2, 0} << true
                           << groupAsks << true << false << true << false << false << "Ms Lee";
        row("video twice") << QStringList{kVideo} << kVideo << kSeatsReset + kVideoJoin
                           << QVector<int>{0, 0, 0, 1} << false << none << true << true << false << true
                           << true << "someone";
        // Nothing that is no JSON object changes anything.
        row("not JSON") << QStringList{kLarge} << "screenmode=0" << none << QVector<int>{1, 0, 1, 0} << true
                        << none << false << false << true << true << true << "someone";
        row("array") << none << "[]" << none << fresh << true << none << false << false << true << true
                     << true << "someone";
        row("a JSON text") << none << R"("video")" << none << fresh << true << none << false << false << true
                           << true << true << "someone";
        // Numbers written as texts are no numbers: both modes read 0, the video layout.
        row("numbers as texts") << none << R"({"screenmode":"1","teachermode":"1"})"
                                << kSeatsReset + kVideoJoin << QVector<int>{0, 0, 0, 1} << false << none
                                << true << true << false << true << true << "someone";
    }
}

// One "screen" value after a lesson left its marks: the engine's calls in order, the stored modes,
// the page, the boards, the seats, the requests and the teacher tile.
void TestLargeRoom::layouts()
{
    QFETCH(QStringList, before);
    QFETCH(QString, screen);
    QFETCH(QStringList, calls);
    QFETCH(QVector<int>, state);
    QFETCH(bool, overlay);
    QFETCH(QStringList, asked);
    QFETCH(bool, cleared);
    QFETCH(bool, seatsReset);
    QFETCH(bool, outTest);
    QFETCH(bool, likeBadge);
    QFETCH(bool, teacherVideo);
    QFETCH(QString, teacherCaption);
    const bool live = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("live"));

    ProbeLarge room;
    enter(&room);
    SocketHandler *socket = SocketHandler::instance();
    for (const QString &value : before)
        emit socket->sigGetShareContent(QStringLiteral("screen"), QStringLiteral("1"), value);
    room.dirty();
    QVERIFY(!room.seatsReset());
    RoomSnapshot::settle();
    // The requests of the values before have reached the server, and their answers the room.
    QVERIFY(connectionSettled(m_server));
    engine()->clearCallLog();
    m_server.clearReceived();

    if (live)
        emit socket->sigUpdateShareContent(QStringLiteral("T900"), QStringLiteral("screen"),
                                           QStringLiteral("1"), screen);
    else
        emit socket->sigGetShareContent(QStringLiteral("screen"), QStringLiteral("1"), screen);

    QCOMPARE(channelCalls(), calls);
    const ScreenLayout::State s = room.screenState();
    QCOMPARE((QVector<int>{s.screenMode, s.teacherMode, s.layout, s.page}), state);
    QCOMPARE(room.screenMode(), state[0]);
    QCOMPARE(room.teacherMode(), state[1]);
    QCOMPARE(room.layoutNumber(), state[2]);
    QCOMPARE(room.mainStack()->currentIndex(), state[3]);
    QCOMPARE(room.boardArea()->overlayBoard()->isVisibleTo(room.classroomPage()), overlay);
    QCOMPARE(room.boardArea()->board()->pages().isEmpty(), cleared);
    QCOMPARE(room.boardArea()->overlayBoard()->pages().isEmpty(), cleared);
    QCOMPARE(room.seatsReset(), seatsReset);
    QCOMPARE(!room.outTestButton()->isHidden(), outTest);
    QCOMPARE(likeBadgeShown(room.teacherVideo()), likeBadge);
    QCOMPARE(videoShown(room.teacherVideo()), teacherVideo);
    QCOMPARE(caption(room.teacherVideo()), teacherCaption);
    // The title bar over the page shown.
    QWidget *title = room.findChild<QWidget *>(QStringLiteral("ChatRoomOne_TitleBar"));
    QVERIFY(room.children().indexOf(title) > room.children().indexOf(room.mainStack()));

    QStringList expectedFrames;
    for (const QString &key : asked)
        expectedFrames << key + QStringLiteral("/1");
    QVERIFY(connectionSettled(m_server));
    QStringList frames;
    for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::GetShareContent))
        frames << frame.entryText(0) + QLatin1Char('/') + frame.entryText(1);
    QCOMPARE(frames, expectedFrames);
    room.close();
}

void TestLargeRoom::valuesInARow_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("microphoneOpen");    // the teacher opened it before the first value
    QTest::addColumn<QList<QStringList>>("fed"); // the surfaces fed after each value
    QTest::addColumn<QStringList>("lastCalls");

    const QStringList group{"own tile", "teacher tile"};
    const QStringList video{"large video", "inset"};
    const QStringList large{"own tile", "teacher tile"};
    QTest::newRow("start, video, large class")
        << QStringList{"", kVideo, kLarge} << false << QList<QStringList>{group, video, large} << kLargeJoin;
    QTest::newRow("start, large class")
        << QStringList{"", kLarge} << false << QList<QStringList>{group, large} << kLargeJoin;
    // The group join mutes the microphone the teacher had opened; the large-class join leaves it.
    QTest::newRow("group with the microphone open, large class, group")
        << QStringList{kGroup, kLarge, kGroup} << true << QList<QStringList>{group, large, group}
        << kGroupJoin + QStringList{"remote 90 view"};
    QTest::newRow("large class, video, group, large class")
        << QStringList{kLarge, kVideo, kGroup, kLarge} << false
        << QList<QStringList>{large, video, group, large} << kLargeJoin;
}

// Layout after layout in one class: which surface each teacher's and the own pictures reach (the
// class's teacher only in the own channel, the parent class's only in the parent one), the
// microphone, and the channel the engine is in.
void TestLargeRoom::valuesInARow()
{
    QFETCH(QStringList, values);
    QFETCH(bool, microphoneOpen);
    QFETCH(QList<QStringList>, fed);
    QFETCH(QStringList, lastCalls);

    ProbeLarge room;
    enter(&room);
    Surfaces surfaces(&room);
    SocketHandler *socket = SocketHandler::instance();
    for (int i = 0; i < values.size(); ++i) {
        const QVariant microphoneBefore = engine()->parameters().value(QStringLiteral("rtc.audio.mute_me"));
        engine()->clearCallLog();
        emit socket->sigUpdateShareContent(QStringLiteral("T900"), QStringLiteral("screen"),
                                           QStringLiteral("1"), values[i]);
        if (i == 0 && microphoneOpen) {
            room.setAllSeatsAudio(true);
            QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.audio.mute_me")), QVariant(false));
        }
        // Every layout mutes the microphone but the large class's, which keeps it as it was.
        if (i > 0 || !microphoneOpen)
            QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.audio.mute_me")),
                     values[i] == kLarge ? microphoneBefore : QVariant(true));
        const bool parent = values[i] == kVideo || values[i] == kLarge;
        QTRY_COMPARE(engine()->channelId(), parent ? kParentChannel : kOwnChannel);
        // The teacher's first picture as the engine reports it.
        room.first_remote_video_frame_drawn(parent ? kParentTeacherId : kTeacherId, 320, 240, 0);
        QCOMPARE(surfaces.fedWithin(fed[i]), fed[i]);
        const bool classroom = values[i] != kVideo;
        QCOMPARE(room.mainStack()->currentIndex(), classroom ? 0 : 1);
        if (classroom) {
            // Seen where it is fed.
            QVERIFY(room.ownVideo()->isVisible());
            QVERIFY(videoShown(room.teacherVideo()));
        }
    }
    QCOMPARE(channelCalls(), lastCalls);
    room.close();
}

// A join the engine refuses is logged; the class goes on and the next value joins.
void TestLargeRoom::refusedJoinIsLoggedAndTheNextWorks()
{
    ProbeLarge room;
    enter(&room);
    SocketHandler *socket = SocketHandler::instance();
    for (const QString &value : {kVideo, kLarge, kGroup}) {
        engine()->setJoinResult(-2);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^join\\w*:\\s+-2$")));
        emit socket->sigUpdateShareContent(QStringLiteral("T900"), QStringLiteral("screen"),
                                           QStringLiteral("1"), value);
        QVERIFY(!engine()->isInChannel());
        engine()->setJoinResult(0);
        emit socket->sigUpdateShareContent(QStringLiteral("T900"), QStringLiteral("screen"),
                                           QStringLiteral("1"), value);
        QTRY_VERIFY(engine()->isInChannel());
        QCOMPARE(engine()->channelId(), value == kGroup ? kOwnChannel : kParentChannel);
    }
    room.close();
}

// A class left in the video layout with a student on the board: the next class in the same window
// starts on the classroom page with no layout chosen, no badge and no names of the last class, as a
// fresh window does, and its own first value decides again.
void TestLargeRoom::newClassStartsAsAFreshWindow()
{
    auto used = std::make_unique<ProbeLarge>();
    enter(used.get());
    SocketHandler *socket = SocketHandler::instance();
    emit socket->sigGetShareContent(QStringLiteral("screen"), QStringLiteral("1"), kLarge);
    used->dirty();
    emit socket->sigUpdateShareContent(QStringLiteral("T900"), QStringLiteral("screen"), QStringLiteral("1"),
                                       kVideo);
    QCOMPARE(used->mainStack()->currentIndex(), 1);
    used->dirty();
    used->close();
    // As the lobby does at a class's end.
    AgoraRtcEngineInterface::instance()->exitChannel();
    RoomSnapshot::settle();

    enter(used.get());
    ProbeLarge fresh;
    enter(&fresh);
    RoomSnapshot::settle();
    QCOMPARE(used->screenState(), ScreenLayout::State());
    QCOMPARE(used->mainStack()->currentIndex(), 0);
    const QStringList left = RoomSnapshot::widgets(used.get());
    const QStringList expected = RoomSnapshot::widgets(&fresh);
    for (int i = 0; i < qMax(left.size(), expected.size()); ++i) {
        if (left.value(i) != expected.value(i))
            qWarning().noquote() << "differs:\n  " << left.value(i) << "\n  " << expected.value(i);
    }
    QCOMPARE(left, expected);
    fresh.close();

    // The new class's first value: the group layout from the classroom page.
    engine()->clearCallLog();
    emit socket->sigGetShareContent(QStringLiteral("screen"), QStringLiteral("1"), QString());
    QCOMPARE(channelCalls(), kGroupJoin);
    QCOMPARE(used->layoutNumber(), int(ScreenLayout::GroupLayout));
    used->close();
}

// The connection to the message server drops in the middle of a lesson while the teacher side
// changes the layout: once the login is accepted again the room asks for "screen" and follows.
void TestLargeRoom::reloginAsksForTheLayoutAgain()
{
    ProbeLarge room;
    enter(&room);
    SocketHandler *socket = SocketHandler::instance();
    emit socket->sigGetShareContent(QStringLiteral("screen"), QStringLiteral("1"), kGroup);
    QCOMPARE(engine()->channelId(), kOwnChannel);

    // The teacher side switched to the large-class layout meanwhile.
    Scenario scenario;
    QString error;
    QVERIFY2(Scenario::parse(QStringLiteral(R"({"share":{"screen":{"kind":"1","content":%1}},"steps":[]})")
                                 .arg(kLarge)
                                 .toUtf8(),
                             &scenario, &error),
             qPrintable(error));
    m_server.setScenario(scenario);
    m_server.clearReceived();
    QSignalSpy relogin(socket, &SocketHandler::sigRelogin);
    for (int id : m_server.sessionIds())
        m_server.closeSession(id);
    QTRY_VERIFY_WITH_TIMEOUT(!relogin.isEmpty(), TestWait);
    QVERIFY(room.chrome()->isReloginLabelVisible());
    QTRY_COMPARE_WITH_TIMEOUT(room.layoutNumber(), int(ScreenLayout::LargeClassLayout), TestWait);
    QCOMPARE(engine()->channelId(), kParentChannel);
    // What the layout asks for (the member list that comes with the new login asks for the counts).
    // The second request leaves once the first one's answer has set the layout: it may still be on
    // its way to the server.
    const auto asked = [this] {
        const QStringList counts{"starcount", "likecount", "header", "scorecount", "answersequence"};
        QStringList keys;
        for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::GetShareContent)) {
            if (!counts.contains(frame.entryText(0)))
                keys << frame.entryText(0);
        }
        return keys;
    };
    QTRY_COMPARE_WITH_TIMEOUT(asked(), (QStringList{"screen", "largeclassroominfo"}), TestWait);
    room.close();
}

// The face check judges the picture the own camera sends: in the video layout the camera goes to
// the large video's inset, so the check looks there (with the misses counted so far), and back on
// the own tile in the other layouts.
void TestLargeRoom::faceCheckWhereThePictureGoes()
{
    ProbeLarge room;
    enter(&room);
    Surfaces surfaces(&room);
    ImageVideo *own = room.ownVideo()->imageVideo();
    ImageVideo *inset = room.largeVideo()->imageVideo();
    room.applyScreen(kVideo, false);
    room.first_Local_video_frame(320, 240, 5);
    QVERIFY(inset->isFaceCheckRunning());
    QVERIFY(!own->isFaceCheckRunning());
    QVERIFY(surfaces.fedWithin({QStringLiteral("inset")}).contains(QStringLiteral("inset")));
    inset->setMissCount(1);

    room.applyScreen(kLarge, true);
    QVERIFY(own->isFaceCheckRunning());
    QVERIFY(!inset->isFaceCheckRunning());
    QCOMPARE(own->missCount(), 1);
    QVERIFY(surfaces.fedWithin({QStringLiteral("own tile")}).contains(QStringLiteral("own tile")));

    room.applyScreen(kVideo, true);
    QVERIFY(inset->isFaceCheckRunning());
    QVERIFY(!own->isFaceCheckRunning());
    room.applyScreen(kGroup, true);
    QVERIFY(own->isFaceCheckRunning());
    QVERIFY(!inset->isFaceCheckRunning());
    room.close();
}

// The large room's own count-down over the raised hand: white figures on a dark disc.
void TestLargeRoom::handUpCountdownLabel()
{
    ProbeLarge room;
    enter(&room);
    QPushButton *button = room.handUpButton();
    button->click();
    auto *label = button->findChild<QLabel *>(QStringLiteral("ChatRoomSixTeen_HandUpLabel"));
    QVERIFY(label);
    QCOMPARE(
        label->styleSheet(),
        QStringLiteral("QLabel {color: #FFFFFF;border:none;border-radius:%1;background: rgb(0,0,0,70%);}")
            .arg(button->width() / 2));
    QCOMPARE(label->geometry(), QRect(QPoint(0, 0), button->size()));
    QCOMPARE(label->text(), QStringLiteral("60s"));
    QVERIFY(!button->isEnabled());
    room.close();
}

void TestLargeRoom::themedResultAfterTheQuestionsEnd_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("ending"); // the teacher's command that ends the question
    // "at once": while the result page shows; "after": once it has closed by itself; "class ends"
    // and "window goes": the class ends, or the window goes, while the result page's time runs.
    QTest::addColumn<QString>("when");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("stars");

    QTest::newRow("orb ended at once, video") << kVideo << "orb"
                                              << "end"
                                              << "at once" << true << 1;
    QTest::newRow("yoka closed at once, board") << kLarge << "yoka"
                                                << "close"
                                                << "at once" << true << 1;
    QTest::newRow("themed i-clicker ended at once, board") << kLarge << "i-clicker"
                                                           << "end"
                                                           << "at once" << true << 1;
    QTest::newRow("themed i-clicker closed at once, video") << kVideo << "i-clicker"
                                                            << "close"
                                                            << "at once" << true << 1;
    QTest::newRow("wrong yoka ended at once, board") << kLarge << "yoka"
                                                     << "end"
                                                     << "at once" << false << 0;
    QTest::newRow("orb ended after the result, video") << kVideo << "orb"
                                                       << "end"
                                                       << "after" << true << 1;
    QTest::newRow("yoka closed after the result, board") << kLarge << "yoka"
                                                         << "close"
                                                         << "after" << true << 1;
    QTest::newRow("class ends before the result's time, board") << kLarge << "yoka"
                                                                << "end"
                                                                << "class ends" << true << 0;
    QTest::newRow("window goes before the result's time, video") << kVideo << "orb"
                                                                 << "close"
                                                                 << "window goes" << true << 0;
}

// A themed card's result page closes by itself 2 s after the answer and then gives the star of a
// right answer. The teacher's end or close of the question within those 2 s hides the page but
// leaves its time running, so the star still comes, once; after those 2 s the end finds the star
// given and gives none more. A class that ends first takes the page without its result.
void TestLargeRoom::themedResultAfterTheQuestionsEnd()
{
    QFETCH(QString, screen);
    QFETCH(QString, domain);
    QFETCH(QString, ending);
    QFETCH(QString, when);
    QFETCH(bool, right);
    QFETCH(int, stars);

    auto room = std::make_unique<ProbeLarge>();
    enter(room.get());
    emit SocketHandler::instance()->sigGetShareContent(QStringLiteral("screen"), QStringLiteral("1"), screen);
    QCOMPARE(room->teacherMode(), 0);
    told(domain, domain == QLatin1String("i-clicker") ? QStringLiteral("open") : QStringLiteral("start"),
         QJsonObject{{QStringLiteral("optioncount"), 4},
                     {QStringLiteral("rightanswer"), QStringLiteral("B")}});
    QVERIFY(room->m_pThemedCard);
    const QString own =
        QStringLiteral(
            R"({"domain":"%1","command":"submit","content":{"userAnswer":"%2","icon":"1","time":3,"userName":"Mia","userId":"5151"}})")
            .arg(domain, right ? QStringLiteral("B") : QStringLiteral("C"));
    emit room->m_pThemedCard->sigOwerAnswer(right, QStringLiteral("B"), own);
    QPointer<AnswerHintPageBigClass> page = room->m_pThemedResult;
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QVERIFY(page->isCloseTimerActive());
    QSignalSpy pageClosed(page.data(), &AnswerHintPageBigClass::sigClose);
    QCOMPARE(room->stars(), qMakePair(0, 0));

    if (when == QLatin1String("after")) {
        // The page's own time is up: the star.
        QVERIFY(pageClosed.wait(TestWait));
        QCOMPARE(room->stars(), qMakePair(stars, stars));
        told(domain, ending);
    } else {
        // No event is handled between the answer and the end: the page's time has not run out.
        told(domain, ending);
        QVERIFY(!room->m_pThemedResult);
        QVERIFY(page && !page->isVisible());
        QCOMPARE(room->stars(), qMakePair(0, 0));
        if (when == QLatin1String("class ends")) {
            room->close();
            QTRY_VERIFY(page.isNull());
            QCOMPARE(room->stars(), qMakePair(0, 0));
            return;
        }
        if (when == QLatin1String("window goes")) {
            room->close();
            room.reset();
            QVERIFY(page.isNull());
            return;
        }
        QVERIFY(pageClosed.wait(TestWait));
    }
    QCOMPARE(pageClosed.size(), 1);
    QTRY_VERIFY(page.isNull());
    QCOMPARE(room->stars(), qMakePair(stars, stars));
    room->close();
}

// Themed questions one after another, of one kind and another, with no close between: at each
// question's end the statistics page of its kind shows that question's right answers, and a
// classmate's right answer that comes after the end reaches the page too.
void TestLargeRoom::statisticsOfThemedQuestionsWithoutClose()
{
    ProbeLarge room;
    enter(&room);
    WebViewWidget *page = room.answerPage();
    struct Question
    {
        QString domain, open, page, rightAnswer, before, late;
    };
    const QList<Question> questions{{"orb", "start", "#/answerStatistics?type=wbdr", "B", "Ann", "Bo"},
                                    {"yoka", "start", "#/answerStatistics?type=xyzd", "C", "Kim", "Zed"},
                                    {"i-clicker", "open", "#/answerStatistics", "D", "Lee", "Max"},
                                    {"orb", "start", "#/answerStatistics?type=wbdr", "A", "Ona", "Pia"},
                                    {"orb", "start", "#/answerStatistics?type=wbdr", "C", "Rui", "Sam"}};
    const QString answer =
        QStringLiteral(R"({"userAnswer":"%1","icon":"2","time":3,"userName":"%2","userId":"%3"})");
    int userId = 10;
    for (const Question &q : questions) {
        teacherSends(q.domain, q.open,
                     QStringLiteral(R"({"optioncount":4,"rightanswer":"%1"})").arg(q.rightAnswer));
        teacherSends(q.domain, "submit", answer.arg(q.rightAnswer, q.before).arg(++userId));
        teacherSends(q.domain, "end", "{}");
        QVERIFY(!page->isHidden());
        QTRY_VERIFY2_WITH_TIMEOUT(page->view()->url().toString().endsWith(q.page),
                                  qPrintable(page->view()->url().toString()), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(shownAnswers(page), QStringList({q.rightAnswer, q.before}), 20000);
        // A classmate's answer that the server relays after the question's end.
        teacherSends(q.domain, "submit", answer.arg(q.rightAnswer, q.late).arg(++userId));
        QTRY_COMPARE_WITH_TIMEOUT(shownAnswers(page), QStringList({q.rightAnswer, q.before, q.late}), 20000);
    }
    room.close();
}

void TestLargeRoom::lotteryOfTheNextClass_data()
{
    // When the student leaves: ms after the lottery page began to load (-1: at once).
    QTest::addColumn<int>("ms");
    QTest::newRow("left at once") << -1;
    QTest::newRow("left as the page starts loading") << 0;
    QTest::newRow("left 50 ms into its load") << 50;
    QTest::newRow("left 200 ms into its load") << 200;
    QTest::newRow("left 1 s into its load") << 1000;
}

// A class left shortly after the teacher opened the lottery: the next class of the window opens
// its own lottery, which loads, gets that class's lottery and shows; the lottery of the class
// left never shows.
void TestLargeRoom::lotteryOfTheNextClass()
{
    QFETCH(int, ms);
    ProbeLarge room;
    enter(&room);
    WebViewWidget *lottery = room.lotteryPage();
    QSignalSpy started(lottery->view(), &QWebEngineView::loadStarted);
    teacherSends("lottery", "open", R"({"lottery_data":"1"})");
    if (ms >= 0) {
        QVERIFY(started.wait(20000));
        QTest::qWait(ms);
    }
    room.close();
    // As the lobby does at a class's end.
    AgoraRtcEngineInterface::instance()->exitChannel();
    RoomSnapshot::settle();
    // Whatever the page was loading has ended, and shows nothing in the window without a class.
    (void)QTest::qWaitFor([lottery] { return !lottery->isLoading(); }, 20000);
    RoomSnapshot::settle();
    QVERIFY(lottery->isHidden());

    enter(&room);
    RoomSnapshot::settle();
    QVERIFY(lottery->isHidden());
    teacherSends("lottery", "open", R"({"lottery_data":"2"})");
    QTRY_VERIFY_WITH_TIMEOUT(lottery->isVisible(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(lastCall(lottery, "getLotteryInfo").value("type").toInt(), 2, 20000);
    QCOMPARE(lastCall(lottery, "getLotteryInfo").value("mode").toInt(), 16);
    room.close();
}

QTEST_MAIN(TestLargeRoom)
#include "tst_large_room.moc"
