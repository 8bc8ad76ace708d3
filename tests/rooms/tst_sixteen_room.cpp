/*
 * Checks the sixteen-seat window against a simulated RTC engine, a local HTTP recorder and a local
 * message server. ProbeSixteen gives the tests access to the window's inner parts, and enter()
 * takes a window through connection, channel join, board set-up and clock. Input comes as direct
 * calls, clicks or signals emitted on the engine and socket singletons; results are read from the
 * widgets, the engine's log and parameters, and the recorded requests and frames. The broadest
 * check fills a window with leftovers, leaves the class, enters the next and compares a snapshot
 * with that of a new window.
 */
#include "ApiRecorder.h"
#include "RoomSnapshot.h"

#include "activities/AnswerHintPage.h"
#include "activities/GeneralListWidget.h"
#include "activities/HelpWidget.h"
#include "activities/OptionWidget.h"
#include "activities/QuestionHelpWidget.h"
#include "activities/RestWgt.h"
#include "activities/TinyTimerWidget.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/dialogs/MessageWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "platform/rtc/SimRtcEngine.h"
#include "rooms/RoomIds.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "tests/rooms/RoomProbe.h"
#include "tools/localservice/MessageServer.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using agora::rtc::SimRtcEngine;

// Makes a QVector of RoomUser usable as a data column in ownSeatNumber_data. It has to stand
// outside any namespace and before that use.
Q_DECLARE_METATYPE(RoomUser)

