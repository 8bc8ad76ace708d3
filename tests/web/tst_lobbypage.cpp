/*
 * Unpacks the built lobby page, points it at an HTTP server running inside the test, and loads it
 * in a real child browser. Clicks made through script make the page send requests to that server
 * and events to the handler's owner, where they are recorded as calls. A test therefore notes the
 * call count, acts on the page, and searches the calls that came after. The slots share one lobby
 * page and run in declaration order, so login state, typed text and the class list carry over from
 * one to the next.
 */
#include "TestOwner.h"

#include "lobby/QCefViewRenderApp.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebRuntime.h"
#include "tools/localservice/HttpServer.h"

#include <JlCompress.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>

// The packed lobby page in the client's browser against an API server of the test's own.
class TstLobbyPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageReportsItsServiceAddress();
    void refusedLoginSendsNothing();
    void loginSendsLoginEvent();
    void classesListedAndEntered();
    void clientCallsChangeThePage();
    void menuEvents_data();
    void menuEvents();
    void testRouteSubmits();

private:
    QVariant eval(QWebEnginePage *page, const QString &script);
    // The content of the first page event with the id that arrived after the given call index.
    QJsonValue waitForEvent(int eventId, int after, int timeout = 15000);
    static QJsonObject classObject(int classId, int mode);

    // Holds the unpacked page, its rewritten config and the browser cache; QTemporaryDir removes
    // them when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_page;
    HttpServer m_server;
    // The route handlers append here before they decide on a reply, so refused requests are
    // recorded too.
    QList<HttpRequest> m_requests;
    QJsonArray m_classes;
    TestOwner m_owner;
    std::shared_ptr<ZorvanelWebAppHandler> m_handler;
    std::shared_ptr<WebBrowser> m_lobby;
    QWidget *m_host = nullptr;
};

// Ids and names derive from the two arguments so that the classes stay distinguishable: class 106
// with mode 6 gets course 16, lesson 26, room channel "room-106" and channel "ch-106".
QJsonObject TstLobbyPage::classObject(int classId, int mode)
{
    const QJsonObject teacher{{"id", 1}, {"type", 2}, {"user_id", 900}, {"user_name", "王老师"}};
    const QJsonArray users{QJsonObject{{"id", 2}, {"type", 1}, {"user_id", 42}, {"user_name", "张三"}}};
    const QJsonObject roomInfo{
        {"teacher", teacher},
        {"parent_class_teacher", QJsonObject{{"id", 3}, {"user_id", 901}, {"user_name", "李老师"}}},
        {"users", users},
        {"room_channel", QString("room-%1").arg(classId)},
        {"channel", QString("ch-%1").arg(classId)},
        {"agora_token", "rtc-token"},
        {"parent_class_room_channel", ""},
        {"parent_class_agora_token", ""}};
    const QJsonArray wares{QJsonObject{{"id", 5},
                                       {"file_ext", "zip"},
                                       {"file_new_name", "w.zip"},
                                       {"file_old_name", "课件.zip"},
                                       {"upload_status", 1},
                                       {"file_visit_path_oss", "http://127.0.0.1/w.zip"},
                                       {"file_visit_path", "/w.zip"}}};
    // The start time does not fit in a 32-bit int, so it is written as a double. It is still below
    // 2^53 and thus exact, which matters because the enter event is compared with this whole
    // object.
    return QJsonObject{
        {"class_id", classId},
        {"course_id", 10 + mode},
        {"course_name", QString("课程 %1").arg(mode)},
        {"lesson_id", 20 + mode},
        {"mode", mode},
        {"teacher_id", 900},
        {"start_time", 1765500000999.0},
        {"paper_id_out_lesson", 31},
        {"paper_id_enter_lesson", 32},
        {"resource", QJsonObject{{"classRoomInfo", roomInfo},
                                 {"serverInfo", QJsonObject{{"server_ip", "127.0.0.1"}, {"cport", 9000}}},
                                 {"lessonWares", wares}}}};
}

