/*
 * Plays three lessons in turn in the small-class window against the local service, checking
 * widgets, sent frames, web page calls and lobby calls. enter() opens a class from the lobby and
 * sets m_session, m_lesson and m_steps, which the waiting and frame helpers read, so each lesson
 * begins with it. A lesson then waits for a scripted step, looks at the window through LessonRoom,
 * keeps a picture and opens the gate that holdStages set. The lessons share one client and
 * service, and the second compares its opening with the first's, so their order counts.
 */
#include "E2eSetUp.h"
#include "LobbyPage.h"
#include "PageScript.h"
#include "ProgramTranslation.h"
#include "TeacherPace.h"
#include "WidgetSnapshot.h"

#include "activities/AnswerHintPage.h"
#include "activities/DiceWidget.h"
#include "activities/GeneralListWidget.h"
#include "activities/OptionWidget.h"
#include "activities/ResponderWidget.h"
#include "activities/RestWgt.h"
#include "activities/TinyTimerWidget.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/SourceLoadingWidget.h"
#include "lobby/Widget.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/VideoWidget.h"
#include "platform/rtc/RtcEngineFactory.h"
#include "platform/rtc/SimRtcEngine.h"
#include "platform/system/SingleInstance.h"
#include "platform/web/WebBrowser.h"
#include "rooms/BoardArea.h"
#include "rooms/small/ChatRoomSix.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/MessageSession.h"
#include "tools/localservice/ScenarioPlayer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <algorithm>

#include <memory>

using agora::rtc::SimRtcEngine;

namespace {

// Milliseconds; the default patience of the polling checks. Waits that span a longer stretch of
// the scenario pass their own limit.
const int PageTimeout = 30000;
// Given to a copy of the first small class. Its channel is derived from the id, which gives the
// third lesson a room and a scenario of its own.
const int OtherLoginClass = 109;

// Failure gives an empty object, not an error. In enter() such a scenario has no rooms, so
// m_lesson stays empty and the lesson's comparison of the name fails.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The engine lives on between lessons and its call log grows with it, so a lesson that checks the
// log for its own calls has to clear it first.
SimRtcEngine *engine()
{
    return SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
}

// The name comes without its ending and is also the text by which holdStages and the lessons know
// the scenario.
QString scenarioFile(const QString &name)
{
    return QDir(QStringLiteral(SCENARIO_DIR)).filePath(name + QStringLiteral(".json"));
}

// The teacher's steps that end a stage the lessons look at wait until it has been looked at.
bool holdStages(const QString &name, Scenario &lesson)
{
    const QString file = scenarioFile(name);
    // Looked up before the other holds and used as the last one, so a hold must leave the indexes
    // of the remaining steps as they are. For a scenario without a branch below the result is not
    // used.
    const int restEnds = TeacherPace::find(lesson, {QStringLiteral(R"("rest":false)")});
    if (name == QLatin1String("lesson-one-to-one")) {
        // The chain stops at the first hold that fails and returns false, which makes initTestCase
        // fail with the scenario's name instead of leaving a stage unguarded.
        return TeacherPace::hold(lesson, TeacherPace::noted(file, QStringLiteral("next slide")),
                                 QStringLiteral("first slide seen")) &&
               TeacherPace::hold(lesson, TeacherPace::noted(file, QStringLiteral("an item erased")),
                                 QStringLiteral("drawing seen")) &&
               TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "i-clicker", "close"),
                                 QStringLiteral("result seen")) &&
               TeacherPace::hold(lesson, restEnds, QStringLiteral("break seen"));
    }
    // The other-login scenario has no stage to wait for and plays at its own pace, which counts as
    // success.
    if (name != QLatin1String("lesson-one-to-six"))
        return true;
    // These gate names are the ones that oneToSixLesson opens. A name that differed would keep the
    // teacher waiting at that step, and the next waitForStep would run into its limit.
    return TeacherPace::hold(lesson, TeacherPace::noted(file, QStringLiteral("a classmate leaves")),
                             QStringLiteral("entry seen")) &&
           TeacherPace::hold(lesson, TeacherPace::noted(file, QStringLiteral("a sixth arrives")),
                             QStringLiteral("leave seen")) &&
           TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "video_change", "end"),
                             QStringLiteral("contest seen")) &&
           TeacherPace::hold(lesson, TeacherPace::noted(file, QStringLiteral("and is back")),
                             QStringLiteral("away seen")) &&
           TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "rostrum", "down"),
                             QStringLiteral("board seen")) &&
           TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "reward_statistics", "close"),
                             QStringLiteral("ranking seen")) &&
           TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "lottery", "close"),
                             QStringLiteral("draw seen")) &&
           TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "game", "close"),
                             QStringLiteral("result page seen")) &&
           TeacherPace::hold(lesson, restEnds, QStringLiteral("break seen"));
}

// The window's parts as the student sees them, found by their object names, types and pages.
class LessonRoom
{
public:
    // The window is borrowed, not owned. Copies point at the same window, so the lambdas in the
    // lessons can hold this object by value.
    explicit LessonRoom(ChatRoomSix *room) : m_room(room) {}

    bool isVisible() const { return m_room->isVisible(); }
    // T is the pointer type here, as in QObject::findChild, while shown() takes the plain class:
    // findChild<DiceWidget *>() but shown<RestWgt>(). A hidden widget is found too.
    template <typename T> T findChild() const { return m_room->findChild<T>(); }
    template <typename T> QList<T> findChildren() const { return m_room->findChildren<T>(); }

