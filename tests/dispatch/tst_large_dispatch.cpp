#include "tst_large_dispatch.h"

#include "LogCapture.h"
#include "activities/GeneralListWidget.h"
#include "activities/OptionWidget.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "media/VideoWidgetLarge.h"
#include "rooms/large/ChatRoomLarge.h"
#include "tests/rooms/SentFrames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QWebEngineView>
#include <QtTest>

namespace {

const int kOwnId = 4242;
const int kOwnUserId = 5151;

void settle()
{
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString message(const char *domain, const char *command, const char *content = nullptr)
{
    QJsonObject object{{QStringLiteral("domain"), QString::fromLatin1(domain)}};
    if (command)
        object.insert(QStringLiteral("command"), QString::fromLatin1(command));
    if (content)
        object.insert(QStringLiteral("content"), QJsonDocument::fromJson(content).object());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

class ProbeLarge : public ChatRoomLarge
{
public:
    ProbeLarge() : ChatRoomLarge(96) {}

    using ChatRoomLarge::answerPage;
    using ChatRoomLarge::boardArea;
    using ChatRoomLarge::dispatchTable;
    using ChatRoomLarge::largeVideo;
    using ChatRoomLarge::m_iRedPacketStars;
    using ChatRoomLarge::m_listAnswers;
    using ChatRoomLarge::m_pClickPraise;
    using ChatRoomLarge::m_pClickPraiseStat;
    using ChatRoomLarge::m_pFeedbackWgt;
    using ChatRoomLarge::m_pKnockStarCountdown;
    using ChatRoomLarge::m_pKnockStarResu;
    using ChatRoomLarge::m_pKnockStarWgt;
    using ChatRoomLarge::m_pOptionWidget;
    using ChatRoomLarge::m_pRankingList;
    using ChatRoomLarge::m_pRankingMask;
    using ChatRoomLarge::m_pRedPacketWgt;
    using ChatRoomLarge::m_pThemedCard;
    using ChatRoomLarge::m_pThemedResult;
    using ChatRoomLarge::m_pWgt666;
    using ChatRoomLarge::m_screen;
    using ChatRoomLarge::m_strRightAnswer;
    using ChatRoomLarge::ownVideo;
    using ChatRoomLarge::popupSize;
    using ChatRoomLarge::seat;
    using ChatRoomLarge::seatArea;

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
};

void TestLargeDispatch::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // The pages of the web application, unpacked where the room looks for them.
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    QVERIFY(LocalWebApp::restore());
    QVERIFY(m_api.listen());
    HttpInterFace::instance()->setApiBase(m_api.baseUrl());
    AgoraRtcEngineInterface::instance()->initialize();
    QVERIFY(m_server.listen());
    SocketHandler *socket = SocketHandler::instance();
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

void TestLargeDispatch::send(const QString &text)
{
    emit SocketHandler::instance()->sigReceiveMessage(QStringLiteral("T9"), text);
}

QStringList TestLargeDispatch::sentMessages(int count)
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
    m_server.clearReceived();
    return out;
}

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
    if (screenMode == 1)
        QCOMPARE(size, room->metrics().pageSize());
    else
        QCOMPARE(size, QSize(room->metrics().deskWidth, room->metrics().deskHeight - 32));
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
    QTest::newRow("mode 2 keeps the last")
        << QStringList{R"({"mode":0,"starcount":6})", R"({"mode":2,"starcount":1})"} << 6 << 6;
    QTest::newRow("2^31 reads as 0") << QStringList{R"({"mode":1,"starcount":2147483648})"} << 0 << 0;
}

void TestLargeDispatch::redPacketStars()
{
    QFETCH(QStringList, contents);
    QFETCH(int, low);
    QFETCH(int, high);
    for (int round = 0; round < 20; ++round) {
        ProbeLarge *room = enterRoom(1, 0);
        for (const QString &content : qAsConst(contents))
            send(message("redpacket", "start", content.toUtf8().constData()));
        QVERIFY(room->m_iRedPacketStars >= low && room->m_iRedPacketStars <= high);
        const int before = room->stars();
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
    QTest::newRow("board layout, all") << 1 << 0 << R"({"mode":"all","award_index":5})" << 1 << true;
    QTest::newRow("board layout, all, teacher mode 1")
        << 1 << 1 << R"({"mode":"all","award_index":5})" << 0 << true;
    QTest::newRow("board layout, one")
        << 1 << 0 << R"({"mode":"single","award_index":5,"uid":4242})" << 0 << true;
    QTest::newRow("video layout, all") << 0 << 0 << R"({"mode":"all","award_index":2})" << 1 << true;
    QTest::newRow("video layout, one")
        << 0 << 0 << R"({"mode":"single","award_index":2,"uid":4242})" << 0 << false;
    QTest::newRow("award 9: the star stays") << 1 << 0 << R"({"mode":"all","award_index":9})" << 1 << false;
    QTest::newRow("award -1 in the video layout")
        << 0 << 0 << R"({"mode":"all","award_index":-1})" << 1 << false;
}

void TestLargeDispatch::awards()
{
    QFETCH(int, screenMode);
    QFETCH(int, teacherMode);
    QFETCH(QString, content);
    QFETCH(int, stars);
    QFETCH(bool, animation);
    ProbeLarge *room = enterRoom(screenMode, teacherMode);
    LogCapture log;
    send(message("award", nullptr, content.toUtf8().constData()));
    QCOMPARE(room->stars(), stars);
    const bool played =
        screenMode == 1
            ? !room->ownVideo()->findChild<QWidget *>(QStringLiteral("VideoWidget_Award"))->isHidden()
            : room->largeVideo()->awardKind() != 0;
    QCOMPARE(played, animation);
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
    QList<QPointer<QWidget>> first;
    for (QWidget *popup : QList<QWidget *>{room->m_pRedPacketWgt, room->m_pKnockStarCountdown,
                                           room->m_pThemedCard, room->m_pClickPraise, room->m_pWgt666}) {
        if (popup)
            first << popup;
    }
    QCOMPARE(first.size(), 1);
    send(start);
    settle();
    QVERIFY(!first.first());
    // The earlier red packet's end rewards nothing any more.
    if (room->m_pRedPacketWgt) {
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
    emit room->m_pKnockStarCountdown->sigFinished();
    settle();
    QVERIFY(!room->m_pKnockStarCountdown);
    QVERIFY(room->m_pKnockStarWgt);
    QCOMPARE(room->where(room->m_pKnockStarWgt), QStringLiteral("large video"));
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

void TestLargeDispatch::likeTotal()
{
    ProbeLarge *room = enterRoom(1, 0);
    // No praise button was open: the total is 0 and still goes to the room.
    send(message("like", "end"));
    QVERIFY(room->m_pClickPraiseStat);
    QCOMPARE(
        sentMessages(1),
        QStringList{
            R"({"command":"submit","content":{"likecount":0,"userId":"5151","userName":"Mia"},"domain":"like"})"});
    QTRY_VERIFY_WITH_TIMEOUT(!room->m_pClickPraiseStat, 4000);
    send(message("like", "start"));
    QCOMPARE(room->where(room->m_pClickPraise), QStringLiteral("board"));
    const QSize size = room->popupSize();
    QCOMPARE(room->m_pClickPraise->pos(), QPoint(size.width() - 120, size.height() - 520));
}

void TestLargeDispatch::themedAnswers_data()
{
    QTest::addColumn<QString>("domain");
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
    QCOMPARE(room->m_listAnswers.last().userId, kOwnUserId);
    QCOMPARE(room->stars(), 0);
    emit room->m_pThemedResult->sigClose(own);
    settle();
    QVERIFY(!room->m_pThemedResult);
    QCOMPARE(room->stars(), 1);
    QCOMPARE(room->largeVideo()->awardKind(), 5);
    QCOMPARE(room->largeVideo()->burstStyle(), 0);
    // The question's end opens the statistics page of its kind.
    send(message(d.constData(), "end"));
    // Over the large video (whose page the probe does not bring up).
    QVERIFY(!room->answerPage()->isHidden());
    QCOMPARE(room->where(room->answerPage()), QStringLiteral("large video"));
    QTRY_VERIFY2(room->answerPage()->view()->url().toString().endsWith(page),
                 qPrintable(room->answerPage()->view()->url().toString()));
    // The close takes the card, the result and the page.
    send(message(d.constData(), "close"));
    settle();
    QVERIFY(!room->m_pThemedCard && !room->m_pThemedResult);
    QVERIFY(room->m_listAnswers.isEmpty());
    QVERIFY(room->answerPage()->isHidden());
}

void TestLargeDispatch::plainCardInTeacherModeOne()
{
    ProbeLarge *room = enterRoom(1, 1);
    send(message("i-clicker", "open", R"({"optioncount":4,"rightanswer":"B"})"));
    QVERIFY(room->m_pOptionWidget);
    QVERIFY(!room->m_pThemedCard);
    QCOMPARE(room->where(room->m_pOptionWidget), QStringLiteral("seats"));
    send(message("i-clicker", nullptr, R"({"optioncount":4,"rightanswer":"B"})"));
    QVERIFY(room->m_pOptionWidget);
    // Teacher mode 1: a right answer earns no star here.
    emit room->m_pOptionWidget->sigOwerAnswer(true, QStringLiteral("B"), QString());
    QCOMPARE(room->stars(), 0);
}

// What each result plays and earns in either layout and teacher mode: a wrong themed answer, a
// knock-star game, a red packet and the senior lottery's prize (a prize the animations do not know
// plays nothing; the submit and the star stay).
void TestLargeDispatch::resultsByLayout_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("screenMode");
    QTest::addColumn<int>("teacherMode");
    QTest::addColumn<QString>("animation");
    QTest::addColumn<int>("stars");
    QTest::addColumn<QStringList>("sent");
    const QStringList prize{
        R"({"command":"submit","content":{"userId":"5151","userName":"Mia"},"domain":"lotterytheme"})"};
    QTest::newRow("wrong answer, board") << "wrong" << 1 << 0 << "own 6" << 0 << QStringList();
    QTest::newRow("wrong answer, video") << "wrong" << 0 << 0 << "burst 5 style 1" << 0 << QStringList();
    QTest::newRow("knock-star, teacher mode 1")
        << "knock" << 1 << 1 << "-" << 0
        << QStringList{
               R"({"command":"submit","content":{"bombcount":0,"othercount":0,"starcount":3,"userId":"5151","userName":"Mia"},"domain":"robstar"})"};
    QTest::newRow("red packet, board") << "packet" << 1 << 0 << "own 5" << 2 << QStringList();
    QTest::newRow("red packet, teacher mode 1") << "packet" << 1 << 1 << "own 5" << 0 << QStringList();
    QTest::newRow("prize 3, video") << "prize 3" << 0 << 0 << "burst 3 style 0" << 1 << prize;
    QTest::newRow("prize 9, board") << "prize 9" << 1 << 0 << "-" << 1 << prize;
    QTest::newRow("prize -1, teacher mode 1") << "prize -1" << 0 << 1 << "-" << 0 << prize;
    QTest::newRow("no prize event") << "other event" << 1 << 0 << "-" << 0 << QStringList();
}

void TestLargeDispatch::resultsByLayout()
{
    QFETCH(QString, result);
    QFETCH(int, screenMode);
    QFETCH(int, teacherMode);
    QFETCH(QString, animation);
    QFETCH(int, stars);
    QFETCH(QStringList, sent);
    ProbeLarge *room = enterRoom(screenMode, teacherMode);
    if (result == QLatin1String("wrong")) {
        send(message("yoka", "start", R"({"optioncount":4,"rightanswer":"B"})"));
        emit room->m_pThemedCard->sigOwerAnswer(false, QStringLiteral("B"), QString());
        emit room->m_pThemedResult->sigClose(QString());
    } else if (result == QLatin1String("knock")) {
        send(message("robstar", "start", R"({"starcount":3})"));
        emit room->m_pKnockStarCountdown->sigFinished();
        emit room->m_pKnockStarWgt->sigClose(3, 0, 0, 0, 0);
    } else if (result == QLatin1String("packet")) {
        send(message("redpacket", "start", R"({"mode":0,"starcount":2})"));
        emit room->m_pRedPacketWgt->sigClose();
    } else if (result.startsWith(QLatin1String("prize "))) {
        room->lottery_data_info_bigClass(
            QStringLiteral(R"({"event_id":3001,"content":{"giftIndex":%1}})").arg(result.mid(6)));
    } else {
        room->lottery_data_info_bigClass(QStringLiteral(R"({"event_id":2001,"content":{"giftIndex":1}})"));
    }
    settle();
    QString played = QStringLiteral("-");
    const QWidget *award = room->ownVideo()->findChild<QWidget *>(QStringLiteral("VideoWidget_Award"));
    if (!award->isHidden())
        played = QStringLiteral("own %1").arg(room->ownVideo()->awardKind());
    else if (room->largeVideo()->awardKind() != 0 || room->largeVideo()->burstStyle() != 0)
        played = QStringLiteral("burst %1 style %2")
                     .arg(room->largeVideo()->awardKind())
                     .arg(room->largeVideo()->burstStyle());
    QCOMPARE(played, animation);
    QCOMPARE(room->stars(), stars);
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
    send(message("reward_statistics", "open"));
    QCOMPARE(room->where(room->m_pRankingMask), QStringLiteral("board"));
    // A test statistic over the ranking leaves the ranking when it closes.
    send(message("in_test_statistic", "open"));
    send(message("in_test_statistic", "close"));
    settle();
    QVERIFY(room->m_pRankingList);
}

QTEST_MAIN(TestLargeDispatch)
#include "tst_large_dispatch.moc"
