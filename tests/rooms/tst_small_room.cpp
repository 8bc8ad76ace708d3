/*
 * Runs a small-class window through whole lessons on one machine and checks the widgets it shows,
 * the engine calls it logs and the messages it sends. Services are process-wide singletons, so
 * initTestCase() points them once at a local HTTP recorder and message server, and init() puts the
 * shared lesson data back and empties the logs before a test. Most tests build a ProbeRoom, open a
 * class with enter(), drive the room by clicks, direct calls or emitted service signals, and close
 * it again. Deletions and socket traffic arrive late, so absence is checked after settle() and
 * arrival with the QTRY macros. The widest check dirties a class, re-enters it and compares the
 * window's snapshot with that of a fresh one.
 */
#include "ApiRecorder.h"
#include "WidgetSnapshot.h"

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
#include "media/VideoWidget.h"
#include "platform/rtc/SimRtcEngine.h"
#include "rooms/small/ChatRoomSix.h"
#include "tests/rooms/RoomProbe.h"
#include "tools/localservice/MessageServer.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using agora::rtc::SimRtcEngine;

namespace {

// Two different numbers stand for the student: kOwnId is the uid in the engine calls and on the
// own tile, kOwnUserId is the id in strokes and in the undo message. Keeping them unequal makes a
// mix-up of the two fail a comparison.
const int kOwnId = 4242;
const int kOwnUserId = 5151;
const int kTeacherId = 9001;

// Needs initialize() to have run on the interface, which initTestCase() does before init() first
// asks for the log.
SimRtcEngine *engine()
{
    return SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
}

// The engine calls made, without interface look-ups and releases.
QStringList engineCalls()
{
    // Leaving these lines out lets a test compare the whole list, order included, without
    // depending on how often an interface is fetched or given back.
    QStringList out;
    for (const QString &line : engine()->callLog()) {
        if (!line.startsWith(QLatin1String("queryInterface")) && !line.endsWith(QLatin1String("::release()")))
            out << line;
    }
    return out;
}

// Matches the text anywhere in the line, not just at its start: "setDevice(" finds
// "IVideoDeviceManager::setDevice(cam-a)".
QStringList engineCallsWith(const QString &prefix)
{
    QStringList out;
    for (const QString &line : engineCalls()) {
        if (line.contains(prefix))
            out << line;
    }
    return out;
}

// Widgets built without parent by the window, found among the application's windows.
QList<QWidget *> parentless(const QString &prefix)
{
    QList<QWidget *> found;
    for (QWidget *w : QApplication::allWidgets()) {
        if (!w->parentWidget() && w->objectName().startsWith(prefix))
            found << w;
    }
    return found;
}

// Lets queued signals and short timers run for about 20 ms, then carries out pending deleteLater()
// calls. Without it findChild() would still return widgets that have been given up but not yet
// destroyed.
void settle()
{
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The window with its per-class state within reach, as the dispatcher and the room state reach it.
class ProbeRoom : public RoomProbe<ChatRoomSix>
{
public:
    BoardArea *boardArea() const { return boardTools()->boardArea(); }
    const MemberTable &members() const { return roomMembers()->members(); }
    using ChatRoomSix::ownVideo;
    using ChatRoomSix::studentVideo;
    using ChatRoomSix::teacherVideo;

    // Turns the window into sorted text lines, so two windows can be compared as lists and a
    // difference read directly. It covers the widget tree, the pages that can stand outside that
    // tree, and the plain state variables no widget shows.
    QStringList snapshot()
    {
        QStringList lines;
        WidgetSnapshot::collect(this, this, &lines);
        // These pages can be without a parent, and then they are not among the window's
        // descendants. The parent's object name goes in front, empty when there is none, so a page
        // still attached to a board differs from a detached one even if it looks the same.
        for (QWidget *w : {static_cast<QWidget *>(responder()), static_cast<QWidget *>(gamePage()),
                           static_cast<QWidget *>(lotteryPage()), static_cast<QWidget *>(answerPage())}) {
            lines << QStringLiteral("owned: ") +
                         (w->parentWidget() ? w->parentWidget()->objectName() : QString()) +
                         QLatin1Char('|') + WidgetSnapshot::describe(w, w);
        }
        // Gives 1 only if the overlay exists and has no parent; an overlay left on a board, or a
        // missing one, gives 0.
        lines << QStringLiteral("owned: pk overlay %1").arg(m_pPkOverlay && !m_pPkOverlay->parentWidget());
        lines << QStringLiteral("state: doc '%1' %2 %3 %4 %5, lottery %6, answer '%7', theme %8")
                     .arg(m_strDocId)
                     .arg(m_iPageNum)
                     .arg(m_iPageCount)
                     .arg(m_iStepNum)
                     .arg(m_iStepCount)
                     .arg(m_iLotteryType)
                     .arg(m_strRightAnswer)
                     .arg(m_iRankingTheme);
        lines << QStringLiteral("state: %1 answers").arg(m_listAnswers.size());
        // The timer is recorded as running or not, because the id itself may differ between two
        // windows in the same state.
        lines << QStringLiteral("state: pen %1, others' video off %2, responder timer %3, seats %4")
                     .arg(penColor())
                     .arg(m_bOthersVideoClosed)
                     .arg(responderTimerId() != 0)
                     .arg(seatBook().occupiedCount());
        lines << QStringLiteral("state: %1 members").arg(members().size());
        // Reparenting a widget and putting it back moves it to the end of its parent's child list.
        // Sorting keeps such a change of order from counting as a difference, which also means
        // that stacking order is not compared.
        lines.sort();
        return lines;
    }

    // Everything a lesson can leave behind, each as the room's messages leave it.
    void dirtyEverything()
    {
        // The steps build on each other: the courseware page is switched on early, so that
        // currentBoard() below is the overlay board and the race, masks, pages and tiles all end
        // up on it.
        BoardArea *area = boardArea();
        setPenEnabled(true);
        // The pop-up is opened, a colour other than the first is picked, and the pop-up is opened
        // once more, so that the class ends with a changed colour and with the pop-up and the
        // pressed pen button still there.
        selected_pen(true);
        select_pen_color(2);
        penButton()->setChecked(true);
        selected_pen(true);
        // Drawn under the uid T9, not the student's own, and put on both boards, so that both have
        // foreign drawing to lose.
        const QString stroke = QStringLiteral(
            R"({"domain":"draw","command":"polygon","domain_id":1,"uid":"T9","content":{"points":[[0.1,0.1],[0.2,0.2]],"color":1,"width":0.0035}})");
        area->board()->applyDrawMessage(QStringLiteral("T9"), stroke);
        area->board()->setBoardMode(QStringLiteral("board"));
        switchBoardPage(true);
        area->overlayBoard()->setBoardMode(QStringLiteral("ppt"));
        area->overlayBoard()->switchPage(3);
        area->overlayBoard()->applyDrawMessage(QStringLiteral("T9"), stroke);
        area->coursewareView()->setUrl(QUrl(QStringLiteral("about:blank")));

        // The race has no parent when the room is built, so it is put on a board by hand. Qt hides
        // a widget when its parent changes, hence the show() after it.
        responder()->setParent(area->currentBoard());
        responder()->show();
        responder()->setActionVisible(true);
        responder()->setAnimationRunning(true);
        // A minute is far longer than the test takes, so the timer is still running when the class
        // is left and leaving has to stop it.
        startResponderTimer(60000);

        // The first card is ended through tiny_timer_out(), which leaves the end-of-countdown
        // notice on screen; the second one stays open. That way both the card and the notice are
        // present at the end of the class.
        m_pTinyTimerWidget = new TinyTimerWidget(this);
        m_pTinyTimerWidget->show();
        m_pTinyTimerWidget->setTime(90);
        tiny_timer_out();
        m_pTinyTimerWidget = new TinyTimerWidget(this);
        m_pTinyTimerWidget->show();
        m_pTinyTimerWidget->setTime(90);
        showHint(QStringLiteral("hint"));
        re_login();

        m_pOptionWidget = new OptionWidget(100, 100, m_pPenBox);
        m_pOptionWidget->setOptions(4, QStringLiteral("B"));
        m_pOptionWidget->show();
        // The result page is a child of the mask and the mask a child of the board, so deleting
        // the mask takes the page with it while the room's two pointers would still hold old
        // addresses. The ranking below is nested in the same way.
        m_pAnswerMask = new QWidget(area->currentBoard());
        m_pAnswerHintPage = new AnswerHintPage(m_pAnswerMask);
        m_pAnswerHintPage->showResult(false, QStringLiteral("B"), QStringLiteral("{}"));
        m_pAnswerMask->show();
        m_pRankingMask = new QWidget(area->currentBoard());
        m_pRankingList = new GeneralListWidget(0, {RankingRow{0, QPixmap(), QStringLiteral("a"), 3, kOwnId}},
                                               m_pRankingMask);
        m_pRankingMask->show();
        m_pRestWgt = new RestWgt(100, 100, area->currentBoard());
        m_pRestWgt->show();
        for (WebViewWidget *page : {gamePage(), lotteryPage(), answerPage()}) {
            page->setParent(area->currentBoard());
            page->show();
        }
        // Plain values with no widget of their own; snapshot() prints them in its state lines,
        // where anything carried over shows up.
        m_strDocId = QStringLiteral("doc7");
        m_iPageNum = 3;
        m_iPageCount = 9;
        m_iStepNum = 2;
        m_iStepCount = 4;
        m_iLotteryType = 2;
        m_strRightAnswer = QStringLiteral("B");
        m_listAnswers.append(AnswerRecord{3, QStringLiteral("Q"), 1, QStringLiteral("A"), 2});
        m_iRankingTheme = 2;

        // Three members arrive as a message would bring them, with uids 100 to 102, so the member
        // table has entries and the snapshot's member count would give them away.
        room_member(QStringLiteral(R"([{"id":"1","name":"P","agoraId":"100","role":["STUDENT"]},)"
                                   R"({"id":"2","name":"Q","agoraId":"101","role":["STUDENT"]},)"
                                   R"({"id":"3","name":"R","agoraId":"102","role":["STUDENT"]}])"));
        // Gives the first three tiles stars, a team, badges, sound and picture, so that a tile
        // reset in part still differs from a fresh one.
        for (int seat = 0; seat < 3; ++seat) {
            VideoWidget *tile = studentVideo(seat);
            tile->setStarCount(7);
            tile->setPkTeam(QStringLiteral("blue"));
            tile->setVideoVisible(true);
            tile->setVoiceBadgeVisible(false);
            tile->setPenBadgeVisible(true);
            tile->setAudioOpen(true);
            tile->show();
        }
        // Takes one tile out of its seat and onto the board. The next class has to bring back its
        // parent as well as its position, and show() is needed again because setParent() hides the
        // widget.
        studentVideo(1)->setParent(area->currentBoard());
        studentVideo(1)->move(40, 40);
        studentVideo(1)->show();
        studentVideo(2)->setDisplayMode(1);
        // Nests the student's own tile in the overlay, which itself lies on the board: deleting
        // either without first taking the tile back would delete the tile too.
        m_pPkOverlay->setParent(area->currentBoard());
        m_pPkOverlay->setPixmap(QPixmap(20, 20));
        m_pPkOverlay->show();
        ownVideo()->setParent(m_pPkOverlay);
        ownVideo()->setDisplayMode(2);
        ownVideo()->setFixedSize(50, 40);
        ownVideo()->setStarCount(12);
        ownVideo()->show();
        scoreBar()->redPart()->setFixedWidth(30);
        scoreBar()->redScore()->setText(QStringLiteral("5"));
        scoreBar()->blueScore()->setText(QStringLiteral("3"));
        teacherVideo()->setVideoVisible(true);
        m_pHabaoLabel->show();
        m_bOthersVideoClosed = true;
        m_pVideoControlBtn->setChecked(true);

        // The accessors return references, so the test fills the room's own pointers. The labels
        // belong to the dice widget, but the movie has no parent and QLabel::setMovie() does not
        // take it over, so deleting the widget does not free it.
        dice()->widget() = new DiceWidget(area->currentBoard());
        dice()->rolling() = new QLabel(dice()->widget());
        dice()->face() = new QLabel(dice()->widget());
        dice()->movie() = new QMovie(QStringLiteral(":/Image/chatroom/dice.gif"));
        dice()->rolling()->setMovie(dice()->movie());
        dice()->movie()->start();
        dice()->widget()->show();
        close_btn_clicked();
    }
};

class TestSmallRoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void builtHidden();
    void dirtyClassLeavesNothing_data();
    void dirtyClassLeavesNothing();
    void joinChannelCalls();
    void savedCamera_data();
    void savedCamera();
    void clockWithoutServerTime();
    void undoOnEachPage_data();
    void undoOnEachPage();
    void colourPopup();
    void helpChoices_data();
    void helpChoices();
    void helpPanelAfterTheClassEnded();
    void firstFrames();
    void teacherSwitches();
    void countdownEnd();
    void raceTimeOut();

private:
    // What the lobby does when a class opens.
    static void enter(ChatRoomSix *room);
    // Both servers live as long as the test object, because the singletons stay pointed at them
    // through all the tests.
    ApiRecorder m_api;
    MessageServer m_server;
};

// Runs once before the first test; if a check fails here, Qt Test runs none of the test functions.
void TestSmallRoom::initTestCase()
{
    // Comes first, so that whatever is stored through QStandardPaths from here on goes to the test
    // directories and leaves the user's own settings alone.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_api.listen());
    HttpInterFace::instance()->setApiBase(m_api.baseUrl());
    AgoraRtcEngineInterface::instance()->initialize();
    QVERIFY(m_server.listen());
    SocketHandler *socket = SocketHandler::instance();
    // The spy is set up before the connection starts, so the login signal cannot be missed. The
    // tests need the live connection, since undoOnEachPage() reads what the server received.
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
    QTRY_COMPARE(connected.size(), 1);
}

// Runs before every data row too, not just before every test function, so no row sees what the one
// before it left in the singletons.
void TestSmallRoom::init()
{
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = kOwnId;
    data->user_id = kOwnUserId;
    data->name = QStringLiteral("Mia");
    data->class_id = 31;
    data->mode = 2;
    data->teacher = RoomUser{kTeacherId, 77, 0, QStringLiteral("Ms Lee")};
    data->agora_token = QStringLiteral("token");
    data->channel = QStringLiteral("ch-31");
    // The student stands second in this list, and builtHidden() expects "2 Mia" as the name on the
    // own tile.
    data->enterRoomUsers = {RoomUser{11, 1, 0, QStringLiteral("A")},
                            RoomUser{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")},
                            RoomUser{12, 2, 0, QStringLiteral("B")}};
    // Only uids 100 and 101 are listed. helpChoices() seats a third uid, 102, which is missing
    // here, to show that such a tile is left alone.
    data->users = {RoomUser{100, 1, 0, QStringLiteral("P")}, RoomUser{101, 2, 0, QStringLiteral("Q")}};
    // Clears the camera index that savedCamera() writes, which would otherwise add a setDevice
    // call to the list expected by joinChannelCalls().
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex"),
                                           QString());
    m_api.clear();
    m_server.clearReceived();
    engine()->clearCallLog();
}

// Puts a window into a running class. Tests also call it a second time on a window that has been
// closed, since one window serves class after class; it must therefore work on a used window as
// well as on a new one.
void TestSmallRoom::enter(ChatRoomSix *room)
{
    room->connectServiceSignals();
    room->joinChannel();
    room->initBoardState(8);
    room->show();
}

// Checks the window as built and then what entering a class changes: the pen tools go from enabled
// to disabled, and the own tile appears with its name and uid.
void TestSmallRoom::builtHidden()
{
    ProbeRoom room;
    QVERIFY(!room.isVisible());
    // Before a window is first shown, Qt reports isHidden() for its children whether or not anyone
    // hid them. Showing it first makes the checks below pick out the widgets that were hidden on
    // purpose.
    room.show();
    for (int seat = 0; seat < SmallRoomMetrics::SeatCount; ++seat) {
        QVERIFY(room.studentVideo(seat)->isHidden());
        QCOMPARE(room.studentVideo(seat)->geometry(), room.metrics().studentHome[size_t(seat)]);
        QCOMPARE(room.studentVideo(seat)->uid(), VideoWidget::NoUid);
    }
    QVERIFY(room.ownVideo()->isHidden());
    QVERIFY(room.boardArea()->overlayBoard()->isHidden());
    QVERIFY(room.responder()->isHidden() && !room.responder()->parentWidget());
    QVERIFY(room.hintLabel()->isHidden());
    QVERIFY(!room.chrome()->isReloginLabelVisible());
    QCOMPARE(room.boardArea()->stack()->size(), QSize(room.metrics().boardWidth, room.metrics().boardHeight));
    QCOMPARE(room.boardArea()->stack()->currentIndex(), int(BoardArea::BoardPage));
    // The pen tools wait for the teacher: enabled when built, off at the class's start.
    QVERIFY(room.findChild<QPushButton *>(QStringLiteral("ChatRoomOne_PenBtn"))->isEnabled());
    enter(&room);
    QVERIFY(!room.findChild<QPushButton *>(QStringLiteral("ChatRoomOne_PenBtn"))->isEnabled());
    QVERIFY(!room.findChild<QPushButton *>(QStringLiteral("ChatRoomOne_RevocationBtn"))->isEnabled());
    QVERIFY(!room.boardArea()->board()->drawEnabled());
    QVERIFY(room.ownVideo()->isVisible());
    QCOMPARE(room.ownVideo()->name(), QStringLiteral("2 Mia"));
    QCOMPARE(room.ownVideo()->uid(), uid_t(kOwnId));
    room.close();
}

// "close" has no branch in the test and so stands for the bare close() that ends all four roads;
// the other three do something before it.
void TestSmallRoom::dirtyClassLeavesNothing_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("Sure") << "sure";
    QTest::newRow("close") << "close";
    QTest::newRow("teacher's end then close") << "teacher";
    QTest::newRow("10098") << "other login";
}

