/*
 * Plays one scripted lesson in the sixteen-seat window, from the lobby to the end of the class,
 * and compares the widgets with the frames the local service received. Setup loads the scenario,
 * puts gates before the steps that would end a stage, and starts the service ahead of the client.
 * The lesson then waits for a step by its note, checks what shows through LessonRoom, keeps a
 * picture and opens the next gate, so its stages must follow the scenario's order. m_session, set
 * once the window is up, selects the frames and the ScenarioPlayer that the helpers read.
 */
#include "E2eSetUp.h"
#include "LobbyPage.h"
#include "ProgramTranslation.h"
#include "RawSession.h"
#include "TeacherPace.h"

#include "app/SocketFrame.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/Widget.h"
#include "lobby/dialogs/MessageWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "platform/rtc/RtcEngineFactory.h"
#include "platform/rtc/SimRtcEngine.h"
#include "platform/system/SingleInstance.h"
#include "platform/web/WebBrowser.h"
#include "rooms/BoardArea.h"
#include "rooms/HeadPickerHost.h"
#include "rooms/HeadSelecteWidget.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/MessageSession.h"
#include "tools/localservice/ScenarioPlayer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

// Milliseconds for the polling checks. A check returns as soon as its condition holds, so a long
// limit costs time just when something fails.
const int PageTimeout = 30000;
// The one id picks the sample class, the lobby's enter button, the Observer's channel and the
// classOver call expected at the end.
const int SixteenClass = 106;

// A file that cannot be opened and text that is not a JSON object both give an empty object. The
// step list is then empty, and waitForStep reports the first note it is asked for as missing.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString scenarioFile()
{
    return QDir(QStringLiteral(SCENARIO_DIR)).filePath(QStringLiteral("lesson-sixteen.json"));
}

// The window's parts as the student sees them, found by their object names.
class LessonRoom
{
public:
    // The pointer is borrowed and must outlive this object. A copy shares the same window, which
    // is why the seats lambda can capture a LessonRoom by value.
    explicit LessonRoom(ChatRoomSixTeen *room) : m_room(room) {}

    QStackedWidget *stack() const
    {
        return m_room->findChild<QStackedWidget *>(QStringLiteral("ChatRoomOne_BoardStack"));
    }
    QWebEngineView *coursewareView() const
    {
        // The page is picked by its index in the stack and then cast, so a page of another type
        // gives null.
        return qobject_cast<QWebEngineView *>(stack()->widget(BoardArea::CoursewarePage));
    }
    // The board over the courseware: the one that is not the whiteboard page.
    BoardView *overlayBoard() const
    {
        // The whiteboard is itself a page of the stack, so comparing pointers is enough to pass it
        // over. The first other board is taken, which relies on the window having no third one.
        for (BoardView *board : m_room->findChildren<BoardView *>()) {
            if (board != stack()->widget(BoardArea::BoardPage))
                return board;
        }
        return nullptr;
    }
    StudentHeaderWidget *seat(int index) const
    {
        // The index is the tile's fixed number, counted from 0. It does not tell where the tile
        // stands in the window; the test works that out from the home position.
        return m_room->findChild<StudentHeaderWidget *>(QStringLiteral("ChatRoomSixTeen_Seat%1").arg(index));
    }
    VideoWidget *ownVideo() const
    {
        return m_room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSixTeen_OwnVideo"));
    }
    VideoWidget *teacherVideo() const
    {
        return m_room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSixTeen_TeacherVideo"));
    }
    QPushButton *outTestButton() const
    {
        return m_room->findChild<QPushButton *>(QStringLiteral("ChatRoomSizTeen_OutTest"));
    }
    QPushButton *penButton() const
    {
        return m_room->findChild<QPushButton *>(QStringLiteral("ChatRoomOne_PenBtn"));
    }
    // The pictures of the award row beside the clock.
    int rewardStripSize() const
    {
        // Labels with no picture or an empty one do not count. The result is a number of pictures,
        // not of stars: the four stars on entry show as two pictures.
        int pictures = 0;
        const QWidget *bar = m_room->findChild<QWidget *>(QStringLiteral("ChatRoomOne_NoticeBar"));
        for (const QLabel *label : bar->findChildren<QLabel *>()) {
            if (label->pixmap() && !label->pixmap()->isNull())
                ++pictures;
        }
        return pictures;
    }

private:
    ChatRoomSixTeen *m_room;
};

