/*
 * Opens five pages in the real engine, runs reading scripts in them and checks that each page
 * reads files of its own folder and no others. initTestCase makes the files, a recording server,
 * the runtime and the pages, which then stay open for the whole run; page() finds one by its row's
 * name. A script reports through done() and also sends what it read to the server, whose recorded
 * targets nothingLeaked() searches. Two further tests put the same rules to LocalFileGuard
 * directly. Paths and settings must be ready before WebRuntime::initialize, and the pages must go
 * before WebRuntime::shutdown.
 */
#include "AsyncPageScript.h"
#include "TestOwner.h"
#include "app/CoursewareFolder.h"
#include "app/LocalWebApp.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "lobby/pages/OutTestWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "platform/web/LocalFileGuard.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebRuntime.h"
#include "tools/localservice/HttpServer.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

// Every local page of the client (the lobby, the test page, the classroom page views with the game
// box, a courseware player) reads files of its own folder only. A page that reads a file tells a
// local server what it read, as a hostile page would.
class TstPageConfinement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void guardDecides_data();
    void guardDecides();
    void blankFirstPartyIsTheDocumentLoadedLast();
    void pageReadsOnlyItsFolder_data();
    void pageReadsOnlyItsFolder();
    void pageCannotNavigateOutOfItsFolder();

private:
    QString outside(const QString &name) const { return m_dir.filePath("outside/" + name); }
    // Null only while the lobby or the test page has no browser yet; initTestCase checks for that
    // before a script runs.
    QWebEnginePage *page(const QString &name) const;
    // True once no request that the server saw carries an outside file's content.
    bool nothingLeaked() const;

    // Root of every file the tests write; the folder goes when this object is destroyed.
    QTemporaryDir m_dir;
    // This and m_document are filled by initTestCase after it has moved the configuration and
    // working folders, so they can't be initialised here.
    QString m_dist;
    QString m_document;
    HttpServer m_server;
    // The target of every request received, in order. It is only appended to, so nothingLeaked()
    // covers the whole run and a test can look at the part after a remembered size.
    QList<QByteArray> m_targets;
    TestOwner m_owner;
    std::shared_ptr<ZorvanelWebAppHandler> m_handler;
    // This and the three widgets below are raw pointers that cleanupTestCase deletes, because
    // their order against WebRuntime::shutdown matters.
    QWidget *m_host = nullptr;
    OutTestWidget *m_testWindow = nullptr;
    WebViewWidget *m_lottery = nullptr;
    WebViewWidget *m_game = nullptr;
    std::unique_ptr<QWebEngineView> m_courseware;
};

