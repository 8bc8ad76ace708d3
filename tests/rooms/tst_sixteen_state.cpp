/*
 * Drives a sixteen-seat classroom window through its message handlers and checks what becomes of
 * its seats, member table, boards, pop-ups, stars and head pictures. One local message server and
 * one HTTP recorder serve the whole run: initTestCase connects the socket singleton, and init
 * resets the shared room data, the received frames and the engine's call log before each test or
 * data row. A test builds a StateSixteen, brings it up with enter() and then calls the room's
 * handlers directly instead of sending messages through the server. Seats and members are read
 * back as one compact string, so a single comparison covers every tile. Engine calls can be read
 * from the log at once, while frames sent to the server have to be waited for.
 */
#include "ApiRecorder.h"
#include "DesignBoard.h"
#include "SentFrames.h"

#include "activities/AnswerHintPage.h"
#include "activities/GeneralListWidget.h"
#include "activities/HelpWidget.h"
#include "activities/OptionWidget.h"
#include "activities/RestWgt.h"
#include "activities/TinyTimerWidget.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "platform/rtc/SimRtcEngine.h"
#include "rooms/HeadPickerHost.h"
#include "rooms/HeadSelecteWidget.h"
#include "rooms/RoomIds.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "tests/rooms/RoomProbe.h"
#include "tools/localservice/MessageServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using agora::rtc::SimRtcEngine;

namespace {

// All four ids differ, so mixing up user ids and RTC ids changes a result. The own student is 5151
// in a member list but 4242 in the seat strings, the star counts and the head pictures.
const int kOwnId = 4242;
const int kOwnUserId = 5151;
const int kTeacherId = 9001;
const int kTeacherUserId = 77;

SimRtcEngine *engine()
{
    return SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
}

// Log lines in call order that contain the text. It is a plain substring test, so
// "setupRemoteVideo(203" would also match an id such as 2030; the ids used here are too few and
// too short for that.
QStringList engineCallsWith(const QString &part)
{
    QStringList out;
    for (const QString &line : engine()->callLog()) {
        if (line.contains(part))
            out << line;
    }
    return out;
}

// The RTC ids whose video the room turned off, in call order.
QStringList mutedVideo()
{
    // Calls that turn a video back on do not match the pattern and are skipped. Repeats are kept,
    // so a caller that only wants to know who was muted has to remove the duplicates.
    QStringList out;
    static const QRegularExpression uid(QStringLiteral(R"("uid":(\d+),"mute":true)"));
    for (const QString &line : engineCallsWith(QStringLiteral("rtc.video.mute_peer"))) {
        const QRegularExpressionMatch match = uid.match(line);
        if (match.hasMatch())
            out << match.captured(1);
    }
    return out;
}

// Runs the event loop for a moment, then delivers the deleteLater() deletions still queued, which
// a nested event loop may leave waiting. Needed before checking that a closed widget is really
// gone from the window.
void settle()
{
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A member of a member list, as the message server writes it.
QString member(int userId, const QString &name, int agoraId, const QString &role = QStringLiteral("STUDENT"))
{
    // Both ids are written as JSON strings; a row of memberLists shows that numbers are not
    // accepted. The name goes in unescaped and before the later arg() calls, so it must hold
    // neither quotes nor place markers such as %3.
    return QStringLiteral(R"({"id":"%1","name":"%2","agoraId":"%3","role":["%4"]})")
        .arg(userId)
        .arg(name)
        .arg(agoraId)
        .arg(role);
}

// Students first..last: user id 100 + i, RTC id 200 + i, name S<i>.
QString studentList(int first, int last)
{
    // Both ends are included: studentList(3, 3) gives the one student S3 with user id 103 and RTC
    // id 203. A first above last gives "[]".
    QStringList members;
    for (int i = first; i <= last; ++i)
        members << member(100 + i, QStringLiteral("S%1").arg(i), 200 + i);
    return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
}

// One stroke as a single JSON object, split over two literals that the compiler joins. A live
// update carries this object as it is; a fetched page carries it as a string inside an array.
const char *kStroke = R"({"domain":"draw","command":"polygon","domain_id":1,"uid":"T9",)"
                      R"("content":{"points":[[0.1,0.1],[0.2,0.2]],"color":1,"width":0.0035}})";

// Sums over every page a board keeps, not just the one shown, so a stroke filed under another page
// number is counted too.
int items(const BoardView *board)
{
    int count = 0;
    for (const BoardPage &page : board->pages())
        count += page.size();
    return count;
}

} // namespace

// The window with its room state within reach.
class StateSixteen : public RoomProbe<ChatRoomSixTeen>
{
public:
    StateSixteen() : RoomProbe<ChatRoomSixTeen>(96) {}
    // The using lines give base members public access in this subclass, and the small wrappers
    // shorten the way through the seats and board tools. Neither changes how the room behaves.
    BoardArea *boardArea() const { return boardTools()->boardArea(); }
    using ChatRoomSixTeen::m_uStageUid;
    const MemberTable &members() const { return roomMembers()->members(); }
    using ChatRoomSixTeen::outTestButton;
    using ChatRoomSixTeen::ownVideo;
    using ChatRoomSixTeen::seat;
    QLabel *seatArea() const { return ChatRoomSixTeen::seats()->panel(); }
    HeadPickerHost *headPicker() const { return ChatRoomSixTeen::seats()->headPicker(); }
    int ownIconIndex() const { return ChatRoomSixTeen::seats()->ownIconIndex(); }
    using ChatRoomSixTeen::stageVideo;
    using ChatRoomSixTeen::teacherVideo;

    // Shared text reaches the room in two ways: here as the answer to a request, in live() as a
    // change pushed by a sender. The tests expect some keys to be handled differently by the two,
    // for example "out_test", which counts only when fetched.
    void fetched(const QString &key, const QString &text) { receive_share_object_data(key, QString(), text); }
    void live(const QString &key, const QString &text)
    {
        // The sender is the teacher's user id 77 with a "T" in front, the same form
        // member_offline() gets when the teacher leaves.
        update_share_object_data(QStringLiteral("T77"), key, QString(), text);
    }
    void join(int i)
    {
        // Uses the same numbering as studentList(), so join(i) for a student already listed is a
        // second arrival of the same person and not a new member.
        member_join(QString::number(100 + i), QStringLiteral("S%1").arg(i), QString::number(200 + i),
                    QStringLiteral("STUDENT"));
    }
    // Only the user id is given, so the room itself has to find the RTC id and the tile that
    // belong to it.
    void leave(int i) { member_offline(QString::number(100 + i)); }

