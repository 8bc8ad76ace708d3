#include "app/CefBootstrap.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/Widget.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "platform/web/WebRuntime.h"
#include "tests/http/StreamedReply.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/LocalService.h"

#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The lobby's start when the service's version query offers nothing it can use: the installed pages
// open and no newer version is recorded as installed.
class TestLobbyStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedPagesOpen_data();
    void installedPagesOpen();

private:
    QTemporaryDir m_tmp;
};

void TestLobbyStart::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QDir(LocalWebApp::distDir()).removeRecursively();
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    QVERIFY(LocalWebApp::unpackIfMissing());
    QDir::setCurrent(m_tmp.path());
}

void TestLobbyStart::installedPagesOpen_data()
{
    QTest::addColumn<QString>("versionReply");
    // A newer version whose package cannot be fetched: the download fails.
    QTest::newRow("newer version, package missing") << "newer";
    // A version reply without end: given up at the client's 16 MB bound, the query fails, so the
    // lobby knows no newer version and downloads nothing.
    QTest::newRow("version reply without end") << "endless";
}

void TestLobbyStart::installedPagesOpen()
{
    QFETCH(QString, versionReply);
    ClientConfig::instance()->writeUpdate("update", "version", "1.0.0");
    ClientConfig::instance()->writeUpdate("update", "classversion", "1.0.0");
    // As at the program's start: no version known yet.
    HttpInterFace::instance()->version_value.clear();
    HttpInterFace::instance()->file_url.clear();

    LocalService service;
    QVERIFY(service.startHttpServer(0));
    HttpServer endless;
    QStringList served;
    if (versionReply == "newer") {
        service.apiService()->setData(
            ApiService::VersionPath,
            QJsonObject{{"version_value", "1.2"},
                        {"file_url", service.httpServer()->baseUrl() + "/files/dist.zip"}});
        HttpInterFace::instance()->setApiBase(service.httpServer()->baseUrl());
    } else {
        QVERIFY(endless.listen());
        endless.setFallback(StreamedReply::handler("chunked", StreamedReply::EndlessGuard));
        connect(&endless, &HttpServer::requestReceived, this,
                [&served](const HttpRequest &request) { served.append(request.path); });
        HttpInterFace::instance()->setApiBase(endless.baseUrl());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QRegularExpression::escape(ApiService::VersionPath) +
                                                " abandoned: .*16777216 bytes"));
    }

    // The browser layer starts as the program starts it, for each row's lobby.
    QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    char *argv[] = {program.data(), nullptr};
    QCOMPARE(initCef(1, argv, std::make_shared<QCefViewRenderApp>()), -1);

    Widget widget(96);
    QStringList calls;
    widget.setScriptRunner([&calls](const QString &script) { calls.append(script); });
    widget.show();
    // The lobby goes on with the installed page.
    QTRY_VERIFY_WITH_TIMEOUT(
        ZorvanelWebAppHandler::instance() && ZorvanelWebAppHandler::instance()->lobbyBrowser(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(calls.contains(QStringLiteral("window.clientEventMap.isEnterClassroom(0)")),
                             30000);
    QCOMPARE(ClientConfig::instance()->readUpdate("update", "classversion"), QStringLiteral("1.0.0"));
    QVERIFY(QFile::exists(QDir(LocalWebApp::distDir()).filePath("classlist/index.html")));
    if (versionReply == "endless") {
        // The version query was the one request: no package was asked for.
        QCOMPARE(served, QStringList{ApiService::VersionPath});
        QCOMPARE(HttpInterFace::instance()->version_value, QString());
    }
    // The lobby's own end of the browser layer, without the application's quit that closing the
    // lobby brings: the next row starts the layer again in this process, as the program starts it.
    ZorvanelWebAppHandler::instance()->CloseAllBrowsers(false);
    WebRuntime::shutdown();
    widget.hide();
}

QTEST_MAIN(TestLobbyStart)
#include "tst_lobby_start.moc"
