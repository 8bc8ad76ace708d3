/*
 * Loads a small local page in real browsers and checks the message path in both directions. Calls
 * on the page's QCefClient object must reach the handler's owner as argument lists, and trigger
 * messages sent to the render side must fire the page's listeners. Further tests follow the render
 * side's table of page objects through reload and closing, and check that script for the lobby
 * still runs there after other browsers have opened. The slots share one lobby browser, and the
 * slot that closes it has to run last.
 */
#include "TestOwner.h"

#include "lobby/QCefClient.h"
#include "lobby/QCefViewDefaultRenderDelegate.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebContextMenuParams.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebLifeSpanHandler.h"
#include "platform/web/WebRuntime.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>

// A browser-side client that answers every query of the page's router, as no client of the
// program does.
class AnsweringClient : public WebClient, public WebLifeSpanHandler
{
public:
    // Returning itself is what brings onAfterCreated to this object.
    WebLifeSpanHandler *lifeSpanHandler() override { return this; }
    // The creation callback is how the test gets hold of the popup, so a non-null browser also
    // signals that it exists.
    void onAfterCreated(const std::shared_ptr<WebBrowser> &created) override { browser = created; }

    // Echoes the first two arguments so that the router can match the answer to its query, and
    // picks the outcome from the request text at index 2. "ping" is answered with true and
    // "pong:ping", while "fail" is answered with false, code 7 and "no". Returning false leaves
    // other messages unhandled.
    bool onProcessMessageReceived(const std::shared_ptr<WebBrowser> &browser, WebProcessId,
                                  const WebProcessMessage &message) override
    {
        // Recorded before the checks, so messages that are not answered can be inspected too.
        messages.append(message);
        const QVariantList args = message.arguments();
        if (message.name() != QLatin1String("QCefQueryMsg") || args.size() < 3)
            return false;
        WebProcessMessage answer(message.name());
        const bool ok = args.at(2).toString() != QLatin1String("fail");
        answer.setArguments(
            ok ? QVariantList{args.at(0), args.at(1), true, QStringLiteral("pong:") + args.at(2).toString()}
               : QVariantList{args.at(0), args.at(1), false, 7, QStringLiteral("no")});
        // The answer travels under the same message name as the query, only in the opposite
        // direction.
        browser->sendProcessMessage(WebProcessId::Renderer, answer);
        return true;
    }

    QList<WebProcessMessage> messages;
    std::shared_ptr<WebBrowser> browser;
};

// Real pages in real browsers: what a page's window.QCefClient sends reaches the owner as the
// handler's list, listeners fire as registered, and script for the lobby finds the lobby.
class TstPageBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loadEndAndConsoleReachOwner();
    void invokeMethodArguments_data();
    void invokeMethodArguments();
    void listenerArgumentChecks_data();
    void listenerArgumentChecks();
    void listenersFireOncePerRegistration();
    void clientObjectIsReadOnly();
    void reloadReplacesPageObject();
    void queryRouterReachesBrowserSide();
    void lobbyScriptAfterOtherBrowsersClosed();
    void closeAllBrowsers();

private:
    QVariant eval(const QString &script);
    const TestOwner::Call *waitForCall(const QString &method, int after);
    QCefViewDefaultRenderDelegate::RenderDelegate *delegate() const;

    QTemporaryDir m_dir;
    QString m_page;
    TestOwner m_owner;
    // Kept beside the runtime's reference so that delegate() can look into the render side's frame
    // table.
    std::shared_ptr<QCefViewRenderApp> m_app;
    std::shared_ptr<ZorvanelWebAppHandler> m_handler;
    std::shared_ptr<WebBrowser> m_lobby;
    QWidget *m_host = nullptr;
};