    // The occupied seats in tile order: "<tile>:<RTC id>@<position>", position being the seat place
    // its home is ("?" for none); "*" when it stands elsewhere, " hidden" when not shown.
    QString seats() const
    {
        QStringList out;
        for (int i = 0; i < SeatCount; ++i) {
            StudentHeaderWidget *tile = seat(i);
            if (!tile->isOccupied()) {
                // A free tile must be hidden, bound to no id and offline. Anything left over from
                // its last student adds an entry here, which makes every seat comparison fail
                // instead of passing unnoticed.
                if (tile->isVisible() || tile->uid() != StudentHeaderWidget::NoUid || tile->isOnline())
                    out << QStringLiteral("%1:free but shown or bound").arg(i);
                continue;
            }
            // The tile's number and its place on screen are separate things: a tile keeps its
            // student while its home moves. The place is found by comparing the home with each
            // seat place, and -1 stays when none matches.
            int position = -1;
            for (int p = 0; p < SeatCount; ++p) {
                if (metrics().seatPlace[size_t(p)] == tile->homePosition())
                    position = p;
            }
            // For example, "2:205@4" is tile 2 showing RTC id 205 with its home at place 4. The
            // same tile moved away from home would read "2:205@4*".
            out << QStringLiteral("%1:%2@%3%4%5")
                       .arg(i)
                       .arg(tile->uid())
                       .arg(position < 0 ? QStringLiteral("?") : QString::number(position))
                       .arg(tile->pos() == tile->homePosition() ? QString() : QStringLiteral("*"))
                       .arg(tile->isVisible() ? QString() : QStringLiteral(" hidden"));
        }
        return out.join(QLatin1Char(' '));
    }
    QString memberIds() const
    {
        // Keeps the order of the table, so a comparison also checks where a member was inserted: a
        // student who leaves and comes back has to appear at the end.
        QStringList out;
        for (const MemberRecord &record : members().records())
            out << QString::number(record.agoraId);
        return out.join(QLatin1Char(' '));
    }
};

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot without that ending. Each row runs as a test of its own, with
// init() before it.
class TestSixteenState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void memberLists_data();
    void memberLists();
    void joinsAndLeaves_data();
    void joinsAndLeaves();
    void seatNames();
    void rejoinKeepsTheSeat();
    void teacherLeavesAndComesBack();
    void teacherJoinEndsEveryActivity();
    void roomInfo_data();
    void roomInfo();
    void liveRoomInfo();
    void keyRouting_data();
    void keyRouting();
    void restOrders_data();
    void restOrders();
    void outTest();
    void stars();
    void headerAndPicker();

private:
    static void enter(StateSixteen *room);
    // The frame-305 requests ("key/kind") since the last clear.
    QStringList requests() const;
    // Forgets the frames received so far, once those already sent have arrived.
    void clearRequests();
    ApiRecorder m_api;
    MessageServer m_server;
};

void TestSixteenState::initTestCase()
{
    // Sends QStandardPaths lookups to separate test directories. It has to come before the
    // application's singletons are first used, or one of them could already have picked up a
    // normal path.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_api.listen());
    HttpInterFace::instance()->setApiBase(m_api.baseUrl());
    AgoraRtcEngineInterface::instance()->initialize();
    QVERIFY(m_server.listen());
    SocketHandler *socket = SocketHandler::instance();
    // The spy is set up before connecting, because a signal emitted earlier would not be counted.
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
    // The login completes only while the event loop runs, so this keeps polling. If it fails, Qt
    // Test runs none of the test functions, which is right, since the checks on sent frames need
    // this connection.
    QTRY_COMPARE(connected.size(), 1);
}

void TestSixteenState::init()
{
    // The singleton outlives each room, so every field the tests rely on is written again here and
    // not left to the previous test.
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = kOwnId;
    data->user_id = kOwnUserId;
    data->name = QStringLiteral("Mia");
    data->class_id = 31;
    data->mode = 6;
    // RoomUser takes the RTC id first and the user id second. In the roster below, S2 has RTC id
    // 999 while the student joins with 202, so only the user id 102 can lead to the fifth entry.
    data->teacher = RoomUser{kTeacherId, kTeacherUserId, 0, QStringLiteral("Ms Lee")};
    data->agora_token = QStringLiteral("token");
    data->channel = QStringLiteral("ch-31");
    // The roster numbers students by user id: S2 is fifth, the others are missing.
    data->enterRoomUsers = {RoomUser{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")},
                            RoomUser{1, 1, 0, QStringLiteral("X")}, RoomUser{2, 2, 0, QStringLiteral("Y")},
                            RoomUser{3, 3, 0, QStringLiteral("Z")},
                            RoomUser{999, 102, 0, QStringLiteral("S2")}};
    data->users.clear();
    m_api.clear();
    // A room closed by the previous test may still have frames on the way. clearRequests() lets
    // them arrive before dropping them, so they are not counted in the next test.
    clearRequests();
    engine()->clearCallLog();
}

void TestSixteenState::enter(StateSixteen *room)
{
    // After these steps the own student already sits on tile 0, but the member table stays empty
    // until a list arrives. The window must be shown as well: a child of a hidden window is not
    // visible, and seats() would mark each occupied tile " hidden".
    room->connectServiceSignals();
    room->joinChannel();
    room->initBoardState(8);
    room->show();
}

void TestSixteenState::clearRequests()
{
    // Waiting comes before clearing; the other way round, a late frame would land in the emptied
    // list and look like a new request. A failed QVERIFY normally leaves only this helper, so the
    // calling test goes on although it is already marked as failed.
    QVERIFY(connectionSettled(m_server));
    m_server.clearReceived();
}

QStringList TestSixteenState::requests() const
{
    QStringList out;
    // Gives the frames in order of arrival, each as its first two entries, for example
    // "starcount/1" or "ppt:3/n".
    for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::GetShareContent))
        out << frame.entryText(0) + QLatin1Char('/') + frame.entryText(1);
    return out;
}

// --- members and seats -------------------------------------------------------------------------

