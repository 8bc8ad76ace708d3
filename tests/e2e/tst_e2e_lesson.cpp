#include "E2eSetUp.h"
#include "LobbyPage.h"
#include "OutTestPage.h"
#include "ProgramTranslation.h"
#include "TeacherPace.h"

#include "../dispatch/LogCapture.h"
#include "../dispatch/PageScript.h"
#include "../rooms/RoomSnapshot.h"
#include "activities/PrimerTestWidget.h"
#include "activities/ResponderWidget.h"
#include "activities/TinyTimerWidget.h"
#include "app/CefBootstrap.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/Widget.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "lobby/dialogs/CustomTitle.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "platform/rtc/SimRtcEngine.h"
#include "platform/system/SingleInstance.h"
#include "platform/web/WebBrowser.h"
#include "rooms/large/ChatRoomLarge.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "rooms/small/ChatRoomSix.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/Scenario.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

// The whole client against the local service: the real lobby page in the real browser layer, the
// page bridge, the lobby window, the message-server connection, the API client and the classroom
// windows. The page is driven as a student would drive it (form, buttons); the test only looks on.
class TestE2eLesson : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loginThroughThePage();
    void teacherEndsClassOfEachMode_data();
    void teacherEndsClassOfEachMode();
    void pagesHoldNoRendererBetweenClasses_data();
    void pagesHoldNoRendererBetweenClasses();
    void oneToSixAfterASeatClass_data();
    void oneToSixAfterASeatClass();
    void studentLeaves();
    void otherLoginLogsThePageOut_data();
    void otherLoginLogsThePageOut();
    void noTeacherPrompt();
    void enterRoomDuringClassChangesNothing();
    void unknownModeUndoesTheEntry();
    void dropBeforeAcceptanceUndoesTheEntry();
    void pageCallDataArrivesUnchanged();
    void testSubmittedGoesToTheSeatWindows();
    void sixteenSeatLessonPlaysThrough();
    void failedGamePackageKeepsInstalledVersion();
    void logoutCacheAndEyeShieldEvents();
    void secondStartIsRefused();
    void framesDuringAcceptanceAreHandledAfterIt();
    void entryEndsWhenTheServerDoesNotAccept_data();
    void entryEndsWhenTheServerDoesNotAccept();
    void entrySucceedsWhenTheServerComesUpLate();
    void otherBrowsersLoadsLeaveTheLobbyPageAlone_data();
    void otherBrowsersLoadsLeaveTheLobbyPageAlone();
    // Closes the lobby: the last road of all.
    void quittingDuringClassLeavesItFirst();

private:
    QVariant evalInPage(const QString &script);
    void loginIfNeeded();
    void enterClass(int classId);
    // Enters the class and waits for its window; returns the window.
    ClassRoomBase *enterAndWaitForWindow(int classId, int mode);
    ClassRoomBase *roomOfMode(int mode) const;
    QStringList callsSince(int mark) const { return m_calls.mid(mark); }
    int loginFrames() const;
    int framesOfType(SocketMsgType type) const;
    int latestSession() const;
    // The teacher ends the class and the student acknowledges it.
    void teacherEndsClass(ClassRoomBase *room);
    static QJsonObject classObject(int classId, int mode, int teacherId, quint16 messagePort);

    QTemporaryDir m_tmp;
    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<SingleInstance> m_instance;
    Widget *m_widget = nullptr;
    QStringList m_calls;
    QJsonArray m_classes;
    bool m_silentSessions = false;
    bool m_dropAfterLogin = false;
    bool m_refuseLogin = false;
    quint16 m_closedPort = 0; // nothing listens here
    quint16 m_latePort = 0;   // a server comes up here late
};

namespace {

// A port on 127.0.0.1 that was free a moment ago.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Every page view of the classroom windows in the process (they share one profile of their own).
QList<QWebEngineView *> classroomViews()
{
    QList<QWebEngineView *> views;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        auto *view = qobject_cast<QWebEngineView *>(widget);
        if (view && view->page() && view->page()->profile() == WebViewWidget::profile())
            views.append(view);
    }
    return views;
}

QList<qint64> renderersOfClassroomPages()
{
    QList<qint64> pids;
    for (QWebEngineView *view : classroomViews()) {
        if (view->page()->renderProcessPid() != 0)
            pids.append(view->page()->renderProcessPid());
    }
    return pids;
}

bool processRuns(qint64 pid)
{
    return QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

// The pages shown over the window, each with a page of the web application.
QList<QWebEngineView *> shownPages(QWidget *room)
{
    QList<QWebEngineView *> shown;
    const QList<QWebEngineView *> views = room->findChildren<QWebEngineView *>();
    for (QWebEngineView *view : views) {
        if (view->isVisible() && view->url().isLocalFile())
            shown.append(view);
    }
    return shown;
}

} // namespace

static const int PageTimeout = 30000;

QJsonObject TestE2eLesson::classObject(int classId, int mode, int teacherId, quint16 messagePort)
{
    const QJsonObject room{
        {"teacher", QJsonObject{{"id", 900}, {"type", 1}, {"user_id", 900}, {"user_name", "Teacher"}}},
        {"users",
         QJsonArray{QJsonObject{{"id", 42}, {"type", 3}, {"user_id", 42}, {"user_name", "Student"}}}},
        {"room_channel", QString("room-%1").arg(classId)},
        {"channel", QString("chan-%1").arg(classId)},
        {"agora_token", "rtc-token"}};
    return QJsonObject{{"class_id", classId},
                       {"course_id", 1},
                       {"course_name", QString("Course %1").arg(classId)},
                       {"lesson_id", classId * 10},
                       {"mode", mode},
                       {"teacher_id", teacherId},
                       {"start_time", double(QDateTime::currentMSecsSinceEpoch())},
                       {"resource", QJsonObject{{"classRoomInfo", room},
                                                {"serverInfo", QJsonObject{{"server_ip", "127.0.0.1"},
                                                                           {"cport", int(messagePort)}}},
                                                {"lessonWares", QJsonArray{}}}}};
}

void TestE2eLesson::initTestCase()
{
    QVERIFY(installProgramTranslation());
    QVERIFY(E2eSetUp::privateHome(m_tmp));
    m_instance = E2eSetUp::holdInstanceKey();
    QVERIFY(m_instance);

    m_service = E2eSetUp::startService(1000);
    QVERIFY(m_service);
    const quint16 port = m_service->messagePort();
    m_closedPort = freePort();
    m_latePort = freePort();
    QVERIFY(m_closedPort && m_latePort && m_closedPort != m_latePort);
    m_classes = QJsonArray{classObject(101, 1, 900, port),       classObject(102, 2, 900, port),
                           classObject(106, 6, 900, port),       classObject(107, 7, 900, port),
                           classObject(111, 1, 900, port),       classObject(120, 1, 0, port),
                           classObject(133, 3, 900, port),       classObject(141, 1, 900, m_closedPort),
                           classObject(142, 1, 900, m_latePort), classObject(112, 2, 900, port),
                           classObject(116, 6, 900, port),       classObject(117, 7, 900, port)};
    // The sixteen-seat class's roster holds the classmates its lesson plays, as the demo's class does.
    Scenario sixteen;
    QString error;
    QVERIFY2(Scenario::load(QStringLiteral(SIXTEEN_LESSON), &sixteen, &error), qPrintable(error));
    for (int i = 0; i < m_classes.size(); ++i) {
        QJsonObject c = m_classes.at(i).toObject();
        if (c.value("class_id").toInt() != 106)
            continue;
        QJsonObject resource = c.value("resource").toObject();
        QJsonObject info = resource.value("classRoomInfo").toObject();
        QJsonArray users = info.value("users").toArray();
        for (const QJsonValue &mate : sixteen.classmates) {
            const QJsonObject m = mate.toObject();
            users.append(QJsonObject{{"id", m.value("agoraId").toString().toInt()},
                                     {"type", 3},
                                     {"user_id", m.value("id").toString().toInt()},
                                     {"user_name", m.value("name")}});
        }
        info.insert("users", users);
        resource.insert("classRoomInfo", info);
        c.insert("resource", resource);
        m_classes.replace(i, c);
    }
    ApiService *api = m_service->apiService();
    E2eSetUp::answerLogin(api);
    api->setData(ApiService::ClassListPath, m_classes);

    MessageServer *server = m_service->messageServer();
    // Two classmates in the classes that the student takes one after another.
    Scenario mates;
    QVERIFY2(Scenario::parse(R"({"rooms": ["room-112", "room-116", "room-117"],
                                 "teacher": {"id": "900", "name": "Teacher", "agoraId": "900"},
                                 "classmates": [{"id": "1301", "name": "Ann", "agoraId": "301"},
                                                {"id": "1302", "name": "Ben", "agoraId": "302"}]})",
                             &mates, &error),
             qPrintable(error));
    server->addScenario(mates);
    connect(server, &MessageServer::sessionOpened, this, [this, server](int id) {
        if (m_silentSessions)
            server->setSilent(id, true);
    });
    connect(server, &MessageServer::frameReceived, this, [this, server](int id, const SocketFrame &frame) {
        if (m_dropAfterLogin && frame.type == qint16(SocketMsgType::Login))
            server->closeSession(id);
        if (m_refuseLogin && frame.type == qint16(SocketMsgType::Login))
            server->sendRaw(id, SocketFrame::encode(qint16(SocketMsgType::Result), frame.roomId, QString(),
                                                    QString(), {}, 0, SocketHandler::MultispotLoginCode));
    });

    m_widget = E2eSetUp::startClient(&m_calls);
    QVERIFY(m_widget);

    // Each load ends with isEnterClassroom(0) and the version.
    QTRY_VERIFY_WITH_TIMEOUT(m_calls.contains(LobbyPageCalls::useAnimation("1.0.0")), PageTimeout);
    QVERIFY(E2eSetUp::lobbyPageReady(PageTimeout));
    // No login is stored yet, so every load end also logs the page out.
    QVERIFY(m_calls.contains(LobbyPageCalls::logout()));
}