namespace {

// The student has two ids: 4242 is the RTC id, used for the channel and the seats, 5151 the
// account, used to find the student in the roster. The numbers differ, so code that mixes them up
// fails.
const int kOwnId = 4242;
const int kOwnUserId = 5151;
const int kTeacherId = 9001;
const QString kExitPath = QStringLiteral("/common/save/exit/attendance");

// The log, the parameters and the held reports belong to the simulator, so the interface's engine
// is turned back into it here. initTestCase initialises the interface before any test asks for it.
SimRtcEngine *engine()
{
    return SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
}

// The engine calls made, without interface look-ups and releases.
QStringList engineCalls()
{
    QStringList out;
    for (const QString &line : engine()->callLog()) {
        if (!line.startsWith(QLatin1String("queryInterface")) && !line.endsWith(QLatin1String("::release()")))
            out << line;
    }
    return out;
}

// Matches anywhere in the logged line, not just the call's name. That finds parameters too, such
// as rtc.audio.mute_peer, which are logged inside a general parameter call.
QStringList engineCallsWith(const QString &text)
{
    QStringList out;
    for (const QString &line : engineCalls()) {
        if (line.contains(text))
            out << line;
    }
    return out;
}

// The engine's own volume and quality reports held while a check makes its own: those sent before
// reach the room first, none comes during the check.
class ReportsHeld
{
public:
    // Holding comes before processing the events. The other way round, a report made in between
    // would still be waiting and could reach the room in the middle of a check.
    ReportsHeld()
    {
        engine()->setReportsHeld(true);
        QCoreApplication::processEvents();
    }
    // Releasing in the destructor covers a failed QCOMPARE as well, which returns from the test
    // early; otherwise the reports would stay held for the tests after it.
    ~ReportsHeld() { engine()->setReportsHeld(false); }
    Q_DISABLE_COPY(ReportsHeld)
};

// Asks isHidden() and not isVisible(), because isVisible() is also false when a parent is hidden.
// The stage tile is such a case: its picture's own state has to be readable while the tile is not
// shown. badgeShown and speaking do the same, and all three need the named child to exist.
bool videoShown(VideoWidget *tile)
{
    return !tile->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden();
}

bool badgeShown(QWidget *tile, const char *name)
{
    return !tile->findChild<QWidget *>(QString::fromLatin1(name))->isHidden();
}

bool speaking(StudentHeaderWidget *seat)
{
    return !seat->findChild<QLabel *>(QStringLiteral("StudentHeaderWidget_Overlay"))->isHidden();
}

// A pixmap carries no file name, so the picture is recognised by its pixels. If the label shows a
// scaled picture, its size has to be passed in, as scaling changes the pixels; without a size the
// picture is compared as it is stored.
bool labelShows(QLabel *label, const QString &picture, const QSize &size = QSize())
{
    QPixmap expected(picture);
    if (size.isValid())
        expected = expected.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return label->pixmap(Qt::ReturnByValue).toImage() == expected.toImage();
}

// Maps the widget's corner through its parents into window coordinates, the ones in which the
// metrics give their places. The widget has to be inside the window.
QRect inWindow(QWidget *widget, QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace

// The window with its per-class state within reach, as the dispatcher and the room state reach it.
class ProbeSixteen : public RoomProbe<ChatRoomSixTeen>
{
public:
    ProbeSixteen() : RoomProbe<ChatRoomSixTeen>(96) {}
    using ChatRoomSixTeen::audio_volume;
    BoardArea *boardArea() const { return boardTools()->boardArea(); }
    using ChatRoomSixTeen::handUpButton;
    QTimer *handUpTimer() const { return handUp()->timer(); }
    // References into the hand-up part, so a test that writes here changes the room's own counter.
    // They are bound after the base class is built, and hold as long as that part lives.
    int &m_iHandUpSeconds = handUp()->secondsLeft();
    QPointer<QLabel> &m_pHandUpLabel = handUp()->label();
    using ChatRoomSixTeen::m_uStageUid;
    const MemberTable &members() const { return roomMembers()->members(); }
    using ChatRoomSixTeen::network_quality;
    using ChatRoomSixTeen::outTestButton;
    using ChatRoomSixTeen::ownPanel;
    using ChatRoomSixTeen::ownVideo;
    using ChatRoomSixTeen::seat;
    QLabel *seatArea() const { return seats()->panel(); }
    using ChatRoomSixTeen::stageVideo;
    using ChatRoomSixTeen::teacherVideo;
    using ChatRoomSixTeen::timer_out;
    using ChatRoomSixTeen::user_enable_video;

    // Joins what the widgets show with state that no widget shows. As text, one line per group,
    // two windows can be compared line by line, and a difference names the value that outlived its
    // class.
    QStringList snapshot()
    {
        QStringList lines = RoomSnapshot::widgets(this);
        QStringList seated;
        for (int tile = 0; tile < SeatCount; ++tile)
            seated << QStringLiteral("%1@%2").arg(seatBook().memberAt(tile)).arg(seatBook().positionOf(tile));
        lines << QStringLiteral("state: doc '%1' %2 %3 %4 %5, lottery %6, answer '%7' %8, theme %9")
                     .arg(m_strDocId)
                     .arg(m_iPageNum)
                     .arg(m_iPageCount)
                     .arg(m_iStepNum)
                     .arg(m_iStepCount)
                     .arg(m_iLotteryType)
                     .arg(m_strRightAnswer)
                     .arg(m_listAnswers.size())
                     .arg(m_iRankingTheme);
        // The responder timer is noted only as set or not set: its number is given out at run time
        // and would differ between two equal windows.
        lines << QStringLiteral("state: pen %1, others muted %2, responder timer %3, stage %4, hand-up %5 %6")
                     .arg(penColor())
                     .arg(helpPanel()->othersOff())
                     .arg(responderTimerId() != 0)
                     .arg(m_uStageUid)
                     .arg(m_iHandUpSeconds)
                     .arg(handUpTimer()->isActive());
        lines << QStringLiteral("state: seats %1, members %2")
                     .arg(seated.join(QLatin1Char(' ')))
                     .arg(members().size());
        lines << QStringLiteral("state: face check %1, best signal %2")
                     .arg(ownVideo()->imageVideo()->isFaceCheckRunning())
                     .arg(labelShows(
                         ownVideo()->findChild<QLabel *>(QStringLiteral("VideoWidget_SignalBadge")),
                         QStringLiteral(":/Image/sixteen/zb_signal_perfect.png")));
        return lines;
    }

    // Everything a lesson can leave behind, each as the room's messages and the room state leave it.
    void dirtyEverything()
    {
        // Expects an entered class. The parts changed here have to be back in their first state by
        // the time the next class has been entered; one that is forgotten appears in the snapshot.
        BoardArea *area = boardArea();
        setPenEnabled(true);
        selected_pen(true);
        select_pen_color(2);
        penButton()->setChecked(true);
        selected_pen(true);
        const QString stroke = QStringLiteral(
            R"({"domain":"draw","command":"polygon","domain_id":1,"uid":"T9","content":{"points":[[0.1,0.1],[0.2,0.2]],"color":1,"width":0.0035}})");
        area->board()->applyDrawMessage(QStringLiteral("T9"), stroke);
        area->board()->setBoardMode(QStringLiteral("board"));
        switchBoardPage(true);
        area->overlayBoard()->setBoardMode(QStringLiteral("ppt"));
        area->overlayBoard()->switchPage(3);
        area->overlayBoard()->applyDrawMessage(QStringLiteral("T9"), stroke);
        area->coursewareView()->setUrl(QUrl(QStringLiteral("about:blank")));
        // Asked for after the page switch, so that it is the board in use from then on. Widgets
        // that normally belong to the window, such as the responder and the web pages, are moved
        // into it below and have to come back to the window.
        QWidget *onBoard = area->currentBoard();

        responder()->setParent(onBoard);
        responder()->show();
        responder()->setActionVisible(true);
        responder()->setAnimationRunning(true);
        startResponderTimer(60000);
        // A countdown at its end: its card stays, the notice shows.
        m_pTinyTimerWidget = new TinyTimerWidget(this);
        m_pTinyTimerWidget->show();
        tiny_timer_out();
        showHint(QStringLiteral("hint"));
        re_login();
        // The cards made from here on are stored in the window's own members with a parent inside
        // the window. Leaving has to delete them: hiding would still be seen in the object
        // comparison at the end of classesByEveryRoad.
        m_pOptionWidget = new OptionWidget(100, 100, seatArea());
        m_pOptionWidget->setOptions(4, QStringLiteral("B"));
        m_pOptionWidget->show();
        m_pAnswerMask = new QWidget(onBoard);
        m_pAnswerHintPage = new AnswerHintPage(m_pAnswerMask);
        m_pAnswerHintPage->showResult(false, QStringLiteral("B"), QStringLiteral("{}"));
        m_pAnswerMask->show();
        m_pRankingMask = new QWidget(onBoard);
        m_pRankingList = new GeneralListWidget(0, {RankingRow{0, QPixmap(), QStringLiteral("a"), 3, kOwnId}},
                                               m_pRankingMask);
        m_pRankingMask->show();
        m_pRestWgt = new RestWgt(100, 100, onBoard);
        m_pRestWgt->show();
        for (WebViewWidget *page : {gamePage(), lotteryPage(), answerPage()}) {
            page->setParent(onBoard);
            page->show();
        }
        m_strDocId = QStringLiteral("doc7");
        m_iPageNum = 3;
        m_iPageCount = 9;
        m_iStepNum = 2;
        m_iStepCount = 4;
        m_iLotteryType = 2;
        m_strRightAnswer = QStringLiteral("B");
        m_listAnswers.append(AnswerRecord{3, QStringLiteral("Q"), 1, QStringLiteral("A"), 2});
        m_iRankingTheme = 2;

        // Members on seats 1 to 4, one of them called onto the board, another on the stage.
        QStringList list;
        for (int i = 1; i <= 4; ++i) {
            list << QStringLiteral(R"({"id":"%1","name":"pupil %1","agoraId":"%2","role":["STUDENT"]})")
                        .arg(i)
                        .arg(100 + i);
        }
        room_member(QLatin1Char('[') + list.join(QLatin1Char(',')) + QLatin1Char(']'));
        for (int i = 1; i <= 4; ++i) {
            const uid_t member = uid_t(100 + i);
            StudentHeaderWidget *tile = seat(seatBook().tileOf(member));
            // An arbitrary home in place of the one from the metrics, which has to be restored
            // too, not just the position.
            tile->setHomePosition(QPoint(7, 7));
            tile->setName(QStringLiteral("%1 a rather long pupil's name").arg(i));
            tile->setOnline(true);
            tile->setOccupied(true);
            tile->setUid(member);
            tile->setStarCount(5 + i);
            tile->show();
        }
        setHeaderIcon(101, 13);
        // Audio has to be opened before the two volume reports: 80 is above the limit of 50, but
        // it marks a speaker only on a seat whose audio is open.
        setAllSeatsAudio(true);
        audio_volume(102, 80);
        audio_volume(0, 80);
        seat(3)->setParent(onBoard);
        seat(3)->setOnStage(true);
        seat(3)->move(40, 40);
        seat(3)->show();
        seat(4)->setHandUp(true);
        seat(4)->playAward(2);
        m_uStageUid = 104;
        AgoraRtcEngineInterface::instance()->setRemoteCanvas(104, stageVideo()->imageVideo());
        stageVideo()->setParent(onBoard);
        stageVideo()->move(30, 30);
        stageVideo()->setVideoVisible(true);
        stageVideo()->setVoiceBadgeVisible(true);
        stageVideo()->show();
        ownVideo()->setParent(onBoard);
        ownVideo()->move(40, 40);
        // This 12 is what the teacher's end has to report in classesByEveryRoad; the other roads
        // report 0.
        ownVideo()->setStarCount(12);
        ownVideo()->setSignalQuality(3);
        ownVideo()->setVideoVisible(true);
        // Besides showing the picture, the first frame starts the face check of the own tile,
        // which leaving has to stop.
        first_Local_video_frame(240, 180, 5);
        teacherVideo()->setVideoVisible(true);
        outTestButton()->show();

        // The help panel (the others muted), the help picture, the hand raised and counting down.
        QTest::mouseClick(helpButton(), Qt::LeftButton);
        // An answer uses up the panel, so the button is clicked again before the next signal.
        // Answer 1 mutes the others; the last click opens one more panel, which gets no answer.
        emit m_pQuestionHelpWidget->sigReturn(1);
        QTest::mouseClick(helpButton(), Qt::LeftButton);
        emit m_pQuestionHelpWidget->sigReturn(3);
        QTest::mouseClick(helpButton(), Qt::LeftButton);
        handUpButton()->setChecked(true);
        handUpButton()->setEnabled(false);
        // QTimer counts in milliseconds, so this is a minute: the timer is still running when the
        // class is left, and something has to stop it.
        handUpTimer()->start(60000);
        m_pHandUpLabel = new QLabel(handUpButton());
        timer_out();
        // The prompt comes last, so every road of classesByEveryRoad starts with the leave
        // question already open and promptButton finds it as the newest.
        close_btn_clicked();
    }
};

// The first four checks work on a window without a connection and call its methods directly; from
// classesByEveryRoad on, enter() opens a full class. Windows are made anew in each test, while the
// engine, the socket and HttpInterFace are shared by all.
class TestSixteenRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void builtFromTheMetrics();
    void joinChannelCalls();
    void ownSeatNumber_data();
    void ownSeatNumber();
    void initBoardStateStartsAClass();
    void classesByEveryRoad_data();
    void classesByEveryRoad();
    void popupsLeaveNothingBehind();
    void speakingMarks_data();
    void speakingMarks();
    void networkQuality_data();
    void networkQuality();
    void teacherCamera();
    void firstFrames();
    void seatSwitches();
    void headPictures();
    void helpSwitchMutesTheOthersAudio();
    void handUpCountdown();

private:
    // What the lobby does when a class opens.
    void enter(ChatRoomSixTeen *room);
    ApiRecorder m_api;
    MessageServer m_server;
};

void TestSixteenRoom::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_api.listen());
    HttpInterFace::instance()->setApiBase(m_api.baseUrl());
    AgoraRtcEngineInterface::instance()->initialize();
    QVERIFY(m_server.listen());
}

