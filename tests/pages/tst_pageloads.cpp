// The classroom page view's hold of the calls handed to it, walked with the real engine and real
// pages: which document a call belongs to, and when that document takes it.
//
// States of the view (with its last load asked for):
//   N  nothing asked for in the view's page (a new view; a view whose page a class's end replaced)
//   W  a page asked for, its document not ready yet (not begun / the engine started it / the
//      engine reported its address / its document is there but not parsed to its end, its
//      deferred and module scripts not run, or without its page object); calls wait
//   R  its document ready: parsed, its deferred and module scripts run (DOMContentLoaded) and
//      "clientEventMap" there; calls run at once
//   M  its document was ready and moves to another fragment of itself asked for; calls wait
//   E  "about:blank" asked for (a close, a class's end)
//   F  the engine failed the load before its document was ready
// Every request (a load, a move) has a new mark; a report counts only with the last one's.
//
// clang-format off
// Events x states: what the view does; in brackets the rows that walk the cell. "-": the event
// cannot reach the view in that state.
//
// event                        | N (nothing)     | W (waiting)               | R (ready)          | M (moving)    | E / F (blank / failed)
// -----------------------------+-----------------+---------------------------+--------------------+---------------+-----------------------
// load of another page asked   | -> W            | calls dropped, 1 line;    | -> W [another page | as W          | -> W [emptied, then;
//                              | [fresh view]    | -> W [another page while  | once ready]        |               | load failed, asked
//                              |                 | loading]                  |                    |               | again]
// same address asked           | -> W            | engine still loading:     | new document -> W, | refused       | -> W [failed, asked
//                              |                 | refused, calls kept       | not refused        |               | again]
//                              |                 | [asked twice]; load ended | [hanging ..., asked|               |
//                              |                 | without page object: new  | again; closed and  |               |
//                              |                 | document [no page object] | opened again]      |               |
// another fragment asked       | -> W            | a new load, calls kept    | -> M: the document | -> M, the last| -> W [blank, then a
//                              |                 | [fragment while loading;  | moves itself, no   | [two frags]   | fragment]
//                              |                 | ... once its document is  | engine load [frag- |               |
//                              |                 | there]                    | ment ...]          |               |
// about:blank asked            | -> E            | calls dropped, 1 line; -> | -> E [closed and   | as W          | -> E
//                              |                 | E [closed while loading]  | opened again]      |               |
// call                         | dropped, 1 line | kept (every W row)        | runs [call once    | kept          | dropped, 1 line
//                              | [fresh view, a  |                           | ready]             | [fragment ...]| [emptied, then;
//                              | call, then...]  |                           |                    |               | load failed]
// engine: load start           | nothing         | nothing [call after the   | -                  | -             | nothing
//                              |                 | engine's started]         |                    |               |
// engine: address (also before | nothing         | nothing [call after the   | -                  | nothing       | nothing
// the start: a new view)       |                 | engine's address; fresh   |                    |               |
//                              |                 | view ..., hidden]         |                    |               |
// engine: load end ok          | sigLoadFinished | sigLoadFinished, still W  | sigLoadFinished    | -             | sigLoadFinished
//                              |                 | [call after the engine's  |                    |               | [emptied, then]
//                              |                 | end; no page object]      |                    |               |
// engine: load end failed      | sigLoadFinished | sigLoadFinished; calls    | sigLoadFinished    | -             | -
//                              |                 | dropped, 1 line; -> F     |                    |               |
//                              |                 | [load failed] (still W if |                    |               |
//                              |                 | the document shown stands |                    |               |
//                              |                 | at the address asked)     |                    |               |
// renderer died                | -               | new page, calls dropped,  | new page -> N      | as W          | new page -> N
//                              |                 | 1 line; -> N [renderer    | [renderer dies once|               |
//                              |                 | dies while loading]       | ready, ...]        |               |
// page replaced under the view | -> N            | calls dropped, 1 line;    | -> N [class end,   | as W          | -> N [class end,
//                              |                 | -> N [page replaced ...]  | then a call ...]   |               | then a call ...]
// view destroyed               | -               | calls dropped, 1 line     | -                  | as W          | -
//                              |                 | [viewDestroyedWhile...,   |                    |               |
//                              |                 | ... deferrednever]        |                    |               |
// report with the last         | -               | sigPageReady, then the    | a new document the | the move's    | -
// request's mark               |                 | calls in order, once -> R | page went to       | report at the |
//                              |                 |                           | itself (a reload,  | address       |
//                              |                 |                           | a link):           | asked, or a   |
//                              |                 |                           | sigPageReady       | document made |
//                              |                 |                           | again, stays R     | for that      |
//                              |                 |                           | [the page reloads  | address (the  |
//                              |                 |                           | itself; ... goes   | move left its |
//                              |                 |                           | to another file    | document:     |
//                              |                 |                           | itself]            | another file  |
//                              |                 |                           |                    | or query),    |
//                              |                 |                           |                    | wherever it   |
//                              |                 |                           |                    | went since:   |
//                              |                 |                           |                    | as W [the     |
//                              |                 |                           |                    | page writes   |
//                              |                 |                           |                    | ...; ... goes |
//                              |                 |                           |                    | to ...]; one  |
//                              |                 |                           |                    | made for      |
//                              |                 |                           |                    | another       |
//                              |                 |                           |                    | address:      |
//                              |                 |                           |                    | logged,       |
//                              |                 |                           |                    | ignored       |
// report with another mark     | logged, ignored | logged, ignored [closed   | logged, ignored    | logged,       | logged, ignored
// (an earlier request's doc-   |                 | while loading ...; forged |                    | ignored       |
// ument, a page's forgery)     |                 | ...; a page claiming ...] |                    |               |
// a resource that never        | -               | ready at its page object, | stays R; asked     | -             | -
// answers (no load end)        |                 | not a load end [hanging   | again: new document|               |
//                              |                 | picture / script]         | [..., asked again] |               |
// a document of an earlier     | -               | none: each load has a new | -                  | -             | -
// load created once this load  |                 | page of the view, which   |                    |               |
// was asked (its commit under  |                 | the earlier load never    |                    |               |
// way): it would carry this    |                 | reaches [a loading page,  |                    |               |
// load's mark                  |                 | another, the first again] |                    |               |
//
// The page's side: how its document makes its page object, and when; what it does itself.
//
// the page                               | the view (rows "page object: ..." unless named)
// ---------------------------------------+-------------------------------------------------------------
// makes its object in a blocking script  | ready at DOMContentLoaded [every "record" row; var]
// (a window property, var)               |
// makes it empty in a blocking script,   | ready at DOMContentLoaded, after them, not when parsing ends
// its functions in a deferred or module  | [deferred; module]
// script                                 |
// makes it in a deferred or module script| ready once it is made [deferredobject; moduleobject]
// makes it at DOMContentLoaded           | ready once it is made [parsed; parsedpicture]
// makes it at the window's load          | ready once it is made [windowload]
// makes it by a timer after the load     | ready once it is made [timer]
// makes it a top-level let/const (in a   | ready at DOMContentLoaded, or within 100 ms of the binding's
// blocking or deferred script; its value | value [binding; deferredbinding; laterbinding]; the calls
// given by a timer after the load)       | reach it
// never makes it                         | never ready; the calls wait [no page object, asked again]
// has a deferred script that never comes | never ready: not parsed to its end; the call waits
//                                        | [deferrednever]
// has a picture or script that never     | ready as without it [hanging picture / script; parsedpicture]
// comes (not deferred)                   |
// moves itself to another fragment while | ready where it went [the page moves itself while it loads]
// it loads                               |
// writes its own address as it starts (a | ready where it wrote it [the page writes its address]; asked
// query of its own)                      | for another fragment, the move leaves the document (another
//                                        | query) and the engine makes the document for that address,
//                                        | ready as a loaded one wherever it wrote its address [..., another
//                                        | fragment asked for]
// goes to another file by itself once    | the move leaves that file's document; the document made for the
// ready, then the room asks a fragment   | fragment asked for is ready [the page goes to another file, a
// of the file it left (its own address   | fragment of its own asked for; ..., a fragment of a page that
// kept, or written anew)                 | writes its address]
// reloads itself, or goes to another     | ready again once its new document is: sigPageReady again, the
// file by itself, once ready             | calls run there [the page reloads itself; the page goes to
//                                        | another file itself]
// moves itself once ready, then the room | the document stays and takes the call there; no new document
// asks for that fragment, or another, or | [the page moves itself to the fragment asked for next;
// while the view moves it                | ..., another fragment asked for; ... while the view moves it]
// moves itself once ready, then the room | a new load [..., the fragment asked before asked again]
// asks for the address it asked before   |
// posts reports for another load (made-  | logged (a few lines) and ignored; the calls wait for the
// up or missing marks, too long, moved   | loading page's own document [forged reports while another
// to the page loading next)              | page loads; a page claiming to have moved ...]
//
// Timing: a call handed before the engine starts the load, after its start, its address, its end;
// a page asked for again at once, after 50 ms, once ready; a deferred script held 300 ms. In
// every row sigLoadFinished comes as often as the engine's own loadFinished, no more.
// clang-format on