    QStackedWidget *stack() const
    {
        return m_room->findChild<QStackedWidget *>(QStringLiteral("ChatRoomOne_BoardStack"));
    }
    QWebEngineView *coursewareView() const
    {
        return qobject_cast<QWebEngineView *>(stack()->widget(BoardArea::CoursewarePage));
    }
    BoardView *board() const { return qobject_cast<BoardView *>(stack()->widget(BoardArea::BoardPage)); }
    // The board over the courseware: the one that is not the whiteboard page.
    BoardView *overlayBoard() const
    {
        // The whiteboard is known by its page in the stack, and the first board that is a
        // different object is returned. With a third board in the window this choice would no
        // longer be certain.
        for (BoardView *view : m_room->findChildren<BoardView *>()) {
            if (view != board())
                return view;
        }
        return nullptr;
    }
    // The board of the page shown.
    BoardView *currentBoard() const
    {
        // Decided at the moment of the call, so the answer changes when the teacher switches
        // pages. A classmate called to the board is looked for on whichever board is showing.
        return stack()->currentIndex() == BoardArea::CoursewarePage ? overlayBoard() : board();
    }
    VideoWidget *ownVideo() const
    {
        return m_room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSix_OwnVideo"));
    }
    VideoWidget *teacherVideo() const
    {
        return m_room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSix_TeacherVideo"));
    }
    VideoWidget *studentVideo(int tile) const
    {
        // The tile number is part of the object name. The search goes through the whole window, so
        // a tile is still found after it has moved onto the contest overlay or a board.
        return m_room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSix_StudentVideo%1").arg(tile));
    }
    QPushButton *penButton() const
    {
        return m_room->findChild<QPushButton *>(QStringLiteral("ChatRoomOne_PenBtn"));
    }
    QPushButton *undoButton() const
    {
        return m_room->findChild<QPushButton *>(QStringLiteral("ChatRoomOne_RevocationBtn"));
    }
    // Null until a contest has made the overlay, so callers test the pointer before they ask
    // whether it is visible.
    QLabel *pkOverlay() const { return m_room->findChild<QLabel *>(QStringLiteral("ChatRoomSix_PkOverlay")); }
    ResponderWidget *responder() const { return m_room->findChild<ResponderWidget *>(); }
    // The pictures of the award row beside the clock.
    int rewardStripSize() const
    {
        // This counts pictures, not stars: two stars on entry show as two pictures, and the later
        // five as three.
        int pictures = 0;
        const QWidget *bar = m_room->findChild<QWidget *>(QStringLiteral("ChatRoomOne_NoticeBar"));
        for (const QLabel *label : bar->findChildren<QLabel *>()) {
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                ++pictures;
        }
        return pictures;
    }
    // The one of its kind that shows; null when none does.
    template <typename T> T *shown() const
    {
        // Hidden widgets of the same kind are passed over, so one left from an earlier activity is
        // not mistaken for the current one. If several show, the first one found is returned.
        for (T *widget : m_room->findChildren<T *>()) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }
    // The page that shows the given page of the web application (its path and fragment).
    WebViewWidget *page(const QString &path, const QString &fragment = QString()) const
    {
        for (WebViewWidget *page : m_room->findChildren<WebViewWidget *>()) {
            // A page without a view yet gets an empty address, which matches none of the paths
            // asked for. The path is compared by its end but the fragment exactly: lottery and
            // answer statistics share one file, and the fragment alone tells them apart.
            const QUrl url = page->view() ? page->view()->url() : QUrl();
            if (page->isVisible() && url.path().endsWith(path) && url.fragment() == fragment)
                return page;
        }
        return nullptr;
    }
    WebViewWidget *lotteryPage() const { return page(QStringLiteral("lottery/index.html")); }
    WebViewWidget *answerPage() const
    {
        return page(QStringLiteral("lottery/index.html"), QStringLiteral("/answerStatistics"));
    }
    WebViewWidget *gamePage() const { return page(QStringLiteral("clientGameBox/student.html")); }

private:
    ChatRoomSix *m_room;
};

bool videoShown(VideoWidget *tile)
{
    // Asks for the video widget's own state, so a tile whose parent happens to be hidden is not
    // reported as having lost its video.
    return !tile->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden();
}

// The names of the calls a page recorded, "name(args)" each.
QStringList pageCalls(QWebEngineView *view)
{
    QStringList calls;
    for (const QJsonValue &call : recordedCalls(view->page())) {
        const QJsonObject o = call.toObject();
        // The arguments are written as compact JSON and the outer brackets cut off, so [2,1] for
        // jumpSlide becomes "jumpSlide(2,1)". Text arguments keep their quotes, and a call without
        // arguments ends in "()".
        calls << o.value("name").toString() + QLatin1Char('(') +
                     QString::fromUtf8(
                         QJsonDocument(o.value("args").toArray()).toJson(QJsonDocument::Compact))
                         .mid(1)
                         .chopped(1) +
                     QLatin1Char(')');
    }
    return calls;
}

bool anyStartsWith(const QStringList &list, const QString &start)
{
    // An empty list gives false, so this can be polled before the first call. Comparing the start
    // lets a check name a command without knowing the rest of its arguments.
    for (const QString &item : list) {
        if (item.startsWith(start))
            return true;
    }
    return false;
}

// A stroke drawn with the mouse across the board.
void drawStroke(QWidget *board)
{
    // The stroke starts a quarter of the way across at half height. Thirty moves of 8 pixels take
    // it 240 to the right, so the board must be more than 320 wide to hold it. On a board 800 wide
    // it runs from x 200 to 440.
    const QPoint from(board->width() / 4, board->height() / 2);
    // The events go straight to the board and have been handled when sendEvent returns, whatever
    // the real mouse does. Left is named as the button throughout; buttons tells what is still
    // held, hence none at the release.
    const auto send = [board](QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, board->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(board, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The height goes up in steps of 5 and falls back after each seventh point, between 0 and 30,
    // so the stroke is a zigzag and not a straight line.
    for (int i = 1; i <= 30; ++i)
        send(QEvent::MouseMove, from + QPoint(i * 8, (i % 7) * 5), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(240, 0), Qt::NoButton);
}

} // namespace

// Whole lessons of the small-class window against the local service, as a student sees them: the
// lobby page, the courseware download, the scripted teacher and classmates (the lessons'
// scenarios) and the simulated RTC engine's teacher and classmates (the demo's RTC script), every
// stage kept as a screenshot.
class TestE2eSmallLessons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void oneToOneLesson();
    // The same window, the next class.
    void oneToSixLesson();
    void anotherLoginEndsTheClass();

protected:
    // Keeps a picture of each download dialog the lobby shows.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVariant evalIn(QWebEnginePage *page, const QString &script);
    QVariant evalInLobby(const QString &script);
    void loginIfNeeded();
    // Enters a class from the lobby page and waits for the small-class window.
    ChatRoomSix *enter(int classId);
    // The step of the session's lesson whose note is this; waits until its action has run.
    void waitForStep(const QString &note, int timeoutMs = 150000);
    ScenarioPlayer *player() const;
    int latestSession() const;
    QVector<SocketFrame> sessionFrames(SocketMsgType type) const;
    QStringList shareRequests() const;
    bool firstTickFetchesTheRoomStateThen(const QString &page) const;
    // The room messages (302) the client sent in this class.
    QStringList sentMessages() const;
    void shoot(const QString &stage);
    void keepPicture(QWidget *shown, const QString &stage);
    // The teacher's end notice: waits for it, keeps its picture and presses its Sure.
    void confirmTeacherEnd(QWidget *room, const QString &stage);
    // What the window shows of the class when the lobby has just opened it.
    QStringList openingSnapshot(QWidget *room) const;

    // Destroyed last, as members go in reverse order, so the temporary home is still there while
    // the others are taken down.
    QTemporaryDir m_tmp;
    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<SingleInstance> m_instance;
    Widget *m_widget = nullptr;
    // Filled through the pointer passed to startClient and kept over the lessons. A lesson notes
    // the size and compares the calls added after it.
    QStringList m_calls;
    // What the lobby is served. loginIfNeeded compares the number of entries on the page with the
    // size of this list.
    QJsonArray m_classes;
    QString m_lesson;
    // The steps of the lesson entered last, read from its file. The array positions stand for the
    // player's step numbers.
    QJsonArray m_steps;
    QString m_shots;
    // The server's number for the current class; 0 until one has been entered.
    int m_session = 0;
    int m_shotNumber = 0;
    // The window's picture at the opening of each class.
    QList<QStringList> m_openings;
};