void TestE2eLesson::cleanupTestCase()
{
    // Closing the lobby shuts the browser layer down, as quitting the client does.
    if (m_widget) {
        m_widget->close();
        delete m_widget;
    }
    // The lobby took the classroom windows with it: their pages are gone before their profile,
    // which the application would release next.
    QVERIFY(classroomViews().isEmpty());
    {
        LogCapture log;
        // From the event loop, as Qt WebEngine lets a profile go.
        QPointer<QWebEngineProfile> profile = WebViewWidget::profile();
        profile->deleteLater();
        QTRY_VERIFY(!profile);
        QVERIFY2(!LogCapture::lines().join('\n').contains("still not deleted"),
                 qPrintable(LogCapture::lines().join('\n')));
    }
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->hide();
    m_service.reset();
}

void TestE2eLesson::init()
{
    m_silentSessions = false;
    m_dropAfterLogin = false;
    m_refuseLogin = false;
    m_widget->setEntryTimeout(60000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_widget->isInClass(), TestWait);
}

// A failed road may leave its class open; the next road starts from the lobby again.
void TestE2eLesson::cleanup()
{
    m_silentSessions = false;
    m_dropAfterLogin = false;
    m_refuseLogin = false;
    // An entry still waiting for the server gives up at once.
    if (m_widget->initLabel()) {
        m_widget->setEntryTimeout(1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_widget->initLabel(), TestWait);
    }
    for (ClassRoomBase *room : {roomOfMode(1), roomOfMode(6), roomOfMode(7)}) {
        if (room && room->isVisible())
            room->sure_btn_clicked();
    }
    if (m_widget->noTeacherHint())
        m_widget->close_enter_room_hint();
}

QVariant TestE2eLesson::evalInPage(const QString &script)
{
    return evalInLobbyPage(script);
}

void TestE2eLesson::loginIfNeeded()
{
    logInLobbyPageIfNeeded();
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage("document.querySelectorAll('#classList li').length").toInt(),
                              m_classes.size(), PageTimeout);
}

void TestE2eLesson::enterClass(int classId)
{
    loginIfNeeded();
    // The page refuses a second entry while it shows the client busy.
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage("document.body.dataset.busy || '0'").toString(), QStringLiteral("0"),
                              PageTimeout);
    const QString click = QStringLiteral("document.querySelector('#classList li[data-class-id=\"%1\"] "
                                         "button.enter').click(); true")
                              .arg(classId);
    QVERIFY(evalInPage(click).toBool());
}

int TestE2eLesson::framesOfType(SocketMsgType type) const
{
    return m_service->messageServer()->receivedOfType(type).size();
}

int TestE2eLesson::loginFrames() const
{
    return framesOfType(SocketMsgType::Login);
}

int TestE2eLesson::latestSession() const
{
    const QList<int> ids = m_service->messageServer()->sessionIds();
    return ids.isEmpty() ? 0 : ids.last();
}

ClassRoomBase *TestE2eLesson::roomOfMode(int mode) const
{
    if (mode == 1 || mode == 2)
        return m_widget->chatRoomSix();
    if (mode == 6)
        return m_widget->chatRoomSixTeen();
    if (mode == 7)
        return m_widget->chatRoomLarge();
    return nullptr;
}

ClassRoomBase *TestE2eLesson::enterAndWaitForWindow(int classId, int mode)
{
    const int logins = loginFrames();
    const int attendance = m_service->apiService()->requests(ApiService::EnterAttendancePath).size();
    const int mark = m_calls.size();
    enterClass(classId);
    if (QTest::currentTestFailed())
        return nullptr;
    [&] {
        QTRY_COMPARE_WITH_TIMEOUT(loginFrames(), logins + 1, PageTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(m_widget->isInClass(), PageTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(roomOfMode(mode) && roomOfMode(mode)->isVisible(), PageTimeout);
    }();
    if (QTest::currentTestFailed())
        return nullptr;
    const SocketFrame login = m_service->messageServer()->receivedOfType(SocketMsgType::Login).last();
    if (login.roomId != QString("room-%1").arg(classId) || login.entryText(0) != QLatin1String("42"))
        qWarning() << "unexpected login frame" << login.roomId << login.entryText(0);
    const auto requests = m_service->apiService()->requests(ApiService::EnterAttendancePath);
    if (requests.size() != attendance + 1)
        qWarning() << "enter attendance not recorded once";
    // Busy while entering, free once the window is up.
    const QStringList calls = callsSince(mark);
    if (!calls.contains(LobbyPageCalls::isEnterClassroom(1)) ||
        calls.last() != LobbyPageCalls::isEnterClassroom(0))
        qWarning() << "unexpected page calls on entry" << calls;
    return roomOfMode(mode);
}

void TestE2eLesson::loginThroughThePage()
{
    loginIfNeeded();
    HttpInterFace *api = HttpInterFace::instance();
    QTRY_COMPARE_WITH_TIMEOUT(api->name, QStringLiteral("Student"), PageTimeout);
    QCOMPARE(api->user_id, 42);
    QCOMPARE(api->swid, 7);
    QCOMPARE(api->token, QStringLiteral("tok-1"));
    QCOMPARE(ClientConfig::instance()->readSetting("UserInfo", "user_id"), QStringLiteral("42"));
}

void TestE2eLesson::teacherEndsClassOfEachMode_data()
{
    QTest::addColumn<int>("classId");
    QTest::addColumn<int>("mode");
    QTest::newRow("one to one") << 101 << 1;
    QTest::newRow("one to six reuses the small window") << 102 << 2;
    QTest::newRow("sixteen seats") << 106 << 6;
    QTest::newRow("large class") << 107 << 7;
    QTest::newRow("large class again, same window") << 107 << 7;
}

void TestE2eLesson::teacherEndsClassOfEachMode()
{
    QFETCH(int, classId);
    QFETCH(int, mode);
    QPointer<ClassRoomBase> before = roomOfMode(mode);

    const int logins = loginFrames();
    const int attendance = m_service->apiService()->requests(ApiService::EnterAttendancePath).size();
    const int entryMark = m_calls.size();
    enterClass(classId);
    QTRY_COMPARE_WITH_TIMEOUT(loginFrames(), logins + 1, PageTimeout);
    const SocketFrame login = m_service->messageServer()->receivedOfType(SocketMsgType::Login).last();
    QCOMPARE(login.roomId, QString("room-%1").arg(classId));
    QCOMPARE(login.entryText(0), QStringLiteral("42"));
    QTRY_VERIFY_WITH_TIMEOUT(roomOfMode(mode) && roomOfMode(mode)->isVisible(), PageTimeout);
    ClassRoomBase *room = roomOfMode(mode);
    if (before)
        QCOMPARE(room, before.data());
    QVERIFY(m_widget->isInClass());
    QVERIFY(!m_widget->initLabel());
    QCOMPARE(room->classId(), classId);
    const auto enterRequests = m_service->apiService()->requests(ApiService::EnterAttendancePath);
    QCOMPARE(enterRequests.size(), attendance + 1);
    QCOMPARE(QUrlQuery(QString::fromUtf8(enterRequests.last().rawQuery)).queryItemValue("class_id"),
             QString::number(classId));
    const QStringList entryCalls = callsSince(entryMark);
    QVERIFY2(entryCalls.contains(LobbyPageCalls::isEnterClassroom(1)), qPrintable(entryCalls.join('\n')));
    QCOMPARE(entryCalls.last(), LobbyPageCalls::isEnterClassroom(0));
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage("document.body.dataset.busy").toString(), QStringLiteral("0"),
                              PageTimeout);

    // The teacher ends the class: the room leaves the message server at once and shows the
    // notice; the class ends for the student with the notice's Sure.
    const int leaves = framesOfType(SocketMsgType::LeaveRoom);
    m_service->messageServer()->sendFrame(latestSession(), SocketMsgType::RoomMessage,
                                          {{1, "{\"command\":\"end\",\"domain\":\"class\"}"}});
    QTRY_VERIFY_WITH_TIMEOUT(room->findChild<MessageWidget *>(), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::LeaveRoom), leaves + 1, PageTimeout);
    QVERIFY(m_widget->isInClass());
    const int endMark = m_calls.size();
    QTest::mouseClick(
        room->findChild<MessageWidget *>()->findChild<QPushButton *>(QStringLiteral("MessageWidget_SureBtn")),
        Qt::LeftButton);

    QCOMPARE(callsSince(endMark),
             QStringList({LobbyPageCalls::isEnterClassroom(0), LobbyPageCalls::classOver(classId, 0)}));
    QVERIFY(!room->isVisible());
    QVERIFY(!m_widget->isInClass());
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::LeaveRoom), leaves + 1, PageTimeout);
    QVERIFY(!m_service->apiService()->requests(ApiService::ExitAttendancePath).isEmpty());
    // The page marks the class as over.
    QTRY_VERIFY_WITH_TIMEOUT(
        evalInPage(
            QString(
                "document.querySelector('#classList li[data-class-id=\"%1\"]').classList.contains('over')")
                .arg(classId))
            .toBool(),
        PageTimeout);
}

