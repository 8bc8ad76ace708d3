/*
 * Drives a large classroom with messages raised as if the teacher had sent them, and checks the
 * pop-ups, stars and scores that result as well as the frames the client sends out. One local
 * server, one login and one unpacked web application serve the whole run, while each test builds
 * its own room through enterRoom and cleanup deletes it. Incoming messages skip the wire and enter
 * through the socket handler's signal; outgoing frames really travel to the local server and are
 * read back there. Widgets may go by posted deletion, so tests call settle before they check that
 * one is gone.
 */
#include "tst_large_dispatch.h"

#include "LogCapture.h"
#include "activities/GeneralListWidget.h"
#include "activities/OptionWidget.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "media/VideoWidgetLarge.h"
#include "rooms/large/ChatRoomLarge.h"
#include "tests/rooms/CardButtons.h"
#include "tests/rooms/RoomProbe.h"
#include "tests/rooms/SentFrames.h"
#include "tests/tiles/FinishRunning.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QWebEngineView>
#include <QtTest>

#include <functional>

namespace {

// The two numbers differ, so a check shows which one the room used: the entries of the like and
// score lists are keyed with 4242, while submitted messages carry 5151.
const int kOwnId = 4242;
const int kOwnUserId = 5151;

// Gives timers and queued events 20 ms, then sends the posted deletions explicitly, because plain
// event processing can leave an object handed to deleteLater alive while a test function runs.
// Afterwards a QPointer to such an object reads null.
void settle()
{
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds the JSON text of a message and leaves out a null command or content altogether, which
// differs from sending it empty. The content has to be a JSON object: other text parses to an
// empty object and would go out as {}.
QString message(const char *domain, const char *command, const char *content = nullptr)
{
    QJsonObject object{{QStringLiteral("domain"), QString::fromLatin1(domain)}};
    if (command)
        object.insert(QStringLiteral("command"), QString::fromLatin1(command));
    if (content)
        object.insert(QStringLiteral("content"), QJsonDocument::fromJson(content).object());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The award steps the teacher's large video plays once start has run, each driven to its end as
// soon as it runs, in the order they end: "burst", "flight" (the reward flying into the star
// counter), "pulse" (the star icon's).
QStringList playedSteps(VideoWidgetLarge *video, const std::function<void()> &start)
{
    QStringList steps;
    // The context object of the three connections. It is declared after the list and so destroyed
    // before it, which cuts the connections when the function ends; a step that finishes later
    // cannot write to a list that no longer exists.
    QObject recorder;
    QObject::connect(video, &VideoWidgetLarge::sigAniFinished, &recorder, [&steps] { steps << "burst"; });
    QObject::connect(video, &VideoWidgetLarge::sigAniReduceFinished, &recorder,
                     [&steps] { steps << "flight"; });
    QObject::connect(video, &VideoWidgetLarge::sigAniShakeFinished, &recorder,
                     [&steps] { steps << "pulse"; });
    start();
    // A step may start only when the one before it has ended, so a single pass is not enough: one
    // round ends the burst, a later one the flight, another the pulse. Five rounds leave room
    // beyond these three.
    for (int round = 0; round < 5; ++round) {
        finishRunning(video);
        QCoreApplication::processEvents();
    }
    return steps;
}

const QStringList kRewardSteps{"burst", "flight", "pulse"};

} // namespace

// Opens the room's inner parts to the tests. The members are references, bound once at
// construction to the pointers that the activities and cards objects hold, so they follow each
// time a pop-up is opened, replaced or deleted. This needs those objects to stay the same ones for
// the room's whole life.
class ProbeLarge : public RoomProbe<ChatRoomLarge>
{
public:
    ProbeLarge() : RoomProbe<ChatRoomLarge>(96) {}
    BoardArea *boardArea() const { return boardTools()->boardArea(); }
    using ChatRoomLarge::classroomPage;
    using ChatRoomLarge::dispatchTable;
    using ChatRoomLarge::largeVideo;
    int &m_iRedPacketStars = activities()->redPacketStarsOffered();
    QPointer<ClickPraise> &m_pClickPraise = activities()->clickPraise();
    QPointer<ClickPraiseStat> &m_pClickPraiseStat = activities()->clickPraiseStat();
    QPointer<FeedbackWgt> &m_pFeedbackWgt = activities()->feedback();
    QPointer<KnockStarCountdown> &m_pKnockStarCountdown = activities()->knockStarCountdown();
    QPointer<KnockStarResu> &m_pKnockStarResu = activities()->knockStarResult();
    QPointer<KnockStarWgt> &m_pKnockStarWgt = activities()->knockStar();
    QPointer<RedPacketWgt> &m_pRedPacketWgt = activities()->redPacket();
    QPointer<OptionWidgetBigClass> &m_pThemedCard = cards()->card();
    QPointer<AnswerHintPageBigClass> &m_pThemedResult = cards()->result();
    QPointer<Wgt666> &m_pWgt666 = activities()->cheers();
    using ChatRoomLarge::m_screen;
    using ChatRoomLarge::mainStack;
    using ChatRoomLarge::ownVideo;
    using ChatRoomLarge::popupSize;
    QLabel *scoreBadge() const { return rewards()->scoreBadge(); }
    using ChatRoomLarge::seat;
    QLabel *seatArea() const { return seats()->panel(); }
    using ChatRoomLarge::teacherVideo;

    // Calls the room's receiver directly, with an empty second argument, so that a test can give
    // the likecount and scorecount lists their starting entries without a request.
    void fetched(const QString &key, const QString &text) { receive_share_object_data(key, QString(), text); }

    // Names a widget's direct parent by comparing it with the known places in turn. A null widget
    // or one without a parent gives "-", and an unknown parent gives its class name, so a failed
    // comparison tells where the pop-up really went.
    QString where(const QWidget *widget) const
    {
        const QWidget *parent = widget ? widget->parentWidget() : nullptr;
        if (!parent)
            return QStringLiteral("-");
        if (parent == boardArea()->board())
            return QStringLiteral("board");
        if (parent == boardArea()->overlayBoard())
            return QStringLiteral("overlay");
        if (parent == largeVideo())
            return QStringLiteral("large video");
        if (parent == seatArea())
            return QStringLiteral("seats");
        if (parent == this)
            return QStringLiteral("window");
        return QString::fromLatin1(parent->metaObject()->className());
    }
    int stars() const { return ownVideo()->starCount(); }
    QString largeText(const char *label) const
    {
        return largeVideo()->findChild<QLabel *>(QString::fromLatin1(label))->text();
    }
};

void TestLargeDispatch::initTestCase()
{
    // Switches off only the debug level of the default category; warnings still get through, which
    // the award tests rely on when they look for one.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // The pages of the web application, unpacked where the room looks for them.
    QVERIFY(m_dir.isValid());
    // Has to be set before the web application is unpacked: Qt's configuration paths on Linux
    // follow this variable, and it points them to the test's own directory instead of the user's.
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    QVERIFY(LocalWebApp::restore());
    QVERIFY(m_api.listen());
    HttpInterFace::instance()->setApiBase(m_api.baseUrl());
    AgoraRtcEngineInterface::instance()->initialize();
    QVERIFY(m_server.listen());
    SocketHandler *socket = SocketHandler::instance();
    // The spy has to exist before the connection starts. A login signal raised earlier would not
    // be counted, and the wait below would run into its timeout.
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
    QTRY_COMPARE(connected.size(), 1);
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = kOwnId;
    data->user_id = kOwnUserId;
    data->name = QStringLiteral("Mia");
    data->class_id = 41;
    data->mode = 7;
    data->enterRoomUsers = {RoomUser{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")}};
}

// Runs after each test, and also from the guard in the class end test. The room goes first and
// settling comes next, so frames that arrive during its closing are dropped as well by the last
// line. Setting the pointer to null lets a second call, or the delete in enterRoom, find nothing
// to delete.
void TestLargeDispatch::cleanup()
{
    if (m_room) {
        m_room->close();
        delete m_room;
        m_room = nullptr;
    }
    settle();
    m_server.clearReceived();
}

// Replaces a room that is still there, so one test may enter several times, as redPacketStars does
// in its twenty rounds. Both modes are written straight into the room's state once it is shown; a
// test that needs another page of the main stack turns to it itself. Frames sent while entering
// are cleared, so later checks see what the test caused.
ProbeLarge *TestLargeDispatch::enterRoom(int screenMode, int teacherMode)
{
    delete m_room;
    m_room = new ProbeLarge;
    m_room->connectServiceSignals();
    m_room->initLocalSeat();
    m_room->initBoardState(9);
    m_room->show();
    m_room->m_screen.screenMode = screenMode;
    m_room->m_screen.teacherMode = teacherMode;
    settle();
    m_server.clearReceived();
    return m_room;
}

// Raises the signal directly, so nothing travels over the socket and the room has already reacted
// when this returns. Many tests rely on that and look at a pop-up in the very next line; only
// deletions and animations need more time.
void TestLargeDispatch::send(const QString &text)
{
    emit SocketHandler::instance()->sigReceiveMessage(QStringLiteral("T9"), text);
}

// Waits until at least count updates have come, then for a marker frame, so that surplus updates
// show up too. With a count of 0 the first wait ends at once and the marker does the work, which
// is how a test shows that nothing was sent. A timeout is not an error here; the caller's
// comparison fails instead.
QStringList TestLargeDispatch::sentUpdates(int count)
{
    const auto updates = [this] {
        QStringList out;
        for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::UpdateShareContent)) {
            // Keeps only the updates of a single list entry and writes them as list name, index
            // and value, which are the frame's entries 0, 4 and 1. A like total of 3 at the second
            // place reads: likecount 1 {"4242":3}.
            if (frame.entryText(3) == QLatin1String("upd.index"))
                out << QStringLiteral("%1 %2 %3")
                           .arg(frame.entryText(0), frame.entryText(4), frame.entryText(1));
        }
        return out;
    };
    (void)QTest::qWaitFor([&] { return updates().size() >= count; }, TestWait);
    // And whatever else was sent so far.
    if (sentFramesArrived(m_server) < 0)
        qWarning("the marker frame did not arrive");
    return updates();
}

QStringList TestLargeDispatch::sentMessages(int count)
{
    (void)QTest::qWaitFor(
        [this, count] { return m_server.receivedOfType(SocketMsgType::SendRoomMessage).size() >= count; },
        TestWait);
    // And whatever else was sent so far.
    if (sentFramesArrived(m_server) < 0)
        qWarning("the marker frame did not arrive");
    QStringList out;
    for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::SendRoomMessage))
        out << frame.entryText(0);
    // Each call thus returns only what came since the one before. It drops frames of every type,
    // so a test that checks updates as well has to read sentUpdates first.
    m_server.clearReceived();
    return out;
}

