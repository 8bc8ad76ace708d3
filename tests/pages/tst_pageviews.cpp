/*
 * Runs the classroom page views and the test window against small local web pages that answer
 * back, so each case checks a full round trip. Setup packs the pages into an archive, unpacks it,
 * starts the web runtime and opens one lobby browser that stays up for the whole run. Cases on
 * plain views send script calls and read what the page returns through a signal; cases on the test
 * window count the handler's browsers instead. Those counts take the lobby as the one browser
 * already there, so each such case has to close what it opened before it ends.
 */
#include "../web/TestOwner.h"
#include "OutTestNotice.h"
#include "WindowManagerClose.h"
#include "app/LocalWebApp.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "lobby/pages/OutTestWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebRuntime.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "tests/dispatch/PageScript.h"
#include "tests/download/ZipMaker.h"
#include "tests/rooms/RoomProbe.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using PageCall = QString (*)(const QString &);
// The data tables keep each cell under its Qt meta type, so the function pointer type must be
// declared as one before a row can hold it and QFETCH can read it back.
Q_DECLARE_METATYPE(PageCall)

// A sixteen-seat room whose test window the test may open.
class TestRoom : public RoomProbe<ChatRoomSixTeen>
{
public:
    TestRoom() : RoomProbe<ChatRoomSixTeen>(96, nullptr) {}
    void openOutTestWindow(int dpi) { tests()->openOutTestWindow(dpi); }
};

// The classroom windows' page views with their "bridge", and the out-of-class test window.
class TestPageViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void textsReachThePageAndComeBack_data();
    void textsReachThePageAndComeBack();
    void sendCommandCall();
    void loadUrl_data();
    void loadUrl();
    void statisticsPagesWithoutClose_data();
    void statisticsPagesWithoutClose();
    void viewFollowsTheWidgetSize();

    void testPageUrl();
    void browserRect_data();
    void browserRect();
    void closePageClosesOnlyTheTestPage();
    void studentLeavesTheTestWindow_data();
    void studentLeavesTheTestWindow();
    void roomKeepsTheTestPageOfItsClass();

private:
    // Leaves the window as the student does: "close button", "Escape" or "window manager".
    static void leave(OutTestWidget *window, const QString &how);

    // Takes a path without a fragment, since a '#' would become part of the file name; pageUrl
    // cuts the fragment off first.
    QString pageFile(const QString &path) const { return LocalWebApp::distDir() + '/' + path; }
    QString pageUrl(const QString &path) const;
    // Loads the page and returns the first text it sends ("ready" with its fragment).
    QString loadAndWaitReady(WebViewWidget &view, const QString &url);
    // What a recording page of the view was handed (getResponse texts), as JSON text.
    static QString recorded(WebViewWidget &view);

    // Holds the configuration, the web cache and the archive for all cases. As the first member it
    // is destroyed last, after the handler and the owner.
    QTemporaryDir m_dir;
    QString m_archive;
    QByteArray m_page;
    // The handler is given this object's address, so the owner stands before it in the class and
    // outlives the class's own reference to it.
    TestOwner m_owner;
    std::shared_ptr<ZorvanelWebAppHandler> m_handler;
    std::shared_ptr<WebBrowser> m_lobby;
    // Parent of the lobby browser's window. It has no parent of its own, so cleanupTestCase
    // deletes it by hand.
    QWidget *m_host = nullptr;
};