// Runs before each test and data row and puts back the shared data that tests change, such as
// class_id and enterRoomUsers. The own student is the third of the roster, which is what gives the
// own seat its number 3.
void TestSixteenRoom::init()
{
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = kOwnId;
    data->user_id = kOwnUserId;
    data->name = QStringLiteral("Mia");
    data->class_id = 31;
    data->mode = 6;
    data->teacher = RoomUser{kTeacherId, 77, 0, QStringLiteral("Ms Lee")};
    data->agora_token = QStringLiteral("token");
    data->channel = QStringLiteral("ch-31");
    data->enterRoomUsers = {RoomUser{11, 1, 0, QStringLiteral("A")}, RoomUser{12, 2, 0, QStringLiteral("B")},
                            RoomUser{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")}};
    data->users = data->enterRoomUsers;
    // joinChannelCalls stores a camera in the settings, and they outlast the test, so the entry is
    // reset for the next one.
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex"),
                                           QString());
    m_api.clear();
    m_server.clearReceived();
    engine()->clearCallLog();
}

// class_id has to be set before this call, since initBoardState reads it. The board set-up also
// switches the pen tools off, so a test that needs the pen button calls setPenEnabled(true)
// afterwards.
void TestSixteenRoom::enter(ChatRoomSixTeen *room)
{
    // Each class starts on a connection of its own, as the lobby's entry makes one (the teacher's
    // end closes it).
    SocketHandler *socket = SocketHandler::instance();
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
    QTRY_COMPARE(connected.size(), 1);
    room->connectServiceSignals();
    room->joinChannel();
    room->initBoardState(8);
    room->startClassClock(5000, 4000);
    // The clock shows where the lobby set it and stays there: the tests give its ticks themselves
    // (timer_out), so that what a tick does (the client-ready frame, the room state asked for, the
    // clock's text) never depends on how long the machine took between two steps.
    room->classClock()->stop();
    room->show();
}

// Every control where the metrics put it, within the desktop, in its first state. CTest runs this
// also on desktops of other sizes (a wide, a very wide and a small one).
void TestSixteenRoom::builtFromTheMetrics()
{
    ProbeSixteen room;
    QVERIFY(!room.isVisible());
    room.show();
    const SeatRoomMetrics &m = room.metrics();
    QCOMPARE(room.geometry().size(), QSize(m.deskWidth, m.deskHeight));

    const auto named = [&room](const char *name) {
        QWidget *w = room.findChild<QWidget *>(QString::fromLatin1(name));
        return w ? inWindow(w, &room) : QRect();
    };
    const QVector<QPair<QString, QRect>> places{
        {QStringLiteral("title bar"),
         inWindow(room.findChild<QWidget *>(QStringLiteral("ChatRoomOne_TitleBar")), &room)},
        {QStringLiteral("clock"), named("ChatRoomOne_ClockLabel")},
        {QStringLiteral("reward strip"), named("ChatRoomOne_NoticeBar")},
        {QStringLiteral("board"), inWindow(room.boardArea()->stack(), &room)},
        {QStringLiteral("teacher tile"), inWindow(room.teacherVideo(), &room)},
        {QStringLiteral("own panel"), inWindow(room.ownPanel(), &room)},
        {QStringLiteral("own tile"), inWindow(room.ownVideo(), &room)},
        {QStringLiteral("hand-up button"), named("ChatRoomSixTeen_HandUpBtn")},
        {QStringLiteral("pen button"), named("ChatRoomOne_PenBtn")},
        {QStringLiteral("undo button"), named("ChatRoomOne_RevocationBtn")},
        {QStringLiteral("seat area"), inWindow(room.seatArea(), &room)},
        {QStringLiteral("out-test button"), named("ChatRoomSizTeen_OutTest")},
        {QStringLiteral("audio button"), named("ChatRoomSizTeen_ControlOtherAudio")},
        {QStringLiteral("notice"), inWindow(room.hintLabel(), &room)},
    };
    QHash<QString, QRect> expected;
    for (const auto &control : m.controls())
        expected.insert(control.first, control.second);
    const QRect desk(0, 0, m.deskWidth, m.deskHeight);
    for (const auto &place : places) {
        QCOMPARE(place.second, expected.value(place.first));
        // This also catches a named control that does not exist. Its rectangle is null, and so is
        // the one expected for a name unknown to the metrics, so the two could compare equal; but
        // QRect::contains is false for a null rectangle.
        QVERIFY2(desk.contains(place.second), qPrintable(place.first));
    }
    QCOMPARE(room.findChild<QWidget *>(QStringLiteral("ChatRoomSixTeen_HintPicture"))->isVisible(),
             m.hintHeight > 0);
    // Place and home are two separate tables of the metrics. seatPlace is relative to the seat
    // area, so the corner is mapped into the window before it is held against the desktop. NoUid
    // marks a seat that nobody has taken.
    for (int i = 0; i < SeatRoomMetrics::SeatCount; ++i) {
        StudentHeaderWidget *seat = room.seat(i);
        QVERIFY(seat->isHidden());
        QCOMPARE(seat->parentWidget(), room.seatArea());
        QCOMPARE(seat->pos(), m.seatPlace[size_t(i)]);
        QCOMPARE(seat->homePosition(), m.seatHome[size_t(i)]);
        QCOMPARE(seat->size(), m.seatSize);
        QCOMPARE(seat->uid(), StudentHeaderWidget::NoUid);
        QVERIFY(desk.contains(QRect(room.seatArea()->mapTo(&room, seat->pos()), seat->size())));
    }

    // Kept by the window, hidden, never a window of their own.
    for (QWidget *w : {static_cast<QWidget *>(room.stageVideo()), static_cast<QWidget *>(room.responder()),
                       static_cast<QWidget *>(room.gamePage()), static_cast<QWidget *>(room.lotteryPage()),
                       static_cast<QWidget *>(room.answerPage())}) {
        QCOMPARE(w->parentWidget(), &room);
        QVERIFY(w->isHidden());
    }
    QCOMPARE(room.stageVideo()->size(), QSize(m.sideWidth, m.tileHeight));
    QCOMPARE(room.stageVideo()->normalWidth(), m.pageSize().width());
    QCOMPARE(room.responder()->size(), m.responderSize());
    QCOMPARE(room.gamePage()->size(), m.pageSize());
    QCOMPARE(room.boardArea()->board()->size(), m.boardViewSize());
    QVERIFY(!videoShown(room.stageVideo()));
    QVERIFY(!badgeShown(room.stageVideo(), "VideoWidget_SignalBadge"));
    QVERIFY(room.outTestButton()->isHidden());
    QVERIFY(room.hintLabel()->isHidden());
    QVERIFY(room.boardArea()->overlayBoard()->isHidden());
    QVERIFY(room.ownVideo()->isVisible());
    QCOMPARE(room.penButton()->iconSize(), QSize(m.buttonIconSide, m.buttonIconSide));
    QVERIFY(room.penButton()->isEnabled() && room.undoButton()->isEnabled());
    QVERIFY(room.handUpButton()->isCheckable() && room.helpButton()->isCheckable());
    room.close();
}

void TestSixteenRoom::joinChannelCalls()
{
    // The camera stored in the settings (its cases are the shared choice's, tested with the
    // small-class window).
    engine()->setVideoDevices({{QStringLiteral("Camera A"), QStringLiteral("cam-a")},
                               {QStringLiteral("Camera B"), QStringLiteral("cam-b")}});
    // The index counts from 0, so 1 means the second camera, and the last call expected below is
    // setDevice(cam-b).
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex"),
                                           QStringLiteral("1"));
    ProbeSixteen room;
    // Building the window may already call the engine; clearing the log after it leaves only what
    // joinChannel does.
    engine()->clearCallLog();
    // The log is later compared as a whole, so an extra call fails just like one out of order.
    // 4242 has to appear both as the local picture's user and as the user joining; token and ch-31
    // are the values from init().
    room.joinChannel();
    QCOMPARE(room.teacherVideo()->findChild<QLabel *>(QStringLiteral("VideoWidget_Caption"))->text(),
             QStringLiteral("Ms Lee"));
    QCOMPARE(room.ownVideo()->name(), QStringLiteral("Mia"));
    QVERIFY(!badgeShown(room.ownVideo(), "VideoWidget_VoiceBadge"));
    QVERIFY(!badgeShown(room.ownVideo(), "VideoWidget_PenBadge"));
    // The own picture, the profiles, the volume reports, the join, the camera on, the microphone
    // muted and the stored camera, in this order.
    QTRY_COMPARE(
        engineCalls(),
        (QStringList{
            QStringLiteral(R"(setupLocalVideo(4242, view, 1, ""))"),
            QStringLiteral("setVideoEncoderConfiguration(240, 180, 15, -1, 120, -1, 0, 0)"),
            QStringLiteral("setAudioProfile(1, 2)"),
            QStringLiteral(R"(IRtcEngineParameter::setParameters({"rtc.dual_stream_mode":false,)"
                           R"("che.video.enableLowBitRateStream":0}))"),
            QStringLiteral("setChannelProfile(1)"),
            QStringLiteral(R"(IRtcEngineParameter::setParameters({"rtc.video.web_h264_interop_enable":true,)"
                           R"("che.video.web_h264_interop_enable":true}))"),
            QStringLiteral("setClientRole(1)"),
            QStringLiteral("IRtcEngineParameter::setInt(rtc.video.set_remote_default_video_stream_type, 0)"),
            QStringLiteral(
                R"(IRtcEngineParameter::setObject(che.audio.volume_indication, {"interval":500,"smooth":3}))"),
            QStringLiteral("joinChannel(token, ch-31, null, 4242)"),
            QStringLiteral(R"(IRtcEngineParameter::setParameters({"rtc.video.capture":true,)"
                           R"("che.video.local.capture":true,"che.video.local.render":true,)"
                           R"("che.video.local.send":true}))"),
            QStringLiteral(
                R"(IRtcEngineParameter::setParameters({"rtc.audio.mute_me":true,"che.audio.mute_me":true}))"),
            QStringLiteral("IVideoDeviceManager::enumerateVideoDevices()"),
            QStringLiteral("IVideoDeviceManager::setDevice(cam-b)"),
        }));
    room.close();
}