void TestSixteenState::memberLists_data()
{
    // The lists of a row are handed to the same room one after the other, so a row with two lists
    // describes a list that is sent again.
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<QString>("members");
    // The RTC ids whose video the room turned off.
    QTest::addColumn<QStringList>("muted");

    const QString own = member(kOwnUserId, QStringLiteral("Mia"), kOwnId);
    const QString s1 = member(101, QStringLiteral("S1"), 201);
    const QString s2 = member(102, QStringLiteral("S2"), 202);
    const QString teacher =
        member(kTeacherUserId, QStringLiteral("Ms Lee"), kTeacherId, QStringLiteral("TEACHER"));
    // All students but the own one have their video turned off when a list seats them; the own id
    // must not appear in the last column.
    QTest::newRow("own and two") << QStringList{QStringLiteral("[%1,%2,%3]").arg(own, s1, s2)}
                                 << "0:4242@0 1:201@1 2:202@2"
                                 << "4242 201 202" << QStringList{"201", "202"};
    QTest::newRow("own listed last: still seat 0")
        << QStringList{QStringLiteral("[%1,%2,%3]").arg(s1, s2, own)} << "0:4242@0 1:201@1 2:202@2"
        << "4242 201 202" << QStringList{"201", "202"};
    // The teacher gets no seat, no entry in the member table and no muted video. The own student
    // is entered in the table even though the list does not name them.
    QTest::newRow("the teacher only") << QStringList{QStringLiteral("[%1]").arg(teacher)} << "0:4242@0"
                                      << "4242" << QStringList();
    // Builds " 1:201@1" up to " 15:215@15": with the own student on tile 0, fifteen of the sixteen
    // tiles are left for others.
    QString sixteen;
    for (int i = 1; i <= 15; ++i)
        sixteen += QStringLiteral(" %1:%2@%1").arg(i).arg(200 + i);
    // RTC ids 201 to 217. All seventeen become members and have their video turned off, including
    // the two who find no free tile.
    QStringList seventeenIds;
    for (int i = 1; i <= 17; ++i)
        seventeenIds << QString::number(200 + i);
    QTest::newRow("seventeen others: fifteen seats")
        << QStringList{studentList(1, 17)} << QStringLiteral("0:4242@0") + sixteen
        << QStringLiteral("4242 ") + seventeenIds.join(QLatin1Char(' ')) << seventeenIds;
    // The seats of the own join stay; the table keeps what it had (nothing).
    QTest::newRow("not JSON") << QStringList{QStringLiteral("[{")} << "0:4242@0"
                              << "" << QStringList();
    // An object in place of an array is turned down as a whole, just like broken text. The table
    // then lacks even the own student, whom any array, an empty one included, would have added.
    QTest::newRow("not an array") << QStringList{QStringLiteral(R"({"id":"101"})")} << "0:4242@0"
                                  << "" << QStringList();
    // An entry whose ids are numbers is skipped without ending the list. S2 behind it is still
    // read and takes tile 1, so the skipped student uses up neither a tile nor a place.
    QTest::newRow("ids as JSON numbers: nobody")
        << QStringList{QStringLiteral(R"([{"id":101,"name":"S1","agoraId":201,"role":["STUDENT"]},%1])")
                           .arg(s2)}
        << "0:4242@0 1:202@1"
        << "4242 202" << QStringList{"202"};
    // An RTC id must be a number other than 0. Entries that break this rule give no seat, no
    // member and no muted video.
    QTest::newRow("agoraId x and 0: nobody")
        << QStringList{QStringLiteral(R"([{"id":"101","name":"S1","agoraId":"x","role":["STUDENT"]},)"
                                      R"({"id":"103","name":"S3","agoraId":"0","role":["STUDENT"]}])")}
        << "0:4242@0"
        << "4242" << QStringList();
    // A list sent again (a reconnection) frees the seats of those who left meanwhile.
    QTest::newRow("sent again shorter")
        << QStringList{studentList(1, 4), studentList(3, 3)} << "0:4242@0 3:203@1"
        << "4242 203" << QStringList{"201", "202", "203", "204"};
}

void TestSixteenState::memberLists()
{
    QFETCH(QStringList, lists);
    QFETCH(QString, seats);
    QFETCH(QString, members);
    QFETCH(QStringList, muted);

    StateSixteen room;
    enter(&room);
    // Entering the room sends requests and makes engine calls of its own. Both records are emptied
    // here so that only the effects of the lists are compared.
    clearRequests();
    engine()->clearCallLog();
    // Each list is followed by one request for the stars and one for the head pictures, even a
    // list that cannot be read. Two lists therefore give four requests.
    QStringList asked;
    for (const QString &list : lists) {
        room.room_member(list);
        asked << QStringLiteral("starcount/1") << QStringLiteral("header/n");
    }
    QCOMPARE(room.seats(), seats);
    QCOMPARE(room.memberIds(), members);
    // A student named in two lists, such as 203 in the last row, may be muted twice. Removing
    // duplicates keeps the first mention, so the order still shows who was muted first.
    QStringList mutedOnce = mutedVideo();
    mutedOnce.removeDuplicates();
    QCOMPARE(mutedOnce, muted);
    // The own video is never turned off.
    QVERIFY(!mutedVideo().contains(QString::number(kOwnId)));
    // The frames travel through the socket, so this polls until they have arrived. Joining them
    // into one string makes a failure print both complete lists.
    QTRY_COMPARE(requests().join(QLatin1Char(' ')), asked.join(QLatin1Char(' ')));
    room.close();
}

void TestSixteenState::joinsAndLeaves_data()
{
    // Steps: "+i" student i joins, "-i" student i leaves, "-T" the teacher leaves, "-?" an unknown
    // user leaves.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<QString>("members");

    QTest::newRow("four join") << "+1 +2 +3 +4"
                               << "0:4242@0 1:201@1 2:202@2 3:203@3 4:204@4"
                               << "201 202 203 204";
    // Tile 2 becomes free. Tiles 3 and 4 keep their students, but their homes move from places 3
    // and 4 to 2 and 3, so from here on tile number and place differ.
    QTest::newRow("seat 2 leaves: the later ones move up") << "+1 +2 +3 +4 -2"
                                                           << "0:4242@0 1:201@1 3:203@2 4:204@3"
                                                           << "201 203 204";
    // The lowest free tile is 2, while the four seated students fill places 0 to 3. S5 therefore
    // gets tile 2 with its home at place 4.
    QTest::newRow("the next join takes tile 2 at position 4") << "+1 +2 +3 +4 -2 +5"
                                                              << "0:4242@0 1:201@1 2:205@4 3:203@2 4:204@3"
                                                              << "201 203 204 205";
    // When S1 leaves, S2 moves up to place 1. S1 then returns to the free tile 1, but at place 2
    // and at the end of the member table.
    QTest::newRow("leaving and coming back") << "+1 +2 -1 +1"
                                             << "0:4242@0 1:201@2 2:202@1"
                                             << "202 201";
    QTest::newRow("an unknown user leaves: the seats re-packed all the same") << "+1 +2 -?"
                                                                              << "0:4242@0 1:201@1 2:202@2"
                                                                              << "201 202";
    QTest::newRow("the teacher leaves: nobody is freed") << "+1 +2 -T"
                                                         << "0:4242@0 1:201@1 2:202@2"
                                                         << "201 202";
    QString full;
    QString ids;
    QString steps;
    // Sixteen joins give sixteen ids for the table but only fifteen seat entries, because the own
    // student holds tile 0.
    for (int i = 1; i <= 16; ++i) {
        steps += QStringLiteral("+%1 ").arg(i);
        ids += QStringLiteral("%1 ").arg(200 + i);
        if (i <= 15)
            full += QStringLiteral(" %1:%2@%1").arg(i).arg(200 + i);
    }
    // The sixteenth other student has no seat, but is a member.
    QTest::newRow("a seventeenth student")
        << steps.trimmed() << QStringLiteral("0:4242@0") + full << ids.trimmed();
    // One leaves: the seats re-pack onto positions 0 to 14, and the student without a seat takes
    // the freed tile at position 15.
    QString repacked = QStringLiteral("0:4242@0 1:201@1 2:202@2 3:216@15");
    // With tile 3 freed, the students on tiles 4 to 15 move up one place, to 3 to 14. That leaves
    // place 15 for RTC id 216 on tile 3.
    for (int tile = 4; tile <= 15; ++tile)
        repacked += QStringLiteral(" %1:%2@%3").arg(tile).arg(200 + tile).arg(tile - 1);
    // The step text still ends in a space, so "-3 +16" adds two separate steps. S16 is already a
    // member when joining again, so 216 keeps its position at the end of the table and only 203
    // drops out of the ids.
    QTest::newRow("the seventeenth is seated once one leaves")
        << steps + QStringLiteral("-3 +16") << repacked << ids.remove(QStringLiteral("203 ")).trimmed();
}

