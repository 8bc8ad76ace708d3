/*
 * Drives the sixteen-seat class window with the room messages a teacher would send and checks what
 * it shows, which calls reach the media engine and which frames reach a local server. Before a
 * test, init() fills in the shared account and roster; enterRoom() then builds a window with known
 * classmates and empties the logs. message() writes the JSON and send() emits it straight from the
 * socket handler, so no network lies on the way in. facts() turns the window into named lines of
 * text, and many tests compare such lines from before and after the messages. cleanup() closes the
 * window and logs in again if the test lost the connection.
 */
#include "tst_sixteen_dispatch.h"

#include "../pages/OutTestNotice.h"
#include "../rooms/DesignBoard.h"
#include "CardAtTheClassEnd.h"
#include "LogCapture.h"
#include "MediaCalls.h"
#include "activities/AnswerHintPage.h"
#include "activities/GeneralListWidget.h"
#include "activities/OptionWidget.h"
#include "activities/PrimerTestWidget.h"
#include "activities/ResponderWidget.h"
#include "activities/TinyTimerWidget.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/pages/OutTestWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "platform/rtc/SimRtcEngine.h"
#include "rooms/RoomIds.h"
#include "rooms/TestStatistic.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "tests/rooms/RoomProbe.h"
#include "tests/rooms/SentFrames.h"

#include <QAbstractEventDispatcher>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTableView>
#include <QTranslator>
#include <QtTest>

#include <cmath>

// QTest::addColumn and QFETCH keep a row's values in QVariants, so these vector types must be
// declared to Qt's meta type system. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QVector<StudentAccuracy>)
Q_DECLARE_METATYPE(QVector<HomeworkItem>)
Q_DECLARE_METATYPE(QVector<PreviewItem>)

namespace {

// The same student has two numbers, deliberately different so that a mix-up shows: this one is the
// "uid" of room messages and seats, the next is the account id in answers, lottery and statistics.
const int kOwnId = 4242;
const int kOwnUserId = 5151;

// Lets events run for a moment and then destroys what was handed to deleteLater(). Tests that
// expect a QPointer to become null, or a closed widget to be absent from the facts, depend on the
// second step.
void settle()
{
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds one room message. A null command or content leaves its key out altogether, which the
// window must tell from an empty one. Content that is no JSON object ends up as {}, so malformed
// content has to be written out by hand, as some rows of hostile_data() do.
QString message(const char *domain, const char *command, const char *content = nullptr)
{
    QJsonObject object{{QStringLiteral("domain"), QString::fromLatin1(domain)}};
    if (command)
        object.insert(QStringLiteral("command"), QString::fromLatin1(command));
    if (content)
        object.insert(QStringLiteral("content"), QJsonDocument::fromJson(content).object());
    // The compact form has no spaces after the colons. send() searches the text for
    // "domain":"class" in just this spelling.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Goes by the widget's own hidden flag and not by isVisible(), so a widget that is not hidden
// itself still reads "shown" when a parent is hidden.
QString shown(const QWidget *widget)
{
    return widget->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown");
}

// Looks through all levels below the widget. A mark that has not been created counts as not shown,
// so the facts need not tell the two apart.
bool childShown(const QWidget *widget, const char *name)
{
    const QWidget *child = widget->findChild<QWidget *>(QString::fromLatin1(name));
    return child && !child->isHidden();
}

} // namespace

// The window with its per-class state within reach.
class ProbeSixteen : public RoomProbe<ChatRoomSixTeen>
{
public:
    // Everything below only opens protected members or forwards to the window's parts; the probe
    // keeps no state of its own, and what a test reads is the window's live state.
    ProbeSixteen() : RoomProbe<ChatRoomSixTeen>(96) {}
    BoardArea *boardArea() const { return boardTools()->boardArea(); }
    using ChatRoomSixTeen::handUp;
    using ChatRoomSixTeen::handUpButton;
    QTimer *handUpTimer() const { return handUp()->timer(); }
    // This and the next three references are bound once, after the base class has been built. They
    // follow later changes of the values, but only while handUp() and tests() go on returning the
    // same objects.
    int &m_iHandUpSeconds = handUp()->secondsLeft();
    QPointer<QLabel> &m_pHandUpLabel = handUp()->label();
    QPointer<PrimerTestWidget> &m_pTestStatistic = tests()->statistic();
    QPointer<QWidget> &m_pTestStatisticMask = tests()->statisticMask();
    using ChatRoomSixTeen::m_uStageUid;
    using ChatRoomSixTeen::outTestButton;
    using ChatRoomSixTeen::ownPanel;
    using ChatRoomSixTeen::ownVideo;
    using ChatRoomSixTeen::seat;
    QLabel *seatArea() const { return seats()->panel(); }
    using ChatRoomSixTeen::stageVideo;
    using ChatRoomSixTeen::timer_out;

    // The classmates of the member list on their seats: present or gone, with stars.
    void seatClassmates()
    {
        // The list names the three classmates and not the student herself. They take seats 1 to 3,
        // seat 0 being her own. The function may be called again in the same room, which
        // memberListAgainKeepsTheBoard() uses to play a reconnection.
        room_member(QStringLiteral(R"([{"id":"1","name":"pupil 1","agoraId":"101","role":["STUDENT"]},)"
                                   R"({"id":"2","name":"pupil 2","agoraId":"102","role":["STUDENT"]},)"
                                   R"({"id":"3","name":"pupil 3","agoraId":"103","role":["STUDENT"]}])"));
        // Different star counts show whose data a tile or ranking row has taken: a stage tile with
        // 6 stars can only be pupil 2's.
        const int stars[] = {4, 6, 1};
        for (int i = 0; i < 3; ++i) {
            // The tile is found through the seat book by room uid, 101 to 103, so the loop does
            // not assume which seat a classmate was given.
            StudentHeaderWidget *tile = seat(seatBook().tileOf(uid_t(101 + i)));
            tile->setName(QStringLiteral("pupil %1").arg(i + 1));
            // Pupil 3 is listed but gone. An award to all and the ranking leave such a seat out,
            // while an award to that one pupil still reaches it.
            tile->setOnline(i != 2);
            tile->setStarCount(stars[i]);
        }
    }

    // Names the direct parent only, since moving a tile between the seats, the panel and the board
    // means giving it another parent. The coordinates from at() are relative to that parent and
    // mean little without this name.
    QString where(const QWidget *widget) const
    {
        const QWidget *parent = widget->parentWidget();
        if (!parent)
            return QStringLiteral("-");
        if (parent == this)
            return QStringLiteral("window");
        if (parent == boardArea()->board())
            return QStringLiteral("board");
        if (parent == boardArea()->overlayBoard())
            return QStringLiteral("overlay");
        if (parent == ownPanel())
            return QStringLiteral("panel");
        if (parent == seatArea())
            return QStringLiteral("seats");
        // An unforeseen parent is given by its class name, so that a failed comparison says where
        // the widget went.
        return QString::fromLatin1(parent->metaObject()->className());
    }

    static QString at(const QWidget *widget)
    {
        return QStringLiteral("%1,%2").arg(widget->x()).arg(widget->y());
    }

    // Describes one seat in a line with a fixed order of fields; the expected texts in the data
    // rows must follow the same order. Flags come out as 0 or 1, and the award's kind is given
    // only while its mark is showing, otherwise "-".
    QString seatFact(int index) const
    {
        const StudentHeaderWidget *tile = seat(index);
        return QStringLiteral("%1 %2 stage %3 audio %4 speaking %5 award %6")
            .arg(where(tile), at(tile))
            .arg(tile->isOnStage())
            .arg(tile->isAudioOpen())
            .arg(childShown(tile, "StudentHeaderWidget_Overlay"))
            .arg(childShown(tile, "StudentHeaderWidget_Award") ? QString::number(tile->awardKind())
                                                               : QStringLiteral("-"));
    }

    // The same for a video tile, own or stage. Unlike a seat's line it has the shown or hidden
    // word, because the stage tile exists all the time and is merely hidden when nobody is on it.
    QString tileFact(const VideoWidget *tile) const
    {
        return QStringLiteral("%1 %2 %3 voice %4 pen %5 award %6")
            .arg(where(tile), shown(tile), at(tile))
            .arg(childShown(tile, "VideoWidget_VoiceBadge"))
            .arg(childShown(tile, "VideoWidget_PenBadge"))
            .arg(childShown(tile, "VideoWidget_Award") ? QString::number(tile->awardKind())
                                                       : QStringLiteral("-"));
    }

    // One line per thing the room's messages may change, by name.
    QMap<QString, QString> facts() const
    {
        // A test copies this map, changes the lines it expects to differ and compares the whole,
        // so a side effect on any other listed thing fails it too. A new kind of state needs its
        // line here before the tests can notice it.
        QMap<QString, QString> out;
        out[QStringLiteral("own")] = tileFact(ownVideo());
        // The stage has the tile's fields and also whose name, stars and uid it carries. The uid
        // is kept apart from the picture: it can be set while the tile stays hidden, as with a uid
        // that no member has.
        out[QStringLiteral("stage")] =
            tileFact(stageVideo()) + QStringLiteral(" '%1' stars %2 uid %3")
                                         .arg(stageVideo()->name())
                                         .arg(stageVideo()->starCount())
                                         .arg(qint64(m_uStageUid) == qint64(RoomIds::None)
                                                  ? QStringLiteral("-")
                                                  : QString::number(m_uStageUid));
        // Four seats are enough: the student's own and the three that seatClassmates() fills.
        for (int i = 0; i < 4; ++i)
            out[QStringLiteral("seat%1").arg(i)] = seatFact(i);
        // The first two flags are the pen and undo buttons, the last two the drawing rights of the
        // whiteboard and of the overlay. They differ when the teacher gives the pen to this
        // student alone: "buttons 0 0 draw 1 1".
        out[QStringLiteral("tools")] = QStringLiteral("buttons %1 %2 draw %3 %4")
                                           .arg(penButton()->isEnabled())
                                           .arg(undoButton()->isEnabled())
                                           .arg(boardArea()->board()->drawEnabled())
                                           .arg(boardArea()->overlayBoard()->drawEnabled());
        out[QStringLiteral("race")] = QStringLiteral("%1 %2").arg(where(responder()), shown(responder()));
        out[QStringLiteral("countdown")] =
            m_pTinyTimerWidget ? QString::number(m_pTinyTimerWidget->secondsLeft()) : QStringLiteral("none");
        // The size is included because the answer card must cover its parent; answerRound()
        // compares it with the seat area's width and height.
        out[QStringLiteral("card")] = m_pOptionWidget ? QStringLiteral("%1 %2x%3")
                                                            .arg(where(m_pOptionWidget))
                                                            .arg(m_pOptionWidget->width())
                                                            .arg(m_pOptionWidget->height())
                                                      : QStringLiteral("none");
        // The list decides whether there is a ranking and the mask says where it lies, so the two
        // must come and go together. The line for the test statistics below works the same way.
        out[QStringLiteral("ranking")] = m_pRankingList ? where(m_pRankingMask) : QStringLiteral("none");
        out[QStringLiteral("test")] = m_pTestStatistic ? where(m_pTestStatisticMask) : QStringLiteral("none");
        out[QStringLiteral("pages")] = QStringLiteral("game %1 %2 %3x%4 lottery %5 answers %6")
                                           .arg(where(gamePage()), shown(gamePage()))
                                           .arg(gamePage()->width())
                                           .arg(gamePage()->height())
                                           .arg(shown(lotteryPage()), shown(answerPage()));
        out[QStringLiteral("out test")] =
            QStringLiteral("%1 window %2").arg(shown(outTestButton())).arg(outTestWindow() ? 1 : 0);
        // Takes the first message box found anywhere in the window. The question on leaving is a
        // MessageWidget as well, so this line means the end of class only in tests that do not
        // open that question.
        const MessageWidget *notice = findChild<MessageWidget *>();
        out[QStringLiteral("end")] = notice ? shown(notice) : QStringLiteral("none");
        return out;
    }

    // Names of places for the expected facts: {w/2,h/4} of the board area, {ownHome}.
    QString expand(QString text) const
    {
        // The expected rows are written before a window exists and its sizes are known, so they
        // hold place names that are filled in here from the room under test.
        const QSize area = metrics().pageSize();
        text.replace(QStringLiteral("{area}"), QStringLiteral("%1x%2").arg(area.width()).arg(area.height()));
        // Matches messages with "left":"0.5" and "top":"0.25", fractions of the board area. For an
        // area of 801 x 600 the text becomes "400,150": the product 400.5 is cut, not rounded.
        text.replace(QStringLiteral("{w/2,h/4}"),
                     QStringLiteral("%1,%2").arg(int(area.width() * 0.5)).arg(int(area.height() * 0.25)));
        // The own tile's home: the top-left corner of the own panel.
        text.replace(QStringLiteral("{ownHome}"), QStringLiteral("0,0"));
        // {home1} is where seat 1 belongs in the seat area, whatever place it has at the moment.
        // Rows in which a tile is taken down from the board use it.
        for (int i = 0; i < 4; ++i)
            text.replace(
                QStringLiteral("{home%1}").arg(i),
                QStringLiteral("%1,%2").arg(seat(i)->homePosition().x()).arg(seat(i)->homePosition().y()));
        // {place1} is where seat 1 stands at the time of this call. domains() expands its rows
        // before it sends anything, so there it means "has not moved".
        for (int i = 0; i < 4; ++i)
            text.replace(QStringLiteral("{place%1}").arg(i),
                         QStringLiteral("%1,%2").arg(seat(i)->x()).arg(seat(i)->y()));
        return text;
    }

    // Counts the timers that run on the overlays object itself with an interval of 2000 ms. It
    // shows whether repeated orders pile up delayed hidings or replace the one that waits. Timers
    // of other objects are not seen, and another two-second timer of the same object would be
    // counted as well.
    int responderTimers() const
    {
        int count = 0;
        for (const QAbstractEventDispatcher::TimerInfo &timer :
             QAbstractEventDispatcher::instance()->registeredTimers(overlays())) {
            if (timer.interval == 2000)
                ++count;
        }
        return count;
    }
};

// Runs once. Both servers listen before anything is pointed at them, and the login comes last
// because it needs the socket server's port. The engine and the connection then serve all the
// tests, which is why each test has to leave them as it found them.
void TestSixteenDispatch::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QVERIFY(m_api.listen());
    HttpInterFace::instance()->setApiBase(m_api.baseUrl());
    AgoraRtcEngineInterface::instance()->initialize();
    QVERIFY(m_server.listen());
    reconnect();
}

// Logs in to the local server and waits for the success signal. A failed wait returns from this
// helper only; the test is marked as failed, but the caller goes on.
void TestSixteenDispatch::reconnect()
{
    SocketHandler *socket = SocketHandler::instance();
    // The spy is set up before the connection starts, so a login that succeeds quickly is not
    // missed.
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
    QTRY_COMPARE(connected.size(), 1);
}

// Runs before every test row and sets the shared account again, because the singletons outlive the
// room and a row must not inherit values from the one before.
void TestSixteenDispatch::init()
{
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = kOwnId;
    data->user_id = kOwnUserId;
    data->name = QStringLiteral("Mia");
    data->class_id = 31;
    data->mode = 6;
    // The class's two papers have different numbers, so the statistics request, which must name
    // 66, cannot pass with the other one.
    data->paper_id_enter_lesson = 66;
    data->paper_id_out_lesson = 67;
    data->teacher = RoomUser{9001, 77, 0, QStringLiteral("Ms Lee")};
    data->agora_token = QStringLiteral("token");
    data->channel = QStringLiteral("ch-31");
    // This roster deliberately differs from the member list that seatClassmates() sends: 102 and
    // 103 are missing, and 555 has no seat. It shows which source a feature uses. "audio all"
    // unmutes peers 101, 4242 and 555, those of the roster, while the seats change by the member
    // list. The student stands second here, which the ranking puts before her name.
    data->enterRoomUsers = {RoomUser{101, 1, 0, QStringLiteral("pupil 1")},
                            RoomUser{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")},
                            RoomUser{555, 9, 0, QStringLiteral("nowhere")}};
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex"),
                                           QString());
}

// Runs after every row, also one that stopped at a failed check, so the room is taken down here
// and not at the end of the tests.
void TestSixteenDispatch::cleanup()
{
    if (m_room) {
        m_room->close();
        delete m_room;
        m_room = nullptr;
    }
    AgoraRtcEngineInterface::instance()->exitChannel();
    // The closed room's remaining events and deferred deletions run before a new login, so they do
    // not mix with the new connection.
    settle();
    // The teacher's class end closed the connection.
    if (m_bReconnect)
        reconnect();
    // The flag is reset even when no login was needed. The received frames are dropped last, so
    // that those of the closing and of the login do not count for the next row.
    m_bReconnect = false;
    m_server.clearReceived();
}

// Builds the room in the order a class is entered: signals, channel, board, window, members. The
// caller gets a window with all seats filled and both logs empty. The test class keeps the pointer
// and cleanup() deletes the room.
ProbeSixteen *TestSixteenDispatch::enterRoom()
{
    delete m_room;
    m_room = new ProbeSixteen;
    ProbeSixteen *room = m_room;
    room->connectServiceSignals();
    room->joinChannel();
    room->initBoardState(8);
    room->show();
    room->seatClassmates();
    // What entering has set going must finish before the two logs are cleared; otherwise late
    // frames or engine calls would count as effects of the first message.
    settle();
    m_server.clearReceived();
    simEngine()->clearCallLog();
    return room;
}

// Hands a message to the window as if it had come from the teacher. The signal is emitted
// directly, so tests may read the state as soon as this returns; only deferred work needs
// settle().
void TestSixteenDispatch::send(const QString &text)
{
    // A message of the "class" domain ends the class and costs the connection. The flag makes
    // cleanup() log in again, so the next test does not start without a server.
    if (text.contains(QLatin1String(R"("domain":"class")")))
        m_bReconnect = true;
    emit SocketHandler::instance()->sigReceiveMessage(QStringLiteral("T77"), text);
}

// Returns the texts of the room messages sent since the last clearing. It waits up to ten seconds
// for the expected number, then sends a marker frame and waits for it, so that surplus messages
// are included as well. With a count of 0 it does not wait for messages first, which suits a check
// that nothing went out. A wait that runs out is left for the caller's comparison to report.
QStringList TestSixteenDispatch::sentMessages(int count)
{
    (void)QTest::qWaitFor(
        [this, count] { return m_server.receivedOfType(SocketMsgType::SendRoomMessage).size() >= count; },
        10000);
    // And whatever else was sent so far.
    if (sentFramesArrived(m_server) < 0)
        qWarning("the marker frame did not arrive");
    QStringList out;
    for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::SendRoomMessage))
        out << frame.entryText(0);
    // Emptying the list makes the next call return newer messages only, so a test can check two
    // rounds one after the other.
    m_server.clearReceived();
    return out;
}

