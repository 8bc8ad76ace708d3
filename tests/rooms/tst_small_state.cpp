/*
 * Drives a real small-class window through the slots that message-server and RTC events reach, and
 * checks what the window then shows, sends and asks of the RTC engine. The process-wide singletons
 * are connected once to a local message server, a recording HTTP server and a simulated RTC
 * engine, and init() refills their class data and empties their logs before each row. A test then
 * builds a StateRoom, runs enter() on it and feeds it text through fetched(), live() or the member
 * slots. The state is read back as short strings such as seats() or awardRow(), so that one
 * comparison covers a whole group of widgets. Requests reach the server asynchronously, so a test
 * lets the connection settle before it clears the received frames or claims that none came.
 */
#include "ApiRecorder.h"
#include "DesignBoard.h"
#include "SentFrames.h"

#include "activities/RestWgt.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/VideoWidget.h"
#include "platform/rtc/SimRtcEngine.h"
#include "rooms/small/ChatRoomSix.h"
#include "tests/rooms/RoomProbe.h"
#include "tools/localservice/MessageServer.h"

#include <QHBoxLayout>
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

using agora::rtc::SimRtcEngine;

namespace {

// Each person has two different ids, an RTC id (4242, 9001) and a user id (5151, 77), so code that
// takes one for the other fails a test. Tiles, stars and teams go by the RTC id, joins and leaves
// by the user id.
const int kOwnId = 4242;
const int kOwnUserId = 5151;
const int kTeacherId = 9001;
const int kTeacherUserId = 77;

// The engine belongs to the application's singleton, so its call log runs on from one test to the
// next until clearCallLog() is called.
SimRtcEngine *engine()
{
    return SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
}

// Matches by substring and keeps the order of the log, so comparing the result with a list also
// checks the order of the calls and that there were no further ones.
QStringList engineCallsWith(const QString &part)
{
    QStringList out;
    for (const QString &line : engine()->callLog()) {
        if (line.contains(part))
            out << line;
    }
    return out;
}

void settle()
{
    // An object given to deleteLater() is still found by findChildren() until its DeferredDelete
    // event is delivered. The wait lets pending work run, and the next call delivers those events
    // explicitly.
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A member of a member list or a join, as the message server writes it.
QString member(int userId, const QString &name, int agoraId, const QString &role = QStringLiteral("STUDENT"))
{
    // Both ids are written as quoted strings; a member whose id is a bare number is expected to be
    // ignored (see memberLists_data). The name goes in unescaped, so it must hold no quote,
    // backslash or percent placeholder.
    return QStringLiteral(R"({"id":"%1","name":"%2","agoraId":"%3","role":["%4"]})")
        .arg(userId)
        .arg(name)
        .arg(agoraId)
        .arg(role);
}

// Students 1..n: user id 100 + i, RTC id 200 + i, name S<i>.
QString studentList(int count)
{
    // The members are joined without spaces, which tileOnTheBoardKeepsItsPlace() relies on when it
    // cuts the first one out by its exact text. A count of 0 gives "[]".
    QStringList members;
    for (int i = 1; i <= count; ++i)
        members << member(100 + i, QStringLiteral("S%1").arg(i), 200 + i);
    return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
}

// One complete draw message. It makes a single item on whichever board receives it, which is what
// the counts in keyRouting_data() rest on.
const char *kStroke = R"({"domain":"draw","command":"polygon","domain_id":1,"uid":"T9",)"
                      R"("content":{"points":[[0.1,0.1],[0.2,0.2]],"color":1,"width":0.0035}})";

// Sums over all pages, so a stroke that lands on an unexpected page of the board is still counted.
int items(const BoardView *board)
{
    int count = 0;
    for (const BoardPage &page : board->pages())
        count += page.size();
    return count;
}

} // namespace

// The window with its room state within reach.
class StateRoom : public RoomProbe<ChatRoomSix>
{
public:
    BoardArea *boardArea() const { return boardTools()->boardArea(); }
    // These references are bound while the object is constructed, after its base classes, so the
    // score bar must already exist when the ChatRoomSix constructor ends. Being references to the
    // pointers, they show a later change of the pointer too.
    QWidget *&m_pBluePart = scoreBar()->bluePart();
    QLabel *&m_pBlueScoreLabel = scoreBar()->blueScore();
    using ChatRoomSix::m_pPkOverlay;
    QWidget *&m_pRedPart = scoreBar()->redPart();
    QLabel *&m_pRedScoreLabel = scoreBar()->redScore();
    using ChatRoomSix::m_rectPkSlots;
    using ChatRoomSix::m_rectStudentHome;
    const MemberTable &members() const { return roomMembers()->members(); }
    using ChatRoomSix::ownVideo;
    using ChatRoomSix::receive_share_object_data;
    using ChatRoomSix::studentVideo;
    using ChatRoomSix::teacherVideo;
    using ChatRoomSix::update_share_object_data;
    using ChatRoomSix::user_join;

    // The two ways a text comes in: fetched() stands for the answer to a request, live() for a
    // change sent during the class. The window treats the same key and text differently in the two
    // cases, so the tests choose between them on purpose.
    void fetched(const QString &key, const QString &text) { receive_share_object_data(key, QString(), text); }
    void live(const QString &key, const QString &text)
    {
        // The sender is "T" and the teacher's user id, 77, the form in which member_offline() is
        // told of the teacher as well.
        update_share_object_data(QStringLiteral("T77"), key, QString(), text);
    }

    // Each student tile: free "-", else "<RTC id>@<position> <name>", position being the seat
    // position its home is; "*" when it stands elsewhere on screen.
    QString seats() const
    {
        QStringList out;
        for (int i = 0; i < SmallRoomMetrics::SeatCount; ++i) {
            VideoWidget *tile = studentVideo(i);
            if (!tile->isOccupied()) {
                // A free tile must be both hidden and without an RTC id. One that meets only half
                // of this prints "?" and fails the comparison, instead of passing for free.
                out << (tile->isHidden() && tile->uid() == VideoWidget::NoUid ? QStringLiteral("-")
                                                                              : QStringLiteral("?"));
                continue;
            }
            // Tile index and seat position are separate things: a tile keeps its index while its
            // home moves to another rectangle. The position is found by comparing the home with
            // the known seat rectangles, and -1 means that none matches.
            int position = -1;
            for (int p = 0; p < SmallRoomMetrics::SeatCount; ++p) {
                if (m_rectStudentHome[size_t(p)] == tile->homeGeometry())
                    position = p;
            }
            // The parent is checked too, because a tile moved onto a board could have the same
            // coordinates relative to that board and yet stand elsewhere on screen.
            const bool home = tile->parentWidget() == this && tile->geometry() == tile->homeGeometry();
            // Tile 1 with RTC id 202, at home on the second seat and named "3 S2", reads "202@1 3
            // S2". Trimming removes the blank that an empty name would leave at the end.
            out << QStringLiteral("%1@%2%3 %4")
                       .arg(tile->uid())
                       .arg(position)
                       .arg(home ? QString() : QStringLiteral("*"))
                       .arg(tile->name())
                       .trimmed();
            if (tile->isHidden())
                out.last() += QStringLiteral(" hidden");
        }
        return out.join(QStringLiteral(" | "));
    }