// The seat name starts with the student's place in the roster, counted from 1. For own, A, own, B
// the places are 1 and 3, and the last wins: "3 Mia". When the account is not in the roster the
// number is left out but its blank stays, giving " Mia".
void TestSixteenRoom::ownSeatNumber_data()
{
    QTest::addColumn<QVector<RoomUser>>("roster");
    QTest::addColumn<QString>("name");

    const RoomUser own{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")};
    const RoomUser a{11, 1, 0, QStringLiteral("A")};
    const RoomUser b{12, 2, 0, QStringLiteral("B")};
    QTest::newRow("third") << QVector<RoomUser>{a, b, own} << "3 Mia";
    QTest::newRow("first") << QVector<RoomUser>{own, a} << "1 Mia";
    // The student's account entered twice: the last entry counts.
    QTest::newRow("listed twice") << QVector<RoomUser>{own, a, own, b} << "3 Mia";
    // By account, not by RTC id.
    QTest::newRow("other account, own RTC id")
        << QVector<RoomUser>{a, RoomUser{kOwnId, 99, 0, QStringLiteral("X")}} << " Mia";
    QTest::newRow("not listed") << QVector<RoomUser>{a, b} << " Mia";
    QTest::newRow("empty roster") << QVector<RoomUser>{} << " Mia";
}

// The roster has to be in place before joinChannel, which works out the name. Whatever the number,
// the own student sits on seat 0 at position 0, and joining alone fills no other seat: the others
// come with the member list.
void TestSixteenRoom::ownSeatNumber()
{
    QFETCH(QVector<RoomUser>, roster);
    QFETCH(QString, name);

    HttpInterFace::instance()->enterRoomUsers = roster;
    ProbeSixteen room;
    room.joinChannel();
    StudentHeaderWidget *own = room.seat(0);
    QCOMPARE(own->name(), name);
    QVERIFY(own->isOnline() && own->isOccupied() && !own->isAudioOpen() && !own->isHidden());
    QCOMPARE(own->uid(), uid_t(kOwnId));
    QCOMPARE(room.seatBook().memberAt(0), uid_t(kOwnId));
    QCOMPARE(room.seatBook().positionOf(0), 0);
    for (int i = 1; i < SeatRoomMetrics::SeatCount; ++i)
        QVERIFY(room.seat(i)->isHidden() && !room.seatBook().isOccupied(i));
    room.close();
}

// The board set-up of a class: the plain board, the default pen, no drawing, the pen tools off until
// the teacher allows them, the hand free to be raised.
void TestSixteenRoom::initBoardStateStartsAClass()
{
    // Each setting is first moved away from what a new class needs, so the checks pass only if
    // initBoardState does the work itself.
    ProbeSixteen room;
    room.setPenEnabled(true);
    room.switchBoardPage(true);
    room.select_pen_color(1);
    room.handUpButton()->setEnabled(false);
    HttpInterFace::instance()->class_id = 44;

    QVERIFY(room.initBoardState(9));
    QCOMPARE(room.lessonId(), 9);
    QCOMPARE(room.classId(), 44);
    BoardArea *area = room.boardArea();
    QCOMPARE(area->stack()->currentIndex(), int(BoardArea::BoardPage));
    QVERIFY(area->overlayBoard()->isHidden());
    // The board and the overlay each keep a pen of their own, so a colour reset on one alone would
    // leave the other with the last class's.
    for (BoardView *board : {area->board(), area->overlayBoard()}) {
        QCOMPARE(board->penColour(), QStringLiteral("#228bf7"));
        QCOMPARE(board->penColourIndex(), 4);
        QVERIFY(!board->drawEnabled());
    }
    QCOMPARE(room.penColor(), QStringLiteral("#228bf7"));
    QVERIFY(!room.penButton()->isEnabled() && !room.undoButton()->isEnabled());
    QVERIFY(room.handUpButton()->isEnabled());
    room.close();
}

namespace {

enum Road
{
    Sure,
    CancelThenSure,
    CloseWindow,
    TeacherEndThenClose,
    OtherLogin
};

// The newest prompt is the last child. On the CancelThenSure road the first one may still await
// its deletion when the second is opened, and its button would be the wrong one. Null means no
// prompt or no such button.
QPushButton *promptButton(QWidget *room, const char *name)
{
    const auto prompts = room->findChildren<MessageWidget *>();
    return prompts.isEmpty() ? nullptr : prompts.last()->findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace

void TestSixteenRoom::classesByEveryRoad_data()
{
    QTest::addColumn<int>("road");
    QTest::newRow("Sure") << int(Sure);
    QTest::newRow("Cancel then Sure") << int(CancelThenSure);
    QTest::newRow("close") << int(CloseWindow);
    QTest::newRow("teacher's end then close") << int(TeacherEndThenClose);
    QTest::newRow("10098") << int(OtherLogin);
}

// Three classes in one window, each leaving every kind of state behind and left by the same road:
// each announces itself once, records its exit attendance once and reports its end once; the
// window that enters the next class looks exactly like a fresh window entering it and holds no
// more objects.
void TestSixteenRoom::classesByEveryRoad()
{
    QFETCH(int, road);

    auto used = std::make_unique<ProbeSixteen>();
    QVector<QPair<bool, int>> ends;
    connect(used.get(), &ClassRoomBase::sigEndClass, this, [&ends](bool over, int points) {
        ends.append({over, points});
    });
    // The class ids run 60, 61, 62, so the exit request of each lesson shows whether the window
    // took the new id.
    for (int lesson = 0; lesson < 3; ++lesson) {
        const int classId = 60 + lesson;
        HttpInterFace::instance()->class_id = classId;
        m_api.clear();
        m_server.clearReceived();
        ends.clear();

        enter(used.get());
        // Ticked before anything is changed, so the class has announced itself once and the later
        // count of 1 proves that neither the tick in dirtyEverything nor the leave did so again.
        used->timer_out();
        QTRY_COMPARE(m_server.receivedOfType(SocketMsgType::ClientReady).size(), 1);
        used->dirtyEverything();
        RoomSnapshot::settle();
        switch (road) {
        case Sure:
            QTest::mouseClick(promptButton(used.get(), "MessageWidget_SureBtn"), Qt::LeftButton);
            break;
        case CancelThenSure:
            QTest::mouseClick(promptButton(used.get(), "MessageWidget_CancelBtn"), Qt::LeftButton);
            QVERIFY(ends.isEmpty() && used->isClassActive());
            used->close_btn_clicked();
            QTest::mouseClick(promptButton(used.get(), "MessageWidget_SureBtn"), Qt::LeftButton);
            break;
        // The question from dirtyEverything stays unanswered here; closing the window has to leave
        // the class all the same.
        case CloseWindow:
            break;
        case TeacherEndThenClose:
            // By now two prompts can be up, the leave question and the teacher's notice. The
            // notice is the newer, so it gets the click.
            emit SocketHandler::instance()->sigReceiveMessage(QStringLiteral("T9"),
                                                              QStringLiteral(R"({"domain":"class"})"));
            QVERIFY(ends.isEmpty());
            QTest::mouseClick(promptButton(used.get(), "MessageWidget_SureBtn"), Qt::LeftButton);
            break;
        case OtherLogin:
            emit SocketHandler::instance()->sigMultispotLogin();
            break;
        }
        used->close();
        RoomSnapshot::settle();

        QCOMPARE(ends.size(), 1);
        // The teacher's end reports the own tile's stars as the class left them.
        QCOMPARE(ends[0], road == TeacherEndThenClose ? qMakePair(true, 12) : qMakePair(false, 0));
        QCOMPARE(m_api.requestsTo(kExitPath), QStringList{QStringLiteral("class_id=%1&mode=6").arg(classId)});
        QCOMPARE(m_server.receivedOfType(SocketMsgType::ClientReady).size(), 1);
        QStringList asked;
        for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::GetShareContent))
            asked << frame.entryText(0);
        // The first tick's requests once a class; the member list asks for stars and pictures again.
        for (const char *key : {"classroominfo", "theme", "out_test"})
            QCOMPARE(asked.count(QString::fromLatin1(key)), 1);
        QVERIFY(!used->serviceSignalsConnected());
        QVERIFY(!used->isVisible());
        // What the class bound goes with it; the engine sends the own microphone and camera again,
        // as before any class (a small class after this one mutes neither).
        QVERIFY(!used->ownVideo()->imageVideo()->isFaceCheckRunning());
        // joinChannel muted the microphone, so false here shows that the leave sent it again; the
        // engine keeps the last value set.
        QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.audio.mute_me")), QVariant(false));
        QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.video.mute_me")), QVariant(false));
    }

    enter(used.get());
    RoomSnapshot::settle();
    // Both windows enter class 62, and both snapshots are taken after that, so a difference points
    // to the earlier lessons.
    ProbeSixteen fresh;
    enter(&fresh);
    RoomSnapshot::settle();

    const QStringList left = used->snapshot();
    const QStringList expected = fresh.snapshot();
    // Prints every difference, as QCOMPARE on two lists names only the first. value() gives a
    // blank past the end, so the loop can run over the longer list.
    for (int i = 0; i < qMax(left.size(), expected.size()); ++i) {
        if (left.value(i) != expected.value(i))
            qWarning().noquote() << "differs:\n  " << left.value(i) << "\n  " << expected.value(i);
    }
    QCOMPARE(left, expected);
    QCOMPARE(RoomSnapshot::objects(used.get()), RoomSnapshot::objects(&fresh));
    fresh.close();
    used->close();
}

// Opening and closing the pen bar and the help panel over and over leaves no object behind.
void TestSixteenRoom::popupsLeaveNothingBehind()
{
    ProbeSixteen room;
    enter(&room);
    // Entering has switched the pen button off, and a click on a disabled button does nothing.
    room.setPenEnabled(true);
    RoomSnapshot::settle();
    const int before = room.findChildren<QObject *>().size();
    // The bar is closed in turn by a second click and by pen_pressed(), 500 times each, so each
    // way has to delete what the first click made. The help panel gets the same below with 100
    // rounds each. The count must match exactly: one object per round would add up to 1000.
    for (int i = 0; i < 1000; ++i) {
        QTest::mouseClick(room.penButton(), Qt::LeftButton);
        if (i % 2)
            QTest::mouseClick(room.penButton(), Qt::LeftButton);
        else
            room.pen_pressed();
    }
    for (int i = 0; i < 200; ++i) {
        QTest::mouseClick(room.helpButton(), Qt::LeftButton);
        if (i % 2)
            QTest::mouseClick(room.helpButton(), Qt::LeftButton);
        else
            room.close_help_widget(0);
    }
    RoomSnapshot::settle();
    QCOMPARE(room.findChildren<QObject *>().size(), before);
    QVERIFY(!room.findChild<QuestionHelpWidget *>());
    QVERIFY(!room.findChild<QWidget *>(QStringLiteral("ChatRoomSixTeen_PenBkg")));
    room.close();
}

void TestSixteenRoom::speakingMarks_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("audioOpen");
    QTest::addColumn<QString>("reported"); // "own" (uid 0), "seated", "unknown"
    QTest::addColumn<bool>("ownMark");
    QTest::addColumn<bool>("seatedMark");

    // Twelve rows: the two volumes on either side of the limit, audio open or closed, and three
    // speakers. 51 with open audio is the one pair that marks; then own marks seat 0, seated marks
    // seat 5 and unknown marks none.
    for (const int volume : {50, 51}) {
        for (const bool open : {false, true}) {
            const bool loud = volume > 50 && open;
            const QString v =
                QString::number(volume) + (open ? QStringLiteral(" open") : QStringLiteral(" closed"));
            QTest::newRow(qPrintable(v + QStringLiteral(", own")))
                << volume << open << "own" << loud << false;
            QTest::newRow(qPrintable(v + QStringLiteral(", seated")))
                << volume << open << "seated" << false << loud;
            QTest::newRow(qPrintable(v + QStringLiteral(", unknown")))
                << volume << open << "unknown" << false << false;
        }
    }
}