// --- the domains --------------------------------------------------------------------------------

void TestSixteenDispatch::domains_data()
{
    // A row holds the messages in sending order, the facts that differ afterwards as "name:
    // value", and the engine calls in their exact order. Facts that are not named must stay as
    // they were, so an empty list of changes is a check in itself.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("media");

    const auto m = [](const char *domain, const char *command, const char *content = nullptr) {
        return message(domain, command, content);
    };
    // The three places are filled in order: voice, pen, award. The award is a number or "-".
    // {ownHome} stays in the text until expand() replaces it.
    const QString ownRest = QStringLiteral("own: panel shown {ownHome} voice %1 pen %2 award %3");
    // What full drawing rights look like: both buttons enabled and both board layers open for
    // drawing.
    const QString rightsOn = QStringLiteral("tools: buttons 1 1 draw 1 1");

    // Cameras: the own one only.
    QTest::newRow("video all close") << QStringList{m("video", "close", R"({"mode":"all"})")} << QStringList()
                                     << QStringList{"camera off", "video muted"};
    // For cameras a missing command has the effect of "close". Other domains, such as
    // "header_move" and "rostrum", do nothing without one.
    QTest::newRow("video own, no command")
        << QStringList{m("video", nullptr, R"({"mode":"single","uid":4242})")} << QStringList()
        << QStringList{"camera off", "video muted"};
    // Another pupil's camera is not this window's business: no fact changes and no engine call is
    // made.
    QTest::newRow("video classmate") << QStringList{m("video", "open", R"({"mode":"single","uid":101})")}
                                     << QStringList() << QStringList();
    QTest::newRow("video other mode")
        << QStringList{m("video", "close", R"({"mode":"some"})")} << QStringList() << QStringList();

    // Awards: "six" only.
    QTest::newRow("award all") << QStringList{m("award", "six", R"({"mode":"all","award_index":3})")}
                               << QStringList{"seat0: seats {place0} stage 0 audio 0 speaking 0 award 3",
                                              "seat1: seats {place1} stage 0 audio 0 speaking 0 award 3",
                                              "seat2: seats {place2} stage 0 audio 0 speaking 0 award 3",
                                              ownRest.arg(0).arg(0).arg(3)}
                               << QStringList();
    // Pupil 3 is gone. The award to all above leaves that seat out, but one that names uid 103 is
    // shown there. The student's own tile changes in neither the facts nor the log, since the uid
    // is not hers.
    QTest::newRow("award one, gone too")
        << QStringList{m("award", "six", R"({"mode":"single","award_index":5,"uid":103})")}
        << QStringList{"seat3: seats {place3} stage 0 audio 0 speaking 0 award 5"} << QStringList();
    // A mode other than "all" goes by the uid here, so even "x" reaches the student. Her award
    // shows twice, on her seat and on her own video tile. Microphones are stricter: there an
    // unknown mode does nothing.
    QTest::newRow("award own") << QStringList{m("award", "six", R"({"mode":"x","award_index":1,"uid":4242})")}
                               << QStringList{"seat0: seats {place0} stage 0 audio 0 speaking 0 award 1",
                                              ownRest.arg(0).arg(0).arg(1)}
                               << QStringList();
    QTest::newRow("award open") << QStringList{m("award", "open", R"({"mode":"all","award_index":3})")}
                                << QStringList() << QStringList();
    // A kind outside the known range is dropped whole; no seat shows an award with a number that
    // has no picture.
    QTest::newRow("award 9") << QStringList{m("award", "six", R"({"mode":"all","award_index":9})")}
                             << QStringList() << QStringList();

    // Microphones.
    QTest::newRow("audio all open") << QStringList{m("audio", "open", R"({"mode":"all"})")}
                                    << QStringList{"seat0: seats {place0} stage 0 audio 1 speaking 0 award -",
                                                   "seat1: seats {place1} stage 0 audio 1 speaking 0 award -",
                                                   "seat2: seats {place2} stage 0 audio 1 speaking 0 award -",
                                                   "seat3: seats {place3} stage 0 audio 1 speaking 0 award -",
                                                   ownRest.arg(1).arg(0).arg("-")}
                                    << QStringList{"mic unmuted", "peer 101 unmuted", "peer 4242 unmuted",
                                                   "peer 555 unmuted"};
    // Named by her own uid, the student gets her microphone and nothing else. With mode "all" the
    // loop over the roster also unmutes peer 4242, which is why that call appears in the row above
    // and not here.
    QTest::newRow("audio own open") << QStringList{m("audio", "open", R"({"mode":"single","uid":4242})")}
                                    << QStringList{"seat0: seats {place0} stage 0 audio 1 speaking 0 award -",
                                                   ownRest.arg(1).arg(0).arg("-")}
                                    << QStringList{"mic unmuted"};
    // The changes are measured from the start and not from the first message. Seat 1 goes from
    // audio 0 to 1 and back to 0, so it is missing from the list, although the log holds both of
    // its calls.
    QTest::newRow("audio classmate single")
        << QStringList{m("audio", "open", R"({"mode":"all"})"),
                       m("audio", "close", R"({"mode":"single","uid":101})")}
        << QStringList{"seat0: seats {place0} stage 0 audio 1 speaking 0 award -",
                       "seat2: seats {place2} stage 0 audio 1 speaking 0 award -",
                       "seat3: seats {place3} stage 0 audio 1 speaking 0 award -",
                       ownRest.arg(1).arg(0).arg("-")}
        << QStringList{"mic unmuted", "peer 101 unmuted", "peer 4242 unmuted", "peer 555 unmuted",
                       "peer 101 muted"};
    // Neither "all" nor "single": nobody's microphone.
    QTest::newRow("audio classmate, another mode")
        << QStringList{m("audio", "open", R"({"mode":"all"})"),
                       m("audio", "close", R"({"mode":"x","uid":101})")}
        << QStringList{"seat0: seats {place0} stage 0 audio 1 speaking 0 award -",
                       "seat1: seats {place1} stage 0 audio 1 speaking 0 award -",
                       "seat2: seats {place2} stage 0 audio 1 speaking 0 award -",
                       "seat3: seats {place3} stage 0 audio 1 speaking 0 award -",
                       ownRest.arg(1).arg(0).arg("-")}
        << QStringList{"mic unmuted", "peer 101 unmuted", "peer 4242 unmuted", "peer 555 unmuted"};
    // Even the student's own uid does not help when the mode is neither "all" nor "single".
    QTest::newRow("audio own, another mode")
        << QStringList{m("audio", "open", R"({"mode":"class","uid":4242})")} << QStringList()
        << QStringList();

    // Seat tiles over the board.
    QTest::newRow("header_move") << QStringList{m("header_move", "move",
                                                  R"({"uid":101,"left":"0.5","top":"0.25"})")}
                                 << QStringList{"seat1: seats {w/2,h/4} stage 0 audio 0 speaking 0 award -"}
                                 << QStringList();
    // The first point is 0.5 down and the last 0.25 down; the tile must stand at the last. A moved
    // seat stays a child of the seat area and gets no voice, unlike one put up with "header_pk".
    QTest::newRow("header_move start, end")
        << QStringList{m("header_move", "start", R"({"uid":101,"left":"0.5","top":"0.5"})"),
                       m("header_move", "end", R"({"uid":101,"left":"0.5","top":"0.25"})")}
        << QStringList{"seat1: seats {w/2,h/4} stage 0 audio 0 speaking 0 award -"} << QStringList();
    QTest::newRow("header_move without command")
        << QStringList{m("header_move", nullptr, R"({"uid":101,"left":"0.5","top":"0.25"})")} << QStringList()
        << QStringList();
    QTest::newRow("header_move, another command")
        << QStringList{m("header_move", "open", R"({"uid":101,"left":"0.5","top":"0.25"})")} << QStringList()
        << QStringList();
    // Putting a seat on the board gives its tile the board as parent, marks it as on stage and
    // opens its voice, in the window and at the engine.
    QTest::newRow("header_pk up") << QStringList{m("header_pk", "up",
                                                   R"({"uid":101,"left":"0.5","top":"0.25"})")}
                                  << QStringList{"seat1: board {w/2,h/4} stage 1 audio 1 speaking 0 award -"}
                                  << QStringList{"peer 101 unmuted"};
    // Taking it down undoes all of that. The tile goes back to its stored home and not to the
    // place it had on the board.
    QTest::newRow("header_pk up and down")
        << QStringList{m("header_pk", "up", R"({"uid":101,"left":"0.5","top":"0.25"})"),
                       m("header_pk", "down", R"({"uid":101})")}
        << QStringList{"seat1: seats {home1} stage 0 audio 0 speaking 0 award -"}
        << QStringList{"peer 101 unmuted", "peer 101 muted"};
    // For the student herself going up also means the pen: the buttons and both layers open, and
    // her own tile shows both badges. Her seat is what moves to the board; her video tile stays in
    // the panel.
    QTest::newRow("header_pk own up")
        << QStringList{m("header_pk", "up", R"({"uid":4242,"left":"0.5","top":"0.25"})")}
        << QStringList{"seat0: board {w/2,h/4} stage 1 audio 1 speaking 0 award -",
                       ownRest.arg(1).arg(1).arg("-"), rightsOn}
        << QStringList{"peer 4242 unmuted", "mic unmuted"};

    // The stage.
    const QString stage101 =
        QStringLiteral("stage: board shown 40,40 voice 0 pen 0 award - 'pupil 1' stars 4 uid 101");
    // The stage tile is separate from the seat. It takes over the pupil's name, stars and video,
    // while the seat stays in its place and only shows the open voice.
    QTest::newRow("rostrum up") << QStringList{m("rostrum", "up", R"({"uid":101})")}
                                << QStringList{stage101,
                                               "seat1: seats {place1} stage 0 audio 1 speaking 0 award -"}
                                << QStringList{"canvas 101 view", "peer video 101 unmuted",
                                               "peer 101 unmuted"};
    // The stage has room for one. Pupil 1 is muted and loses the canvas before pupil 2's is set
    // up, and seat 1 is back at audio 0, so it is not among the changes.
    QTest::newRow("rostrum up twice: the first leaves")
        << QStringList{m("rostrum", "up", R"({"uid":101})"), m("rostrum", "up", R"({"uid":102})")}
        << QStringList{"stage: board shown 40,40 voice 0 pen 0 award - 'pupil 2' stars 6 uid 102",
                       "seat2: seats {place2} stage 0 audio 1 speaking 0 award -"}
        << QStringList{"canvas 101 view", "peer video 101 unmuted", "peer 101 unmuted",
                       "peer 101 muted",  "peer video 101 muted",   "canvas 101 null",
                       "canvas 102 view", "peer video 102 unmuted", "peer 102 unmuted"};
    // The stage is cleared whoever the message names. The muting follows the uid in the message,
    // 102, whereas the canvas removed belongs to 101, who was on the stage; seat 1 therefore keeps
    // its voice.
    QTest::newRow("rostrum down names another")
        << QStringList{m("rostrum", "up", R"({"uid":101})"), m("rostrum", "down", R"({"uid":102})")}
        << QStringList{"stage: board hidden 40,40 voice 0 pen 0 award - 'pupil 1' stars 4 uid -",
                       "seat1: seats {place1} stage 0 audio 1 speaking 0 award -"}
        << QStringList{"canvas 101 view", "peer video 101 unmuted", "peer 101 unmuted",
                       "peer 102 muted",  "peer video 102 muted",   "canvas 101 null"};
    // The uid is remembered, but with no such member there is nothing to show: the tile stays
    // hidden with its default name, and the engine is not called.
    QTest::newRow("rostrum up, no member")
        << QStringList{m("rostrum", "up", R"({"uid":777})")}
        << QStringList{"stage: window hidden 0,0 voice 0 pen 0 award - 'Student name' stars 0 uid 777"}
        << QStringList();
    // The student goes up with her own video tile, not with the stage tile. The latter stays
    // hidden in the window although the stage uid is now hers. She gets voice and pen with it.
    QTest::newRow("rostrum own up")
        << QStringList{m("rostrum", "up", R"({"uid":4242})")}
        << QStringList{"own: board shown 40,40 voice 1 pen 1 award -",
                       "seat0: seats {place0} stage 0 audio 1 speaking 0 award -", rightsOn,
                       "stage: window hidden 0,0 voice 0 pen 0 award - 'Student name' stars 0 uid 4242"}
        << QStringList{"mic unmuted"};
    // Back at home: left where it stood on the board it would cover the panel's buttons.
    QTest::newRow("rostrum own up, reset: home again")
        << QStringList{m("rostrum", "up", R"({"uid":4242})"), m("rostrum", "reset")}
        << QStringList{"own: panel shown 0,0 voice 0 pen 0 award -"}
        << QStringList{"mic unmuted", "mic muted"};
    // One reset clears both kinds of guest: pupil 1 leaves the stage and pupil 2's seat returns to
    // its home with the voice closed. It also mutes the student's own microphone, although she was
    // not up.
    QTest::newRow("rostrum classmate up, reset")
        << QStringList{m("rostrum", "up", R"({"uid":101})"),
                       m("header_pk", "up", R"({"uid":102,"left":"0.5","top":"0.25"})"),
                       m("rostrum", "reset")}
        << QStringList{"stage: board hidden 40,40 voice 0 pen 0 award - 'pupil 1' stars 4 uid -",
                       "seat1: seats {place1} stage 0 audio 1 speaking 0 award -",
                       "seat2: seats {home2} stage 0 audio 0 speaking 0 award -"}
        << QStringList{"canvas 101 view",      "peer video 101 unmuted", "peer 101 unmuted",
                       "peer 102 unmuted",     "peer 102 muted",         "mic muted",
                       "peer video 101 muted", "canvas 101 null"};
    // Up and down cancel out completely: no fact differs at the end, and only the microphone's two
    // calls remain in the log.
    QTest::newRow("rostrum own up, down")
        << QStringList{m("rostrum", "up", R"({"uid":4242})"), m("rostrum", "down", R"({"uid":4242})")}
        << QStringList() << QStringList{"mic unmuted", "mic muted"};
    QTest::newRow("rostrum without command")
        << QStringList{m("rostrum", nullptr, R"({"uid":101})")} << QStringList() << QStringList();

    // Dragged tiles.
    QTest::newRow("video_move own") << QStringList{m("video_move", "move",
                                                     R"({"uid":4242,"left":"0.5","top":"0.25"})")}
                                    << QStringList{"own: panel shown {w/2,h/4} voice 0 pen 0 award -"}
                                    << QStringList();
    // For video tiles "start" does not move anything, even with a valid point in it.
    QTest::newRow("video_move start")
        << QStringList{m("video_move", "start", R"({"uid":4242,"left":"0.5","top":"0.25"})")} << QStringList()
        << QStringList();
    // A uid that is not the student's moves the stage tile, even while it is hidden and nobody is
    // on it. A missing command counts as a move here.
    QTest::newRow("video_move stage, no command")
        << QStringList{m("video_move", nullptr, R"({"uid":9,"left":"0.5","top":"0.25"})")}
        << QStringList{"stage: window hidden {w/2,h/4} voice 0 pen 0 award - 'Student name' stars 0 uid -"}
        << QStringList();

    // The pen.
    QTest::newRow("pen all") << QStringList{m("pen", "open", R"({"mode":"all"})")}
                             << QStringList{rightsOn, ownRest.arg(0).arg(1).arg("-")} << QStringList();
    // With mode "all" the pen and undo buttons become usable too. Given to this student alone, the
    // pen opens the board layers and shows the badge, but the buttons stay as they were.
    QTest::newRow("pen own keeps the buttons")
        << QStringList{m("pen", "open", R"({"mode":"single","uid":4242})")}
        << QStringList{"tools: buttons 0 0 draw 1 1", ownRest.arg(0).arg(1).arg("-")} << QStringList();
    QTest::newRow("pen classmate") << QStringList{m("pen", "open", R"({"mode":"single","uid":101})")}
                                   << QStringList() << QStringList();

    // The game box covers the board area, as it was built.
    QTest::newRow("game start") << QStringList{m("game", "start")}
                                << QStringList{"pages: game board shown {area} lottery hidden answers hidden"}
                                << QStringList();
    // Neither message shows the game page; "start" does that. Both are sent in one row because
    // neither may leave a trace.
    QTest::newRow("game open loads nothing")
        << QStringList{m("game", "open", R"({"game_data":{"a":1}})"), m("game", "submit", R"({"x":1})")}
        << QStringList() << QStringList();

    // The end.
    QTest::newRow("class") << QStringList{m("class", "whatever")} << QStringList{"end: shown"}
                           << QStringList();
}