    // The award row's pictures: C "1v1" cup, K champion cup, D diamond, S star.
    QString awardRow() const
    {
        // Three diamond pictures share one letter, so a row of diamonds reads the same whichever
        // of them is used.
        static const QList<QPair<QChar, QString>> kinds = {
            {QLatin1Char('C'), QStringLiteral(":/Image/chatroom/1v1.png")},
            {QLatin1Char('K'), QStringLiteral(":/Image/chatroom/Reward_ChampionCup.png")},
            {QLatin1Char('D'), QStringLiteral(":/Image/chatroom/Reward_Diamond0.png")},
            {QLatin1Char('D'), QStringLiteral(":/Image/chatroom/Reward_Diamond1.png")},
            {QLatin1Char('D'), QStringLiteral(":/Image/chatroom/Reward_Diamond2.png")},
            {QLatin1Char('S'), QStringLiteral(":/Image/chatroom/Reward_Star.png")},
        };
        QString row;
        for (int i = 0; i < noticeLayout()->count(); ++i) {
            auto *label = qobject_cast<QLabel *>(noticeLayout()->itemAt(i)->widget());
            // Items of the layout that are no label or carry no picture are skipped, so spacers do
            // not count as awards.
            if (!label || !label->pixmap())
                continue;
            const QImage image = label->pixmap()->toImage();
            QChar kind = QLatin1Char('?');
            for (const auto &k : kinds) {
                // QImage's comparison also looks at the pixel format, and a picture may change
                // format on its way through a pixmap. The file is therefore converted to the shown
                // image's format first. A picture that matches no file stays "?".
                if (QImage(k.second).convertToFormat(image.format()) == image)
                    kind = k.first;
            }
            row += kind;
        }
        return row;
    }
};

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// the suffix _data. initTestCase() runs once at the start and init() before every row, so rows
// share the two servers and the singletons but not the window, which each test builds and closes
// itself.
class TestSmallState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roomInfo_data();
    void roomInfo();
    void keyRouting_data();
    void keyRouting();
    void restOrders_data();
    void restOrders();
    void memberLists_data();
    void memberLists();
    void joinsAndLeaves_data();
    void joinsAndLeaves();
    void tileOnTheBoardKeepsItsPlace();
    void teacherLeavesAndComesBack();
    void departedVideoLeavesItsTile();
    void teamsFollowTheArrivalAfter200ms();
    void awardRow_data();
    void awardRow();
    void starsOnTheTiles();
    void ratioAndScore_data();
    void ratioAndScore();
    void teams_data();
    void teams();

private:
    static void enter(StateRoom *room);
    // The frame-305 requests ("key/kind") since the last clear; with upTo, those among the first upTo
    // frames received.
    QStringList requests(int upTo = -1) const;
    // Both servers live as long as the test object, since the HTTP and socket singletons keep
    // pointing at them from one test to the next.
    ApiRecorder m_api;
    MessageServer m_server;
};

void TestSmallState::initTestCase()
{
    // Sends QStandardPaths to its test locations, so a run leaves the user's own files alone. It
    // has to come before anything asks for a path.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_api.listen());
    // The port is known only once the recorder listens, so the base address can be set only after
    // listen().
    HttpInterFace::instance()->setApiBase(m_api.baseUrl());
    AgoraRtcEngineInterface::instance()->initialize();
    QVERIFY(m_server.listen());
    SocketHandler *socket = SocketHandler::instance();
    // The spy must exist before the connection starts, or a quick login could signal before anyone
    // counts it.
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
    QTRY_COMPARE(connected.size(), 1);
}