#include "HeldHost.h"
#include "app/LocalWebApp.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/pages/WebViewWidget.h"
#include "rooms/PageRelease.h"
#include "tests/dispatch/PageScript.h"
#include "tests/dispatch/SilentHost.h"
#include "tests/download/ZipMaker.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

#include <signal.h>

namespace {

// Waits for the host to have a connection (arrived() says when).
template <typename Arrived> bool waitForConnection(QTcpServer &host, Arrived arrived)
{
    QSignalSpy connected(&host, &QTcpServer::newConnection);
    QDeadlineTimer deadline(2 * TestWait);
    while (!arrived()) {
        if (deadline.hasExpired() || !connected.wait(int(deadline.remainingTime())))
            return arrived();
    }
    return true;
}

// Counts the view's log lines of reports not of its last request while it lives; every message
// goes on to the test's own handler.
class StrayReportLines
{
public:
    StrayReportLines()
    {
        s_count = 0;
        s_previous = qInstallMessageHandler(&StrayReportLines::handle);
    }
    ~StrayReportLines() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(QLatin1String("a report not of the last request ignored")))
            ++s_count;
        s_previous(type, context, message);
    }

    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

// A page object that keeps the calls it is given.
const QByteArray recorder = "{ getResponse: function (text) { window.__calls.push(text); } }";