void TestE2eLesson::teacherEndsClass(ClassRoomBase *room)
{
    m_service->messageServer()->sendFrame(latestSession(), SocketMsgType::RoomMessage,
                                          {{1, "{\"command\":\"end\",\"domain\":\"class\"}"}});
    QTRY_VERIFY_WITH_TIMEOUT(room->findChild<MessageWidget *>(), PageTimeout);
    QTest::mouseClick(
        room->findChild<MessageWidget *>()->findChild<QPushButton *>(QStringLiteral("MessageWidget_SureBtn")),
        Qt::LeftButton);
    QVERIFY(!room->isVisible());
    QVERIFY(!m_widget->isInClass());
}

void TestE2eLesson::pagesHoldNoRendererBetweenClasses_data()
{
    QTest::addColumn<int>("classId");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("screen");      // the large class's layout, shared by the teacher
    QTest::addColumn<QStringList>("openers"); // the teacher's messages that open the pages
    const QStringList shared{R"({"domain":"lottery","command":"open","content":{"lottery_data":"1"}})",
                             R"({"domain":"game","command":"start"})"};
    QTest::newRow("small class") << 101 << 1 << QString() << shared;
    QTest::newRow("sixteen seats") << 106 << 6 << QString() << shared;
    QTest::newRow("large class")
        << 107 << 7 << R"({"screenmode":1,"teachermode":0})"
        << (QStringList(shared)
            << R"({"domain":"lotterytheme","command":"start","content":{"currentindex":1}})");
}

// After a class its window's pages hold no renderer while the student is in the lobby; the
// window's next class opens and shows them again.
void TestE2eLesson::pagesHoldNoRendererBetweenClasses()
{
    QFETCH(int, classId);
    QFETCH(int, mode);
    QFETCH(QString, screen);
    QFETCH(QStringList, openers);
    for (int visit = 1; visit <= 2; ++visit) {
        ClassRoomBase *room = enterAndWaitForWindow(classId, mode);
        QVERIFY(room);
        if (!screen.isEmpty())
            m_service->messageServer()->sendFrame(latestSession(), SocketMsgType::ShareContentUpdated,
                                                  {{1, "screen"}, {2, screen}, {3, "1"}});
        for (const QString &message : openers)
            m_service->messageServer()->sendFrame(latestSession(), SocketMsgType::RoomMessage,
                                                  {{1, message}});
        // Each page opened shows over the room with its page of the web application.
        QTRY_COMPARE_WITH_TIMEOUT(shownPages(room).size(), openers.size(), PageTimeout);
        const QList<QWebEngineView *> shown = shownPages(room);
        QList<qint64> renderers;
        for (QWebEngineView *view : qAsConst(shown)) {
            QTRY_COMPARE_WITH_TIMEOUT(evaluate(view->page(), "typeof window.clientEventMap").toString(),
                                      QStringLiteral("object"), PageTimeout);
            QVERIFY2(view->page()->renderProcessPid() != 0, qPrintable(view->url().toString()));
            renderers.append(view->page()->renderProcessPid());
        }

        teacherEndsClass(room);
        QTRY_COMPARE_WITH_TIMEOUT(renderersOfClassroomPages(), QList<qint64>(), PageTimeout);
        for (qint64 pid : qAsConst(renderers))
            QTRY_VERIFY2_WITH_TIMEOUT(!processRuns(pid), qPrintable(QString::number(pid)), PageTimeout);
        QVERIFY(!classroomViews().isEmpty());
        QCOMPARE(roomOfMode(mode), room);
    }
}

void TestE2eLesson::oneToSixAfterASeatClass_data()
{
    QTest::addColumn<int>("seatClass");
    QTest::addColumn<int>("mode");
    QTest::newRow("sixteen seats") << 116 << 6;
    QTest::newRow("large class") << 117 << 7;
}

// The seat rooms receive none of the classmates' video and start with the microphone muted; the
// one-to-six class the student takes next shows the same classmates' pictures on their tiles and
// sends the microphone from the start, as it does when it is the client's first class.
void TestE2eLesson::oneToSixAfterASeatClass()
{
    QFETCH(int, seatClass);
    QFETCH(int, mode);
    auto *rtc = agora::rtc::SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
    QVERIFY(rtc);
    const QList<uint> mates{301, 302};
    for (uint uid : mates)
        rtc->addRemoteUser(uid, 0, -1, agora::rtc::USER_OFFLINE_QUIT,
                           {QStringLiteral("chan-112"), QStringLiteral("chan-%1").arg(seatClass)});
    // Later roads meet no one there.
    const auto dropMates = qScopeGuard([rtc, mates] {
        for (uint uid : mates)
            rtc->removeRemoteUser(uid);
    });
    const auto muteAsked = [rtc](uint uid) {
        const QString call =
            QStringLiteral(R"(setObject(rtc.video.mute_peer, {"uid":%1,"mute":true}))").arg(uid);
        const QStringList log = rtc->callLog();
        return std::any_of(log.cbegin(), log.cend(),
                           [&call](const QString &line) { return line.endsWith(call); });
    };
    rtc->clearCallLog();

    // The seat class, a while in its channel.
    ClassRoomBase *seatRoom = enterAndWaitForWindow(seatClass, mode);
    QVERIFY(seatRoom);
    QTRY_COMPARE_WITH_TIMEOUT(rtc->channelId(), QStringLiteral("chan-%1").arg(seatClass), PageTimeout);
    QVERIFY(rtc->isInChannel());
    for (uint uid : mates)
        QTRY_VERIFY_WITH_TIMEOUT(muteAsked(uid), PageTimeout);
    QCOMPARE(rtc->parameters().value(QStringLiteral("rtc.audio.mute_me")), QVariant(true));
    teacherEndsClass(seatRoom);
    QVERIFY(!rtc->isInChannel());

    // The one-to-six class: each classmate on a tile, with the classmate's pictures.
    ClassRoomBase *small = enterAndWaitForWindow(112, 2);
    QVERIFY(small);
    QTRY_COMPARE_WITH_TIMEOUT(rtc->channelId(), QStringLiteral("chan-112"), PageTimeout);
    QCOMPARE(rtc->parameters().value(QStringLiteral("rtc.audio.mute_me")), QVariant(false));
    QVector<VideoWidget *> tiles;
    const auto tileOf = [small](uint uid) -> VideoWidget * {
        const QList<VideoWidget *> all = small->findChildren<VideoWidget *>();
        for (VideoWidget *tile : all) {
            if (tile->isOccupied() && tile->uid() == uid)
                return tile;
        }
        return nullptr;
    };
    for (uint uid : mates) {
        QTRY_VERIFY_WITH_TIMEOUT(tileOf(uid), PageTimeout);
        tiles.append(tileOf(uid));
    }
    QVector<std::shared_ptr<std::atomic<int>>> frames;
    QVector<QMetaObject::Connection> counting;
    const auto stopCounting = qScopeGuard([&counting] {
        for (const QMetaObject::Connection &c : qAsConst(counting))
            disconnect(c);
    });
    for (VideoWidget *tile : qAsConst(tiles)) {
        auto counter = std::make_shared<std::atomic<int>>(0);
        counting << connect(
            tile->imageVideo(), &ImageVideo::sigFrame, tile->imageVideo(), [counter] { ++*counter; },
            Qt::DirectConnection);
        frames.append(counter);
    }
    for (int i = 0; i < tiles.size(); ++i) {
        QTRY_VERIFY2_WITH_TIMEOUT(*frames[i] >= 3, qPrintable(QString::number(mates[i])), PageTimeout);
        const QWidget *video = tiles[i]->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->isVisible(), PageTimeout);
    }
    teacherEndsClass(small);
}