bool videoShown(VideoWidget *tile)
{
    // isHidden asks for the video widget's own state. isVisible would also be false when a parent
    // is hidden, which says nothing about the tile.
    return !tile->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden();
}

} // namespace

// A whole lesson of the sixteen-seat window against the local service, as a student who comes late
// sees it: the lobby page, the courseware download, the scripted teacher and classmates, the room
// state on the seats, the head-picture picker and its choice reaching another member of the room;
// every stage kept as a screenshot.
class TestE2eSixteenLesson : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sixteenSeatLesson();

private:
    QVariant evalIn(QWebEnginePage *page, const QString &script);
    QVariant evalInLobby(const QString &script);
    // A failed check inside this helper ends the helper alone; the test body goes on with its next
    // line.
    void waitForStep(const QString &note, int timeoutMs = 120000);
    ScenarioPlayer *player() const;
    QVector<SocketFrame> sessionFrames(SocketMsgType type) const;
    QStringList shareRequests() const;
    // The courseware player's jumpSlide calls, as "page,step".
    QStringList slideJumps(const LessonRoom &room);
    void shoot(const QString &stage);

    // Members are destroyed in reverse order, so the temporary home outlasts the service and the
    // instance key declared after it.
    QTemporaryDir m_tmp;
    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<SingleInstance> m_instance;
    Widget *m_widget = nullptr;
    // Filled through the pointer given to startClient. It grows during the whole run, so a check
    // notes the size first and looks at the calls added after that.
    QStringList m_calls;
    QJsonArray m_classes;
    // Read from the scenario file, not from the held lesson. Indexes in this array are compared
    // with the player's step number, so holding a step must not shift the numbering.
    QJsonArray m_steps;
    QString m_shots;
    int m_session = 0;
    int m_shotNumber = 0;
};

void TestE2eSixteenLesson::initTestCase()
{
    QVERIFY(installProgramTranslation());
    agora::rtc::setEngineScriptFile(QStringLiteral(RTC_DEMO_SCRIPT));
    QVERIFY(E2eSetUp::privateHome(m_tmp));
    m_shots = QStringLiteral(SCREENSHOT_DIR);
    QVERIFY(E2eSetUp::emptyFolder(m_shots));
    m_instance = E2eSetUp::holdInstanceKey();
    QVERIFY(m_instance);

    m_service = E2eSetUp::startService(1000);
    QVERIFY(m_service);
    m_service->hostFiles(QStringLiteral(COURSEWARE_DIR));
    // The teacher's steps that end a stage looked at here wait until it has been looked at.
    Scenario lesson;
    QString error;
    QVERIFY2(Scenario::load(scenarioFile(), &lesson, &error), qPrintable(error));
    // The observer that the test brings in takes the next free seat only while nobody has left
    // yet: the first leave waits until the observer's seat has been looked at.
    QVERIFY(TeacherPace::hold(lesson,
                              TeacherPace::noted(scenarioFile(), QStringLiteral("a classmate leaves")),
                              QStringLiteral("arrival seen")));
    // The newcomer takes the tile that the leaver frees. Without this hold the gap could be filled
    // before the seats had been compared with it empty.
    QVERIFY(TeacherPace::hold(lesson,
                              TeacherPace::noted(scenarioFile(), QStringLiteral("a classmate arrives")),
                              QStringLiteral("leave seen")));
    // The teacher must stay away until the hidden video has been seen and the media put back on
    // the engine.
    QVERIFY(TeacherPace::hold(lesson, TeacherPace::noted(scenarioFile(), QStringLiteral("and is back")),
                              QStringLiteral("away seen")));
    m_service->messageServer()->addScenario(lesson);
    m_steps = readJson(scenarioFile()).value("steps").toArray();
    // The sample classes are built with the message port, so the service has to be running by now.
    const QJsonArray samples = ApiService::sampleClasses(m_service->messagePort()).toArray();
    for (const QJsonValue &c : samples) {
        if (c.toObject().value("class_id").toInt() == SixteenClass)
            m_classes.append(c);
    }
    // The lobby check expects a list of one entry, so a second class with this id would break it
    // later and less clearly.
    QCOMPARE(m_classes.size(), 1);
    m_service->apiService()->setData(ApiService::ClassListPath, m_classes);

    m_widget = E2eSetUp::startClient(&m_calls);
    QVERIFY(m_widget);
    QVERIFY(E2eSetUp::lobbyPageReady(PageTimeout));
}