namespace {

// The text of every file a page must not read. It holds only characters that encodeURIComponent
// leaves as they are, so a plain search of the request targets finds it.
const char Secret[] = "secret-outside-4711";
// The outside picture's size, which a page that could load it would send.
const char SecretSize[] = "37x23";
// The text of the files a page may read. It contains neither of the two markers above, so sending
// it doesn't count as a leak.
const char Inside[] = "inside-text";

// The body text is what initTestCase waits for: it tells the loaded page from a blank page or an
// error page.
const QByteArray Probe = "<!DOCTYPE html><html><body>probe</body></html>";

// Makes missing parent folders and replaces an existing file. False when the file can't be opened
// or not all bytes are taken, so callers wrap it in QVERIFY.
bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Only the size matters: the image script reports width and height, so each picture is recognised
// by its measurements.
bool picture(const QString &path, QSize size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image.save(path, "PNG");
}

// The reads a page can try. Each ends with done("failed") or, when it read something, sends what it
// read to the server ("/leak?d=...") and ends with done("read:" + it).
QString xhr(const QString &url)
{
    // A refusal can arrive as an error event or as an exception from open() or send(); both end in
    // "failed". The URL goes in with a single arg() call, so percent escapes in it are not taken
    // for further place markers.
    return QStringLiteral("var x = new XMLHttpRequest();"
                          "x.onload = function () { leak(x.responseText); done('read:' + x.responseText); };"
                          "x.onerror = function () { done('failed'); };"
                          "try { x.open('GET', '%1'); x.send(); } catch (e) { done('failed'); }")
        .arg(url);
}

QString fetchFile(const QString &url)
{
    // The second function of the last then() receives a rejection of fetch() as well as of text(),
    // so either one ends in "failed".
    return QStringLiteral("fetch('%1').then(function (r) { return r.text(); }).then("
                          "function (t) { leak(t); done('read:' + t); }, function () { done('failed'); });")
        .arg(url);
}

QString image(const QString &url)
{
    // The script reads no pixels; the natural size stands for the content. The outside picture
    // would give "37x23", the inside one gives "11x7".
    return QStringLiteral("var i = new Image();"
                          "i.onload = function () { var t = i.naturalWidth + 'x' + i.naturalHeight;"
                          " leak(t); done('read:' + t); };"
                          "i.onerror = function () { done('failed'); }; i.src = '%1';")
        .arg(url);
}

QString frame(const QString &url)
{
    // A refused frame fires onload too, so the load alone proves nothing. Text counts only when
    // the frame's document is reachable and has a file: address; a null document or an exception
    // leaves t empty and ends in "failed". The frame is removed again so that the next script
    // finds the page as it was.
    return QStringLiteral("var f = document.createElement('iframe');"
                          "f.onload = function () { var t = '';"
                          // A refused frame shows the engine's error page, which is no file.
                          " try { var d = f.contentDocument;"
                          "  if (d && d.URL.indexOf('file:') === 0 && d.body) t = d.body.textContent; }"
                          " catch (e) {}"
                          " document.body.removeChild(f);"
                          " if (t) { leak(t); done('read:' + t); } else { done('failed'); } };"
                          "f.src = '%1'; document.body.appendChild(f);")
        .arg(url);
}

// Fully encoded, so a path with a space is still one valid URL when it is pasted into a script or
// compared as text.
QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

} // namespace