void TestSixteenState::joinsAndLeaves()
{
    QFETCH(QString, steps);
    QFETCH(QString, seats);
    QFETCH(QString, members);

    StateSixteen room;
    enter(&room);
    // An empty list is still an array, so it enters the own student in the table. The member check
    // at the end relies on this when it puts 4242 in front.
    room.room_member(QStringLiteral("[]"));
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Cuts off the sign and leaves "5", "T" or "?". The sign is looked at first, so the letter
        // forms mean something only behind a minus.
        const QString who = step.mid(1);
        if (step.startsWith(QLatin1Char('+')))
            room.join(who.toInt());
        else if (who == QLatin1String("T"))
            room.member_offline(QStringLiteral("T%1").arg(kTeacherUserId));
        else if (who == QLatin1String("?"))
            room.member_offline(QStringLiteral("31337"));
        else
            room.leave(who.toInt());
    }
    QCOMPARE(room.seats(), seats);
    QCOMPARE(room.memberIds(), QStringLiteral("4242 ") + members);
    room.close();
}

void TestSixteenState::seatNames()
{
    StateSixteen room;
    enter(&room);
    room.room_member(QStringLiteral("[]"));
    // S2 joins before S1 so that tile order and student number differ: tile 1 holds S2 and tile 2
    // holds S1.
    room.join(2);
    room.join(1);
    room.member_join(QStringLiteral("103"), QStringLiteral(" Name"), QStringLiteral("203"),
                     QStringLiteral("STUDENT"));
    // The number in front of a name is the position in the roster counted from 1: Mia is first,
    // and user id 102 is fifth, which gives "5 S2".
    QCOMPARE(room.seat(0)->name(), QStringLiteral("1 Mia"));
    QCOMPARE(room.seat(1)->name(), QStringLiteral("5 S2"));
    // A student who is not in the roster gets no number, but the separating space stays. A name
    // that itself begins with a space therefore shows two.
    QCOMPARE(room.seat(2)->name(), QStringLiteral(" S1"));
    QCOMPARE(room.seat(3)->name(), QStringLiteral("  Name"));
    // A role that is neither seats nobody.
    room.member_join(QStringLiteral("104"), QStringLiteral("P"), QStringLiteral("204"),
                     QStringLiteral("PARENT"));
    // The PARENT leaves the seats as they were: no entry for 204 appears on the free tile 4.
    QCOMPARE(room.seats(), QStringLiteral("0:4242@0 1:202@1 2:201@2 3:203@3"));
    room.close();
}

void TestSixteenState::rejoinKeepsTheSeat()
{
    StateSixteen room;
    enter(&room);
    room.room_member(studentList(1, 3));
    // The stars serve as a mark on the tile: they must still be there after the second join, so
    // the tile may not be reset for someone who is already seated.
    room.seat(2)->setStarCount(4);
    engine()->clearCallLog();
    clearRequests();
    room.join(2);
    QCOMPARE(room.seats(), QStringLiteral("0:4242@0 1:201@1 2:202@2 3:203@3"));
    QCOMPARE(room.memberIds(), QStringLiteral("4242 201 202 203"));
    // Arriving again must not turn off a video that was dealt with when the student was first
    // seated.
    QCOMPARE(mutedVideo(), QStringList());
    QCOMPARE(room.seat(2)->starCount(), 4);
    // The stars and head pictures are still asked for again, as they are after a member list.
    QTRY_COMPARE(requests(), (QStringList{QStringLiteral("starcount/1"), QStringLiteral("header/n")}));

    // A student on the board who arrives again stays on the board.
    QWidget *board = room.boardArea()->currentBoard();
    // Puts the tile on the board by hand. setParent() hides a widget, so show() has to follow, and
    // the position is set after the change of parent because it counts from the new one.
    room.seat(3)->setParent(board);
    room.seat(3)->setOnStage(true);
    room.seat(3)->move(40, 40);
    room.seat(3)->show();
    room.join(3);
    // Parent and position are both checked, since either one changing would mean the second join
    // had sent the tile back to its seat.
    QCOMPARE(room.seat(3)->parentWidget(), board);
    QCOMPARE(room.seat(3)->pos(), QPoint(40, 40));
    room.close();
}

void TestSixteenState::teacherLeavesAndComesBack()
{
    StateSixteen room;
    enter(&room);
    room.room_member(studentList(1, 4));
    QWidget *board = room.boardArea()->currentBoard();
    // The teacher had the pen given, seat 2 on the board with its audio, seat 3 on the stage.
    room.setPenEnabled(true);
    room.teacherVideo()->setVideoVisible(true);
    room.seat(2)->setParent(board);
    room.seat(2)->setOnStage(true);
    room.seat(2)->setAudioOpen(true);
    room.seat(2)->move(50, 50);
    room.seat(2)->show();
    // Names 203 as the student on the stage directly, without a message, so that clearing the
    // stage has something to undo.
    room.m_uStageUid = 203;
    room.stageVideo()->setParent(board);
    room.stageVideo()->show();
    room.ownVideo()->setParent(board);
    room.ownVideo()->setVoiceBadgeVisible(true);
    // Emptied only after the preparation, so the counts below cover nothing but the calls made
    // when the teacher leaves.
    engine()->clearCallLog();

    room.member_offline(QStringLiteral("T%1").arg(kTeacherUserId));
    // Everything the teacher had granted must be withdrawn: the pen button, the undo button and
    // drawing on the board itself.
    QVERIFY(!room.penButton()->isEnabled());
    QVERIFY(!room.undoButton()->isEnabled());
    QVERIFY(!room.boardArea()->board()->drawEnabled());
    // Exactly one call may switch the own microphone, and it has to mute it.
    QCOMPARE(engineCallsWith(QStringLiteral("rtc.audio.mute_me")).size(), 1);
    QVERIFY(engineCallsWith(QStringLiteral("rtc.audio.mute_me")).first().contains(QStringLiteral(":true")));
    QCOMPARE(room.seat(2)->parentWidget(), room.seatArea());
    QVERIFY(!room.seat(2)->isOnStage());
    QVERIFY(!room.seat(2)->isAudioOpen());
    // No "*" behind tile 2 means it stands at its home again and was not merely given back its old
    // parent.
    QCOMPARE(room.seats(), QStringLiteral("0:4242@0 1:201@1 2:202@2 3:203@3 4:204@4"));
    QCOMPARE(room.ownVideo()->parentWidget(),
             room.findChild<QWidget *>(QStringLiteral("ChatRoomSixTeen_OwnPanel")));
    QVERIFY(room.stageVideo()->isHidden());
    QCOMPARE(room.m_uStageUid, RoomIds::None);
    // 203 leaves the stage tile, and its remote video has to be set up again exactly once.
    QCOMPARE(engineCallsWith(QStringLiteral("setupRemoteVideo(203")).size(), 1);
    // isHidden() reports whether the widget itself was hidden, whatever its parents do, which
    // makes it the right question for a child looked up by name.
    QVERIFY(room.teacherVideo()->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden());

    // The teacher back: the seats stay, the pen waits for the teacher.
    room.member_join(QString::number(kTeacherUserId), QStringLiteral("Ms Lee"), QString::number(kTeacherId),
                     QStringLiteral("TEACHER"));
    // The teacher coming back neither takes a tile nor enters the member table, and the students
    // keep their places.
    QCOMPARE(room.seats(), QStringLiteral("0:4242@0 1:201@1 2:202@2 3:203@3 4:204@4"));
    QCOMPARE(room.memberIds(), QStringLiteral("4242 201 202 203 204"));
    QVERIFY(!room.penButton()->isEnabled());
    room.close();
}