void TestE2eLesson::studentLeaves()
{
    const int logins = loginFrames();
    enterClass(111);
    QTRY_COMPARE_WITH_TIMEOUT(loginFrames(), logins + 1, PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->chatRoomSix() && m_widget->chatRoomSix()->isVisible(), PageTimeout);
    ClassRoomBase *room = m_widget->chatRoomSix();

    const int exits = m_service->apiService()->requests(ApiService::ExitAttendancePath).size();
    const int leaves = framesOfType(SocketMsgType::LeaveRoom);
    const int mark = m_calls.size();
    room->close_btn_clicked();
    room->sure_btn_clicked();
    QCOMPARE(callsSince(mark), QStringList{LobbyPageCalls::isEnterClassroom(0)});
    QVERIFY(!room->isVisible());
    QVERIFY(!m_widget->isInClass());
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::LeaveRoom), leaves + 1, PageTimeout);
    QCOMPARE(m_service->apiService()->requests(ApiService::ExitAttendancePath).size(), exits + 1);
}

void TestE2eLesson::otherLoginLogsThePageOut_data()
{
    QTest::addColumn<int>("classId");
    QTest::addColumn<int>("mode");
    QTest::newRow("small class") << 101 << 1;
    QTest::newRow("large class closes through its own leave") << 107 << 7;
}

void TestE2eLesson::otherLoginLogsThePageOut()
{
    QFETCH(int, classId);
    QFETCH(int, mode);
    const int logins = loginFrames();
    enterClass(classId);
    QTRY_COMPARE_WITH_TIMEOUT(loginFrames(), logins + 1, PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(roomOfMode(mode) && roomOfMode(mode)->isVisible(), PageTimeout);
    ClassRoomBase *room = roomOfMode(mode);

    const int mark = m_calls.size();
    m_service->messageServer()->sendFrame(latestSession(), SocketMsgType::Result, {}, 10098);
    QTRY_VERIFY_WITH_TIMEOUT(callsSince(mark).contains(LobbyPageCalls::logout()), PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!room->isVisible(), PageTimeout);
    QVERIFY(!m_widget->isInClass());
    const QStringList calls = callsSince(mark);
    QCOMPARE(calls.first(), LobbyPageCalls::isEnterClassroom(0));
    QVERIFY(!calls.join('\n').contains("classOver"));
    // The page is back at its login.
    QTRY_VERIFY_WITH_TIMEOUT(
        !evalInPage("document.getElementById('login').classList.contains('hidden')").toBool(), PageTimeout);
}

void TestE2eLesson::noTeacherPrompt()
{
    const int sessions = m_service->messageServer()->sessionIds().size();
    const int logins = loginFrames();
    const int mark = m_calls.size();
    enterClass(120);
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->noTeacherHint() && m_widget->noTeacherHint()->isVisible(),
                             PageTimeout);
    QCOMPARE(callsSince(mark),
             QStringList({LobbyPageCalls::isEnterClassroom(1), LobbyPageCalls::isEnterClassroom(1)}));

    QPushButton *sure = nullptr;
    const auto buttons = m_widget->noTeacherHint()->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->isVisible())
            sure = button;
    }
    QVERIFY(sure);
    QTest::mouseClick(sure, Qt::LeftButton);
    QTRY_VERIFY(!m_widget->noTeacherHint());
    QCOMPARE(callsSince(mark).last(), LobbyPageCalls::isEnterClassroom(0));
    // Nothing was connected.
    QTest::qWait(200);
    QCOMPARE(loginFrames(), logins);
    QCOMPARE(m_service->messageServer()->sessionIds().size(), sessions);
    QVERIFY(!m_widget->isInClass());
}

// A page event that tries to enter another class while one is open must not touch the open class.
void TestE2eLesson::enterRoomDuringClassChangesNothing()
{
    const int logins = loginFrames();
    enterClass(101);
    QTRY_COMPARE_WITH_TIMEOUT(loginFrames(), logins + 1, PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->chatRoomSix() && m_widget->chatRoomSix()->isVisible(), PageTimeout);

    HttpInterFace *api = HttpInterFace::instance();
    const int mark = m_calls.size();
    const QJsonObject other = classObject(106, 6, 900, 1);
    m_widget->onInvokeMethodNotify(
        1, 1, "invokeMethod",
        {1, "invokeMethod", "postMessage",
         QString::fromUtf8(QJsonDocument(QJsonObject{{"event_id", 1002}, {"content", other}}).toJson())});
    QTest::qWait(200);
    QCOMPARE(api->class_id, 101);
    QCOMPARE(api->mode, 1);
    QCOMPARE(api->room_channel, QStringLiteral("room-101"));
    QCOMPARE(api->cport, QString::number(m_service->messagePort()));
    QVERIFY(callsSince(mark).isEmpty());

    // Ending the open class reports and closes that class's window.
    m_widget->chatRoomSix()->teacher_end_class();
    QCOMPARE(callsSince(mark),
             QStringList({LobbyPageCalls::isEnterClassroom(0), LobbyPageCalls::classOver(101, 0)}));
    QVERIFY(!m_widget->chatRoomSix()->isVisible());
}

void TestE2eLesson::unknownModeUndoesTheEntry()
{
    const int logins = loginFrames();
    const int attendance = m_service->apiService()->requests(ApiService::EnterAttendancePath).size();
    const int mark = m_calls.size();
    enterClass(133);
    QTRY_COMPARE_WITH_TIMEOUT(loginFrames(), logins + 1, PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_widget->initLabel(), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(callsSince(mark).last(), LobbyPageCalls::isEnterClassroom(0), PageTimeout);
    QVERIFY(!m_widget->isInClass());
    QCOMPARE(m_service->apiService()->requests(ApiService::EnterAttendancePath).size(), attendance);
    QTRY_VERIFY_WITH_TIMEOUT(m_service->messageServer()->sessionIds().isEmpty(), PageTimeout);

    // The next entry is not dropped.
    QVERIFY(enterAndWaitForWindow(101, 1));
    m_widget->chatRoomSix()->sure_btn_clicked();
    QVERIFY(!m_widget->isInClass());
}

void TestE2eLesson::dropBeforeAcceptanceUndoesTheEntry()
{
    m_silentSessions = true;
    m_dropAfterLogin = true;
    const int logins = loginFrames();
    const int mark = m_calls.size();
    enterClass(101);
    QTRY_VERIFY_WITH_TIMEOUT(loginFrames() > logins, PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_widget->initLabel(), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(callsSince(mark).last(), LobbyPageCalls::isEnterClassroom(0), PageTimeout);
    QVERIFY(!m_widget->isInClass());
    QVERIFY(!m_widget->chatRoomSix()->isVisible());
    // The connection stays closed: no reconnection logs in again.
    QTest::qWait(2500);
    QCOMPARE(loginFrames(), logins + 1);

    m_silentSessions = false;
    m_dropAfterLogin = false;
    QVERIFY(enterAndWaitForWindow(101, 1));
    m_widget->chatRoomSix()->sure_btn_clicked();
}

void TestE2eLesson::pageCallDataArrivesUnchanged()
{
    const QString hostile = QStringLiteral("1.0\"});window.hacked=1;({\"a\":\"\\</script><b>x</b>") +
                            QChar(0x2028) + QStringLiteral("\n") + QChar(0x2029) + QStringLiteral("'%1");
    m_widget->runPageScript(LobbyPageCalls::useAnimation(hostile));
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage("document.getElementById('appVersion').textContent").toString(),
                              hostile, PageTimeout);
    QCOMPARE(evalInPage("typeof window.hacked").toString(), QStringLiteral("undefined"));
}

void TestE2eLesson::testSubmittedGoesToTheSeatWindows()
{
    // Both seat windows exist by now; only the one whose class runs hands the test in, once.
    QVERIFY(m_widget->chatRoomSixTeen());
    QVERIFY(m_widget->chatRoomLarge());
    QVERIFY(enterAndWaitForWindow(106, 6));
    const int sent = framesOfType(SocketMsgType::SendRoomMessage);
    const QString submitted =
        QStringLiteral("{\"event_id\":1012,\"content\":{\"paperId\":5,\"answer\":\"B\"}}");
    m_widget->onInvokeMethodNotify(1, 1, "invokeMethod", {1, "invokeMethod", "postMessage", submitted});
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::SendRoomMessage), sent + 1, PageTimeout);
    QTest::qWait(300);
    QCOMPARE(framesOfType(SocketMsgType::SendRoomMessage), sent + 1);
    const auto frames = m_service->messageServer()->receivedOfType(SocketMsgType::SendRoomMessage);
    QVERIFY(frames.last().entryText(0).contains("out_test"));
    m_widget->chatRoomSixTeen()->sure_btn_clicked();
    QVERIFY(!m_widget->isInClass());
}

