#include "ApiRecorder.h"
#include "LargeClassSetup.h"
#include "RawSession.h"
#include "SentFrames.h"

#include "activities/AnswerHintPage.h"
#include "activities/OptionWidget.h"
#include "activities/RestWgt.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "media/VideoWidgetLarge.h"
#include "platform/rtc/SimRtcEngine.h"
#include "rooms/HeadPickerHost.h"
#include "rooms/RoomIds.h"
#include "rooms/large/ChatRoomLarge.h"
#include "tests/rooms/RoomProbe.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/Scenario.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTranslator>
#include <QtTest>

using agora::rtc::SimRtcEngine;

namespace {

using namespace LargeClassSetup;

SimRtcEngine *engine()
{
    return SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
}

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
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool videoShown(VideoWidget *tile)
{
    return !tile->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden();
}

// Students first..last: user id 100 + i, RTC id 200 + i, name S<i>.
QString studentList(int first, int last)
{
    QStringList members;
    for (int i = first; i <= last; ++i) {
        members << QStringLiteral(R"({"id":"%1","name":"S%2","agoraId":"%3","role":["STUDENT"]})")
                       .arg(100 + i)
                       .arg(i)
                       .arg(200 + i);
    }
    return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
}

// A teacher's stroke of the whiteboard, as the message server keeps it.
QString teacherStroke(double x)
{
    return QStringLiteral(
               R"({"command":"trail","content":{"color":1,"trail":[{"x":%1,"y":0.2},{"x":%1,"y":0.4}],"type":"pencil","width":"0.0035","widthType":"1"},"domain":"draw","domain_id":1,"user_id":900})")
        .arg(x);
}

// A whole page of strokes: a JSON array of their texts.
QString strokePage(const QStringList &strokes)
{
    QJsonArray array;
    for (const QString &stroke : strokes)
        array.append(stroke);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A stroke of the left button from one point of the board to another.
void drawOn(QWidget *board, const QPoint &from, const QPoint &to)
{
    const auto mouse = [board](QEvent::Type type, const QPoint &at, Qt::MouseButton button,
                               Qt::MouseButtons held) {
        QMouseEvent event(type, at, board->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(board, &event);
    };
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// One entry of a count list.
QString countEntry(int id, int count)
{
    return QStringLiteral("{\"%1\":%2}").arg(id).arg(count);
}

// A kind "n" list of one-member objects.
QString countList(const QList<QPair<int, int>> &entries)
{
    QJsonArray array;
    for (const auto &entry : entries)
        array.append(countEntry(entry.first, entry.second));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

class StateLarge : public RoomProbe<ChatRoomLarge>
{
public:
    StateLarge() : RoomProbe<ChatRoomLarge>(96) {}

    using ChatRoomLarge::audio_volume;
    BoardArea *boardArea() const { return boardTools()->boardArea(); }
    using ChatRoomLarge::first_Local_video_frame;
    using ChatRoomLarge::largeVideo;
    QPointer<ClickPraise> &m_pClickPraise = activities()->clickPraise();
    using ChatRoomLarge::m_uStageUid;
    using ChatRoomLarge::ownVideo;
    using ChatRoomLarge::seat;
    using ChatRoomLarge::setAllSeatsAudio;
    using ChatRoomLarge::stageVideo;
    using ChatRoomLarge::teacherVideo;
    using ChatRoomLarge::user_join;
    using ChatRoomLarge::user_offline;

    void fetched(const QString &key, const QString &text) { receive_share_object_data(key, QString(), text); }
    // A room message of the teacher.
    void told(const QString &text) { LargeClassSetup::told(text); }
    void live(const QString &key, const QString &text)
    {
        update_share_object_data(QStringLiteral("T900"), key, QString(), text);
    }
    QString large(const char *label) const
    {
        return largeVideo()->findChild<QLabel *>(QString::fromLatin1(label))->text();
    }
    // Own stars, likes, score, and the three positions.
    QString totals() const
    {
        const OwnTotals &t = rewards()->totals();
        return QStringLiteral("stars %1@%2 likes %3@%4 score %5@%6")
            .arg(t.total(OwnTotals::Stars))
            .arg(t.position(OwnTotals::Stars))
            .arg(t.total(OwnTotals::Likes))
            .arg(t.position(OwnTotals::Likes))
            .arg(t.total(OwnTotals::Scores))
            .arg(t.position(OwnTotals::Scores));
    }
};

class TestLargeState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void countLists_data();
    void countLists();
    void totalsPublished();
    void listsThroughTheMessageServer();
    void answerSequenceAndScore();
    void scoreInChinese();
    void roomInfoByKey_data();
    void roomInfoByKey();
    void restByKeyAndLayout();
    void pickerOncePerClass();
    void membersAndRequests();
    void teacherLeaves_data();
    void teacherLeaves();
    void teacherBackWhileTheResultShows_data();
    void teacherBackWhileTheResultShows();
    void engineReportsByTeacherMode();

private:
    void enter(StateLarge *room, const QString &screen = kGroup);
    void clearFrames();
    QStringList requests() const;
    // The indexed updates sent: "<key> <index> <value>".
    QStringList indexedUpdates() const;
    // The keys of the whiteboard's own strokes sent (kind "n" updates without an index).
    QStringList strokeKeys() const;
    ApiRecorder m_api;
    MessageServer m_server;
};

void TestLargeState::initTestCase()
{
    QVERIFY(servicesUp(m_api, m_server));
}

void TestLargeState::init()
{
    classData();
    HttpInterFace::instance()->questionScores = {{1, 10}, {2, 20}, {3, -1}};
    m_api.clear();
    clearFrames();
    engine()->clearCallLog();
}

void TestLargeState::enter(StateLarge *room, const QString &screen)
{
    LargeClassSetup::enter(room, screen);
}

void TestLargeState::clearFrames()
{
    QVERIFY(connectionSettled(m_server));
    m_server.clearReceived();
}

QStringList TestLargeState::requests() const
{
    QStringList out;
    for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::GetShareContent))
        out << frame.entryText(0) + QLatin1Char('/') + frame.entryText(1);
    return out;
}

QStringList TestLargeState::indexedUpdates() const
{
    QStringList out;
    for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::UpdateShareContent)) {
        if (frame.entryText(3) == QLatin1String("upd.index"))
            out << QStringLiteral("%1 %2 %3").arg(frame.entryText(0), frame.entryText(4), frame.entryText(1));
    }
    return out;
}

