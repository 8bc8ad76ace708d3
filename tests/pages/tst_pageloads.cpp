// The classroom page view's hold of the calls handed to it, walked with the real engine and real
// pages: which document a call belongs to, and when that document takes it.
//
// States of the view (with its last load asked for):
//   N  nothing asked for in the view's page (a new view; a view whose page a class's end replaced)
//   W  a page asked for, its document not ready yet (not begun / the engine started it / the
//      engine reported its address / its document is there but not parsed or without its page
//      object); calls wait
//   R  its document ready: "clientEventMap" there and the document parsed; calls run at once
//   M  its document ready and moving to another fragment asked for; calls wait
//   E  "about:blank" asked for (a close, a class's end)
//   F  the engine failed the load before its document was ready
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
// another fragment asked       | -> W            | no new load, calls kept   | -> M, no engine    | -> M, the last| -> W [blank, then a
//                              |                 | [fragment while loading]  | load [fragment ...]| [two frags]   | fragment]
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
// engine: load end failed      | sigLoadFinished | sigLoadFinished; the doc- | sigLoadFinished    | -             | -
//                              |                 | ument shown at the address|                    |               |
//                              |                 | asked: still W [a frag-   |                    |               |
//                              |                 | ment, another page, ...]; |                    |               |
//                              |                 | else calls dropped, 1     |                    |               |
//                              |                 | line; -> F [load failed]  |                    |               |
// renderer died                | -               | new page, calls dropped,  | new page -> N      | as W          | new page -> N
//                              |                 | 1 line; -> N [renderer    | [renderer dies once|               |
//                              |                 | dies while loading]       | ready, ...]        |               |
// page replaced under the view | -> N            | calls dropped, 1 line;    | -> N [class end,   | as W          | -> N [class end,
//                              |                 | -> N [page replaced ...]  | then a call ...]   |               | then a call ...]
// view destroyed               | -               | calls dropped, 1 line     | -                  | as W          | -
//                              |                 | [viewDestroyedWhile...]   |                    |               |
// document of the last load    | -               | sigPageReady, then the    | -                  | -> R, then the| -
// ready (or moved there)       |                 | calls in order, once -> R |                    | calls         |
// document of an earlier load  | ignored         | ignored [closed while     | ignored            | ignored       | ignored
// ready                        |                 | loading, opened again]    |                    |               |
// a resource that never        | -               | ready at its page object, | stays R; asked     | -             | -
// answers (no load end)        |                 | not a load end [hanging   | again: new document|               |
//                              |                 | picture / script]         | [..., asked again] |               |
//
// Timing: a call handed before the engine starts the load, after its start, its address, its end;
// a page asked for again at once, after 50 ms, once ready. In every row sigLoadFinished comes as
// often as the engine's own loadFinished, no more.
// clang-format on

#include "app/LocalWebApp.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/pages/WebViewWidget.h"
#include "rooms/PageRelease.h"
#include "tests/dispatch/PageScript.h"
#include "tests/dispatch/SilentHost.h"
#include "tests/download/ZipMaker.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QtTest>

#include <signal.h>

