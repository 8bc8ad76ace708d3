#include "app/CefBootstrap.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "app/SocketHandler.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/Widget.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "lobby/dialogs/MessageWidget.h"
#include "platform/system/SingleInstance.h"
#include "platform/web/WebBrowser.h"
#include "rooms/large/ChatRoomLarge.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "rooms/small/ChatRoomSix.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QtTest>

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
    void studentLeaves();
    void otherLoginLogsThePageOut_data();
    void otherLoginLogsThePageOut();
    void noTeacherPrompt();
    void enterRoomDuringClassChangesNothing();
    void unknownModeUndoesTheEntry();
    void dropBeforeAcceptanceUndoesTheEntry();
    void pageCallDataArrivesUnchanged();
    void testSubmittedGoesToTheSeatWindows();
    void failedGamePackageKeepsInstalledVersion();
    void logoutCacheAndEyeShieldEvents();
    void secondStartIsRefused();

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
    static QJsonObject classObject(int classId, int mode, int teacherId, quint16 messagePort);

    QTemporaryDir m_tmp;
    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<SingleInstance> m_instance;
    Widget *m_widget = nullptr;
    QStringList m_calls;
    QJsonArray m_classes;
    bool m_silentSessions = false;
    bool m_dropAfterLogin = false;
};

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
    QVERIFY(m_tmp.isValid());
    // Private temp, config and working folders: the single-instance lock, the unpacked pages,
    // "setting.ini" and "update.ini" are this test's own.
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QDir(LocalWebApp::distDir()).removeRecursively();
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    QDir::setCurrent(m_tmp.path());
    QFile update(QStringLiteral("update.ini"));
    QVERIFY(update.open(QIODevice::WriteOnly));
    update.write("[update]\nversion=1.0.0\nclassversion=1.0.0\ngameversion=1.0.0\n");
    update.close();
    ClientConfig::instance()->writeSetting("CLIENT", "isfirstlogin", "1");

    m_instance = std::make_unique<SingleInstance>(QStringLiteral("Quillory"));
    QVERIFY2(!m_instance->isRunning(), "another client holds the test's single-instance key");

    m_service = std::make_unique<LocalService>();
    QVERIFY(m_service->startMessageServer(0));
    QVERIFY(m_service->startHttpServer(0));
    const quint16 port = m_service->messagePort();
    m_classes = QJsonArray{classObject(101, 1, 900, port), classObject(102, 2, 900, port),
                           classObject(106, 6, 900, port), classObject(107, 7, 900, port),
                           classObject(111, 1, 900, port), classObject(120, 1, 0, port),
                           classObject(133, 3, 900, port)};
    ApiService *api = m_service->apiService();
    api->setData(
        ApiService::LoginPath,
        QJsonObject{{"swid", 7}, {"token", "tok-1"}, {"user_id", 42}, {"user_type", 1}, {"name", "Student"}});
    api->setData(ApiService::ClassListPath, m_classes);

    MessageServer *server = m_service->messageServer();
    connect(server, &MessageServer::sessionOpened, this, [this, server](int id) {
        if (m_silentSessions)
            server->setSilent(id, true);
    });
    connect(server, &MessageServer::frameReceived, this, [this, server](int id, const SocketFrame &frame) {
        if (m_dropAfterLogin && frame.type == qint16(SocketMsgType::Login))
            server->closeSession(id);
    });

    HttpInterFace::instance()->setApiBase(m_service->httpServer()->baseUrl());
    SocketHandler::instance()->setIntervals(10000, 1000);

    QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    char *argv[] = {program.data(), nullptr};
    QCOMPARE(initCef(1, argv, std::make_shared<QCefViewRenderApp>()), -1);

    m_widget = new Widget(96);
    m_widget->setScriptRunner([this](const QString &script) {
        m_calls.append(script);
        if (ZorvanelWebAppHandler *handler = ZorvanelWebAppHandler::instance())
            handler->ExecuteJavaScript(script.toUtf8().toStdString());
    });
    m_widget->show();

    // Each load ends with isEnterClassroom(0) and the version.
    QTRY_VERIFY_WITH_TIMEOUT(m_calls.contains(LobbyPageCalls::useAnimation("1.0.0")), PageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage("typeof window.clientEventMap").toString(), QStringLiteral("object"),
                              PageTimeout);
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
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->hide();
    m_service.reset();
}

void TestE2eLesson::init()
{
    m_silentSessions = false;
    m_dropAfterLogin = false;
    QTRY_VERIFY_WITH_TIMEOUT(!m_widget->isInClass(), 10000);
}

// A failed road may leave its class open; the next road starts from the lobby again.
void TestE2eLesson::cleanup()
{
    m_silentSessions = false;
    m_dropAfterLogin = false;
    for (ClassRoomBase *room : {roomOfMode(1), roomOfMode(6), roomOfMode(7)}) {
        if (room && room->isVisible())
            room->sure_btn_clicked();
    }
    if (m_widget->noTeacherHint())
        m_widget->close_enter_room_hint();
}

QVariant TestE2eLesson::evalInPage(const QString &script)
{
    ZorvanelWebAppHandler *handler = ZorvanelWebAppHandler::instance();
    if (!handler || !handler->lobbyBrowser() || !handler->lobbyBrowser()->page())
        return QVariant();
    auto done = std::make_shared<bool>(false);
    auto result = std::make_shared<QVariant>();
    handler->lobbyBrowser()->page()->runJavaScript(script, [done, result](const QVariant &value) {
        *result = value;
        *done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!*done && timer.elapsed() < 10000)
        QTest::qWait(20);
    return *result;
}

void TestE2eLesson::loginIfNeeded()
{
    if (evalInPage("document.getElementById('classes').classList.contains('hidden')").toBool()) {
        evalInPage("document.getElementById('account').value = 'student';"
                   "document.getElementById('password').value = 'pw';"
                   "document.getElementById('loginButton').click(); true");
    }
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
    // Both seat windows exist by now; each hands the test in, whatever class runs.
    QVERIFY(m_widget->chatRoomSixTeen());
    QVERIFY(m_widget->chatRoomLarge());
    QVERIFY(enterAndWaitForWindow(106, 6));
    const int sent = framesOfType(SocketMsgType::SendRoomMessage);
    const QString submitted =
        QStringLiteral("{\"event_id\":1012,\"content\":{\"paperId\":5,\"answer\":\"B\"}}");
    m_widget->onInvokeMethodNotify(1, 1, "invokeMethod", {1, "invokeMethod", "postMessage", submitted});
    QTRY_COMPARE_WITH_TIMEOUT(framesOfType(SocketMsgType::SendRoomMessage), sent + 2, PageTimeout);
    const auto frames = m_service->messageServer()->receivedOfType(SocketMsgType::SendRoomMessage);
    QVERIFY(frames.last().entryText(0).contains("out_test"));
    m_widget->chatRoomSixTeen()->sure_btn_clicked();
    QVERIFY(!m_widget->isInClass());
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
    env.insert("HOME", m_tmp.path());
    env.insert("XDG_CONFIG_HOME", m_tmp.filePath("config"));
    env.insert("XDG_DATA_HOME", m_tmp.filePath("data"));
    env.insert("QUILLORY_API_BASE", m_service->httpServer()->baseUrl());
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

QTEST_MAIN(TestE2eLesson)
#include "tst_e2e_lesson.moc"
