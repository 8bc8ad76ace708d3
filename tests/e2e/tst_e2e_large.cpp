#include "E2eSetUp.h"
#include "LobbyPage.h"
#include "OutTestPage.h"
#include "ProgramTranslation.h"
#include "TeacherPace.h"

#include "activities/GeneralListWidget.h"
#include "activities/KnockStarBtn.h"
#include "activities/KnockStarCountdown.h"
#include "activities/KnockStarResu.h"
#include "activities/KnockStarWgt.h"
#include "activities/OptionWidget.h"
#include "activities/OptionWidgetBigClass.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/Widget.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "media/VideoWidgetLarge.h"
#include "platform/rtc/RtcEngineFactory.h"
#include "platform/rtc/SimRtcEngine.h"
#include "platform/system/SingleInstance.h"
#include "rooms/large/ChatRoomLarge.h"
#include "tests/dispatch/PageScript.h"
#include "tests/rooms/EngineCalls.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/Scenario.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

using agora::rtc::SimRtcEngine;

namespace {

const int PageTimeout = 30000;
const int LargeClassId = 107;

SimRtcEngine *engine()
{
    return SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
}

QStringList channelCalls()
{
    return EngineCalls::channelCalls(engine()->callLog());
}

// The room's plain whiteboard.
BoardView *plainBoard(QWidget *room)
{
    auto *stack = room->findChild<QStackedWidget *>(QStringLiteral("ChatRoomOne_BoardStack"));
    return stack ? qobject_cast<BoardView *>(stack->widget(0)) : nullptr;
}

// A stroke of the left button across the board, as the student draws it.
void drawAcross(BoardView *board)
{
    const auto mouse = [board](QEvent::Type type, const QPoint &at, Qt::MouseButton button,
                               Qt::MouseButtons held) {
        QMouseEvent event(type, at, board->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(board, &event);
    };
    const QPoint from(board->width() / 2, board->height() * 3 / 4);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 12; ++step)
        mouse(QEvent::MouseMove, from + QPoint(step * 15, -step * 5), Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from + QPoint(180, -60), Qt::LeftButton, Qt::NoButton);
}

// The keys of the whiteboard strokes the student sent.
QStringList ownStrokeKeys(MessageServer *server)
{
    QStringList keys;
    for (const SocketFrame &frame : server->receivedOfType(SocketMsgType::UpdateShareContent)) {
        if (frame.entryText(3) != QLatin1String("upd.index") &&
            frame.entryText(2).contains(QLatin1String("trail")))
            keys << frame.entryText(0);
    }
    keys.removeDuplicates();
    return keys;
}

} // namespace

// The whole client against the local service, in the sample large class: the page enters it, the
// message server plays the teacher side's layout choices, the simulated engine plays the demo's
// RTC script (the class's teacher, 90, only in the class's own channel; the parent class's
// teacher, 91, only in the parent class's channel).
class TestE2eLarge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void layoutsThroughALesson();
    void activitiesThroughALesson();

private:
    QVariant evalInPage(const QString &script);
    // The teacher side's value of "screen", kept for the next request (no scenario steps after it).
    void storeScreen(const QString &value);
    QStringList askedKeys() const;
    // The room's surfaces fed with frames during the next 800 ms, or until each awaited one has
    // had a frame.
    QStringList fedSurfaces(const QStringList &awaited);
    void shoot(const QString &name);

    QTemporaryDir m_tmp;
    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<SingleInstance> m_instance;
    Widget *m_widget = nullptr;
    ChatRoomLarge *m_room = nullptr;
    QVector<QPair<QString, std::shared_ptr<std::atomic<int>>>> m_surfaces;
};

void TestE2eLarge::initTestCase()
{
    QVERIFY(installProgramTranslation());
    QVERIFY(E2eSetUp::privateHome(m_tmp));
    // The demo's RTC script, read when the engine is made.
    agora::rtc::setEngineScriptFile(QStringLiteral(RTC_DEMO_SCRIPT));
    m_instance = E2eSetUp::holdInstanceKey();
    QVERIFY(m_instance);

    // The sample classes of the local service, the large one with its parent class.
    m_service = E2eSetUp::startService(300);
    QVERIFY(m_service);
    E2eSetUp::answerLogin(m_service->apiService());

    m_widget = E2eSetUp::startClient();
    QVERIFY(m_widget);
    QVERIFY(E2eSetUp::lobbyPageReady(PageTimeout));
    QVERIFY(engine());
}