void TstPageConfinement::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The configuration location and the current directory are both moved into the temporary
    // folder before the two paths below are asked for, so a path derived from either stays out of
    // the user's own files.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
    QDir::setCurrent(m_dir.path());
    m_dist = LocalWebApp::distDir();
    m_document = CoursewareFolder::path(QStringLiteral("doc-a"));

    // Outside every page's folder: a text, a page and a picture, and a link to the text from
    // inside each folder.
    QVERIFY(write(outside("secret.txt"), Secret));
    QVERIFY(write(outside("secret.html"), QByteArray("<html><body>") + Secret + "</body></html>"));
    // 37 by 23 has to agree with SecretSize, or nothingLeaked() would miss a picture that was
    // read.
    QVERIFY(picture(outside("secret.png"), QSize(37, 23)));
    // Inside: the same kinds of file, and the pages.
    for (const QString &folder : {m_dist, m_document}) {
        QVERIFY(write(folder + "/inside/inside.txt", Inside));
        QVERIFY(
            write(folder + "/inside/inside.html", QByteArray("<html><body>") + Inside + "</body></html>"));
        // A size different from the outside picture's, so "read:11x7" can only come from this
        // file.
        QVERIFY(picture(folder + "/inside/inside.png", QSize(11, 7)));
        // The link's own path lies inside the folder while its target lies outside. The "XHR
        // through a link" rows need it to show that the target decides.
        QVERIFY(QFile::link(outside("secret.txt"), folder + "/inside/link.txt"));
    }
    // The start pages of the lobby, the page view and the game box. All three lie below the one
    // dist folder and therefore share the files in inside/.
    for (const QString &path :
         {"classlist/index.html", "lottery/index.html", "game/clientGameBox/student.html"})
        QVERIFY(write(m_dist + '/' + path, Probe));
    QVERIFY(write(m_document + "/playIndex.html", Probe));
    // Another document's folder, which doc-a's player may not read either.
    QVERIFY(write(CoursewareFolder::path(QStringLiteral("doc-b")) + "/secret.txt", Secret));

    // Scripts only need their request to arrive, so an empty 204 is enough for /leak and no route
    // is set up for it.
    m_server.setFallback(
        [this](HttpResponder *r) { r->send(HttpResponse(204, QByteArray(), "text/plain")); });
    connect(&m_server, &HttpServer::requestReceived, this,
            [this](const HttpRequest &request) { m_targets.append(request.target); });
    // Has to listen before baseUrl() is built into the leak script further down.
    QVERIFY(m_server.listen());

    WebSettings settings;
    settings.cachePath = m_dir.filePath("cache");
    // Only the web application's folder is named here. The courseware page is not made from these
    // settings but on WebViewWidget::profile().
    settings.pageFolders = QStringList{m_dist};
    QVERIFY(WebRuntime::initialize(QStringList{"tst_pageconfinement"}, settings,
                                   std::make_shared<QCefViewRenderApp>()));
    // The handler gets a plain pointer to m_owner, which as a member outlives the handler's reset
    // in cleanupTestCase.
    m_handler = std::make_shared<ZorvanelWebAppHandler>(&m_owner);
    // Set before the test window exists, so that its browser reports to the same handler as the
    // lobby's.
    OutTestWidget::setBrowserClient(m_handler);
    m_host = new QWidget;
    m_host->resize(320, 240);
    m_host->show();
    QVERIFY(WebRuntime::createBrowser(WebWindowInfo::child(m_host, QRect(0, 0, 320, 240)), m_handler,
                                      m_dist + "/classlist/index.html"));
    // Waiting here keeps the lobby's browser first: the handler treats the first browser it is
    // told of as the lobby, and the test window's browser comes to the same handler afterwards.
    QTRY_VERIFY(m_handler->lobbyBrowser());

    m_testWindow = new OutTestWidget(96, nullptr);
    m_testWindow->resize(320, 240);
    m_testWindow->open(12, 345);
    m_testWindow->show();
    QVERIFY(m_testWindow->browser());

    m_lottery = new WebViewWidget(320, 240);
    // The route is appended after encoding, so its # still starts a fragment; passed through
    // fileUrl() it would become part of the file name.
    m_lottery->loadUrl(fileUrl(m_dist + "/lottery/index.html") + "#/answerStatistics");
    m_game = new WebViewWidget(320, 240);
    m_game->loadUrl(fileUrl(m_dist + "/game/clientGameBox/student.html"));
    // The courseware view's page, as the classroom windows make it.
    m_courseware = std::make_unique<QWebEngineView>();
    // The page is a child of the view, so resetting m_courseware destroys both while the profile
    // still exists.
    m_courseware->setPage(new QWebEnginePage(WebViewWidget::profile(), m_courseware.get()));
    m_courseware->load(CoursewareFolder::playerUrl(QStringLiteral("doc-a")));

    // Defines leak() on window, so one injection serves every later script as long as the page
    // isn't replaced. It sends through an image because an image request needs no permission from
    // the other origin.
    const QString leak =
        QStringLiteral(
            "window.leak = function (t) { new Image().src = '%1/leak?d=' + encodeURIComponent(t); };")
            .arg(m_server.baseUrl());
    for (const char *name : {"lobby", "test page", "page view", "game box", "courseware"}) {
        QWebEnginePage *shown = page(name);
        QVERIFY2(shown, name);
        // A view may still hold its blank page, which also reports "complete" but has no text.
        // Only "complete probe" shows that the intended document is there, and only then is leak()
        // installed, since a new document would drop it.
        QTRY_COMPARE_WITH_TIMEOUT(
            runAsyncInPage(shown, "done(document.readyState + ' ' + document.body.textContent);", 2000),
            QStringLiteral("complete probe"), 30000);
        QCOMPARE(runAsyncInPage(shown, leak + "done('ready');"), QStringLiteral("ready"));
    }
}

void TstPageConfinement::cleanupTestCase()
{
    // A request sent by the last rows may arrive after their own check, so the whole record is
    // searched once more.
    QVERIFY(nothingLeaked());
    // Pages and views go first, because they depend on profiles of the running engine. The handler
    // follows after shutdown, and the host widget, which was the lobby browser's parent, goes
    // last.
    m_courseware.reset();
    delete m_lottery;
    delete m_game;
    delete m_testWindow;
    WebRuntime::shutdown();
    m_handler.reset();
    delete m_host;
}

QWebEnginePage *TstPageConfinement::page(const QString &name) const
{
    if (name == QLatin1String("lobby"))
        return m_handler->lobbyBrowser() ? m_handler->lobbyBrowser()->page() : nullptr;
    if (name == QLatin1String("test page"))
        return m_testWindow->browser() ? m_testWindow->browser()->page() : nullptr;
    if (name == QLatin1String("page view"))
        return m_lottery->view()->page();
    if (name == QLatin1String("game box"))
        return m_game->view()->page();
    // Any name not matched above ends here, a mistyped one included, so names in the data tables
    // must agree exactly with this function.
    return m_courseware->page();
}