// A page that keeps the calls it is given; ready as soon as its document is parsed.
QByteArray recordingPage(const QByteArray &more = QByteArray())
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><script>\n"
           "window.__calls = [];\n"
           "window.clientEventMap = " +
           recorder + ";\n</script></head><body>page" + more + "</body></html>";
}

// A page whose head holds those scripts after the one that sets up the list of calls; its page
// object is made by them.
QByteArray pageMadeBy(const QByteArray &scripts, const QByteArray &body = QByteArray())
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><script>window.__calls = [];</script>\n" +
           scripts + "\n</head><body>page" + body + "</body></html>";
}

QByteArray inlineScript(const QByteArray &code, const QByteArray &type = QByteArray())
{
    return "<script" + (type.isEmpty() ? QByteArray() : " type=\"" + type + "\"") + ">\n" + code +
           "\n</script>";
}

QByteArray deferredScript(const QString &src)
{
    return "<script defer src=\"" + src.toUtf8() + "\"></script>";
}

} // namespace

class TestPageLoads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hold_data();
    void hold();
    void viewDestroyedWhileLoading();

private:
    QString pageUrl(const QString &page) const;
    // What the document shown keeps of its calls, as JSON text ("null": no recording page).
    static QString recorded(WebViewWidget &view);
    // Runs one step of a row; false when what it waits for does not come.
    bool step(WebViewWidget &view, const QString &step);

    QTemporaryDir m_dir;
    QString m_archive;
    SilentHost m_silent;
    HeldHost m_held;
    // The view's sigPageReady in the row of hold() that runs.
    QSignalSpy *m_readies = nullptr;
};