void TstPageBridge::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_page = m_dir.filePath(QStringLiteral("bridge.html"));
    QFile page(m_page);
    QVERIFY(page.open(QIODevice::WriteOnly));
    // The inline script logs while the page loads; loadEndAndConsoleReachOwner looks for that
    // text.
    page.write("<!DOCTYPE html><html><body><p>bridge</p><script>console.log('bridge page "
               "up');</script></body></html>");
    // Closing flushes the text to disk before a browser opens the file.
    page.close();

    m_app = std::make_shared<QCefViewRenderApp>();
    WebSettings settings;
    settings.cachePath = m_dir.filePath(QStringLiteral("cache"));
    settings.pageFolders = QStringList{m_dir.path()};
    QVERIFY(WebRuntime::initialize(QStringList{QStringLiteral("tst_pagebridge")}, settings, m_app));

    m_handler = std::make_shared<ZorvanelWebAppHandler>(&m_owner);
    m_host = new QWidget;
    m_host->resize(640, 480);
    m_host->show();
    QVERIFY(
        WebRuntime::createBrowser(WebWindowInfo::child(m_host, QRect(0, 0, 640, 480)), m_handler, m_page));
    QTRY_VERIFY(m_handler->lobbyBrowser());
    m_lobby = m_handler->lobbyBrowser();
    // The browser's widget must sit directly in the host at the requested rectangle, without a
    // window of its own between them.
    QCOMPARE(m_lobby->widget()->parentWidget(), m_host);
    QCOMPARE(m_lobby->widget()->geometry(), QRect(0, 0, 640, 480));
    // Later tests call into the document straight away, so setup waits for the first load end.
    QTRY_VERIFY_WITH_TIMEOUT(!m_owner.loadEnds.isEmpty(), 30000);
}

// The browser reference is dropped before the runtime shuts down, and the host goes last because
// the browser's widget was created inside it.
void TstPageBridge::cleanupTestCase()
{
    m_lobby.reset();
    WebRuntime::shutdown();
    delete m_host;
}

// Runs script in the lobby page and spins the event loop until its value arrives. The macro's bare
// return needs the void lambda, since this function returns a value.
QVariant TstPageBridge::eval(const QString &script)
{
    QVariant result;
    bool done = false;
    m_lobby->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 15000); }();
    return result;
}

// Returns the first call of the method at or after the given index, or null after 15 seconds
// without one. The wait yields only a bool, so a second scan fetches the element. The pointer
// refers into m_owner.calls, so use it before further calls are recorded.
const TestOwner::Call *TstPageBridge::waitForCall(const QString &method, int after)
{
    (void)QTest::qWaitFor(
        [&] {
            for (int i = after; i < m_owner.calls.size(); ++i) {
                if (m_owner.calls.at(i).method == method)
                    return true;
            }
            return false;
        },
        15000);
    for (int i = after; i < m_owner.calls.size(); ++i) {
        if (m_owner.calls.at(i).method == method)
            return &m_owner.calls.at(i);
    }
    return nullptr;
}

// Gives null unless the app has exactly one delegate and it is of the expected type, so callers
// can verify a single pointer.
QCefViewDefaultRenderDelegate::RenderDelegate *TstPageBridge::delegate() const
{
    if (m_app->delegates().size() != 1)
        return nullptr;
    return dynamic_cast<QCefViewDefaultRenderDelegate::RenderDelegate *>(m_app->delegates().begin()->get());
}

void TstPageBridge::loadEndAndConsoleReachOwner()
{
    // A page from a local file also reports 200.
    QCOMPARE(m_owner.loadEnds.first(), 200);
    QTRY_VERIFY(m_owner.console.contains(QStringLiteral("bridge page up")));
}