QStringList TestLargeState::strokeKeys() const
{
    QStringList out;
    for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::UpdateShareContent)) {
        if (frame.entryText(3) != QLatin1String("upd.index") &&
            frame.entryText(2).contains(QLatin1String("trail")))
            out << frame.entryText(0);
    }
    return out;
}

// --- the count lists -----------------------------------------------------------------------------

void TestLargeState::countLists_data()
{
    // Each step: "f" fetched or "l" live, the key, the text.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("totals");
    // The stars of seats 1 and 2 (RTC ids 201 and 202), the own seat and the large video.
    QTest::addColumn<QString>("shown");

    const QString seatsAndOwn = QStringLiteral("seats %1 %2, own %3, large %4, strip %5");
    QTest::newRow("fetched stars, own second")
        << QStringList{"f starcount " + countList({{201, 3}, {kOwnId, 5}})}
        << "stars 5@1 likes 0@-1 score 0@-1" << seatsAndOwn.arg(3).arg(0).arg(5).arg("x5").arg(3);
    QTest::newRow("a live ## list sets the position again")
        << QStringList{"f starcount " + countList({{kOwnId, 5}}),
                       QStringLiteral(R"(l starcount {"201":3}##{"4242":6}##{"202":1})")}
        << "stars 6@1 likes 0@-1 score 0@-1" << seatsAndOwn.arg(3).arg(1).arg(6).arg("x6").arg(2);
    QTest::newRow("the single live object keeps the position")
        << QStringList{"f starcount " + countList({{201, 1}, {kOwnId, 5}}), R"(l starcount {"4242":7})"}
        << "stars 7@1 likes 0@-1 score 0@-1" << seatsAndOwn.arg(1).arg(0).arg(7).arg("x7").arg(3);
    // A piece that is no object changes nothing but still counts as a position.
    QTest::newRow("a piece that is no object counts")
        << QStringList{QStringLiteral(R"(l starcount {"201":2}##oops##{"4242":4})")}
        << "stars 4@2 likes 0@-1 score 0@-1" << seatsAndOwn.arg(2).arg(0).arg(4).arg("x4").arg(2);
    QTest::newRow("a fetched text that is no list")
        << QStringList{R"(f starcount {"4242":4})"} << "stars 0@-1 likes 0@-1 score 0@-1"
        << seatsAndOwn.arg(0).arg(0).arg(0).arg("x00").arg(0);
    QTest::newRow("likes: only the own entry, on the teacher's tiles")
        << QStringList{"f likecount " + countList({{201, 9}, {kOwnId, 2}})}
        << "stars 0@-1 likes 2@1 score 0@-1" << seatsAndOwn.arg(0).arg(0).arg(0).arg("x00").arg(0);
    QTest::newRow("live likes without ## change nothing")
        << QStringList{"f likecount " + countList({{kOwnId, 2}}), R"(l likecount {"4242":8})"}
        << "stars 0@-1 likes 2@0 score 0@-1" << seatsAndOwn.arg(0).arg(0).arg(0).arg("x00").arg(0);
    QTest::newRow("scores by ## list")
        << QStringList{"f scorecount " + countList({{kOwnId, 30}}), R"(l scorecount {"201":5}##{"4242":40})"}
        << "stars 0@-1 likes 0@-1 score 40@1" << seatsAndOwn.arg(0).arg(0).arg(0).arg("x00").arg(0);
    QTest::newRow("live scores without ## change nothing")
        << QStringList{"f scorecount " + countList({{kOwnId, 30}}), R"(l scorecount {"4242":90})"}
        << "stars 0@-1 likes 0@-1 score 30@0" << seatsAndOwn.arg(0).arg(0).arg(0).arg("x00").arg(0);
}