void TestPageLoads::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
    QDir::setCurrent(m_dir.path());
    QVERIFY(m_silent.listen());
    QVERIFY(m_held.listen());
    qRegisterMetaType<QWebEnginePage::RenderProcessTerminationStatus>("RenderProcessTerminationStatus");
    // A page without the page object: never ready.
    const QByteArray plain = "<!doctype html><html><body>no page object</body></html>";
    // A page whose document takes a while: its script holds the parser 300 ms.
    const QByteArray slow = "<!doctype html><html><head><script>\n"
                            "var start = Date.now(); while (Date.now() - start < 300) {}\n"
                            "</script>" +
                            recordingPage().mid(15);
    // A page that posts reports of its own for the loads after it (numbered or with a big mark)
    // and one over any size, again and again.
    const QByteArray forger = recordingPage(
        "<script>\nvar send = function (value) { qt.webChannelTransport.send(JSON.stringify({ type: 9,"
        " object: 'pageLoadReport', property: 1, value: value })); };\n"
        "setInterval(function () {\n"
        "  for (var i = 1; i < 20; ++i) {\n"
        "    send(JSON.stringify({ load: i, moved: false, address: location.href }));\n"
        "    send(JSON.stringify({ load: 1e300, moved: 1e300, address: location.href }));\n"
        "    send(JSON.stringify({ load: 'x'.repeat(32), address: location.href }));\n"
        "  }\n"
        "  send('x'.repeat(20000));\n"
        "}, 5);\n</script>");
    // A page that claims, again and again, with a mark of its own making, that it has moved to
    // the address of the page "slow".
    const QByteArray claimer = recordingPage(
        "<script>\nvar send = function (value) { qt.webChannelTransport.send(JSON.stringify({ type: 9,"
        " object: 'pageLoadReport', property: 1, value: value })); };\n"
        "setInterval(function () {\n"
        "  var mark = '';\n"
        "  while (mark.length < 32) mark += Math.floor(Math.random() * 16).toString(16);\n"
        "  send(JSON.stringify({ load: mark, moved: true,"
        " address: location.href.replace('/claimer/', '/slow/') }));\n"
        "  send(JSON.stringify({ moved: true, address: location.href.replace('/claimer/', '/slow/') }));\n"
        "}, 5);\n</script>");
    // The ways a page makes its page object. A deferred script of the held host comes first in
    // the pages that make it late: the deferred and module scripts after it, and the document's
    // DOMContentLoaded, wait for it until the row lets the host answer.
    const QByteArray held = deferredScript(m_held.url("held.js"));
    const QByteArray later = "window.addEventListener('load', function () {\n"
                             "  setTimeout(function () { window.clientEventMap = " +
                             recorder + "; }, 300);\n});";
    const QByteArray functions =
        "clientEventMap.getResponse = function (text) { window.__calls.push(text); };";
    const QVector<ZipEntry> made = {
        // assigned in a blocking script: "record"
        {"deferred/index.html",
         pageMadeBy(inlineScript("window.clientEventMap = {};") + held + deferredScript("functions.js"))},
        {"deferred/functions.js", functions},
        {"deferredobject/index.html", pageMadeBy(held + deferredScript("object.js"))},
        {"deferredobject/object.js", "window.clientEventMap = " + recorder + ";"},
        {"module/index.html",
         pageMadeBy(inlineScript("window.clientEventMap = {};") + held + inlineScript(functions, "module"))},
        {"moduleobject/index.html",
         pageMadeBy(held + inlineScript("window.clientEventMap = " + recorder + ";", "module"))},
        {"parsed/index.html", pageMadeBy(held + inlineScript("document.addEventListener('DOMContentLoaded', "
                                                             "function () { window.clientEventMap = " +
                                                             recorder + "; });"))},
        {"windowload/index.html", pageMadeBy(inlineScript("window.addEventListener('load', function () {"
                                                          " window.clientEventMap = " +
                                                          recorder + "; });"))},
        {"timer/index.html", pageMadeBy(inlineScript(later))},
        {"binding/index.html", pageMadeBy(inlineScript("const clientEventMap = " + recorder + ";"))},
        {"deferredbinding/index.html", pageMadeBy(held + deferredScript("binding.js"))},
        {"deferredbinding/binding.js", "let clientEventMap = " + recorder + ";"},
        {"laterbinding/index.html",
         pageMadeBy(inlineScript("let clientEventMap;\nwindow.addEventListener('load', function () {\n"
                                 "  setTimeout(function () { clientEventMap = " +
                                 recorder + "; }, 300);\n});"))},
        {"var/index.html", pageMadeBy(inlineScript("var clientEventMap = " + recorder + ";"))},
        // Made at DOMContentLoaded while a picture never comes: ready all the same.
        {"parsedpicture/index.html",
         pageMadeBy(inlineScript("document.addEventListener('DOMContentLoaded', function () {"
                                 " window.clientEventMap = " +
                                 recorder + "; });"),
                    "<img src=\"" + m_silent.url("p.png").toUtf8() + "\">")},
        // A deferred script that never comes: never parsed to the end, never ready.
        {"deferrednever/index.html", pageMadeBy(inlineScript("window.clientEventMap = " + recorder + ";") +
                                                deferredScript(m_silent.url("never.js")))},
    };
    m_archive = m_dir.filePath("app/dist/dist.zip");
    const QVector<ZipEntry> files{
        {"record/index.html", recordingPage()},
        {"other/index.html", recordingPage()},
        {"forger/index.html", forger},
        {"claimer/index.html", claimer},
        {"mover/index.html", recordingPage("<script>location.hash = '/moved';</script>")},
        // A page whose script writes its own address as it starts (a router that adds its query).
        {"rewriter/index.html",
         recordingPage("<script>if (location.search !== '?v=1')\n"
                       "  history.replaceState(null, '', 'index.html?v=1' + location.hash);</script>")},
        {"slow/index.html", slow},
        {"plain/index.html", plain},
        {"picture/index.html", recordingPage("<img src=\"" + m_silent.url("p.png").toUtf8() + "\">")},
        {"script/index.html",
         recordingPage("<script async src=\"" + m_silent.url("s.js").toUtf8() + "\"></script>")}};
    QVERIFY(makeZip(m_archive, files + made));
    LocalWebApp::setSourceArchive(m_archive);
    QVERIFY(LocalWebApp::restore());
}

void TestPageLoads::init()
{
    LocalWebApp::setSourceArchive(m_archive);
    if (!QFile::exists(LocalWebApp::distDir() + "/record/index.html"))
        QVERIFY(LocalWebApp::restore());
}

void TestPageLoads::cleanup()
{
    m_silent.closeAll();
    m_held.closeAll();
}

QString TestPageLoads::pageUrl(const QString &page) const
{
    if (page == "blank")
        return QStringLiteral("about:blank");
    const int hash = page.indexOf('#');
    const QString folder = hash < 0 ? page : page.left(hash);
    return QUrl::fromLocalFile(LocalWebApp::distDir() + '/' + folder + "/index.html").toString() +
           (hash < 0 ? QString() : page.mid(hash));
}

QString TestPageLoads::recorded(WebViewWidget &view)
{
    return evaluate(view.view()->page(), QStringLiteral("JSON.stringify(window.__calls || null)")).toString();
}