// Sends a row's messages and compares all the facts and the engine's log with what the row
// expects.
void TestSixteenDispatch::domains()
{
    QFETCH(QStringList, messages);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, media);

    // The engine's own volume reports would light a seat's speaking mark whenever one comes in
    // the row; the rows check what the room's messages do, so the engine holds its reports.
    agora::rtc::SimRtcEngine *engine =
        agora::rtc::SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
    QVERIFY(engine);
    // The reports are held before the room is entered, so none can come in while it is being set
    // up.
    engine->setReportsHeld(true);
    // A failed check returns from the middle of the function. The guard gives the engine its
    // reports back on that path as well, for the tests that follow.
    const auto release = qScopeGuard([engine] { engine->setReportsHeld(false); });
    ProbeSixteen *room = enterRoom();
    // The start is read from the window and not written down, so a row lists just the differences.
    QMap<QString, QString> expected = room->facts();
    for (const QString &change : qAsConst(changes)) {
        // Cuts "seat1: seats {w/2,h/4} stage 0" at the first colon with a space: "seat1" is the
        // key, and the value starts two characters later.
        const int colon = change.indexOf(QLatin1String(": "));
        // A misspelt name would otherwise add a new key to the map and be reported as a missing
        // fact, far from its cause.
        QVERIFY2(expected.contains(change.left(colon)), qPrintable(change));
        expected[change.left(colon)] = room->expand(change.mid(colon + 2));
    }
    for (const QString &text : qAsConst(messages))
        send(text);
    settle();
    const QMap<QString, QString> got = room->facts();
    // The name is put on both sides of the comparison so that a failure tells which fact differs.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(it.key() + QStringLiteral(": ") + got.value(it.key()),
                 it.key() + QStringLiteral(": ") + it.value());
    // Order and repetition count, and an empty list demands that nothing was called. This holds
    // because enterRoom() cleared the log after the room was ready.
    QCOMPARE(mediaCalls(true), media);
}