// String lists compare position by position, so this holds the order of the table as well as its
// content. A domain that is added, dropped or moved there needs the same change here.
void TestLargeDispatch::domainsInOrder()
{
    ProbeLarge *room = enterRoom(1, 0);
    QCOMPARE(room->dispatchTable().domains(), QStringList({"video",        "drawremove",
                                                           "robstar",      "orb",
                                                           "yoka",         "like",
                                                           "redpacket",    "feedback",
                                                           "lotterytheme", "show",
                                                           "award",        "i-clicker",
                                                           "audio",        "class",
                                                           "responder",    "header_move",
                                                           "header_pk",    "timer",
                                                           "rostrum",      "video_move",
                                                           "lottery",      "reward_statistics",
                                                           "out_test",     "in_test_statistic",
                                                           "game",         "pen"}));
}

void TestLargeDispatch::placement_data()
{
    QTest::addColumn<int>("screenMode");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("underTitle");
    QTest::newRow("board layout") << 1 << "board" << false;
    QTest::newRow("video layout") << 0 << "large video" << true;
    QTest::newRow("group layout's screen mode 2") << 2 << "large video" << true;
}

void TestLargeDispatch::placement()
{
    QFETCH(int, screenMode);
    QFETCH(QString, where);
    QFETCH(bool, underTitle);
    ProbeLarge *room = enterRoom(screenMode, 0);
    send(message("feedback", "start"));
    send(message("show", "start", R"({"currentindex":2})"));
    send(message("robstar", "start", R"({"starcount":3})"));
    const QSize size = room->popupSize();
    // Only screen mode 1 gives pop-ups the full page size. The other two modes use the desk's size
    // less a strip of 32 pixels at the top, which is also why pop-ups there sit at y 32 instead of
    // 0.
    if (screenMode == 1)
        QCOMPARE(size, room->metrics().pageSize());
    else
        QCOMPARE(size, QSize(room->metrics().deskWidth, room->metrics().deskHeight - 32));
    // These three come from three different messages, yet each has to land on the same parent at
    // the same position. The null check comes first because the position is read through the
    // pointer.
    for (QWidget *popup :
         QList<QWidget *>{room->m_pFeedbackWgt, room->m_pWgt666, room->m_pKnockStarCountdown}) {
        QVERIFY(popup);
        QCOMPARE(room->where(popup), where);
        QCOMPARE(popup->pos(), underTitle ? QPoint(0, 32) : QPoint(0, 0));
    }
    send(message("feedback", "end"));
    settle();
    QVERIFY(!room->m_pFeedbackWgt);
}