void TestPageViews::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the runtime starts, so that anything looked up under the XDG configuration path
    // lands in the temporary directory and not in the user's own settings.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
    QDir::setCurrent(m_dir.path());

    // A page that answers every call of the classroom windows through "bridge".
    QFile channel(":/qtwebchannel/qwebchannel.js");
    QVERIFY(channel.open(QIODevice::ReadOnly));
    // The channel script is written into the page, which then needs no second file. Five calls
    // send their text straight back, while getSendCommond sends the number of its arguments. The
    // "ready" text goes out last, after the call map is filled, so a test that has seen it may use
    // any of these calls. It carries the fragment: an address ending in "#/seniorLottery" gives
    // "ready#/seniorLottery".
    m_page = "<!doctype html><html><head><meta charset=\"utf-8\"><script>" + channel.readAll() +
             "</script><script>\n"
             "window.clientEventMap = {};\n"
             "new QWebChannel(qt.webChannelTransport, function (channel) {\n"
             "  var bridge = channel.objects.bridge;\n"
             "  ['getAnserResult', 'getLotteryInfo', 'getSeniorLotteryInfo', 'studentAutoPlay',"
             "   'getResponse'].forEach(function (name) {\n"
             "    window.clientEventMap[name] = function (text) { bridge.Send(text); };\n"
             "  });\n"
             "  window.clientEventMap.getSendCommond = function () { bridge.Send('command:' + "
             "arguments.length); };\n"
             "  bridge.Send('ready' + location.hash);\n"
             "});\n"
             "</script></head><body>page</body></html>";
    m_archive = m_dir.filePath("app/dist/dist.zip");
    // A page that keeps the calls it is given, ready as soon as its document is.
    const QByteArray recorder = "<!doctype html><html><head><script>\n"
                                "window.__calls = [];\n"
                                "window.clientEventMap = { getResponse: function (text) {"
                                " window.__calls.push(text); } };\n"
                                "</script></head><body>page</body></html>";
    // The lottery and classlist pages are the same echoing page. The record page has no bridge and
    // sends no text, so its tests rely on sigPageReady and on reading its list of calls.
    QVERIFY(makeZip(
        m_archive,
        {{"lottery/index.html", m_page}, {"classlist/index.html", m_page}, {"record/index.html", recorder}}));
    LocalWebApp::setSourceArchive(m_archive);

    WebSettings settings;
    settings.cachePath = m_dir.filePath("cache");
    settings.pageFolders = QStringList{LocalWebApp::distDir()};
    QVERIFY(WebRuntime::initialize(QStringList{"tst_pageviews"}, settings,
                                   std::make_shared<QCefViewRenderApp>()));
    m_handler = std::make_shared<ZorvanelWebAppHandler>(&m_owner);
    OutTestWidget::setBrowserClient(m_handler);
    m_host = new QWidget;
    m_host->resize(400, 300);
    m_host->show();
    // The pages must be unpacked before the lobby browser is created below, because that browser
    // loads classlist/index.html from the disk at once.
    QVERIFY(LocalWebApp::restore());
    QVERIFY(WebRuntime::createBrowser(WebWindowInfo::child(m_host, QRect(0, 0, 400, 300)), m_handler,
                                      QUrl::fromLocalFile(pageFile("classlist/index.html")).toString()));
    // The browser may reach the handler only after createBrowser has returned, so its arrival is
    // polled for. The wait for a first load end then makes sure that later cases find the lobby
    // with its page in place.
    QTRY_VERIFY(m_handler->lobbyBrowser());
    m_lobby = m_handler->lobbyBrowser();
    QTRY_VERIFY_WITH_TIMEOUT(!m_owner.loadEnds.isEmpty(), 30000);
}

void TestPageViews::cleanupTestCase()
{
    // The test's own reference to the lobby goes before the runtime shuts down, and the host
    // widget goes last because the browser's window is its child.
    m_lobby.reset();
    WebRuntime::shutdown();
    delete m_host;
}

void TestPageViews::init()
{
    // Runs before every row. One row of loadUrl points the archive at a path that does not exist,
    // and several cases delete the lottery page; both are put right here, so no case depends on
    // the one before it.
    LocalWebApp::setSourceArchive(m_archive);
    if (!QFile::exists(pageFile("lottery/index.html")))
        QVERIFY(LocalWebApp::restore());
}

QString TestPageViews::pageUrl(const QString &path) const
{
    // The fragment is split off before the path becomes a URL, since fromLocalFile would encode
    // '#' as part of the file name. For "lottery/index.html#/seniorLottery" the '#' is at 18: the
    // first 18 characters become the file URL and the rest is added unchanged. Without a '#' the
    // whole path is the file.
    const int hash = path.indexOf('#');
    const QString file = hash < 0 ? path : path.left(hash);
    return QUrl::fromLocalFile(pageFile(file)).toString() + (hash < 0 ? QString() : path.mid(hash));
}