void TestSixteenDispatch::hostile_data()
{
    // Messages that must leave the window as it was: broken JSON, wrong types, missing commands
    // and numbers out of range.
    QTest::addColumn<QString>("text");
    QTest::newRow("no JSON") << QStringLiteral("{\"domain\":");
    QTest::newRow("array") << QStringLiteral("[1,2]");
    // Domain names are compared with their case. The same message with "video" would switch the
    // camera off.
    QTest::newRow("domain in capitals") << message("Video", "close", R"({"mode":"all"})");
    QTest::newRow("no domain") << QStringLiteral(R"({"command":"open"})");
    QTest::newRow("domain a number") << QStringLiteral(R"({"domain":7,"command":"open"})");
    // Written out by hand, since message() would turn this content into an empty object.
    QTest::newRow("content a text") << QStringLiteral(
        R"({"domain":"rostrum","command":"up","content":"101"})");
    // Room uids are numbers. The text "101" must not be taken for pupil 1, even though "left" and
    // "top" do come as texts.
    QTest::newRow("uid as text") << message("header_pk", "up", R"({"uid":"101","left":"0.5","top":"0.5"})");
    // Qt's number parsing accepts the text "nan", so a successful conversion alone does not make a
    // usable position.
    QTest::newRow("header_pk nan") << message("header_pk", "up", R"({"uid":101,"left":"nan","top":"0.2"})");
    // Both are finite numbers but far outside what an int can hold, so they have to be limited
    // before they become pixels. The tile may move, but only to a place within the bounds.
    QTest::newRow("header_move 1e308")
        << message("header_move", "move", R"({"uid":101,"left":"1e308","top":"-1e308"})");
    QTest::newRow("i-clicker no command") << message("i-clicker", nullptr, R"({"optioncount":4})");
    QTest::newRow("timer no command") << message("timer", nullptr, R"({"timer_data":5})");
    // One more than the largest 32-bit signed integer, 2147483647. Cut to 32 bits it would turn
    // negative.
    QTest::newRow("award 2^31") << message("award", "six", R"({"mode":"all","award_index":2147483648})");
    // A valid JSON number that fits no integer type; it must not end up as some pupil's or the
    // student's uid.
    QTest::newRow("huge uid") << message("audio", "open", R"({"mode":"single","uid":1e300})");
}

// Compares all the facts with those from before the message, so nothing has to be listed for a
// row.
void TestSixteenDispatch::hostile()
{
    QFETCH(QString, text);
    ProbeSixteen *room = enterRoom();
    const QMap<QString, QString> before = room->facts();
    send(text);
    settle();
    const QMap<QString, QString> after = room->facts();
    // A clamped point is where it may move; nothing else changes.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == QLatin1String("seat1") && QByteArray(QTest::currentDataTag()) == "header_move 1e308")
            continue;
        QCOMPARE(it.key() + QStringLiteral(": ") + after.value(it.key()),
                 it.key() + QStringLiteral(": ") + it.value());
    }
    // A huge uid may leave a call in the engine's log. Its facts have already been compared above
    // and had to be unchanged.
    QVERIFY(mediaCalls(true).isEmpty() || QByteArray(QTest::currentDataTag()) == "huge uid");
}

// The student's own tile back from the board stands at its home, the panel's top-left corner, and
// leaves the hand-up, pen and undo buttons under it free to press.
void TestSixteenDispatch::ownTileLeavesTheButtonsFree_data()
{
    QTest::addColumn<QStringList>("messages");
    // Each row begins with the student on the stage and differs in the way she comes back.
    const QString up = message("rostrum", "up", R"({"uid":4242})");
    QTest::newRow("reset") << QStringList{up, message("rostrum", "reset")};
    QTest::newRow("dragged, then reset")
        << QStringList{up, message("video_move", "move", R"({"uid":4242,"left":"0.5","top":"0.25"})"),
                       message("rostrum", "reset")};
    QTest::newRow("down") << QStringList{up, message("rostrum", "down", R"({"uid":4242})")};
    // Not a message but a marker: the test answers it with the signal for the teacher going
    // offline, under the same name that send() uses as sender.
    QTest::newRow("the teacher leaves") << QStringList{up, QStringLiteral("teacher leaves")};
}

void TestSixteenDispatch::ownTileLeavesTheButtonsFree()
{
    QFETCH(QStringList, messages);
    ProbeSixteen *room = enterRoom();
    for (const QString &text : qAsConst(messages)) {
        if (text == QLatin1String("teacher leaves"))
            emit SocketHandler::instance()->sigUserOffline(QStringLiteral("T77"));
        else
            send(text);
    }
    settle();
    // Parent and position are checked together, because 0,0 on the board would be the wrong
    // corner.
    QCOMPARE(room->ownVideo()->parentWidget(), static_cast<QWidget *>(room->ownPanel()));
    QCOMPARE(room->ownVideo()->pos(), QPoint(0, 0));
    QVERIFY(room->ownVideo()->isVisible());
    for (QPushButton *button : {room->handUpButton(), room->penButton(), room->undoButton()}) {
        // childAt() gives the topmost visible child at the button's centre. That may be something
        // inside the button, so a descendant is accepted too. If the tile lay over the button, the
        // tile or one of its parts would be found instead.
        QWidget *hit = room->ownPanel()->childAt(button->geometry().center());
        QVERIFY2(hit == button || button->isAncestorOf(hit),
                 qPrintable(button->objectName() + QStringLiteral(" is under ") +
                            (hit ? hit->objectName() : QStringLiteral("nothing"))));
    }
}

// A member list sent again (after a reconnection) leaves the seats the teacher put on the board where
// they are, with their voice, and the student on the stage shown.
void TestSixteenDispatch::memberListAgainKeepsTheBoard()
{
    ProbeSixteen *room = enterRoom();
    send(message("header_pk", "up", R"({"uid":101,"left":"0.5","top":"0.25"})"));
    send(message("rostrum", "up", R"({"uid":102})"));
    settle();
    const QMap<QString, QString> before = room->facts();
    // Makes sure that the seat really is on the board first; otherwise the comparison after the
    // second list would prove nothing.
    QCOMPARE(before.value(QStringLiteral("seat1")),
             room->expand(QStringLiteral("board {w/2,h/4} stage 1 audio 1 speaking 0 award -")));
    // From here on the log holds just what the second member list causes.
    simEngine()->clearCallLog();
    room->seatClassmates();
    settle();
    const QMap<QString, QString> after = room->facts();
    // Only these two are compared: the seat on the board and the stage are what a new list could
    // put back by mistake.
    for (const char *key : {"seat1", "stage"})
        QCOMPARE(after.value(QString::fromLatin1(key)), before.value(QString::fromLatin1(key)));
    // The other listed members' video is still not received; the stage's is.
    QCOMPARE(mediaCalls(), (QStringList{"peer video 101 muted", "peer video 103 muted"}));
    // Taken down, the seat goes to its home in the seat area.
    send(message("header_pk", "down", R"({"uid":101})"));
    settle();
    QCOMPARE(room->facts().value(QStringLiteral("seat1")),
             room->expand(QStringLiteral("seats {home1} stage 0 audio 0 speaking 0 award -")));
    // The home must still be the place in the seat area. Had the second list stored the tile's
    // position on the board as its home, "down" would leave it in the wrong spot.
    QCOMPARE(room->seat(1)->homePosition(), room->metrics().seatPlace[1]);
}