void TestLargeDispatch::redPacketStars_data()
{
    QTest::addColumn<QStringList>("contents");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("mode 0") << QStringList{R"({"mode":0,"starcount":4})"} << 4 << 4;
    QTest::newRow("mode 1 draws 1 to n") << QStringList{R"({"mode":1,"starcount":3})"} << 1 << 3;
    QTest::newRow("mode 1 of nothing") << QStringList{R"({"mode":1,"starcount":0})"} << 0 << 0;
    QTest::newRow("mode 1 of less than nothing") << QStringList{R"({"mode":1,"starcount":-5})"} << 0 << 0;
    QTest::newRow("mode 0 negative") << QStringList{R"({"mode":0,"starcount":-2})"} << 0 << 0;
    // The first message offers 6 stars. The second has mode 2 and carries a 1 that must not
    // replace them, so both bounds are 6.
    QTest::newRow("mode 2 keeps the last")
        << QStringList{R"({"mode":0,"starcount":6})", R"({"mode":2,"starcount":1})"} << 6 << 6;
    // One more than 2147483647, the largest 32-bit int. The expected offer is 0, not a wrapped
    // negative number and not a random draw.
    QTest::newRow("2^31 reads as 0") << QStringList{R"({"mode":1,"starcount":2147483648})"} << 0 << 0;
}

void TestLargeDispatch::redPacketStars()
{
    QFETCH(QStringList, contents);
    QFETCH(int, low);
    QFETCH(int, high);
    // One draw says little about a range, so the room is entered twenty times and a value outside
    // 1 to 3 gets twenty chances to appear. In rows with a fixed offer low equals high, and each
    // round must give exactly that number.
    for (int round = 0; round < 20; ++round) {
        ProbeLarge *room = enterRoom(1, 0);
        for (const QString &content : qAsConst(contents))
            send(message("redpacket", "start", content.toUtf8().constData()));
        QVERIFY(room->m_iRedPacketStars >= low && room->m_iRedPacketStars <= high);
        const int before = room->stars();
        // The packet pays when it closes, not when it opens. The count is read just before, so the
        // comparison holds for the offer being added exactly once, and also for an offer of 0.
        emit room->m_pRedPacketWgt->sigClose();
        settle();
        QCOMPARE(room->stars(), before + room->m_iRedPacketStars);
        QVERIFY(!room->m_pRedPacketWgt);
    }
}

void TestLargeDispatch::awards_data()
{
    QTest::addColumn<int>("screenMode");
    QTest::addColumn<int>("teacherMode");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("stars");
    QTest::addColumn<bool>("animation");
    // The steps the teacher's large video plays: the whole class's award in the video layout
    // bursts, then its reward flies into the star counter, then the star pulses.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("board layout, all")
        << 1 << 0 << R"({"mode":"all","award_index":5})" << 1 << true << QStringList();
    // Stars and animation are separate columns because they do not go together: teacher mode 1
    // still shows the whole class's award but leaves the star count at 0.
    QTest::newRow("board layout, all, teacher mode 1")
        << 1 << 1 << R"({"mode":"all","award_index":5})" << 0 << true << QStringList();
    // The award names the student's own id, 4242, and still adds no star. It shows on the
    // student's own video in the board layout, while the same kind of award in the video layout
    // shows nothing over the teacher's.
    QTest::newRow("board layout, one")
        << 1 << 0 << R"({"mode":"single","award_index":5,"uid":4242})" << 0 << true << QStringList();
    QTest::newRow("video layout, all")
        << 0 << 0 << R"({"mode":"all","award_index":2})" << 1 << true << kRewardSteps;
    QTest::newRow("video layout, all, teacher mode 1")
        << 0 << 1 << R"({"mode":"all","award_index":2})" << 0 << true << kRewardSteps;
    QTest::newRow("video layout, one")
        << 0 << 0 << R"({"mode":"single","award_index":2,"uid":4242})" << 0 << false << QStringList();
    QTest::newRow("award 9: the star stays")
        << 1 << 0 << R"({"mode":"all","award_index":9})" << 1 << false << QStringList();
    QTest::newRow("award -1 in the video layout")
        << 0 << 0 << R"({"mode":"all","award_index":-1})" << 1 << false << QStringList();
}

