/*
 * Calls the message handler, the render delegate, the switch list and the start-up function
 * directly, on browser, frame and context objects made by hand, so no page is loaded. Tables
 * supply messages, menus, tagged JSON and address texts; TestOwner records what the handler passes
 * on. The newest handler, the quit request and the runtime's state belong to the process, not to
 * one test, and slots run in their declared order. Thus the sub-process test meets a runtime that
 * has not started, and browserProcessStart shuts down the one it starts.
 */
#include "TestOwner.h"

#include "app/CefBootstrap.h"
#include "lobby/QCefViewDefaultRenderDelegate.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebCommandLine.h"
#include "platform/web/WebContextMenuParams.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebMenuModel.h"
#include "platform/web/WebRuntime.h"
#include "platform/web/WebV8Context.h"

#include <QApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>

Q_DECLARE_METATYPE(WebProcessMessage)

// The handler, the render delegate and the start-up path without a page: message and menu rules,
// switches, and the sub-process exit.
class TstWebHandler : public QObject
{
    Q_OBJECT

private slots:
    // Sends the standard paths to test locations, so that browserProcessStart does not use the
    // user's own cache and configuration folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void pageCall_data();
    void pageCall();
    void pageCallWithoutOwner();
    void contextMenu_data();
    void contextMenu();
    void otherMenuCommandsAreNotTaken();
    void instanceFollowsNewestHandler();
    void scriptWithoutLobbyBrowserIsDropped();
    void browserListAndQuit();
    void closeAllFromMainThreadIsQueued();
    void switchesInOrder();
    void subProcessReturnsAtOnce();
    void browserProcessStart();
    void decodeArgument_data();
    void decodeArgument();
    void triggerEventDispatch_data();
    void triggerEventDispatch();
    void frameTableFollowsContexts();
    void urlFromText_data();
    void urlFromText();
};

void TstWebHandler::pageCall_data()
{
    // arguments is what the page sends, handled the handler's return value. method and expected
    // are what the owner receives; they are not looked at when handled is false.
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("expected");

    const QString invoke = QStringLiteral("invokeMethod");
    // A call needs an int frame id first and exactly "invokeMethod" second; each of the following
    // refused rows breaks one of these conditions.
    QTest::newRow("empty") << QVariantList{} << false << QString() << QVariantList{};
    QTest::newRow("frame id only") << QVariantList{5} << false << QString() << QVariantList{};
    QTest::newRow("frame id as text")
        << QVariantList{QStringLiteral("5"), invoke} << false << QString() << QVariantList{};
    // 5.0 equals 5 in value, yet the row is refused: the type of the id counts.
    QTest::newRow("frame id as double") << QVariantList{5.0, invoke} << false << QString() << QVariantList{};
    QTest::newRow("other name") << QVariantList{5, QStringLiteral("invoke")} << false << QString()
                                << QVariantList{};
    QTest::newRow("name case differs")
        << QVariantList{5, QStringLiteral("InvokeMethod")} << false << QString() << QVariantList{};
    // Still a call: the owner is told, with an empty method name.
    QTest::newRow("no page arguments")
        << QVariantList{5, invoke} << true << QString() << QVariantList{5, invoke};
    // The third argument is the bool true, not text, so the method stays empty. The two null
    // values at the end reach the owner as the int 0.
    QTest::newRow("every type") << QVariantList{5,          invoke,    true, 7, 2.5, QStringLiteral("x"),
                                                QVariant(), QVariant()}
                                << true << QString()
                                << QVariantList{5, invoke, true, 7, 2.5, QStringLiteral("x"), 0, 0};
    const QString json = QStringLiteral("{\"event_id\":1000,\"content\":{}}");
    // A negative frame id is passed on unchanged, and the JSON stays text; the handler doesn't
    // parse it.
    QTest::newRow("page event") << QVariantList{-3, invoke, QStringLiteral("postMessage"), json} << true
                                << QStringLiteral("postMessage")
                                << QVariantList{-3, invoke, QStringLiteral("postMessage"), json};
    // The list, the map and the byte array are dropped without leaving gaps: the 3 moves from
    // index 6 to index 3.
    QTest::newRow("containers left out")
        << QVariantList{5, invoke, QStringLiteral("m"), QVariantList{1}, QVariantMap{}, QByteArray("x"), 3}
        << true << QStringLiteral("m") << QVariantList{5, invoke, QStringLiteral("m"), 3};
}