// --- the activities --------------------------------------------------------------------------------

void TestSixteenDispatch::responderOrders_data()
{
    // The columns are the orders given, where the buzzer then is and whether it shows, and how
    // many delayed hidings are waiting.
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("race");
    QTest::addColumn<int>("timers");
    QTest::newRow("start") << QStringList{"start"} << "board shown" << 0;
    // The second result replaces the waiting timer. Two timers would let the older one hide the
    // buzzer too early.
    QTest::newRow("result result") << QStringList{"result", "result"} << "board shown" << 1;
    // Without a "start" the buzzer has never been put on the board, so its parent is still the
    // window. Repeated ends leave one timer.
    QTest::newRow("end end end") << QStringList{"end", "end", "end"} << "window hidden" << 1;
    QTest::newRow("result end") << QStringList{"result", "end"} << "board hidden" << 1;
    // A new start cancels the hiding that the end had set, or the new round's buzzer would vanish
    // within two seconds.
    QTest::newRow("end start") << QStringList{"end", "start"} << "board shown" << 0;
    QTest::newRow("result start result") << QStringList{"result", "start", "result"} << "board shown" << 1;
}

void TestSixteenDispatch::responderOrders()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, race);
    QFETCH(int, timers);
    ProbeSixteen *room = enterRoom();
    // The temporary byte array lives until the whole call has returned, so the pointer into it is
    // good while message() copies it.
    for (const QString &command : qAsConst(commands))
        send(message("responder", command.toLatin1().constData(), R"({"uid":101})"));
    // Read without waiting, while the timers still run and before one of them can hide the buzzer.
    QCOMPARE(room->facts().value(QStringLiteral("race")), race);
    QCOMPARE(room->responderTimers(), timers);
    // The delay is two seconds; four leave room for a slow machine.
    if (timers > 0)
        QTRY_VERIFY_WITH_TIMEOUT(room->responder()->isHidden(), 4000);
}

void TestSixteenDispatch::closedCountdownNeverFinishes()
{
    ProbeSixteen *room = enterRoom();
    send(message("timer", "open", R"({"timer_data":1})"));
    QCOMPARE(room->facts().value(QStringLiteral("countdown")), QStringLiteral("1"));
    send(message("timer", "close"));
    settle();
    QCOMPARE(room->facts().value(QStringLiteral("countdown")), QStringLiteral("none"));
    // "open" without content closes the one that runs and opens none.
    send(message("timer", "open", R"({"timer_data":1})"));
    // The countdown started just before would end after one second if the empty "open" merely
    // failed to start a new one and left the old one running.
    send(message("timer", "open"));
    settle();
    QCOMPARE(room->facts().value(QStringLiteral("countdown")), QStringLiteral("none"));
    // Longer than the one-second countdown and shorter than that second plus the two seconds of
    // its notice. A countdown still alive would have its notice on the screen at this moment.
    QTest::qWait(1600);
    QVERIFY(!room->findChild<QLabel *>(QStringLiteral("ChatRoomOne_CountdownLabel")));
}

// At zero the countdown's card stays, showing its zero, until the teacher's next "timer"; the notice
// shows for two seconds meanwhile. The card stands 15 pixels right of the blue bar and 10 above it.
void TestSixteenDispatch::countdownCardStaysAtZero()
{
    ProbeSixteen *room = enterRoom();
    send(message("timer", "open", R"({"timer_data":1})"));
    // A guarded pointer, so the test can tell that the card has been destroyed and not just hidden
    // or replaced.
    QPointer<TinyTimerWidget> card = room->m_pTinyTimerWidget.data();
    QVERIFY(card);
    const QWidget *bar = room->findChild<QWidget *>(QStringLiteral("ChatRoomOne_NoticeBar"));
    QVERIFY(bar);
    // Bar and card may have different parents, so both are measured in the window's coordinates.
    const QRect barRect(bar->mapTo(room, QPoint(0, 0)), bar->size());
    // With a bar at 300,20 that is 200 wide, the card must stand at 515,10 and measure 140 x 64.
    QCOMPARE(QRect(card->mapTo(room, QPoint(0, 0)), card->size()),
             QRect(barRect.x() + barRect.width() + 15, barRect.y() - 10, 140, 64));
    // The notice is the sign that zero was reached. The card is looked at while the notice shows
    // and again after it has gone.
    QTRY_VERIFY_WITH_TIMEOUT(room->findChild<QLabel *>(QStringLiteral("ChatRoomOne_CountdownLabel")), 4000);
    settle();
    QVERIFY(card && card->isVisible());
    QCOMPARE(card->secondsLeft(), 0);
    QCOMPARE(room->m_pTinyTimerWidget.data(), card.data());
    QTRY_VERIFY_WITH_TIMEOUT(!room->findChild<QLabel *>(QStringLiteral("ChatRoomOne_CountdownLabel")), 4000);
    QVERIFY(card && card->isVisible());
    send(message("timer", "close"));
    settle();
    // The close order must destroy the card, not just hide it; settle() has let a deferred
    // deletion happen.
    QVERIFY(!card);
}

void TestSixteenDispatch::leaveQuestionStaysOnTop_data()
{
    QTest::addColumn<QString>("meanwhile");
    // While "Are you sure leave?" is open: the countdown's card comes (the teacher's "timer"), or
    // the countdown ends and its notice shows for its two seconds over the middle of the window,
    // where the question is.
    QTest::newRow("countdown opens") << "opens";
    QTest::newRow("countdown ends") << "ends";
}

// A question the student must answer stays above every overlay: what comes while it is open lies
// under its dimmed layer, and both its buttons take her click.
void TestSixteenDispatch::leaveQuestionStaysOnTop()
{
    QFETCH(QString, meanwhile);
    ProbeSixteen *room = enterRoom();
    // The one-second countdown has to start before the question opens, so that it ends while the
    // question is showing.
    if (meanwhile == QLatin1String("ends")) {
        send(message("timer", "open", R"({"timer_data":1})"));
        QVERIFY(room->m_pTinyTimerWidget);
    }
    QVERIFY(studentClicks(room->findChild<QPushButton *>(QStringLiteral("ChatRoomOne_ClosedBtn"))));
    auto *question = room->findChild<MessageWidget *>();
    QVERIFY(question && question->isVisible());
    QWidget *layer = question->parentWidget();
    // Tells what lies on top at the centre of an overlay: the question or a part of it, the dimmed
    // layer, or some other widget by its object name. The overlay's own name would mean that it
    // covers the layer.
    const auto under = [room, question, layer](QWidget *overlay) {
        const QPoint centre = overlay->mapTo(room, overlay->rect().center());
        QWidget *top = room->childAt(centre);
        if (top == question || question->isAncestorOf(top))
            return QStringLiteral("question");
        return top == layer ? QStringLiteral("dimmed layer") : top->objectName();
    };
    QString seen;
    if (meanwhile == QLatin1String("opens")) {
        // A minute is long enough that this countdown does not end during the test and bring its
        // notice in.
        send(message("timer", "open", R"({"timer_data":60})"));
        QVERIFY(room->m_pTinyTimerWidget && room->m_pTinyTimerWidget->isVisible());
        seen = under(room->m_pTinyTimerWidget);
        QCOMPARE(seen, QStringLiteral("dimmed layer"));
    } else {
        // Looked at as the notice comes, in the turn the countdown ends: its two seconds do not matter.
        connect(room->m_pTinyTimerWidget, &TinyTimerWidget::sigTimerOut, room, [&] {
            // Directly connected slots run in the order of their connection, so this one sees what
            // those connected earlier have done in the same turn, including the notice.
            auto *notice = room->findChild<QLabel *>(QStringLiteral("ChatRoomOne_CountdownLabel"));
            seen = notice && notice->isVisible() ? under(notice) : QStringLiteral("no notice");
        });
        QTRY_VERIFY(!seen.isEmpty());
        // Notice and question both lie over the middle of the window, so here the question itself
        // must be found and not merely its layer.
        QCOMPARE(seen, QStringLiteral("question"));
    }
    for (const char *name : {"MessageWidget_CancelBtn", "MessageWidget_SureBtn"}) {
        auto *button = question->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY(button);
        const QPoint centre = button->mapTo(room, button->rect().center());
        // The button itself has to be the topmost widget at its centre; a transparent label over
        // it would take the click just as well as a visible one.
        QCOMPARE(room->childAt(centre), static_cast<QWidget *>(button));
    }
    QVERIFY(studentClicks(question->findChild<QPushButton *>(QStringLiteral("MessageWidget_CancelBtn"))));
    settle();
    // Cancelling removes the question for good. One left hidden would still be found here.
    QVERIFY(room->findChildren<MessageWidget *>().isEmpty());
}

void TestSixteenDispatch::lottery_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("type");
    QTest::newRow("7") << QStringList{message("lottery", "open", R"({"lottery_data":"7"})")} << 7;
    // The type comes as text, and a text that is no number counts as 0.
    QTest::newRow("x") << QStringList{message("lottery", "open", R"({"lottery_data":"x"})")} << 0;
    // An order without content shows the lottery again with the type of the last one, here 3, and
    // does not reset it.
    QTest::newRow("no content keeps the type")
        << QStringList{message("lottery", "open", R"({"lottery_data":"3"})"), message("lottery", "open")}
        << 3;
    // The page was never opened, so closing it must do no harm and leave the type at its start.
    QTest::newRow("close while hidden") << QStringList{message("lottery", "close")} << 0;
}

void TestSixteenDispatch::lottery()
{
    QFETCH(QStringList, messages);
    QFETCH(int, type);
    ProbeSixteen *room = enterRoom();
    // Only this seat gets a picture. In the list 13 must therefore stand at pupil 1 and 0 at the
    // others, the student among them.
    room->seat(1)->setAvatar(QStringLiteral(":/Image/sixteen/13.png"), 13);
    for (const QString &text : qAsConst(messages))
        send(text);
    // The list below goes by the roster's account ids and order: Mia is 5151 and not 4242, and
    // "nowhere" is there although she has no seat.
    QCOMPARE(room->m_iLotteryType, type);
    // The page gets the roster with the seats' head pictures (0 for one seated nowhere).
    QCOMPARE(QString::fromUtf8(QJsonDocument(room->lotteryInfo()).toJson(QJsonDocument::Compact)),
             QStringLiteral(R"({"mode":16,"role":1,"type":%1,"users":[{"avatar":13,"id":1,"name":"pupil 1"},)"
                            R"({"avatar":0,"id":5151,"name":"Mia"},{"avatar":0,"id":9,"name":"nowhere"}]})")
                 .arg(type));
}