void TestSmallState::init()
{
    // The class data is a singleton that the window both reads and writes, so every field a test
    // depends on is set afresh here, before the window is constructed.
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = kOwnId;
    data->user_id = kOwnUserId;
    data->name = QStringLiteral("Mia");
    data->class_id = 31;
    data->mode = 2;
    data->teacher = RoomUser{kTeacherId, kTeacherUserId, 0, QStringLiteral("Ms Lee")};
    // The roster numbers students by RTC id: S2 is third, S1 and S3 are missing.
    data->enterRoomUsers = {RoomUser{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")},
                            RoomUser{999, 1, 0, QStringLiteral("X")},
                            RoomUser{202, 102, 0, QStringLiteral("S2")}};
    // The window fills this list from member messages; without the clear, a row would start with
    // the members of the row before.
    data->users.clear();
    m_api.clear();
    // Settle first, then clear. Frames of the previous window that are still under way would
    // otherwise arrive after the clear and be counted for this row.
    QVERIFY(connectionSettled(m_server));
    m_server.clearReceived();
    engine()->clearCallLog();
}

void TestSmallState::enter(StateRoom *room)
{
    room->connectServiceSignals();
    room->joinChannel();
    room->initBoardState(8);
    // isVisible() is false for any child of a window that is not shown, so the checks on the
    // courseware board, the pop-up and the contest picture need the window on screen.
    room->show();
}

QStringList TestSmallState::requests(int upTo) const
{
    // The server keeps frames in the order they came, and so does this list. A negative upTo takes
    // them all, and one larger than the number received does no harm, because both bounds are
    // checked.
    QStringList out;
    const QVector<MessageServer::Received> &received = m_server.received();
    for (int i = 0; i < received.size() && (upTo < 0 || i < upTo); ++i) {
        const SocketFrame &frame = received.at(i).frame;
        // Entry 0 of the frame is the key and entry 1 the kind, so a request for the plain board's
        // strokes reads "board/n" and one for the stars "starcount/1".
        if (frame.type == qint16(SocketMsgType::GetShareContent))
            out << frame.entryText(0) + QLatin1Char('/') + frame.entryText(1);
    }
    return out;
}

// --- the room info -----------------------------------------------------------------------------

void TestSmallState::roomInfo_data()
{
    QTest::addColumn<QString>("text");
    // "board" or "courseware" (with the courseware board's mode and page), "none" untouched.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("document"); // the document loaded; "" none
    QTest::addColumn<QStringList>("asked");

    const QStringList board{QStringLiteral("board/n")};
    QTest::newRow("board") << R"({"currentpage":"board"})"
                           << "board"
                           << "" << board;
    // The page name is compared with its case, and a name that is not known neither turns a page
    // nor asks for strokes.
    QTest::newRow("Board is no board") << R"({"currentpage":"Board"})"
                                       << "none"
                                       << "" << QStringList();
    // Without a content object the courseware page still comes to the front, in mode "ppt" and at
    // page 0, but no strokes are requested because no page number is known.
    QTest::newRow("courseware without content") << R"({"currentpage":"ppt"})"
                                                << "courseware ppt 0"
                                                << "" << QStringList();
    QTest::newRow("content that is no object") << R"({"currentpage":"ppt","content":"doc7"})"
                                               << "courseware ppt 0"
                                               << "" << QStringList();
    // The mode is the part of currentpage before the colon. The page number comes from page_num:
    // the rows below write plain "ppt" with page_num 3 and still expect the request "ppt:3".
    QTest::newRow("courseware with its document")
        << R"({"currentpage":"ppt:3","content":{"docId":"doc7","page_num":3,"page_count":9}})"
        << "courseware ppt 3"
        << "doc7" << QStringList{QStringLiteral("ppt:3/n")};
    // No document loads; the board still turns to the teacher's page, with its strokes.
    QTest::newRow("document id leaving its folder")
        << R"({"currentpage":"ppt","content":{"docId":"..","page_num":3}})"
        << "courseware ppt 3"
        << "" << QStringList{QStringLiteral("ppt:3/n")};
    // Below the PPT folder, a/../../b would resolve to b beside that folder, so the id is refused
    // just as ".." is. The refusal covers docId alone; page_num still counts.
    QTest::newRow("document id with a folder")
        << R"({"currentpage":"ppt","content":{"docId":"a/../../b","page_num":3}})"
        << "courseware ppt 3"
        << "" << QStringList{QStringLiteral("ppt:3/n")};
    // The fetched text's backslash pairs are single ones: "\u00e9" is the escape of é.
    QTest::newRow("backslash pairs") << R"({"currentpage":"ppt","content":{"docId":"d\\u00e9","page_num":2}})"
                                     << "courseware ppt 2" << QString::fromUtf8("dé")
                                     << QStringList{QStringLiteral("ppt:2/n")};
    // An array parses as a JSON document but has no currentpage. The plain board's strokes are
    // requested while no page is turned, unlike broken or empty text, which does nothing at all.
    QTest::newRow("an array asks for the board") << "[]"
                                                 << "none"
                                                 << "" << board;
    QTest::newRow("empty text") << ""
                                << "none"
                                << "" << QStringList();
    QTest::newRow("broken JSON") << R"({"currentpage":)"
                                 << "none"
                                 << "" << QStringList();
    QTest::newRow("a bare string is no document") << R"("board")"
                                                  << "none"
                                                  << "" << QStringList();
}

void TestSmallState::roomInfo()
{
    QFETCH(QString, text);
    QFETCH(QString, page);
    QFETCH(QString, document);
    QFETCH(QStringList, asked);

    StateRoom room;
    enter(&room);
    BoardArea *area = room.boardArea();
    // Entering the room may send requests of its own. They must have arrived before the clear, or
    // they would show up among the ones compared below.
    QVERIFY(connectionSettled(m_server));
    m_server.clearReceived();
    room.fetched(QStringLiteral("classroominfo"), text);

    // A room info for the plain board and one without effect both leave the courseware page out of
    // sight, so the board's mode tells them apart: it is "board" only once a room info has set it.
    QString shown = QStringLiteral("none");
    if (area->stack()->currentIndex() == BoardArea::CoursewarePage) {
        QVERIFY(area->overlayBoard()->isVisible());
        shown = QStringLiteral("courseware %1 %2")
                    .arg(area->overlayBoard()->boardMode())
                    .arg(area->overlayBoard()->currentPage());
    } else if (area->board()->boardMode() == QLatin1String("board")) {
        QVERIFY(area->overlayBoard()->isHidden());
        shown = QStringLiteral("board");
    }
    QCOMPARE(shown, page);
    QCOMPARE(room.m_strDocId, document);
    const QUrl requested = area->coursewareView()->page()->requestedUrl();
    if (document.isEmpty()) {
        // A web view that was never given a document reports an empty address or about:blank, and
        // both count as no document loaded.
        QVERIFY2(requested.isEmpty() || requested == QUrl(QStringLiteral("about:blank")),
                 qPrintable(requested.toString()));
    } else {
        // The document id becomes the folder name: "doc7" must load a local file that ends in
        // /PPT/doc7/playIndex.html.
        QVERIFY(requested.isLocalFile());
        QVERIFY2(requested.toLocalFile().endsWith(QStringLiteral("/PPT/") + document +
                                                  QStringLiteral("/playIndex.html")),
                 qPrintable(requested.toString()));
    }
    // The request travels over the socket, so the comparison is repeated until it matches or the
    // time runs out.
    QTRY_COMPARE(requests(), asked);

    // A live room info changes no page: the room messages do that in a running class.
    m_server.clearReceived();
    const int index = area->stack()->currentIndex();
    room.live(QStringLiteral("classroominfo"),
              QStringLiteral(R"({"currentpage":"ppt","content":{"docId":"other"}})"));
    room.live(QStringLiteral("classroominfo"), QStringLiteral(R"({"currentpage":"board"})"));
    QCOMPARE(area->stack()->currentIndex(), index);
    QCOMPARE(room.m_strDocId, document);
    // An empty list proves something only when whatever was sent has arrived; without the
    // settling, this check would also pass while a request was still on its way.
    QVERIFY(connectionSettled(m_server));
    QCOMPARE(requests(), QStringList());
    room.close();
}

// --- key routing ---------------------------------------------------------------------------------

void TestSmallState::keyRouting_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QString>("text");
    // Items on the plain board, on the courseware board, and the ranking theme.
    QTest::addColumn<QString>("expected");

    // A fetched page is an array whose entries are strings, each holding one whole message as JSON
    // text. A live stroke is that message by itself.
    const QString page = QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromUtf8(kStroke)}).toJson());
    const QString stroke = QString::fromUtf8(kStroke);
    QTest::newRow("board page fetched") << "board" << true << page << "plain 1, courseware 0, theme 5";
    QTest::newRow("board stroke live") << "board" << false << stroke << "plain 1, courseware 0, theme 5";
    QTest::newRow("courseware page fetched") << "ppt:2" << true << page << "plain 0, courseware 1, theme 5";
    QTest::newRow("courseware stroke live") << "ppt:2" << false << stroke << "plain 0, courseware 1, theme 5";
    // A key holding both "ppt" and "board" goes to the courseware board alone, so the order in
    // which the window tests the two words matters. Two independent tests would draw the stroke
    // twice.
    QTest::newRow("both words fetched: courseware only")
        << "ppt:board" << true << page << "plain 0, courseware 1, theme 5";
    QTest::newRow("both words live: courseware only")
        << "ppt:board" << false << stroke << "plain 0, courseware 1, theme 5";
    // The key has to contain "theme", not equal it.
    QTest::newRow("theme inside a longer key") << "classtheme2" << true << R"({"currentindex":2})"
                                               << "plain 0, courseware 0, theme 2";
    QTest::newRow("theme of empty text") << "theme" << true << ""
                                         << "plain 0, courseware 0, theme 0";
    QTest::newRow("theme without index") << "theme" << true << "{}"
                                         << "plain 0, courseware 0, theme 0";
    // Text that does not parse leaves the theme at 5, whereas empty text and an object without
    // currentindex both set it to 0.
    QTest::newRow("theme that does not parse") << "theme" << true << "{x"
                                               << "plain 0, courseware 0, theme 5";
    QTest::newRow("theme live is not read") << "theme" << false << R"({"currentindex":2})"
                                            << "plain 0, courseware 0, theme 5";
    // The text is a valid page of strokes, so only the key can keep it off both boards.
    QTest::newRow("unknown key") << "likecount" << true << page << "plain 0, courseware 0, theme 5";
}