// A volume above 50 marks a speaker whose audio is open; 50 or less clears the mark. The local
// speaker (0) is the own seat; an RTC id seated nowhere marks nothing.
void TestSixteenRoom::speakingMarks()
{
    QFETCH(int, volume);
    QFETCH(bool, audioOpen);
    QFETCH(QString, reported);
    QFETCH(bool, ownMark);
    QFETCH(bool, seatedMark);

    ProbeSixteen room;
    enter(&room);
    const ReportsHeld held;
    StudentHeaderWidget *own = room.seat(0);
    StudentHeaderWidget *other = room.seat(5);
    // The id is above the largest signed 32-bit number (2147483655 against 2147483647), so it
    // finds its seat only if it stays unsigned on the way.
    other->setUid(0x80000007u);
    other->setOnline(true);
    other->show();
    own->setAudioOpen(audioOpen);
    other->setAudioOpen(audioOpen);
    // Both marked before: a quiet report clears, a loud one sets.
    if (volume <= 50) {
        own->setSpeaking(true);
        other->setSpeaking(true);
    }
    const uint uid = reported == QLatin1String("own")      ? 0u
                     : reported == QLatin1String("seated") ? 0x80000007u
                                                           : 777u;
    // Goes through the interface's signal and not straight to audio_volume, so the connection made
    // on entry is checked as well.
    emit AgoraRtcEngineInterface::instance()->audioVolume(uid, volume);
    RoomSnapshot::settle();
    // A report touches only the seat it names; the other keeps its earlier mark. With volume 50
    // for the seated member, seat 5 is cleared while seat 0 stays marked; with 51 and open audio,
    // seat 5 is marked and seat 0 stays clear.
    const bool before = volume <= 50;
    QCOMPARE(speaking(own), reported == QLatin1String("own") ? ownMark : before);
    QCOMPARE(speaking(other), reported == QLatin1String("seated") ? seatedMark : before);
    room.close();
}