namespace {

// The calls a page of the web application recorded, by name.
QStringList recordedNames(WebViewWidget *page)
{
    QStringList names;
    if (!page || !page->view())
        return names;
    for (const QJsonValue &call : recordedCalls(page->view()->page()))
        names << call.toObject().value(QStringLiteral("name")).toString() + QLatin1Char(' ') +
                     call.toObject().value(QStringLiteral("args")).toArray().first().toString();
    return names;
}

// What the window shows and holds on entering a class, but the class clock and the picker.
QStringList entrySnapshot(QWidget *room)
{
    QStringList lines = RoomSnapshot::widgets(room);
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString &line) {
                                   // The head-picture picker is offered once a window.
                                   return line.contains(QLatin1String("_ClockLabel|")) ||
                                          line.startsWith(QLatin1String("ChatRoomSixTeen/UserInfoBkg"));
                               }),
                lines.end());
    return lines;
}

// The entry's picture once it holds still, or nothing if it never does.
QStringList steadyEntrySnapshot(QWidget *room)
{
    QStringList last = entrySnapshot(room);
    QDeadlineTimer deadline(PageTimeout);
    while (!deadline.hasExpired()) {
        QTest::qWait(500);
        RoomSnapshot::settle();
        const QStringList now = entrySnapshot(room);
        if (now == last)
            return now;
        last = now;
    }
    return {};
}

// The lines one entry shows and the other does not, each prefixed with the entry it is in.
QStringList entryDifference(const QStringList &first, const QStringList &second)
{
    QStringList difference;
    for (const QString &line : first)
        if (second.count(line) < first.count(line))
            difference << QLatin1String("first only: ") + line;
    for (const QString &line : second)
        if (first.count(line) < second.count(line))
            difference << QLatin1String("second only: ") + line;
    difference.removeDuplicates();
    return difference;
}

// Puts the demo's RTC users of one of its channels into another channel of the engine, joining,
// leaving and coming back as the demo has them; returns their uids, and in early those who are
// there from the start.
QList<uint> playDemoRtcUsers(agora::rtc::SimRtcEngine *rtc, const QString &from, const QString &to,
                             QSet<uint> *early)
{
    QFile file(QStringLiteral(RTC_DEMO_SCRIPT));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonArray users;
    QList<uint> uids;
    const QJsonArray all = QJsonDocument::fromJson(file.readAll()).object().value("remoteUsers").toArray();
    for (const QJsonValue &entry : all) {
        QJsonObject user = entry.toObject();
        if (!user.value("channels").toArray().contains(from))
            continue;
        user.insert("channels", QJsonArray{to});
        const QJsonObject leaveIn = user.value("leaveIn").toObject();
        user.insert("leaveIn",
                    leaveIn.contains(from) ? QJsonObject{{to, leaveIn.value(from)}} : QJsonObject());
        users.append(user);
        uids << uint(user.value("uid").toInt());
        if (user.value("joinAfterMs").toInt() < 1000)
            early->insert(uids.last());
    }
    rtc->loadScript(QJsonObject{{"remoteUsers", users}});
    return uids;
}

// The seat of a member, if the member has one.
StudentHeaderWidget *seatOf(QWidget *room, uint uid)
{
    for (StudentHeaderWidget *tile : room->findChildren<StudentHeaderWidget *>()) {
        if (tile->isOccupied() && tile->uid() == uid)
            return tile;
    }
    return nullptr;
}

// The seat shows the speaking mark (the hand shares the mark's place).
bool speaking(StudentHeaderWidget *tile)
{
    const auto *mark =
        tile ? tile->findChild<QLabel *>(QStringLiteral("StudentHeaderWidget_Overlay")) : nullptr;
    return mark && mark->isVisible() && !tile->isHandUp();
}

// The room's page that shows that page of the web application, if one does.
// Sees a child of the given name shown on the window whenever that happens, however briefly it
// stays: the window hears of each child made ready for showing.
class ChildShown : public QObject
{
public:
    ChildShown(QWidget *window, const QString &name) : m_name(name) { window->installEventFilter(this); }
    bool seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished &&
            static_cast<QChildEvent *>(event)->child()->objectName() == m_name)
            m_seen = true;
        return false;
    }

private:
    QString m_name;
    bool m_seen = false;
};

WebViewWidget *pageShowing(QWidget *room, const char *part)
{
    for (WebViewWidget *page : room->findChildren<WebViewWidget *>()) {
        if (page->isVisible() && page->view() && page->view()->url().toString().contains(QLatin1String(part)))
            return page;
    }
    return nullptr;
}

} // namespace

