/*
 * Runs matching scripts in two pages of one process, the lobby's and one of a separate profile,
 * and checks that local files, answers from another origin and the camera are open to the first
 * and closed to the second. initTestCase starts two servers, the runtime and both pages; each
 * script hands its answer to done(), and runAsyncInPage returns it. Lobby rows demand one exact
 * answer, while rows for the other page demand any answer but the successful one. The engine flags
 * have to be in the environment before WebRuntime::initialize.
 */
#include "AsyncPageScript.h"
#include "TestOwner.h"

#include "lobby/QCefViewRenderApp.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebRuntime.h"
#include "tools/localservice/HttpServer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtTest>

#include <memory>

// The lobby's browser switches loosen the lobby's own pages only. A page of another profile, as
// the classroom's games and courseware are, keeps the engine's web security and asks its own
// permission handler for the camera.
class TstPageIsolation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void engineFlagsHoldNoPageSwitch();
    void lobbyPageKeepsWhatTheWebAppNeeds_data();
    void lobbyPageKeepsWhatTheWebAppNeeds();
    void otherProfilePageStaysConfined_data();
    void otherProfilePageStaysConfined();

private:
    QTemporaryDir m_dir;
    HttpServer m_origin; // the remote page's own origin
    HttpServer m_other;  // another origin that sends no CORS headers
    // Its loadEnds list is how initTestCase learns that the lobby page has loaded.
    TestOwner m_owner;
    std::shared_ptr<ZorvanelWebAppHandler> m_handler;
    QWidget *m_host = nullptr;
    // Declared before the page that uses it, so implicit destruction would also remove the page
    // first.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEnginePage> m_remotePage;
};

void TstPageIsolation::initTestCase()
{
    QVERIFY(m_dir.isValid());
    auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write("lobby.html", "<!DOCTYPE html><html><body>lobby</body></html>"));
    // Lies beside lobby.html in the folder named in pageFolders, so the lobby page is entitled to
    // it.
    QVERIFY(write("secret.txt", "local secret"));

    const QByteArray page = "<!DOCTYPE html><html><body>remote</body></html>";
    m_origin.route("GET", "/page.html",
                   [page](HttpResponder *r) { r->send(HttpResponse(200, page, "text/html")); });
    m_other.route("", "/data",
                  [](HttpResponder *r) { r->send(HttpResponse(200, "cross data", "text/plain")); });
    // The two servers listen on different ports. A port is part of an origin, so they are separate
    // origins even on one host.
    QVERIFY(m_origin.listen());
    QVERIFY(m_other.listen());

    // Cameras come from the engine's fake device here, so the permission alone decides.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Added to whatever flags are already set, and done before the runtime starts, since the
    // engine reads the variable at start-up.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + " --use-fake-device-for-media-stream");

    WebSettings settings;
    settings.cachePath = m_dir.filePath(QStringLiteral("cache"));
    settings.pageFolders = QStringList{m_dir.path()};
    QVERIFY(WebRuntime::initialize(QStringList{QStringLiteral("tst_pageisolation")}, settings,
                                   std::make_shared<QCefViewRenderApp>()));

    m_handler = std::make_shared<ZorvanelWebAppHandler>(&m_owner);
    m_host = new QWidget;
    m_host->resize(320, 240);
    m_host->show();
    QVERIFY(WebRuntime::createBrowser(WebWindowInfo::child(m_host, QRect(0, 0, 320, 240)), m_handler,
                                      m_dir.filePath(QStringLiteral("lobby.html"))));
    // The lobby's scripts need the loaded document, so wait until the handler has reported a load
    // end to the owner.
    QTRY_VERIFY_WITH_TIMEOUT(!m_owner.loadEnds.isEmpty(), 30000);

    // A page of its own profile, loaded from a remote origin; its permission handler is the
    // engine's default, which grants nothing.
    m_profile = std::make_unique<QWebEngineProfile>(QStringLiteral("isolation-other"));
    m_remotePage = std::make_unique<QWebEnginePage>(m_profile.get());
    // Watches from before load() is called, so the signal can't be missed.
    QSignalSpy loaded(m_remotePage.get(), &QWebEnginePage::loadFinished);
    m_remotePage->load(QUrl(m_origin.baseUrl() + "/page.html"));
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
    // Must have succeeded: on an error page the scripts would fail for other reasons, and the
    // confinement rows would pass without testing anything.
    QVERIFY(loaded.first().first().toBool());
}