QString TestPageViews::loadAndWaitReady(WebViewWidget &view, const QString &url)
{
    // The spy is attached before the load starts, so no early text is missed. If wait() fails, the
    // list is looked at once more, because the text may have come before the wait began. A timeout
    // returns an empty string, which the callers' comparison with "ready" then reports.
    QSignalSpy data(&view, &WebViewWidget::sigWebData);
    view.loadUrl(url);
    if (!data.wait(20000) && data.isEmpty())
        return QString();
    return data.first().first().toString();
}

QString TestPageViews::recorded(WebViewWidget &view)
{
    // A page without the list gives the text "null" instead of no result, so a failed comparison
    // can still print something readable.
    return evaluate(view.view()->page(), QStringLiteral("JSON.stringify(window.__calls || null)")).toString();
}

void TestPageViews::textsReachThePageAndComeBack_data()
{
    QTest::addColumn<PageCall>("call");
    QTest::addColumn<QString>("text");
    // The piece is 32 characters long, so the loop stops after 3200 copies at exactly 102400
    // characters. Each copy holds a non-ASCII letter, an escaped quote, backslashes and a script
    // end tag, so escaping is tried at size as well as in the short rows.
    QString big;
    while (big.size() < 100 * 1024)
        big += QStringLiteral("{\"k\":\"värde \\\" ' \\\\ </script>\"},");
    // Pasted unescaped into a single-quoted script string, this text would end the string and run
    // alert(1) as code.
    QTest::newRow("quotes") << PageCall(&LobbyPageCalls::getResponse) << "a'b\"c`d${x}')+alert(1)+('";
    QTest::newRow("backslashes") << PageCall(&LobbyPageCalls::getAnserResult) << "C:\\dist\\\\x\\";
    QTest::newRow("CR LF") << PageCall(&LobbyPageCalls::getLotteryInfo) << "line1\r\nline2\rline3\n";
    // U+2028 and U+2029 count as line ends in older JavaScript and would break a string literal
    // that held them raw.
    QTest::newRow("separators") << PageCall(&LobbyPageCalls::getSeniorLotteryInfo)
                                << QStringLiteral("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c";
    QTest::newRow("script end") << PageCall(&LobbyPageCalls::studentAutoPlay)
                                << "</script><script>bridge.Send('x')</script>";
    // Text like this would be altered if the call were built by a chain of QString::arg steps that
    // ran over text already filled in.
    QTest::newRow("placeholders") << PageCall(&LobbyPageCalls::getResponse) << "%1 %2 %3";
    QTest::newRow("100 KB of JSON") << PageCall(&LobbyPageCalls::getResponse) << big;
    QTest::newRow("empty") << PageCall(&LobbyPageCalls::getResponse) << "";
}

// What a room hands a page comes back through the page's bridge.Send unchanged, once.
void TestPageViews::textsReachThePageAndComeBack()
{
    QFETCH(PageCall, call);
    QFETCH(QString, text);
    WebViewWidget view(400, 300);
    view.show();
    QCOMPARE(loadAndWaitReady(view, pageUrl("lottery/index.html")), QStringLiteral("ready"));
    // A new spy, made after "ready" has arrived, so that the count below starts at zero and holds
    // only the echoed text.
    QSignalSpy data(&view, &WebViewWidget::sigWebData);
    view.runJavaScript(call(text));
    QTRY_COMPARE_WITH_TIMEOUT(data.count(), 1, 2 * TestWait);
    QCOMPARE(data.first().first().toString(), text);
    // The check above passes as soon as the count is 1. The extra wait gives a second delivery
    // time to show up before the count is compared again.
    QTest::qWait(200);
    QCOMPARE(data.count(), 1);
}

void TestPageViews::sendCommandCall()
{
    WebViewWidget view(400, 300);
    view.show();
    QCOMPARE(loadAndWaitReady(view, pageUrl("lottery/index.html")), QStringLiteral("ready"));
    QSignalSpy data(&view, &WebViewWidget::sigWebData);
    view.runJavaScript(LobbyPageCalls::getSendCommond());
    QTRY_COMPARE_WITH_TIMEOUT(data.count(), 1, 2 * TestWait);
    QCOMPARE(data.first().first().toString(), QStringLiteral("command:0"));
}

void TestPageViews::loadUrl_data()
{
    // disk: "present", "missing" (the page file), "missing, no archive".
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("ready");
    // Tells whether the stray file, which is not in the archive, is still there after the load. It
    // survives when the page was present and the folder was left alone, and is gone when the
    // folder was rebuilt.
    QTest::addColumn<bool>("strayKept");
    QTest::newRow("present, fragment and query") << "present"
                                                 << "lottery/index.html#/answerStatistics?type=wbdr" << true
                                                 << "ready#/answerStatistics?type=wbdr" << true;
    QTest::newRow("missing, rebuilt from the archive")
        << "missing"
        << "lottery/index.html#/seniorLottery" << true << "ready#/seniorLottery" << false;
    QTest::newRow("missing, no archive") << "missing, no archive"
                                         << "lottery/index.html" << false << "" << true;
}

void TestPageViews::loadUrl()
{
    QFETCH(QString, disk);
    QFETCH(QString, path);
    QFETCH(bool, loads);
    QFETCH(QString, ready);
    QFETCH(bool, strayKept);
    QFile stray(pageFile("stray.txt"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    if (disk != "present")
        QVERIFY(QFile::remove(pageFile("lottery/index.html")));
    if (disk == "missing, no archive")
        LocalWebApp::setSourceArchive(m_dir.filePath("no-such/dist.zip"));

    WebViewWidget view(400, 300);
    view.show();
    QSignalSpy finished(&view, &WebViewWidget::sigLoadFinished);
    QSignalSpy data(&view, &WebViewWidget::sigWebData);
    view.loadUrl(pageUrl(path));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
    QCOMPARE(finished.first().first().toBool(), loads);
    if (loads) {
        QTRY_VERIFY_WITH_TIMEOUT(!data.isEmpty(), 2 * TestWait);
        QCOMPARE(data.first().first().toString(), ready);
        QFile page(pageFile("lottery/index.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        // The page on the disk has to match the archived one byte for byte, which also catches a
        // rebuild that wrote only part of it.
        QCOMPARE(page.readAll(), m_page);
    }
    if (disk != "missing, no archive")
        QCOMPARE(QFile::exists(pageFile("stray.txt")), strayKept);
    QFile::remove(pageFile("stray.txt"));
}

void TestPageViews::statisticsPagesWithoutClose_data()
{
    QTest::addColumn<QStringList>("pages");
    const QString wbdr = "record/index.html#/answerStatistics?type=wbdr";
    const QString xyzd = "record/index.html#/answerStatistics?type=xyzd";
    const QString plain = "record/index.html#/answerStatistics";
    // The addresses differ only in their fragments, and the second row even repeats them
    // unchanged. A browser treats a change of fragment alone as a move within the same document,
    // so these are the cases where a fresh ready signal could fail to come.
    QTest::newRow("each kind in turn, twice") << QStringList{wbdr, xyzd, plain, wbdr, xyzd, plain};
    QTest::newRow("each kind twice in a row") << QStringList{wbdr, wbdr, xyzd, xyzd, plain, plain};
}

// The answer statistics page of one question after another, of any kind, with no close between:
// each is ready once (a room hands the page its answers then), and what the room hands the page
// after asking for it arrives after that.
void TestPageViews::statisticsPagesWithoutClose()
{
    QFETCH(QStringList, pages);
    WebViewWidget view(400, 300);
    view.show();
    QSignalSpy ready(&view, &WebViewWidget::sigPageReady);
    connect(&view, &WebViewWidget::sigPageReady, &view,
            [&view] { view.runJavaScript(LobbyPageCalls::getResponse(QStringLiteral("answers"))); });
    for (int round = 0; round < pages.size(); ++round) {
        const QString late = QStringLiteral("late answer %1").arg(round);
        view.loadUrl(pageUrl(pages.at(round)));
        // Handed over straight after the load is asked for, before the page can take it, so the
        // view has to hold it back. The ready handler's "answers" must come first: in round 0 the
        // list ends with "answers","late answer 0".
        view.runJavaScript(LobbyPageCalls::getResponse(late));
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), round + 1, 2 * TestWait);
        QTRY_VERIFY2_WITH_TIMEOUT(recorded(view).endsWith(QStringLiteral(R"("answers","%1"])").arg(late)),
                                  qPrintable(pages.at(round) + " " + recorded(view)), 2 * TestWait);
        QCOMPARE(view.view()->url(), QUrl(pageUrl(pages.at(round))));
        QVERIFY(!view.isLoading());
    }
}

void TestPageViews::viewFollowsTheWidgetSize()
{
    WebViewWidget view(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.view()->size(), QSize(400, 300));
    view.resize(640, 360);
    QTRY_COMPARE(view.view()->size(), QSize(640, 360));

    // "about:blank" loads without a file check; other addresses are refused.
    QVERIFY(QFile::remove(pageFile("lottery/index.html")));
    QSignalSpy finished(&view, &WebViewWidget::sigLoadFinished);
    view.loadUrl("about:blank");
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 2 * TestWait);
    QVERIFY(finished.first().first().toBool());
    QVERIFY(!QFile::exists(pageFile("lottery/index.html")));
    for (const QString &refused : {QStringLiteral("http://127.0.0.1:1/lottery/index.html"),
                                   QStringLiteral("javascript:alert(1)"), QStringLiteral("C:/dist/x.html")}) {
        // Announced before each call: the warning is kept out of the output, and the test fails if
        // it never comes. The third address looks like a Windows path but parses as a URL with the
        // scheme "c".
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("only local pages"));
        view.loadUrl(refused);
    }
    QTest::qWait(300);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(view.view()->url(), QUrl("about:blank"));
    QVERIFY(!QFile::exists(pageFile("lottery/index.html")));
}

void TestPageViews::testPageUrl()
{
    const QString url = OutTestWidget::pageUrl(12, 345);
    QVERIFY(url.endsWith("/dist/classlist/index.html#/test/room/test?paperId=12&mode=6&id=345&flag=2"));
    QVERIFY(!url.contains('\\'));
    const QUrl parsed(url);
    QVERIFY(parsed.isLocalFile());
    QCOMPARE(parsed.toLocalFile(), pageFile("classlist/index.html"));
    QCOMPARE(parsed.fragment(), QStringLiteral("/test/room/test?paperId=12&mode=6&id=345&flag=2"));
}

void TestPageViews::browserRect_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("logical");
    QTest::addColumn<QRect>("rect");
    QTest::newRow("scale 1") << QRect(0, 0, 1920, 1040) << 96 << 96 << QRect(0, 0, 1920, 1040);
    // The scale is a whole number: 144 over 96 is 1.5 and counts as 1, while 48 over 96 gives 0
    // and is raised to 1.
    QTest::newRow("scale 1, rounded down") << QRect(0, 0, 1920, 1040) << 144 << 96 << QRect(0, 0, 1920, 1040);
    QTest::newRow("scale 2") << QRect(0, 0, 1920, 1040) << 192 << 96 << QRect(0, 0, 3840, 2080);
    // The corner stays where it is and the far edges are scaled. The area ends at 110 and 70,
    // which doubles to 220 and 140; less the corner at 10 and 20, that leaves 210 by 120.
    QTest::newRow("scale 2, area off the origin")
        << QRect(10, 20, 100, 50) << 192 << 96 << QRect(10, 20, 210, 120);
    QTest::newRow("scale 0 counts as 1") << QRect(10, 20, 100, 50) << 48 << 96 << QRect(10, 20, 100, 50);
    QTest::newRow("no logical dpi") << QRect(0, 0, 800, 600) << 96 << 0 << QRect(0, 0, 800, 600);
}