// The demo's sixteen-seat lesson, as the scripted teacher plays it to the real client with the
// demo's RTC users of that class: every kind of room message reaches the window, the classmates'
// seats speak once the teacher opens everyone's audio, a classmate's video comes on the stage, what
// the student does goes back, the pages get their data, the teacher's end closes the class with the
// attendance and the lobby's class-over call with the student's stars; the window that ran it looks
// like a fresh one afterwards.
void TestE2eLesson::sixteenSeatLessonPlaysThrough()
{
    Scenario lesson;
    QString error;
    QVERIFY2(Scenario::load(QStringLiteral(SIXTEEN_LESSON), &lesson, &error), qPrintable(error));
    // The test's own sixteen-seat class.
    lesson.rooms = QStringList{QStringLiteral("room-106")};
    // The teacher's steps that end a stage looked at here wait until it has been looked at; the
    // lesson starts once the entry has been looked at.
    QVERIFY(TeacherPace::hold(lesson,
                              TeacherPace::noted(QStringLiteral(SIXTEEN_LESSON), QStringLiteral("the board")),
                              QStringLiteral("entry seen")));
    QVERIFY(TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "rostrum", "down"),
                              QStringLiteral("stage seen")));
    QVERIFY(TeacherPace::hold(
        lesson,
        TeacherPace::noted(QStringLiteral(SIXTEEN_LESSON), QStringLiteral("everybody back from the stage")),
        QStringLiteral("own stage seen")));
    QVERIFY(TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "responder", "result"),
                              QStringLiteral("race seen")));
    QVERIFY(TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "lottery", "close"),
                              QStringLiteral("draw seen")));
    QVERIFY(TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "i-clicker", "close"),
                              QStringLiteral("answers seen")));
    QVERIFY(TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "game", "close"),
                              QStringLiteral("box seen")));
    QVERIFY(TeacherPace::hold(lesson, TeacherPace::findCommand(lesson, "class", "end"),
                              QStringLiteral("out test seen")));
    MessageServer *server = m_service->messageServer();
    server->addScenario(lesson);
    const QString shots = QStringLiteral(SCREENSHOT_DIR);
    QDir(shots).removeRecursively();
    QVERIFY(QDir().mkpath(shots));
    const auto shoot = [&shots](QWidget *room, const char *name) {
        room->grab().save(QDir(shots).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    };

    const int ready = framesOfType(SocketMsgType::ClientReady);
    const int exits = m_service->apiService()->requests(ApiService::ExitAttendancePath).size();
    const int statistics = m_service->apiService()->requests(ApiService::TestEndPath).size();
    // The teacher and the classmates in the class's RTC channel, as in the demo.
    auto *rtc = agora::rtc::SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
    QVERIFY(rtc);
    const QString channel = QStringLiteral("chan-106");
    QSet<uint> fromTheStart;
    const QList<uint> rtcUsers = playDemoRtcUsers(rtc, QStringLiteral("room106"), channel, &fromTheStart);
    QVERIFY(fromTheStart.size() > 1);
    // Later roads meet no one there.
    const auto dropRtcUsers = qScopeGuard([rtc, rtcUsers] {
        for (uint uid : rtcUsers)
            rtc->removeRemoteUser(uid);
    });
    // Each entry is looked at once they are all there.
    QSet<uint> joined;
    QObject joins;
    connect(AgoraRtcEngineInterface::instance(), &AgoraRtcEngineInterface::userJoined, &joins,
            [&joined](uint uid, int) { joined.insert(uid); });
    const auto rtcUsersJoined = [&joined, &fromTheStart] { return joined.contains(fromTheStart); };
    ClassRoomBase *room = enterAndWaitForWindow(106, 6);
    QVERIFY(room);
    // The countdown's notice, which shows for two seconds on the window's own clock.
    const ChildShown countdownNotice(room, QStringLiteral("ChatRoomOne_CountdownLabel"));
    QTRY_COMPARE_WITH_TIMEOUT(rtc->channelId(), channel, PageTimeout);
    // Later classes of that room: the same class and classmates, no lesson.
    Scenario none = lesson;
    none.steps.clear();
    server->addScenario(none);
    // The first tick announces the client and the room's state answers; then the window is as a
    // class finds it on entry.
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::ClientReady), ready + 1, PageTimeout);
    QTest::qWait(300);
    // The entry is complete once the window shows the room's stored state, each part of which
    // comes in its own answer: the whiteboard with its one stroke, the classmates' stars and
    // pictures, the own stars; and the teacher's video. Then the window is looked at once it holds
    // still.
    const auto entryMissing = [room] {
        QStringList missing;
        int strokes = -1;
        QString mode;
        for (BoardView *view : room->findChildren<BoardView *>()) {
            if (!view->parentWidget() ||
                !view->parentWidget()->objectName().endsWith(QLatin1String("_BoardStack")))
                continue;
            strokes = 0;
            for (const BoardPage &page : view->pages())
                strokes += page.size();
            mode = view->boardMode();
        }
        if (mode != QLatin1String("board") || strokes != 1)
            missing << QStringLiteral("board: %1 with %2 strokes").arg(mode).arg(strokes);
        const auto seat = [room, &missing](uint uid, int stars, int picture) {
            const StudentHeaderWidget *tile = seatOf(room, uid);
            if (!tile)
                missing << QStringLiteral("no seat of %1").arg(uid);
            else if (tile->starCount() != stars || (picture >= 0 && tile->avatarIndex() != picture))
                missing << QStringLiteral("seat of %1: %2 stars, picture %3")
                               .arg(uid)
                               .arg(tile->starCount())
                               .arg(tile->avatarIndex());
        };
        seat(12, 1, 5);
        seat(14, 0, 9);
        seat(15, 3, -1);
        seat(16, 2, -1);
        const auto *own = room->findChild<StudentHeaderWidget *>(QStringLiteral("ChatRoomSixTeen_Seat0"));
        if (!own || own->starCount() != 4)
            missing << QStringLiteral("own stars: %1").arg(own ? own->starCount() : -1);
        const auto *teacher = room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSixTeen_TeacherVideo"));
        const auto *video =
            teacher ? teacher->findChild<QWidget *>(QStringLiteral("VideoWidget_Video")) : nullptr;
        if (!video || video->isHidden())
            missing << QStringLiteral("the teacher's video");
        return missing;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(entryMissing().isEmpty(), qPrintable(entryMissing().join(QLatin1String("; "))),
                              PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(rtcUsersJoined(), PageTimeout);
    const QStringList firstEntry = steadyEntrySnapshot(room);
    QVERIFY2(!firstEntry.isEmpty(), "the first entry never held still");
    server->openGate(QStringLiteral("entry seen"));
    // Counted once the window is up: the leave of an earlier class may still be on its way.
    const int leaves = framesOfType(SocketMsgType::LeaveRoom);

    // The first tick announces the client once.
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::ClientReady), ready + 1, PageTimeout);

    // Everybody's audio: the own seat's voice opens.
    auto *ownSeat = room->findChild<StudentHeaderWidget *>(QStringLiteral("ChatRoomSixTeen_Seat0"));
    QVERIFY(ownSeat);
    QTRY_VERIFY_WITH_TIMEOUT(ownSeat->isAudioOpen(), PageTimeout);
    // The student raises a hand while the lesson goes on.
    QPushButton *handUp = room->findChild<QPushButton *>(QStringLiteral("ChatRoomSixTeen_HandUpBtn"));
    QVERIFY(handUp);
    QTest::mouseClick(handUp, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!server->receivedOfType(SocketMsgType::SendRoomMessage).isEmpty() &&
                                 server->receivedOfType(SocketMsgType::SendRoomMessage).last().entryText(0) ==
                                     QStringLiteral(R"({"content":{"uid":"7"},"domain":"handup"})"),
                             PageTimeout);
    // The classmates' voices: their seats show it.
    QTRY_VERIFY_WITH_TIMEOUT(speaking(seatOf(room, 12)) || speaking(seatOf(room, 14)) ||
                                 speaking(seatOf(room, 15)) || speaking(seatOf(room, 16)),
                             PageTimeout);
    shoot(room, "1-hand-up-seats-speaking");

    // A classmate on the stage, with the classmate's video.
    auto *stage = room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSixTeen_StageVideo"));
    QVERIFY(stage);
    QTRY_VERIFY_WITH_TIMEOUT(
        stage->isVisible() && stage->uid() == 12 &&
            !stage->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden(),
        PageTimeout);
    shoot(room, "2-stage");
    server->openGate(QStringLiteral("stage seen"));

    // The student on the stage, then everybody back: the own tile returns to its home in the own
    // panel (its top-left corner), leaving the hand-up, pen and undo buttons free to press.
    auto *ownTile = room->findChild<VideoWidget *>(QStringLiteral("ChatRoomSixTeen_OwnVideo"));
    auto *ownPanel = room->findChild<QWidget *>(QStringLiteral("ChatRoomSixTeen_OwnPanel"));
    QVERIFY(ownTile && ownPanel);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BoardView *>(ownTile->parentWidget()) && ownTile->isVisible(),
                             PageTimeout);
    QCOMPARE(ownTile->pos(), QPoint(40, 40));
    shoot(room, "2a-the-student-on-the-stage");
    server->openGate(QStringLiteral("own stage seen"));
    QTRY_VERIFY_WITH_TIMEOUT(ownTile->parentWidget() == ownPanel, PageTimeout);
    QCOMPARE(ownTile->pos(), QPoint(0, 0));
    for (const char *name :
         {"ChatRoomSixTeen_HandUpBtn", "ChatRoomOne_PenBtn", "ChatRoomOne_RevocationBtn"}) {
        auto *button = ownPanel->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY(button);
        QWidget *hit = ownPanel->childAt(button->geometry().center());
        QVERIFY2(hit == button || button->isAncestorOf(hit), name);
    }
    shoot(room, "2b-back-from-the-stage");

    // The quick-answer race over the board: the student buzzes.
    QTRY_VERIFY_WITH_TIMEOUT(room->findChild<ResponderWidget *>() &&
                                 room->findChild<ResponderWidget *>()->isVisible(),
                             PageTimeout);
    QTest::mouseClick(room->findChild<ResponderWidget *>()->buzzer(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(
        server->receivedOfType(SocketMsgType::SendRoomMessage).last().entryText(0),
        QStringLiteral(R"({"command":"answer","content":{"uid":7},"domain":"responder","domain_id":22})"),
        PageTimeout);
    shoot(room, "3-race");
    // The countdown's end: its card shows its zero, the notice has shown.
    QTRY_VERIFY_WITH_TIMEOUT(countdownNotice.seen(), PageTimeout);
    QVERIFY(room->findChild<TinyTimerWidget *>() && room->findChild<TinyTimerWidget *>()->isVisible());
    shoot(room, "3a-countdown-over");
    server->openGate(QStringLiteral("race seen"));

    // The lottery page gets the roster and the draw.
    QTRY_VERIFY_WITH_TIMEOUT(recordedNames(pageShowing(room, "lottery")).size() >= 2, PageTimeout);
    const QStringList lottery = recordedNames(pageShowing(room, "lottery"));
    QVERIFY2(lottery.first().startsWith(QLatin1String("getLotteryInfo {")) &&
                 lottery.first().contains(QLatin1String("\"mode\":16")),
             qPrintable(lottery.join('\n')));
    QVERIFY2(lottery.at(1).startsWith(QLatin1String("studentAutoPlay {\"users\"")),
             qPrintable(lottery.join('\n')));
    shoot(room, "4-lottery");
    server->openGate(QStringLiteral("draw seen"));

    // The answer statistics after the teacher's end of the question: the classmate's right answer
    // only, not the other classmate's wrong one.
    QTRY_VERIFY_WITH_TIMEOUT(pageShowing(room, "answerStatistics") &&
                                 !recordedNames(pageShowing(room, "answerStatistics")).isEmpty(),
                             PageTimeout);
    const QStringList answers = recordedNames(pageShowing(room, "answerStatistics"));
    QVERIFY2(answers.last().contains(QString::fromUtf8("\"userName\":\"小红\"")) &&
                 !answers.last().contains(QString::fromUtf8("小丽")) &&
                 answers.last().contains(QLatin1String("\"userId\":42")),
             qPrintable(answers.join('\n')));
    shoot(room, "5-answers");
    server->openGate(QStringLiteral("answers seen"));

    // The test statistic was fetched from the service and shows.
    QTRY_VERIFY_WITH_TIMEOUT(m_service->apiService()->requests(ApiService::TestEndPath).size() > statistics,
                             PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(room->findChild<PrimerTestWidget *>() &&
                                 room->findChild<PrimerTestWidget *>()->isVisible(),
                             PageTimeout);
    shoot(room, "5a-test-statistic");
    // The game box gets its data.
    QTRY_VERIFY_WITH_TIMEOUT(pageShowing(room, "clientGameBox"), PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(recordedNames(pageShowing(room, "clientGameBox"))
                                 .join('\n')
                                 .contains(QLatin1String("getResponse {\"kind\":\"cards\"")),
                             PageTimeout);
    shoot(room, "6-game");
    server->openGate(QStringLiteral("box seen"));

    // The out-of-class test: the teacher waits for the answer, which the student gives in the test
    // window's page; it reaches the teacher and the window closes. Then the teacher's end; the
    // lobby hears the student's stars.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SeatRoomBase *>(room)->outTestWindow(), PageTimeout);
    QPointer<OutTestWidget> test = qobject_cast<SeatRoomBase *>(room)->outTestWindow();
    const int testAnswers = testAnswersReceived(*server).size();
    QVERIFY(handInTestPage(test, QStringLiteral("B")));
    QTRY_COMPARE_WITH_TIMEOUT(testAnswersReceived(*server).size(), testAnswers + 1, PageTimeout);
    QVERIFY2(
        testAnswersReceived(*server).last().contains(QLatin1String(
            R"("content":{"data":{"content":{"answer":"B","id":106,"mode":6,"paperId":0},"event_id":1012}})")),
        qPrintable(testAnswersReceived(*server).last()));
    QTRY_VERIFY_WITH_TIMEOUT(!test, PageTimeout);
    QVERIFY(!qobject_cast<SeatRoomBase *>(room)->outTestWindow());
    server->openGate(QStringLiteral("out test seen"));
    QTRY_VERIFY_WITH_TIMEOUT(room->findChild<MessageWidget *>(), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::LeaveRoom), leaves + 1, PageTimeout);
    shoot(room, "7-end");
    const int endMark = m_calls.size();
    QTest::mouseClick(
        room->findChild<MessageWidget *>()->findChild<QPushButton *>(QStringLiteral("MessageWidget_SureBtn")),
        Qt::LeftButton);
    QCOMPARE(callsSince(endMark),
             QStringList({LobbyPageCalls::isEnterClassroom(0), LobbyPageCalls::classOver(106, 5)}));
    QCOMPARE(m_service->apiService()->requests(ApiService::ExitAttendancePath).size(), exits + 1);
    QCOMPARE(framesOfType(SocketMsgType::ClientReady), ready + 1);
    QVERIFY(!m_widget->isInClass());

    // The next class in the same window starts as the first did: the service starts the ended
    // class's room from its first state again, not from the last class's.
    joined.clear();
    QVERIFY(enterAndWaitForWindow(106, 6) == room);
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::ClientReady), ready + 2, PageTimeout);
    QTest::qWait(300);
    RoomSnapshot::settle();
    QTRY_VERIFY2_WITH_TIMEOUT(entryMissing().isEmpty(), qPrintable(entryMissing().join(QLatin1String("; "))),
                              PageTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(rtcUsersJoined(), PageTimeout);
    // The second entry shows what the first did, and goes on showing it once it holds still.
    QTRY_VERIFY2_WITH_TIMEOUT(
        entryDifference(firstEntry, entrySnapshot(room)).isEmpty(),
        qPrintable(entryDifference(firstEntry, entrySnapshot(room)).join(QLatin1Char('\n'))), PageTimeout);
    const QStringList secondEntry = steadyEntrySnapshot(room);
    QVERIFY2(entryDifference(firstEntry, secondEntry).isEmpty(),
             qPrintable(entryDifference(firstEntry, secondEntry).join(QLatin1Char('\n'))));
    room->close();
    QTRY_VERIFY_WITH_TIMEOUT(!m_widget->isInClass(), PageTimeout);
}

// A newer game package that does not arrive must not be recorded as installed; the entry goes on.
void TestE2eLesson::failedGamePackageKeepsInstalledVersion()
{
    // The start restored the missing pages, which cleared the recorded package versions.
    ClientConfig::instance()->writeUpdate("update", "gameversion", "1.0.0");
    ApiService *api = m_service->apiService();
    api->setData(ApiService::VersionPath,
                 QJsonObject{{"version_value", "2.0.0"},
                             {"file_url", m_service->httpServer()->baseUrl() + "/files/missing.zip"}});
    ClassRoomBase *room = enterAndWaitForWindow(101, 1);
    api->setData(ApiService::VersionPath, QJsonObject{{"version_value", "1.0.0"}, {"file_url", ""}});
    QVERIFY(room);
    QCOMPARE(ClientConfig::instance()->readUpdate("update", "gameversion"), QStringLiteral("1.0.0"));
    // The lobby page is still there.
    QVERIFY(QFile::exists(QDir(LocalWebApp::distDir()).filePath("classlist/index.html")));
    room->sure_btn_clicked();
}

void TestE2eLesson::logoutCacheAndEyeShieldEvents()
{
    auto post = [this](const QString &json) {
        m_widget->onInvokeMethodNotify(1, 1, "invokeMethod", {1, "invokeMethod", "postMessage", json});
    };
    int mark = m_calls.size();
    post("{\"event_id\":1004,\"content\":{}}");
    QTRY_COMPARE_WITH_TIMEOUT(callsSince(mark), QStringList{LobbyPageCalls::logout()}, PageTimeout);

    // Clearing the cache restores the installed pages; the packages downloaded since will
    // download again.
    ClientConfig::instance()->writeUpdate("update", "classversion", "3.0.0");
    ClientConfig::instance()->writeUpdate("update", "gameversion", "3.0.0");
    mark = m_calls.size();
    post("{\"event_id\":1020}");
    QTRY_COMPARE_WITH_TIMEOUT(
        callsSince(mark),
        QStringList({LobbyPageCalls::isEnterClassroom(2), LobbyPageCalls::isEnterClassroom(0)}), PageTimeout);
    QVERIFY(QFile::exists(QDir(LocalWebApp::distDir()).filePath("classlist/index.html")));
    QCOMPARE(ClientConfig::instance()->readUpdate("update", "classversion"), QString());
    QCOMPARE(ClientConfig::instance()->readUpdate("update", "gameversion"), QString());

    post("{\"event_id\":1021,\"content\":{\"isOpenEyesProtect\":true}}");
    QTRY_COMPARE_WITH_TIMEOUT(ClientConfig::instance()->readSetting("CLIENT", "openEye"), QStringLiteral("1"),
                              PageTimeout);
    post("{\"event_id\":1021,\"content\":{}}");
    QTRY_COMPARE_WITH_TIMEOUT(ClientConfig::instance()->readSetting("CLIENT", "openEye"), QStringLiteral("0"),
                              PageTimeout);
}

void TestE2eLesson::secondStartIsRefused()
{
    // This test process holds the client's single-instance key, as a running client would.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", m_tmp.path());
    env.insert("XDG_RUNTIME_DIR", m_tmp.filePath("runtime"));
    env.insert("HOME", m_tmp.path());
    env.insert("XDG_CONFIG_HOME", m_tmp.filePath("config"));
    env.insert("XDG_DATA_HOME", m_tmp.filePath("data"));
    env.insert("XDG_CACHE_HOME", m_tmp.filePath("cache"));
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(m_tmp.path());
    second.setProcessChannelMode(QProcess::SeparateChannels);
    second.start(QStringLiteral(QUILLORY_EXE), QStringList());
    QVERIFY(second.waitForStarted(10000));
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT(
        (errors += second.readAllStandardError()).contains("There are currently running programs."), 60000);
    // The refusal comes before the log file is set up, so it leaves no log behind.
    QVERIFY(!QFile::exists(m_tmp.filePath("applog.txt")) || !QFile(m_tmp.filePath("applog.txt")).size());

    // Dismiss the message box with its default button.
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xdotool.isEmpty()) {
        second.kill();
        second.waitForFinished();
        QSKIP("xdotool is not installed: the box was shown but cannot be dismissed here");
    }
    bool finished = false;
    for (int attempt = 0; attempt < 20 && !finished; ++attempt) {
        QProcess search;
        search.start(xdotool, {"search", "--onlyvisible", "--pid", QString::number(second.processId())});
        search.waitForFinished(5000);
        const QStringList windows =
            QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString &window : windows)
            QProcess::execute(xdotool, {"key", "--window", window, "Return"});
        finished = second.waitForFinished(1000);
    }
    if (!finished) {
        second.kill();
        second.waitForFinished();
    }
    QVERIFY(finished);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The first instance is undisturbed.
    QVERIFY(m_widget->isVisible());
}