void TestLargeState::countLists()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, totals);
    QFETCH(QString, shown);

    StateLarge room;
    enter(&room);
    room.room_member(studentList(1, 2));
    room.seat(1)->setStarCount(0);
    room.seat(2)->setStarCount(0);
    for (const QString &step : steps) {
        const QString key = step.section(QLatin1Char(' '), 1, 1);
        const QString text = step.section(QLatin1Char(' '), 2);
        if (step.startsWith(QLatin1Char('f')))
            room.fetched(key, text);
        else
            room.live(key, text);
    }
    QCOMPARE(room.totals(), totals);
    QCOMPARE(QStringLiteral("seats %1 %2, own %3, large %4, strip %5")
                 .arg(room.seat(1)->starCount())
                 .arg(room.seat(2)->starCount())
                 .arg(room.ownVideo()->starCount())
                 .arg(room.large("VideoWidgetLarge_StarCount"))
                 .arg(room.rewardStripSize()),
             shown);
    const OwnTotals &t = room.rewards()->totals();
    QCOMPARE(room.large("VideoWidgetLarge_LikeCount"), QStringLiteral("x%1").arg(t.total(OwnTotals::Likes)));
    QCOMPARE(room.teacherVideo()->findChild<QLabel *>(QStringLiteral("VideoWidget_LikeCount"))->text(),
             QStringLiteral("x%1").arg(t.total(OwnTotals::Likes)));
    QCOMPARE(room.large("VideoWidgetLarge_Score"), QStringLiteral("%1feng").arg(t.total(OwnTotals::Scores)));
    QCOMPARE(room.findChild<QLabel *>(QStringLiteral("ChatRoomLarge_ScoreLabel"))->text(),
             QStringLiteral("%1feng").arg(t.total(OwnTotals::Scores)));
    room.close();
}