void TestLargeDispatch::awards()
{
    QFETCH(int, screenMode);
    QFETCH(int, teacherMode);
    QFETCH(QString, content);
    QFETCH(int, stars);
    QFETCH(bool, animation);
    QFETCH(QStringList, steps);
    ProbeLarge *room = enterRoom(screenMode, teacherMode);
    // Started after the room has been entered, so warnings logged while building it are not in the
    // list when the test searches it.
    LogCapture log;
    const QStringList played = playedSteps(
        room->largeVideo(), [&] { send(message("award", nullptr, content.toUtf8().constData())); });
    QCOMPARE(room->stars(), stars);
    // The layout decides where to look: in screen mode 1 a child of the student's own video is
    // shown, otherwise the large video has an award kind other than 0. This is read after the
    // steps were driven to their end, so the kind has to outlast them.
    const bool shown =
        screenMode == 1
            ? !room->ownVideo()->findChild<QWidget *>(QStringLiteral("VideoWidget_Award"))->isHidden()
            : room->largeVideo()->awardKind() != 0;
    QCOMPARE(shown, animation);
    QCOMPARE(played, steps);
    if (!steps.isEmpty()) {
        // The reward that flew is the award's own picture (2: candy).
        auto *reward = room->largeVideo()->findChild<QLabel *>(QStringLiteral("VideoWidgetLarge_AwardFrame"));
        QVERIFY(reward);
        QVERIFY(reward->styleSheet().contains(QLatin1String("awardFrame/candy/candy_00002.png")));
    }
    // Searches the raw text of the row, which matches the awards 9 and -1. A new row with a 9
    // anywhere in its content, for example inside a uid, would have to log the warning too.
    if (content.contains(QLatin1String("9")) || content.contains(QLatin1String("-1")))
        QVERIFY(log.lines().join('\n').contains(QLatin1String("no animation")));
}

void TestLargeDispatch::secondStartClosesTheFirst_data()
{
    QTest::addColumn<QString>("start");
    QTest::newRow("red packet") << message("redpacket", "start", R"({"mode":0,"starcount":3})");
    QTest::newRow("knock-star") << message("robstar", "start", R"({"starcount":3})");
    QTest::newRow("orb") << message("orb", "start", R"({"optioncount":4,"rightanswer":"A"})");
    QTest::newRow("praise") << message("like", "start");
    QTest::newRow("cheers") << message("show", "start", R"({"currentindex":1})");
}

void TestLargeDispatch::secondStartClosesTheFirst()
{
    QFETCH(QString, start);
    ProbeLarge *room = enterRoom(1, 0);
    send(start);
    // Collects whichever pop-up the start message opened, so one test body serves all five rows.
    // Exactly one is expected: a message that opens none, or two of these, fails at the size
    // check. The guarded pointers turn null when their widgets are deleted.
    QList<QPointer<QWidget>> first;
    for (QWidget *popup : QList<QWidget *>{room->m_pRedPacketWgt, room->m_pKnockStarCountdown,
                                           room->m_pThemedCard, room->m_pClickPraise, room->m_pWgt666}) {
        if (popup)
            first << popup;
    }
    QCOMPARE(first.size(), 1);
    // Sends the same message while the first pop-up is still open. The room's own pointer may
    // already hold the new one, so only the copy taken above can tell that the old one is gone.
    send(start);
    settle();
    QVERIFY(!first.first());
    // The earlier red packet's end rewards nothing any more.
    if (room->m_pRedPacketWgt) {
        // Replacing the packet must not pay, so the count is still 0. Closing the second one then
        // pays its own 3 stars; had the first paid as well, it would be 6.
        QCOMPARE(room->stars(), 0);
        emit room->m_pRedPacketWgt->sigClose();
        QCOMPARE(room->stars(), 3);
    }
}

void TestLargeDispatch::knockStarResult()
{
    ProbeLarge *room = enterRoom(0, 0);
    send(message("robstar", "start", R"({"starcount":5,"bombcount":2,"othercount":3})"));
    QVERIFY(room->m_pKnockStarCountdown);
    // The ends of the countdown and of the game are signalled by hand, so the test does not wait
    // for either to run out.
    emit room->m_pKnockStarCountdown->sigFinished();
    settle();
    QVERIFY(!room->m_pKnockStarCountdown);
    QVERIFY(room->m_pKnockStarWgt);
    QCOMPARE(room->where(room->m_pKnockStarWgt), QStringLiteral("large video"));
    // The submitted message shows how the five numbers are used: 4 stars, 1 bomb, and the other
    // three added up, 1 + 0 + 2 = 3, as othercount. The 4 is also what the student's star count
    // grows by.
    emit room->m_pKnockStarWgt->sigClose(4, 1, 1, 0, 2);
    settle();
    QVERIFY(room->m_pKnockStarResu);
    QCOMPARE(room->stars(), 4);
    QCOMPARE(
        sentMessages(1),
        QStringList{
            R"({"command":"submit","content":{"bombcount":1,"othercount":3,"starcount":4,"userId":"5151","userName":"Mia"},"domain":"robstar"})"});
    send(message("robstar", "end"));
    settle();
    QVERIFY(!room->m_pKnockStarResu);
}