void TestSmallState::keyRouting()
{
    QFETCH(QString, key);
    QFETCH(bool, fetched);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    StateRoom room;
    enter(&room);
    // No row sends a 5, so a theme that still reads 5 was not touched, and one set to 0 can be
    // told from it.
    room.m_iRankingTheme = 5;
    // No room info is sent in this test, so the modes it would set are set by hand on both boards.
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

// --- the break --------------------------------------------------------------------------------

void TestSmallState::restOrders_data()
{
    // The first word picks the way in, fetched or live, and the rest is the JSON value of "rest".
    // "courseware" turns the page instead.
    QTest::addColumn<QStringList>("steps"); // "fetched true", "live false", "courseware" ...
    QTest::addColumn<int>("popups");
    QTest::addColumn<bool>("teacherVideo");

    QTest::newRow("break") << QStringList{"fetched true"} << 1 << false;
    QTest::newRow("break and its end") << QStringList{"fetched true", "live false"} << 0 << true;
    QTest::newRow("a second break keeps one pop-up")
        << QStringList{"fetched true", "live true"} << 1 << false;
    // Breaks are not counted: two orders leave one pop-up, and a single end closes it.
    QTest::newRow("one pop-up closed by one end")
        << QStringList{"live true", "live true", "live false"} << 0 << true;
    QTest::newRow("an end without a break") << QStringList{"live false"} << 0 << true;
    QTest::newRow("a break again after its end")
        << QStringList{"live true", "live false", "live true"} << 1 << false;
    // The step's value keeps its quotes, so the text is {"rest":"yes"}. A string is no boolean and
    // reads false, which ends the running break.
    QTest::newRow("no boolean reads false") << QStringList{"live true", "live \"yes\""} << 0 << true;
    QTest::newRow("over the courseware page") << QStringList{"courseware", "fetched true"} << 1 << false;
}

void TestSmallState::restOrders()
{
    QFETCH(QStringList, steps);
    QFETCH(int, popups);
    QFETCH(bool, teacherVideo);

    StateRoom room;
    enter(&room);
    // The teacher's picture starts visible, so a hidden one at the end is the work of the break.
    room.teacherVideo()->setVideoVisible(true);
    for (const QString &step : qAsConst(steps)) {
        // The pen is switched on again before each step, so each order must switch it off by
        // itself and cannot pass on the effect of an earlier one.
        room.setPenEnabled(true);
        if (step == QLatin1String("courseware")) {
            room.fetched(QStringLiteral("classroominfo"), QStringLiteral(R"({"currentpage":"ppt"})"));
            continue;
        }
        // Everything after the first blank is the value, inserted below without further quoting.
        const QString value = step.section(QLatin1Char(' '), 1);
        const QString text = QStringLiteral(R"({"rest":%1})").arg(value);
        if (step.startsWith(QLatin1String("fetched")))
            room.fetched(QStringLiteral("classroominfo"), text);
        else
            room.live(QStringLiteral("classroominfo"), text);
        // Whatever the value, the pen goes.
        QVERIFY(!room.boardArea()->board()->drawEnabled());
        QVERIFY(!room.penButton()->isEnabled());
    }
    // A closed pop-up may still wait for its deferred deletion, and the search below would count
    // it.
    settle();
    const QList<RestWgt *> shown = room.findChildren<RestWgt *>();
    QCOMPARE(shown.size(), popups);
    // The window's own pointer has to go with the pop-up; a pointer left behind would make the
    // next order believe that a break is still running.
    QCOMPARE(bool(room.m_pRestWgt), popups > 0);
    if (popups) {
        QVERIFY(room.m_pRestWgt->isVisible());
        // The parent is whichever board is in front, so in the courseware row the pop-up must lie
        // on the courseware board and not on the hidden plain one.
        QCOMPARE(room.m_pRestWgt->parentWidget(), static_cast<QWidget *>(room.boardArea()->currentBoard()));
        // The board area's size, from the board's corner.
        QCOMPARE(room.m_pRestWgt->geometry(), QRect(QPoint(0, 0), DesignBoard::smallRoom()));
    }
    // isHidden() tells whether this widget itself was hidden, regardless of the state of its
    // parents.
    QCOMPARE(!room.teacherVideo()->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden(),
             teacherVideo);
    room.close();
}

// --- members and seats -------------------------------------------------------------------------

void TestSmallState::memberLists_data()
{
    QTest::addColumn<QStringList>("lists");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<int>("members");

    QTest::newRow("none") << QStringList{"[]"} << "- | - | - | - | -" << 0;
    // Tile i shows "was i" before; a member missing from the roster leaves the tile's name as it was,
    // the 3rd entry of the roster is numbered 3.
    QTest::newRow("three") << QStringList{studentList(3)} << "201@0 was0 | 202@1 3 S2 | 203@2 was2 | - | -"
                           << 3;
    QTest::newRow("five") << QStringList{studentList(5)}
                          << "201@0 was0 | 202@1 3 S2 | 203@2 was2 | 204@3 was3 | 205@4 was4" << 5;
    // Two more than the tiles: listed, not seated.
    QTest::newRow("seven") << QStringList{studentList(7)}
                           << "201@0 was0 | 202@1 3 S2 | 203@2 was2 | 204@3 was3 | 205@4 was4" << 7;
    // A list that cannot be read is not an empty list. Taking it for one would free every tile.
    QTest::newRow("not JSON keeps the members")
        << QStringList{studentList(2), "[{"} << "201@0 was0 | 202@1 3 S2 | - | - | -" << 2;
    QTest::newRow("not an array keeps the members")
        << QStringList{studentList(2), R"({"id":"1"})"} << "201@0 was0 | 202@1 3 S2 | - | - | -" << 2;
    // Of the four members only S1 is left. The teacher and the own user are dropped, and the third
    // member has the role STUDENT but the teacher's user id 77, which is enough to drop it as
    // well. S1 then gets the first tile, so members left out take up no seat.
    QTest::newRow("teacher and self left out")
        << QStringList{QLatin1Char('[') + member(kTeacherUserId, "T", kTeacherId, "TEACHER") + ',' +
                       member(kOwnUserId, "Mia", kOwnId) + ',' + member(kTeacherUserId, "T2", 77) + ',' +
                       member(101, "S1", 201) + ']'}
        << "201@0 was0 | - | - | - | -" << 1;
    // The first member's id is a bare number instead of a quoted one; the second has the id "x"
    // and a negative RTC id. Neither may be listed or seated.
    QTest::newRow("ids that are no numbers")
        << QStringList{R"([{"id":101,"name":"N","agoraId":201,"role":["STUDENT"]},)"
                       R"({"id":"x","name":"N","agoraId":"-3","role":["STUDENT"]}])"}
        << "- | - | - | - | -" << 0;
    // After a reconnection: the list without the departed frees their tiles.
    QTest::newRow("sent again, shorter")
        << QStringList{studentList(5), studentList(2)} << "201@0 was0 | 202@1 3 S2 | - | - | -" << 2;
    // A freed tile shows what a fresh one does.
    QTest::newRow("sent again, others on the tiles")
        << QStringList{studentList(3),
                       QLatin1Char('[') + member(103, "S3", 203) + ',' + member(109, "S9", 209) + ']'}
        << "209@1 {fresh} | - | 203@0 was2 | - | -" << 2;
    // The same list again must change neither tiles nor positions, nor list anybody twice.
    QTest::newRow("sent again, same")
        << QStringList{studentList(3), studentList(3)} << "201@0 was0 | 202@1 3 S2 | 203@2 was2 | - | -" << 3;
}

void TestSmallState::memberLists()
{
    QFETCH(QStringList, lists);
    QFETCH(QString, seats);
    QFETCH(int, members);

    StateRoom room;
    enter(&room);
    // Read before the loop renames the tiles: this is the name an unused tile shows, and it takes
    // the place of {fresh} in the expected seats.
    const QString fresh = room.studentVideo(0)->name();
    for (int i = 0; i < SmallRoomMetrics::SeatCount; ++i)
        room.studentVideo(i)->setName(QStringLiteral("was%1").arg(i));
    for (const QString &list : qAsConst(lists))
        room.room_member(list);
    // When S1 and S2 are replaced by S9, S3 stays on tile 2 but moves up to position 0. S9 takes
    // the first free tile, 0, and the next position, 1, which gives "209@1 {fresh} | - | 203@0
    // was2".
    QCOMPARE(room.seats(), QString(seats).replace(QStringLiteral("{fresh}"), fresh));
    QCOMPARE(room.members().size(), members);
    // The class data's member list follows; the roster is never written.
    QCOMPARE(HttpInterFace::instance()->users.size(), members);
    QCOMPARE(HttpInterFace::instance()->enterRoomUsers.size(), 3);
    // Every seated student's video is on its tile.
    for (int i = 0; i < SmallRoomMetrics::SeatCount; ++i) {
        // A call with "view" binds a video and one with "null" releases it, so the text searched
        // for includes the word. The log goes back to init() and thus covers every list of the
        // row.
        const VideoWidget *tile = room.studentVideo(i);
        if (tile->isOccupied())
            QVERIFY(!engineCallsWith(QStringLiteral("setupRemoteVideo(%1, view").arg(tile->uid())).isEmpty());
    }
    room.close();
}

void TestSmallState::joinsAndLeaves_data()
{
    // "J <n>": student n arrives (user 100 + n, RTC 200 + n); "L <n>": student n leaves (its user
    // id); "L <text>": a member-left text as it is.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<int>("members");

    // A join carries the name, so a student missing from the roster is shown with the number 0 ("0
    // S1"). A member list leaves such a tile's name as it was.
    QTest::newRow("arrivals") << QStringList{"J 1", "J 2"} << "201@0 0 S1 | 202@1 3 S2 | - | - | -" << 2;
    // A second arrival of the same student must not take another tile or make a second member.
    QTest::newRow("arriving twice keeps the tile")
        << QStringList{"J 1", "J 2", "J 1"} << "201@0 0 S1 | 202@1 3 S2 | - | - | -" << 2;
    // The tiles are not reshuffled. Tile 0 becomes free, while tiles 1 and 2 keep their students
    // and have their homes moved to positions 0 and 1, so the row on screen has no gap.
    QTest::newRow("first leaves: the others move up")
        << QStringList{"J 1", "J 2", "J 3", "L 1"} << "- | 202@0 3 S2 | 203@1 0 S3 | - | -" << 2;
    // Tile and position are looked up separately. After S1 has left, tile 0 is free but positions
    // 0 and 1 are taken, so S4 gets tile 0 at position 2.
    QTest::newRow("a newcomer takes the first free tile and position")
        << QStringList{"J 1", "J 2", "J 3", "L 1", "J 4"} << "204@2 0 S4 | 202@0 3 S2 | 203@1 0 S3 | - | -"
        << 3;
    // There are five tiles. The sixth student is counted as a member, hence 6, without being
    // seated.
    QTest::newRow("a sixth has no tile")
        << QStringList{"J 1", "J 2", "J 3", "J 4", "J 5", "J 6"}
        << "201@0 0 S1 | 202@1 3 S2 | 203@2 0 S3 | 204@3 0 S4 | 205@4 0 S5" << 6;
    // S2 leaves tile 1, and S3, S4 and S5 move up to positions 1, 2 and 3. S6 then gets the free
    // tile 1 at the last position, 4.
    QTest::newRow("the sixth sits when one leaves")
        << QStringList{"J 1", "J 2", "J 3", "J 4", "J 5", "L 2", "J 6"}
        << "201@0 0 S1 | 206@4 0 S6 | 203@1 0 S3 | 204@2 0 S4 | 205@3 0 S5" << 5;
    QTest::newRow("a stranger leaves: nothing freed")
        << QStringList{"J 1", "L 555"} << "201@0 0 S1 | - | - | - | -" << 1;
    QTest::newRow("a member-left text that is no id")
        << QStringList{"J 1", "L {\"id\":101}"} << "201@0 0 S1 | - | - | - | -" << 1;
    // The "T" marks the teacher, so T77 must not be read as a student with the number 77.
    QTest::newRow("the teacher's leave is the teacher's")
        << QStringList{"J 1", "L T77"} << "201@0 0 S1 | - | - | - | -" << 1;
    // The join says STUDENT and brings an unused RTC id, 300, but the user id is the teacher's,
    // and that decides.
    QTest::newRow("the teacher's user id as a student")
        << QStringList{"J 1", "JT"} << "201@0 0 S1 | - | - | - | -" << 1;
    QTest::newRow("a teacher's arrival") << QStringList{"JR"} << "- | - | - | - | -" << 0;
    // Two joins are sent, the first with the user id "x1" and the second with the RTC id "0";
    // neither may be accepted.
    QTest::newRow("ids that are no numbers") << QStringList{"JX"} << "- | - | - | - | -" << 0;
}

void TestSmallState::joinsAndLeaves()
{
    QFETCH(QStringList, events);
    QFETCH(QString, seats);
    QFETCH(int, members);

    StateRoom room;
    enter(&room);
    for (const QString &event : qAsConst(events)) {
        // Empty for the events without a blank (JT, JR and JX), which have their own branches.
        const QString arg = event.section(QLatin1Char(' '), 1);
        if (event == QLatin1String("JT")) {
            room.member_join(QString::number(kTeacherUserId), QStringLiteral("T"), QStringLiteral("300"),
                             QStringLiteral("STUDENT"));
        } else if (event == QLatin1String("JR")) {
            room.member_join(QString::number(kTeacherUserId), QStringLiteral("T"),
                             QString::number(kTeacherId), QStringLiteral("TEACHER"));
        } else if (event == QLatin1String("JX")) {
            room.member_join(QStringLiteral("x1"), QStringLiteral("N"), QStringLiteral("201"),
                             QStringLiteral("STUDENT"));
            room.member_join(QStringLiteral("101"), QStringLiteral("N"), QStringLiteral("0"),
                             QStringLiteral("STUDENT"));
        } else if (event.startsWith(QLatin1String("J "))) {
            const int n = arg.toInt();
            room.member_join(QString::number(100 + n), QStringLiteral("S%1").arg(n), QString::number(200 + n),
                             QStringLiteral("STUDENT"));
        } else {
            bool number = false;
            const int n = arg.toInt(&number);
            // A number below 100 means a student of studentList(), so "L 1" sends "101". Anything
            // else goes out as written: "555", "T77" or the JSON text.
            room.member_offline(number && n < 100 ? QString::number(100 + n) : arg);
        }
    }
    QCOMPARE(room.seats(), seats);
    QCOMPARE(room.members().size(), members);
    QCOMPARE(HttpInterFace::instance()->users.size(), members);
    room.close();
}

// A student whom the teacher has on the board keeps its place there; only its home moves.
void TestSmallState::tileOnTheBoardKeepsItsPlace()
{
    StateRoom room;
    enter(&room);
    room.room_member(studentList(3));
    // This is S2 on tile 1. It is put on the board by hand, with a position of its own, before
    // anyone leaves.
    VideoWidget *onBoard = room.studentVideo(1);
    onBoard->setAudioOpen(true);
    onBoard->setParent(room.boardArea()->board());
    onBoard->move(40, 40);
    onBoard->show();
    // When S1 leaves, the homes of S2 and S3 both move up by one. S3 stands at home and moves with
    // its home; S2 is on the board, so only its stored home changes.
    room.member_offline(QStringLiteral("101"));
    QCOMPARE(onBoard->parentWidget(), static_cast<QWidget *>(room.boardArea()->board()));
    QCOMPARE(onBoard->pos(), QPoint(40, 40));
    QCOMPARE(onBoard->homeGeometry(), room.m_rectStudentHome[0]);
    QCOMPARE(room.studentVideo(2)->geometry(), room.m_rectStudentHome[1]);
    // The list sent again leaves it there too.
    room.room_member(studentList(3).replace(
        QStringLiteral(R"({"id":"101","name":"S1","agoraId":"201","role":["STUDENT"]},)"), QString()));
    // With S1 cut out, the list names S2 and S3, who already have tiles, so seating them again
    // must not pull S2 back to its home.
    QCOMPARE(onBoard->pos(), QPoint(40, 40));
    QVERIFY(onBoard->isOccupied());
    room.close();
}

void TestSmallState::teacherLeavesAndComesBack()
{
    StateRoom room;
    enter(&room);
    room.studentVideo(0)->setName(QStringLiteral("was0"));
    room.room_member(studentList(2));
    // Picture and pen are both switched on first, so finding them off below is the effect of the
    // teacher leaving.
    room.teacherVideo()->setVideoVisible(true);
    room.setPenEnabled(true);
    // Clears the calls made while entering and seating, since the comparison below is with the
    // complete list of mute calls.
    engine()->clearCallLog();
    room.member_offline(QStringLiteral("T%1").arg(kTeacherUserId));
    QVERIFY(room.teacherVideo()->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden());
    QVERIFY(!room.boardArea()->board()->drawEnabled());
    QVERIFY(!room.boardArea()->overlayBoard()->drawEnabled());
    QVERIFY(!room.penButton()->isEnabled());
    QVERIFY(!room.undoButton()->isEnabled());
    // The mutes end when the teacher goes: one call for the audio, then one for the video, each
    // with its exact text.
    QCOMPARE(engineCallsWith(QStringLiteral("mute_me")),
             (QStringList{QStringLiteral(R"(IRtcEngineParameter::setParameters({"rtc.audio.mute_me":false,)"
                                         R"("che.audio.mute_me":false}))"),
                          QStringLiteral(R"(IRtcEngineParameter::setParameters({"rtc.video.mute_me":false,)"
                                         R"("che.video.local.send":true}))")}));
    // The students keep their tiles; the teacher never takes one.
    QCOMPARE(room.seats(), QStringLiteral("201@0 was0 | 202@1 3 S2 | - | - | -"));
    // Another class's teacher is nobody here.
    engine()->clearCallLog();
    // The number after the "T" has to be this class's teacher, 77, for the leave to have any
    // effect.
    room.member_offline(QStringLiteral("T12345"));
    QVERIFY(engineCallsWith(QStringLiteral("mute_me")).isEmpty());

    // Back: the teacher's video binds to the teacher's tile, the students' tiles stay.
    room.member_join(QString::number(kTeacherUserId), QStringLiteral("Ms Lee"), QString::number(kTeacherId),
                     QStringLiteral("TEACHER"));
    engine()->clearCallLog();
    room.user_join(uint(kTeacherId), 0);
    // The video of 201 was bound when the list seated it, so its RTC arrival adds no second call.
    // The one call logged is for the teacher's 9001.
    room.user_join(201, 0);
    QCOMPARE(engineCallsWith(QStringLiteral("setupRemoteVideo")),
             QStringList{QStringLiteral(R"(setupRemoteVideo(9001, view, 1, ""))")});
    QCOMPARE(room.seats(), QStringLiteral("201@0 was0 | 202@1 3 S2 | - | - | -"));
    room.close();
}

// A tile given to another student shows that student only.
void TestSmallState::departedVideoLeavesItsTile()
{
    StateRoom room;
    enter(&room);
    room.room_member(studentList(2));
    // Tile 0 gets 4 stars and a team, so anything left over from S1 would be seen on the next
    // student of that tile.
    room.fetched(QStringLiteral("starcount"), QStringLiteral(R"({"201":4})"));
    room.fetched(QStringLiteral("Group"), QStringLiteral(R"({"201":"red"})"));
    engine()->clearCallLog();
    room.member_offline(QStringLiteral("101"));
    // Exactly one call, with null for the view: the departed video is released, and S2's is not
    // touched although its home moves up.
    QCOMPARE(engineCallsWith(QStringLiteral("setupRemoteVideo")),
             QStringList{QStringLiteral(R"(setupRemoteVideo(201, null, 1, ""))")});
    room.member_join(QStringLiteral("107"), QStringLiteral("S7"), QStringLiteral("207"),
                     QStringLiteral("STUDENT"));
    // S7 takes the freed tile 0 and must start there with no stars and no team.
    QCOMPARE(room.studentVideo(0)->uid(), uid_t(207));
    QCOMPARE(room.studentVideo(0)->starCount(), 0);
    QCOMPARE(room.studentVideo(0)->pkTeam(), QString());
    // A list that moves a student to another tile keeps its video bound.
    engine()->clearCallLog();
    room.room_member(QLatin1Char('[') + member(102, "S2", 202) + ']');
    // S7 is missing from the list, so 207 is released first and 202 is bound afterwards. For a
    // student who stays, the last call must be the one with a view.
    QCOMPARE(engineCallsWith(QStringLiteral("setupRemoteVideo")),
             (QStringList{QStringLiteral(R"(setupRemoteVideo(207, null, 1, ""))"),
                          QStringLiteral(R"(setupRemoteVideo(202, view, 1, ""))")}));
    room.close();
}

void TestSmallState::teamsFollowTheArrivalAfter200ms()
{
    StateRoom room;
    enter(&room);
    QVERIFY(connectionSettled(m_server));
    m_server.clearReceived();
    QElapsedTimer clock;
    // The clock starts before the arrival, so the 200 ms measured below cannot be cut short by the
    // time the join itself takes.
    clock.start();
    room.member_join(QStringLiteral("101"), QStringLiteral("S1"), QStringLiteral("201"),
                     QStringLiteral("STUDENT"));
    // The window does not wait: the arrival itself asked for the stars only.
    const int atOnce = sentFramesArrived(m_server);
    QVERIFY(atOnce >= 0);
    QCOMPARE(requests(atOnce), QStringList{QStringLiteral("starcount/1")});
    QTRY_COMPARE(requests(), (QStringList{QStringLiteral("starcount/1"), QStringLiteral("Group/1")}));
    QVERIFY(clock.elapsed() >= 200);

    // The class ends before the 200 ms are over: no request of the next class's teams.
    m_server.clearReceived();
    room.member_join(QStringLiteral("102"), QStringLiteral("S2"), QStringLiteral("202"),
                     QStringLiteral("STUDENT"));
    // Ends the class while the delayed team request is still pending; that request has to be
    // dropped.
    room.sure_btn_clicked();
    QTest::qWait(400); // past the 200 ms
    QVERIFY(connectionSettled(m_server));
    QCOMPARE(requests(), QStringList{QStringLiteral("starcount/1")});
    room.close();
}

// --- stars and the award row ------------------------------------------------------------------

void TestSmallState::awardRow_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("row");

    QTest::newRow("0") << "0"
                       << "";
    QTest::newRow("3") << "3"
                       << "D";
    // A champion cup stands for 9 stars, a diamond for 3 and a star for 1, with the largest first:
    // 26 is 2 x 9 + 2 x 3 + 2, so "KKDDSS".
    QTest::newRow("26") << "26"
                        << "KKDDSS";
    QTest::newRow("27") << "27"
                        << "C";
    // A "1v1" cup stands for 27 stars: 40 - 27 = 13, which is 9 + 3 + 1, so "CKDS".
    QTest::newRow("40") << "40"
                        << "CKDS";
    QTest::newRow("-5") << "-5"
                        << "";
    // The row stops at 20 pictures, however many cups the count is worth.
    QTest::newRow("2^31 - 1") << "2147483647" << QString(20, QLatin1Char('C'));
    QTest::newRow("no number") << "\"12\""
                               << "";
}