// A class that leaves every per-class thing behind, left by one road: the window that enters the
// next class looks exactly like a fresh window entering it, and holds no more widgets.
void TestSmallRoom::dirtyClassLeavesNothing()
{
    QFETCH(QString, road);

    auto used = std::make_unique<ProbeRoom>();
    enter(used.get());
    used->dirtyEverything();
    // Lets everything dirtyEverything() queued take effect before the class is left, so that
    // leaving meets a finished state.
    settle();
    if (road == QLatin1String("sure")) {
        used->sure_btn_clicked();
    } else if (road == QLatin1String("teacher")) {
        used->teacher_end_class();
    } else if (road == QLatin1String("other login")) {
        emit SocketHandler::instance()->sigMultispotLogin();
    }
    // After the other roads this may be a second way out of the same class, which leaving has to
    // bear without harm.
    used->close();
    settle();
    enter(used.get());
    settle();

    // The reference window goes through the same enter(), so the comparison asks whether a used
    // window equals a new one and needs no hand-written list of expected values.
    ProbeRoom fresh;
    enter(&fresh);
    settle();

    const QStringList left = used->snapshot();
    const QStringList expected = fresh.snapshot();
    // Prints all differing lines, as QCOMPARE reports just the first. value(i) gives an empty
    // string past the end of the shorter list. The lists are sorted, so one extra line shifts
    // those after it and can make them differ too.
    for (int i = 0; i < qMax(left.size(), expected.size()); ++i) {
        if (left.value(i) != expected.value(i))
            qWarning().noquote() << "differs:\n  " << left.value(i) << "\n  " << expected.value(i);
    }
    QCOMPARE(left, expected);
    // Every object the window holds, but the browser's own inside its views.
    const auto objectNames = [](QObject *root) {
        // An entry is the path of class and object names from the window down, so an object that
        // moved to another parent is noticed. Equal paths are kept as duplicates: two leftover
        // labels where a fresh window has one make the lists differ.
        QStringList names;
        for (QObject *o : root->findChildren<QObject *>()) {
            QStringList path;
            for (QObject *p = o; p && p != root; p = p->parent())
                path.prepend(QString::fromLatin1(p->metaObject()->className()) + QLatin1Char(':') +
                             p->objectName());
            if (!o->parent() || !qobject_cast<QWebEngineView *>(o->parent()))
                names << path.join(QLatin1Char('/'));
        }
        names.sort();
        return names;
    };
    QCOMPARE(objectNames(used.get()), objectNames(&fresh));
    fresh.close();
    used->close();
}