// Qualities 1 and 2 show the best picture, 3 the middle one, and 4 to 6 as well as 0 the bad one.
// The last row reports 6 for user 12 and expects the middle picture, the one set beforehand in the
// test: only uid 0, the own connection, counts.
void TestSixteenRoom::networkQuality_data()
{
    QTest::addColumn<uint>("uid");
    QTest::addColumn<int>("tx");
    QTest::addColumn<QString>("picture");

    const QString best = QStringLiteral(":/Image/sixteen/zb_signal_perfect.png");
    const QString good = QStringLiteral(":/Image/sixteen/zb_signal_good.png");
    const QString bad = QStringLiteral(":/Image/sixteen/zb_signal_bad.png");
    QTest::newRow("0 unknown") << 0u << 0 << bad;
    QTest::newRow("1 excellent") << 0u << 1 << best;
    QTest::newRow("2 good") << 0u << 2 << best;
    QTest::newRow("3 poor") << 0u << 3 << good;
    QTest::newRow("4 bad") << 0u << 4 << bad;
    QTest::newRow("5 very bad") << 0u << 5 << bad;
    QTest::newRow("6 down") << 0u << 6 << bad;
    QTest::newRow("another user") << 12u << 6 << good;
}

void TestSixteenRoom::networkQuality()
{
    QFETCH(uint, uid);
    QFETCH(int, tx);
    QFETCH(QString, picture);

    ProbeSixteen room;
    enter(&room);
    const ReportsHeld held;
    room.network_quality(0, 3, 1);
    emit AgoraRtcEngineInterface::instance()->networkQuality(uid, tx, 1);
    RoomSnapshot::settle();
    QVERIFY(
        labelShows(room.ownVideo()->findChild<QLabel *>(QStringLiteral("VideoWidget_SignalBadge")), picture));
    room.close();
}