void TestLargeDispatch::classEndTakesTheKnockStarGame_data()
{
    QTest::addColumn<bool>("playing");
    // The teacher ends the class during the game's three-second countdown, or once the game runs
    // and the student has knocked a star.
    QTest::newRow("countdown running") << false;
    QTest::newRow("game running, a star knocked") << true;
}

// A knock-star game that runs on after the teacher's end could no longer hand in its stars (the
// connection is closed): it shows no result, adds no star, and the class ends with the stars the
// student had when the teacher ended it.
void TestLargeDispatch::classEndTakesTheKnockStarGame()
{
    QFETCH(bool, playing);
    ProbeLarge *room = enterRoom(1, 0);
    // The end closes the connection: the next test gets its own again, also after a failure here.
    const auto connectAgain = qScopeGuard([this] {
        // A failed check returns from the test function, and this still runs then. The guard was
        // declared before the later locals and so runs after they are gone. Deleting the room
        // first keeps it from seeing the new login; the cleanup that follows each test then finds
        // no room left.
        cleanup();
        SocketHandler *socket = SocketHandler::instance();
        QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
        socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
        QTRY_COMPARE(connected.size(), 1);
    });
    QSignalSpy classEnds(room, &ClassRoomBase::sigEndClass);
    // 30 stars: one falls every half second.
    send(message("robstar", "start", R"({"starcount":30})"));
    QPointer<QWidget> running = room->m_pKnockStarCountdown.data();
    QVERIFY(running);
    if (playing) {
        // The countdown's own three seconds, then the first star that falls.
        QTRY_VERIFY(room->m_pKnockStarWgt);
        // The watched pointer moves on from the countdown to the game, so the wait after the class
        // end is for whichever of the two was open at that moment.
        running = room->m_pKnockStarWgt.data();
        KnockStarBtn *target = nullptr;
        // Polls until one of the pooled targets can really be clicked: visible, enabled and with
        // its full height between the top and bottom edges of the game. Targets outside that range
        // do not count. If several qualify, the last one in the pool is taken.
        QTRY_VERIFY([&] {
            for (KnockStarBtn *candidate : room->m_pKnockStarWgt->pool()) {
                if (candidate->isVisible() && candidate->isEnabled() && candidate->y() > 0 &&
                    candidate->y() < room->m_pKnockStarWgt->height() - candidate->height())
                    target = candidate;
            }
            return target != nullptr;
        }());
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        // A knocked target is disabled, which shows that the click landed. Without this check the
        // zero stars expected at the end could also come from a click that hit nothing.
        QVERIFY(!target->isEnabled());
    }
    send(message("class", "end"));
    // Whatever the game still had of its time runs out.
    QTRY_VERIFY_WITH_TIMEOUT(!running, KnockStarWgt::GameMs + TestWait);
    settle();
    QVERIFY(!room->m_pKnockStarWgt);
    QVERIFY(!room->m_pKnockStarResu);
    QCOMPARE(room->stars(), 0);
    // The student acknowledges the end.
    auto *notice = room->findChild<MessageWidget *>();
    QVERIFY(notice);
    QVERIFY(studentClicks(notice->findChild<QPushButton *>(QStringLiteral("MessageWidget_SureBtn"))));
    QCOMPARE(classEnds.size(), 1);
    // The signal's second argument is the star count. It has to be 0 in both rows, also in the one
    // where a star was knocked before the end.
    QCOMPARE(classEnds.first().at(1).toInt(), 0);
}