// joinChannel() is called alone, without the rest of enter(), and the log is cleared after
// construction, so the list holds the calls of this one step.
void TestSmallRoom::joinChannelCalls()
{
    ProbeRoom room;
    engine()->clearCallLog();
    room.joinChannel();
    QCOMPARE(room.teacherVideo()->findChild<QLabel *>(QStringLiteral("VideoWidget_Caption"))->text(),
             QStringLiteral("Ms Lee"));
    // The own picture, the profiles, the join, the camera on and the device list, in this order;
    // no mute of the own microphone and no volume reports in a small class.
    QCOMPARE(
        engineCalls(),
        (QStringList{
            QStringLiteral(R"(setupLocalVideo(4242, view, 1, ""))"),
            QStringLiteral("setVideoEncoderConfiguration(240, 180, 15, -1, 120, -1, 0, 0)"),
            QStringLiteral("setAudioProfile(1, 2)"),
            QStringLiteral(R"(IRtcEngineParameter::setParameters({"rtc.dual_stream_mode":false,)"
                           R"("che.video.enableLowBitRateStream":0}))"),
            QStringLiteral("setChannelProfile(1)"),
            QStringLiteral("setClientRole(1)"),
            QStringLiteral("IRtcEngineParameter::setInt(rtc.video.set_remote_default_video_stream_type, 0)"),
            QStringLiteral("joinChannel(token, ch-31, null, 4242)"),
            QStringLiteral(R"(IRtcEngineParameter::setParameters({"rtc.video.capture":true,)"
                           R"("che.video.local.capture":true,"che.video.local.render":true,)"
                           R"("che.video.local.send":true}))"),
            QStringLiteral("IVideoDeviceManager::enumerateVideoDevices()"),
        }));
    room.close();
}