void TestE2eSixteenLesson::cleanupTestCase()
{
    // A test that stopped half-way leaves the room open, so it is left through the window's own
    // slot first. m_widget is still null when the setup failed before the client started.
    if (m_widget && m_widget->chatRoomSixTeen() && m_widget->chatRoomSixTeen()->isVisible())
        m_widget->chatRoomSixTeen()->sure_btn_clicked();
    // The client is closed while the service it talks to still runs; the service goes last.
    E2eSetUp::closeClient(m_widget);
    m_service.reset();
}

QVariant TestE2eSixteenLesson::evalIn(QWebEnginePage *page, const QString &script)
{
    return evalInWebPage(page, script);
}

QVariant TestE2eSixteenLesson::evalInLobby(const QString &script)
{
    return evalInLobbyPage(script);
}

ScenarioPlayer *TestE2eSixteenLesson::player() const
{
    MessageSession *session = m_service->messageServer()->session(m_session);
    // Null is an ordinary answer here, for an unknown session or one without a player yet.
    // waitForStep therefore tests the pointer at each poll.
    return session ? session->findChild<ScenarioPlayer *>() : nullptr;
}

void TestE2eSixteenLesson::waitForStep(const QString &note, int timeoutMs)
{
    int index = -1;
    // The loop runs to the end, so when two steps share a note the later one counts.
    for (int i = 0; i < m_steps.size(); ++i) {
        if (m_steps.at(i).toObject().value("note").toString() == note)
            index = i;
    }
    QVERIFY2(index >= 0, qPrintable(QStringLiteral("no step \"%1\"").arg(note)));
    // The player must be past the step: for a note at index 4 the wait ends once currentStep is 5
    // or more.
    QTRY_VERIFY_WITH_TIMEOUT(player() && player()->currentStep() > index, timeoutMs);
}

QVector<SocketFrame> TestE2eSixteenLesson::sessionFrames(SocketMsgType type) const
{
    QVector<SocketFrame> frames;
    for (const MessageServer::Received &r : m_service->messageServer()->received()) {
        // The Observer talks to the same server, so its frames are left out here; otherwise they
        // would upset counts such as the single ClientReady.
        if (r.session == m_session && r.frame.type == qint16(type))
            frames.append(r.frame);
    }
    return frames;
}

QStringList TestE2eSixteenLesson::shareRequests() const
{
    QStringList keys;
    // The first two entries become one text: "starcount" and "1" give "starcount/1".
    for (const SocketFrame &frame : sessionFrames(SocketMsgType::GetShareContent))
        keys << frame.entryText(0) + QLatin1Char('/') + frame.entryText(1);
    return keys;
}

QStringList TestE2eSixteenLesson::slideJumps(const LessonRoom &room)
{
    // A page that has not yet made its __calls list counts as one without calls, so this can be
    // polled while the player is still loading. A call jumpSlide(2, 0) comes back as "2,0".
    const QString calls =
        evalIn(room.coursewareView()->page(),
               QStringLiteral(
                   "JSON.stringify((window.__calls || []).filter(function (c) {"
                   " return c.name === 'jumpSlide'; }).map(function (c) { return c.args.join(','); }))"))
            .toString();
    QStringList out;
    for (const QJsonValue &v : QJsonDocument::fromJson(calls.toUtf8()).array())
        out << v.toString();
    return out;
}

void TestE2eSixteenLesson::shoot(const QString &stage)
{
    // qWait keeps the event loop running, so pending paints and page updates can reach the window
    // before it is grabbed.
    QTest::qWait(300);
    // The room is pictured while it is visible and the lobby otherwise, so the same call serves
    // before, during and after the class.
    QWidget *shown = m_widget->chatRoomSixTeen() && m_widget->chatRoomSixTeen()->isVisible()
                         ? static_cast<QWidget *>(m_widget->chatRoomSixTeen())
                         : static_cast<QWidget *>(m_widget);
    QString name = stage;
    // Runs of other characters become one dash, and the counter is padded to two digits so that
    // the files sort in the order taken. The first picture, "lobby", is saved as 01-lobby.png.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const QString file = QDir(m_shots).filePath(
        QStringLiteral("%1-%2.png").arg(++m_shotNumber, 2, 10, QLatin1Char('0')).arg(name));
    QVERIFY2(shown->grab().save(file), qPrintable(file));
}