void TestSmallState::awardRow()
{
    QFETCH(QString, count);
    QFETCH(QString, row);

    StateRoom room;
    enter(&room);
    // Starts from 4 stars, "DS", so each row also shows that the old pictures go, most plainly
    // where nothing is to follow them.
    room.fetched(QStringLiteral("starcount"), QStringLiteral(R"({"%1":4})").arg(kOwnId));
    QCOMPARE(room.awardRow(), QStringLiteral("DS"));
    QElapsedTimer clock;
    clock.start();
    // The count goes in unquoted, so the last row's "12" with its quotes becomes a JSON string and
    // not a number.
    room.live(QStringLiteral("starcount"), QStringLiteral(R"({"%1":%2})").arg(kOwnId).arg(count));
    // A row is built from the count, not by counting up to it: even 2^31 - 1 stars take no
    // noticeable time (the bound is the shared wait, which a crowded machine does not reach).
    QVERIFY(clock.elapsed() < TestWait);
    QCOMPARE(room.awardRow(), row);
    QCOMPARE(room.rewardStripSize(), row.size());
    // The tile takes the number as sent, -5 included, although no picture is drawn for it. The
    // quoted 12 is no number for toInt() nor for the window, so both sides give 0.
    QCOMPARE(room.ownVideo()->starCount(), count.toInt());
    room.close();
}