void TestE2eLarge::cleanupTestCase()
{
    E2eSetUp::closeClient(m_widget);
    m_service.reset();
}

QVariant TestE2eLarge::evalInPage(const QString &script)
{
    return evalInLobbyPage(script);
}

void TestE2eLarge::storeScreen(const QString &value)
{
    Scenario scenario;
    QString error;
    if (!Scenario::parse(QStringLiteral(R"({"share":{"screen":{"kind":"1","content":%1}},"steps":[]})")
                             .arg(value)
                             .toUtf8(),
                         &scenario, &error))
        qWarning() << "scenario:" << error;
    m_service->messageServer()->setScenario(scenario);
}

QStringList TestE2eLarge::askedKeys() const
{
    // What the layouts ask for; the member list and arrivals ask for the counts and pictures.
    static const QStringList counts{"starcount", "likecount", "header", "scorecount", "answersequence"};
    QStringList keys;
    for (const SocketFrame &frame :
         m_service->messageServer()->receivedOfType(SocketMsgType::GetShareContent)) {
        if (!counts.contains(frame.entryText(0)))
            keys << frame.entryText(0);
    }
    return keys;
}

QStringList TestE2eLarge::fedSurfaces(const QStringList &awaited)
{
    for (auto &s : m_surfaces)
        *s.second = 0;
    const auto fed = [this] {
        QStringList names;
        for (auto &s : m_surfaces) {
            if (*s.second > 0)
                names << s.first;
        }
        return names;
    };
    QTest::qWait(800);
    (void)QTest::qWaitFor(
        [&] {
            const QStringList now = fed();
            return std::all_of(awaited.cbegin(), awaited.cend(),
                               [&now](const QString &s) { return now.contains(s); });
        },
        PageTimeout);
    return fed();
}