void TestSixteenDispatch::answerRound_data()
{
    // A step starting with "msg " arrives as a room message, one starting with "close " is what
    // the student's result pop-up hands over when it closes. The list gives user id, name, answer,
    // time and picture.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("answers");

    const QString open = message("i-clicker", "open", R"({"optioncount":4,"rightanswer":"B"})");
    const QString rightB = message(
        "i-clicker", "submit", R"({"userAnswer":"B","icon":"7","time":3,"userName":"pupil 1","userId":"1"})");
    // The right answer is "B", and answers are compared with their case, so "b" counts as wrong
    // and is not listed.
    const QString lowerB = message(
        "i-clicker", "submit", R"({"userAnswer":"b","icon":"7","time":3,"userName":"pupil 2","userId":"2"})");
    // The own answer does not come back from the room; it goes in through the closing pop-up, as
    // the complete message that was sent.
    const QString ownB = QStringLiteral(
        R"({"domain":"i-clicker","command":"submit","content":{"userAnswer":"B","icon":"24","time":5,"userName":"Mia","userId":"5151"}})");
    QTest::newRow("classmates: right kept, case differs dropped")
        << QStringList{"msg " + open, "msg " + rightB, "msg " + lowerB} << QStringList{"1 pupil 1 B 3 7"}
        << "hidden";
    // Closing the pop-up twice must not list the student twice. "5151 Mia B 5 24" is one answer
    // after 5 seconds with picture 24.
    QTest::newRow("own answer once, closed twice")
        << QStringList{"msg " + open, "close " + ownB, "close " + ownB, "msg " + message("i-clicker", "end")}
        << QStringList{"5151 Mia B 5 24"} << "shown";
    QTest::newRow("end without result")
        << QStringList{"msg " + open, "msg " + message("i-clicker", "end")} << QStringList() << "shown";
    // Works on a copy because replace() changes the text in place. Wrong answers are not listed,
    // but the answer page opens for the student all the same.
    QTest::newRow("own wrong answer")
        << QStringList{"msg " + open, "close " + QString(ownB).replace("\"B\"", "\"C\"")} << QStringList()
        << "shown";
    // "close" drops the round: the answers collected so far are gone and no page opens, in
    // contrast with "end".
    QTest::newRow("close") << QStringList{"msg " + open, "msg " + rightB,
                                          "msg " + message("i-clicker", "close")}
                           << QStringList() << "hidden";
    // A second card starts with an empty list, so no answer of the previous question is shown with
    // it.
    QTest::newRow("open clears") << QStringList{"msg " + open, "msg " + rightB, "msg " + open}
                                 << QStringList() << "hidden";
}

void TestSixteenDispatch::answerRound()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, listed);
    QFETCH(QString, answers);
    ProbeSixteen *room = enterRoom();
    for (const QString &step : qAsConst(steps)) {
        // The prefixes are 4 and 6 characters long; the rest of the step is passed on unchanged.
        if (step.startsWith(QLatin1String("msg ")))
            send(step.mid(4));
        else
            room->close_answer_sheet(step.mid(6));
    }
    settle();
    QStringList got;
    for (const AnswerRecord &answer : qAsConst(room->m_listAnswers))
        got << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(answer.userId)
                   .arg(answer.userName, answer.userAnswer)
                   .arg(answer.time)
                   .arg(answer.icon);
    // Compares content and order with the row, so a dropped answer and a doubled one both show.
    QCOMPARE(got, listed);
    QCOMPARE(shown(room->answerPage()), answers);
    // The card lies over the seat area.
    if (steps.size() == 1 || room->m_pOptionWidget)
        QCOMPARE(
            room->facts().value(QStringLiteral("card")),
            QStringLiteral("seats %1x%2").arg(room->seatArea()->width()).arg(room->seatArea()->height()));
    // The loaded page gets the list with the real pictures and the own account.
    const QJsonObject loaded = room->answerResultsForLoadedPage();
    // The page knows the student by her account id, not by her uid in the room.
    QCOMPARE(loaded.value(QStringLiteral("userId")).toInt(), kOwnUserId);
    QCOMPARE(loaded.value(QStringLiteral("list")).toArray().size(), listed.size());
    // The icon arrives as a text, "7", and must reach the page as the number 7.
    if (!listed.isEmpty())
        QCOMPARE(loaded.value(QStringLiteral("list"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("icon"))
                     .toInt(),
                 room->m_listAnswers.first().icon);
}

void TestSixteenDispatch::classEndTakesTheCard_data()
{
    // The rows and the check come from a shared header, so that this window is held to the same
    // rules as others that use it.
    addCardAtTheClassEndRows();
}

void TestSixteenDispatch::classEndTakesTheCard()
{
    QFETCH(QString, when);
    ProbeSixteen *room = enterRoom();
    checkCardAtTheClassEnd(
        room, when, kOwnUserId,
        [this](const QString &domain, const QString &command, const QString &content) {
            // The shared check passes an empty content when there is none. It is turned into a
            // message without the key, because a "content" of {} is a different message.
            send(content.isEmpty() ? message(qPrintable(domain), qPrintable(command))
                                   : message(qPrintable(domain), qPrintable(command), qPrintable(content)));
        },
        settle);
}

void TestSixteenDispatch::outTestOpensOneWindow()
{
    ProbeSixteen *room = enterRoom();
    send(message("out_test", "open"));
    QPointer<OutTestWidget> first = room->outTestWindow();
    QVERIFY(first);
    send(message("out_test", "open"));
    // The second order must bring up the same window. A new one would throw away what the student
    // has already filled in.
    QCOMPARE(room->outTestWindow(), first.data());
    QCOMPARE(room->facts().value(QStringLiteral("out test")), QStringLiteral("shown window 1"));
    // One test window on the screen, a window of its own.
    QList<OutTestWidget *> shownWindows;
    // The windows are looked for among the application's top-level widgets, since a second one
    // might not be known to the room and would be missed through outTestWindow().
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *test = qobject_cast<OutTestWidget *>(window); test && test->isVisible())
            shownWindows << test;
    }
    QCOMPARE(shownWindows, QList<OutTestWidget *>{first.data()});
    QVERIFY(first->isWindow());
}

// The student hands the test in from its page: in the class that runs it goes out and the window
// closes; otherwise the window stays with a notice in Chinese and the answer goes to the log, on one
// line and cut to its bound. A class window that closes takes its test window along: an answer that
// its page had sent just before comes late and goes to the log only.
void TestSixteenDispatch::outTestHandIn_data()
{
    QTest::addColumn<QString>("meanwhile");
    // Empty: the window closed ("gone": with its class window, before the hand-in).
    QTest::addColumn<QString>("notice");
    // Handed in again once the connection is back.
    QTest::addColumn<bool>("again");

    // The two notices differ in what the student can do. When the class is over, the answer has
    // merely not reached the teacher; when the connection is down, she is asked to hand it in
    // again.
    const QString classOver = QString::fromUtf8("本节课已结束，你的答案没有送达老师。");
    const QString notConnected = QString::fromUtf8("你的答案没有送达老师，请重新提交。");
    QTest::newRow("in class") << ""
                              << "" << false;
    QTest::newRow("connection down") << "connection down" << notConnected << false;
    // The window that stays must still work: the same answer is handed in once more after the new
    // login and then goes out.
    QTest::newRow("connection down, then back") << "connection down" << notConnected << true;
    QTest::newRow("teacher's end") << "teacher's end" << classOver << false;
    QTest::newRow("teacher's end acknowledged") << "teacher's end acknowledged" << classOver << false;
    // The class window is closed before the hand-in, so the test window is already gone and there
    // is no place left for a notice.
    QTest::newRow("class left") << "class left"
                                << "gone" << false;
}

void TestSixteenDispatch::outTestHandIn()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, notice);
    QFETCH(bool, again);
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(QUILLORY_TRANSLATION)));
    QCoreApplication::installTranslator(&chinese);
    // Takes the translator out again when a check fails as well; otherwise later tests would
    // compare English texts with Chinese ones.
    const auto untranslate = qScopeGuard([&chinese] { QCoreApplication::removeTranslator(&chinese); });
    ProbeSixteen *room = enterRoom();
    send(message("out_test", "open"));
    QPointer<OutTestWidget> window = room->outTestWindow();
    QVERIFY(window);

    if (meanwhile == QLatin1String("connection down")) {
        SocketHandler::instance()->closeConnection();
        // Set by hand, because send() raises this flag only for messages that end the class.
        m_bReconnect = true;
    } else if (meanwhile.startsWith(QLatin1String("teacher's end"))) {
        send(message("class", "end"));
        if (meanwhile.endsWith(QLatin1String("acknowledged")))
            room->teacher_end_class();
    } else if (meanwhile == QLatin1String("class left")) {
        room->close();
    }
    // The test window is destroyed with a delay. The hand-in has to come after that, as a page's
    // late answer would.
    if (notice == QLatin1String("gone")) {
        QTRY_VERIFY(!window);
        QVERIFY(!room->outTestWindow());
    }

    // A line break between the answer's fields, and more than a log line quotes.
    const QString answer =
        QStringLiteral("{\"paperId\":67,\n\"answer\":\"B%1\"}").arg(QString(3000, QLatin1Char('x')));
    // Capturing begins just before the hand-in, so that lines from entering or ending the class
    // are not collected.
    LogCapture log;
    room->submitOutTest(answer);
    settle();
    QStringList lines;
    for (const QString &line : log.lines()) {
        if (line.startsWith(QLatin1String("out-of-class test:")))
            lines << line;
    }
    // The normal case: the window closes by itself and nothing is logged, since the answer is not
    // lost.
    if (notice.isEmpty()) {
        QTRY_VERIFY(!window);
        QVERIFY(!room->outTestWindow());
        QCOMPARE(lines, QStringList());
    } else if (notice == QLatin1String("gone")) {
        QVERIFY(!room->outTestWindow());
        QCOMPARE(lines.size(), 1);
        // The answer's line break must appear in the log as a backslash and an n. A real break
        // would split the entry, and what follows it could pass for a log line of its own.
        QVERIFY2(lines.first().contains(QLatin1String(
                     "the class is over; the answer did not go out: {\"paperId\":67,\\n\"answer\":\"Bxxx")),
                 qPrintable(lines.first()));
        // The answer has more than 3000 characters, so a line below 1100 shows that it was cut.
        // Its beginning, checked above, is kept.
        QVERIFY(lines.first().size() < 1100);
    } else {
        QVERIFY(window);
        QCOMPARE(room->outTestWindow(), window.data());
        QVERIFY(window->isVisible());
        QVERIFY(noticeOf(window));
        QVERIFY(noticeOf(window)->isVisible());
        // As plain text the notice shows its characters as they are, and nothing in it is read as
        // markup.
        QCOMPARE(noticeOf(window)->textFormat(), Qt::PlainText);
        QCOMPARE(noticeOf(window)->text(), notice);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(
            lines.first().contains(QLatin1String("did not go out: {\"paperId\":67,\\n\"answer\":\"Bxxx")),
            qPrintable(lines.first()));
        QVERIFY(lines.first().size() < 1100);
    }
    // The login is made here and not left to cleanup(), because handing in again and counting the
    // sent messages both need the server.
    if (m_bReconnect) {
        reconnect();
        m_bReconnect = false;
    }
    if (again) {
        room->submitOutTest(answer);
        QTRY_VERIFY(!window);
    }
    QStringList handedIn;
    // Expects one message if the answer went out at the first or the second attempt. Otherwise the
    // count is 0 and the call simply returns what arrived, which must then hold no hand-in.
    for (const QString &sent : sentMessages(notice.isEmpty() || again ? 1 : 0)) {
        if (sent.contains(QLatin1String("\"domain\":\"out_test\"")))
            handedIn << sent;
    }
    QCOMPARE(handedIn.size(), notice.isEmpty() || again ? 1 : 0);
    // The answer travels as an object under "data" and not as a quoted text. "answer" comes first
    // because Qt writes the keys in alphabetical order.
    if (!handedIn.isEmpty())
        QVERIFY(handedIn.first().contains(QLatin1String("{\"data\":{\"answer\":\"Bxxx")));
    // A window that stayed is one of its own on the screen, so it is closed here and does not
    // remain for the next row.
    if (window)
        window->close();
}