void TestSmallState::starsOnTheTiles()
{
    StateRoom room;
    enter(&room);
    room.room_member(studentList(3));
    room.fetched(QStringLiteral("starcount"), QStringLiteral(R"({"201":2,"202":5,"203":1})"));
    // 202 is not named: it keeps its 5. The teacher's stars show nowhere; a text that does not parse
    // changes nothing.
    room.live(QStringLiteral("starcount"), QStringLiteral(R"({"201":3,"203":7,"9001":40,"x":9})"));
    room.live(QStringLiteral("starcount"), QStringLiteral("{broken"));
    QCOMPARE(room.studentVideo(0)->starCount(), 3);
    QCOMPARE(room.studentVideo(1)->starCount(), 5);
    QCOMPARE(room.studentVideo(2)->starCount(), 7);
    QCOMPARE(room.teacherVideo()->starCount(), 0);
    QCOMPARE(room.ownVideo()->starCount(), 0);
    // The award row shows the own stars, and no message named 4242.
    QCOMPARE(room.awardRow(), QString());
    room.close();
}

// --- the team score bar -----------------------------------------------------------------------

void TestSmallState::ratioAndScore_data()
{
    QTest::addColumn<QString>("text");
    // Red and blue widths in twentieths of the bar, their corners ("full" or "half"), the red and
    // blue scores; "start" for the bar as built.
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("scores");

    // "full" means that a part is rounded at both top corners because it fills the whole bar,
    // which happens at 20. A part of width 0 keeps its "half" corners.
    QTest::newRow("all red") << R"({"ratio":"20:0"})"
                             << "20 full, 0 half"
                             << "0:0";
    QTest::newRow("halves") << R"({"ratio":"10:10"})"
                            << "10 half, 10 half"
                            << "0:0";
    QTest::newRow("all blue") << R"({"ratio":"0:20"})"
                              << "0 half, 20 full"
                              << "0:0";
    // Each part is limited to 0 to 20 by itself: 25 becomes 20 and -3 becomes 0.
    QTest::newRow("out of range clamped") << R"({"ratio":"25:-3"})"
                                          << "20 full, 0 half"
                                          << "0:0";
    // The two numbers are read independently: "x" gives red 0, and blue stays at 5 without growing
    // to fill the bar.
    QTest::newRow("no number reads 0") << R"({"ratio":"x:5"})"
                                       << "0 half, 5 half"
                                       << "0:0";
    // The text must have exactly two parts; with three, the bar stays as it was built.
    QTest::newRow("three parts") << R"({"ratio":"1:2:3"})"
                                 << "start"
                                 << "0:0";
    QTest::newRow("scores") << R"({"score":"12:7"})"
                            << "start"
                            << "12:7";
    // A score is shown as text and not read as a number, so the empty second part leaves the blue
    // label empty instead of at 0.
    QTest::newRow("blue score empty") << R"({"score":"5:"})"
                                      << "start"
                                      << "5:";
    QTest::newRow("scores of three parts") << R"({"score":"1:2:3"})"
                                           << "start"
                                           << "0:0";
    QTest::newRow("both") << R"({"ratio":"6:14","score":"30:70"})"
                          << "6 half, 14 half"
                          << "30:70";
}