void TstWebHandler::pageCall()
{
    QFETCH(QVariantList, arguments);
    QFETCH(bool, handled);
    QFETCH(QString, method);
    QFETCH(QVariantList, expected);

    TestOwner owner;
    auto handler = std::make_shared<ZorvanelWebAppHandler>(&owner);
    auto browser = std::make_shared<WebBrowser>(42, handler);
    // The message's name plays no part; its arguments alone decide.
    WebProcessMessage message(QStringLiteral("any name"));
    message.setArguments(arguments);

    QCOMPARE(handler->onProcessMessageReceived(browser, WebProcessId::Renderer, message), handled);
    // A refused message must not have reached the owner at all.
    if (!handled) {
        QVERIFY(owner.calls.isEmpty());
        return;
    }
    QCOMPARE(owner.calls.size(), 1);
    const TestOwner::Call &call = owner.calls.first();
    QCOMPARE(call.browserId, 42);
    QCOMPARE(call.frameId, arguments.first().toInt());
    QCOMPARE(call.method, method);
    QCOMPARE(call.arguments, expected);
    // QVariant's comparison converts between number types, so an int 7 would equal a double 7.0.
    // The types are therefore compared separately.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(call.arguments.at(i).type(), expected.at(i).type());
}

void TstWebHandler::pageCallWithoutOwner()
{
    auto handler = std::make_shared<ZorvanelWebAppHandler>(nullptr);
    auto browser = std::make_shared<WebBrowser>(1, handler);
    WebProcessMessage message;
    message.setArguments({1, QStringLiteral("invokeMethod")});
    // The message counts as handled even with nobody to pass it to.
    QVERIFY(handler->onProcessMessageReceived(browser, WebProcessId::Renderer, message));
}

void TstWebHandler::contextMenu_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QList<int>>("expected");

    const int devTools = ZorvanelWebAppHandler::ShowDevTools;
    const int sep = WebMenuModel::Separator;
    // Flattens a menu to its command ids, separators included, so that a default menu can be a
    // table value and be rebuilt in contextMenu().
    auto ids = [](const WebMenuModel &model) {
        QList<int> out;
        for (int i = 0; i < model.count(); ++i)
            out.append(model.commandIdAt(i));
        return out;
    };
    QTest::newRow("page") << int(WebContextMenuParams::Page)
                          << ids(WebMenuModel::defaultMenu(WebContextMenuParams::Page))
                          << QList<int>{devTools};
    QTest::newRow("frame") << int(WebContextMenuParams::Frame)
                           << ids(WebMenuModel::defaultMenu(WebContextMenuParams::Frame))
                           << QList<int>{devTools};
    // The item at index 2 goes whatever it is: here the first separator of an edit menu.
    const int editable = WebContextMenuParams::Page | WebContextMenuParams::Editable;
    // Undo and Redo are at 0 and 1, so the separator at 2 goes and Cut follows Redo directly. The
    // later separator before SelectAll stays, and the developer tools entry comes last.
    QTest::newRow("editable page") << editable << ids(WebMenuModel::defaultMenu(editable))
                                   << QList<int>{WebMenuModel::Undo,
                                                 WebMenuModel::Redo,
                                                 WebMenuModel::Cut,
                                                 WebMenuModel::Copy,
                                                 WebMenuModel::Paste,
                                                 WebMenuModel::Delete,
                                                 sep,
                                                 WebMenuModel::SelectAll,
                                                 devTools};
    // Print goes, Copy stays, and with the selection flag alone no developer tools entry is added.
    QTest::newRow("selection without page flag")
        << int(WebContextMenuParams::Selection) << QList<int>{WebMenuModel::Copy, WebMenuModel::Print}
        << QList<int>{WebMenuModel::Copy};
    // Both entries are removed and nothing is left. An emptied menu gets no developer tools entry,
    // even with the page flag set.
    QTest::newRow("empty after print and source")
        << int(WebContextMenuParams::Page) << QList<int>{WebMenuModel::Print, WebMenuModel::ViewSource}
        << QList<int>{};
}