// The student leaves the test window with its close button while the class runs: the window only
// goes off the screen, and the teacher's next opening shows the same window again. After the
// teacher's end the close button closes it.
void TestSixteenDispatch::outTestWindowLeftByTheStudent()
{
    ProbeSixteen *room = enterRoom();
    send(message("out_test", "open"));
    QPointer<OutTestWidget> window = room->outTestWindow();
    QVERIFY(window);
    // Looks the button up at each press, since it is pressed once while the class runs and once
    // after the end.
    const auto pressClose = [&window] {
        auto *close = window->findChild<QPushButton *>(QStringLiteral("OutTestWidget_CloseBtn"));
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
    };
    pressClose();
    settle();
    // Deferred deletions have run by now, so the pointer proves that the window was only hidden.
    QVERIFY(window);
    QVERIFY(window->isHidden());
    QCOMPARE(room->outTestWindow(), window.data());
    send(message("out_test", "open"));
    QCOMPARE(room->outTestWindow(), window.data());
    QVERIFY(window->isVisible());

    send(message("class", "end"));
    // The same button as before, but after the teacher's end there is no later opening to keep the
    // window for, so it must be destroyed.
    pressClose();
    QTRY_VERIFY(!window);
    QVERIFY(!room->outTestWindow());
}

// The window of a class that has ended goes with its class window, before the next class's
// teacher gives the test: the student gets the test of the class that runs, and its answer goes
// out and closes the window.
void TestSixteenDispatch::outTestOfTheNextClass()
{
    ProbeSixteen *room = enterRoom();
    send(message("out_test", "open"));
    QPointer<OutTestWidget> ended = room->outTestWindow();
    QVERIFY(ended);
    room->close();
    QTRY_VERIFY(!ended);
    // The same window object enters the next class: closing ended its first one, so the service
    // signals are connected and the board is set up again before a new message is sent.
    room->connectServiceSignals();
    room->initBoardState(8);
    settle();
    // Whatever leaving and entering has sent is dropped, so that the one hand-in below is that of
    // the new class.
    m_server.clearReceived();
    QVERIFY(!room->outTestWindow());

    send(message("out_test", "open"));
    QPointer<OutTestWidget> window = room->outTestWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    room->submitOutTest(QStringLiteral("{\"paperId\":68,\"answer\":\"C\"}"));
    QTRY_VERIFY(!window);
    QTRY_VERIFY(!ended);
    QStringList handedIn;
    for (const QString &sent : sentMessages(1)) {
        if (sent.contains(QLatin1String("\"domain\":\"out_test\"")))
            handedIn << sent;
    }
    QCOMPARE(handedIn.size(), 1);
    // Checks the content as well as the number: the answer must be the "C" of the new test.
    QVERIFY2(handedIn.first().contains(QLatin1String("\"answer\":\"C\"")), qPrintable(handedIn.first()));
}

// A double click on the page's submit button: the second answer comes after the first has gone
// out and the window has closed. The teacher gets the answer once; the second goes to the log.
void TestSixteenDispatch::outTestHandedInOnce()
{
    ProbeSixteen *room = enterRoom();
    send(message("out_test", "open"));
    QPointer<OutTestWidget> window = room->outTestWindow();
    QVERIFY(window);
    settle();
    m_server.clearReceived();
    const QString answer = QStringLiteral("{\"paperId\":69,\"answer\":\"D\"}");
    LogCapture log;
    // The first two calls come directly after each other, before the window can be destroyed; the
    // third is made when it is gone. Both situations must be refused.
    room->submitOutTest(answer);
    room->submitOutTest(answer);
    QTRY_VERIFY(!window);
    room->submitOutTest(answer);
    QStringList handedIn;
    for (const QString &sent : sentMessages(1)) {
        if (sent.contains(QLatin1String("\"domain\":\"out_test\"")))
            handedIn << sent;
    }
    QCOMPARE(handedIn.size(), 1);
    QStringList lines;
    for (const QString &line : log.lines()) {
        if (line.startsWith(QLatin1String("out-of-class test:")))
            lines << line;
    }
    // Three hand-ins, one sent, so two lines in the log: no answer disappears without a trace.
    QCOMPARE(lines.size(), 2);

    // The teacher gives the test again: its answer goes out.
    send(message("out_test", "open"));
    window = room->outTestWindow();
    QVERIFY(window);
    room->submitOutTest(answer);
    QTRY_VERIFY(!window);
    // The call above emptied the server's list, so this message can only be the answer to the
    // second opening.
    QCOMPARE(sentMessages(1).size(), 1);
}

void TestSixteenDispatch::testStatisticRows_data()
{
    QTest::addColumn<QVector<StudentAccuracy>>("tests");
    QTest::addColumn<QVector<HomeworkItem>>("homework");
    QTest::addColumn<QVector<PreviewItem>>("previews");
    QTest::addColumn<QString>("row");

    // The row reads: test mark, name, id, answers, homework done, preview flag. Without an entry
    // for the student the mark and homework are 0 but the preview flag is 1. It is 0 in the next
    // row, where her preview entry has the value 1, so it works the other way round.
    QTest::newRow("found nowhere") << QVector<StudentAccuracy>{{QStringLiteral("x"), 1, {1}}}
                                   << QVector<HomeworkItem>{{QStringLiteral("1"), true}}
                                   << QVector<PreviewItem>{{QStringLiteral("1"), 1}} << "0 Mia 5151 () 0 1";
    // The student has two test entries, (0) and then (1,0); the later one replaces the earlier and
    // they are not joined.
    QTest::newRow("everything, last test entry wins")
        << QVector<StudentAccuracy>{{QStringLiteral("Mia"), kOwnUserId, {0}},
                                    {QStringLiteral("Mia"), kOwnUserId, {1, 0}}}
        << QVector<HomeworkItem>{{QStringLiteral("5151"), true}}
        << QVector<PreviewItem>{{QStringLiteral("5151"), 1}} << "1 Mia 5151 (1,0) 1 0";
    // A preview entry with the value 2 has the same result as none at all: the flag stays 1.
    QTest::newRow("preview 2") << QVector<StudentAccuracy>() << QVector<HomeworkItem>()
                               << QVector<PreviewItem>{{QStringLiteral("5151"), 2}} << "0 Mia 5151 () 0 1";
    // "5151x" begins with the student's number but must not match it, and a blank must not be read
    // as some id.
    QTest::newRow("ids that are no numbers")
        << QVector<StudentAccuracy>() << QVector<HomeworkItem>{{QStringLiteral("5151x"), true}}
        << QVector<PreviewItem>{{QStringLiteral(" "), 1}} << "0 Mia 5151 () 0 1";
}

void TestSixteenDispatch::testStatisticRows()
{
    QFETCH(QVector<StudentAccuracy>, tests);
    QFETCH(QVector<HomeworkItem>, homework);
    QFETCH(QVector<PreviewItem>, previews);
    QFETCH(QString, row);
    ClassData data;
    data.name = QStringLiteral("Mia");
    data.user_id = kOwnUserId;
    data.studentAccuracy = tests;
    data.homeworkInfo = homework;
    data.previewInfo = previews;
    // The row is computed from the class data alone, so this test needs no window and no server.
    const PrimerTableRow got = TestStatistic::ownRow(data);
    QStringList answers;
    for (const QVariant &answer : got.answers)
        answers << answer.toString();
    QCOMPARE(QStringLiteral("%1 %2 %3 (%4) %5 %6")
                 .arg(got.testMark)
                 .arg(got.name)
                 .arg(got.userId)
                 .arg(answers.join(QLatin1Char(',')))
                 .arg(got.homeworkDone)
                 .arg(got.previewFlag),
             row);
    // The panel of 760 x 568 is centred: (1000 - 760) / 2 = 120 from the left and (700 - 568) / 2
    // = 66 from the top.
    QCOMPARE(TestStatistic::panelRect(QSize(1000, 700)), QRect(120, 66, 760, 568));
}