// On 201 the lobby makes blocking API calls; a room message that arrives meanwhile is handled as
// soon as they are done, without waiting for more bytes from the server.
void TestE2eLesson::framesDuringAcceptanceAreHandledAfterIt()
{
    ApiService *api = m_service->apiService();
    api->setReply(ApiService::EnterAttendancePath, ApiService::Reply::Slow);
    api->setSlowDelay(ApiService::EnterAttendancePath, 1500);
    const QString message = QStringLiteral("{\"domain\":\"test\",\"command\":\"while accepting\"}");
    QMetaObject::Connection sendDuringWait =
        connect(api, &ApiService::requestRecorded, this, [this, message](const HttpRequest &request) {
            if (request.path != ApiService::EnterAttendancePath)
                return;
            QTimer::singleShot(200, this, [this, message] {
                MessageServer *server = m_service->messageServer();
                const int session = latestSession();
                server->sendFrame(session, SocketMsgType::RoomMessage, {{1, message}});
                // Nothing more comes on this connection: a client that waits for more bytes before
                // it reads what has arrived never handles the message.
                server->setSilent(session, true);
            });
        });
    QElapsedTimer clock;
    clock.start();
    qint64 acceptanceDone = -1;
    qint64 messageHandled = -1;
    // Connected after the lobby's own slot, so this runs when the lobby's handling has returned.
    QMetaObject::Connection afterAcceptance = connect(SocketHandler::instance(), &SocketHandler::sigCreatConf,
                                                      this, [&] { acceptanceDone = clock.elapsed(); });
    QMetaObject::Connection handled = connect(SocketHandler::instance(), &SocketHandler::sigReceiveMessage,
                                              this, [&](const QString &, const QString &text) {
                                                  if (text == message)
                                                      messageHandled = clock.elapsed();
                                              });

    ClassRoomBase *room = enterAndWaitForWindow(101, 1);
    QTRY_VERIFY_WITH_TIMEOUT(messageHandled >= 0, PageTimeout);
    disconnect(sendDuringWait);
    disconnect(afterAcceptance);
    disconnect(handled);
    api->setReply(ApiService::EnterAttendancePath, ApiService::Reply::Success);
    QVERIFY(room);
    QVERIFY(acceptanceDone >= 0);
    // Handled once the lobby's handling had returned, from what had arrived.
    QVERIFY(messageHandled >= acceptanceDone);
    room->sure_btn_clicked();
}