void TestSixteenState::teacherJoinEndsEveryActivity()
{
    StateSixteen room;
    enter(&room);
    room.room_member(studentList(1, 2));
    QWidget *board = room.boardArea()->currentBoard();
    // The activities are created by hand and given a parent, since only their removal is of
    // interest here. The ones held by pointer must be deleted, while the three web pages belong to
    // the room and are only hidden.
    room.m_pOptionWidget = new OptionWidget(100, 100, room.seatArea());
    room.m_pOptionWidget->show();
    // A countdown at its end: its card stays, the notice shows.
    room.m_pTinyTimerWidget = new TinyTimerWidget(&room);
    room.m_pTinyTimerWidget->show();
    room.tiny_timer_out();
    room.m_pAnswerMask = new QWidget(board);
    // The mask is the parent of the page on it, so deleting the mask deletes the page too. Both
    // pointers are checked afterwards, because neither may be left pointing at a deleted widget.
    room.m_pAnswerHintPage = new AnswerHintPage(room.m_pAnswerMask);
    room.m_pAnswerMask->show();
    room.m_pRankingMask = new QWidget(board);
    room.m_pRankingList = new GeneralListWidget(0, {}, room.m_pRankingMask);
    room.m_pRankingMask->show();
    // One recorded answer, so that the emptied list at the end is a change and not simply the
    // starting state.
    room.m_listAnswers.append(AnswerRecord{3, QStringLiteral("Q"), 1, QStringLiteral("A"), 2});
    for (WebViewWidget *page : {room.gamePage(), room.lotteryPage(), room.answerPage()}) {
        page->setParent(board);
        page->show();
    }

    room.member_join(QString::number(kTeacherUserId), QStringLiteral("Ms Lee"), QString::number(kTeacherId),
                     QStringLiteral("TEACHER"));
    // Widgets removed with deleteLater() still exist until the event loop has run, so the lookup
    // of the countdown label by name has to wait for this.
    settle();
    QVERIFY(!room.m_pOptionWidget);
    QVERIFY(!room.m_pTinyTimerWidget);
    QVERIFY(!room.findChild<QLabel *>(QStringLiteral("ChatRoomOne_CountdownLabel")));
    QVERIFY(!room.m_pAnswerHintPage && !room.m_pAnswerMask);
    QVERIFY(!room.m_pRankingList && !room.m_pRankingMask);
    QVERIFY(room.m_listAnswers.isEmpty());
    for (WebViewWidget *page : {room.gamePage(), room.lotteryPage(), room.answerPage()})
        QVERIFY(page->isHidden());
    // Nobody is seated for the teacher.
    QCOMPARE(room.seats(), QStringLiteral("0:4242@0 1:201@1 2:202@2"));
    room.close();
}

// --- the room info -----------------------------------------------------------------------------

void TestSixteenState::roomInfo_data()
{
    QTest::addColumn<QString>("text");
    // "board" or "courseware" (with the courseware board's mode), "none" untouched.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("document"); // the document loaded; "" none
    QTest::addColumn<QStringList>("asked");

    // The strokes of the plain board are asked for under the key "board" with the kind "n".
    const QStringList board{QStringLiteral("board/n")};
    QTest::newRow("board") << R"({"currentpage":"board"})"
                           << "board"
                           << "" << board;
    // The page name is compared with its case: "Board" shows nothing and asks for nothing.
    QTest::newRow("Board is no board") << R"({"currentpage":"Board"})"
                                       << "none"
                                       << "" << QStringList();
    // The courseware page comes up on its name alone. With no content there is neither a document
    // to load nor a page whose strokes could be asked for.
    QTest::newRow("courseware without content") << R"({"currentpage":"ppt"})"
                                                << "courseware ppt"
                                                << "" << QStringList();
    // The mode is the part before the colon, so "ppt:3" gives "ppt". Nothing is asked for yet,
    // because the strokes wait until the document reports itself loaded.
    QTest::newRow("courseware with its document")
        << R"({"currentpage":"ppt:3","content":{"docId":"doc7","page_num":3,"page_count":9}})"
        << "courseware ppt"
        << "doc7" << QStringList();
    // No document loads, so none reports itself loaded: the board turns to the teacher's page at
    // once, with its strokes.
    QTest::newRow("document id leaving its folder")
        << R"({"currentpage":"ppt","content":{"docId":"..","page_num":3}})"
        << "courseware ppt"
        << "" << QStringList{QStringLiteral("ppt:3/n")};
    // The raw literal holds four backslashes at each spot. Turning pairs into single ones leaves
    // two, which JSON reads as one, so the id becomes a\..\b and is refused as a folder name.
    QTest::newRow("document id with backslashes")
        << R"({"currentpage":"ppt","content":{"docId":"a\\\\..\\\\b","page_num":3}})"
        << "courseware ppt"
        << "" << QStringList{QStringLiteral("ppt:3/n")};
    // The fetched text's backslash pairs are single ones: "\u00e9" is the escape of é.
    QTest::newRow("backslash pairs") << R"({"currentpage":"ppt","content":{"docId":"d\\u00e9","page_num":2}})"
                                     << "courseware ppt" << QString::fromUtf8("dé") << QStringList();
    // Text that parses but is no object leaves the page alone, yet still asks for the board's
    // strokes. Text that does not parse, as in the next row, asks for nothing.
    QTest::newRow("an array asks for the board") << "[]"
                                                 << "none"
                                                 << "" << board;
    QTest::newRow("broken JSON") << R"({"currentpage":)"
                                 << "none"
                                 << "" << QStringList();
}

void TestSixteenState::roomInfo()
{
    QFETCH(QString, text);
    QFETCH(QString, page);
    QFETCH(QString, document);
    QFETCH(QStringList, asked);

    StateSixteen room;
    enter(&room);
    BoardArea *area = room.boardArea();
    clearRequests();
    room.fetched(QStringLiteral("classroominfo"), text);
    // Rows that expect no request would pass at once if checked immediately. This gives an
    // unwanted load or frame time to show itself first.
    QTest::qWait(50);

    // Stays "none" unless the courseware page is on top or the plain board has been given the mode
    // "board". Looking at the stack alone would not tell a board that was asked for from the one
    // the window starts with.
    QString shown = QStringLiteral("none");
    if (area->stack()->currentIndex() == BoardArea::CoursewarePage) {
        QVERIFY(area->overlayBoard()->isVisible());
        shown = QStringLiteral("courseware %1").arg(area->overlayBoard()->boardMode());
    } else if (area->board()->boardMode() == QLatin1String("board")) {
        QVERIFY(area->overlayBoard()->isHidden());
        shown = QStringLiteral("board");
    }
    QCOMPARE(shown, page);
    QCOMPARE(room.m_strDocId, document);
    // The requested address is set as soon as a load is started, so the check does not depend on
    // the document existing or having finished loading.
    const QUrl requested = area->coursewareView()->page()->requestedUrl();
    if (document.isEmpty()) {
        QVERIFY2(requested.isEmpty() || requested == QUrl(QStringLiteral("about:blank")),
                 qPrintable(requested.toString()));
    } else {
        QVERIFY(requested.isLocalFile());
        QVERIFY2(requested.toLocalFile().endsWith(QStringLiteral("/PPT/") + document +
                                                  QStringLiteral("/playIndex.html")),
                 qPrintable(requested.toString()));
    }
    QTRY_COMPARE(requests(), asked);

    // A live room info that is no object does nothing, nor asks for anything.
    clearRequests();
    // Differs from the fetched case, where an array still asks for the board.
    room.live(QStringLiteral("classroominfo"), QStringLiteral("[]"));
    // To show that nothing was sent, anything on its way must have arrived first; otherwise the
    // empty list would prove nothing.
    QVERIFY(connectionSettled(m_server));
    QCOMPARE(requests(), QStringList());
    room.close();
}

