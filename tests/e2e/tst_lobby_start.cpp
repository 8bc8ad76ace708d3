#include "app/CefBootstrap.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/Widget.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/LocalService.h"

#include <QDir>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The lobby's start when the service offers a newer web application that cannot be fetched: the
// installed pages open and the newer version is not recorded as installed.
class TestLobbyStart : public QObject
{
    Q_OBJECT

private slots:
    void failedWebAppDownloadKeepsInstalledVersion();
};

void TestLobbyStart::failedWebAppDownloadKeepsInstalledVersion()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QStandardPaths::setTestModeEnabled(true);
    QDir(LocalWebApp::distDir()).removeRecursively();
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    QVERIFY(LocalWebApp::unpackIfMissing());
    QDir::setCurrent(tmp.path());
    ClientConfig::instance()->writeUpdate("update", "version", "1.0.0");
    ClientConfig::instance()->writeUpdate("update", "classversion", "1.0.0");

    LocalService service;
    QVERIFY(service.startHttpServer(0));
    service.apiService()->setData(
        ApiService::VersionPath,
        QJsonObject{{"version_value", "1.2"},
                    {"file_url", service.httpServer()->baseUrl() + "/files/dist.zip"}});
    HttpInterFace::instance()->setApiBase(service.httpServer()->baseUrl());

    QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    char *argv[] = {program.data(), nullptr};
    QCOMPARE(initCef(1, argv, std::make_shared<QCefViewRenderApp>()), -1);

    Widget widget(96);
    QStringList calls;
    widget.setScriptRunner([&calls](const QString &script) { calls.append(script); });
    widget.show();
    // The download fails; the lobby goes on with the installed page.
    QTRY_VERIFY_WITH_TIMEOUT(
        ZorvanelWebAppHandler::instance() && ZorvanelWebAppHandler::instance()->lobbyBrowser(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(calls.contains(QStringLiteral("window.clientEventMap.isEnterClassroom(0)")),
                             30000);
    QCOMPARE(ClientConfig::instance()->readUpdate("update", "classversion"), QStringLiteral("1.0.0"));
    QVERIFY(QFile::exists(QDir(LocalWebApp::distDir()).filePath("classlist/index.html")));
    widget.close();
}

QTEST_MAIN(TestLobbyStart)
#include "tst_lobby_start.moc"