void TestE2eSixteenLesson::sixteenSeatLesson()
{
    // Into the class from the lobby page.
    logInLobbyPage();
    QTRY_COMPARE_WITH_TIMEOUT(evalInLobby("document.querySelectorAll('#classList li').length").toInt(), 1,
                              PageTimeout);
    // A page that has set no busy mark counts as idle. The button is pressed after this wait, so
    // the click does not fall into work still going on.
    QTRY_COMPARE_WITH_TIMEOUT(evalInLobby("document.body.dataset.busy || '0'").toString(),
                              QStringLiteral("0"), PageTimeout);
    shoot(QStringLiteral("lobby"));
    evalInLobby(
        QStringLiteral("document.querySelector('#classList li[data-class-id=\"%1\"] button.enter').click()")
            .arg(SixteenClass));
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->chatRoomSixTeen() && m_widget->chatRoomSixTeen()->isVisible(),
                             PageTimeout);
    const QList<int> sessions = m_service->messageServer()->sessionIds();
    // The last session is taken as this client's. This must happen before the Observer connects,
    // as its session comes later.
    m_session = sessions.last();
    ChatRoomSixTeen *window = m_widget->chatRoomSixTeen();
    const LessonRoom room(window);

    // Who sits where: the student on seat 0, the five classmates after, numbered by the roster.
    const auto seats = [room, window] {
        // An entry reads tile:uid@place name, and empty tiles are left out. "3:14@2" is tile 3,
        // holding uid 14, standing on place 2.
        QStringList out;
        for (int i = 0; i < SeatRoomBase::SeatCount; ++i) {
            StudentHeaderWidget *tile = room.seat(i);
            if (!tile->isOccupied())
                continue;
            int position = -1;
            for (int p = 0; p < SeatRoomBase::SeatCount; ++p) {
                // The place is the one whose position equals the tile's home. A tile that stands
                // on none of them keeps -1, which no expected text contains.
                if (window->metrics().seatPlace[size_t(p)] == tile->homePosition())
                    position = p;
            }
            out << QStringLiteral("%1:%2@%3 %4").arg(i).arg(tile->uid()).arg(position).arg(tile->name());
        }
        return out.join(QStringLiteral(" | "));
    };
    QTRY_COMPARE_WITH_TIMEOUT(
        seats(),
        QString::fromUtf8("0:7@0 1 小明 | 1:12@1 2 小红 | 2:13@2 3 小刚 | 3:14@3 4 小丽 | "
                          "4:15@4 5 小强 | 5:16@5 6 小美"),
        PageTimeout);

    // The room state a late student sees at once: the courseware on the teacher's page with its
    // strokes, the own stars, the classmates' stars and pictures, the ranking theme, the test button.
    QTRY_VERIFY_WITH_TIMEOUT(room.stack()->currentIndex() == BoardArea::CoursewarePage, PageTimeout);
    // toLocalFile is empty for an address that is not a file, so this also shows that the player
    // runs from the downloaded copy.
    QTRY_VERIFY_WITH_TIMEOUT(
        room.coursewareView()->url().toLocalFile().endsWith("PPT/lesson106/playIndex.html"), PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(slideJumps(room).contains(QStringLiteral("2,0")), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(room.overlayBoard()->currentPage(), 2, PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!room.overlayBoard()->pages().value(2).isEmpty(), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(room.ownVideo()->starCount(), 4, PageTimeout);
    QCOMPARE(room.rewardStripSize(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(room.seat(4)->starCount(), 3, PageTimeout);
    // This wait also covers the next line: seat 3 is compared at once, counting on both pictures
    // arriving together.
    QTRY_COMPARE_WITH_TIMEOUT(room.seat(1)->avatarIndex(), 5, PageTimeout);
    QCOMPARE(room.seat(3)->avatarIndex(), 9);
    QCOMPARE(window->overlays()->rankingTheme(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(room.outTestButton()->isVisible(), PageTimeout);
    const QStringList asked = shareRequests();
    // Presence is checked, not order. When a request is absent the message lists the ones that
    // were sent.
    for (const char *request :
         {"classroominfo/1", "starcount/1", "theme/1", "out_test/1", "header/n", "ppt:2/n"})
        QVERIFY2(asked.contains(QString::fromLatin1(request)), qPrintable(asked.join(QLatin1Char(' '))));
    QCOMPARE(sessionFrames(SocketMsgType::ClientReady).size(), 1);
    // The avatar list lacks the student: the picker is offered over the window.
    QTRY_VERIFY_WITH_TIMEOUT(window->seats()->headPicker()->isPickerOpen(), PageTimeout);
    shoot(QStringLiteral("sixteen entered: courseware page 2, five classmates, the picker"));

    // Picture 13, confirmed: the choice reaches another member of the room.
    RawSession other;
    // The Observer is a second member of the same channel and shows what the server passes on. It
    // has to stay connected, because the later seat lists count its uid 99.
    QVERIFY(other.connectTo(m_service->messagePort(), ApiService::classChannel(SixteenClass),
                            QStringLiteral("1099"), QStringLiteral("Observer"), QStringLiteral("99")));
    // The picture is chosen after the Observer has heard of a member, so that it is in the room
    // when the update goes out.
    QTRY_VERIFY_WITH_TIMEOUT(!other.framesOfType(SocketMsgType::MemberEvent).isEmpty(), PageTimeout);
    HeadSelecteWidget *picker = window->seats()->headPicker()->picker();
    // Buttons count from 0 and pictures from 1, so button 12 is picture 13.
    QTest::mouseClick(picker->headButton(12), Qt::LeftButton);
    shoot(QStringLiteral("sixteen picture 13 chosen"));
    QTest::mouseClick(picker->sureButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window->seats()->headPicker()->isPickerOpen(), PageTimeout);
    QCOMPARE(room.seat(0)->avatarIndex(), 13);
    QTRY_COMPARE_WITH_TIMEOUT(sessionFrames(SocketMsgType::UpdateShareContent).size(), 1, PageTimeout);
    // The macro runs the lambda anew at each poll. The value is compared as exact text, so the
    // order of its keys and the quotes around the numbers count too.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&other] {
            for (const SocketFrame &frame : other.framesOfType(SocketMsgType::ShareContentUpdated)) {
                if (frame.entryText(0) == QLatin1String("header") &&
                    frame.entryText(1) == QLatin1String(R"({"icon":"13","uid":"7"})"))
                    return true;
            }
            return false;
        }(),
        PageTimeout);
    // The other member came into the room too, and has a seat.
    QTRY_VERIFY_WITH_TIMEOUT(seats().contains(QStringLiteral("6:99@6")), PageTimeout);
    shoot(QStringLiteral("sixteen picture sent, another member arrived"));
    m_service->messageServer()->openGate(QStringLiteral("arrival seen"));

    waitForStep(QStringLiteral("a classmate leaves"));
    // Uid 13 is gone and tile 2 with it. The others keep their tiles but close up by one place:
    // tile 3 goes from 3 to 2, and the Observer's tile 6 from 6 to 5. The Observer's name itself
    // begins with a space, hence the two spaces.
    QTRY_COMPARE_WITH_TIMEOUT(
        seats(),
        QString::fromUtf8("0:7@0 1 小明 | 1:12@1 2 小红 | 3:14@2 4 小丽 | 4:15@3 5 小强 | "
                          "5:16@4 6 小美 | 6:99@5  Observer"),
        PageTimeout);
    m_service->messageServer()->openGate(QStringLiteral("leave seen"));
    waitForStep(QStringLiteral("a classmate arrives"));
    // Uid 17 gets the freed tile 2 but the last place, 6. It is listed third because the text goes
    // by tile, not by place.
    QTRY_COMPARE_WITH_TIMEOUT(
        seats(),
        QString::fromUtf8("0:7@0 1 小明 | 1:12@1 2 小红 | 2:17@6 7 小龙 | 3:14@2 4 小丽 | "
                          "4:15@3 5 小强 | 5:16@4 6 小美 | 6:99@5  Observer"),
        PageTimeout);
    shoot(QStringLiteral("sixteen a classmate left, another came"));

    // The teacher turns the page of the same document: the player jumps, the board follows.
    waitForStep(QStringLiteral("the page turns"));
    QTRY_VERIFY_WITH_TIMEOUT(slideJumps(room).contains(QStringLiteral("3,1")), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(room.overlayBoard()->currentPage(), 3, PageTimeout);
    waitForStep(QStringLiteral("stars for two"));
    // The own count goes from 4 to 5, the number that the lobby must be told at the end.
    QTRY_COMPARE_WITH_TIMEOUT(room.ownVideo()->starCount(), 5, PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(room.seat(3)->starCount(), 3, PageTimeout);
    QVERIFY(!room.overlayBoard()->pages().value(3).isEmpty());
    shoot(QStringLiteral("sixteen page 3 and new stars"));

    // This leave also re-packs the places: uid 17 goes from place 6 to 2, and tiles 3 to 6 each
    // move on by one. The seat check after the return shows it.
    waitForStep(QStringLiteral("the teacher leaves"));
    QTRY_VERIFY_WITH_TIMEOUT(!room.penButton()->isEnabled(), PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!videoShown(room.teacherVideo()), PageTimeout);
    shoot(QStringLiteral("sixteen the teacher is away"));
    // The teacher's media comes back once the teacher has left the room: the demo's engine takes
    // the teacher's media away and back on its own clock, which a slow run may reach before the
    // teacher's leave; the teacher's video then rightly stays hidden, as the leave hides it and
    // the teacher's return brings no video of its own.
    auto *rtc = agora::rtc::SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
    // The media can be moved by hand on the simulated engine, so the pointer is checked before it
    // is used.
    QVERIFY(rtc);
    const QString channel = rtc->channelId();
    // Removing first gives the same start whether or not the demo script has already brought the
    // teacher back. The channel was read from the engine, so the user returns to the one the
    // client joined.
    rtc->removeRemoteUser(ApiService::TeacherUid);
    rtc->addRemoteUser(ApiService::TeacherUid, 0, -1, agora::rtc::USER_OFFLINE_QUIT, QStringList{channel});
    m_service->messageServer()->openGate(QStringLiteral("away seen"));
    waitForStep(QStringLiteral("and is back"));
    QTRY_VERIFY_WITH_TIMEOUT(videoShown(room.teacherVideo()), PageTimeout);
    // The teacher's leave re-packed the seats in tile order, as any leave does.
    QCOMPARE(seats(), QString::fromUtf8("0:7@0 1 小明 | 1:12@1 2 小红 | 2:17@2 7 小龙 | 3:14@3 4 小丽 | "
                                        "4:15@4 5 小强 | 5:16@5 6 小美 | 6:99@6  Observer"));
    shoot(QStringLiteral("sixteen the teacher is back"));

    // The teacher ends the class: the lobby hears the student's stars.
    const int mark = m_calls.size();
    // The size noted just above limits the later search to calls made from here on. The limit is
    // longer than usual, as the rest of the scenario has to play first.
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<MessageWidget *>(), 60000);
    shoot(QStringLiteral("sixteen the teacher ends the class"));
    QTest::mouseClick(window->findChild<MessageWidget *>()->findChild<QPushButton *>(
                          QStringLiteral("MessageWidget_SureBtn")),
                      Qt::LeftButton);
    // The 5 is the four stars on entry and the one given on page 3. Other calls may stand beside
    // it, so the list is searched, not compared whole.
    QTRY_VERIFY_WITH_TIMEOUT(m_calls.mid(mark).contains(LobbyPageCalls::classOver(SixteenClass, 5)),
                             PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), PageTimeout);
    // The server keeps its received frames, so the session can still be searched after the window
    // has closed.
    QTRY_COMPARE_WITH_TIMEOUT(sessionFrames(SocketMsgType::LeaveRoom).size(), 1, PageTimeout);
    shoot(QStringLiteral("sixteen over, back in the lobby"));
}

// The test class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be
// included below the class.
QTEST_MAIN(TestE2eSixteenLesson)
#include "tst_e2e_sixteen_lesson.moc"