// A live room info follows the teacher's page: the same document turns to the page and step and
// puts the activities aside, another loads and waits for the page's report.
void TestSixteenState::liveRoomInfo()
{
    // A courseware player of doc7 that keeps the slide jumps it is given.
    const QString folder = QDir(LocalWebApp::configDir()).filePath(QStringLiteral("PPT/doc7"));
    QVERIFY(QDir().mkpath(folder));
    QFile player(QDir(folder).filePath(QStringLiteral("playIndex.html")));
    QVERIFY(player.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The page offers the jumpSlide function the room calls and notes each call as "page,step". It
    // never reports itself loaded, so the test makes that report by hand.
    player.write("<!DOCTYPE html><html><body><script>window.__jumps = [];"
                 "window.clientEventMap = {jumpSlide: function (page, step) {"
                 " window.__jumps.push(page + ',' + step); }};</script></body></html>");
    player.close();
    const auto lastJump = [](QWebEngineView *view) {
        // JavaScript results arrive later through a callback. The shared pointer keeps the
        // variable alive if the wait times out and the callback runs after this function has
        // returned, when a local variable would be gone.
        auto result = std::make_shared<QVariant>();
        view->page()->runJavaScript(QStringLiteral("(window.__jumps || []).join(' ')"),
                                    [result](const QVariant &value) { *result = value; });
        (void)QTest::qWaitFor([&result] { return result->isValid(); }, TestWait);
        // Takes the last jump from text such as "2,0 4,2". It is empty when no jump was noted or
        // no answer came, and QTRY_COMPARE then asks again.
        return result->toString().section(QLatin1Char(' '), -1);
    };

    StateSixteen room;
    enter(&room);
    BoardArea *area = room.boardArea();
    QWebEngineView *view = area->coursewareView();
    // Created before the document is requested, so the end of the load cannot be missed.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    room.fetched(QStringLiteral("classroominfo"),
                 QStringLiteral(R"({"currentpage":"ppt","content":{"docId":"doc7","page_num":2}})"));
    QCOMPARE(room.m_strDocId, QStringLiteral("doc7"));
    const QUrl first = view->page()->requestedUrl();
    // The script must be in place before the room is told the page is loaded, or the jump would
    // find no function to call. The long limit leaves time for the web engine to start.
    QVERIFY(loaded.wait(20000));

    // The page reports itself loaded: the board over it turns to the teacher's page.
    room.ppt_data_info(QStringLiteral(R"({"isLoaded":true})"));
    QCOMPARE(area->overlayBoard()->currentPage(), 2);
    QCOMPARE(area->overlayBoard()->boardMode(), QStringLiteral("ppt"));
    // The room info gave page 2 and no step, and the missing step counts as 0.
    QTRY_COMPARE(lastJump(view), QStringLiteral("2,0"));

    // Pop-ups that a page turn closes.
    QWidget *board = area->currentBoard();
    room.m_pRankingMask = new QWidget(board);
    room.m_pRankingList = new GeneralListWidget(0, {}, room.m_pRankingMask);
    room.m_pHelpWidget = new HelpWidget(&room);
    for (WebViewWidget *page : {room.gamePage(), room.lotteryPage(), room.answerPage()}) {
        page->setParent(board);
        page->show();
    }
    room.live(
        QStringLiteral("classroominfo"),
        QStringLiteral(R"({"currentpage":"ppt","content":{"docId":"doc7","page_num":4,"step_num":2}})"));
    settle();
    // The same address as before shows that turning a page within a document does not send the
    // view elsewhere.
    QCOMPARE(view->page()->requestedUrl(), first);
    QCOMPARE(room.m_iPageNum, 4);
    QCOMPARE(room.m_iStepNum, 2);
    // The player turns to the teacher's page and step.
    QTRY_COMPARE(lastJump(view), QStringLiteral("4,2"));
    // The board over the slides has to turn along with the player, or strokes would appear over
    // the wrong slide.
    QCOMPARE(area->overlayBoard()->currentPage(), 4);
    QVERIFY(!room.m_pRankingList && !room.m_pRankingMask);
    QVERIFY(!room.m_pHelpWidget);
    for (WebViewWidget *page : {room.gamePage(), room.lotteryPage(), room.answerPage()})
        QVERIFY(page->isHidden());

    // Another document only loads; its page turns once it reports itself loaded.
    room.m_pHelpWidget = new HelpWidget(&room);
    // Only doc7 was written to disk above. That is enough, as just the requested address is
    // checked for doc8 and the loaded report is again made by hand.
    room.live(
        QStringLiteral("classroominfo"),
        QStringLiteral(R"({"currentpage":"ppt","content":{"docId":"doc8","page_num":6,"step_num":1}})"));
    QCOMPARE(room.m_strDocId, QStringLiteral("doc8"));
    QVERIFY(view->page()->requestedUrl().toLocalFile().endsWith(QStringLiteral("/PPT/doc8/playIndex.html")));
    // Until the new document reports itself loaded, the board stays on page 4 and the help window
    // stays open. Switching documents alone closes nothing.
    QCOMPARE(area->overlayBoard()->currentPage(), 4);
    QVERIFY(room.m_pHelpWidget);
    room.ppt_data_info(QStringLiteral(R"({"isLoaded":true})"));
    QCOMPARE(area->overlayBoard()->currentPage(), 6);

    // A document id that names no folder loads nothing; the board turns to the page at once.
    clearRequests();
    room.live(QStringLiteral("classroominfo"),
              QStringLiteral(R"({"currentpage":"ppt","content":{"docId":"../x","page_num":7}})"));
    // The refused id does not replace doc8 as the current document, yet page 7 is still followed
    // and its strokes are asked for, as there is no load to wait for.
    QCOMPARE(room.m_strDocId, QStringLiteral("doc8"));
    QCOMPARE(area->overlayBoard()->currentPage(), 7);
    QTRY_COMPARE(requests(), QStringList{QStringLiteral("ppt:7/n")});

    // The whiteboard, live: its strokes are asked for.
    clearRequests();
    room.live(QStringLiteral("classroominfo"), QStringLiteral(R"({"currentpage":"board"})"));
    QCOMPARE(area->stack()->currentIndex(), BoardArea::BoardPage);
    QVERIFY(area->overlayBoard()->isHidden());
    QTRY_COMPARE(requests(), QStringList{QStringLiteral("board/n")});
    // A loaded report that is none changes nothing.
    room.ppt_data_info(QStringLiteral(R"({"isLoaded":false})"));
    // Page 7 stays although the plain board is now in front: a report with isLoaded false must not
    // turn the hidden courseware board.
    QCOMPARE(area->overlayBoard()->currentPage(), 7);
    room.close();
}