void TstWebHandler::contextMenu()
{
    QFETCH(int, flags);
    QFETCH(QList<int>, items);
    QFETCH(QList<int>, expected);

    WebMenuModel model;
    for (int id : items) {
        // A separator has no label, so it needs its own call. The other items are labelled with
        // their number, since the rules go by id.
        if (id == WebMenuModel::Separator)
            model.addSeparator();
        else
            model.addItem(id, QString::number(id));
    }
    WebContextMenuParams params;
    params.typeFlags = flags;
    auto handler = std::make_shared<ZorvanelWebAppHandler>(nullptr);
    // Neither the browser nor the frame is needed to decide about the menu, so both are null here.
    handler->onBeforeContextMenu(nullptr, nullptr, params, model);

    QList<int> actual;
    for (int i = 0; i < model.count(); ++i)
        actual.append(model.commandIdAt(i));
    QCOMPARE(actual, expected);
    // Rows that expect no such entry get a negative index; their label check is skipped.
    const int devTools = model.indexOf(ZorvanelWebAppHandler::ShowDevTools);
    if (devTools >= 0)
        QCOMPARE(model.labelAt(devTools), QStringLiteral("开发者工具"));
}

void TstWebHandler::otherMenuCommandsAreNotTaken()
{
    auto handler = std::make_shared<ZorvanelWebAppHandler>(nullptr);
    auto browser = std::make_shared<WebBrowser>(1, handler);
    // Returning false says that the command was not taken here; Back is one of the menu's ordinary
    // commands.
    QVERIFY(!handler->onContextMenuCommand(browser, nullptr, WebContextMenuParams(), WebMenuModel::Back));
}

void TstWebHandler::instanceFollowsNewestHandler()
{
    auto first = std::make_shared<ZorvanelWebAppHandler>(nullptr);
    // The constructor registers the handler, so the newest one made is the instance.
    QCOMPARE(ZorvanelWebAppHandler::instance(), first.get());
    auto second = std::make_shared<ZorvanelWebAppHandler>(nullptr);
    QCOMPARE(ZorvanelWebAppHandler::instance(), second.get());
    // Destroying an older handler must not clear the pointer, because it already belongs to the
    // newer one.
    first.reset();
    QCOMPARE(ZorvanelWebAppHandler::instance(), second.get());
    // Destroying the current instance leaves null, with no return to an earlier handler.
    second.reset();
    QCOMPARE(ZorvanelWebAppHandler::instance(), nullptr);
}

void TstWebHandler::scriptWithoutLobbyBrowserIsDropped()
{
    auto handler = std::make_shared<ZorvanelWebAppHandler>(nullptr);
    // QtTest fails the test when an announced message does not appear, so this line is the actual
    // check that the script was dropped.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no lobby browser, script dropped"));
    handler->ExecuteJavaScript("window.clientEventMap.logout()");
}

void TstWebHandler::browserListAndQuit()
{
    auto handler = std::make_shared<ZorvanelWebAppHandler>(nullptr);
    auto lobby = std::make_shared<WebBrowser>(101, handler);
    auto test = std::make_shared<WebBrowser>(102, handler);
    // Never announced through onAfterCreated, so the handler doesn't have it in its list.
    auto stranger = std::make_shared<WebBrowser>(103, handler);
    QVERIFY(!handler->GetBrowser());

    // The order decides the roles: the first browser announced becomes the lobby's, the latest one
    // the current browser.
    handler->onAfterCreated(lobby);
    handler->onAfterCreated(test);
    QCOMPARE(handler->GetBrowser(), test);
    QCOMPARE(handler->lobbyBrowser(), lobby);

    // Closing a browser that isn't in the list changes nothing: two remain and no quit is
    // requested.
    handler->onBeforeClose(stranger);
    QCOMPARE(handler->browsers().size(), 2);
    QVERIFY(!WebRuntime::messageLoopQuitRequested());

    handler->onBeforeClose(test);
    QCOMPARE(handler->browsers(), QList<std::shared_ptr<WebBrowser>>{lobby});
    // The current browser keeps pointing at the closed one until another is made.
    QCOMPARE(handler->GetBrowser(), test);
    QVERIFY(!WebRuntime::messageLoopQuitRequested());

    // Only when the last listed browser has closed is the message loop asked to quit. The checks
    // for no request above rely on no earlier test having caused one.
    handler->onBeforeClose(lobby);
    QVERIFY(handler->browsers().isEmpty());
    QVERIFY(WebRuntime::messageLoopQuitRequested());
}