void TestE2eSmallLessons::initTestCase()
{
    QVERIFY(installProgramTranslation());
    // The demo's remote users, read when the engine is made.
    agora::rtc::setEngineScriptFile(QStringLiteral(RTC_DEMO_SCRIPT));
    QVERIFY(E2eSetUp::privateHome(m_tmp));
    m_shots = QStringLiteral(SCREENSHOT_DIR);
    QVERIFY(E2eSetUp::emptyFolder(m_shots));
    m_instance = E2eSetUp::holdInstanceKey();
    QVERIFY(m_instance);

    m_service = E2eSetUp::startService(1000);
    QVERIFY(m_service);
    m_service->hostFiles(QStringLiteral(COURSEWARE_DIR));
    for (const char *name : {"lesson-one-to-one", "lesson-one-to-six", "other-login"}) {
        Scenario lesson;
        QString error;
        QVERIFY2(Scenario::load(scenarioFile(QString::fromLatin1(name)), &lesson, &error), qPrintable(error));
        // Held before the lesson is handed to the server, so that what is added already has its
        // gates.
        QVERIFY2(holdStages(QString::fromLatin1(name), lesson), name);
        m_service->messageServer()->addScenario(lesson);
    }
    // The sample small classes, and one more in a room of its own for the other login.
    const QJsonArray samples = ApiService::sampleClasses(m_service->messagePort()).toArray();
    // Just the classes of mode 1 or 2 go on the list. Class 102 is of mode 2, as the attendance
    // record at the end of its lesson shows.
    for (const QJsonValue &c : samples) {
        const int mode = c.toObject().value("mode").toInt();
        if (mode == 1 || mode == 2)
            m_classes.append(c);
    }
    QJsonObject other = m_classes.first().toObject();
    other.insert("class_id", OtherLoginClass);
    other.insert("course_name", QStringLiteral("Another login"));
    // JSON objects are values, so these are copies. A changed classRoomInfo has to be put back
    // into resource, and resource into the class; without either insert the change would be lost.
    QJsonObject resource = other.value("resource").toObject();
    QJsonObject info = resource.value("classRoomInfo").toObject();
    info.insert("room_channel", ApiService::classChannel(OtherLoginClass));
    info.insert("channel", ApiService::classChannel(OtherLoginClass));
    resource.insert("classRoomInfo", info);
    // Without lesson wares this class brings no courseware for the lobby to download.
    resource.insert("lessonWares", QJsonArray());
    other.insert("resource", resource);
    m_classes.append(other);
    // Set before the client starts, so that the first list it asks for already has the added
    // class.
    m_service->apiService()->setData(ApiService::ClassListPath, m_classes);

    m_widget = E2eSetUp::startClient(&m_calls);
    QVERIFY(m_widget);
    QVERIFY(E2eSetUp::lobbyPageReady(PageTimeout));
    // Installed on the application, because the download dialogs are made by the lobby and the
    // test has no pointer to them beforehand.
    qApp->installEventFilter(this);

    // The window as the lobby has just opened it, before the class's messages reach it.
    connect(SocketHandler::instance(), &SocketHandler::sigCreatConf, this, [this] {
        // One entry is added each time the signal finds the window visible. oneToSixLesson waits
        // for two and compares them, so it depends on oneToOneLesson having run before it.
        if (m_widget->chatRoomSix() && m_widget->chatRoomSix()->isVisible())
            m_openings.append(openingSnapshot(m_widget->chatRoomSix()));
    });
}

// A lesson that failed half-way is left, so that the next one starts from the lobby.
void TestE2eSmallLessons::cleanup()
{
    // Qt Test calls this after each lesson, passed or failed. A lesson that ended normally has
    // hidden the window already, and then the wait alone is left.
    if (m_widget->chatRoomSix() && m_widget->chatRoomSix()->isVisible())
        m_widget->chatRoomSix()->sure_btn_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(!m_widget->isInClass(), PageTimeout);
}

void TestE2eSmallLessons::cleanupTestCase()
{
    // The filter goes first, so that dialogs shown while the client closes are not pictured. The
    // client is closed before the service it is connected to.
    qApp->removeEventFilter(this);
    E2eSetUp::closeClient(m_widget);
    m_service.reset();
}

QVariant TestE2eSmallLessons::evalIn(QWebEnginePage *page, const QString &script)
{
    return evalInWebPage(page, script);
}

QVariant TestE2eSmallLessons::evalInLobby(const QString &script)
{
    return evalInLobbyPage(script);
}

void TestE2eSmallLessons::loginIfNeeded()
{
    // The client stays logged in from one lesson to the next, so the login is done when the page
    // asks for it. The wait below then covers both cases.
    logInLobbyPageIfNeeded();
    QTRY_COMPARE_WITH_TIMEOUT(evalInLobby("document.querySelectorAll('#classList li').length").toInt(),
                              m_classes.size(), PageTimeout);
}