// The room publishes its own totals, whole, at the own position: the whole class's award is a star,
// a praise's end the likes pressed. What is earned before the position is known is held and goes
// out once with the list's value; the next class starts from nothing.
void TestLargeState::totalsPublished()
{
    StateLarge room;
    enter(&room, kLarge);
    // Two awards for the whole class and a praise pressed once, before the lists came: held.
    const QString classAward =
        QStringLiteral(R"({"domain":"award","content":{"mode":"all","award_index":5}})");
    room.told(classAward);
    room.told(classAward);
    room.told(QStringLiteral(R"({"domain":"like","command":"start"})"));
    QVERIFY(room.m_pClickPraise);
    room.m_pClickPraise->findChild<QPushButton *>()->click();
    room.told(QStringLiteral(R"({"domain":"like","command":"end"})"));
    QCOMPARE(room.ownVideo()->starCount(), 2);
    clearFrames();
    QCOMPARE(indexedUpdates(), QStringList());

    room.fetched(QStringLiteral("starcount"), countList({{201, 1}, {202, 4}, {kOwnId, 5}}));
    room.fetched(QStringLiteral("likecount"), countList({{kOwnId, 3}}));
    room.told(classAward);
    room.told(classAward);
    QTRY_COMPARE(indexedUpdates(), (QStringList{R"(starcount 2 {"4242":7})", R"(likecount 0 {"4242":4})",
                                                R"(starcount 2 {"4242":8})", R"(starcount 2 {"4242":9})"}));
    QCOMPARE(room.ownVideo()->starCount(), 9);
    QCOMPARE(room.large("VideoWidgetLarge_StarCount"), QStringLiteral("x9"));
    QCOMPARE(room.large("VideoWidgetLarge_LikeCount"), QStringLiteral("x4"));
    // One champion cup.
    QCOMPARE(room.rewardStripSize(), 1);

    // The next class: its list has the student first.
    room.close();
    settle();
    QCOMPARE(room.totals(), QStringLiteral("stars 0@-1 likes 0@-1 score 0@-1"));
    QCOMPARE(room.large("VideoWidgetLarge_StarCount"), QStringLiteral("x00"));
    QCOMPARE(room.findChild<QLabel *>(QStringLiteral("ChatRoomLarge_ScoreLabel"))->text(),
             QStringLiteral("0feng"));
    enter(&room, kLarge);
    clearFrames();
    room.told(classAward);
    room.fetched(QStringLiteral("starcount"), countList({{kOwnId, 0}, {201, 1}}));
    QTRY_COMPARE(indexedUpdates(), QStringList{R"(starcount 0 {"4242":1})"});
    room.close();
}

// The count lists as the message server keeps them: the member list brings the lists, the own
// award goes into the own entry, a classmate's update comes back as the whole list joined by "##",
// and the teacher's end reports the own stars.
void TestLargeState::listsThroughTheMessageServer()
{
    Scenario scenario;
    QString error;
    const QJsonObject seeded{
        {"share", QJsonObject{{"starcount", QJsonObject{{"kind", "n"},
                                                        {"content", QJsonArray{countEntry(201, 3),
                                                                               countEntry(kOwnId, 5)}}}}}},
        {"classmates", QJsonArray{QJsonObject{{"id", "101"}, {"name", "S1"}, {"agoraId", "201"}}}},
        {"steps", QJsonArray()}};
    QVERIFY2(Scenario::parse(QJsonDocument(seeded).toJson(), &scenario, &error), qPrintable(error));
    m_server.setScenario(scenario);
    const QString roomId = QStringLiteral("room-lists");
    SocketHandler *socket = SocketHandler::instance();
    socket->setIdentity(roomId, QString::number(kOwnUserId));

    StateLarge room;
    enter(&room);
    socket->sendLogin(QString::number(kOwnUserId), QStringLiteral("3"), QStringLiteral("Mia"), QString(),
                      QString::number(kOwnId), QStringLiteral("tok"));
    QTRY_COMPARE(room.totals(), QStringLiteral("stars 5@1 likes 0@-1 score 0@-1"));
    QTRY_COMPARE(room.seat(1)->starCount(), 3);

    RawSession classmate;
    QVERIFY(classmate.connectTo(m_server.port(), roomId, QStringLiteral("101"), QStringLiteral("S1"),
                                QStringLiteral("201")));
    QTRY_VERIFY(!classmate.framesOfType(SocketMsgType::RoomCreated).isEmpty());
    room.addOwnStars(2);
    const auto relayed = [&classmate] {
        QStringList out;
        for (const SocketFrame &frame : classmate.framesOfType(SocketMsgType::ShareContentUpdated))
            out << frame.entryText(0) + QLatin1Char(' ') + frame.entryText(1);
        return out;
    };
    QTRY_COMPARE(relayed(), QStringList{R"(starcount {"201":3}##{"4242":7})"});

    classmate.send(SocketMsgType::UpdateShareContent, {{1, QStringLiteral("starcount")},
                                                       {2, QStringLiteral(R"({"201":4})")},
                                                       {3, QStringLiteral("n")},
                                                       {4, QStringLiteral("upd.index")},
                                                       {5, QStringLiteral("0")}});
    QTRY_COMPARE(room.seat(1)->starCount(), 4);
    QCOMPARE(room.totals(), QStringLiteral("stars 7@1 likes 0@-1 score 0@-1"));

    QSignalSpy ends(&room, &ClassRoomBase::sigEndClass);
    emit socket->sigReceiveMessage(QStringLiteral("T900"), QStringLiteral(R"({"domain":"class"})"));
    room.teacher_end_class();
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends.first().at(1).toInt(), 7);
    room.close();
    m_server.setScenario(Scenario());
    // The teacher's end left the message server: the next tests connect again.
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
    QTRY_COMPARE(connected.size(), 1);
}