void TestSixteenDispatch::testStatisticPanel()
{
    ProbeSixteen *room = enterRoom();
    // Entering the room may have asked the service for other things; the comparison below is to
    // see the panel's requests only.
    m_api.clear();
    send(message("in_test_statistic", "open"));
    QCOMPARE(room->facts().value(QStringLiteral("test")), QStringLiteral("board"));
    // The preview and the last homework of the class, then the test results of the class's paper.
    QCOMPARE(m_api.requests(),
             (QStringList{"POST /teacher/getStudentPreviewInfo?classId=31",
                          "POST /teacher/getStudentLastHomeworkInfo?classId=31",
                          "POST /teacher/statisticsByPaperId?paperId=66&classId=31&version=1"}));
    // Over the board area (the board less 20 pixels each way), the panel centred in it.
    const QSize area = DesignBoard::sixteenSeatRoom() - QSize(20, 20);
    // The mask starts at the board's corner and covers the whole area, so the panel's position can
    // be given in the same coordinates.
    QCOMPARE(room->m_pTestStatisticMask->geometry(), QRect(QPoint(0, 0), area));
    QCOMPARE(room->m_pTestStatistic->geometry(), DesignBoard::centredTable(area));
    // Over the board its column headings keep their whole 18-pixel row across the 620-pixel table.
    const QHeaderView *headings = room->m_pTestStatistic->findChild<QTableView *>()->horizontalHeader();
    QCOMPARE(headings->viewport()->geometry(), QRect(0, 0, 620, 18));
    QCOMPARE(headings->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    // Opened again: a new panel in place of the old.
    QPointer<PrimerTestWidget> first = room->m_pTestStatistic.data();
    // Opening twice must not stack two panels. The guarded pointer to the first shows that it was
    // destroyed, and the check after it that a new one took its place.
    send(message("in_test_statistic", "open"));
    settle();
    QVERIFY(!first);
    QVERIFY(room->m_pTestStatistic);
    send(message("in_test_statistic", "close"));
    settle();
    QCOMPARE(room->facts().value(QStringLiteral("test")), QStringLiteral("none"));
}

void TestSixteenDispatch::rankingAndTestStatisticApart()
{
    ProbeSixteen *room = enterRoom();
    // Both tables are open at once. They have masks of their own, and the rest of the test closes
    // each while the other must stay.
    send(message("reward_statistics", "open", R"({"iCurrentIndex":1})"));
    send(message("in_test_statistic", "open"));
    QCOMPARE(room->facts().value(QStringLiteral("ranking")), QStringLiteral("board"));
    QCOMPARE(room->facts().value(QStringLiteral("test")), QStringLiteral("board"));
    // The present seats only, in seat order: the student's own (2nd on the roster), pupils 1 and 2;
    // pupil 3 has gone.
    QStringList listed;
    for (const RankingRow &row : room->m_pRankingList->rows())
        listed << QStringLiteral("%1 %2 %3").arg(row.uid).arg(row.name).arg(row.starCount);
    // In "4242 2 Mia 0" the name is "2 Mia", the roster place and the name, with 0 stars. "101
    // pupil 1 4" is pupil 1 with 4 stars.
    QCOMPARE(listed, (QStringList{"4242 2 Mia 0", "101 pupil 1 4", "102 pupil 2 6"}));
    // The dim layer covers the board area; the list is centred on the whiteboard's own size (the
    // board less 20 pixels across and 15 down).
    const QSize board = DesignBoard::sixteenSeatRoom();
    // Area and whiteboard differ by 5 pixels in height, so the mask and the list cannot both be
    // measured from the same size.
    const QSize area = board - QSize(20, 20);
    const QSize whiteboard = board - QSize(20, 15);
    QCOMPARE(room->m_pRankingMask->geometry(), QRect(QPoint(0, 0), area));
    QCOMPARE(room->m_pRankingList->geometry(), DesignBoard::centredTable(whiteboard));
    send(message("reward_statistics", "close"));
    settle();
    QCOMPARE(room->facts().value(QStringLiteral("test")), QStringLiteral("board"));
    QVERIFY(room->m_pTestStatisticMask->isVisible());
    // The ranking is opened a second time, now without content, so that the opposite order of
    // closing can be tried.
    send(message("reward_statistics", "open"));
    send(message("in_test_statistic", "close"));
    settle();
    QCOMPARE(room->facts().value(QStringLiteral("ranking")), QStringLiteral("board"));
    QCOMPARE(room->facts().value(QStringLiteral("test")), QStringLiteral("none"));
}

void TestSixteenDispatch::testStatisticAfterTheClassEnded_data()
{
    // What happens while the panel's data is being fetched: a message from the teacher, or "leave"
    // for closing the class window.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("class") << message("class", "end");
    QTest::newRow("close") << message("in_test_statistic", "close");
    QTest::newRow("leave") << QStringLiteral("leave");
}

void TestSixteenDispatch::testStatisticAfterTheClassEnded()
{
    QFETCH(QString, meanwhile);
    ProbeSixteen *room = enterRoom();
    bool sent = false;
    // The recorder reports a request while the opening order is still being carried out, so the
    // message or the closing comes in the middle of it. The panel must not be built for a class or
    // an order that is over by then.
    const QMetaObject::Connection hook =
        connect(&m_api, &ApiRecorder::requestSeen, this, [&](const QString &) {
            // The opening can cause several requests; only the first one triggers the
            // interruption.
            if (sent)
                return;
            sent = true;
            if (meanwhile == QLatin1String("leave"))
                room->close();
            else
                send(meanwhile);
        });
    LogCapture log;
    send(message("in_test_statistic", "open"));
    // The lambda refers to local variables of this function, so the connection has to end before
    // they do.
    disconnect(hook);
    settle();
    // Without this the test would also pass if no request had been made and nothing had been
    // interrupted.
    QVERIFY(sent);
    QCOMPARE(room->facts().value(QStringLiteral("test")), QStringLiteral("none"));
    // Searches the whole window as well, in case a panel was built that the room's own pointer
    // does not know.
    QVERIFY(!room->findChild<PrimerTestWidget *>());
    QVERIFY(log.lines().join(QLatin1Char('\n')).contains(QLatin1String("no panel")));
}

// --- what the student sends ------------------------------------------------------------------------

void TestSixteenDispatch::sentBytes_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("sent");
    // The rows are compared as exact text. The keys stand in alphabetical order because
    // QJsonObject writes them so. The uid is a text here and a number in the buzzer's message
    // below; the receiver gets just these types.
    QTest::newRow("hand-up") << "hand-up" << QStringList{R"({"content":{"uid":"4242"},"domain":"handup"})"};
    QTest::newRow("buzzer")
        << "buzzer"
        << QStringList{R"({"command":"answer","content":{"uid":4242},"domain":"responder","domain_id":22})"};
    QTest::newRow("undo")
        << "undo"
        << QStringList{R"({"command":"undo","content":"","domain":"draw","domain_id":4,"user_id":5151})"};
    QTest::newRow("game")
        << "game {\"score\":5}"
        << QStringList{
               R"({"command":"submit","content":{"game_data":{"score":5,"userId":5151,"userName":"Mia"}},"domain":"game"})"};
    // A page report that cannot be parsed still goes out, with nothing but the student's id and
    // name in it.
    QTest::newRow("game, no JSON")
        << "game score 5"
        << QStringList{
               R"({"command":"submit","content":{"game_data":{"userId":5151,"userName":"Mia"}},"domain":"game"})"};
    // Without "time" and "domain_id", which the test takes out of the sent message before it
    // compares.
    QTest::newRow("answer card")
        << "card"
        << QStringList{
               R"({"command":"submit","content":{"icon":"24","userAnswer":"B","userId":"5151","userName":"Mia"},"domain":"i-clicker"})"};
}

void TestSixteenDispatch::sentBytes()
{
    QFETCH(QString, action);
    QFETCH(QStringList, sent);
    ProbeSixteen *room = enterRoom();
    if (action == QLatin1String("hand-up")) {
        QTest::mouseClick(room->handUpButton(), Qt::LeftButton);
    } else if (action == QLatin1String("buzzer")) {
        // The buzzer has to be brought up by the teacher before the student can press it.
        send(message("responder", "start"));
        QTest::mouseClick(room->responder()->buzzer(), Qt::LeftButton);
    } else if (action == QLatin1String("undo")) {
        room->undo_line();
    } else if (action.startsWith(QLatin1String("game "))) {
        room->game_data_info(action.mid(5));
    } else if (action == QLatin1String("card")) {
        // The picture chosen goes to the room's "header" object and into the card's answer.
        room->close_head_selected_widget(24);
        QTRY_VERIFY(!m_server.receivedOfType(SocketMsgType::UpdateShareContent).isEmpty());
        // Three entries: the object's name, the key and the value. The value holds both numbers as
        // texts.
        const SocketFrame header = m_server.receivedOfType(SocketMsgType::UpdateShareContent).first();
        QCOMPARE(QStringList({header.entryText(0), header.entryText(1), header.entryText(2)}),
                 QStringList({"header", "n", R"({"icon":"24","uid":"4242"})"}));
        QCOMPARE(room->seat(0)->avatarIndex(), 24);
        send(message("i-clicker", "open", R"({"optioncount":4,"rightanswer":"B"})"));
        OptionWidget *card = room->m_pOptionWidget;
        QVERIFY(card);
        // Option 1 counts from 0 and is the second one, so the answer sent is "B".
        card->answer_btn_clicked(1);
        card->sure_btn_clicked();
        const QStringList got = sentMessages(1);
        QCOMPARE(got.size(), 1);
        QJsonObject submit = QJsonDocument::fromJson(got.first().toUtf8()).object();
        QJsonObject content = submit.value(QStringLiteral("content")).toObject();
        // The time depends on how fast the test runs, so it cannot be part of a fixed text.
        content.remove(QStringLiteral("time"));
        submit.insert(QStringLiteral("content"), content);
        submit.remove(QStringLiteral("domain_id"));
        QCOMPARE(QString::fromUtf8(QJsonDocument(submit).toJson(QJsonDocument::Compact)), sent.first());
        // The result pop-up, then the own right answer listed once, with its id.
        QTRY_VERIFY(room->m_pAnswerHintPage);
        // Passes on the pop-up's own data, as closing it would, so the whole way from the click to
        // the answer list is covered and not only its ends.
        room->close_answer_sheet(room->m_pAnswerHintPage->resultData());
        send(message("i-clicker", "end"));
        QCOMPARE(room->m_listAnswers.size(), 1);
        QCOMPARE(room->m_listAnswers.first().userId, kOwnUserId);
        // This action has already taken and compared its messages; the general comparison below
        // would find none left.
        return;
    }
    // sentMessages() returns surplus messages too, so equal lists also mean that a click sent
    // nothing twice.
    QCOMPARE(sentMessages(sent.size()), sent);
}

void TestSixteenDispatch::handUpCountsDown()
{
    ProbeSixteen *room = enterRoom();
    QTest::mouseClick(room->handUpButton(), Qt::LeftButton);
    QVERIFY(room->seat(0)->isHandUp());
    QVERIFY(!room->handUpButton()->isEnabled());
    QVERIFY(room->handUpTimer()->isActive());
    // The minute is checked by the timer's interval and not waited for.
    QCOMPARE(room->handUpTimer()->interval(), 60000);
    // The label exists from the click on but stays hidden until the first tick has a number for
    // it.
    QVERIFY(room->m_pHandUpLabel && room->m_pHandUpLabel->isHidden());
    // Plays one tick by hand: of 60 seconds 59 are left, so the label reads "59s".
    room->timer_out();
    QVERIFY(room->m_pHandUpLabel->isVisible());
    QCOMPARE(room->m_pHandUpLabel->text(), QStringLiteral("59s"));
    // A minute later the button is back, and the label goes at the next tick.
    room->handUp()->hand_time_out();
    QVERIFY(room->handUpButton()->isEnabled());
    QVERIFY(!room->handUpButton()->isChecked());
    QVERIFY(!room->handUpTimer()->isActive());
    room->timer_out();
    settle();
    QVERIFY(!room->m_pHandUpLabel);
}

// The pen button keeps its one picture whatever colour is chosen; the title bar's buttons are
// 25 x 25.
void TestSixteenDispatch::penKeepsItsIconAndTitleButtons()
{
    ProbeSixteen *room = enterRoom();
    // QIcon has no comparison of its own, so both icons are drawn at the same size and compared as
    // images.
    const auto picture = [](const QIcon &icon) { return icon.pixmap(QSize(40, 40)).toImage(); };
    const QImage brush = picture(QIcon(QStringLiteral(":/Image/classroom/btn_brush5.png")));
    // The pen must be given first: its button is disabled until then, and a disabled button
    // ignores the click below.
    send(message("pen", "open", R"({"mode":"all"})"));
    QPushButton *pen = room->penButton();
    QCOMPARE(picture(pen->icon()), brush);
    QTest::mouseClick(pen, Qt::LeftButton);
    QWidget *bar = room->findChild<QWidget *>(QStringLiteral("ChatRoomSixTeen_PenBkg"));
    QVERIFY(bar);
    QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("ChatRoomOne_Pen_1")), Qt::LeftButton);
    // Makes sure that the colour did change; otherwise the unchanged picture would prove nothing.
    QCOMPARE(room->penColor(), QStringLiteral("#d1021c"));
    QCOMPARE(picture(pen->icon()), brush);
    for (const char *name : {"ChatRoomOne_MinBtn", "ChatRoomOne_ClosedBtn"})
        QCOMPARE(room->findChild<QPushButton *>(QString::fromLatin1(name))->size(), QSize(25, 25));
}

QTEST_MAIN(TestSixteenDispatch)
#include "tst_sixteen_dispatch.moc"