void TestE2eLesson::entryEndsWhenTheServerDoesNotAccept_data()
{
    QTest::addColumn<int>("classId");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("connectionStood");
    // Long enough for the test to see the waiting label and the busy page before the time-out
    // ends them, on a crowded machine too.
    QTest::newRow("closed port") << 141 << "closed" << 8000 << false;
    QTest::newRow("silent server") << 101 << "silent" << 8000 << true;
    QTest::newRow("other login before acceptance") << 101 << "refusing" << 60000 << true;
}

void TestE2eLesson::entryEndsWhenTheServerDoesNotAccept()
{
    QFETCH(int, classId);
    QFETCH(QString, server);
    QFETCH(int, timeoutMs);
    QFETCH(bool, connectionStood);
    m_silentSessions = server != QLatin1String("closed");
    m_refuseLogin = server == QLatin1String("refusing");
    m_widget->setEntryTimeout(timeoutMs);
    const int logins = loginFrames();
    const int leaves = framesOfType(SocketMsgType::LeaveRoom);
    const int attendance = m_service->apiService()->requests(ApiService::EnterAttendancePath).size();
    const int mark = m_calls.size();
    QElapsedTimer clock;
    clock.start();
    enterClass(classId);
    QTRY_VERIFY_WITH_TIMEOUT(callsSince(mark).contains(LobbyPageCalls::isEnterClassroom(1)), PageTimeout);
    if (timeoutMs < 60000) {
        // Waiting: the label is up and the page shows the client busy until the time-out.
        QTRY_VERIFY_WITH_TIMEOUT(m_widget->initLabel(), PageTimeout);
        // The entry's time-out counts from the label, not from the click: the page's way to the
        // client may take a while on a crowded machine.
        clock.restart();
        QTRY_COMPARE_WITH_TIMEOUT(evalInPage("document.body.dataset.busy").toString(), QStringLiteral("1"),
                                  PageTimeout);
    }

    // The entry has reached the server (a package check may come first).
    if (connectionStood)
        QTRY_VERIFY_WITH_TIMEOUT(loginFrames() > logins, PageTimeout);

    // Undone by the road a drop before acceptance takes.
    QTRY_VERIFY_WITH_TIMEOUT(!m_widget->initLabel(), timeoutMs + 10000);
    QVERIFY2(clock.elapsed() < qMin(timeoutMs, 30000) + 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(callsSince(mark).last(), LobbyPageCalls::isEnterClassroom(0));
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage("document.body.dataset.busy").toString(), QStringLiteral("0"),
                              PageTimeout);
    QVERIFY(!m_widget->isInClass());
    QCOMPARE(m_service->apiService()->requests(ApiService::EnterAttendancePath).size(), attendance);
    if (connectionStood) {
        QCOMPARE(loginFrames(), logins + 1);
        QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::LeaveRoom), leaves + 1, PageTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(m_service->messageServer()->sessionIds().isEmpty(), PageTimeout);
    }
    // A planned close: no retries follow.
    QVERIFY(!SocketHandler::instance()->isReconnectActive());
    QTest::qWait(2500);
    QCOMPARE(loginFrames(), logins + (connectionStood ? 1 : 0));
    QVERIFY(!m_widget->initLabel());
}

// The message server is down when the student clicks and comes up twelve seconds later: the
// connection keeps trying and the class opens.
void TestE2eLesson::entrySucceedsWhenTheServerComesUpLate()
{
    MessageServer late;
    QElapsedTimer clock;
    clock.start();
    const int mark = m_calls.size();
    enterClass(142);
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->initLabel(), PageTimeout);
    // Still waiting eleven seconds after the click; the server comes up only once that is seen.
    QTest::qWait(qMax(0, 11000 - int(clock.elapsed())));
    QVERIFY(m_widget->initLabel());
    QVERIFY(!callsSince(mark).contains(LobbyPageCalls::isEnterClassroom(0)));
    QTest::qWait(qMax(0, 12000 - int(clock.elapsed())));
    QVERIFY(late.listen(QHostAddress::LocalHost, m_latePort));
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->chatRoomSix() && m_widget->chatRoomSix()->isVisible(), 30000);
    QVERIFY(late.isListening());
    QVERIFY(m_widget->isInClass());
    QCOMPARE(late.receivedOfType(SocketMsgType::Login).size(), 1);
    QCOMPARE(callsSince(mark).last(), LobbyPageCalls::isEnterClassroom(0));
    m_widget->chatRoomSix()->sure_btn_clicked();
    QTRY_COMPARE_WITH_TIMEOUT(late.receivedOfType(SocketMsgType::LeaveRoom).size(), 1, PageTimeout);
}

void TestE2eLesson::otherBrowsersLoadsLeaveTheLobbyPageAlone_data()
{
    QTest::addColumn<QString>("other");
    QTest::newRow("developer tools") << "devtools";
    QTest::newRow("page popup") << "popup";
}

// A load that ends in another browser of the lobby's handler must not reset the lobby page while
// an entry is under way.
void TestE2eLesson::otherBrowsersLoadsLeaveTheLobbyPageAlone()
{
    QFETCH(QString, other);
    m_silentSessions = true; // the entry waits for the server's acceptance
    enterClass(101);
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->initLabel(), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage("document.body.dataset.busy").toString(), QStringLiteral("1"),
                              PageTimeout);

    ZorvanelWebAppHandler *handler = ZorvanelWebAppHandler::instance();
    const int browsers = handler->browsers().size();
    const int mark = m_calls.size();
    if (other == QLatin1String("devtools")) {
        handler->showDevTools(handler->lobbyBrowser());
    } else {
        const QString popup = m_tmp.filePath("popup.html");
        QFile file(popup);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE html><html><body>popup</body></html>");
        file.close();
        QVERIFY(evalInPage(QString("window.open('%1') !== null").arg(QUrl::fromLocalFile(popup).toString()))
                    .toBool());
    }
    QTRY_COMPARE_WITH_TIMEOUT(handler->browsers().size(), browsers + 1, PageTimeout);
    const std::shared_ptr<WebBrowser> opened = handler->browsers().last();
    QVERIFY(!opened->isSame(handler->lobbyBrowser()));
    QSignalSpy loaded(opened->page(), &QWebEnginePage::loadFinished);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() || opened->page()->url().isValid(), PageTimeout);
    QTest::qWait(1500); // the load end has reached the handler by now

    QVERIFY2(callsSince(mark).isEmpty(), qPrintable(callsSince(mark).join('\n')));
    QCOMPARE(evalInPage("document.body.dataset.busy").toString(), QStringLiteral("1"));
    QVERIFY(m_widget->initLabel());

    opened->closeBrowser(true);
    QTRY_COMPARE_WITH_TIMEOUT(handler->browsers().size(), browsers, PageTimeout);
}

// Quitting from the title bar while a class is open leaves the class first, as the student's own
// leave does: exit attendance, the leave frame, the RTC channel.
void TestE2eLesson::quittingDuringClassLeavesItFirst()
{
    ClassRoomBase *room = enterAndWaitForWindow(101, 1);
    QVERIFY(room);
    const int exits = m_service->apiService()->requests(ApiService::ExitAttendancePath).size();
    const int leaves = framesOfType(SocketMsgType::LeaveRoom);
    auto *rtc = agora::rtc::SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
    QVERIFY(rtc);
    const int channelLeaves = rtc->callLog().count(QStringLiteral("leaveChannel()"));

    QTest::mouseClick(m_widget->title()->findChild<QPushButton *>(QStringLiteral("CloseBtn")),
                      Qt::LeftButton);

    QCOMPARE(m_service->apiService()->requests(ApiService::ExitAttendancePath).size(), exits + 1);
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::LeaveRoom), leaves + 1, PageTimeout);
    QCOMPARE(rtc->callLog().count(QStringLiteral("leaveChannel()")), channelLeaves + 1);
    QVERIFY(!m_widget->isInClass());
    QVERIFY(!room->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_service->messageServer()->sessionIds().isEmpty(), PageTimeout);
    QVERIFY(!m_widget->isVisible());
}

QTEST_MAIN(TestE2eLesson)
#include "tst_e2e_lesson.moc"