// With two cameras the valid indexes are 0 and 1: "1" selects cam-b, while "-1" and "5" lie
// outside and lead to no call at all. Text that is no number counts as 0 and so selects cam-a.
void TestSmallRoom::savedCamera_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selected"); // empty: none chosen, the engine's default stays

    QTest::newRow("nothing stored") << ""
                                    << "";
    QTest::newRow("negative") << "-1"
                              << "";
    QTest::newRow("no number: the first") << "x"
                                          << "cam-a";
    QTest::newRow("first") << "0"
                           << "cam-a";
    QTest::newRow("second") << "1"
                            << "cam-b";
    QTest::newRow("past the cameras") << "5"
                                      << "";
}

void TestSmallRoom::savedCamera()
{
    QFETCH(QString, stored);
    QFETCH(QString, selected);

    // The devices and the stored index have to be in place before joinChannel(), which lists the
    // cameras and makes the choice.
    engine()->setVideoDevices({{QStringLiteral("Camera A"), QStringLiteral("cam-a")},
                               {QStringLiteral("Camera B"), QStringLiteral("cam-b")}});
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex"), stored);
    ProbeRoom room;
    engine()->clearCallLog();
    room.joinChannel();
    const QStringList chosen = engineCallsWith(QStringLiteral("setDevice("));
    // Compares the whole list, so a second setDevice call fails the row just as a wrong camera
    // does.
    QCOMPARE(chosen, selected.isEmpty()
                         ? QStringList()
                         : QStringList{QStringLiteral("IVideoDeviceManager::setDevice(%1)").arg(selected)});
    room.close();
}