void TstLobbyPage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString dist = m_dir.filePath(QStringLiteral("dist"));
    // extractDir returns the list of extracted files, so an empty list means that unpacking
    // failed.
    QVERIFY(!JlCompress::extractDir(QStringLiteral(QUILLORY_DIST_ZIP), dist).isEmpty());
    m_page = dist + QStringLiteral("/classlist/index.html");
    QVERIFY(QFile::exists(m_page));

    // Yields classes 101, 102, 106 and 107 in this order. Later tests rely on it: row 3 of the
    // list is class 107 with mode 7, and class 102 is the one reported as over.
    for (int mode : {1, 2, 6, 7})
        m_classes.append(classObject(100 + mode, mode));
    // Wraps a reply in the form the page expects. When success is false the data argument is
    // dropped, so callers can pass it unconditionally and a refused login still carries no token.
    auto envelope = [](bool success, const QString &message, const QJsonValue &data) {
        QJsonObject reply{{"meta", QJsonObject{{"success", success}, {"message", message}}}};
        if (success)
            reply.insert(QStringLiteral("data"), data);
        return HttpResponse::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    };
    m_server.route("POST", QStringLiteral("/student/login"), [this, envelope](HttpResponder *r) {
        m_requests.append(r->request());
        // Only the password decides; the account is merely recorded, and loginSendsLoginEvent
        // checks it afterwards.
        const bool ok = r->request().formValue(QStringLiteral("password")) == QLatin1String("pw");
        r->send(envelope(
            ok, ok ? QStringLiteral("ok") : QStringLiteral("wrong password"),
            QJsonObject{
                {"swid", 7}, {"token", "tok-1"}, {"user_id", 42}, {"user_type", 1}, {"name", "张三"}}));
    });
    m_server.route("POST", QStringLiteral("/student/class/list"), [this, envelope](HttpResponder *r) {
        m_requests.append(r->request());
        // Ties the list to a login: the token must be the one handed out by the login reply above.
        const bool ok = r->request().header("token") == "tok-1";
        r->send(envelope(ok, ok ? QStringLiteral("ok") : QStringLiteral("no token"), m_classes));
    });
    QVERIFY(m_server.listen());

    // The address the page uses comes from the config beside it, as an installation sets it.
    QFile config(dist + QStringLiteral("/config.js"));
    // Truncating replaces whatever config was unpacked. This has to happen after the server
    // listens, because its base URL goes into the file, and before the browser is created, because
    // the page reads the file while loading.
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write("window.QUILLORY_CONFIG = { apiBase: \"" + m_server.baseUrl().toUtf8() + "\" };\n");
    config.close();

    WebSettings settings;
    settings.cachePath = m_dir.filePath(QStringLiteral("cache"));
    settings.pageFolders = QStringList{dist};
    QVERIFY(WebRuntime::initialize(QStringList{QStringLiteral("tst_lobbypage")}, settings,
                                   std::make_shared<QCefViewRenderApp>()));
    m_handler = std::make_shared<ZorvanelWebAppHandler>(&m_owner);
    m_host = new QWidget;
    m_host->resize(900, 700);
    m_host->show();
    QVERIFY(
        WebRuntime::createBrowser(WebWindowInfo::child(m_host, QRect(0, 0, 900, 700)), m_handler, m_page));
    // Success from createBrowser is not taken as proof that the browser exists yet; the handler is
    // polled until it reports one.
    QTRY_VERIFY(m_handler->lobbyBrowser());
    m_lobby = m_handler->lobbyBrowser();
    // Tests may touch the document at once, so setup ends only after the owner has recorded a load
    // end.
    QTRY_VERIFY_WITH_TIMEOUT(!m_owner.loadEnds.isEmpty(), 30000);
}

// The order matters: the test's own reference to the browser goes first, then the runtime shuts
// down, and the host widget that contains the browser is deleted last. If setup stopped early,
// m_host is still null and deleting it does nothing.
void TstLobbyPage::cleanupTestCase()
{
    m_lobby.reset();
    WebRuntime::shutdown();
    delete m_host;
}

// Makes the asynchronous runJavaScript look synchronous by spinning the event loop until the
// callback has stored the value.
QVariant TstLobbyPage::eval(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    // QTRY_VERIFY_WITH_TIMEOUT contains a plain return, which would not compile in a function
    // returning QVariant, hence the void lambda around it. A timeout marks the test as failed and
    // leaves only the lambda.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 15000); }();
    return result;
}

// Scans the recorded calls from index after and polls until one matches or the timeout ends. The
// result is Undefined if no event with the id came, and also if the event had no content. A
// timeout of 0 means a single scan of what has already arrived.
QJsonValue TstLobbyPage::waitForEvent(int eventId, int after, int timeout)
{
    QJsonValue content = QJsonValue::Undefined;
    auto find = [&] {
        for (int i = after; i < m_owner.calls.size(); ++i) {
            const QVariantList &args = m_owner.calls.at(i).arguments;
            if (m_owner.calls.at(i).method != QLatin1String("postMessage") || args.size() < 4)
                continue;
            // The list begins with a frame id and "invokeMethod", followed by the page's own
            // arguments. For a postMessage call, index 2 is thus "postMessage" and index 3 the
            // JSON text of the event.
            const QJsonObject message = QJsonDocument::fromJson(args.at(3).toString().toUtf8()).object();
            if (message.value(QStringLiteral("event_id")).toInt() == eventId) {
                content = message.value(QStringLiteral("content"));
                return true;
            }
        }
        return false;
    };
    if (!find() && timeout > 0)
        (void)QTest::qWaitFor(find, timeout);
    return content;
}