// The teacher's camera shows on the teacher tile, or its placeholder; nobody else's counts.
void TestSixteenRoom::teacherCamera()
{
    ProbeSixteen room;
    enter(&room);
    room.teacherVideo()->setVideoVisible(true);
    emit AgoraRtcEngineInterface::instance()->userMuteVideo(uid_t(kTeacherId), true);
    QTRY_VERIFY(!videoShown(room.teacherVideo()));
    // A false flag is what shows the teacher's picture further down. From user 12 it must leave
    // the teacher tile hidden.
    room.user_enable_video(12, false);
    QVERIFY(!videoShown(room.teacherVideo()));
    emit AgoraRtcEngineInterface::instance()->userMuteVideo(uid_t(kTeacherId), false);
    QTRY_VERIFY(videoShown(room.teacherVideo()));

    // The teacher joining the channel is bound to the teacher tile; another user to nothing.
    engine()->clearCallLog();
    // The other user is reported first. Once the teacher's binding is in the log, that report has
    // been handled too, and the single call found must then name the teacher.
    emit AgoraRtcEngineInterface::instance()->userJoined(12, 0);
    emit AgoraRtcEngineInterface::instance()->userJoined(uint(kTeacherId), 0);
    QTRY_COMPARE(engineCallsWith(QStringLiteral("setupRemoteVideo")).size(), 1);
    QVERIFY(
        engineCallsWith(QStringLiteral("setupRemoteVideo")).first().contains(QString::number(kTeacherId)));
    room.close();
}

void TestSixteenRoom::firstFrames()
{
    ProbeSixteen room;
    enter(&room);
    QVERIFY(!videoShown(room.ownVideo()));
    QVERIFY(!room.ownVideo()->imageVideo()->isFaceCheckRunning());
    emit AgoraRtcEngineInterface::instance()->firstLocalVideoFrame(240, 180, 5);
    QTRY_VERIFY(videoShown(room.ownVideo()));
    // The own picture's face check runs from its first frame.
    QVERIFY(room.ownVideo()->imageVideo()->isFaceCheckRunning());

    emit AgoraRtcEngineInterface::instance()->firstRemoteVideoFrameDrawn(uint(kTeacherId), 240, 180, 5);
    QTRY_VERIFY(videoShown(room.teacherVideo()));
    QVERIFY(!videoShown(room.stageVideo()));
    // Students' videos are muted here: any other first picture is the stage's.
    emit AgoraRtcEngineInterface::instance()->firstRemoteVideoFrameDrawn(101u, 240, 180, 5);
    QTRY_VERIFY(videoShown(room.stageVideo()));
    room.close();
    QVERIFY(!room.ownVideo()->imageVideo()->isFaceCheckRunning());
    // A frame of the last class reaches the window no more.
    emit AgoraRtcEngineInterface::instance()->firstRemoteVideoFrameDrawn(uint(kTeacherId), 240, 180, 5);
    RoomSnapshot::settle();
    // The tile showed a picture before close(), so the leave must have cleared it and the late
    // frame must not have brought it back.
    QVERIFY(!videoShown(room.teacherVideo()));
}

// Everybody's audio and one student's audio, as the teacher switches them.
void TestSixteenRoom::seatSwitches()
{
    ProbeSixteen room;
    enter(&room);
    for (int i = 1; i <= 3; ++i) {
        room.seat(i)->setUid(uid_t(100 + i));
        room.seat(i)->setOnline(true);
        room.seat(i)->show();
    }
    // The tile draws its icon 14 units wide times its scale, cut to whole pixels. The expected
    // picture has to be scaled to that same side before the pixels can match.
    const auto voiceShows = [](StudentHeaderWidget *seat, const char *picture) {
        const int side = int(14 * seat->scale());
        return labelShows(seat->findChild<QLabel *>(QStringLiteral("StudentHeaderWidget_Voice")),
                          QString::fromLatin1(picture), QSize(side, side));
    };

    // Switching everybody covers all seats, the empty ones included, and the own microphone: seat
    // 0 is the student's own, so the engine's mute flag goes to false.
    room.setAllSeatsAudio(true);
    for (int i = 0; i < SeatRoomMetrics::SeatCount; ++i) {
        QVERIFY(room.seat(i)->isAudioOpen());
        QVERIFY(voiceShows(room.seat(i), ":/Image/sixteen/xszb_icon_voice.png"));
    }
    QVERIFY(badgeShown(room.ownVideo(), "VideoWidget_VoiceBadge"));
    QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.audio.mute_me")), QVariant(false));
    room.audio_volume(102, 90);
    room.audio_volume(0, 90);
    QVERIFY(speaking(room.seat(2)) && speaking(room.seat(0)));

    // One student's audio closed: that seat only, its mark at once; the icon stays.
    room.stageVideo()->setVoiceBadgeVisible(true);
    room.setSeatAudio(102, false);
    QVERIFY(!room.seat(2)->isAudioOpen() && !speaking(room.seat(2)));
    QVERIFY(voiceShows(room.seat(2), ":/Image/sixteen/xszb_icon_voice.png"));
    QVERIFY(room.seat(1)->isAudioOpen() && speaking(room.seat(0)));
    // No member is on the stage here, and still its badge follows the seat that was switched.
    QVERIFY(!badgeShown(room.stageVideo(), "VideoWidget_VoiceBadge"));
    // Nobody seated with that id: the stage keeps its badge.
    room.stageVideo()->setVoiceBadgeVisible(true);
    room.setSeatAudio(555, true);
    QVERIFY(badgeShown(room.stageVideo(), "VideoWidget_VoiceBadge"));
    room.setSeatAudio(102, true);
    QVERIFY(room.seat(2)->isAudioOpen());

    room.setAllSeatsAudio(false);
    for (int i = 0; i < SeatRoomMetrics::SeatCount; ++i) {
        QVERIFY(!room.seat(i)->isAudioOpen());
        QVERIFY(!speaking(room.seat(i)));
        QVERIFY(voiceShows(room.seat(i), ":/Image/sixteen/xszb_icon_novoice.png"));
    }
    QVERIFY(!badgeShown(room.ownVideo(), "VideoWidget_VoiceBadge"));
    QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.audio.mute_me")), QVariant(true));

    // The own camera.
    room.setLocalVideoOn(false);
    QVERIFY(!videoShown(room.ownVideo()));
    QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.video.mute_me")), QVariant(true));
    room.setLocalVideoOn(true);
    QVERIFY(videoShown(room.ownVideo()));
    QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.video.mute_me")), QVariant(false));
    room.close();
}