void TstPageIsolation::cleanupTestCase()
{
    // A page has to be gone before its profile, and both before the engine shuts down.
    m_remotePage.reset();
    m_profile.reset();
    WebRuntime::shutdown();
    m_handler.reset();
    delete m_host;
}

namespace {

QString fetchText(const QString &url)
{
    // A refusal shows up as an error event or as an exception from send(); both give "refused".
    return QStringLiteral("var x = new XMLHttpRequest(); x.open('GET', '%1');"
                          "x.onload = function () { done('read: ' + x.responseText); };"
                          "x.onerror = function () { done('refused'); };"
                          "try { x.send(); } catch (e) { done('refused'); }")
        .arg(url);
}

// The "token" header is not one that CORS permits without asking, so under ordinary web security a
// cross-origin call would first need the server's consent. Reading the answer shows that the lobby
// page is exempt.
QString postText(const QString &url)
{
    // The lobby page's own kind of call: a form POST with the "token" header.
    return QStringLiteral("var x = new XMLHttpRequest(); x.open('POST', '%1');"
                          "x.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');"
                          "x.setRequestHeader('token', 't');"
                          "x.onload = function () { done('read: ' + x.responseText); };"
                          "x.onerror = function () { done('refused'); }; x.send('a=1');")
        .arg(url);
}

// Stops the tracks at once, so the device is released for the next request. When nobody answers
// the permission request, neither function runs and done() is not called.
QString camera()
{
    return QStringLiteral(
        "navigator.mediaDevices.getUserMedia({video: true}).then("
        "function (s) { s.getTracks().forEach(function (t) { t.stop(); }); done('granted'); },"
        "function (e) { done('refused ' + e.name); });");
}

} // namespace

void TstPageIsolation::engineFlagsHoldNoPageSwitch()
{
    // Both places are searched, the environment variable and the runtime's own list. The names are
    // given without dashes or values, so "renderer-process-limit" also matches a switch that ends
    // in "=1".
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char *loosening : {"disable-web-security", "allow-file-access-from-files",
                                  "use-fake-ui-for-media-stream", "renderer-process-limit"}) {
        QVERIFY2(!flags.contains(loosening), loosening);
        QVERIFY2(!WebRuntime::chromiumFlags().join(' ').contains(QLatin1String(loosening)), loosening);
    }
    // The lobby's own browsers still get them.
    QVERIFY(WebRuntime::autoGrantMedia());
}

void TstPageIsolation::lobbyPageKeepsWhatTheWebAppNeeds_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local file") << fetchText(QUrl::fromLocalFile(m_dir.filePath("secret.txt")).toString())
                                << "read: local secret";
    // The server sends no CORS headers, so this answer is readable only with web security off for
    // the page.
    QTest::newRow("service API") << postText(m_other.baseUrl() + "/data") << "read: cross data";
    QTest::newRow("camera") << camera() << "granted";
}

void TstPageIsolation::lobbyPageKeepsWhatTheWebAppNeeds()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    // Exact comparison: a refusal, a different text or no answer in time all fail the row.
    QCOMPARE(runAsyncInPage(m_handler->lobbyBrowser()->page(), script), expected);
}

void TstPageIsolation::otherProfilePageStaysConfined_data()
{
    // Here the column holds the answer that must not come back, unlike expected in the lobby's
    // table.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("allowed");
    QTest::newRow("local file") << fetchText(QUrl::fromLocalFile(m_dir.filePath("secret.txt")).toString())
                                << "read: local secret";
    QTest::newRow("other origin without CORS")
        << fetchText(m_other.baseUrl() + "/data") << "read: cross data";
    QTest::newRow("camera") << camera() << "granted";
}

void TstPageIsolation::otherProfilePageStaysConfined()
{
    QFETCH(QString, script);
    QFETCH(QString, allowed);
    // Refused, or still waiting for a grant that nobody gives.
    const QString result = runAsyncInPage(m_remotePage.get(), script, 4000);
    // Tested as "not the successful answer" because a refusal has several forms: "refused",
    // "refused" with an error name, or no answer in time.
    QVERIFY2(result != allowed, qPrintable(result));
}

int main(int argc, char *argv[])
{
    // Has to come before the application object, as Qt WebEngine needs shared OpenGL contexts from
    // the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TstPageIsolation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pageisolation.moc"