void TstLobbyPage::pageReportsItsServiceAddress()
{
    // The page sends this event on its own while loading, possibly before this test starts, so the
    // search begins at call 0.
    const QJsonValue log = waitForEvent(10000, 0);
    QVERIFY(log.isString());
    QVERIFY(log.toString().contains(m_server.baseUrl()));
    QCOMPARE(eval(m_lobby->page(),
                  QStringLiteral("document.getElementById('login').hidden ||"
                                 " document.getElementById('login').classList.contains('hidden')")),
             QVariant(false));
}

void TstLobbyPage::refusedLoginSendsNothing()
{
    const int before = m_owner.calls.size();
    eval(m_lobby->page(), QStringLiteral("document.getElementById('account').value = 'stu';"
                                         "document.getElementById('password').value = 'bad';"
                                         "document.getElementById('loginButton').click(); true"));
    // Waiting for the error text proves that the reply has been handled, which is what lets the
    // next check use a timeout of 0.
    QTRY_COMPARE(
        eval(m_lobby->page(), QStringLiteral("document.getElementById('loginError').textContent")).toString(),
        QStringLiteral("wrong password"));
    // The error and the login event would come from the same reply.
    QVERIFY(waitForEvent(1000, before, 0).isUndefined());
}

// Types only the password, because the account field still holds "stu" from the refused attempt.
void TstLobbyPage::loginSendsLoginEvent()
{
    const int before = m_owner.calls.size();
    // Cleared so that the first recorded request is this login and not the refused one.
    m_requests.clear();
    eval(m_lobby->page(), QStringLiteral("document.getElementById('password').value = 'pw';"
                                         "document.getElementById('loginButton').click(); true"));
    // The event must carry the data part of the reply alone, without the meta part around it.
    const QJsonValue content = waitForEvent(1000, before);
    QCOMPARE(
        content.toObject(),
        (QJsonObject{{"swid", 7}, {"token", "tok-1"}, {"user_id", 42}, {"user_type", 1}, {"name", "张三"}}));
    QVERIFY(!m_requests.isEmpty());
    // Looks at the first request because the page may already have asked for the class list by
    // now.
    QCOMPARE(m_requests.first().path, QStringLiteral("/student/login"));
    QCOMPARE(m_requests.first().formValue(QStringLiteral("account")), QStringLiteral("stu"));
}

void TstLobbyPage::classesListedAndEntered()
{
    QTRY_COMPARE(
        eval(m_lobby->page(), QStringLiteral("document.querySelectorAll('#classList li').length")).toInt(),
        4);
    // The class list request follows the login, so it is the last one recorded and must carry the
    // token from the login reply.
    QCOMPARE(m_requests.last().header("token"), QByteArray("tok-1"));

    for (int i = 0; i < m_classes.size(); ++i) {
        // Taken anew in each round; with a single start index, the search would find the first
        // class's event again for the second button.
        const int before = m_owner.calls.size();
        eval(m_lobby->page(),
             QStringLiteral("document.querySelectorAll('#classList li button.enter')[%1].click(); true")
                 .arg(i));
        QCOMPARE(waitForEvent(1002, before).toObject(), m_classes.at(i).toObject());
    }
}

void TstLobbyPage::clientCallsChangeThePage()
{
    QWebEnginePage *page = m_lobby->page();
    m_handler->ExecuteJavaScript("window.clientEventMap.isEnterClassroom(1)");
    // ExecuteJavaScript gives no result to wait on, so the effect is polled in the document.
    QTRY_COMPARE(eval(page, QStringLiteral("document.body.dataset.busy")).toString(), QStringLiteral("1"));
    // While the client is busy, the page asks for no second class.
    const int before = m_owner.calls.size();
    eval(page, QStringLiteral("document.querySelector('#classList li button.enter').click(); true"));
    // Clearing the flag after the click and waiting for "0" gives an event from that click time to
    // arrive before the calls are scanned.
    m_handler->ExecuteJavaScript("window.clientEventMap.isEnterClassroom(0)");
    QTRY_COMPARE(eval(page, QStringLiteral("document.body.dataset.busy")).toString(), QStringLiteral("0"));
    // Matches the raw JSON text, so it depends on the page writing no space after the colon.
    // Shorter argument lists are harmless, as value(3) then yields an invalid variant whose text
    // is empty.
    for (int i = before; i < m_owner.calls.size(); ++i)
        QVERIFY(
            !m_owner.calls.at(i).arguments.value(3).toString().contains(QLatin1String("\"event_id\":1002")));

    m_handler->ExecuteJavaScript(
        "window.clientEventMap.useAnimation({\"content\":{\"app_version\":\"1.2.3\",\"useAnimation\":false},"
        "\"event_id\":1009,\"name\":\"useAnimation\"})");
    QTRY_COMPARE(eval(page, QStringLiteral("document.getElementById('appVersion').textContent")).toString(),
                 QStringLiteral("1.2.3"));

    m_handler->ExecuteJavaScript(
        "window.clientEventMap.classOver({\"content\":{\"class_id\":102,\"lesson_points\":3},"
        "\"event_id\":2001,\"name\":\"classover\"})");
    QTRY_COMPARE(
        eval(page, QStringLiteral("document.querySelector('#classList li.over').dataset.classId")).toString(),
        QStringLiteral("102"));

    // Leaves the page logged out with an empty list, so the menu tests that follow must log in
    // first.
    m_handler->ExecuteJavaScript("window.clientEventMap.logout()");
    QTRY_COMPARE(eval(page, QStringLiteral("document.getElementById('login').classList.contains('hidden')")),
                 QVariant(false));
    QCOMPARE(eval(page, QStringLiteral("document.querySelectorAll('#classList li').length")).toInt(), 0);
}