void TestPageViews::browserRect()
{
    QFETCH(QRect, area);
    QFETCH(int, dpi);
    QFETCH(int, logical);
    QFETCH(QRect, rect);
    QCOMPARE(OutTestWidget::browserRect(area, dpi, logical), rect);
}

// The test page's own browser closes, also after developer tools opened later, and a second
// close touches nothing: the lobby and the developer tools stay.
void TestPageViews::closePageClosesOnlyTheTestPage()
{
    // Closing a window that never opened a page must do nothing and must not crash.
    OutTestWidget unopened(96);
    unopened.closePage();

    OutTestWidget window(96);
    window.open(12, 345);
    window.setGeometry(0, 0, 400, 300);
    window.show();
    // Holding a reference keeps the browser object alive after the window has let go of it, so its
    // closing state can still be asked for below.
    const std::shared_ptr<WebBrowser> test = window.browser();
    QVERIFY(test);
    QCOMPARE(test->widget()->parentWidget(), &window);
    QTRY_COMPARE(m_handler->browsers().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(test->mainFrame()->url().endsWith("flag=2"), 20000);

    m_handler->showDevTools(m_lobby);
    QTRY_COMPARE(m_handler->browsers().size(), 3);
    // Once the developer tools are open, the handler's GetBrowser gives them and not the test
    // page. A window that closed whatever the handler names would close the wrong browser, so it
    // has to keep its own.
    const std::shared_ptr<WebBrowser> devTools = m_handler->GetBrowser();
    QVERIFY(devTools && !devTools->isSame(test) && !devTools->isSame(m_lobby));

    window.closePage();
    QVERIFY(test->isClosing() || test->isClosed());
    window.closePage();
    QTRY_COMPARE(m_handler->browsers().size(), 2);
    QVERIFY(!window.browser());
    QVERIFY(!m_lobby->isClosing() && !m_lobby->isClosed());
    QVERIFY(!devTools->isClosing() && !devTools->isClosed());
    QVERIFY(m_lobby->mainFrame()->url().endsWith("classlist/index.html"));
    // Brings the count back to the lobby alone, which the following cases expect at their start.
    devTools->closeBrowser(true);
    QTRY_COMPARE(m_handler->browsers().size(), 1);
}

void TestPageViews::leave(OutTestWidget *window, const QString &how)
{
    // The click is sent straight to the button and would work even if the page covered it, so
    // childAt first proves that the button is on top at that spot. A failed check in here returns
    // only from this helper; a caller that must stop has to ask currentTestFailed().
    if (how == QLatin1String("close button")) {
        auto *button = window->findChild<QPushButton *>(QStringLiteral("OutTestWidget_CloseBtn"));
        QVERIFY(button && button->isVisible());
        QCOMPARE(window->childAt(button->geometry().center()), button);
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (how == QLatin1String("Escape")) {
        // Into the window's page first, then the key.
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        // The web view passes its focus to an inner widget, and that one takes the mouse and the
        // keys. Clicking it puts the focus inside the page, so Escape has to reach the window from
        // there.
        QWidget *page = window->browser()->widget()->focusProxy();
        QVERIFY(page);
        QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
        QTRY_VERIFY(QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        QVERIFY(closeAsWindowManager(window));
    }
}

// The student leaves the test window each way there is: while its owner keeps the page, the
// window only goes off the screen and its page stays as it was; otherwise, or once the owner
// closes it itself, the window goes with its page.
void TestPageViews::studentLeavesTheTestWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("kept");
    for (const char *how : {"close button", "Escape", "window manager"}) {
        QTest::addRow("%s, page kept", how) << QString::fromLatin1(how) << true;
        QTest::addRow("%s, page not kept", how) << QString::fromLatin1(how) << false;
    }
}

void TestPageViews::studentLeavesTheTestWindow()
{
    QFETCH(QString, how);
    QFETCH(bool, kept);
    // The pointer turns null once the window is deleted, which delete-on-close brings about after
    // an accepted close. This is how the checks below tell a closed window from a hidden one.
    QPointer<OutTestWidget> window = new OutTestWidget(96);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setKeepsPageOnLeave([kept] { return kept; });
    window->open(12, 345);
    window->setGeometry(0, 0, 400, 300);
    window->show();
    const std::shared_ptr<WebBrowser> test = window->browser();
    QVERIFY(test);
    QTRY_COMPARE(m_handler->browsers().size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(test->mainFrame()->url().endsWith("flag=2"), 20000);

    leave(window, how);
    if (QTest::currentTestFailed())
        return;
    if (!kept) {
        QTRY_VERIFY(!window);
        QVERIFY(test->isClosing() || test->isClosed());
        QTRY_COMPARE(m_handler->browsers().size(), 1);
        return;
    }
    // The null check comes first so that a window deleted by mistake ends the wait without being
    // dereferenced; the check after the event loop turn then reports it.
    QTRY_VERIFY(!window || window->isHidden());
    // A window that closed would be gone after the next turn of the event loop: this one stays,
    // with the same page, and is shown again as it was.
    QTest::qWait(0);
    QVERIFY(window);
    QCOMPARE(window->browser(), test);
    QVERIFY(!test->isClosing() && !test->isClosed());
    QCOMPARE(m_handler->browsers().size(), 2);
    window->show();
    QVERIFY(test->widget()->isVisible());
    QVERIFY(test->mainFrame()->url().endsWith("flag=2"));

    // The owner's own close: the page and the window go, though a leave would keep them.
    window->closeWithPage();
    QTRY_VERIFY(!window);
    QVERIFY(test->isClosing() || test->isClosed());
    QTRY_COMPARE(m_handler->browsers().size(), 1);
    QVERIFY(!m_lobby->isClosing());
}

// A hand-in that cannot go out (no message server connection stands here) keeps the test window
// and its page, with the notice over the page. The class runs: the student's leave only hides the
// window, the next opening shows the same page with its notice again, and the class window's reset
// closes the window, left again, with its page.
void TestPageViews::roomKeepsTheTestPageOfItsClass()
{
    TestRoom room;
    room.connectServiceSignals();
    room.openOutTestWindow(96);
    QPointer<OutTestWidget> window = room.outTestWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    const std::shared_ptr<WebBrowser> test = window->browser();
    QVERIFY(test);
    // Asked again while open: the same window.
    room.openOutTestWindow(96);
    QCOMPARE(room.outTestWindow(), window.data());
    QTRY_COMPARE(m_handler->browsers().size(), 2);

    room.submitOutTest("{\"answer\":1}");
    QCOMPARE(room.outTestWindow(), window.data());
    QVERIFY(!test->isClosing() && !test->isClosed());
    QVERIFY(noticeOf(window) && noticeOf(window)->isVisible());
    // Being visible is not enough, since the page could still cover the notice; childAt shows that
    // the notice is the topmost child at its centre.
    QCOMPARE(window->childAt(noticeOf(window)->geometry().center()), noticeOf(window));

    leave(window, QStringLiteral("close button"));
    QTRY_VERIFY(window && window->isHidden());
    QCOMPARE(room.outTestWindow(), window.data());
    QVERIFY(!test->isClosing() && !test->isClosed());

    room.openOutTestWindow(96);
    QCOMPARE(room.outTestWindow(), window.data());
    QVERIFY(window->isVisible());
    QCOMPARE(window->browser(), test);
    QVERIFY(noticeOf(window) && noticeOf(window)->isVisible());

    leave(window, QStringLiteral("window manager"));
    QTRY_VERIFY(window && window->isHidden());
    // The window is hidden at this point, so the reset has to close one that is off the screen,
    // and the room must forget its pointer to it as well.
    room.tests()->reset();
    QTRY_VERIFY(!window);
    QVERIFY(!room.outTestWindow());
    QVERIFY(test->isClosing() || test->isClosed());
    QTRY_COMPARE(m_handler->browsers().size(), 1);
    QVERIFY(!m_lobby->isClosing());
    room.disconnectServiceSignals();
}

// Makes a QApplication, which the widgets need, and runs the private slots in the order they are
// declared, each _data slot filling the table of its namesake. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPageViews)
#include "tst_pageviews.moc"