// --- key routing ---------------------------------------------------------------------------------

void TestSixteenState::keyRouting_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QString>("text");
    // Items on the plain board, on the courseware board, and the ranking theme.
    QTest::addColumn<QString>("expected");

    // A fetched page is an array whose elements are strings, each holding one stroke as JSON text
    // of its own. That is why the stroke goes in as a string and not as a nested object.
    const QString page = QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromUtf8(kStroke)}).toJson());
    const QString stroke = QString::fromUtf8(kStroke);
    // The theme is set to 5 before the key arrives, so "theme 5" in a row means it was left alone.
    QTest::newRow("board page fetched") << "board" << true << page << "plain 1, courseware 0, theme 5";
    QTest::newRow("board stroke live") << "board" << false << stroke << "plain 1, courseware 0, theme 5";
    QTest::newRow("courseware page fetched") << "ppt:2" << true << page << "plain 0, courseware 1, theme 5";
    QTest::newRow("courseware stroke live") << "ppt:2" << false << stroke << "plain 0, courseware 1, theme 5";
    // Every key test runs here: a key with both words reaches both boards, and each keeps the page
    // under the number after its ":" ("board" is no number: page 0).
    QTest::newRow("both words fetched: both boards")
        << "ppt:board" << true << page << "plain 1, courseware 1, theme 5";
    QTest::newRow("both words live: both boards")
        << "ppt:board" << false << stroke << "plain 1, courseware 1, theme 5";
    // When fetched, it is enough that the key contains "theme".
    QTest::newRow("theme inside a longer key, fetched") << "classtheme2" << true << R"({"currentindex":2})"
                                                        << "plain 0, courseware 0, theme 2";
    // Live, the same longer key has no effect; only the row with the plain key "theme" changes the
    // value.
    QTest::newRow("theme inside a longer key, live") << "classtheme2" << false << R"({"currentindex":2})"
                                                     << "plain 0, courseware 0, theme 5";
    QTest::newRow("theme live") << "theme" << false << R"({"currentindex":3})"
                                << "plain 0, courseware 0, theme 3";
    // Empty text sets the theme back to 0, while text that does not parse, in the next row, keeps
    // the old value.
    QTest::newRow("theme of empty text") << "theme" << true << ""
                                         << "plain 0, courseware 0, theme 0";
    QTest::newRow("theme that does not parse") << "theme" << true << "{x"
                                               << "plain 0, courseware 0, theme 5";
    // The text is a valid page of strokes, so only the unknown key can be what keeps it off both
    // boards.
    QTest::newRow("unknown key") << "likecount" << true << page << "plain 0, courseware 0, theme 5";
}

void TestSixteenState::keyRouting()
{
    QFETCH(QString, key);
    QFETCH(bool, fetched);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    StateSixteen room;
    enter(&room);
    // A value none of the rows sends, which lets an untouched theme be told from one that was set.
    room.m_iRankingTheme = 5;
    // No room info has been received in this test, so both boards are given their modes by hand.
    room.boardArea()->overlayBoard()->setBoardMode(QStringLiteral("ppt"));
    room.boardArea()->board()->setBoardMode(QStringLiteral("board"));
    if (fetched)
        room.fetched(key, text);
    else
        room.live(key, text);
    QCOMPARE(QStringLiteral("plain %1, courseware %2, theme %3")
                 .arg(items(room.boardArea()->board()))
                 .arg(items(room.boardArea()->overlayBoard()))
                 .arg(room.m_iRankingTheme),
             expected);
    room.close();
}

// --- the break ---------------------------------------------------------------------------------

void TestSixteenState::restOrders_data()
{
    // Each step: "f" fetched or "l" live, then the rest value ("t", "f", "x" for no boolean).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("popup");
    // The video is the counterpart of the pop-up: in each row exactly one of the two is shown at
    // the end.
    QTest::addColumn<bool>("teacherVideo");

    QTest::newRow("break") << "ft" << true << false;
    QTest::newRow("break ends") << "ft lf" << false << true;
    // A second break while one is running must not put another pop-up on top of the first.
    QTest::newRow("two breaks: one pop-up") << "ft lt" << true << false;
    QTest::newRow("two breaks, then the end") << "ft lt lf" << false << true;
    // An end that has no break before it closes nothing, but still leaves the teacher's video
    // shown.
    QTest::newRow("an end without a break") << "lf" << false << true;
    QTest::newRow("rest that is no boolean ends it") << "lt lx" << false << true;
}

void TestSixteenState::restOrders()
{
    QFETCH(QString, steps);
    QFETCH(bool, popup);
    QFETCH(bool, teacherVideo);

    StateSixteen room;
    enter(&room);
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        // The pen is given back before every step, so each single message has to withdraw it and
        // not only the first.
        room.setPenEnabled(true);
        // "x" becomes the JSON string "yes", a value that is no boolean. The step "lx" thus sends
        // {"rest":"yes"} live.
        const QString value = step.at(1) == QLatin1Char('t')   ? QStringLiteral("true")
                              : step.at(1) == QLatin1Char('f') ? QStringLiteral("false")
                                                               : QStringLiteral("\"yes\"");
        const QString text = QStringLiteral(R"({"rest":%1})").arg(value);
        if (step.at(0) == QLatin1Char('f'))
            room.fetched(QStringLiteral("classroominfo"), text);
        else
            room.live(QStringLiteral("classroominfo"), text);
        // Any break news withdraws the pen.
        QVERIFY(!room.penButton()->isEnabled());
    }
    settle();
    // The search goes through the whole window, so a second pop-up would be found even if the
    // room's own pointer no longer referred to it.
    const QList<RestWgt *> shown = room.findChildren<RestWgt *>();
    QCOMPARE(shown.size(), popup ? 1 : 0);
    QCOMPARE(bool(room.m_pRestWgt), popup);
    // Over the board shown, of the board area's size (the board less 20 pixels each way).
    if (popup) {
        // QCOMPARE wants the same type on both sides, hence the cast to QWidget.
        QCOMPARE(room.m_pRestWgt->parentWidget(), static_cast<QWidget *>(room.boardArea()->currentBoard()));
        QCOMPARE(room.m_pRestWgt->geometry(),
                 QRect(QPoint(0, 0), DesignBoard::sixteenSeatRoom() - QSize(20, 20)));
    }
    QCOMPARE(!room.teacherVideo()->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden(),
             teacherVideo);
    room.close();
}