bool TestPageLoads::step(WebViewWidget &view, const QString &step)
{
    const QString verb = step.section(' ', 0, 0);
    const QString what = step.section(' ', 1);
    QWebEngineView *engine = view.view();
    if (verb == "load") {
        view.loadUrl(pageUrl(what));
    } else if (verb == "call") {
        view.runJavaScript(LobbyPageCalls::getResponse(what));
    } else if (verb == "wait") {
        // Waits for what the engine reports next, or for the document shown to be ready.
        if (what == "started")
            return QSignalSpy(engine, &QWebEngineView::loadStarted).wait(2 * TestWait);
        if (what == "address")
            return QSignalSpy(engine, &QWebEngineView::urlChanged).wait(2 * TestWait);
        if (what == "end")
            return QSignalSpy(engine, &QWebEngineView::loadFinished).wait(2 * TestWait);
        // The hosts' connections, waited for in an event loop of the test's own: polled, the
        // engine's requests come seconds late.
        if (what == "silent")
            return waitForConnection(m_silent, [this] { return m_silent.connections() > 0; });
        if (what == "held")
            return waitForConnection(m_held, [this] { return m_held.held() > 0; });
        // The view has said ready that many times in the row.
        if (what.startsWith("readies ")) {
            const int count = what.mid(8).toInt();
            return m_readies &&
                   QTest::qWaitFor([this, count] { return m_readies->count() >= count; }, 2 * TestWait);
        }
        if (what == "ready") {
            // A document that is not there yet takes no question: the view's word first.
            if (view.isLoading() && !QSignalSpy(&view, &WebViewWidget::sigPageReady).wait(2 * TestWait))
                return false;
            return QTest::qWaitFor([&view] { return recorded(view) != "null"; }, 2 * TestWait);
        }
        QTest::qWait(what.toInt());
    } else if (verb == "answer") {
        // The held host lets its script come.
        m_held.answer("window.__heldScriptRan = true;");
    } else if (verb == "move") {
        // The page moves itself to another address (a fragment of itself).
        const QString address = pageUrl(what);
        return evaluate(engine->page(),
                        QStringLiteral("location.href = %1; true")
                            .arg(QString::fromUtf8(
                                     QJsonDocument(QJsonArray{address}).toJson(QJsonDocument::Compact))
                                     .mid(1)
                                     .chopped(1)))
            .toBool();
    } else if (verb == "reload") {
        // A script of the page reloads it.
        return evaluate(engine->page(), QStringLiteral("location.reload(); true")).toBool();
    } else if (verb == "remove") {
        // The page gone from disk and no archive to restore it from: its load fails.
        LocalWebApp::setSourceArchive(m_dir.filePath("no-such/dist.zip"));
        return QFile::remove(LocalWebApp::distDir() + '/' + what + "/index.html");
    } else if (verb == "restore") {
        LocalWebApp::setSourceArchive(m_archive);
        return LocalWebApp::restore();
    } else if (verb == "replace") {
        // A class's end: the window's hidden views let go of their pages.
        view.hide();
        QWebEnginePage *old = engine->page();
        PageRelease::release({engine});
        return engine->page() != old;
    } else if (verb == "at") {
        // Waits for the document shown to stand at the address of that page.
        const QString address = pageUrl(what);
        return QTest::qWaitFor(
            [&view, &address] {
                return evaluate(view.view()->page(), QStringLiteral("location.href")).toString() == address;
            },
            2 * TestWait);
    } else if (verb == "crash") {
        // The page's renderer dies.
        QSignalSpy died(engine->page(), &QWebEnginePage::renderProcessTerminated);
        const qint64 pid = engine->page()->renderProcessPid();
        if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0)
            return false;
        return died.wait(2 * TestWait);
    } else if (verb == "show") {
        view.show();
    } else if (verb == "hide") {
        view.hide();
    } else {
        qWarning() << "unknown step" << step;
        return false;
    }
    return true;
}