void TestSmallState::ratioAndScore()
{
    QFETCH(QString, text);
    QFETCH(QString, bar);
    QFETCH(QString, scores);

    StateRoom room;
    enter(&room);
    room.fetched(QStringLiteral("classroominfo"), text);
    const int width = room.metrics().pkBarWidth;
    // Turns a widget's width back into twentieths by trying each share from 0 to 20.
    const auto part = [width](QWidget *w) {
        const bool full =
            w->styleSheet().contains(QLatin1String("top-left-radius: 8px;border-top-right-radius: 8px"));
        for (int share = 0; share <= 20; ++share) {
            // The same float arithmetic and truncation as for the real width, so rounding cannot
            // spoil the match: in a bar 410 wide, share 3 is int(61.5) = 61. A set part has equal
            // minimum and maximum widths; the bar as built matches no share and reads "start".
            if (int(float(width / 20.0) * float(share)) == w->maximumWidth() &&
                w->minimumWidth() == w->maximumWidth())
                return QStringLiteral("%1 %2").arg(share).arg(full ? QStringLiteral("full")
                                                                   : QStringLiteral("half"));
        }
        return QStringLiteral("start");
    };
    const QString red = part(room.m_pRedPart);
    const QString blue = part(room.m_pBluePart);
    // The condition covers the whole sum, so an untouched bar reads just "start" and the blue part
    // is left out.
    QCOMPARE(red == QLatin1String("start") ? red : red + QStringLiteral(", ") + blue, bar);
    if (bar != QLatin1String("start")) {
        // The red part rounds its outer (left) corners, the blue part its right ones.
        QVERIFY(room.m_pRedPart->styleSheet().contains(
            QLatin1String("rgba(255,76,1,1);border-top-left-radius: 8px")));
        QVERIFY(room.m_pBluePart->styleSheet().contains(QLatin1String("border-top-right-radius: 8px")));
    }
    QCOMPARE(room.m_pRedScoreLabel->text() + QLatin1Char(':') + room.m_pBlueScoreLabel->text(), scores);
    room.close();
}