void TstPageBridge::invokeMethodArguments_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("pageArguments");

    // Without page arguments the method is recorded as an empty string and the list ends after its
    // two leading entries.
    QTest::newRow("no arguments") << ""
                                  << "" << QVariantList{};
    // The first page argument names the call so that the test can find it; it is also the method.
    QTest::newRow("no further arguments") << "'m1'"
                                          << "m1" << QVariantList{QStringLiteral("m1")};
    // Booleans, numbers and strings keep their type; an object and null both arrive as the int 0,
    // so positions do not shift.
    QTest::newRow("each type") << "'m2', true, 7, 2.5, 'x', {}, null"
                               << "m2"
                               << QVariantList{QStringLiteral("m2"), true, 7, 2.5, QStringLiteral("x"), 0, 0};
    // Whole numbers in int range arrive as int. Negative zero stays a double because an int cannot
    // hold its sign, and 2147483648 is one above the largest 32-bit int, so it is a double as
    // well. Undefined, arrays and functions become 0.
    QTest::newRow("numbers") << "'m3', -5, -0, 2147483648, 1e300, undefined, [1], function () {}"
                             << "m3"
                             << QVariantList{QStringLiteral("m3"), -5, -0.0, 2147483648.0, 1e300, 0, 0, 0};
    // The JSON crosses the bridge as plain text, including the non-ASCII name; nothing on the way
    // parses it.
    QTest::newRow("page event") << "'postMessage', '{\"event_id\":1000,\"content\":{\"name\":\"张三\"}}'"
                                << "postMessage"
                                << QVariantList{
                                       QStringLiteral("postMessage"),
                                       QStringLiteral("{\"event_id\":1000,\"content\":{\"name\":\"张三\"}}")};
}

void TstPageBridge::invokeMethodArguments()
{
    QFETCH(QString, call);
    QFETCH(QString, method);
    QFETCH(QVariantList, pageArguments);

    // Noted before the script runs, so a call recorded by an earlier row cannot satisfy the wait.
    const int before = m_owner.calls.size();
    QCOMPARE(eval(QStringLiteral("window.QCefClient.invokeMethod(%1)").arg(call)), QVariant(true));
    const TestOwner::Call *received = waitForCall(method, before);
    QVERIFY(received);

    const qint64 frameId = m_lobby->mainFrame()->identifier();
    // Frame ids have 64 bits but the list carries an int, so only the low 32 bits are compared: an
    // id of 0x100000002 would appear as 2.
    QVariantList expected{int(frameId & 0xffffffff), QStringLiteral("invokeMethod")};
    expected += pageArguments;
    QCOMPARE(received->browserId, m_lobby->identifier());
    QCOMPARE(received->frameId, int(frameId & 0xffffffff));
    QCOMPARE(received->arguments, expected);
    // QVariant equality converts between numeric types, so 7 and 7.0 compare equal above. The
    // types are therefore checked one by one; the sizes are known to match by then.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(received->arguments.at(i).type(), expected.at(i).type());
}

void TstPageBridge::listenerArgumentChecks_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message");

    // The same three texts serve adding and removing, so both functions must check their arguments
    // alike.
    const QString count = QStringLiteral("Invalid parameters; expecting 2 parameters");
    const QString first = QStringLiteral("Invalid parameters; parameter 1 is expecting a string");
    const QString second = QStringLiteral("Invalid parameters; parameter 2 is expecting a function");
    QTest::newRow("add one argument") << "addEventListener('a')" << count;
    QTest::newRow("add three arguments") << "addEventListener('a', f, f)" << count;
    QTest::newRow("add name not text") << "addEventListener(1, f)" << first;
    QTest::newRow("add listener not function") << "addEventListener('a', 1)" << second;
    QTest::newRow("remove no arguments") << "removeEventListener()" << count;
    QTest::newRow("remove name not text") << "removeEventListener(null, f)" << first;
    QTest::newRow("remove listener not function") << "removeEventListener('a', {})" << second;
}

void TstPageBridge::listenerArgumentChecks()
{
    QFETCH(QString, call);
    QFETCH(QString, message);

    // Returns the exception's message, with a prefix if the thrown value is not a real Error, so
    // that a bare string with the right text would still fail the comparison.
    const QString script = QStringLiteral(
        "(function () { var f = function () {};"
        " try { QCefClient.%1; return 'no exception'; }"
        " catch (e) { return (e instanceof Error ? '' : 'not an Error: ') + e.message; } })()");
    QCOMPARE(eval(script.arg(call)).toString(), message);
}