// Kept in the build folder's screenshots, to be looked at.
void TestE2eLarge::shoot(const QString &name)
{
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    if (!m_room)
        return;
    QDir().mkpath(folder);
    QTest::qWait(300);
    m_room->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// Enter, then each layout the teacher side picks: the engine's calls, the requests, the page and
// the surfaces each teacher's pictures and the own reach; the message server lost in the middle
// of the lesson while the layout changes; the class left at the end.
void TestE2eLarge::layoutsThroughALesson()
{
    // The large class's lesson: no layout chosen at the start, then the teacher side's choices,
    // each once the one before has been looked at.
    Scenario lesson;
    QString error;
    QVERIFY2(Scenario::load(QStringLiteral(LARGE_LESSON_SCENARIO), &lesson, &error), qPrintable(error));
    int choice = -1;
    for (int i = 1; (choice = TeacherPace::find(lesson, {QStringLiteral("screenmode")}, choice + 1)) >= 0;
         ++i)
        QVERIFY(TeacherPace::hold(lesson, choice, QStringLiteral("layout %1").arg(i)));
    MessageServer *server = m_service->messageServer();
    server->addScenario(lesson);
    server->clearReceived();

    // Into the sample large class through the page.
    logInLobbyPage();
    QTRY_VERIFY_WITH_TIMEOUT(
        evalInPage(
            QStringLiteral("!!document.querySelector('#classList li[data-class-id=\"%1\"] button.enter')")
                .arg(LargeClassId))
            .toBool(),
        PageTimeout);
    engine()->clearCallLog();
    QVERIFY(evalInPage(QStringLiteral("document.querySelector('#classList li[data-class-id=\"%1\"] "
                                      "button.enter').click(); true")
                           .arg(LargeClassId))
                .toBool());
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->chatRoomLarge() && m_widget->chatRoomLarge()->isVisible(),
                             PageTimeout);
    m_room = m_widget->chatRoomLarge();
    QCOMPARE(m_room->classId(), LargeClassId);
    auto *stack = m_room->findChild<QStackedWidget *>(QStringLiteral("ChatRoomLarge_MainStack"));
    auto *large = m_room->findChild<VideoWidgetLarge *>(QStringLiteral("ChatRoomLarge_LargeVideo"));
    auto *own = m_room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSixTeen_OwnVideo"));
    auto *teacher = m_room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSixTeen_TeacherVideo"));
    QVERIFY(stack && large && own && teacher);
    const QVector<QPair<QString, ImageVideo *>> surfaces{
        {QStringLiteral("own tile"), own->imageVideo()},
        {QStringLiteral("teacher tile"), teacher->imageVideo()},
        {QStringLiteral("large video"), large->videoFrame()},
        {QStringLiteral("inset"), large->imageVideo()}};
    for (const auto &surface : surfaces) {
        auto counter = std::make_shared<std::atomic<int>>(0);
        connect(
            surface.second, &ImageVideo::sigFrame, surface.second, [counter] { ++*counter; },
            Qt::DirectConnection);
        m_surfaces.append({surface.first, counter});
    }

    const QString video = QStringLiteral(R"({"screenmode":0,"teachermode":0})");
    const QString largeClass = QStringLiteral(R"({"screenmode":1,"teachermode":0})");
    const QString group = QStringLiteral(R"({"screenmode":1,"teachermode":1})");
    const QStringList groupJoin{
        "leave",          "local picture",          "encoder",          "role 1",
        "volume reports", "join token-107 room107", "microphone muted", "remote 90 view"};
    const QStringList parentJoin{"leave", "remote 91 view", "role 2", "join token-parent-107 parent107",
                                 "local picture"};
    struct Step
    {
        QString name;
        QString screen;
        QStringList calls;
        QStringList asked;
        int page;
        QString channel;
        QStringList fed;
    };
    const QVector<Step> steps{
        // The first tick fetches it: nothing chosen yet, the group layout.
        {"start",
         QString(),
         QStringList{"local picture", "microphone muted"} + groupJoin,
         QStringList{"screen", "classroominfo", "out_test"},
         0,
         "room107",
         {"own tile", "teacher tile"}},
        {"video",
         video,
         QStringList{"microphone muted"} + parentJoin + QStringList{"microphone muted"},
         QStringList(),
         1,
         "parent107",
         {"large video", "inset"}},
        {"large class",
         largeClass,
         parentJoin,
         {"largeclassroominfo", "largeboard"},
         0,
         "parent107",
         {"own tile", "teacher tile"}},
        {"group",
         group,
         groupJoin,
         {"classroominfo", "out_test"},
         0,
         "room107",
         {"own tile", "teacher tile"}},
        {"large class again",
         largeClass,
         parentJoin,
         {"largeclassroominfo", "largeboard"},
         0,
         "parent107",
         {"own tile", "teacher tile"}},
    };
    // The scenario plays one value after another; each step is looked at before the next.
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        QTRY_COMPARE_WITH_TIMEOUT(channelCalls(), step.calls, PageTimeout);
        QCOMPARE(engine()->channelId(), step.channel);
        QTRY_COMPARE_WITH_TIMEOUT(askedKeys(), step.asked, PageTimeout);
        QCOMPARE(stack->currentIndex(), step.page);
        QCOMPARE(fedSurfaces(step.fed), step.fed);
        QCOMPARE(channelCalls(), step.calls);
        shoot(QStringLiteral("%1-%2").arg(i).arg(
            QString(step.name).replace(QLatin1Char(' '), QLatin1Char('-'))));
        engine()->clearCallLog();
        server->clearReceived();
        if (i + 1 < steps.size())
            server->openGate(QStringLiteral("layout %1").arg(i + 1));
    }

    // The large-class board: the teacher's two strokes of the room's page, one more drawn live;
    // then the pen, and the student's own stroke goes to the large-class board's page.
    BoardView *board = plainBoard(m_room);
    QVERIFY(board);
    QCOMPARE(board->boardMode(), QStringLiteral("largeboard"));
    QTRY_COMPARE_WITH_TIMEOUT(board->pages().value(0).size(), 3, PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(board->drawEnabled(), PageTimeout);
    drawAcross(board);
    QTRY_COMPARE_WITH_TIMEOUT(ownStrokeKeys(server), QStringList{"largeboard"}, PageTimeout);
    shoot(QStringLiteral("5-large-class-board"));

    // The message server goes away in the middle of the lesson and comes back with the video
    // layout chosen meanwhile: once the login is accepted again the room asks and follows.
    const quint16 port = server->port();
    server->close();
    QTRY_VERIFY_WITH_TIMEOUT(m_room->chrome()->isReloginLabelVisible(), PageTimeout);
    storeScreen(video);
    server->clearReceived();
    engine()->clearCallLog();
    QVERIFY(server->listen(QHostAddress::LocalHost, port));
    QTRY_COMPARE_WITH_TIMEOUT(engine()->channelId(), QStringLiteral("parent107"), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(stack->currentIndex(), 1, PageTimeout);
    QVERIFY(askedKeys().contains(QStringLiteral("screen")));
    QCOMPARE(fedSurfaces({"large video", "inset"}), (QStringList{"large video", "inset"}));
    QVERIFY(m_widget->isInClass());

    m_room->sure_btn_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(!m_widget->isInClass(), PageTimeout);
    QVERIFY(!m_room->isVisible());
    QVERIFY(!engine()->isInChannel());
}

namespace {

bool inside(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

QStringList callNames(WebViewWidget *page)
{
    QStringList names;
    if (page && page->view())
        for (const QJsonValue &call : recordedCalls(page->view()->page()))
            names << call.toObject().value(QStringLiteral("name")).toString();
    return names;
}

} // namespace

// The demo's large-class lesson with the large class's activities, played by the teacher side to
// the real client: each activity where its layout puts it, the student's results going back, the
// stars, and the teacher's end.
void TestE2eLarge::activitiesThroughALesson()
{
    Scenario lesson;
    QString error;
    QVERIFY2(Scenario::load(QStringLiteral(LARGE_ACTIVITIES_SCENARIO), &lesson, &error), qPrintable(error));
    // The steps that end a stage looked at here wait until it has been looked at.
    const auto holdStep = [&lesson](const char *domain, const char *command) {
        return TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, domain, command),
                                 QString::fromLatin1(domain) + QLatin1Char(' ') +
                                     QString::fromLatin1(command));
    };
    QVERIFY(holdStep("reward_statistics", "close"));
    QVERIFY(holdStep("robstar", "start"));
    QVERIFY(holdStep("orb", "end"));
    QVERIFY(holdStep("orb", "close"));
    QVERIFY(holdStep("lotterytheme", "end"));
    QVERIFY(holdStep("i-clicker", "end"));
    QVERIFY(holdStep("header_pk", "down"));
    QVERIFY(holdStep("rostrum", "down"));
    // This teacher waits half a second for the out-of-class test's answer, then ends the class.
    const int answerWait =
        TeacherPace::noted(QStringLiteral(LARGE_ACTIVITIES_SCENARIO),
                           QStringLiteral("the teacher waits for the test's answer, 90 s at most"));
    QVERIFY(answerWait >= 0);
    lesson.steps[answerWait].timeoutMs = 500;
    // The student here leaves the plain answer card unanswered; its teacher waits half a second.
    const int cardWait = TeacherPace::noted(
        QStringLiteral(LARGE_ACTIVITIES_SCENARIO),
        QStringLiteral("the teacher waits for the student's answer to the card, 30 s at most"));
    QVERIFY(cardWait >= 0);
    lesson.steps[cardWait].timeoutMs = 500;
    MessageServer *server = m_service->messageServer();
    server->addScenario(lesson);
    server->clearReceived();
    QVERIFY(!m_widget->isInClass());
    QVERIFY(evalInPage(QStringLiteral("document.querySelector('#classList li[data-class-id=\"%1\"] "
                                      "button.enter').click(); true")
                           .arg(LargeClassId))
                .toBool());
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->chatRoomLarge() && m_widget->chatRoomLarge()->isVisible(),
                             PageTimeout);
    m_room = m_widget->chatRoomLarge();
    auto *large = m_room->findChild<VideoWidgetLarge *>(QStringLiteral("ChatRoomLarge_LargeVideo"));
    auto *own = m_room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSixTeen_OwnVideo"));
    QVERIFY(large && own);
    const int starsBefore = own->starCount();
    QStringList awardSteps;
    connect(large, &VideoWidgetLarge::sigAniFinished, m_room, [&awardSteps] { awardSteps << "burst"; });
    connect(large, &VideoWidgetLarge::sigAniReduceFinished, m_room,
            [&awardSteps] { awardSteps << "flight"; });
    connect(large, &VideoWidgetLarge::sigAniShakeFinished, m_room, [&awardSteps] { awardSteps << "pulse"; });

    // The video layout: the whole class's award bursts over the teacher's video, its reward flies
    // into the star counter and the star pulses; it is a star. The ranking lies over the teacher's
    // video.
    QTRY_COMPARE_WITH_TIMEOUT(large->awardKind(), 5, PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_room->findChild<GeneralListWidget *>() &&
                                 inside(m_room->findChild<GeneralListWidget *>(), large),
                             PageTimeout);
    shoot(QStringLiteral("activities-1-ranking"));
    QCOMPARE(own->starCount(), starsBefore + 1);
    QTRY_COMPARE_WITH_TIMEOUT(awardSteps, (QStringList{"burst", "flight", "pulse"}), PageTimeout);
    // The classmates' and the student's own head pictures on the teacher's video.
    QCOMPARE(large->findChild<QLabel *>(QStringLiteral("VideoWidgetLarge_PeopleCount"))->text(),
             QStringLiteral("3"));
    server->openGate(QStringLiteral("reward_statistics close"));

    // The large-class layout: the board with the teacher's strokes, fetched and live; with the pen
    // the student's own stroke goes to the large-class board's page.
    BoardView *board = plainBoard(m_room);
    QVERIFY(board);
    QTRY_COMPARE_WITH_TIMEOUT(board->pages().value(0).size(), 3, PageTimeout);
    QCOMPARE(board->boardMode(), QStringLiteral("largeboard"));
    QTRY_VERIFY_WITH_TIMEOUT(board->drawEnabled(), PageTimeout);
    drawAcross(board);
    QTRY_COMPARE_WITH_TIMEOUT(ownStrokeKeys(server), QStringList{"largeboard"}, PageTimeout);
    shoot(QStringLiteral("activities-2-board"));
    server->openGate(QStringLiteral("robstar start"));

    // The knock-star countdown over the board, then the game: the student hits two stars, and at
    // the game's end the result shows, the room hears the hits and they are the student's stars.
    QTRY_VERIFY_WITH_TIMEOUT(m_room->findChild<KnockStarCountdown *>(), PageTimeout);
    QVERIFY(!inside(m_room->findChild<KnockStarCountdown *>(), large));
    shoot(QStringLiteral("activities-3-knock-star"));
    QTRY_VERIFY_WITH_TIMEOUT(m_room->findChild<KnockStarWgt *>(), PageTimeout);
    const int starsBeforeGame = own->starCount();
    QSet<KnockStarBtn *> hit;
    QElapsedTimer game;
    game.start();
    while (hit.size() < 2 && game.elapsed() < 14000) {
        for (KnockStarBtn *target : m_room->findChildren<KnockStarBtn *>()) {
            if (hit.size() < 2 && !hit.contains(target) && target->isActive() && target->isVisible() &&
                target->kind() == AwardStar) {
                QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
                hit.insert(target);
            }
        }
        QTest::qWait(100);
    }
    QCOMPARE(hit.size(), 2);
    shoot(QStringLiteral("activities-4-knock-star-play"));
    QTRY_VERIFY_WITH_TIMEOUT(m_room->findChild<KnockStarResu *>() &&
                                 m_room->findChild<KnockStarResu *>()->isVisible(),
                             PageTimeout);
    shoot(QStringLiteral("activities-5-knock-star-result"));
    const auto sentWith = [server](const char *text) {
        for (const SocketFrame &frame : server->receivedOfType(SocketMsgType::SendRoomMessage)) {
            if (frame.entryText(0).contains(QLatin1String(text)))
                return true;
        }
        return false;
    };
    QVERIFY(sentWith(R"({"command":"submit","content":{"bombcount":0,"othercount":0,"starcount":2,)"));
    QCOMPARE(own->starCount(), starsBeforeGame + 2);

    // The dig-treasure card: the student's right answer scores the first question's 10 points.
    QTRY_VERIFY_WITH_TIMEOUT(m_room->findChild<OptionWidgetBigClass *>(), 30000);
    auto *card = m_room->findChild<OptionWidgetBigClass *>();
    card->answer_btn_clicked(1);
    card->sure_btn_clicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_room->findChild<QLabel *>(QStringLiteral("ChatRoomLarge_ScoreLabel"))->text(),
                              QStringLiteral("10分"), PageTimeout);
    shoot(QStringLiteral("activities-6-orb"));
    server->openGate(QStringLiteral("orb end"));
    // The question's end: the statistics page of dig-treasure with the classmate's right answer.
    WebViewWidget *answers = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (WebViewWidget *page : m_room->findChildren<WebViewWidget *>()) {
                if (!page->isHidden() && page->view() &&
                    page->view()->url().toString().endsWith(QLatin1String("answerStatistics?type=wbdr")))
                    answers = page;
            }
            return answers && callNames(answers).contains(QStringLiteral("getAnserResult"));
        }(),
        PageTimeout);
    // Teacher mode 0: the page is asked to send the class's command too.
    QTRY_VERIFY_WITH_TIMEOUT(callNames(answers).contains(QStringLiteral("getSendCommond")), PageTimeout);
    shoot(QStringLiteral("activities-7-statistics"));
    server->openGate(QStringLiteral("orb close"));

    // The praise's end: the total goes to the room (no press: 0).
    QTRY_VERIFY_WITH_TIMEOUT(sentWith(R"({"command":"submit","content":{"likecount":0,"userId":"42")"),
                             PageTimeout);

    // The senior lottery gets its theme; its prize goes to the room, plays and is a star.
    WebViewWidget *senior = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (senior = m_room->findChild<WebViewWidget *>(QStringLiteral("ChatRoomLarge_SeniorLottery"))) &&
            callNames(senior).contains(QStringLiteral("getSeniorLotteryInfo")),
        PageTimeout);
    shoot(QStringLiteral("activities-8-senior-lottery"));
    const int starsBeforePrize = own->starCount();
    evaluate(senior->view()->page(), QStringLiteral("window.__sendPrize(2)"));
    QTRY_VERIFY_WITH_TIMEOUT(
        sentWith(
            R"({"command":"submit","content":{"userId":"42","userName":"Student"},"domain":"lotterytheme"})"),
        PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(own->starCount(), starsBeforePrize + 1, PageTimeout);
    server->openGate(QStringLiteral("lotterytheme end"));

    // The group layout: the plain answer card over the seats.
    QTRY_VERIFY_WITH_TIMEOUT(m_room->findChild<OptionWidget *>(), 60000);
    shoot(QStringLiteral("activities-9-group-card"));
    server->openGate(QStringLiteral("i-clicker end"));

    // A classmate's seat on the board, with the classmate's head picture; then a classmate on the
    // stage with the camera's picture.
    const auto seatOnBoard = [this, board] {
        for (StudentHeaderWidget *seat : m_room->findChildren<StudentHeaderWidget *>()) {
            if (seat->parentWidget() == board && seat->isVisible())
                return seat;
        }
        return static_cast<StudentHeaderWidget *>(nullptr);
    };
    QTRY_VERIFY_WITH_TIMEOUT(seatOnBoard(), 60000);
    QCOMPARE(seatOnBoard()->avatarIndex(), 5);
    shoot(QStringLiteral("activities-10-seat-on-board"));
    server->openGate(QStringLiteral("header_pk down"));
    auto *stage = m_room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSixTeen_StageVideo"));
    QVERIFY(stage);
    QTRY_VERIFY_WITH_TIMEOUT(
        stage->isVisible() && !stage->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden(),
        PageTimeout);
    shoot(QStringLiteral("activities-11-stage"));
    server->openGate(QStringLiteral("rostrum down"));

    // The teacher's end, with the out-of-class test still open: the answer given after it reaches
    // no one, and the test window says so; it goes with the class window.
    QTRY_VERIFY_WITH_TIMEOUT(m_room->findChild<MessageWidget *>(), 60000);
    shoot(QStringLiteral("activities-12-end"));
    QPointer<OutTestWidget> test = m_room->outTestWindow();
    QVERIFY(test);
    QVERIFY(handInTestPage(test, QStringLiteral("C")));
    QTRY_COMPARE_WITH_TIMEOUT(noticeOf(test) && noticeOf(test)->isVisible() ? noticeOf(test)->text()
                                                                            : QString(),
                              QString::fromUtf8("本节课已结束，你的答案没有送达老师。"), PageTimeout);
    QTest::mouseClick(m_room->findChild<MessageWidget *>()->findChild<QPushButton *>(
                          QStringLiteral("MessageWidget_SureBtn")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_widget->isInClass(), PageTimeout);
    QVERIFY(!m_room->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!test, PageTimeout);
    QVERIFY(!m_room->outTestWindow());
    QVERIFY(testAnswersReceived(*server).isEmpty());
}

QTEST_MAIN(TestE2eLarge)
#include "tst_e2e_large.moc"