void TestLargeDispatch::likeTotal()
{
    ProbeLarge *room = enterRoom(1, 0);
    // The list of likes holds the student's entry second, with 3.
    room->fetched(QStringLiteral("likecount"), QStringLiteral(R"(["{\"201\":9}","{\"4242\":3}"])"));
    // No praise button was open: 0 goes to the room, and the total (still 3) to the own entry.
    send(message("like", "end"));
    QVERIFY(room->m_pClickPraiseStat);
    // The own entry is the second of the list, so its index is 1 counted from 0, and 3 + 0 leaves
    // 3. The updates are read before the messages because sentMessages clears the received frames.
    QCOMPARE(sentUpdates(1), QStringList{R"(likecount 1 {"4242":3})"});
    QCOMPARE(
        sentMessages(1),
        QStringList{
            R"({"command":"submit","content":{"likecount":0,"userId":"5151","userName":"Mia"},"domain":"like"})"});
    // The statistics pop-up goes away by itself. The second round starts only once its pointer is
    // null, so the two rounds do not overlap.
    QTRY_VERIFY_WITH_TIMEOUT(!room->m_pClickPraiseStat, TestWait);
    send(message("like", "start"));
    QCOMPARE(room->where(room->m_pClickPraise), QStringLiteral("board"));
    const QSize size = room->popupSize();
    // The position is measured from the right and bottom edges of the pop-up area, 120 and 520
    // pixels in, so it moves along when that area has another size.
    QCOMPARE(room->m_pClickPraise->pos(), QPoint(size.width() - 120, size.height() - 520));
    // Two presses: the room hears 2 likes, the own entry holds 5, the teacher's tiles show 5.
    QPushButton *thumb = room->m_pClickPraise->findChild<QPushButton *>();
    QVERIFY(thumb);
    thumb->click();
    thumb->click();
    send(message("like", "end"));
    QCOMPARE(sentUpdates(1), QStringList{R"(likecount 1 {"4242":5})"});
    // The first press told the room that the student took part.
    QCOMPARE(
        sentMessages(2),
        (QStringList{
            R"({"command":"click","domain":"like"})",
            R"({"command":"submit","content":{"likecount":2,"userId":"5151","userName":"Mia"},"domain":"like"})"}));
    QCOMPARE(room->largeText("VideoWidgetLarge_LikeCount"), QStringLiteral("x5"));
    QCOMPARE(room->teacherVideo()->findChild<QLabel *>(QStringLiteral("VideoWidget_LikeCount"))->text(),
             QStringLiteral("x5"));
}

void TestLargeDispatch::themedAnswers_data()
{
    QTest::addColumn<QString>("domain");
    // The end of the statistics page's address, compared with endsWith because what comes before
    // it depends on the run. The themed i-clicker has no type parameter.
    QTest::addColumn<QString>("page");
    QTest::newRow("orb") << "orb"
                         << "#/answerStatistics?type=wbdr";
    QTest::newRow("yoka") << "yoka"
                          << "#/answerStatistics?type=xyzd";
    QTest::newRow("themed i-clicker") << "i-clicker"
                                      << "#/answerStatistics";
}

void TestLargeDispatch::themedAnswers()
{
    QFETCH(QString, domain);
    QFETCH(QString, page);
    ProbeLarge *room = enterRoom(0, 0);
    // Holds the domain's bytes for as long as the test runs, since message takes a plain character
    // pointer. The i-clicker opens a question with "open", where the other two domains use
    // "start".
    const QByteArray d = domain.toLatin1();
    send(message(d.constData(), domain == QLatin1String("i-clicker") ? "open" : "start",
                 R"({"optioncount":4,"rightanswer":"B"})"));
    QVERIFY(room->m_pThemedCard);
    QCOMPARE(room->where(room->m_pThemedCard), QStringLiteral("large video"));
    send(message(d.constData(), "submit",
                 R"({"userAnswer":"B","icon":"3","time":2,"userName":"Ann","userId":"7"})"));
    send(message(d.constData(), "submit",
                 R"({"userAnswer":"b","icon":"3","time":2,"userName":"Bob","userId":"8"})"));
    send(message(d.constData(), "submit",
                 R"({"userAnswer":"B","icon":"3","time":2,"userName":"Cy","userId":9})"));
    // Three submissions leave two entries. The last has user id 0 because Cy's id was sent as a
    // number and not as text; Bob's answer differs from the right one in its letter case.
    QCOMPARE(room->m_listAnswers.size(), 2);
    QCOMPARE(room->m_listAnswers.last().userId, 0);
    // The student's own right answer: listed at once with the own account, its result page; the
    // star comes as the result page closes, with the star's burst over the teacher's video.
    const QString own =
        QStringLiteral(
            R"({"domain":"%1","command":"submit","content":{"userAnswer":"B","icon":"1","time":3,"userName":"Mia","userId":"77"}})")
            .arg(domain);
    emit room->m_pThemedCard->sigOwerAnswer(true, QStringLiteral("B"), own);
    settle();
    QVERIFY(room->m_pThemedResult);
    QCOMPARE(room->m_listAnswers.size(), 3);
    // The message carries the user id 77, but the entry holds 5151, the id of the account that is
    // logged in: the id inside the own message does not decide.
    QCOMPARE(room->m_listAnswers.last().userId, kOwnUserId);
    QCOMPARE(room->stars(), 0);
    // The result page is closed inside the start function so that the recorder is already
    // connected when the burst begins.
    const QStringList steps =
        playedSteps(room->largeVideo(), [&] { emit room->m_pThemedResult->sigClose(own); });
    settle();
    QVERIFY(!room->m_pThemedResult);
    QCOMPARE(room->stars(), 1);
    QCOMPARE(steps, kRewardSteps);
    QCOMPARE(room->largeVideo()->awardKind(), 5);
    QCOMPARE(room->largeVideo()->burstStyle(), 0);
    // The question's end opens the statistics page of its kind.
    send(message(d.constData(), "end"));
    // Over the large video (whose page the probe does not bring up).
    QVERIFY(!room->answerPage()->isHidden());
    QCOMPARE(room->where(room->answerPage()), QStringLiteral("large video"));
    // The page loads on its own time, so the address is polled. The second argument prints the
    // address that was really there when the wait fails.
    QTRY_VERIFY2(room->answerPage()->view()->url().toString().endsWith(page),
                 qPrintable(room->answerPage()->view()->url().toString()));
    // The close takes the card, the result and the page.
    send(message(d.constData(), "close"));
    settle();
    QVERIFY(!room->m_pThemedCard && !room->m_pThemedResult);
    QVERIFY(room->m_listAnswers.isEmpty());
    QVERIFY(room->answerPage()->isHidden());

    // The next question in the board layout: its statistics page lies at the board's corner with
    // the board's size, not where the video layout had it.
    room->m_screen.screenMode = 1;
    send(message(d.constData(), domain == QLatin1String("i-clicker") ? "open" : "start",
                 R"({"optioncount":4,"rightanswer":"C"})"));
    send(message(d.constData(), "end"));
    QVERIFY(!room->answerPage()->isHidden());
    QCOMPARE(room->where(room->answerPage()), QStringLiteral("board"));
    QCOMPARE(room->answerPage()->geometry(), QRect(QPoint(0, 0), room->metrics().pageSize()));
}

void TestLargeDispatch::plainCardInTeacherModeOne()
{
    // Each pair gives a question's number and its points. They are set on the one HttpInterFace
    // object that the whole run shares, so the last line empties them again and later tests do not
    // earn points.
    HttpInterFace::instance()->questionScores = {{1, 10}, {2, 20}};
    // A themed question of the video layout leaves the statistics page over the teacher's video.
    ProbeLarge *room = enterRoom(0, 1);
    send(message("orb", "start", R"({"optioncount":4,"rightanswer":"A"})"));
    send(message("orb", "end"));
    QCOMPARE(room->where(room->answerPage()), QStringLiteral("large video"));
    send(message("orb", "close"));

    // The group layout: the list of scores holds the student's entry second.
    room->m_screen.screenMode = 1;
    room->fetched(QStringLiteral("scorecount"), QStringLiteral(R"(["{\"201\":5}","{\"4242\":0}"])"));
    send(message("i-clicker", "open", R"({"optioncount":4,"rightanswer":"B"})"));
    QVERIFY(room->m_pOptionWidget);
    QVERIFY(!room->m_pThemedCard);
    // With teacher mode 1 and screen mode 1 the i-clicker opens the plain card, over the seats. In
    // themedAnswers, where the teacher mode is 0, the same command opens the themed card.
    QCOMPARE(room->where(room->m_pOptionWidget), QStringLiteral("seats"));
    send(message("i-clicker", nullptr, R"({"optioncount":4,"rightanswer":"B"})"));
    QVERIFY(room->m_pOptionWidget);
    // The right answer to the second question asked: its 20 points, at the own entry, on the
    // badge and the teacher's video; teacher mode 1 gives no star.
    const QString own = QStringLiteral(
        R"({"domain":"i-clicker","command":"submit","content":{"userAnswer":"B","icon":"1","time":3,"userName":"Mia","userId":"5151"}})");
    emit room->m_pOptionWidget->sigOwerAnswer(true, QStringLiteral("B"), own);
    // The entry goes from 0 to 20. Its index is 1 because the entry of 201 comes first in the
    // fetched list.
    QCOMPARE(sentUpdates(1), QStringList{R"(scorecount 1 {"4242":20})"});
    QCOMPARE(room->findChild<QLabel *>(QStringLiteral("ChatRoomLarge_ScoreLabel"))->text(),
             QStringLiteral("20feng"));
    QCOMPARE(room->largeText("VideoWidgetLarge_Score"), QStringLiteral("20feng"));
    QCOMPARE(room->stars(), 0);
    // The question's end: the statistics page at the board's corner, with the board's size.
    send(message("i-clicker", "end"));
    QVERIFY(!room->answerPage()->isHidden());
    QCOMPARE(room->where(room->answerPage()), QStringLiteral("board"));
    QCOMPARE(room->answerPage()->geometry(), QRect(QPoint(0, 0), room->metrics().pageSize()));

    // A wrong answer scores nothing.
    send(message("i-clicker", "close"));
    send(message("i-clicker", "open", R"({"optioncount":4,"rightanswer":"C"})"));
    m_server.clearReceived();
    // The third argument, which carries the message to submit, is empty here. The frames were
    // cleared just before, so an update found below could only come from this wrong answer, and
    // the badge has to keep its 20.
    emit room->m_pOptionWidget->sigOwerAnswer(false, QStringLiteral("C"), QString());
    settle();
    QCOMPARE(sentUpdates(0), QStringList());
    QCOMPARE(room->findChild<QLabel *>(QStringLiteral("ChatRoomLarge_ScoreLabel"))->text(),
             QStringLiteral("20feng"));
    HttpInterFace::instance()->questionScores.clear();
}

// What each result plays and earns in either layout and teacher mode: a themed answer, a knock-star
// game, a red packet and the senior lottery's prize (a prize the animations do not know plays
// nothing; the submit and the star stay). Over the teacher's video a reward goes on from its burst
// to the flying reward and the star's pulse; a wrong answer's burst ends there, and a red packet
// only pulses the star.
void TestLargeDispatch::resultsByLayout_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("screenMode");
    QTest::addColumn<int>("teacherMode");
    // Written in the test's own short form: "own 5" is award kind 5 on the student's own video,
    // "burst 5 style 1" is kind and style on the teacher's large video, and "-" means neither
    // shows an award.
    QTest::addColumn<QString>("animation");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("stars");
    QTest::addColumn<QStringList>("sent");
    const QStringList prize{
        R"({"command":"submit","content":{"userId":"5151","userName":"Mia"},"domain":"lotterytheme"})"};
    const QStringList none;
    QTest::newRow("right answer, board") << "right" << 1 << 0 << "own 5" << none << 1 << none;
    QTest::newRow("right answer, video")
        << "right" << 0 << 0 << "burst 5 style 0" << kRewardSteps << 1 << none;
    // On the student's own video a wrong answer has a kind of its own, 6 instead of 5. On the
    // large video the kind stays 5 and only the style changes from 0 to 1, so both numbers have to
    // be compared.
    QTest::newRow("wrong answer, board") << "wrong" << 1 << 0 << "own 6" << none << 0 << none;
    QTest::newRow("wrong answer, video")
        << "wrong" << 0 << 0 << "burst 5 style 1" << QStringList{"burst"} << 0 << none;
    // The 3 stars are reported to the room, yet the student's own count stays 0 in teacher mode 1.
    QTest::newRow("knock-star, teacher mode 1")
        << "knock" << 1 << 1 << "-" << none << 0
        << QStringList{
               R"({"command":"submit","content":{"bombcount":0,"othercount":0,"starcount":3,"userId":"5151","userName":"Mia"},"domain":"robstar"})"};
    QTest::newRow("red packet, board") << "packet" << 1 << 0 << "own 5" << none << 2 << none;
    QTest::newRow("red packet, video") << "packet" << 0 << 0 << "-" << QStringList{"pulse"} << 2 << none;
    QTest::newRow("red packet, teacher mode 1") << "packet" << 1 << 1 << "own 5" << none << 0 << none;
    QTest::newRow("prize 3, video") << "prize 3" << 0 << 0 << "burst 3 style 0" << kRewardSteps << 1 << prize;
    QTest::newRow("prize 9, board") << "prize 9" << 1 << 0 << "-" << none << 1 << prize;
    QTest::newRow("prize -1, teacher mode 1") << "prize -1" << 0 << 1 << "-" << none << 0 << prize;
    QTest::newRow("no prize event") << "other event" << 1 << 0 << "-" << none << 0 << none;
}

void TestLargeDispatch::resultsByLayout()
{
    QFETCH(QString, result);
    QFETCH(int, screenMode);
    QFETCH(int, teacherMode);
    QFETCH(QString, animation);
    QFETCH(QStringList, steps);
    QFETCH(int, stars);
    QFETCH(QStringList, sent);
    ProbeLarge *room = enterRoom(screenMode, teacherMode);
    // The whole course of events runs inside the start function, so a step that begins early is
    // recorded too. Signals raised by hand replace clicks and timers. Each goes to a widget that
    // the line before has just opened, so the room has to create the card, the result page and the
    // game at once, not by a posted event.
    const QStringList played = playedSteps(room->largeVideo(), [&] {
        if (result == QLatin1String("right") || result == QLatin1String("wrong")) {
            const bool right = result == QLatin1String("right");
            send(message("yoka", "start", R"({"optioncount":4,"rightanswer":"B"})"));
            emit room->m_pThemedCard->sigOwerAnswer(right, QStringLiteral("B"), QString());
            emit room->m_pThemedResult->sigClose(QString());
        } else if (result == QLatin1String("knock")) {
            send(message("robstar", "start", R"({"starcount":3})"));
            emit room->m_pKnockStarCountdown->sigFinished();
            emit room->m_pKnockStarWgt->sigClose(3, 0, 0, 0, 0);
        } else if (result == QLatin1String("packet")) {
            send(message("redpacket", "start", R"({"mode":0,"starcount":2})"));
            emit room->m_pRedPacketWgt->sigClose();
        } else if (result.startsWith(QLatin1String("prize "))) {
            // What follows "prize " goes into the JSON without quotes and so arrives as a number:
            // "prize -1" gives a giftIndex of -1.
            room->activities()->lottery_data_info_bigClass(
                QStringLiteral(R"({"event_id":3001,"content":{"giftIndex":%1}})").arg(result.mid(6)));
        } else {
            // Has the same form as the prize message but another event id, 2001 instead of 3001.
            // It must play nothing, add no star and send nothing, although it names a gift.
            room->activities()->lottery_data_info_bigClass(
                QStringLiteral(R"({"event_id":2001,"content":{"giftIndex":1}})"));
        }
    });
    settle();
    QString shown = QStringLiteral("-");
    const QWidget *award = room->ownVideo()->findChild<QWidget *>(QStringLiteral("VideoWidget_Award"));
    // The student's own video is asked first, and the large one counts only if no award shows
    // there. Kind and style both have to be 0 for "-", so a leftover style would be noticed as
    // well.
    if (!award->isHidden())
        shown = QStringLiteral("own %1").arg(room->ownVideo()->awardKind());
    else if (room->largeVideo()->awardKind() != 0 || room->largeVideo()->burstStyle() != 0)
        shown = QStringLiteral("burst %1 style %2")
                    .arg(room->largeVideo()->awardKind())
                    .arg(room->largeVideo()->burstStyle());
    QCOMPARE(shown, animation);
    QCOMPARE(played, steps);
    QCOMPARE(room->stars(), stars);
    // The expected size is also the number to wait for. In rows that send nothing it is 0, and the
    // call still waits for the marker frame, so an unexpected submit makes the comparison fail.
    QCOMPARE(sentMessages(sent.size()), sent);
}

void TestLargeDispatch::rankingWhereThePopUpsGo()
{
    ProbeLarge *room = enterRoom(0, 0);
    send(message("reward_statistics", "open", R"({"iCurrentIndex":1})"));
    QVERIFY(room->m_pRankingMask);
    QCOMPARE(room->where(room->m_pRankingMask), QStringLiteral("large video"));
    QCOMPARE(room->m_pRankingMask->geometry(), QRect(QPoint(0, 32), room->popupSize()));
    send(message("reward_statistics", "close"));
    settle();
    room->m_screen.screenMode = 1;
    // Opened without any content this time, and in the other layout. The first mask was closed and
    // settled before, so this one's parent is chosen from the new screen mode.
    send(message("reward_statistics", "open"));
    QCOMPARE(room->where(room->m_pRankingMask), QStringLiteral("board"));
    // A test statistic over the ranking leaves the ranking when it closes.
    send(message("in_test_statistic", "open"));
    send(message("in_test_statistic", "close"));
    settle();
    QVERIFY(room->m_pRankingList);
}

// The teacher's countdown lies on the classroom page beside the score badge: the video layout,
// which shows the teacher's large video instead of that page, does not show it.
void TestLargeDispatch::countdownOnTheClassroomPage()
{
    ProbeLarge *room = enterRoom(0, 0);
    send(message("timer", "open", R"({"timer_data":30})"));
    QVERIFY(room->m_pTinyTimerWidget);
    QCOMPARE(room->m_pTinyTimerWidget->parentWidget(), room->classroomPage());
    const QRect badge = room->scoreBadge()->geometry();
    // Starts 15 pixels beyond the badge's right side and 15 above its top. The width is added to x
    // because QRect::right() would give one pixel less.
    QCOMPARE(room->m_pTinyTimerWidget->pos(), QPoint(badge.x() + badge.width() + 15, badge.y() - 15));
    QVERIFY(room->m_pTinyTimerWidget->isVisible());
    // The room was entered with screen mode 0, but the stack still showed the classroom page,
    // hence the countdown was visible. Turning the stack hides that page, and isVisible is false
    // for a widget whose parent is hidden, although the countdown itself was not touched.
    room->mainStack()->setCurrentIndex(1);
    QVERIFY(!room->m_pTinyTimerWidget->isVisible());
    send(message("timer", "close"));
    settle();
    QVERIFY(!room->m_pTinyTimerWidget);
}

QTEST_MAIN(TestLargeDispatch)
#include "tst_large_dispatch.moc"