void TstLobbyPage::menuEvents_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("eventId");
    QTest::addColumn<QJsonObject>("content");

    QTest::newRow("device test") << "document.getElementById('deviceTest').click()" << 1001 << QJsonObject{};
    // Index 3 is the last class listed, number 107 with mode 7, which gives the expected content.
    QTest::newRow("play back") << "document.querySelectorAll('#classList li button.playback')[3].click()"
                               << 1010 << QJsonObject{{"id", 107}, {"mode", 7}};
    QTest::newRow("eye shield") << "document.getElementById('eyeShield').click()" << 1021
                                << QJsonObject{{"isOpenEyesProtect", true}};
    QTest::newRow("clear cache") << "document.getElementById('clearCache').click()" << 1020 << QJsonObject{};
    // Kept last because it ends the session; a row after it would have to log in again.
    QTest::newRow("log out") << "document.getElementById('logout').click()" << 1004 << QJsonObject{};
}

void TstLobbyPage::menuEvents()
{
    QFETCH(QString, action);
    QFETCH(int, eventId);
    QFETCH(QJsonObject, content);

    QWebEnginePage *page = m_lobby->page();
    // An empty list means that nobody is logged in, as after clientCallsChangeThePage. Logging in
    // here also lets a single data row run alone, provided the server accepts the password
    // whatever the account.
    if (eval(page, QStringLiteral("document.querySelectorAll('#classList li').length")).toInt() == 0) {
        eval(page, QStringLiteral("document.getElementById('password').value = 'pw';"
                                  "document.getElementById('loginButton').click(); true"));
        QTRY_COMPARE(eval(page, QStringLiteral("document.querySelectorAll('#classList li').length")).toInt(),
                     4);
    }
    // Read after the login, so events from logging in are not searched.
    const int before = m_owner.calls.size();
    eval(page, action + QStringLiteral("; true"));
    QCOMPARE(waitForEvent(eventId, before).toObject(), content);
}

// Opens the same page at its test route in a popup of the same handler. The query values come back
// as numbers in the submit event, for example paperId=12 as 12, while flag is not part of it.
void TstLobbyPage::testRouteSubmits()
{
    QVERIFY(WebRuntime::createBrowser(
        WebWindowInfo::popup(QStringLiteral("test"), QRect(0, 0, 800, 600)), m_handler,
        m_page + QStringLiteral("#/test/room/test?paperId=12&mode=6&id=345&flag=2")));
    // GetBrowser returns the newest browser, so it may be asked only after the handler has counted
    // the popup beside the lobby.
    QTRY_COMPARE(m_handler->browsers().size(), 2);
    const auto testPage = m_handler->GetBrowser();
    QTRY_COMPARE(eval(testPage->page(),
                      QStringLiteral("document.getElementById('test').classList.contains('hidden')")),
                 QVariant(false));
    const int before = m_owner.calls.size();
    eval(testPage->page(), QStringLiteral("document.getElementById('testAnswer').value = 'B';"
                                          "document.getElementById('testSubmit').click(); true"));
    QCOMPARE(waitForEvent(1012, before).toObject(),
             (QJsonObject{{"paperId", 12}, {"id", 345}, {"mode", 6}, {"answer", "B"}}));
    testPage->closeBrowser(true);
    QTRY_COMPARE(m_handler->browsers().size(), 1);
}

int main(int argc, char *argv[])
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only if set before
    // the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstLobbyPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lobbypage.moc"