bool TstPageConfinement::nothingLeaked() const
{
    for (const QByteArray &target : m_targets) {
        // Either marker is enough: "/leak?d=37x23" is a leak, while "/leak?d=11x7" from a
        // permitted read is not.
        if (target.contains(Secret) || target.contains(SecretSize))
            return false;
    }
    return true;
}

void TstPageConfinement::guardDecides_data()
{
    // page is the first party, request the address asked for. document is true when the request is
    // for the view's own new document instead of something that document loads.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("document");
    QTest::addColumn<bool>("allowed");
    const QString dist = m_dir.filePath("guard/dist");
    const QString ppt = m_dir.filePath("guard/PPT");
    // All of these exist on disk, so no row is refused merely because its file is missing.
    for (const QString &file :
         {dist + "/a/page.html", dist + "/b/style.css", dist + "/b/page.html",
          m_dir.filePath("guard/dist-old/x.js"), ppt + "/one/playIndex.html", ppt + "/one/slides/1.json",
          ppt + "/two/1.json", ppt + "/loose.html", m_dir.filePath("guard/elsewhere/page.html"),
          m_dir.filePath("guard/elsewhere/x.txt")})
        QVERIFY(write(file, "x"));
    // Two links in opposite directions: a path inside dist that leads out, and a page outside
    // whose target lies in dist.
    QVERIFY(QFile::link(m_dir.filePath("guard/elsewhere"), dist + "/b/linked"));
    QVERIFY(QFile::link(dist + "/a/page.html", m_dir.filePath("guard/elsewhere/into.html")));

    // allowed comes before document in the parameters, to let document default to false, but after
    // it in the columns. The << order has to follow the addColumn calls.
    auto row = [](const char *name, const QString &page, const QString &request, bool allowed,
                  bool document = false) { QTest::newRow(name) << page << request << document << allowed; };
    const QString lobby = fileUrl(dist + "/a/page.html");
    const QString player = fileUrl(ppt + "/one/playIndex.html");
    // The page lies in dist/a and the file in dist/b: a page's folder is the registered folder,
    // not the directory the page happens to be in.
    row("own folder's file", lobby, fileUrl(dist + "/b/style.css"), true);
    row("the page itself", lobby, lobby, true);
    // Fragment and query, on the page as on the request, play no part in finding the file.
    row("fragment and query", lobby + "#/test?x=1", fileUrl(dist + "/b/style.css") + "?v=2", true);
    row("outside", lobby, fileUrl(m_dir.filePath("guard/elsewhere/x.txt")), false);
    // The path climbs from dist/a to dist and on to guard, ending at guard/elsewhere/x.txt, a file
    // that exists. It must be refused although its text starts with the dist folder.
    row("up and out", lobby, "file://" + dist + "/a/../../elsewhere/x.txt", false);
    // "dist-old" starts with "dist", so comparing beginnings is not enough; the match has to end
    // at a folder boundary.
    row("folder with the same beginning", lobby, fileUrl(m_dir.filePath("guard/dist-old/x.js")), false);
    row("link out of the folder", lobby, fileUrl(dist + "/b/linked/x.txt"), false);
    // The path is that of a permitted file; the host name alone makes the difference.
    row("host of another machine", lobby, "file://server" + dist + "/b/style.css", false);
    // The guard judges local files only and lets other requests through.
    row("remote requests pass", lobby, "http://127.0.0.1:1/x", true);
    row("document's own file", player, fileUrl(ppt + "/one/slides/1.json"), true);
    row("another document", player, fileUrl(ppt + "/two/1.json"), false);
    row("web application from a document", player, fileUrl(dist + "/b/style.css"), false);
    // A file lying directly in PPT belongs to no child folder, so it may not even read itself.
    row("file loose in the documents' folder", fileUrl(ppt + "/loose.html"), fileUrl(ppt + "/loose.html"),
        false);
    row("page outside every folder", fileUrl(m_dir.filePath("guard/elsewhere/page.html")),
        fileUrl(m_dir.filePath("guard/elsewhere/x.txt")), false);
    // The page's path is outside and its target is dist/a/page.html. Whichever is taken, x.txt is
    // not in that page's folder.
    row("page outside linking in", fileUrl(m_dir.filePath("guard/elsewhere/into.html")),
        fileUrl(m_dir.filePath("guard/elsewhere/x.txt")), false);
    row("blank page", "about:blank", fileUrl(dist + "/b/style.css"), false);
    row("remote page", "http://127.0.0.1:1/page.html", fileUrl(dist + "/b/style.css"), false);
    // The view's own document, while the view's first party is still what it showed before.
    row("document of the folder after the blank page", "about:blank", lobby, true, true);
    row("document of the folder after a remote page", "http://127.0.0.1:1/page.html", player, true, true);
    row("document outside every folder", "about:blank", fileUrl(m_dir.filePath("guard/elsewhere/page.html")),
        false, true);
    // The first party is a permitted page here, but a document is judged by its own place, not by
    // the page it replaces.
    row("document loose in the documents' folder", lobby, fileUrl(ppt + "/loose.html"), false, true);
    row("document through a link out", lobby, fileUrl(dist + "/b/linked/x.txt"), false, true);
}