void TestSmallRoom::clockWithoutServerTime()
{
    ProbeRoom room;
    // The class began ten minutes ago by this machine's clock; the time query failed (0, or a
    // negative time). The window reads the machine's clock during the call: the clock shows the
    // time since the start by a reading between the test's own readings before and after it,
    // however long the machine took between them.
    const int start = int(QDateTime::currentSecsSinceEpoch()) - 600;
    for (const int serverTime : {0, -5}) {
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        room.startClassClock(serverTime, start);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        QStringList possible;
        for (qint64 now = before; now <= after; ++now) {
            // A start 600 seconds ago gives 10:00; if the machine's second turns between the two
            // readings, 10:01 is accepted as well.
            const qint64 elapsed = now - start;
            possible << QStringLiteral("%1:%2")
                            .arg(elapsed / 60, 2, 10, QLatin1Char('0'))
                            .arg(elapsed % 60, 2, 10, QLatin1Char('0'));
        }
        QVERIFY2(possible.contains(room.chrome()->clockText()),
                 qPrintable(room.chrome()->clockText() + QStringLiteral(" not in ") +
                            possible.join(QLatin1Char(' '))));
    }
    room.close();
}

void TestSmallRoom::undoOnEachPage_data()
{
    QTest::addColumn<bool>("courseware");
    QTest::newRow("board page") << false;
    QTest::newRow("courseware page") << true;
}

// The undo takes the student's last stroke off the board shown, not the other one, and tells the
// room in the same bytes on either page.
void TestSmallRoom::undoOnEachPage()
{
    QFETCH(bool, courseware);

    ProbeRoom room;
    enter(&room);
    room.setPenEnabled(true);
    // The uid is kOwnUserId as text, which marks the stroke as the student's own and so as one the
    // undo may take.
    const QString own = QStringLiteral(
        R"({"domain":"draw","command":"polygon","domain_id":1,"uid":"5151","content":{"points":[[0.1,0.1],[0.2,0.2]],"color":4,"width":0.0035}})");
    BoardArea *area = room.boardArea();
    area->overlayBoard()->setBoardMode(QStringLiteral("ppt"));
    // Both boards get the same stroke, so an undo that reached the wrong board, or both, would
    // show in the counts below.
    area->board()->applyDrawMessage(QStringLiteral("5151"), own);
    area->overlayBoard()->applyDrawMessage(QStringLiteral("5151"), own);
    if (courseware)
        room.switchBoardPage(true);
    // Makes sure the stroke really arrived; otherwise the zero expected after the undo would prove
    // nothing.
    QCOMPARE(area->board()->pages().value(0).size(), 1);

    m_server.clearReceived();
    QTest::mouseClick(room.findChild<QPushButton *>(QStringLiteral("ChatRoomOne_RevocationBtn")),
                      Qt::LeftButton);
    BoardView *shown = courseware ? area->overlayBoard() : area->board();
    BoardView *other = courseware ? area->board() : area->overlayBoard();
    QCOMPARE(shown->pages().value(shown->currentPage()).size(), 0);
    QCOMPARE(other->pages().value(other->currentPage()).size(), 1);
    // The message travels over a real local socket, so the test waits for it. The size of 1 also
    // rules out a second message from the board that is not shown.
    QTRY_COMPARE(m_server.receivedOfType(SocketMsgType::SendRoomMessage).size(), 1);
    QCOMPARE(
        m_server.receivedOfType(SocketMsgType::SendRoomMessage).first().entryText(0),
        QStringLiteral(R"({"command":"undo","content":"","domain":"draw","domain_id":4,"user_id":5151})"));
    room.close();
}