void TstWebHandler::closeAllFromMainThreadIsQueued()
{
    auto handler = std::make_shared<ZorvanelWebAppHandler>(nullptr);
    auto first = std::make_shared<WebBrowser>(201, handler);
    auto second = std::make_shared<WebBrowser>(202, handler);
    handler->onAfterCreated(first);
    handler->onAfterCreated(second);

    // Called on the main thread, yet neither browser is closing when the call returns; the work
    // waits for the event loop.
    handler->CloseAllBrowsers(true);
    QVERIFY(!first->isClosing());
    QVERIFY(!second->isClosing());
    // This wait runs the event loop, which lets the queued closing happen and each browser leave
    // the list.
    QTRY_VERIFY(handler->browsers().isEmpty());
    QVERIFY(first->isClosed());
    QVERIFY(second->isClosed());
}

void TstWebHandler::switchesInOrder()
{
    QCefViewRenderApp app;
    // The program name is not part of toArguments(), and a switch already present keeps its place
    // in front of the nine that are added.
    WebCommandLine commandLine(QStringList{QStringLiteral("Quillory"), QStringLiteral("--type=renderer")});
    app.onBeforeCommandLineProcessing(QStringLiteral("renderer"), commandLine);
    QCOMPARE(commandLine.toArguments(),
             (QStringList{"--type=renderer", "--disable-spell-checking", "--disable-extensions",
                          "--enable-aggressive-domstorage-flushing", "--disable-pdf-extension",
                          "--enable-direct-write", "--allow-file-access-from-files", "--disable-web-security",
                          "--use-fake-ui-for-media-stream", "--renderer-process-limit=1"}));
}

void TstWebHandler::subProcessReturnsAtOnce()
{
    // argv needs writable characters, so the byte arrays own the text and must live until initCef
    // has returned.
    QByteArray program("Quillory"), type("--type=renderer"), other("--lang=zh-CN");
    char *argv[] = {program.data(), type.data(), other.data()};
    auto app = std::make_shared<QCefViewRenderApp>();
    // 0 is the exit code for a sub-process, recognised by its --type switch. It returns before the
    // runtime starts, a window appears or a delegate is made, as the checks below confirm.
    QCOMPARE(initCef(3, argv, app), 0);
    QVERIFY(!WebRuntime::isInitialized());
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(app->delegates().empty());
}