void TestPageLoads::hold_data()
{
    // steps: what the row does, in order (see step()); calls: what the document shown keeps at
    // the end; loading: isLoading() at the end; drops: log lines of dropped calls; stray: see
    // below.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<int>("drops");
    // stray: the row's pages post reports of other loads, which leave a few log lines.
    QTest::addColumn<bool>("stray");

    // A call to a view that has loaded nothing, then a load and a call: the first has no
    // document, the second runs in the page's, once; one load end.
    for (bool shown : {true, false}) {
        const QString how = shown ? QStringLiteral("shown") : QStringLiteral("hidden");
        QTest::newRow(qPrintable("fresh view, a call, then a load, " + how))
            << shown << QStringList{"call first", "load record", "call second", "wait ready", "wait 200"}
            << R"(["second"])" << false << 1 << false;
        QTest::newRow(qPrintable("fresh view, a load and a call at once, " + how))
            << shown << QStringList{"load record", "call held", "wait ready", "wait 200"} << R"(["held"])"
            << false << 0 << false;
    }
    // The same on a view emptied at a class's end (blank, hidden, its page let go).
    QTest::newRow("class end, then a call and a load")
        << true
        << QStringList{"load record", "wait ready",  "hide",        "load blank", "wait end", "replace",
                       "call first",  "load record", "call second", "wait ready", "wait 200"}
        << R"(["second"])" << false << 1 << false;
    QTest::newRow("emptied, then a call and a load")
        << true << QStringList{"load record", "wait ready",  "load blank", "wait end", "call first",
                               "load record", "call second", "wait ready", "wait 200"}
        << R"(["second"])" << false << 1 << false;

    // A call at each moment of a load: once, in the page's document.
    for (const QString &moment :
         {QStringLiteral("started"), QStringLiteral("address"), QStringLiteral("end")})
        QTest::newRow(qPrintable("call after the engine's " + moment))
            << true << QStringList{"load slow", "wait " + moment, "call held", "wait ready", "wait 200"}
            << R"(["held"])" << false << 0 << false;
    QTest::newRow("call once ready") << true
                                     << QStringList{"load record", "wait ready", "call now", "wait 200"}
                                     << R"(["now"])" << false << 0 << false;

    // A page whose picture or script never answers: ready with its page object, though its load
    // never ends; asked again it loads a new document.
    for (const QString &page : {QStringLiteral("picture"), QStringLiteral("script")}) {
        QTest::newRow(qPrintable("hanging " + page))
            << true << QStringList{"load " + page, "call held", "wait silent", "wait ready", "wait 200"}
            << R"(["held"])" << false << 0 << false;
        QTest::newRow(qPrintable("hanging " + page + ", asked again"))
            << true << QStringList{"load " + page, "call first", "wait silent", "wait ready",
                                   "load " + page, "call again", "wait 500",    "wait ready"}
            << R"(["again"])" << false << 0 << false;
    }

    // Asked twice while the engine loads it: one document, the calls of both asks.
    QTest::newRow("asked twice") << true
                                 << QStringList{"load slow", "call one",   "wait started", "load slow",
                                                "call two",  "wait ready", "wait 200"}
                                 << R"(["one","two"])" << false << 0 << false;
    // Loaded, but without a page object: still waiting; asked again it loads anew.
    QTest::newRow("no page object, asked again")
        << true << QStringList{"load plain", "call lost", "wait end", "wait 200", "load plain"} << "null"
        << true << 1 << false;
    // Another page before the first is ready: the first's calls go; the second's run there.
    QTest::newRow("another page while loading")
        << true << QStringList{"load slow", "call lost",  "wait started", "load record",
                               "call kept", "wait ready", "wait 200"}
        << R"(["kept"])" << false << 1 << false;
    QTest::newRow("another page once ready")
        << true
        << QStringList{"load record", "wait ready", "load other", "call kept", "wait ready", "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    // Closed while loading, opened again: at once, after 50 ms, once ready.
    for (const QString &pause : {QStringLiteral("0"), QStringLiteral("50")}) {
        QTest::newRow(qPrintable("closed while loading, opened again after " + pause + " ms"))
            << true << QStringList{"load slow", "call lost", "load blank", "wait " + pause,
                                   "load slow", "call kept", "wait ready", "wait 200"}
            << R"(["kept"])" << false << 1 << false;
        QTest::newRow(qPrintable("closed and opened again after " + pause + " ms"))
            << true << QStringList{"load record", "wait ready", "load blank", "wait " + pause,
                                   "load record", "call kept",  "wait ready", "wait 200"}
            << R"(["kept"])" << false << 0 << false;
    }
    // Another fragment of the document: no new document; the calls run there once it moved.
    QTest::newRow("fragment of the shown document")
        << true << QStringList{"load record#/a",        "wait ready",  "call first",
                               "load record#/b?type=x", "call second", "wait 200"}
        << R"(["first","second"])" << false << 0 << false;
    QTest::newRow("fragment added to the shown document")
        << true << QStringList{"load record", "wait ready", "load record#/a", "call second", "wait 200"}
        << R"(["second"])" << false << 0 << false;
    QTest::newRow("two fragments") << true
                                   << QStringList{"load record#/a", "wait ready",     "load record#/b",
                                                  "call one",       "load record#/c", "call two",
                                                  "wait 200"}
                                   << R"(["one","two"])" << false << 0 << false;
    QTest::newRow("fragment while loading")
        << true << QStringList{"load slow#/a", "call one",   "wait started", "load slow#/b",
                               "call two",     "wait ready", "wait 200"}
        << R"(["one","two"])" << false << 0 << false;
    QTest::newRow("blank, then a fragment")
        << true << QStringList{"load record#/a", "wait ready", "load blank", "load record#/b",
                               "call kept",      "wait ready", "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    // The load fails (the page missing, nothing to restore it from): the calls go; asked again
    // once the page is back, it loads.
    QTest::newRow("load failed") << true << QStringList{"remove record", "load record", "call lost",
                                                        "wait end",      "wait 200",    "call late"}
                                 << "null" << false << 2 << false;
    QTest::newRow("load failed, asked again")
        << true << QStringList{"remove record", "load record", "wait end",   "restore",
                               "load record",   "call kept",   "wait ready", "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    // The page replaced under the view while it loads (a class's end), at each moment; a page
    // that has shown nothing is not let go.
    for (const QString &moment : {QStringLiteral("0"), QStringLiteral("started"), QStringLiteral("address")})
        QTest::newRow(qPrintable("page replaced while loading, " + moment))
            << true << QStringList{"load record", "wait ready",  "load slow", "call lost",  "wait " + moment,
                                   "replace",     "load record", "call kept", "wait ready", "wait 200"}
            << R"(["kept"])" << false << 1 << false;

    // A fragment asked for once the document of the load is there, not yet ready: it moves
    // there and takes the calls of both asks.
    QTest::newRow("fragment once its document is there")
        << true << QStringList{"load slow#/a", "call one",   "wait address", "load slow#/b",
                               "call two",     "wait ready", "at slow#/b",   "wait 200"}
        << R"(["one","two"])" << false << 0 << false;
    // A page, another, then the first again before the other is there (the engine cuts the
    // other's load short; with a fragment it moves the first page's document, which the engine
    // still shows, and reports the other's load as failed): the calls of the last ask run once.
    for (const QString &moment :
         {QStringLiteral("0"), QStringLiteral("started"), QStringLiteral("address")}) {
        QTest::newRow(qPrintable("a page, another, the first again, " + moment))
            << true << QStringList{"load record", "wait ready", "load slow",  "call lost", "wait " + moment,
                                   "load record", "call kept",  "wait ready", "at record", "wait 200"}
            << R"(["kept"])" << false << 1 << false;
        QTest::newRow(qPrintable("a loading page, another, the first again, " + moment))
            << true << QStringList{"load slow", "call lost", "wait " + moment, "load record", "call lost2",
                                   "load slow", "call kept", "wait ready",     "at slow",     "wait 200"}
            << R"(["kept"])" << false << 2 << false;
        QTest::newRow(qPrintable("a fragment, another page, another fragment, " + moment))
            << true
            << QStringList{"load record#/a", "wait ready", "load slow",  "call lost",    "wait " + moment,
                           "load record#/b", "call kept",  "wait ready", "at record#/b", "wait 200"}
            << R"(["kept"])" << false << 1 << false;
    }
    // A page that posts forged reports for the next loads stays shown while another page loads:
    // the calls wait for that page's own document and run there.
    QTest::newRow("forged reports while another page loads")
        << true << QStringList{"load forger", "wait ready", "wait 100", "load slow",
                               "call kept",   "wait ready", "at slow",  "wait 200"}
        << R"(["kept"])" << false << 0 << true;
    // A page that claims again and again, with marks of its own making or none, to have moved to
    // the page asked for next, while that page loads: the calls wait for that page's own document.
    QTest::newRow("a page claiming to have moved to the page asked for next")
        << true << QStringList{"load claimer", "wait ready", "wait 100", "load slow",
                               "call kept",    "wait ready", "at slow",  "wait 200"}
        << R"(["kept"])" << false << 0 << true;

    // How the page makes its page object, and when: ready once the document is parsed, its deferred
    // and module scripts have run and the object is there, whatever made it; the call handed at
    // once runs there. A deferred script of the held host comes first where the object is made
    // late: the document's deferred and module scripts and its DOMContentLoaded wait for it, the
    // call with them, until the row lets the host answer.
    const QStringList heldBack{"call kept", "wait held", "wait 300", "answer", "wait ready", "wait 200"};
    const QStringList atOnce{"call kept", "wait ready", "wait 200"};
    const QList<QPair<QString, QStringList>> made{{"deferred", heldBack}, {"deferredobject", heldBack},
                                                  {"module", heldBack},   {"moduleobject", heldBack},
                                                  {"parsed", heldBack},   {"deferredbinding", heldBack},
                                                  {"windowload", atOnce}, {"timer", atOnce},
                                                  {"binding", atOnce},    {"laterbinding", atOnce},
                                                  {"var", atOnce},        {"parsedpicture", atOnce}};
    for (const auto &page : made)
        QTest::newRow(qPrintable("page object: " + page.first))
            << true << QStringList{"load " + page.first} + page.second << R"(["kept"])" << false << 0
            << false;
    // A deferred script that never comes: the document is never parsed to its end; the call waits.
    QTest::newRow("page object: deferrednever")
        << true << QStringList{"load deferrednever", "call kept", "wait silent", "wait 500"} << "[]" << true
        << 1 << false;

    // The page moves itself between fragments of itself. Asked for the fragment it went to, or
    // another, or while the view moves it: the document stays and takes the call.
    QTest::newRow("the page moves itself to the fragment asked for next")
        << true << QStringList{"load record#/a", "wait ready", "move record#/b", "load record#/b",
                               "call kept",      "wait ready", "at record#/b",   "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    QTest::newRow("the page moves itself, another fragment asked for")
        << true << QStringList{"load record#/a", "wait ready", "move record#/c", "load record#/b",
                               "call kept",      "wait ready", "at record#/b",   "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    QTest::newRow("the page moves itself while the view moves it")
        << true << QStringList{"load record#/a", "wait ready", "load record#/b", "move record#/c",
                               "call kept",      "wait ready", "at record#/c",   "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    // Asked for the address asked last, which the page has left: that is a new load.
    QTest::newRow("the page moves itself, the fragment asked before asked again")
        << true << QStringList{"load record#/a", "wait ready", "move record#/b", "load record#/a",
                               "call kept",      "wait ready", "at record#/a",   "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    // A page that moves itself while it loads is ready where it went.
    QTest::newRow("the page moves itself while it loads")
        << true << QStringList{"load mover#/a", "call kept", "wait ready", "at mover#/moved", "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    // A page whose script writes its own address as it starts is ready wherever it wrote it,
    // loaded at once or reached by another fragment asked for once the page stands elsewhere (on
    // another query or file): the move then has the engine make the document for the address
    // asked, which is ready as a loaded one, wherever its script writes its address.
    QTest::newRow("the page writes its address")
        << true << QStringList{"load rewriter#/a", "call kept", "wait ready", "wait 200"} << R"(["kept"])"
        << false << 0 << false;
    QTest::newRow("the page writes its address, another fragment asked for")
        << true << QStringList{"load rewriter#/a", "wait ready", "load rewriter#/b",
                               "call kept",        "wait ready", "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    QTest::newRow("the page goes to another file, a fragment of its own asked for")
        << true << QStringList{"load record#/a", "wait ready", "move other",   "at other", "load record#/b",
                               "call kept",      "wait ready", "at record#/b", "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    QTest::newRow("the page goes to another file, a fragment of a page that writes its address")
        << true << QStringList{"load rewriter#/a", "wait ready", "move other", "at other",
                               "load rewriter#/b", "call kept",  "wait ready", "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    // A page that goes to another document by itself once ready (a reload, a link): that document
    // is ready once it says so, as a loaded one, and takes the calls from then on.
    QTest::newRow("the page goes to another file itself")
        << true << QStringList{"load record", "wait ready", "move timer", "wait readies 2",
                               "call kept",   "at timer",   "wait 200"}
        << R"(["kept"])" << false << 0 << false;
    QTest::newRow("the page reloads itself")
        << true
        << QStringList{"load timer", "wait ready", "reload", "wait readies 2", "call kept", "wait 200"}
        << R"(["kept"])" << false << 0 << false;

    // The page's renderer dies: a call after it is dropped with a log line; the next request for
    // the page, or a fragment of it, loads it and its calls run there.
    QTest::newRow("renderer dies once ready")
        << true << QStringList{"load record", "wait ready", "crash",      "call lost",
                               "load record", "call kept",  "wait ready", "wait 200"}
        << R"(["kept"])" << false << 1 << false;
    QTest::newRow("renderer dies while loading")
        << true << QStringList{"load slow", "call lost", "wait address", "crash",
                               "load slow", "call kept", "wait ready",   "wait 200"}
        << R"(["kept"])" << false << 1 << false;
    QTest::newRow("renderer dies once ready, then a fragment")
        << true << QStringList{"load record#/a", "wait ready", "crash",        "load record#/b",
                               "call kept",      "wait ready", "at record#/b", "wait 200"}
        << R"(["kept"])" << false << 0 << false;
}

void TestPageLoads::hold()
{
    QFETCH(bool, shown);
    QFETCH(QStringList, steps);
    QFETCH(QString, calls);
    QFETCH(bool, loading);
    QFETCH(int, drops);
    QFETCH(bool, stray);
    StrayReportLines strayLines;
    WebViewWidget view(400, 300);
    if (shown)
        view.show();
    QSignalSpy finished(&view, &WebViewWidget::sigLoadFinished);
    QSignalSpy readies(&view, &WebViewWidget::sigPageReady);
    const QScopedValueRollback<QSignalSpy *> readiesOfRow(m_readies, &readies);
    QSignalSpy engineFinished(view.view(), &QWebEngineView::loadFinished);
    for (int i = 0; i < drops; ++i)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("dropped"));
    for (const QString &s : qAsConst(steps))
        QVERIFY2(step(view, s), qPrintable(s));
    QTRY_COMPARE_WITH_TIMEOUT(recorded(view), calls, 2 * TestWait);
    QCOMPARE(view.isLoading(), loading);
    // The engine's load ends, each once.
    QCOMPARE(finished.count(), engineFinished.count());
    // Thousands of reports of other loads: logged, in a few lines (the first, the tenth, the
    // hundredth... of each request of the row).
    if (stray)
        QVERIFY2(strayLines.count() >= 1 && strayLines.count() <= 10,
                 qPrintable(QString::number(strayLines.count())));
}

// A view destroyed while its page loads, with a call waiting: the call goes with one log line,
// and a view after it loads the same page and gets its own call.
void TestPageLoads::viewDestroyedWhileLoading()
{
    QPointer<WebViewWidget> view = new WebViewWidget(400, 300);
    view->show();
    view->loadUrl(pageUrl("slow"));
    view->runJavaScript(LobbyPageCalls::getResponse(QStringLiteral("lost")));
    QVERIFY(step(*view, "wait started"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("closed while loading.*1 calls dropped"));
    delete view;

    WebViewWidget next(400, 300);
    next.show();
    next.loadUrl(pageUrl("slow"));
    next.runJavaScript(LobbyPageCalls::getResponse(QStringLiteral("next")));
    QTRY_COMPARE_WITH_TIMEOUT(recorded(next), QStringLiteral(R"(["next"])"), 2 * TestWait);
}

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPageLoads test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pageloads.moc"