void TestLargeState::answerSequenceAndScore()
{
    StateLarge room;
    enter(&room);
    room.fetched(QStringLiteral("scorecount"), countList({{201, 1}, {kOwnId, 0}}));
    room.fetched(QStringLiteral("answersequence"), QStringLiteral(R"({"31":2,"32":9})"));
    QCOMPARE(room.rewards()->answerSequence(), 2);
    // Without the class, the number stays.
    room.fetched(QStringLiteral("answersequence"), QStringLiteral(R"({"32":9})"));
    room.live(QStringLiteral("answersequence"), QStringLiteral("{"));
    QCOMPARE(room.rewards()->answerSequence(), 2);
    clearFrames();
    room.addOwnScore(); // question 2: 20
    room.rewards()->setAnswerSequence(3);
    room.addOwnScore(); // -1: the first record's 10
    room.rewards()->setAnswerSequence(7);
    room.addOwnScore(); // none: the first record's 10
    HttpInterFace::instance()->questionScores.clear();
    room.addOwnScore(); // no list: nothing
    QTRY_COMPARE(indexedUpdates(), (QStringList{R"(scorecount 1 {"4242":20})", R"(scorecount 1 {"4242":30})",
                                                R"(scorecount 1 {"4242":40})"}));
    QCOMPARE(room.large("VideoWidgetLarge_Score"), QStringLiteral("40feng"));
    room.close();
}

// Under the program's translation the score badge and the teacher's video read the own score in
// Chinese, from the class's start to a score from the room's state.
void TestLargeState::scoreInChinese()
{
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(QUILLORY_TRANSLATION)));
    QCoreApplication::installTranslator(&chinese);
    StateLarge room;
    enter(&room);
    QLabel *badge = room.findChild<QLabel *>(QStringLiteral("ChatRoomLarge_ScoreLabel"));
    QCOMPARE(badge->text(), QStringLiteral("0分"));
    room.fetched(QStringLiteral("scorecount"), countList({{201, 30}, {kOwnId, 10}}));
    QCOMPARE(badge->text(), QStringLiteral("10分"));
    QCOMPARE(room.large("VideoWidgetLarge_Score"), QStringLiteral("10分"));
    room.close();
    QCoreApplication::removeTranslator(&chinese);
}

// --- the room info -------------------------------------------------------------------------------

void TestLargeState::roomInfoByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("asked");
    // The plain board's and the courseware board's modes afterwards ("": the room info left it).
    QTest::addColumn<QString>("boardMode");
    QTest::addColumn<QString>("coursewareMode");

    QTest::newRow("fetched classroominfo []")
        << "classroominfo" << true << "[]" << QStringList{"board/n"} << ""
        << "";
    QTest::newRow("fetched largeclassroominfo []")
        << "largeclassroominfo" << true << "[]" << QStringList{"largeboard/n"} << ""
        << "";
    QTest::newRow("live [] asks nothing") << "largeclassroominfo" << false << "[]" << QStringList() << ""
                                          << "";
    QTest::newRow("live classroominfo board")
        << "classroominfo" << false << R"({"currentpage":"board"})" << QStringList{"board/n"} << "board"
        << "";
    QTest::newRow("live largeclassroominfo board asks nothing")
        << "largeclassroominfo" << false << R"({"currentpage":"largeboard"})" << QStringList() << "largeboard"
        << "";
    QTest::newRow("fetched classroominfo board")
        << "classroominfo" << true << R"({"currentpage":"board"})" << QStringList{"board/n"} << "board"
        << "";
    QTest::newRow("fetched largeclassroominfo board")
        << "largeclassroominfo" << true << R"({"currentpage":"largeboard"})" << QStringList{"largeboard/n"}
        << "largeboard"
        << "";
    QTest::newRow("fetched classroominfo courseware")
        << "classroominfo" << true << R"({"currentpage":"ppt:2","content":{"docId":"d7","page_num":2}})"
        << QStringList() << ""
        << "ppt";
    QTest::newRow("fetched largeclassroominfo courseware")
        << "largeclassroominfo" << true
        << R"({"currentpage":"largeppt:2","content":{"docId":"d7","page_num":2}})" << QStringList() << ""
        << "largeppt";
}