namespace {

// A page that keeps the calls it is given; ready as soon as its document is parsed.
QByteArray recordingPage(const QByteArray &more = QByteArray())
{
    return "<!doctype html><html><head><meta charset=\"utf-8\"><script>\n"
           "window.__calls = [];\n"
           "window.clientEventMap = { getResponse: function (text) { window.__calls.push(text); } };\n"
           "</script></head><body>page" +
           more + "</body></html>";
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
};

void TestPageLoads::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
    QDir::setCurrent(m_dir.path());
    QVERIFY(m_silent.listen());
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
    m_archive = m_dir.filePath("app/dist/dist.zip");
    QVERIFY(makeZip(
        m_archive,
        {{"record/index.html", recordingPage()},
         {"other/index.html", recordingPage()},
         {"forger/index.html", forger},
         {"slow/index.html", slow},
         {"plain/index.html", plain},
         {"picture/index.html", recordingPage("<img src=\"" + m_silent.url("p.png").toUtf8() + "\">")},
         {"script/index.html",
          recordingPage("<script async src=\"" + m_silent.url("s.js").toUtf8() + "\"></script>")}}));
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
            return QSignalSpy(engine, &QWebEngineView::loadStarted).wait(10000);
        if (what == "address")
            return QSignalSpy(engine, &QWebEngineView::urlChanged).wait(10000);
        if (what == "end")
            return QSignalSpy(engine, &QWebEngineView::loadFinished).wait(10000);
        if (what == "silent")
            return QTest::qWaitFor([this] { return m_silent.connections() > 0; }, 10000);
        if (what == "ready") {
            // A document that is not there yet takes no question: the view's word first.
            if (view.isLoading() && !QSignalSpy(&view, &WebViewWidget::sigPageReady).wait(10000))
                return false;
            return QTest::qWaitFor([&view] { return recorded(view) != "null"; }, 10000);
        }
        QTest::qWait(what.toInt());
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
            10000);
    } else if (verb == "crash") {
        // The page's renderer dies.
        QSignalSpy died(engine->page(), &QWebEnginePage::renderProcessTerminated);
        const qint64 pid = engine->page()->renderProcessPid();
        if (pid <= 0 || ::kill(pid_t(pid), SIGKILL) != 0)
            return false;
        return died.wait(10000);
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
    // the end; loading: isLoading() at the end; drops: log lines of dropped calls.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<int>("drops");

    // A call to a view that has loaded nothing, then a load and a call: the first has no
    // document, the second runs in the page's, once; one load end.
    for (bool shown : {true, false}) {
        const QString how = shown ? QStringLiteral("shown") : QStringLiteral("hidden");
        QTest::newRow(qPrintable("fresh view, a call, then a load, " + how))
            << shown << QStringList{"call first", "load record", "call second", "wait ready", "wait 200"}
            << R"(["second"])" << false << 1;
        QTest::newRow(qPrintable("fresh view, a load and a call at once, " + how))
            << shown << QStringList{"load record", "call held", "wait ready", "wait 200"} << R"(["held"])"
            << false << 0;
    }
    // The same on a view emptied at a class's end (blank, hidden, its page let go).
    QTest::newRow("class end, then a call and a load")
        << true
        << QStringList{"load record", "wait ready",  "hide",        "load blank", "wait end", "replace",
                       "call first",  "load record", "call second", "wait ready", "wait 200"}
        << R"(["second"])" << false << 1;
    QTest::newRow("emptied, then a call and a load")
        << true << QStringList{"load record", "wait ready",  "load blank", "wait end", "call first",
                               "load record", "call second", "wait ready", "wait 200"}
        << R"(["second"])" << false << 1;

    // A call at each moment of a load: once, in the page's document.
    for (const QString &moment :
         {QStringLiteral("started"), QStringLiteral("address"), QStringLiteral("end")})
        QTest::newRow(qPrintable("call after the engine's " + moment))
            << true << QStringList{"load slow", "wait " + moment, "call held", "wait ready", "wait 200"}
            << R"(["held"])" << false << 0;
    QTest::newRow("call once ready") << true
                                     << QStringList{"load record", "wait ready", "call now", "wait 200"}
                                     << R"(["now"])" << false << 0;

    // A page whose picture or script never answers: ready with its page object, though its load
    // never ends; asked again it loads a new document.
    for (const QString &page : {QStringLiteral("picture"), QStringLiteral("script")}) {
        QTest::newRow(qPrintable("hanging " + page))
            << true << QStringList{"load " + page, "call held", "wait silent", "wait ready", "wait 200"}
            << R"(["held"])" << false << 0;
        QTest::newRow(qPrintable("hanging " + page + ", asked again"))
            << true << QStringList{"load " + page, "call first", "wait silent", "wait ready",
                                   "load " + page, "call again", "wait 500",    "wait ready"}
            << R"(["again"])" << false << 0;
    }

    // Asked twice while the engine loads it: one document, the calls of both asks.
    QTest::newRow("asked twice") << true
                                 << QStringList{"load slow", "call one",   "wait started", "load slow",
                                                "call two",  "wait ready", "wait 200"}
                                 << R"(["one","two"])" << false << 0;
    // Loaded, but without a page object: still waiting; asked again it loads anew.
    QTest::newRow("no page object, asked again")
        << true << QStringList{"load plain", "call lost", "wait end", "wait 200", "load plain"} << "null"
        << true << 1;
    // Another page before the first is ready: the first's calls go; the second's run there.
    QTest::newRow("another page while loading")
        << true << QStringList{"load slow", "call lost",  "wait started", "load record",
                               "call kept", "wait ready", "wait 200"}
        << R"(["kept"])" << false << 1;
    QTest::newRow("another page once ready")
        << true
        << QStringList{"load record", "wait ready", "load other", "call kept", "wait ready", "wait 200"}
        << R"(["kept"])" << false << 0;
    // Closed while loading, opened again: at once, after 50 ms, once ready.
    for (const QString &pause : {QStringLiteral("0"), QStringLiteral("50")}) {
        QTest::newRow(qPrintable("closed while loading, opened again after " + pause + " ms"))
            << true << QStringList{"load slow", "call lost", "load blank", "wait " + pause,
                                   "load slow", "call kept", "wait ready", "wait 200"}
            << R"(["kept"])" << false << 1;
        QTest::newRow(qPrintable("closed and opened again after " + pause + " ms"))
            << true << QStringList{"load record", "wait ready", "load blank", "wait " + pause,
                                   "load record", "call kept",  "wait ready", "wait 200"}
            << R"(["kept"])" << false << 0;
    }
    // Another fragment of the document: no new document; the calls run there once it moved.
    QTest::newRow("fragment of the shown document")
        << true << QStringList{"load record#/a",        "wait ready",  "call first",
                               "load record#/b?type=x", "call second", "wait 200"}
        << R"(["first","second"])" << false << 0;
    QTest::newRow("fragment added to the shown document")
        << true << QStringList{"load record", "wait ready", "load record#/a", "call second", "wait 200"}
        << R"(["second"])" << false << 0;
    QTest::newRow("two fragments") << true
                                   << QStringList{"load record#/a", "wait ready",     "load record#/b",
                                                  "call one",       "load record#/c", "call two",
                                                  "wait 200"}
                                   << R"(["one","two"])" << false << 0;
    QTest::newRow("fragment while loading")
        << true << QStringList{"load slow#/a", "call one",   "wait started", "load slow#/b",
                               "call two",     "wait ready", "wait 200"}
        << R"(["one","two"])" << false << 0;
    QTest::newRow("blank, then a fragment")
        << true << QStringList{"load record#/a", "wait ready", "load blank", "load record#/b",
                               "call kept",      "wait ready", "wait 200"}
        << R"(["kept"])" << false << 0;
    // The load fails (the page missing, nothing to restore it from): the calls go; asked again
    // once the page is back, it loads.
    QTest::newRow("load failed") << true << QStringList{"remove record", "load record", "call lost",
                                                        "wait end",      "wait 200",    "call late"}
                                 << "null" << false << 2;
    QTest::newRow("load failed, asked again")
        << true << QStringList{"remove record", "load record", "wait end",   "restore",
                               "load record",   "call kept",   "wait ready", "wait 200"}
        << R"(["kept"])" << false << 0;
    // The page replaced under the view while it loads (a class's end), at each moment; a page
    // that has shown nothing is not let go.
    for (const QString &moment : {QStringLiteral("0"), QStringLiteral("started"), QStringLiteral("address")})
        QTest::newRow(qPrintable("page replaced while loading, " + moment))
            << true << QStringList{"load record", "wait ready",  "load slow", "call lost",  "wait " + moment,
                                   "replace",     "load record", "call kept", "wait ready", "wait 200"}
            << R"(["kept"])" << false << 1;

    // A fragment asked for once the document of the load is there, not yet ready: it moves
    // there and takes the calls of both asks.
    QTest::newRow("fragment once its document is there")
        << true << QStringList{"load slow#/a", "call one",   "wait address", "load slow#/b",
                               "call two",     "wait ready", "at slow#/b",   "wait 200"}
        << R"(["one","two"])" << false << 0;
    // A page, another, then the first again before the other is there (the engine cuts the
    // other's load short; with a fragment it moves the first page's document, which the engine
    // still shows, and reports the other's load as failed): the calls of the last ask run once.
    for (const QString &moment :
         {QStringLiteral("0"), QStringLiteral("started"), QStringLiteral("address")}) {
        QTest::newRow(qPrintable("a page, another, the first again, " + moment))
            << true << QStringList{"load record", "wait ready", "load slow",  "call lost", "wait " + moment,
                                   "load record", "call kept",  "wait ready", "at record", "wait 200"}
            << R"(["kept"])" << false << 1;
        QTest::newRow(qPrintable("a loading page, another, the first again, " + moment))
            << true << QStringList{"load slow", "call lost", "wait " + moment, "load record", "call lost2",
                                   "load slow", "call kept", "wait ready",     "at slow",     "wait 200"}
            << R"(["kept"])" << false << 2;
        QTest::newRow(qPrintable("a fragment, another page, another fragment, " + moment))
            << true
            << QStringList{"load record#/a", "wait ready", "load slow",  "call lost",    "wait " + moment,
                           "load record#/b", "call kept",  "wait ready", "at record#/b", "wait 200"}
            << R"(["kept"])" << false << 1;
    }
    // A page that posts forged reports for the next loads stays shown while another page loads:
    // the calls wait for that page's own document and run there.
    QTest::newRow("forged reports while another page loads")
        << true << QStringList{"load forger", "wait ready", "wait 100", "load slow",
                               "call kept",   "wait ready", "at slow",  "wait 200"}
        << R"(["kept"])" << false << 0;
    // The page's renderer dies: a call after it is dropped with a log line; the next request for
    // the page, or a fragment of it, loads it and its calls run there.
    QTest::newRow("renderer dies once ready")
        << true << QStringList{"load record", "wait ready", "crash",      "call lost",
                               "load record", "call kept",  "wait ready", "wait 200"}
        << R"(["kept"])" << false << 1;
    QTest::newRow("renderer dies while loading")
        << true << QStringList{"load slow", "call lost", "wait address", "crash",
                               "load slow", "call kept", "wait ready",   "wait 200"}
        << R"(["kept"])" << false << 1;
    QTest::newRow("renderer dies once ready, then a fragment")
        << true << QStringList{"load record#/a", "wait ready", "crash",        "load record#/b",
                               "call kept",      "wait ready", "at record#/b", "wait 200"}
        << R"(["kept"])" << false << 0;
}

void TestPageLoads::hold()
{
    QFETCH(bool, shown);
    QFETCH(QStringList, steps);
    QFETCH(QString, calls);
    QFETCH(bool, loading);
    QFETCH(int, drops);
    WebViewWidget view(400, 300);
    if (shown)
        view.show();
    QSignalSpy finished(&view, &WebViewWidget::sigLoadFinished);
    QSignalSpy engineFinished(view.view(), &QWebEngineView::loadFinished);
    for (int i = 0; i < drops; ++i)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("dropped"));
    for (const QString &s : qAsConst(steps))
        QVERIFY2(step(view, s), qPrintable(s));
    QTRY_COMPARE_WITH_TIMEOUT(recorded(view), calls, 10000);
    QCOMPARE(view.isLoading(), loading);
    // The engine's load ends, each once.
    QCOMPARE(finished.count(), engineFinished.count());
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
    QTRY_COMPARE_WITH_TIMEOUT(recorded(next), QStringLiteral(R"(["next"])"), 10000);
}

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPageLoads test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pageloads.moc"