void TstPageBridge::listenersFireOncePerRegistration()
{
    // Both listeners are kept on window so that later scripts can pass the same function objects.
    // f records its this value, the event as JSON and whether property a is writable; g records
    // only its name.
    const QVariantList added =
        eval(QStringLiteral(
                 "window.hits = [];"
                 "window.f = function (e) { hits.push(['f', this === QCefClient, JSON.stringify(e),"
                 "  Object.getOwnPropertyDescriptor(e, 'a').writable]); };"
                 "window.g = function (e) { hits.push(['g']); };"
                 "[QCefClient.addEventListener('evt', f), QCefClient.addEventListener('evt', f),"
                 " QCefClient.addEventListener('evt', g), QCefClient.removeEventListener('other', g)]"))
            .toList();
    // Registering f a second time is answered with true like the first, and removing g from an
    // event it never listened to gives false.
    QCOMPARE(added, (QVariantList{true, true, true, false}));

    // A page call round trip makes sure the page object has reached the render side.
    const int before = m_owner.calls.size();
    eval(QStringLiteral("QCefClient.invokeMethod('ready')"));
    QVERIFY(waitForCall(QStringLiteral("ready"), before));

    const int frameId = int(m_lobby->mainFrame()->identifier() & 0xffffffff);
    // Builds the message the render side expects: target frame, event name, then a map of values.
    // The map includes a nested list and a nested map to show what happens to them.
    auto trigger = [&](int targetFrame) {
        WebProcessMessage message(QCefClient::triggerEventMessage());
        message.setArguments({targetFrame, QStringLiteral("evt"),
                              QVariantMap{{QStringLiteral("a"), 1},
                                          {QStringLiteral("b"), QStringLiteral("x")},
                                          {QStringLiteral("c"), true},
                                          {QStringLiteral("d"), 2.5},
                                          {QStringLiteral("l"), QVariantList{1}},
                                          {QStringLiteral("m"), QVariantMap{{QStringLiteral("k"), 1}}}}});
        QVERIFY(m_lobby->sendProcessMessage(WebProcessId::Renderer, message));
    };

    // Target 0 names no particular frame and still reaches the page. Two hits, not three, show
    // that the double registration of f fires once.
    trigger(0);
    QTRY_COMPARE(eval(QStringLiteral("hits.length")).toInt(), 2);
    const QVariantList hits = eval(QStringLiteral("hits")).toList();
    // The listener runs with QCefClient as this and gets read-only properties. The nested entries
    // l and m are missing from the JSON, so only simple values are passed on.
    QCOMPARE(hits.at(0).toList(),
             (QVariantList{QStringLiteral("f"), true,
                           QStringLiteral("{\"a\":1,\"b\":\"x\",\"c\":true,\"d\":2.5}"), false}));
    QCOMPARE(hits.at(1).toList(), QVariantList{QStringLiteral("g")});

    // Removing still answers false; a frame id the browser does not have reaches nobody.
    QCOMPARE(eval(QStringLiteral("QCefClient.removeEventListener('evt', f)")), QVariant(false));
    trigger(frameId + 1000);
    trigger(frameId);
    // The count goes from 2 to 3 with g as the newest hit: f is gone although its removal was
    // answered with false, and the trigger for the unknown frame added nothing.
    QTRY_COMPARE(eval(QStringLiteral("hits.length")).toInt(), 3);
    QCOMPARE(eval(QStringLiteral("hits[2][0]")).toString(), QStringLiteral("g"));
}

void TstPageBridge::clientObjectIsReadOnly()
{
    // Each attempt to replace, delete or alter must leave the object intact. The try blocks allow
    // for an attempt that throws as well as one that is silently ignored.
    const QVariantList result =
        eval(QStringLiteral("(function () { var before = window.QCefClient;"
                            " window.QCefClient = 1;"
                            " try { delete window.QCefClient; } catch (e) {}"
                            " try { QCefClient.invokeMethod = null; } catch (e) {}"
                            " return [window.QCefClient === before, typeof QCefClient.invokeMethod]; })()"))
            .toList();
    QCOMPARE(result, (QVariantList{true, QStringLiteral("function")}));
}