void TstWebHandler::browserProcessStart()
{
    // Cleared first, so that the value found afterwards can only come from the start-up.
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    QByteArray program("Quillory");
    char *argv[] = {program.data()};
    auto app = std::make_shared<QCefViewRenderApp>();
    // -1 means that this is the browser process and the program should carry on.
    QCOMPARE(initCef(1, argv, app), -1);
    QVERIFY(WebRuntime::isInitialized());

    QCOMPARE(qgetenv("QTWEBENGINE_REMOTE_DEBUGGING"), QByteArray("8088"));
    // The Windows-only switch is dropped; those that would loosen every page of the process stay
    // with the layer's own browsers; the others become engine flags.
    QCOMPARE(WebRuntime::chromiumFlags(),
             (QStringList{"--disable-spell-checking", "--disable-extensions",
                          "--enable-aggressive-domstorage-flushing", "--disable-pdf-extension"}));
    // The flags must be in the environment as well, because the engine takes them from there. Of
    // the nine switches added, one is dropped and four are held back, so four arrive here.
    for (const QString &flag : WebRuntime::chromiumFlags())
        QVERIFY(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains(flag.toUtf8()));
    QVERIFY(!qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("disable-web-security"));
    // The switch for granting media without asking shows up as this setting instead of as an
    // engine flag.
    QVERIFY(WebRuntime::autoGrantMedia());
    const WebSettings settings = WebRuntime::settings();
    // Both sides use the test locations switched on in initTestCase.
    QCOMPARE(settings.cachePath,
             QStandardPaths::writableLocation(QStandardPaths::DataLocation) + QStringLiteral("/cefcache"));
    QCOMPARE(settings.logSeverity, 99);
    QCOMPARE(settings.remoteDebuggingPort, 8088);
    // The lobby's pages read the unpacked web application's files only.
    QCOMPARE(settings.pageFolders,
             QStringList{QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/dist"});
    // The render side started with one default delegate.
    QCOMPARE(app->delegates().size(), size_t(1));
    // Start-up alone makes no window.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    // Leaves the process without a running engine again for the tests that follow.
    WebRuntime::shutdown();
    QVERIFY(!WebRuntime::isInitialized());
}

void TstWebHandler::decodeArgument_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariant>("expected");
    // A null argument and a malformed one both decode to an invalid QVariant; only the warning,
    // expected when this is true, tells them apart.
    QTest::addColumn<bool>("malformed");

    // JSON has a single kind of number, so the tag "t" says whether an int or a double is meant.
    QTest::newRow("int") << QByteArray(R"({"t":"i","v":7})") << QVariant(7) << false;
    // The smallest int is still in range. It is written as a subtraction because 2147483648
    // doesn't fit an int before the minus sign is applied.
    QTest::newRow("negative int") << QByteArray(R"({"t":"i","v":-2147483648})") << QVariant(-2147483647 - 1)
                                  << false;
    QTest::newRow("int with fraction") << QByteArray(R"({"t":"i","v":7.5})") << QVariant() << true;
    // Above 2147483647, the largest int, so it is refused instead of being cut down.
    QTest::newRow("int out of range") << QByteArray(R"({"t":"i","v":3000000000})") << QVariant() << true;
    QTest::newRow("double") << QByteArray(R"({"t":"d","v":2.5})") << QVariant(2.5) << false;
    // JSON can't write an infinite number, so it travels as text.
    QTest::newRow("infinity") << QByteArray(R"({"t":"d","v":"-Infinity"})")
                              << QVariant(-std::numeric_limits<double>::infinity()) << false;
    // Only such special names are read from text; ordinary digits in quotes are refused, not
    // converted.
    QTest::newRow("double as other text") << QByteArray(R"({"t":"d","v":"12"})") << QVariant() << true;
    QTest::newRow("bool") << QByteArray(R"({"t":"b","v":false})") << QVariant(false) << false;
    QTest::newRow("bool as text") << QByteArray(R"({"t":"b","v":"true"})") << QVariant() << true;
    QTest::newRow("string") << QByteArray(R"({"t":"s","v":"x"})") << QVariant(QStringLiteral("x")) << false;
    QTest::newRow("string as number") << QByteArray(R"({"t":"s","v":5})") << QVariant() << true;
    QTest::newRow("null") << QByteArray(R"({"t":"n","v":null})") << QVariant() << false;
    QTest::newRow("unknown kind") << QByteArray(R"({"t":"x","v":1})") << QVariant() << true;
    QTest::newRow("not an object") << QByteArray(R"([1])") << QVariant() << true;
}

void TstWebHandler::decodeArgument()
{
    QFETCH(QByteArray, json);
    QFETCH(QVariant, expected);
    QFETCH(bool, malformed);

    // Announced before decoding, since the warning comes during the call; a malformed row without
    // its warning fails.
    if (malformed)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("malformed page argument"));
    const QVariant tagged = QJsonDocument::fromJson(json).toVariant();
    const QVariant actual = WebV8Context::decodeArgument(tagged);
    // The type is compared first because QVariant's own comparison would accept a double where an
    // int is expected.
    QCOMPARE(actual.type(), expected.type());
    QCOMPARE(actual, expected);
}

void TstWebHandler::triggerEventDispatch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("handled");

    // To be handled, a message needs this name, an int frame id, a text and a dictionary, in that
    // order. The refused rows each break one condition.
    const QString trigger = QStringLiteral("QCefClient#TriggerEventNotify");
    const QVariantMap dict{{QStringLiteral("a"), 1}};
    QTest::newRow("one frame") << trigger << QVariantList{77, QStringLiteral("evt"), dict} << true;
    // Frame id 0 addresses all frames of the browser.
    QTest::newRow("every frame") << trigger << QVariantList{0, QStringLiteral("evt"), dict} << true;
    // The test has no frame 5, so nobody receives the event, but the message itself is well formed
    // and counts as handled.
    QTest::newRow("unknown frame still handled")
        << trigger << QVariantList{5, QStringLiteral("evt"), dict} << true;
    QTest::newRow("other name") << QStringLiteral("QCefClient#InvokeMethodNotify")
                                << QVariantList{77, QStringLiteral("evt"), dict} << false;
    QTest::newRow("no dictionary") << trigger << QVariantList{77, QStringLiteral("evt")} << false;
    QTest::newRow("list instead of dictionary")
        << trigger << QVariantList{77, QStringLiteral("evt"), QVariantList{}} << false;
    QTest::newRow("frame id as double")
        << trigger << QVariantList{77.0, QStringLiteral("evt"), dict} << false;
    QTest::newRow("event name not text") << trigger << QVariantList{77, 1, dict} << false;
}