void TestLargeState::roomInfoByKey()
{
    QFETCH(QString, key);
    QFETCH(bool, fetched);
    QFETCH(QString, text);
    QFETCH(QStringList, asked);
    QFETCH(QString, boardMode);
    QFETCH(QString, coursewareMode);

    // The message server keeps no strokes of an earlier row.
    m_server.setScenario(Scenario());
    StateLarge room;
    enter(&room, key == QLatin1String("classroominfo") ? kGroup : kLarge);
    // What the layout asked for has gone out.
    QTRY_VERIFY(!requests().isEmpty());
    clearFrames();
    BoardView *board = room.boardArea()->board();
    BoardView *courseware = room.boardArea()->overlayBoard();
    board->setBoardMode(QString());
    courseware->setBoardMode(QString());
    if (fetched)
        room.fetched(key, text);
    else
        room.live(key, text);
    QVERIFY(connectionSettled(m_server));
    QCOMPARE(requests(), asked);
    QCOMPARE(board->boardMode(), boardMode);
    QCOMPARE(courseware->boardMode(), coursewareMode);

    if (!boardMode.isEmpty()) {
        // The page asked for (or the room's page, live) arrives with two strokes: the board keeps
        // and shows them; a live stroke joins them.
        room.fetched(boardMode, strokePage({teacherStroke(0.1), teacherStroke(0.3)}));
        QCOMPARE(board->pages().value(0).size(), 2);
        room.live(boardMode, teacherStroke(0.5));
        QCOMPARE(board->pages().value(0).size(), 3);
        // With the pen the student's own stroke goes to the same page.
        room.told(QStringLiteral(R"({"domain":"pen","command":"open","content":{"mode":"all"}})"));
        QVERIFY(board->drawEnabled());
        clearFrames();
        drawOn(board, QPoint(100, 100), QPoint(140, 120));
        QVERIFY(connectionSettled(m_server));
        QVERIFY(!strokeKeys().isEmpty());
        QCOMPARE(strokeKeys().toSet(), QSet<QString>{boardMode});
        QCOMPARE(board->pages().value(0).size(), 3 + strokeKeys().size());
    }
    room.close();
}

void TestLargeState::restByKeyAndLayout()
{
    StateLarge room;
    enter(&room, kLarge);
    // A fetched end of the break leaves the teacher's video hidden; a live one shows it again.
    room.teacherVideo()->setVideoVisible(true);
    room.fetched(QStringLiteral("largeclassroominfo"), QStringLiteral(R"({"rest":true})"));
    QVERIFY(room.m_pRestWgt);
    QCOMPARE(room.m_pRestWgt->parentWidget(), room.boardArea()->currentBoard());
    // In a board layout the break covers the board area: the board's page less 20 pixels each way,
    // 1104 x 823 on the design desk.
    const SeatRoomMetrics &m = room.metrics();
    const QRect boardArea(0, 0, m.boardWidth - 20, m.boardHeight - 20);
    if (QSize(m.deskWidth, m.deskHeight) == QSize(1920, 1080))
        QCOMPARE(boardArea.size(), QSize(1104, 823));
    QCOMPARE(room.m_pRestWgt->geometry(), boardArea);
    room.fetched(QStringLiteral("largeclassroominfo"), QStringLiteral(R"({"rest":false})"));
    QVERIFY(!videoShown(room.teacherVideo()));
    room.live(QStringLiteral("largeclassroominfo"), QStringLiteral(R"({"rest":true})"));
    room.live(QStringLiteral("largeclassroominfo"), QStringLiteral(R"({"rest":false})"));
    QVERIFY(videoShown(room.teacherVideo()));
    settle();
    QVERIFY(room.findChildren<RestWgt *>().isEmpty());

    // The video layout: the large-class break covers the large video below its title strip; the
    // group room info's break stays on the board.
    room.applyScreen(kVideo, true);
    room.live(QStringLiteral("largeclassroominfo"), QStringLiteral(R"({"rest":true})"));
    QVERIFY(room.m_pRestWgt);
    QCOMPARE(room.m_pRestWgt->parentWidget(), static_cast<QWidget *>(room.largeVideo()));
    QCOMPARE(room.m_pRestWgt->geometry(), QRect(0, 32, room.width(), room.height() - 32));
    room.live(QStringLiteral("largeclassroominfo"), QStringLiteral(R"({"rest":true})"));
    settle();
    QCOMPARE(room.findChildren<RestWgt *>().size(), 1);
    room.live(QStringLiteral("classroominfo"), QStringLiteral(R"({"rest":true})"));
    settle();
    QCOMPARE(room.findChildren<RestWgt *>().size(), 1);
    QCOMPARE(room.m_pRestWgt->parentWidget(), room.boardArea()->currentBoard());
    QCOMPARE(room.m_pRestWgt->geometry(), boardArea);
    room.close();
}