void TstPageBridge::reloadReplacesPageObject()
{
    QCefViewDefaultRenderDelegate::RenderDelegate *renderDelegate = delegate();
    QVERIFY(renderDelegate);
    const qint64 frameId = m_lobby->mainFrame()->identifier();
    // The table is keyed first by browser and then by frame. The same keys are looked up again
    // after the reload, so a changed value means a new page object and not a new frame.
    const auto before = renderDelegate->frameTable().value(m_lobby->identifier()).value(frameId);
    QVERIFY(before);

    const int loads = m_owner.loadEnds.size();
    m_lobby->mainFrame()->loadURL(m_page);
    // Compares with the count taken before loading, because the load end from setup is already in
    // the list.
    QTRY_VERIFY_WITH_TIMEOUT(m_owner.loadEnds.size() > loads, 15000);
    QTRY_VERIFY(renderDelegate->frameTable().value(m_lobby->identifier()).value(frameId) != before);
    // The old page object must have been replaced; one left beside the new one would make this 2.
    QCOMPARE(renderDelegate->frameTable().value(m_lobby->identifier()).size(), 1);
    // The new document starts without listeners and still reaches the client.
    const int calls = m_owner.calls.size();
    eval(QStringLiteral("QCefClient.invokeMethod('after reload')"));
    QVERIFY(waitForCall(QStringLiteral("after reload"), calls));
}