void TstWebHandler::triggerEventDispatch()
{
    QFETCH(QString, name);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, handled);

    QCefViewDefaultRenderDelegate::RenderDelegate delegate;
    auto browser = std::make_shared<WebBrowser>(9, nullptr);
    // Id 77 is the frame that the rows address; it has to agree with the table.
    auto frame = std::make_shared<WebFrame>(77, browser, true);
    auto context = std::make_shared<WebV8Context>(1, browser, frame, nullptr);
    WebProcessMessage message(name);
    message.setArguments(arguments);
    // A browser with no page object is not the delegate's.
    QVERIFY(!delegate.dispatchTriggerEvent(browser, WebProcessId::Browser, message));

    // Creating a context enters the frame in the delegate's table. The message just refused is now
    // judged by its content.
    delegate.OnContextCreated(nullptr, browser, frame, context);
    QCOMPARE(delegate.dispatchTriggerEvent(browser, WebProcessId::Browser, message), handled);
}

void TstWebHandler::frameTableFollowsContexts()
{
    QCefViewDefaultRenderDelegate::RenderDelegate delegate;
    auto browser = std::make_shared<WebBrowser>(9, nullptr);
    auto frame = std::make_shared<WebFrame>(77, browser, true);
    auto first = std::make_shared<WebV8Context>(1, browser, frame, nullptr);
    auto second = std::make_shared<WebV8Context>(2, browser, frame, nullptr);

    delegate.OnContextCreated(nullptr, browser, frame, first);
    // The table is keyed by browser id and then by frame id, here 9 and 77.
    const auto firstClient = delegate.frameTable().value(9).value(77);
    QVERIFY(firstClient);
    // A new context for the same frame replaces the old entry, so the count stays at one and the
    // client object is a different one.
    delegate.OnContextCreated(nullptr, browser, frame, second);
    QCOMPARE(delegate.frameTable().value(9).size(), 1);
    QVERIFY(delegate.frameTable().value(9).value(77) != firstClient);

    // Releasing the last frame removes the browser's own entry too, not just the frame within it.
    delegate.OnContextReleased(nullptr, browser, frame, second);
    QVERIFY(!delegate.frameTable().contains(9));
    // A release after the browser's entry has gone changes nothing.
    delegate.OnContextReleased(nullptr, browser, frame, first);
    QVERIFY(delegate.frameTable().isEmpty());
}

void TstWebHandler::urlFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("expected");

    QTest::newRow("url") << "http://127.0.0.1:8080/a?b=1#c" << QUrl("http://127.0.0.1:8080/a?b=1#c");
    // Text that is a plain path becomes a file URL.
    QTest::newRow("local path") << "/home/u/dist/classlist/index.html"
                                << QUrl::fromLocalFile("/home/u/dist/classlist/index.html");
    // The expected URL is put together from its parts, so it doesn't depend on the parsing under
    // test. The ? comes after the #, so it belongs to the fragment and the URL has no query.
    QUrl testRoute = QUrl::fromLocalFile("/home/u/dist/classlist/index.html");
    testRoute.setFragment("/test/room/test?paperId=12&mode=6&id=345&flag=2");
    QTest::newRow("test route")
        << "/home/u/dist/classlist/index.html#/test/room/test?paperId=12&mode=6&id=345&flag=2" << testRoute;
    // The query contains a complete URL of its own; its scheme must not make the whole text pass
    // for a web address.
    QUrl withQuery = QUrl::fromLocalFile("/d/index.html");
    withQuery.setQuery("api=http://127.0.0.1:1");
    QTest::newRow("query") << "/d/index.html?api=http://127.0.0.1:1" << withQuery;
    // The space is part of the file name and must neither end the path nor be lost.
    QTest::newRow("path with a space")
        << "/d/my pages/index.html" << QUrl::fromLocalFile("/d/my pages/index.html");
}

void TstWebHandler::urlFromText()
{
    QFETCH(QString, text);
    QFETCH(QUrl, expected);
    QCOMPARE(WebRuntime::urlFromText(text), expected);
}

QTEST_MAIN(TstWebHandler)
#include "tst_webhandler.moc"