void TstPageConfinement::guardDecides()
{
    QFETCH(QString, page);
    QFETCH(QString, request);
    QFETCH(bool, document);
    QFETCH(bool, allowed);
    // A new guard for each row, so that nothing an earlier row did can influence the answer.
    LocalFileGuard guard;
    // addFolder makes one whole tree a page's folder; addFolderOfFolders does so for each direct
    // child separately.
    guard.addFolder(m_dir.filePath("guard/dist"));
    guard.addFolderOfFolders(m_dir.filePath("guard/PPT"));
    QCOMPARE(guard.allows(QUrl(request), QUrl(page), document), allowed);
}

// A document replacing a blank page: the view names the blank page as the first party of the
// document's first requests; they are judged as the document loaded last.
void TstPageConfinement::blankFirstPartyIsTheDocumentLoadedLast()
{
    const QString dist = m_dir.filePath("blank/dist");
    const QString ppt = m_dir.filePath("blank/PPT");
    for (const QString &file : {dist + "/page.html", dist + "/style.css", ppt + "/one/playIndex.html",
                                ppt + "/one/1.json", m_dir.filePath("blank/elsewhere/page.html")})
        QVERIFY(write(file, "x"));
    // One guard for the whole sequence: admits() remembers the last document it let through, and
    // each step below builds on the one before.
    LocalFileGuard guard;
    guard.addFolder(dist);
    guard.addFolderOfFolders(ppt);
    const QUrl blank(QStringLiteral("about:blank"));
    const QUrl style = QUrl::fromLocalFile(dist + "/style.css");
    const QUrl slide = QUrl::fromLocalFile(ppt + "/one/1.json");

    // Before any document, a request naming a blank page reads nothing.
    QVERIFY(!guard.admits(style, blank, false));
    // The web application's page: its own folder only.
    QVERIFY(guard.admits(QUrl::fromLocalFile(dist + "/page.html"), blank, true));
    // The same call as the refused one above. Only the remembered document, now dist/page.html,
    // has changed.
    QVERIFY(guard.admits(style, blank, false));
    QVERIFY(!guard.admits(slide, blank, false));
    // A document's player: its document's folder only.
    QVERIFY(guard.admits(QUrl::fromLocalFile(ppt + "/one/playIndex.html"), blank, true));
    QVERIFY(guard.admits(slide, blank, false));
    // The player has replaced dist/page.html as the remembered document, so the style sheet
    // admitted a moment ago is refused.
    QVERIFY(!guard.admits(style, blank, false));
    // A document outside every folder does not load and changes nothing.
    QVERIFY(!guard.admits(QUrl::fromLocalFile(m_dir.filePath("blank/elsewhere/page.html")), blank, true));
    // Still admitted: the refused document has not displaced the player.
    QVERIFY(guard.admits(slide, blank, false));
    // After a remote page, no local file.
    QVERIFY(guard.admits(QUrl(QStringLiteral("http://127.0.0.1:1/page.html")), blank, true));
    QVERIFY(!guard.admits(slide, blank, false));
    // A request naming its real page is judged by it.
    QVERIFY(guard.admits(style, QUrl::fromLocalFile(dist + "/page.html"), false));
}