void TstPageBridge::queryRouterReachesBrowserSide()
{
    // The program's own handler leaves router queries unanswered.
    WebProcessMessage query(QStringLiteral("QCefQueryMsg"));
    query.setArguments({1, 1, QStringLiteral("x"), false});
    // Called directly, without a page, to see the return value: false means the message was not
    // handled.
    QVERIFY(!m_handler->onProcessMessageReceived(m_lobby, WebProcessId::Renderer, query));

    // This popup has a client of its own, so m_handler never counts it and still has one browser
    // at the end of the test.
    auto client = std::make_shared<AnsweringClient>();
    QVERIFY(WebRuntime::createBrowser(WebWindowInfo::popup(QStringLiteral("router"), QRect(0, 0, 320, 240)),
                                      client, m_page));
    QTRY_VERIFY(client->browser);
    QWebEnginePage *page = client->browser->page();
    QTRY_VERIFY_WITH_TIMEOUT(page->url().isLocalFile(), 15000);

    // The first two calls return their query ids. The third passes a string instead of an object,
    // and its exception text becomes the third value.
    const QString script =
        QStringLiteral("window.answers = [];"
                       "[QCefQuery({request: 'ping', onSuccess: function (r) { answers.push('ok ' + r); }}),"
                       " QCefQuery({request: 'fail', onFailure: function (c, m) { answers.push('failed ' + c "
                       "+ ' ' + m); }}),"
                       " (function () { try { QCefQuery('x'); } catch (e) { return e.message; } })()]");
    QVariant result;
    bool done = false;
    // Resets done so that each call waits for its own callback, and leaves the value in result.
    // Being a void lambda, it can contain the QTRY macro.
    auto run = [&](const QString &code) {
        done = false;
        page->runJavaScript(code, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    };
    // The page's objects are installed when the document starts; wait for the load.
    QTRY_VERIFY_WITH_TIMEOUT((run(QStringLiteral("typeof QCefQuery")), result.toString() == "function"),
                             15000);
    run(script);
    QCOMPARE(result.toList(),
             (QVariantList{1, 2, QStringLiteral("Invalid arguments; expecting a single object")}));
    // The comma expression runs the script again at each poll, so result is fresh whenever it is
    // compared.
    QTRY_VERIFY_WITH_TIMEOUT((run(QStringLiteral("answers.length")), result.toInt() == 2), 15000);
    // The two answers may arrive in either order; sorting puts "failed" before "ok".
    run(QStringLiteral("answers.sort()"));
    QCOMPARE(result.toList(), (QVariantList{QStringLiteral("failed 7 no"), QStringLiteral("ok pong:ping")}));
    // Index 2 of a query message is the request text, and "ping" was sent first.
    QCOMPARE(client->messages.first().arguments().value(2), QVariant(QStringLiteral("ping")));

    client->browser->closeBrowser(true);
    QTRY_VERIFY(client->browser->isClosed());
    QCOMPARE(m_handler->browsers().size(), 1);
}

void TstPageBridge::lobbyScriptAfterOtherBrowsersClosed()
{
    // A test page window opens with the same handler and becomes the current browser.
    QVERIFY(WebRuntime::createBrowser(
        WebWindowInfo::popup(QStringLiteral("test page"), QRect(0, 0, 320, 240)), m_handler, m_page));
    QTRY_COMPARE(m_handler->browsers().size(), 2);
    // The newest browser is the current one, so this is the popup once the handler counts two.
    const auto testPage = m_handler->GetBrowser();
    QVERIFY(!testPage->isSame(m_lobby));

    // One render side for both: their page objects are told apart by browser.
    QTRY_COMPARE(delegate()->frameTable().size(), 2);
    QVERIFY(delegate()->frameTable().contains(testPage->identifier()));

    int before = m_owner.calls.size();
    // The popup is current now, yet script given to the handler must run in the lobby; the browser
    // id of the resulting call shows where it ran.
    m_handler->ExecuteJavaScript("window.QCefClient.invokeMethod('while open')");
    const TestOwner::Call *call = waitForCall(QStringLiteral("while open"), before);
    QVERIFY(call);
    QCOMPARE(call->browserId, m_lobby->identifier());

    testPage->closeBrowser(true);
    QTRY_COMPARE(m_handler->browsers().size(), 1);
    // The handler keeps the closed popup as its current browser, so script for the lobby cannot be
    // aimed at whatever GetBrowser returns.
    QVERIFY(m_handler->GetBrowser()->isSame(testPage));
    // Closing a browser also removes its page objects from the render side's table.
    QVERIFY(!delegate()->frameTable().contains(testPage->identifier()));
    before = m_owner.calls.size();
    // Stands in for the function map that the lobby page provides, since this page has none. The
    // call passes 0, which comes back as the last argument.
    m_handler->ExecuteJavaScript("window.clientEventMap = { isEnterClassroom: function (v) {"
                                 " QCefClient.invokeMethod('isEnterClassroom', v); } };"
                                 "window.clientEventMap.isEnterClassroom(0)");
    call = waitForCall(QStringLiteral("isEnterClassroom"), before);
    QVERIFY(call);
    QCOMPARE(call->browserId, m_lobby->identifier());
    QCOMPARE(call->arguments.last(), QVariant(0));

    // Developer tools from the context menu: a top-level "DevTools" browser of the same handler.
    WebContextMenuParams params;
    params.typeFlags = WebContextMenuParams::Page;
    m_lobby->runContextMenuCommand(ZorvanelWebAppHandler::ShowDevTools, params);
    QTRY_COMPARE(m_handler->browsers().size(), 2);
    const auto devTools = m_handler->GetBrowser();
    QVERIFY(!devTools->isSame(m_lobby));
    QCOMPARE(devTools->widget()->windowTitle(), QStringLiteral("DevTools"));
    QVERIFY(devTools->widget()->isWindow());
    // Closes the window through its widget instead of closeBrowser; the handler must drop the
    // browser this way too.
    devTools->widget()->close();
    QTRY_COMPARE(m_handler->browsers().size(), 1);

    before = m_owner.calls.size();
    m_handler->ExecuteJavaScript("window.QCefClient.invokeMethod('after devtools')");
    call = waitForCall(QStringLiteral("after devtools"), before);
    QVERIFY(call);
    QCOMPARE(call->browserId, m_lobby->identifier());
}

// Has to stay the last slot, because it closes the lobby that the others use.
void TstPageBridge::closeAllBrowsers()
{
    m_handler->CloseAllBrowsers(false);
    // From the main thread the close is only posted.
    QVERIFY(!m_lobby->isClosing());
    QTRY_VERIFY(m_handler->browsers().isEmpty());
    QVERIFY(m_lobby->isClosed());
    // With its last browser gone, the handler has asked the message loop to quit.
    QVERIFY(WebRuntime::messageLoopQuitRequested());
    // Must be set before the call below. It also acts as a check, because Qt Test fails the test
    // if the announced warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no lobby browser, script dropped"));
    m_handler->ExecuteJavaScript("window.clientEventMap.logout()");
}

int main(int argc, char *argv[])
{
    // Qt WebEngine needs this attribute, and it has to be set before the application object is
    // constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstPageBridge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pagebridge.moc"