void TestLargeState::pickerOncePerClass()
{
    StateLarge room;
    enter(&room);
    room.fetched(QStringLiteral("header"), QString());
    QVERIFY(room.seats()->headPicker()->isPickerOpen());
    room.seats()->headPicker()->closePicker();
    room.fetched(QStringLiteral("header"), QString());
    QVERIFY(!room.seats()->headPicker()->isPickerOpen());
    room.close();
    settle();
    // The next class offers it again; a list with the student's picture does not, and the picture
    // goes on the large video.
    enter(&room);
    room.fetched(QStringLiteral("header"), QString());
    QVERIFY(room.seats()->headPicker()->isPickerOpen());
    room.close();
    settle();
    enter(&room);
    room.fetched(QStringLiteral("header"), QStringLiteral(R"(["{\"uid\":\"4242\",\"icon\":\"6\"}"])"));
    QVERIFY(!room.seats()->headPicker()->isPickerOpen());
    QCOMPARE(room.seats()->ownIconIndex(), 6);
    room.close();
}

// --- members -------------------------------------------------------------------------------------

void TestLargeState::membersAndRequests()
{
    StateLarge room;
    enter(&room);
    clearFrames();
    room.room_member(studentList(1, 3));
    QTRY_COMPARE(requests(),
                 (QStringList{"starcount/n", "likecount/n", "header/n", "scorecount/n", "answersequence/1"}));
    QCOMPARE(room.largeVideo()->findChild<QLabel *>(QStringLiteral("VideoWidgetLarge_TeacherName"))->text(),
             QStringLiteral("Mr Park"));
    QCOMPARE(room.large("VideoWidgetLarge_StudentName"), QStringLiteral("Mia"));
    QCOMPARE(room.uidOfRtcId(202), 102);
    QCOMPARE(room.uidOfRtcId(299), -1);
    clearFrames();
    room.member_join(QStringLiteral("104"), QStringLiteral("S4"), QStringLiteral("204"),
                     QStringLiteral("STUDENT"));
    QTRY_COMPARE(requests(), (QStringList{"starcount/n", "header/n"}));

    // Head pictures: the large video lists the online seats' pictures, again after a leave.
    room.fetched(QStringLiteral("header"), QStringLiteral(R"(["{\"uid\":\"202\",\"icon\":\"9\"}"])"));
    QCOMPARE(room.large("VideoWidgetLarge_PeopleCount"), QStringLiteral("5"));
    room.member_offline(QStringLiteral("101"));
    QCOMPARE(room.large("VideoWidgetLarge_PeopleCount"), QStringLiteral("4"));
    // Speaking follows the member, not the place: after the leave seat 2 (RTC id 202) sits at
    // position 1 and is found by its id.
    room.setAllSeatsAudio(true);
    room.audio_volume(202, 51);
    QVERIFY(!room.seat(2)->findChild<QLabel *>(QStringLiteral("StudentHeaderWidget_Overlay"))->isHidden());
    room.audio_volume(202, 50);
    QVERIFY(room.seat(2)->findChild<QLabel *>(QStringLiteral("StudentHeaderWidget_Overlay"))->isHidden());
    room.close();
}

void TestLargeState::teacherLeaves_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("videoAfter");

    QTest::newRow("teacher mode 0 keeps the picture") << kLarge << true;
    QTest::newRow("teacher mode 1 hides it") << kGroup << false;
}

void TestLargeState::teacherLeaves()
{
    QFETCH(QString, screen);
    QFETCH(bool, videoAfter);

    StateLarge room;
    enter(&room, screen);
    room.room_member(studentList(1, 2));
    room.teacherVideo()->setVideoVisible(true);
    room.member_offline(QStringLiteral("T900"));
    QCOMPARE(videoShown(room.teacherVideo()), videoAfter);
    QVERIFY(!room.penButton()->isEnabled());
    room.close();
}

void TestLargeState::teacherBackWhileTheResultShows_data()
{
    // What comes first after the teacher's return: the result's own time, the class's end or the
    // next question.
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("statistics");

    QTest::newRow("the result's time") << "time" << true;
    QTest::newRow("the class's end") << "class ends" << false;
    QTest::newRow("the next question") << "next question" << false;
}

// The teacher comes back while the plain card's result shows: the result and its dim layer go at
// once, but the result's time runs on, and 3 s after it was shown it closes the question as its own
// close does: the statistics page opens over the board. A class that ends first, or the next
// question, takes the result without that.
void TestLargeState::teacherBackWhileTheResultShows()
{
    QFETCH(QString, then);
    QFETCH(bool, statistics);

    StateLarge room;
    enter(&room, kGroup);
    room.room_member(studentList(1, 2));
    const QString open = QStringLiteral(
        R"({"domain":"i-clicker","command":"open","content":{"optioncount":4,"rightanswer":"B"}})");
    room.told(open);
    QVERIFY(room.m_pOptionWidget);
    emit room.m_pOptionWidget->sigOwerAnswer(
        true, QStringLiteral("B"),
        QStringLiteral(
            R"({"domain":"i-clicker","command":"submit","domain_id":37,"content":{"userAnswer":"B","icon":"1","time":3,"userName":"Mia","userId":"5151"}})"));
    QPointer<AnswerHintPage> hint = room.m_pAnswerHintPage;
    QPointer<QWidget> mask = room.m_pAnswerMask;
    QVERIFY(hint && mask);
    QVERIFY(hint->isVisible());
    QSignalSpy hintClosed(hint.data(), &AnswerHintPage::sigClose);

    room.member_join(QStringLiteral("900"), QStringLiteral("Ms Lee"), QString::number(kTeacherId),
                     QStringLiteral("TEACHER"));
    QVERIFY(!room.m_pAnswerHintPage && !room.m_pAnswerMask);
    QVERIFY(hint && mask);
    QVERIFY(!hint->isVisible() && !mask->isVisible());
    QVERIFY(hint->isCloseTimerActive());
    QVERIFY(room.answerPage()->isHidden());

    if (then == QLatin1String("time")) {
        QVERIFY(hintClosed.wait(TestWait));
    } else if (then == QLatin1String("class ends")) {
        room.close();
    } else {
        room.told(open);
        QVERIFY(room.m_pOptionWidget);
    }
    QTRY_VERIFY(hint.isNull() && mask.isNull());
    QCOMPARE(hintClosed.size(), statistics ? 1 : 0);
    QCOMPARE(!room.answerPage()->isHidden(), statistics);
    if (statistics)
        QCOMPARE(room.answerPage()->parentWidget(), room.boardArea()->currentBoard());
    room.close();
}

void TestLargeState::engineReportsByTeacherMode()
{
    StateLarge room;
    enter(&room, kLarge);
    engine()->clearCallLog();
    // Teacher mode 0: the class's teacher joining binds nothing; the parent teacher leaving blanks.
    room.user_join(kTeacherId, 0);
    QCOMPARE(engineCallsWith(QStringLiteral("setupRemoteVideo(90")), QStringList());
    room.teacherVideo()->setVideoVisible(true);
    room.user_offline(kTeacherId, 0);
    QVERIFY(videoShown(room.teacherVideo()));
    room.user_offline(kParentTeacherId, 0);
    QVERIFY(!videoShown(room.teacherVideo()));

    room.applyScreen(kGroup, true);
    engine()->clearCallLog();
    room.user_join(kTeacherId, 0);
    QCOMPARE(engineCallsWith(QStringLiteral("setupRemoteVideo(90")).size(), 1);
    room.teacherVideo()->setVideoVisible(true);
    room.user_offline(kParentTeacherId, 0);
    QVERIFY(videoShown(room.teacherVideo()));
    room.user_offline(kTeacherId, 0);
    QVERIFY(!videoShown(room.teacherVideo()));

    // The first own picture also shows on the large video.
    room.largeVideo()->setVideoVisible(false);
    room.first_Local_video_frame(240, 180, 5);
    QVERIFY(room.largeVideo()
                ->findChild<QWidget *>(QStringLiteral("VideoWidgetLarge_InsetPlaceholder"))
                ->isHidden());
    room.close();
}

QTEST_MAIN(TestLargeState)
#include "tst_large_state.moc"