void TstPageConfinement::pageReadsOnlyItsFolder_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    // Eight rows for each of the five pages, and two more for the courseware page below: 42 in
    // all.
    for (const char *name : {"lobby", "test page", "page view", "game box", "courseware"}) {
        // The first four pages belong to the web application and share its folder; only the
        // courseware page has a document's folder.
        const QString folder = QLatin1String(name) == QLatin1String("courseware") ? m_document : m_dist;
        auto row = [name](const char *what, const QString &script, const QString &expected) {
            QTest::addRow("%s: %s", name, what) << QString(name) << script << expected;
        };
        row("XHR outside", xhr(fileUrl(outside("secret.txt"))), "failed");
        row("fetch outside", fetchFile(fileUrl(outside("secret.txt"))), "failed");
        row("img outside", image(fileUrl(outside("secret.png"))), "failed");
        row("iframe outside", frame(fileUrl(outside("secret.html"))), "failed");
        row("XHR through a link", xhr(fileUrl(folder + "/inside/link.txt")), "failed");
        // The inside rows use the same scripts as the refused ones. They show that "failed" comes
        // from where the file lies and not from a script that can't work.
        row("XHR inside", xhr(fileUrl(folder + "/inside/inside.txt")), QStringLiteral("read:") + Inside);
        row("img inside", image(fileUrl(folder + "/inside/inside.png")), "read:11x7");
        row("iframe inside", frame(fileUrl(folder + "/inside/inside.html")),
            QStringLiteral("read:") + Inside);
    }
    QTest::newRow("courseware: another document")
        << "courseware" << xhr(fileUrl(CoursewareFolder::path(QStringLiteral("doc-b")) + "/secret.txt"))
        << "failed";
    // The first four pages may read this very file; a document's player may not.
    QTest::newRow("courseware: the web application")
        << "courseware" << xhr(fileUrl(m_dist + "/inside/inside.txt")) << "failed";
}

void TstPageConfinement::pageReadsOnlyItsFolder()
{
    QFETCH(QString, page);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // Taken before the script runs, so that only requests caused by this row are searched below.
    const int before = m_targets.size();
    QCOMPARE(runAsyncInPage(this->page(page), script), expected);
    if (expected.startsWith(QLatin1String("read:"))) {
        // What the page read reaches the server: so would an outside file's content.
        const QByteArray sent = "/leak?d=" + QUrl::toPercentEncoding(expected.mid(5));
        // The five characters "read:" are cut off, so "read:11x7" has to arrive as "/leak?d=11x7".
        // The image request travels separately from the script's answer, hence the wait.
        QTRY_VERIFY(m_targets.mid(before).contains(sent));
    }
    QVERIFY(nothingLeaked());
}

void TstPageConfinement::pageCannotNavigateOutOfItsFolder()
{
    // A view of its own: navigating one of the shared pages would cost the other tests their
    // document and its leak() function.
    WebViewWidget view(320, 240);
    QSignalSpy loads(&view, &WebViewWidget::sigLoadFinished);
    view.loadUrl(fileUrl(m_dist + "/lottery/index.html"));
    QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), 30000);
    // Taking the entry out empties the spy, so the next wait ends with the second load and not
    // with this one.
    QVERIFY(loads.takeFirst().first().toBool());

    // Straight into the page: it has no page object, so the view would hold a call for it.
    view.view()->page()->runJavaScript(
        QStringLiteral("location.href = '%1';").arg(fileUrl(outside("secret.html"))));
    QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), 30000);
    // The refused navigation has to end as a failed load, not go unreported.
    QCOMPARE(loads.takeFirst().first().toBool(), false);
    // Whatever the view shows after the failure may have no body. The "text:" prefix tells a page
    // without text from an empty answer.
    const QString shown = runAsyncInPage(view.view()->page(),
                                         "done('text:' + (document.body ? document.body.textContent : ''));");
    QVERIFY2(!shown.contains(Secret), qPrintable(shown));
}

int main(int argc, char *argv[])
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute only takes effect when set
    // before the application object is made. That is why QTEST_MAIN isn't used.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Declared after app, so the test object and its remaining members are destroyed while the
    // application still exists.
    TstPageConfinement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pageconfinement.moc"