void TestSmallRoom::colourPopup()
{
    ProbeRoom room;
    enter(&room);
    // enter() leaves the pen tools disabled, and a disabled button ignores the simulated click.
    room.setPenEnabled(true);
    auto *pen = room.findChild<QPushButton *>(QStringLiteral("ChatRoomOne_PenBtn"));
    QTest::mouseClick(pen, Qt::LeftButton);
    QVERIFY(pen->isChecked());
    QWidget *popup = room.findChild<QWidget *>(QStringLiteral("ChatRoomSixTeen_PenBkg"));
    QVERIFY(popup && popup->isVisible());
    QCOMPARE(popup->size(), QSize(178, 42));
    // Just above the pen button, 44 left of the pen box.
    const QPoint box =
        room.findChild<QWidget *>(QStringLiteral("ChatRoomSix_PenBox"))->mapTo(&room, QPoint(0, 0));
    // The pop-up is 42 high and starts 42 above the button's top, so its lower edge meets the
    // button. Both positions are in window coordinates, because the box is mapped to the room
    // first.
    QCOMPARE(popup->pos(), QPoint(box.x() - 44, box.y() + pen->y() - 42));

    QTest::mouseClick(popup->findChild<QPushButton *>(QStringLiteral("ChatRoomOne_Pen_1")), Qt::LeftButton);
    QCOMPARE(room.penColor(), QStringLiteral("#d1021c"));
    // The pen button shows the colour chosen; the title bar's buttons are 24 x 24.
    const auto picture = [](const QIcon &icon) { return icon.pixmap(QSize(40, 40)).toImage(); };
    QCOMPARE(picture(pen->icon()), picture(QIcon(QStringLiteral(":/Image/classroom/btn_brush2.png"))));
    for (const char *name : {"ChatRoomOne_MinBtn", "ChatRoomOne_ClosedBtn"})
        QCOMPARE(room.findChild<QPushButton *>(QString::fromLatin1(name))->size(), QSize(24, 24));
    // The two boards are asked in different forms, one for the colour's index and the other for
    // its hex value, and both must follow the one click.
    QCOMPARE(room.boardArea()->board()->penColourIndex(), 1);
    QCOMPARE(room.boardArea()->overlayBoard()->penColour(), QStringLiteral("#d1021c"));
    QVERIFY(!pen->isChecked());
    // The closed pop-up is destroyed with a delay; without this wait the search below could still
    // find it.
    settle();
    QVERIFY(!room.findChild<QWidget *>(QStringLiteral("ChatRoomSixTeen_PenBkg")));

    // A fresh pop-up at the next click; a press on the board closes it.
    QTest::mouseClick(pen, Qt::LeftButton);
    QVERIFY(room.findChild<QWidget *>(QStringLiteral("ChatRoomSixTeen_PenBkg")));
    room.pen_pressed();
    QVERIFY(!pen->isChecked());
    settle();
    QVERIFY(!room.findChild<QWidget *>(QStringLiteral("ChatRoomSixTeen_PenBkg")));
    room.close();
}

// The mutes column holds the bare JSON arguments of the expected engine calls, in seat order; an
// empty list means that the choice must not touch the engine.
void TestSmallRoom::helpChoices_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("mutes");
    QTest::addColumn<bool>("othersOff");

    // Only the tiles of the class's members: seat 2 holds nobody of the member list.
    QTest::newRow("report chosen") << 0 << "question alread" << QStringList() << false;
    QTest::newRow("videos off") << 1 << "Video alread Close"
                                << QStringList{QStringLiteral(R"({"uid":100,"mute":true})"),
                                               QStringLiteral(R"({"uid":101,"mute":true})")}
                                << true;
    QTest::newRow("videos on") << 2 << "Video alread Open"
                               << QStringList{QStringLiteral(R"({"uid":100,"mute":false})"),
                                              QStringLiteral(R"({"uid":101,"mute":false})")}
                               << false;
    QTest::newRow("help picture") << 3 << "" << QStringList() << false;
}