ChatRoomSix *TestE2eSmallLessons::enter(int classId)
{
    bool ok = false;
    // A failing check leaves its function with a bare return, which a function with a result does
    // not allow. The checks therefore stand in a lambda, and ok remains false if one of them left
    // it early.
    [&] {
        loginIfNeeded();
        QTRY_COMPARE_WITH_TIMEOUT(evalInLobby("document.body.dataset.busy || '0'").toString(),
                                  QStringLiteral("0"), PageTimeout);
        shoot(QStringLiteral("lobby before class %1").arg(classId));
        // Logins of earlier lessons are in this count. Waiting for one more makes sure that the
        // session read below belongs to this class and not to the one before.
        const int logins = m_service->messageServer()->receivedOfType(SocketMsgType::Login).size();
        evalInLobby(QStringLiteral(
                        "document.querySelector('#classList li[data-class-id=\"%1\"] button.enter').click()")
                        .arg(classId));
        QTRY_COMPARE_WITH_TIMEOUT(m_service->messageServer()->receivedOfType(SocketMsgType::Login).size(),
                                  logins + 1, PageTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(m_widget->chatRoomSix() && m_widget->chatRoomSix()->isVisible(),
                                 PageTimeout);
        ok = true;
    }();
    if (!ok)
        return nullptr;
    m_session = latestSession();
    // Cleared first, so that a class without a scenario fails the lesson's comparison instead of
    // keeping the previous name.
    m_lesson = QString();
    for (const QString &name : {QStringLiteral("lesson-one-to-one"), QStringLiteral("lesson-one-to-six"),
                                QStringLiteral("other-login")}) {
        const QJsonObject scenario = readJson(scenarioFile(name));
        // The scenario is the one whose rooms name this class's channel, so the class id alone
        // settles which steps waitForStep will look for.
        if (scenario.value("rooms").toArray().contains(ApiService::classChannel(classId))) {
            m_lesson = name;
            m_steps = scenario.value("steps").toArray();
        }
    }
    return m_widget->chatRoomSix();
}

int TestE2eSmallLessons::latestSession() const
{
    const QList<int> ids = m_service->messageServer()->sessionIds();
    // Zero stands for no session at all. Otherwise the last id is taken as the newest.
    return ids.isEmpty() ? 0 : ids.last();
}

ScenarioPlayer *TestE2eSmallLessons::player() const
{
    MessageSession *session = m_service->messageServer()->session(m_session);
    // Null while the session is unknown or has no player yet, so each use tests the pointer.
    return session ? session->findChild<ScenarioPlayer *>() : nullptr;
}

void TestE2eSmallLessons::waitForStep(const QString &note, int timeoutMs)
{
    int index = -1;
    // The search does not stop at a match, so the last step with the note counts. Without a match
    // the index stays -1 and the message names the note and the lesson.
    for (int i = 0; i < m_steps.size(); ++i) {
        if (m_steps.at(i).toObject().value("note").toString() == note)
            index = i;
    }
    QVERIFY2(index >= 0, qPrintable(QStringLiteral("no step \"%1\" in %2").arg(note, m_lesson)));
    // The step's index has to be passed, not just reached: with index 7 the wait ends at step 8.
    // The player is looked up at each poll, as it may come later than the call.
    QTRY_VERIFY_WITH_TIMEOUT(player() && player()->currentStep() > index, timeoutMs);
}

QVector<SocketFrame> TestE2eSmallLessons::sessionFrames(SocketMsgType type) const
{
    QVector<SocketFrame> frames;
    for (const MessageServer::Received &r : m_service->messageServer()->received()) {
        // The server's list covers all the lessons so far. Filtering by session lets a lesson
        // expect exact counts, such as one LeaveRoom.
        if (r.session == m_session && r.frame.type == qint16(type))
            frames.append(r.frame);
    }
    return frames;
}

QStringList TestE2eSmallLessons::shareRequests() const
{
    QStringList keys;
    // Entries 0 and 1 are joined with a slash, so a request for "Group" with "1" reads "Group/1".
    for (const SocketFrame &frame : sessionFrames(SocketMsgType::GetShareContent))
        keys << frame.entryText(0) + QLatin1Char('/') + frame.entryText(1);
    return keys;
}

// The first tick asks for the room's state in one go; the page the room info names is asked
// for after its answer. A classmate's arrival asks for stars and teams at any time besides.
bool TestE2eSmallLessons::firstTickFetchesTheRoomStateThen(const QString &page) const
{
    const QStringList keys = shareRequests();
    // With classroominfo/1, starcount/1, Group/1 and ppt:1/n the first index is 0, the next three
    // match, and the page at 3 lies beyond 2, so the result is true. An absent page gives -1 and
    // fails, as does one first asked for before the others.
    const int first = keys.indexOf(QStringLiteral("classroominfo/1"));
    return first >= 0 && keys.mid(first, 3) == QStringList({"classroominfo/1", "starcount/1", "Group/1"}) &&
           keys.indexOf(page) > first + 2;
}

QStringList TestE2eSmallLessons::sentMessages() const
{
    QStringList texts;
    // Entry 0 of such a frame is the message's JSON text, which the lessons search for a command
    // or a domain.
    for (const SocketFrame &frame : sessionFrames(SocketMsgType::SendRoomMessage))
        texts << frame.entryText(0);
    return texts;
}

void TestE2eSmallLessons::shoot(const QString &stage)
{
    // Give the pages a moment to paint what they were just given.
    QTest::qWait(300);
    // After the class the room is hidden, so the same call then keeps a picture of the lobby.
    QWidget *shown = m_widget->chatRoomSix() && m_widget->chatRoomSix()->isVisible()
                         ? static_cast<QWidget *>(m_widget->chatRoomSix())
                         : static_cast<QWidget *>(m_widget);
    keepPicture(shown, stage);
}

void TestE2eSmallLessons::keepPicture(QWidget *shown, const QString &stage)
{
    // Characters other than letters and digits are folded into single dashes. Download dialogs
    // take numbers from the same counter, so the files sort in the order the pictures were taken.
    QString name = stage;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const QString file = QDir(m_shots).filePath(
        QStringLiteral("%1-%2.png").arg(++m_shotNumber, 2, 10, QLatin1Char('0')).arg(name));
    QVERIFY2(shown->grab().save(file), qPrintable(file));
}

bool TestE2eSmallLessons::eventFilter(QObject *watched, QEvent *event)
{
    // The lobby shows the dialog, then starts its job: the picture is taken once the job has begun,
    // without waiting, since a local download may end the dialog at once.
    if (event->type() == QEvent::Show) {
        if (auto *dialog = qobject_cast<SourceLoadingWidget *>(watched)) {
            // The dialog may be deleted before the timer runs. QPointer turns null then, and the
            // lambda does no more than test it.
            QPointer<SourceLoadingWidget> shown(dialog);
            QTimer::singleShot(0, this, [this, shown] {
                if (shown && shown->isVisible())
                    keepPicture(shown, QStringLiteral("download dialog"));
            });
        }
    }
    // The event is not held back: the base class returns false, so the dialog gets its Show event
    // as usual.
    return QObject::eventFilter(watched, event);
}

void TestE2eSmallLessons::confirmTeacherEnd(QWidget *room, const QString &stage)
{
    // The notice comes at the scenario's own time after the last gate, hence the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(room->findChild<MessageWidget *>(), 90000);
    shoot(stage);
    // The click is handled before mouseClick returns, which is why the lessons can compare the
    // lobby calls right after this helper.
    QTest::mouseClick(
        room->findChild<MessageWidget *>()->findChild<QPushButton *>(QStringLiteral("MessageWidget_SureBtn")),
        Qt::LeftButton);
}

QStringList TestE2eSmallLessons::openingSnapshot(QWidget *room) const
{
    // The clock shows each class's own time; the pictures of the own camera come as they come; where
    // hidden badges would stand is not seen.
    static const QRegularExpression place(QStringLiteral("\\|-?\\d+,-?\\d+ \\d+x\\d+"));
    QStringList lines;
    // The line is taken by value because it may be shortened below.
    for (QString line : WidgetSnapshot::of(room)) {
        if (line.contains(QLatin1String("ClockLabel")) || line.contains(QLatin1String("VideoWidget_Video")))
            continue;
        // A hidden widget loses its position and size, a part such as "|12,-4 80x30", and keeps
        // the rest. It is still compared by name and state.
        if (line.contains(QLatin1String("|hidden|")))
            line.remove(place);
        lines << line;
    }
    return lines;
}

// --- the one-to-one lesson -------------------------------------------------------------------

void TestE2eSmallLessons::oneToOneLesson()
{
    // The service's request list runs on over the lessons, so the leave is checked as one more
    // than this count.
    const int exits = m_service->apiService()->requests(ApiService::ExitAttendancePath).size();
    ChatRoomSix *window = enter(101);
    QVERIFY(window);
    const LessonRoom room(window);
    QCOMPARE(m_lesson, QStringLiteral("lesson-one-to-one"));

    // The room state a late student sees at once: the courseware page of the document that the
    // lobby downloaded, with its strokes, the award row of two stars and the red team badge.
    QTRY_VERIFY_WITH_TIMEOUT(room.stack()->currentIndex() == BoardArea::CoursewarePage, PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(
        room.coursewareView()->url().toLocalFile().endsWith("PPT/lesson101/playIndex.html"), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(room.rewardStripSize(), 2, PageTimeout);
    // Compared without waiting, once the award row has its two pictures: the lesson counts on
    // stars, team and name having come by then.
    QCOMPARE(room.ownVideo()->starCount(), 2);
    QCOMPARE(room.ownVideo()->pkTeam(), QStringLiteral("red"));
    QCOMPARE(room.ownVideo()->name(), QStringLiteral("1 小明"));
    QTRY_VERIFY_WITH_TIMEOUT(!room.overlayBoard()->pages().value(1).isEmpty(), PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(videoShown(room.teacherVideo()), PageTimeout);
    // The page's request follows the room info's answer.
    QTRY_VERIFY2_WITH_TIMEOUT(firstTickFetchesTheRoomStateThen(QStringLiteral("ppt:1/n")),
                              qPrintable(shareRequests().join(QStringLiteral(", "))), PageTimeout);
    // One per class: the client must not announce itself again when the room state arrives. The
    // same count is checked once more at the end.
    QCOMPARE(sessionFrames(SocketMsgType::ClientReady).size(), 1);
    // The player comes to the teacher's slide once it has loaded.
    QTRY_VERIFY_WITH_TIMEOUT(anyStartsWith(pageCalls(room.coursewareView()), QStringLiteral("jumpSlide(1,")),
                             PageTimeout);
    shoot(QStringLiteral("one to one entered: courseware page 1"));
    m_service->messageServer()->openGate(QStringLiteral("first slide seen"));

    waitForStep(QStringLiteral("the slide's second step"));
    // Page 2, step 1. The player's numbers are recorded without quotes, so the text has to match
    // in that form.
    QTRY_VERIFY_WITH_TIMEOUT(pageCalls(room.coursewareView()).contains(QStringLiteral("jumpSlide(2,1)")),
                             PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!room.overlayBoard()->pages().value(2).isEmpty(), PageTimeout);
    QCOMPARE(room.overlayBoard()->currentPage(), 2);
    shoot(QStringLiteral("one to one courseware page 2 with the teacher's strokes"));

    // The student draws on the courseware and takes the stroke back.
    waitForStep(QStringLiteral("the student may draw"));
    QTRY_VERIFY_WITH_TIMEOUT(room.penButton()->isEnabled(), PageTimeout);
    // Taken before the stroke, and compared with "more than", because a stroke may be sent in more
    // than one update.
    const int updates = sessionFrames(SocketMsgType::UpdateShareContent).size();
    drawStroke(room.overlayBoard());
    QTRY_VERIFY_WITH_TIMEOUT(sessionFrames(SocketMsgType::UpdateShareContent).size() > updates, PageTimeout);
    // The update is stored under the document page being drawn on, the same key by which a page is
    // asked for in "ppt:1/n".
    QCOMPARE(sessionFrames(SocketMsgType::UpdateShareContent).last().entryText(0), QStringLiteral("ppt:2"));
    shoot(QStringLiteral("one to one the student draws"));
    QTest::mouseClick(room.undoButton(), Qt::LeftButton);
    // Taking a stroke back travels as a room message, not as an update of the shared content, so
    // it is looked for in the other list.
    QTRY_VERIFY_WITH_TIMEOUT(anyStartsWith(sentMessages(), QStringLiteral(R"({"command":"undo")")),
                             PageTimeout);
    m_service->messageServer()->openGate(QStringLiteral("drawing seen"));

    waitForStep(QStringLiteral("the whiteboard"));
    // The cast gives both sides the same type, which QCOMPARE needs.
    QTRY_COMPARE_WITH_TIMEOUT(room.stack()->currentIndex(), int(BoardArea::BoardPage), PageTimeout);
    waitForStep(QStringLiteral("the teacher takes the stroke back"));
    // The whiteboard's stroke from before the student came is there; the teacher's undo took only
    // the stroke drawn since.
    QTRY_COMPARE_WITH_TIMEOUT(room.board()->pages().value(0).size(), 1, PageTimeout);
    // The remaining item is recognised by its starting point, which shows that it is the older
    // stroke and not the one the teacher drew and took back.
    QVERIFY(
        room.board()->pages().value(0).items().first().json().contains(QLatin1String(R"("x":0.1,"y":0.2)")));
    shoot(QStringLiteral("one to one whiteboard"));

    waitForStep(QStringLiteral("answer card"));
    QTRY_VERIFY_WITH_TIMEOUT(room.shown<OptionWidget>(), PageTimeout);
    shoot(QStringLiteral("one to one answer card"));
    // The slots are called directly, first the choice and then the confirmation. The card is
    // looked up again for the second call.
    room.shown<OptionWidget>()->answer_btn_clicked(1);
    room.shown<OptionWidget>()->sure_btn_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(anyStartsWith(sentMessages(), QStringLiteral(R"({"command":"submit")")),
                             PageTimeout);
    // findChild gives null before the page exists, so the pointer is tested before its visibility.
    QTRY_VERIFY_WITH_TIMEOUT(
        room.findChild<AnswerHintPage *>() && room.findChild<AnswerHintPage *>()->isVisible(), PageTimeout);
    shoot(QStringLiteral("one to one answer result"));
    m_service->messageServer()->openGate(QStringLiteral("result seen"));

    waitForStep(QStringLiteral("quick-answer race"));
    QTRY_VERIFY_WITH_TIMEOUT(room.responder() && room.responder()->isVisible() &&
                                 room.responder()->buzzer()->isVisible(),
                             PageTimeout);
    shoot(QStringLiteral("one to one quick-answer race"));
    QTest::mouseClick(room.responder()->buzzer(), Qt::LeftButton);
    // Joining with line breaks lets one search cover all the messages sent so far.
    QTRY_VERIFY_WITH_TIMEOUT(sentMessages().join('\n').contains(QLatin1String(R"("domain":"responder")")),
                             PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(room.responder()->isVisible(), PageTimeout);
    shoot(QStringLiteral("one to one the student wins the race"));

    waitForStep(QStringLiteral("a countdown"));
    QTRY_VERIFY_WITH_TIMEOUT(room.findChild<TinyTimerWidget *>(), PageTimeout);
    // The strip went from two pictures to three with the stars for the race.
    QTRY_COMPARE_WITH_TIMEOUT(room.rewardStripSize(), 3, PageTimeout);
    shoot(QStringLiteral("one to one countdown and five stars"));
    waitForStep(QStringLiteral("dice"));
    QTRY_VERIFY_WITH_TIMEOUT(room.findChild<DiceWidget *>(), PageTimeout);
    shoot(QStringLiteral("one to one dice"));

    waitForStep(QStringLiteral("a break"));
    QTRY_VERIFY_WITH_TIMEOUT(room.shown<RestWgt>(), PageTimeout);
    // The pen and the teacher's video are compared at once, on the ground that both have changed
    // by the time the break shows.
    QVERIFY(!room.penButton()->isEnabled());
    QVERIFY(!videoShown(room.teacherVideo()));
    shoot(QStringLiteral("one to one break"));
    m_service->messageServer()->openGate(QStringLiteral("break seen"));
    // The break's widget must be gone from the window, not just hidden, so the search here ignores
    // visibility.
    QTRY_VERIFY_WITH_TIMEOUT(room.findChildren<RestWgt *>().isEmpty(), PageTimeout);
    QVERIFY(videoShown(room.teacherVideo()));

    // From here on the lobby must get exactly two calls, in this order: isEnterClassroom(0) and
    // then classOver with the stars.
    const int mark = m_calls.size();
    confirmTeacherEnd(window, QStringLiteral("one to one teacher ends the class"));
    // Six stars at the end: two, three for the race, one for all.
    QCOMPARE(m_calls.mid(mark),
             QStringList({LobbyPageCalls::isEnterClassroom(0), LobbyPageCalls::classOver(101, 6)}));
    QVERIFY(engine()->callLog().contains(QStringLiteral("joinChannel(token-101, room101, null, 7)")));
    QVERIFY(!room.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(sessionFrames(SocketMsgType::LeaveRoom).size(), 1, PageTimeout);
    QCOMPARE(sessionFrames(SocketMsgType::ClientReady).size(), 1);
    QCOMPARE(m_service->apiService()->requests(ApiService::ExitAttendancePath).size(), exits + 1);
    shoot(QStringLiteral("one to one over, back in the lobby"));
}

// --- the one-to-six lesson -------------------------------------------------------------------

void TestE2eSmallLessons::oneToSixLesson()
{
    // The log still has the first lesson's calls. Cleared here, it shows the joining and the video
    // canvases of this class alone.
    engine()->clearCallLog();
    const int exits = m_service->apiService()->requests(ApiService::ExitAttendancePath).size();
    ChatRoomSix *window = enter(102);
    QVERIFY(window);
    const LessonRoom room(window);
    QCOMPARE(m_lesson, QStringLiteral("lesson-one-to-six"));
    // The window opens the second class as it opened the first.
    QTRY_COMPARE_WITH_TIMEOUT(m_openings.size(), 2, PageTimeout);
    // The own camera's picture comes with the engine's first local frame, and the teacher's with
    // the teacher's arrival in the channel, both on the engine's own time: the lobby's blocking
    // calls between joining the channel and showing the window may outlast it, so either may be
    // there when the class opens or a moment after.
    const auto withoutEnginePictures = [](QStringList lines) {
        // remove_if moves the lines to keep to the front and erase cuts off the rest. The list is
        // a copy, so the stored openings stay whole.
        lines.erase(
            std::remove_if(
                lines.begin(), lines.end(),
                [](const QString &line) {
                    for (const char *tile : {"_OwnVideo/", "_TeacherVideo/"}) {
                        // Two tiles and two picture names make four patterns. The classmates'
                        // tiles are not among them, so their placeholders are still compared.
                        for (const char *picture : {"VideoWidget_Placeholder|", "VideoWidget_Video|"}) {
                            if (line.contains(QLatin1String(tile) + QLatin1String(picture)))
                                return true;
                        }
                    }
                    return false;
                }),
            lines.end());
        return lines;
    };
    const QStringList first = withoutEnginePictures(m_openings.at(0));
    const QStringList second = withoutEnginePictures(m_openings.at(1));
    // Prints the differing lines as pairs before the comparison fails. value() gives an empty text
    // past the end, so lists of different length can be walked together.
    for (int i = 0; i < qMax(first.size(), second.size()); ++i) {
        if (first.value(i) != second.value(i))
            qWarning().noquote() << "differs:\n  " << first.value(i) << "\n  " << second.value(i);
    }
    QCOMPARE(second, first);

    // Five classmates on the five tiles, numbered by the roster; the teacher on none.
    const auto seats = [room, window] {
        QStringList out;
        for (int i = 0; i < SmallRoomMetrics::SeatCount; ++i) {
            VideoWidget *tile = room.studentVideo(i);
            // An empty tile is written as a dash, so the position in the text is the tile's
            // number. A taken one reads uid@place name.
            if (!tile->isOccupied()) {
                out << QStringLiteral("-");
                continue;
            }
            int position = -1;
            // The place is found by comparing the tile's home with the metrics. It stays -1 when
            // no place matches, which would show in the failed comparison.
            for (int p = 0; p < SmallRoomMetrics::SeatCount; ++p) {
                if (window->metrics().studentHome[size_t(p)] == tile->homeGeometry())
                    position = p;
            }
            out << QStringLiteral("%1@%2 %3").arg(tile->uid()).arg(position).arg(tile->name());
        }
        return out.join(QStringLiteral(" | "));
    };
    QTRY_COMPARE_WITH_TIMEOUT(
        seats(), QString::fromUtf8("12@0 2 小红 | 13@1 3 小刚 | 14@2 4 小丽 | 15@3 5 小强 | 16@4 6 小美"),
        PageTimeout);
    // The client's own list of users must have as many entries as there are taken tiles.
    QCOMPARE(HttpInterFace::instance()->users.size(), 5);
    // Their stars and teams from the room state.
    QTRY_COMPARE_WITH_TIMEOUT(room.studentVideo(3)->starCount(), 4, PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(room.studentVideo(1)->pkTeam(), QStringLiteral("blue"), PageTimeout);
    QCOMPARE(room.studentVideo(0)->pkTeam(), QStringLiteral("red"));
    QTRY_COMPARE_WITH_TIMEOUT(room.rewardStripSize(), 1, PageTimeout);
    // The page's request follows the room info's answer: the board, which the stored room info
    // names at the start, or the courseware's first page where the teacher's switch to it (1.5 s
    // after the login, which the teacher's client stores as well) came before the first tick.
    QTRY_VERIFY2_WITH_TIMEOUT(firstTickFetchesTheRoomStateThen(QStringLiteral("board/n")) ||
                                  firstTickFetchesTheRoomStateThen(QStringLiteral("ppt:1/n")),
                              qPrintable(shareRequests().join(QStringLiteral(", "))), PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(videoShown(room.studentVideo(0)), PageTimeout);
    shoot(QStringLiteral("one to six entered: five classmates"));
    m_service->messageServer()->openGate(QStringLiteral("entry seen"));

    waitForStep(QStringLiteral("a classmate leaves"));
    // Uid 13 has freed tile 1, shown by the dash. The tiles after it keep their numbers but move
    // up one place, tile 2 from place 2 to 1 and tile 4 from 4 to 3.
    QTRY_COMPARE_WITH_TIMEOUT(
        seats(), QString::fromUtf8("12@0 2 小红 | - | 14@1 4 小丽 | 15@2 5 小强 | 16@3 6 小美"), PageTimeout);
    m_service->messageServer()->openGate(QStringLiteral("leave seen"));
    waitForStep(QStringLiteral("a sixth arrives"));
    // Uid 17 takes the free tile 1 but stands on the last place, 4. Tile and place therefore
    // disagree until the seats are packed again.
    QTRY_COMPARE_WITH_TIMEOUT(
        seats(), QString::fromUtf8("12@0 2 小红 | 17@4 7 小龙 | 14@1 4 小丽 | 15@2 5 小强 | 16@3 6 小美"),
        PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(room.studentVideo(1)->pkTeam(), QStringLiteral("blue"), PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(videoShown(room.studentVideo(1)), PageTimeout);
    // The last canvas set for uid 13 must be null. The tile now belongs to uid 17, and the canvas
    // of the one who left must not stay tied to it.
    const QStringList canvases = engine()->callLog().filter(QStringLiteral("setupRemoteVideo(13,"));
    QCOMPARE(canvases.last(), QStringLiteral(R"(setupRemoteVideo(13, null, 1, ""))"));
    shoot(QStringLiteral("one to six a classmate left, a sixth came"));

    waitForStep(QStringLiteral("team contest"));
    // The overlay is made when the contest's message arrives, which may still be on its way.
    QTRY_VERIFY_WITH_TIMEOUT(room.pkOverlay() && room.pkOverlay()->isVisible(), PageTimeout);
    // The tile itself is moved onto the overlay, so its parent is compared. The cast is there
    // because QCOMPARE takes two values of one type.
    QTRY_COMPARE_WITH_TIMEOUT(room.ownVideo()->parentWidget(), static_cast<QWidget *>(room.pkOverlay()),
                              PageTimeout);
    // Red down the left (the student first), blue down the right, in the order of the ids.
    // The six places: 60 from the page's left and right edges, 80 from its top, 10 apart.
    const auto place = [room, window](QWidget *tile) {
        const SmallRoomMetrics &m = window->metrics();
        const int pageWidth = room.stack()->currentWidget()->width();
        // Even numbers stand left and odd ones right, and i / 2 is the row. With a page 1000 wide
        // and tiles of 160 by 90, slot 3 is at x 780, y 180. A tile on another parent gives -1
        // even if its position happens to match.
        for (int i = 0; i < 6; ++i) {
            const QPoint slot(i % 2 == 0 ? 60 : pageWidth - 60 - m.videoWidth,
                              80 + i / 2 * (m.videoHeight + 10));
            if (tile->parentWidget() == room.pkOverlay() && tile->pos() == slot)
                return i;
        }
        return -1;
    };
    QTRY_COMPARE_WITH_TIMEOUT(place(room.ownVideo()), 0, PageTimeout);
    // By tile, the uids are 12, 17, 14, 15 and 16. Red holds the student and 12 and 15, on slots
    // 0, 2 and 4; blue holds 14, 16 and 17, on 1, 3 and 5.
    QCOMPARE(
        QVector<int>({place(room.studentVideo(0)), place(room.studentVideo(1)), place(room.studentVideo(2)),
                      place(room.studentVideo(3)), place(room.studentVideo(4))}),
        QVector<int>({2, 5, 1, 4, 3}));
    shoot(QStringLiteral("one to six team contest"));
    m_service->messageServer()->openGate(QStringLiteral("contest seen"));

    waitForStep(QStringLiteral("the teacher leaves"));
    // The contest is over, every tile at home; the departure re-packs the seats in tile order.
    const QString repacked =
        QString::fromUtf8("12@0 2 小红 | 17@1 7 小龙 | 14@2 4 小丽 | 15@3 5 小强 | 16@4 6 小美");
    QTRY_COMPARE_WITH_TIMEOUT(seats(), repacked, PageTimeout);
    // Positions are relative to the parent, so this shows that the tiles have come back from the
    // overlay to their places.
    for (int i = 0; i < SmallRoomMetrics::SeatCount; ++i)
        QCOMPARE(room.studentVideo(i)->geometry(), room.studentVideo(i)->homeGeometry());
    QTRY_VERIFY_WITH_TIMEOUT(!videoShown(room.teacherVideo()), PageTimeout);
    // The pen button and the board's own drawing switch are separate, so both are checked.
    QVERIFY(!room.penButton()->isEnabled());
    QVERIFY(!room.board()->drawEnabled());
    shoot(QStringLiteral("one to six the teacher is away"));
    m_service->messageServer()->openGate(QStringLiteral("away seen"));
    waitForStep(QStringLiteral("and is back"));
    QTRY_VERIFY_WITH_TIMEOUT(videoShown(room.teacherVideo()), PageTimeout);
    // The return must leave the seats alone: the packing was done by the departure.
    QCOMPARE(seats(), repacked);
    shoot(QStringLiteral("one to six the teacher is back"));

    // The answer card: the student answers; the classmates' answers reach the room, whose statistics
    // page opens at the end.
    waitForStep(QStringLiteral("answer card"));
    QTRY_VERIFY_WITH_TIMEOUT(room.shown<OptionWidget>(), PageTimeout);
    room.shown<OptionWidget>()->answer_btn_clicked(2);
    room.shown<OptionWidget>()->sure_btn_clicked();
    // The statistics page comes when the teacher's card ends, not when the student answers, so
    // this waits for the scenario.
    QTRY_VERIFY_WITH_TIMEOUT(room.answerPage(), 20000);
    // The statistics page hears of 小丽's answer among the class's.
    const auto classmateAnswered = [room] {
        WebViewWidget *page = room.answerPage();
        // The page may be missing at a poll; an empty list then gives false, and the check tries
        // again.
        for (const QJsonValue &call : page ? recordedCalls(page->view()->page()) : QJsonArray()) {
            const QJsonObject o = call.toObject();
            if (o.value(QLatin1String("name")).toString() != QLatin1String("getAnserResult"))
                continue;
            // The first argument is itself JSON in a string, so it is parsed a second time before
            // the list can be read.
            const QJsonArray list =
                QJsonDocument::fromJson(o.value(QLatin1String("args")).toArray().at(0).toString().toUtf8())
                    .object()
                    .value(QLatin1String("list"))
                    .toArray();
            for (const QJsonValue &answer : list) {
                // Answers carry the user id, 1004, which is not the uid 14 shown on this
                // classmate's tile.
                if (answer.toObject().value(QLatin1String("userId")).toInt() == 1004 &&
                    answer.toObject().value(QLatin1String("userAnswer")).toString() == QLatin1String("A"))
                    return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(classmateAnswered(), PageTimeout);
    shoot(QStringLiteral("one to six answer statistics"));

    waitForStep(QStringLiteral("quick-answer race"));
    QTRY_VERIFY_WITH_TIMEOUT(room.responder() && room.responder()->isVisible(), PageTimeout);
    // The student presses first, but the scenario's next message names a classmate, so the window
    // must show the result it is sent.
    QTest::mouseClick(room.responder()->buzzer(), Qt::LeftButton);
    waitForStep(QStringLiteral("a classmate was quicker"));
    const auto winner = [room] {
        // Labels that are hidden do not count, so a name left in one would not pass as the
        // announced winner.
        for (QLabel *label : room.responder()->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains(QString::fromUtf8("小红")))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(winner(), PageTimeout);
    shoot(QStringLiteral("one to six a classmate wins the race"));

    waitForStep(QStringLiteral("a classmate on the board"));
    // The tile becomes a child of the board on show, so its parent is what tells that it is there.
    QTRY_COMPARE_WITH_TIMEOUT(room.studentVideo(0)->parentWidget(),
                              static_cast<QWidget *>(room.currentBoard()), PageTimeout);
    // A position other than (40, 40) is taken as the sign that the tile has been moved on the
    // board before the picture is kept.
    QTRY_VERIFY_WITH_TIMEOUT(room.studentVideo(0)->pos() != QPoint(40, 40), PageTimeout);
    shoot(QStringLiteral("one to six a classmate on the board"));
    m_service->messageServer()->openGate(QStringLiteral("board seen"));
    // The whole geometry is compared, so the tile must have its former size back as well as its
    // place.
    QTRY_COMPARE_WITH_TIMEOUT(room.studentVideo(0)->geometry(), window->metrics().studentHome[0],
                              PageTimeout);

    waitForStep(QStringLiteral("star ranking"));
    QTRY_VERIFY_WITH_TIMEOUT(room.shown<GeneralListWidget>(), PageTimeout);
    QCOMPARE(window->overlays()->rankingTheme(), 2);
    shoot(QStringLiteral("one to six star ranking"));
    m_service->messageServer()->openGate(QStringLiteral("ranking seen"));

    waitForStep(QStringLiteral("lottery"));
    QTRY_VERIFY_WITH_TIMEOUT(room.lotteryPage(), PageTimeout);
    // The page being visible is not enough: the draw has begun once the page has recorded this
    // call.
    QTRY_VERIFY_WITH_TIMEOUT(
        anyStartsWith(pageCalls(room.lotteryPage()->view()), QStringLiteral("studentAutoPlay(")),
        PageTimeout);
    shoot(QStringLiteral("one to six lottery"));
    m_service->messageServer()->openGate(QStringLiteral("draw seen"));

    waitForStep(QStringLiteral("a game"));
    QTRY_VERIFY_WITH_TIMEOUT(room.gamePage(), PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(sentMessages().join('\n').contains(QLatin1String(R"("domain":"game")")),
                             PageTimeout);
    // Checked without waiting, as the game message seen above comes after the page was given this
    // call.
    QVERIFY(anyStartsWith(pageCalls(room.gamePage()->view()), QStringLiteral("getResponse(")));
    shoot(QStringLiteral("one to six game"));
    m_service->messageServer()->openGate(QStringLiteral("result page seen"));

    waitForStep(QStringLiteral("a break"), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(room.shown<RestWgt>(), PageTimeout);
    shoot(QStringLiteral("one to six break"));
    m_service->messageServer()->openGate(QStringLiteral("break seen"));

    // Noted after the last gate and before the notice, so the comparison covers what the end of
    // the class sends. The 4 is the student's star count for this class.
    const int mark = m_calls.size();
    confirmTeacherEnd(window, QStringLiteral("one to six teacher ends the class"));
    QCOMPARE(m_calls.mid(mark),
             QStringList({LobbyPageCalls::isEnterClassroom(0), LobbyPageCalls::classOver(102, 4)}));
    QVERIFY(engine()->callLog().contains(QStringLiteral("joinChannel(token-102, room102, null, 7)")));
    QTRY_COMPARE_WITH_TIMEOUT(sessionFrames(SocketMsgType::LeaveRoom).size(), 1, PageTimeout);
    QCOMPARE(sessionFrames(SocketMsgType::ClientReady).size(), 1);
    QVERIFY(!room.isVisible());
    // The leave is recorded once, for this class and its mode.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->apiService()->requests(ApiService::ExitAttendancePath).size(),
                              exits + 1, PageTimeout);
    // The last request is this lesson's own, since the count has just gone up by one.
    const QList<HttpRequest> attendance = m_service->apiService()->requests(ApiService::ExitAttendancePath);
    QCOMPARE(attendance.last().formValue(QStringLiteral("class_id")), QStringLiteral("102"));
    QCOMPARE(attendance.last().formValue(QStringLiteral("mode")), QStringLiteral("2"));
}

// --- another login ---------------------------------------------------------------------------

void TestE2eSmallLessons::anotherLoginEndsTheClass()
{
    const int exits = m_service->apiService()->requests(ApiService::ExitAttendancePath).size();
    ChatRoomSix *window = enter(OtherLoginClass);
    QVERIFY(window);
    const LessonRoom room(window);
    QCOMPARE(m_lesson, QStringLiteral("other-login"));
    // Taken after the class is open, so the calls made while entering do not count.
    const int mark = m_calls.size();
    QTRY_VERIFY_WITH_TIMEOUT(m_calls.mid(mark).contains(LobbyPageCalls::logout()), PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!room.isVisible(), PageTimeout);
    QVERIFY(!m_widget->isInClass());
    // This end must not report a finished class. Joining the calls lets one search find classOver
    // whatever its arguments are.
    QVERIFY(!m_calls.mid(mark).join('\n').contains(QLatin1String("classOver")));
    QTRY_COMPARE_WITH_TIMEOUT(sessionFrames(SocketMsgType::LeaveRoom).size(), 1, PageTimeout);
    QCOMPARE(m_service->apiService()->requests(ApiService::ExitAttendancePath).size(), exits + 1);
    // The login form is on show when its element no longer has the hidden class, so the lobby must
    // be back at the start.
    QTRY_VERIFY_WITH_TIMEOUT(
        !evalInLobby("document.getElementById('login').classList.contains('hidden')").toBool(), PageTimeout);
    shoot(QStringLiteral("another login: back at the login page"));
}

// The moc code of the class above is included at the end, because Q_OBJECT stands in a .cpp file.
QTEST_MAIN(TestE2eSmallLessons)
#include "tst_e2e_small_lessons.moc"