void TestSixteenRoom::headPictures()
{
    ProbeSixteen room;
    enter(&room);
    room.seat(1)->setUid(101);
    room.seat(1)->setOnline(true);
    room.seat(2)->setUid(102); // left the class: offline
    room.setHeaderIcon(101, 13);
    room.setHeaderIcon(102, 13);
    QCOMPARE(room.seat(1)->avatarIndex(), 13);
    QVERIFY(!room.seat(1)->avatar().isNull());
    QCOMPARE(room.seat(2)->avatarIndex(), 0);
    // A picture that does not exist changes nothing.
    for (const int icon : {0, 25, -1})
        room.setHeaderIcon(101, icon);
    QCOMPARE(room.seat(1)->avatarIndex(), 13);
    room.close();
}

// The audio button's panel: its switch mutes the audio of the members on seats 1 to 15, never the
// student's own; reports name the class.
void TestSixteenRoom::helpSwitchMutesTheOthersAudio()
{
    HttpInterFace::instance()->class_id = 73;
    ProbeSixteen room;
    enter(&room);
    room.room_member(QStringLiteral(R"([{"id":"1","name":"A","agoraId":"101","role":["STUDENT"]},)"
                                    R"({"id":"2","name":"B","agoraId":"102","role":["STUDENT"]},)"
                                    R"({"id":"3","name":"unseated","agoraId":"103","role":["STUDENT"]}])"));
    // B moved to seat 4, the third member has no seat.
    room.seat(2)->setUid(StudentHeaderWidget::NoUid);
    room.seat(3)->setUid(StudentHeaderWidget::NoUid);
    room.seat(4)->setUid(102);
    // Of these, only 101 and 102 may be muted: 103 is a member without a seat, 999 a seat without
    // a member, and 4242 on seat 0 is the student.
    room.seat(6)->setUid(999); // seated, but no member

    // Each round opens a new panel, so its switch has to be set from the room's state: first
    // unchecked and offering to close the audio, then, after answer 1 has muted the others,
    // checked and offering to open it.
    for (const bool off : {true, false}) {
        QTest::mouseClick(room.helpButton(), Qt::LeftButton);
        auto *panel = room.findChild<QuestionHelpWidget *>();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->classId(), 73);
        // The panel sits 135 to the left of the button, a fixed distance, and 40 below its top,
        // scaled by the window's vertical factor.
        QCOMPARE(panel->pos(), QPoint(room.helpButton()->x() - 135,
                                      int(room.helpButton()->y() + 40 * room.metrics().area.scaleY)));
        auto *switchButton = panel->findChild<QPushButton *>();
        QCOMPARE(switchButton->isChecked(), !off);
        QCOMPARE(switchButton->text(), off ? QStringLiteral("Close Audio") : QStringLiteral("Open Audio"));

        engine()->clearCallLog();
        emit panel->sigReturn(off ? 1 : 2);
        // Cuts the JSON out of each logged call: the text after "rtc.audio.mute_peer, " without
        // the closing bracket, for example {"uid":101,"mute":true}.
        QStringList muted;
        for (const QString &call : engineCallsWith(QStringLiteral("rtc.audio.mute_peer")))
            muted << call.section(QStringLiteral("rtc.audio.mute_peer, "), 1).chopped(1);
        const QString mute = off ? QStringLiteral("true") : QStringLiteral("false");
        QCOMPARE(muted, (QStringList{QStringLiteral(R"({"uid":101,"mute":%1})").arg(mute),
                                     QStringLiteral(R"({"uid":102,"mute":%1})").arg(mute)}));
        QCOMPARE(room.helpPanel()->othersOff(), off);
        QCOMPARE(room.hintLabel()->text(),
                 off ? QStringLiteral("Audio alread Close") : QStringLiteral("Audio alread OPen"));
        QVERIFY(!room.helpButton()->isChecked());
        RoomSnapshot::settle();
        QVERIFY(!room.findChild<QuestionHelpWidget *>());
    }
    room.close();
}

// The raised hand's seconds count down over the button on the clock's ticks while it is checked.
void TestSixteenRoom::handUpCountdown()
{
    ProbeSixteen room;
    enter(&room);
    QPushButton *button = room.handUpButton();
    button->setChecked(true);
    // The label is made by hand, because the button is checked directly here. A tick first takes a
    // second off and then writes the text, so the count of 60 shows 59s at the first tick and 58s
    // at the second.
    room.m_pHandUpLabel = new QLabel(button);
    room.timer_out();
    QCOMPARE(room.m_pHandUpLabel->text(), QStringLiteral("59s"));
    QCOMPARE(room.m_pHandUpLabel->geometry(), QRect(QPoint(0, 0), button->size()));
    QVERIFY(!room.m_pHandUpLabel->isHidden());
    room.timer_out();
    QCOMPARE(room.m_pHandUpLabel->text(), QStringLiteral("58s"));

    // The last second, then the label goes.
    room.m_iHandUpSeconds = 1;
    // 0s is still shown for one tick; the tick that finds the counter at 0 deletes the label and
    // the QPointer turns null.
    room.timer_out();
    QCOMPARE(room.m_pHandUpLabel->text(), QStringLiteral("0s"));
    room.timer_out();
    QVERIFY(!room.m_pHandUpLabel);

    // An unchecked button shows no count.
    room.m_iHandUpSeconds = 30;
    // With the button unchecked a tick removes the label but takes nothing off the counter, which
    // stays at 30.
    button->setChecked(false);
    room.m_pHandUpLabel = new QLabel(button);
    room.timer_out();
    QVERIFY(!room.m_pHandUpLabel);
    QCOMPARE(room.m_iHandUpSeconds, 30);
    room.close();
}

QTEST_MAIN(TestSixteenRoom)
#include "tst_sixteen_room.moc"