void TestSmallRoom::helpChoices()
{
    QFETCH(int, choice);
    QFETCH(QString, hint);
    QFETCH(QStringList, mutes);
    QFETCH(bool, othersOff);

    ProbeRoom room;
    enter(&room);
    // Seats 0 to 2 get uids 100 to 102 with their pictures on, so that a switched-off picture is a
    // visible change.
    for (int seat = 0; seat < 3; ++seat) {
        room.studentVideo(seat)->setUid(uid_t(100 + seat));
        room.studentVideo(seat)->setVideoVisible(true);
    }
    auto *button = room.findChild<QPushButton *>(QStringLiteral("ChatRoomSizTeen_ControlOtherAudio"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(room.findChild<QuestionHelpWidget *>());
    auto *panel = room.findChild<QuestionHelpWidget *>();
    QVERIFY(panel->isVisible());
    // The distance down follows the window's vertical scale and is cut to a whole pixel, while the
    // 135 to the left is not scaled.
    QCOMPARE(panel->pos(), QPoint(button->x() - 135, int(button->y() + 40 * room.contentArea().scaleY)));
    QVERIFY(m_api.requestsTo(QStringLiteral("/feedback/list")).size() == 1);

    // Cleared after the panel has opened, so that just the calls caused by the choice are counted.
    engine()->clearCallLog();
    emit panel->sigReturn(choice);
    QCOMPARE(room.othersVideoClosed(), othersOff);
    QVERIFY(!button->isChecked());
    QCOMPARE(room.hintLabel()->isVisible(), !hint.isEmpty());
    if (!hint.isEmpty())
        QCOMPARE(room.hintLabel()->text(), hint);
    // Cuts the JSON out of the log line: section() keeps what follows "rtc.video.mute_peer, ", for
    // example {"uid":100,"mute":true}), and chopped(1) drops the closing bracket of the logged
    // call.
    QStringList muted;
    for (const QString &call : engineCallsWith(QStringLiteral("rtc.video.mute_peer")))
        muted << call.section(QStringLiteral("rtc.video.mute_peer, "), 1).chopped(1);
    QCOMPARE(muted, mutes);
    if (choice == 1 || choice == 2) {
        QCOMPARE(room.studentVideo(0)->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden(),
                 othersOff);
        // The tile of nobody in the member list keeps its video.
        QVERIFY(!room.studentVideo(2)->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden());
    }
    settle();
    QVERIFY(!room.findChild<QuestionHelpWidget *>());
    QCOMPARE(room.findChild<HelpWidget *>() != nullptr, choice == 3);
    if (!hint.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(room.hintLabel()->isHidden(), TestWait);

    // The switch shows what the student chose, in this class only.
    if (choice == 1) {
        // The panel is built anew at each opening, so its checked button shows that the room
        // remembers the choice. Closing and entering again must then forget it.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(room.findChild<QuestionHelpWidget *>());
        QVERIFY(room.findChild<QuestionHelpWidget *>()->findChild<QPushButton *>()->isChecked());
        room.close();
        enter(&room);
        QVERIFY(!room.othersVideoClosed());
    }
    room.close();
}

// The list comes over a blocking request: a class that ends meanwhile opens no panel.
void TestSmallRoom::helpPanelAfterTheClassEnded()
{
    ProbeRoom room;
    enter(&room);
    auto *button = room.findChild<QPushButton *>(QStringLiteral("ChatRoomSizTeen_ControlOtherAudio"));
    // Closes the room as soon as the server sees the request, while the click's handler is still
    // waiting for the answer. With the room as context object the connection ends with the room,
    // so the lambda cannot run on a destroyed window.
    connect(&m_api, &ApiRecorder::requestSeen, &room, [&room](const QString &request) {
        if (request.contains(QLatin1String("/feedback/list")))
            room.close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    // All three must hold once the late answer is in: the class is over, no panel was built, and
    // the button that asked for it is released again.
    QVERIFY(!room.isClassActive());
    QVERIFY(!room.findChild<QuestionHelpWidget *>());
    QVERIFY(!button->isChecked());
}

// The signals are emitted on the interface as the engine would raise them. A tile's picture stays
// hidden until the first frame for its uid has come.
void TestSmallRoom::firstFrames()
{
    ProbeRoom room;
    enter(&room);
    room.studentVideo(0)->setUid(uid_t(100));
    room.studentVideo(1)->setUid(uid_t(101));
    const auto videoShown = [](VideoWidget *tile) {
        return !tile->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden();
    };
    QVERIFY(!videoShown(room.ownVideo()));
    emit AgoraRtcEngineInterface::instance()->firstLocalVideoFrame(240, 180, 5);
    QTRY_VERIFY(videoShown(room.ownVideo()));

    // The teacher's first picture shows on the teacher tile only.
    emit AgoraRtcEngineInterface::instance()->firstRemoteVideoFrameDrawn(uint(kTeacherId), 240, 180, 5);
    QTRY_VERIFY(videoShown(room.teacherVideo()));
    // The teacher's uid 9001 belongs to neither seat; a handler that ignored the uid would have
    // shown these tiles as well.
    QVERIFY(!videoShown(room.studentVideo(0)) && !videoShown(room.studentVideo(1)));
    emit AgoraRtcEngineInterface::instance()->firstRemoteVideoFrameDrawn(101u, 240, 180, 5);
    QTRY_VERIFY(videoShown(room.studentVideo(1)));
    QVERIFY(!videoShown(room.studentVideo(0)));
    room.close();
    // A frame of the last class reaches the window no more.
    emit AgoraRtcEngineInterface::instance()->firstRemoteVideoFrameDrawn(100u, 240, 180, 5);
    // Nothing is expected to happen, so there is no condition to wait for; the test gives a queued
    // signal time to arrive and then checks that the tile is unchanged.
    settle();
    QVERIFY(!videoShown(room.studentVideo(0)));
}

void TestSmallRoom::teacherSwitches()
{
    ProbeRoom room;
    enter(&room);
    room.studentVideo(0)->setUid(uid_t(100));
    // 0x80000001 is 2147483649, which turns negative in a signed 32-bit number, so ids have to
    // stay unsigned on their way from message to tile.
    room.studentVideo(1)->setUid(uid_t(0x80000001u));
    const auto videoShown = [](VideoWidget *tile) {
        return !tile->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden();
    };
    const auto badge = [](VideoWidget *tile, const char *name) {
        return !tile->findChild<QWidget *>(QString::fromLatin1(name))->isHidden();
    };

    engine()->clearCallLog();
    // The argument works the other way round from the method's name: false turns the microphone
    // off, with mute_me set to true and the voice badge gone, and true brings the badge back.
    room.setLocalAudioMuted(false);
    QVERIFY(!badge(room.ownVideo(), "VideoWidget_VoiceBadge"));
    QCOMPARE(engineCallsWith(QStringLiteral("rtc.audio.mute_me")).size(), 1);
    QVERIFY(engineCallsWith(QStringLiteral("rtc.audio.mute_me")).first().contains(QLatin1String("true")));
    room.setLocalAudioMuted(true);
    QVERIFY(badge(room.ownVideo(), "VideoWidget_VoiceBadge"));

    // Again true means on. It shows the pictures of the student tiles along with the own one,
    // including seat 4, which has no uid here.
    room.setLocalVideoMuted(true);
    QVERIFY(videoShown(room.ownVideo()) && videoShown(room.studentVideo(0)) &&
            videoShown(room.studentVideo(4)));
    room.setLocalVideoMuted(false);
    QVERIFY(!videoShown(room.ownVideo()) && !videoShown(room.studentVideo(0)));

    // An id past 2^31 from the room's messages finds its tile.
    room.setSeatVideo(0x80000001u, true);
    QVERIFY(videoShown(room.studentVideo(1)));
    QVERIFY(!videoShown(room.studentVideo(0)));

    room.setPenEnabled(true);
    QVERIFY(badge(room.ownVideo(), "VideoWidget_PenBadge"));
    QVERIFY(room.boardArea()->board()->drawEnabled() && room.boardArea()->overlayBoard()->drawEnabled());
    QVERIFY(room.findChild<QPushButton *>(QStringLiteral("ChatRoomOne_PenBtn"))->isEnabled());
    room.setPenEnabled(false);
    QVERIFY(!badge(room.ownVideo(), "VideoWidget_PenBadge"));
    QVERIFY(!room.findChild<QPushButton *>(QStringLiteral("ChatRoomOne_RevocationBtn"))->isEnabled());

    // The courseware page: its board over it, within the stack's frame.
    room.switchBoardPage(true);
    // The overlay board's geometry is in the window's coordinates, so the stack's corner is mapped
    // there before the two are compared. The overlay leaves 10 pixels free on every side, making
    // it 20 narrower and 20 lower than the stack.
    const QRect stack(room.boardArea()->stack()->mapTo(&room, QPoint(0, 0)),
                      room.boardArea()->stack()->size());
    QCOMPARE(room.boardArea()->overlayBoard()->geometry(), stack.adjusted(10, 10, -10, -10));
    QVERIFY(room.boardArea()->overlayBoard()->isVisible());
    QCOMPARE(room.boardArea()->currentBoard(), room.boardArea()->overlayBoard());
    room.switchBoardPage(false);
    QVERIFY(room.boardArea()->overlayBoard()->isHidden());

    // The teacher muted the student's microphone and camera: the next class starts without.
    room.setLocalAudioMuted(false);
    room.setLocalVideoMuted(false);
    // Shows that the mute really is set before the class closes; without this the false expected
    // afterwards could simply be an untouched default.
    QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.audio.mute_me")), QVariant(true));
    room.close();
    QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.audio.mute_me")), QVariant(false));
    QCOMPARE(engine()->parameters().value(QStringLiteral("rtc.video.mute_me")), QVariant(false));
}

// The countdown's card goes at its end; a notice shows for two seconds, one at a time.
void TestSmallRoom::countdownEnd()
{
    ProbeRoom room;
    enter(&room);
    // A QPointer turns null when its object is destroyed, which lets the test wait for the card's
    // deletion without touching freed memory.
    QPointer<TinyTimerWidget> card = new TinyTimerWidget(&room);
    room.m_pTinyTimerWidget = card;
    // The card is built here and not by the room, so the test makes the connection itself. Setting
    // the time to 0 then ends the countdown at once.
    connect(card, &TinyTimerWidget::sigTimerOut, room.overlays(), &ClassOverlays::tiny_timer_out);
    card->setTime(0);
    QTRY_VERIFY(room.findChild<QLabel *>(QStringLiteral("ChatRoomOne_CountdownLabel")));
    QTRY_VERIFY(!card);
    // A second end while the first notice may still be up has to replace it, so one label is left
    // once the deletions are done.
    room.tiny_timer_out();
    settle();
    QCOMPARE(room.findChildren<QLabel *>(QStringLiteral("ChatRoomOne_CountdownLabel")).size(), 1);
    auto *notice = room.findChild<QLabel *>(QStringLiteral("ChatRoomOne_CountdownLabel"));
    QCOMPARE(notice->text(), QStringLiteral("Countdown is finished"));
    // The 192 x 72 notice is centred in the window: for a width of 1366 its left edge is at (1366
    // - 192) / 2 = 587.
    QCOMPARE(notice->geometry(), QRect((room.width() - 192) / 2, (room.height() - 72) / 2, 192, 72));
    QTRY_VERIFY_WITH_TIMEOUT(!room.findChild<QLabel *>(QStringLiteral("ChatRoomOne_CountdownLabel")),
                             TestWait);
    room.close();
}

// The race's result or end shows until its timer fires; then the overlay hides with all its parts.
void TestSmallRoom::raceTimeOut()
{
    ProbeRoom room;
    enter(&room);
    ResponderWidget *race = room.responder();
    // The race starts without a parent, so it is placed on the board and shown before the timer
    // that is to hide it.
    race->setParent(room.boardArea()->currentBoard());
    race->show();
    race->setActionVisible(true);
    room.startResponderTimer(30);
    room.startResponderTimer(30); // a second start replaces the first
    QTRY_VERIFY(race->isHidden());
    // An id of 0 means that no timer is running, so firing must clear the id as well as hide the
    // overlay; snapshot() relies on the same rule.
    QCOMPARE(room.responderTimerId(), 0);
    // isVisible() would be false for any part of a hidden overlay. isVisibleTo(race) asks whether
    // the buzzer would appear when the overlay is next shown, and so checks that it was hidden
    // itself.
    QVERIFY(!race->buzzer()->isVisibleTo(race));
    room.close();
}

// Creates a QApplication before the tests run, which the real widgets here need.
QTEST_MAIN(TestSmallRoom)
#include "tst_small_room.moc"