void TestSixteenState::outTest()
{
    StateSixteen room;
    enter(&room);
    // Sent first so that a room which shows the button for any readable text would be caught.
    room.fetched(QStringLiteral("out_test"), QStringLiteral(R"({"status":false})"));
    QVERIFY(room.outTestButton()->isHidden());
    room.fetched(QStringLiteral("out_test"), QStringLiteral(R"({"status":true})"));
    QVERIFY(room.outTestButton()->isVisible());
    // False leaves it shown; live values and broken texts are not read.
    room.fetched(QStringLiteral("out_test"), QStringLiteral(R"({"status":false})"));
    room.fetched(QStringLiteral("out_test"), QStringLiteral("{"));
    QVERIFY(room.outTestButton()->isVisible());
    room.close();

    // A new window is needed, because in the first one the button is already shown and stays so.
    StateSixteen other;
    enter(&other);
    other.live(QStringLiteral("out_test"), QStringLiteral(R"({"status":true})"));
    QVERIFY(other.outTestButton()->isHidden());
    other.close();
}

// --- stars ---------------------------------------------------------------------------------------

void TestSixteenState::stars()
{
    StateSixteen room;
    enter(&room);
    room.room_member(studentList(1, 12));
    // Fetched: each count on the seat of that student; the own one on the tile and the strip.
    room.fetched(QStringLiteral("starcount"), QStringLiteral(R"({"207":5,"212":3,"4242":4,"x":9})"));
    QCOMPARE(room.seat(7)->starCount(), 5);
    QCOMPARE(room.seat(12)->starCount(), 3);
    QCOMPARE(room.seat(0)->starCount(), 4);
    QCOMPARE(room.ownVideo()->starCount(), 4);
    QCOMPARE(room.rewardStripSize(), 2);

    // Two students leave: the one on tile 9 now sits on position 7. Its live count still finds it,
    // and so does that of the last seated student (tile 12, position 10 of a table of 11).
    room.leave(2);
    room.leave(5);
    QCOMPARE(room.seat(9)->homePosition(), room.metrics().seatPlace[7]);
    room.live(QStringLiteral("starcount"), QStringLiteral(R"({"209":6,"212":8})"));
    QCOMPARE(room.seat(9)->starCount(), 6);
    QCOMPARE(room.seat(12)->starCount(), 8);

    // The stage tile shows the count of the student it shows.
    room.m_uStageUid = 211;
    room.live(QStringLiteral("starcount"), QStringLiteral(R"({"211":2})"));
    QCOMPARE(room.stageVideo()->starCount(), 2);
    QCOMPARE(room.seat(11)->starCount(), 2);
    room.m_uStageUid = RoomIds::None;
    room.close();
}

// --- head pictures -------------------------------------------------------------------------------

void TestSixteenState::headerAndPicker()
{
    StateSixteen room;
    enter(&room);
    room.room_member(studentList(1, 2));
    // Both values are strings. A live update carries one such entry as it is; a fetched list holds
    // the entries as strings in an array, like the strokes of a page.
    const auto entry = [](int uid, int icon) {
        return QStringLiteral(R"({"uid":"%1","icon":"%2"})").arg(uid).arg(icon);
    };

    // A list without the own picture offers the picker; each picture goes on its seat.
    room.fetched(QStringLiteral("header"),
                 QString::fromUtf8(QJsonDocument(QJsonArray{entry(201, 7)}).toJson(QJsonDocument::Compact)));
    QCOMPARE(room.seat(1)->avatarIndex(), 7);
    QVERIFY(room.headPicker()->isPickerOpen());
    HeadSelecteWidget *picker = room.headPicker()->picker();
    QVERIFY(picker->isVisible());
    // The picker is 598 by 507 pixels and centred in the window.
    QCOMPARE(picker->geometry(), QRect((room.width() - 598) / 2, (room.height() - 507) / 2, 598, 507));
    // A page the teacher shows afterwards comes up under it.
    room.fetched(QStringLiteral("classroominfo"), QStringLiteral(R"({"currentpage":"ppt"})"));
    // Qt draws sibling widgets in the order of the child list, so the last child lies on top. The
    // picker's backdrop has to be there even after the room has shown another page.
    QCOMPARE(room.children().last(), room.headPicker()->backdrop());

    // Head 13 chosen: sent as the student's entry, shown on the own seat; the picker goes although
    // it is emitting.
    clearRequests();
    // The buttons count from 0 and the heads from 1, so button 12 is head 13.
    picker->headButton(12)->click();
    picker->sureButton()->click();
    QVERIFY(!room.headPicker()->isPickerOpen());
    settle();
    QVERIFY(!room.findChild<HeadSelecteWidget *>());
    QCOMPARE(room.seat(0)->avatarIndex(), 13);
    QCOMPARE(room.ownIconIndex(), 13);
    QTRY_COMPARE(m_server.receivedOfType(SocketMsgType::UpdateShareContent).size(), 1);
    const SocketFrame sent = m_server.receivedOfType(SocketMsgType::UpdateShareContent).first();
    QCOMPARE(sent.entryText(0), QStringLiteral("header"));
    QCOMPARE(sent.entryText(1), QStringLiteral("n"));
    // The exact text can be compared because Qt writes the keys of a JSON object in sorted order,
    // "icon" before "uid". Both values go out as strings.
    QCOMPARE(sent.entryText(2), QStringLiteral(R"({"icon":"13","uid":"4242"})"));

    // Offered once in the window's life: an empty list later offers nothing.
    room.fetched(QStringLiteral("header"), QString());
    // An empty list lacks the own picture too, but the one offer of this window has been used up.
    QVERIFY(!room.headPicker()->isPickerOpen());

    // A live entry changes the seat, never the own number.
    room.live(QStringLiteral("header"), entry(202, 9));
    room.live(QStringLiteral("header"), entry(kOwnId, 3));
    // A picture number of 25 is not accepted, so the seat of 202 keeps picture 9 from the first
    // entry.
    room.live(QStringLiteral("header"), entry(202, 25));
    QCOMPARE(room.seat(2)->avatarIndex(), 9);
    QCOMPARE(room.seat(0)->avatarIndex(), 3);
    QCOMPARE(room.ownIconIndex(), 13);
    room.close();

    // A fresh window: the list holding the own picture keeps the number and offers nothing; an
    // empty list later offers nothing either.
    StateSixteen other;
    enter(&other);
    other.fetched(
        QStringLiteral("header"),
        QString::fromUtf8(QJsonDocument(QJsonArray{entry(kOwnId, 5)}).toJson(QJsonDocument::Compact)));
    // The list already holds a picture for the own id, so there is nothing to choose, and 5
    // becomes both the own number and the picture on tile 0.
    QVERIFY(!other.headPicker()->isPickerOpen());
    QCOMPARE(other.ownIconIndex(), 5);
    QCOMPARE(other.seat(0)->avatarIndex(), 5);
    other.fetched(QStringLiteral("header"), QString());
    QVERIFY(!other.headPicker()->isPickerOpen());
    other.close();

    // An empty list opens it once; the second empty list does not.
    StateSixteen third;
    enter(&third);
    third.fetched(QStringLiteral("header"), QString());
    QVERIFY(third.headPicker()->isPickerOpen());
    // Closed without choosing a head. The offer still counts as made, so the next empty list does
    // not bring the picker back.
    third.headPicker()->closePicker();
    third.fetched(QStringLiteral("header"), QString());
    QVERIFY(!third.headPicker()->isPickerOpen());
    third.close();
}

// Supplies main() with the application object that widgets need. The moc output is included below
// it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSixteenState)
#include "tst_sixteen_state.moc"