// --- teams ------------------------------------------------------------------------------------

void TestSmallState::teams_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QString>("groups");
    // The own tile, then the student tiles of 201 to 204: team ("-" none), where it stands ("P<n>"
    // on contest place n, "home", "pen box") and its badge mode.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("picture");

    // The state before any team message: the own tile is already red, sits in the pen box and has
    // badge mode 1, and the students have no team, are at home and have mode 2.
    const QString untouched = QStringLiteral("red pen box 1 | - home 2 | - home 2 | - home 2 | - home 2");
    // Red fills the even places 0, 2 and 4 from top to bottom, and the own tile comes first.
    QTest::newRow("three red down the left")
        << "Group" << false << R"({"4242":"red","201":"red","202":"red"})"
        << "red P0 2 | red P2 2 | red P4 2 | - home 2 | - home 2" << true;
    // A side has three places. The fourth red student keeps its home and does not even get the
    // team.
    QTest::newRow("a fourth red stays where it is")
        << "Group" << false << R"({"4242":"red","201":"red","202":"red","203":"red"})"
        << "red P0 2 | red P2 2 | red P4 2 | - home 2 | - home 2" << true;
    // Blue fills the odd places. The own tile takes P1, student 201 follows at P3, and the single
    // red student gets P0.
    QTest::newRow("own blue, a blue student below")
        << "Group" << false << R"({"4242":"blue","201":"blue","202":"red"})"
        << "blue P1 2 | blue P3 2 | red P0 2 | - home 2 | - home 2" << true;
    // No place is held for the own tile when the message does not name it. Any team other than
    // "red" counts as blue, so the "green" student goes to P1.
    QTest::newRow("own not named: a red student takes the first place")
        << "Group" << false << R"({"201":"red","202":"green","203":"red"})"
        << "red pen box 1 | red P0 2 | blue P1 2 | red P2 2 | - home 2" << true;
    QTest::newRow("four blue without the own: one stays")
        << "Group" << false << R"({"201":"blue","202":"blue","203":"blue","204":"blue"})"
        << "red pen box 1 | blue P1 2 | blue P3 2 | blue P5 2 | - home 2" << true;
    // The picture appears although the text cannot be read; only the tiles stay as they were.
    QTest::newRow("text that does not parse: only the picture")
        << "Group" << false << "{" << untouched << true;
    // A live key must be exactly "Group", while a fetched one need only contain it, as the last
    // row shows.
    QTest::newRow("live under a longer key: nothing")
        << "myGroup2" << false << R"({"201":"red"})" << untouched << false;
    // Fetched teams set the badges and leave every tile in place with no picture. The team "x"
    // becomes blue here too.
    QTest::newRow("fetched: badges, no moves")
        << "Group" << true << R"({"4242":"blue","201":"red","202":"x"})"
        << "blue pen box 1 | red home 2 | blue home 2 | - home 2 | - home 2" << false;
    QTest::newRow("fetched under a longer key")
        << "myGroup2" << true << R"({"201":"red"})"
        << "red pen box 1 | red home 2 | - home 2 | - home 2 | - home 2" << false;
}

void TestSmallState::teams()
{
    QFETCH(QString, key);
    QFETCH(bool, fetched);
    QFETCH(QString, groups);
    QFETCH(QString, expected);
    QFETCH(bool, picture);

    StateRoom room;
    enter(&room);
    room.room_member(studentList(4));
    const QSize video(room.metrics().videoWidth, room.metrics().videoHeight);
    // Replaces the contest places with known ones that all differ: P0 (60,80), P1 (300,80), P2
    // (60,170) and so on to P5 (300,260). This must happen before the message, which moves the
    // tiles to them.
    for (int i = 0; i < 6; ++i)
        room.m_rectPkSlots[size_t(i)] = QRect(QPoint(i % 2 ? 300 : 60, 80 + i / 2 * 90), video);
    if (fetched)
        room.fetched(key, groups);
    else
        room.live(key, groups);

    // Names the spot by parent first: a tile on the contest picture is matched with a place, the
    // own tile with its pen box, a student tile with its home. Anything else stays "?" and fails
    // the comparison.
    const auto where = [&room](VideoWidget *tile) {
        QString at = QStringLiteral("?");
        if (tile->parentWidget() == room.m_pPkOverlay) {
            for (int i = 0; i < 6; ++i) {
                if (tile->pos() == room.m_rectPkSlots[size_t(i)].topLeft())
                    at = QStringLiteral("P%1").arg(i);
            }
        } else if (tile == room.ownVideo() && tile->geometry() == room.metrics().ownHome) {
            at = QStringLiteral("pen box");
        } else if (tile->parentWidget() == &room && tile->geometry() == tile->homeGeometry()) {
            at = QStringLiteral("home");
        }
        return QStringLiteral("%1 %2 %3")
            .arg(tile->pkTeam().isEmpty() ? QStringLiteral("-") : tile->pkTeam(), at)
            .arg(tile->displayMode());
    };
    QStringList tiles{where(room.ownVideo())};
    for (int i = 0; i < 4; ++i)
        tiles << where(room.studentVideo(i));
    QCOMPARE(tiles.join(QStringLiteral(" | ")), expected);
    QCOMPARE(room.m_pPkOverlay->isVisible(), picture);
    if (picture) {
        QCOMPARE(room.m_pPkOverlay->parentWidget(), static_cast<QWidget *>(room.boardArea()->currentBoard()));
        // The picture must cover the board exactly, so it is compared with the board's size in the
        // metrics.
        QCOMPARE(room.m_pPkOverlay->pixmap()->size(),
                 QSize(room.metrics().boardWidth, room.metrics().boardHeight));
        // In the contest the own tile has a student tile's size.
        if (room.ownVideo()->parentWidget() == room.m_pPkOverlay)
            QCOMPARE(room.ownVideo()->size(), video);
    }
    room.close();
}

// Creates the application object that widgets need and runs the tests. The include below it is
// required because a class with Q_OBJECT is declared in this source file, not in a header.
QTEST_MAIN(TestSmallState)
#include "tst_small_state.moc"
