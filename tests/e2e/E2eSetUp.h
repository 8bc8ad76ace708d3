#pragma once

#include "LobbyPage.h"

#include "app/CefBootstrap.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "app/SocketHandler.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/Widget.h"
#include "lobby/ZorvanelWebAppHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "platform/system/SingleInstance.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/LocalService.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What every whole-client test does before its lessons: a home of its own, the local service on
// the ports the system gives, the client started as its program starts it, and the same undone
// at the end. What differs between the tests (the classes, the lessons, the pace of the message
// connection) each passes in or does itself.
namespace E2eSetUp {

// Private temp, runtime, config and working folders in `home`: the single-instance lock, the
// unpacked pages, "setting.ini" and "update.ini" are this test's own. Every installed version is
// 1.0.0 and this is not the first login on the machine (the device check does not open). The web
// application is unpacked anew from QUILLORY_DIST_ZIP.
inline bool privateHome(const QTemporaryDir &home)
{
    if (!home.isValid()) {
        qWarning() << "no temporary home:" << home.errorString();
        return false;
    }
    qputenv("TMPDIR", home.path().toLocal8Bit());
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    if (!QDir(home.path()).mkdir(QStringLiteral("runtime")) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        qWarning() << "cannot make the private runtime folder" << runtime;
        return false;
    }
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QDir(LocalWebApp::distDir()).removeRecursively();
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    QDir::setCurrent(home.path());
    QFile update(QStringLiteral("update.ini"));
    if (!update.open(QIODevice::WriteOnly)) {
        qWarning() << "cannot write" << home.filePath(update.fileName());
        return false;
    }
    update.write("[update]\nversion=1.0.0\nclassversion=1.0.0\ngameversion=1.0.0\n");
    update.close();
    ClientConfig::instance()->writeSetting("CLIENT", "isfirstlogin", "1");
    return true;
}

// An empty folder at `path`, for this run's pictures.
inline bool emptyFolder(const QString &path)
{
    QDir(path).removeRecursively();
    return QDir().mkpath(path);
}

// The key that lets one client run at a time, held by the test; none when another client holds it.
inline std::unique_ptr<SingleInstance> holdInstanceKey()
{
    auto instance = std::make_unique<SingleInstance>(QStringLiteral("Quillory"));
    if (instance->isRunning()) {
        qWarning() << "another client holds the test's single-instance key";
        return nullptr;
    }
    return instance;
}

// The local service's message and HTTP servers on ports the system gives, the client's API calls
// sent to it; the client's message connection beats every 10 s and tries again after
// `reconnectMs`. None when a server did not start.
inline std::unique_ptr<LocalService> startService(int reconnectMs)
{
    auto service = std::make_unique<LocalService>();
    if (!service->startMessageServer(0) || !service->startHttpServer(0)) {
        qWarning() << "the local service did not start";
        return nullptr;
    }
    HttpInterFace::instance()->setApiBase(service->httpServer()->baseUrl());
    SocketHandler::instance()->setIntervals(10000, reconnectMs);
    return service;
}

// The login answer for the student of these tests.
inline void answerLogin(ApiService *api)
{
    api->setData(
        ApiService::LoginPath,
        QJsonObject{{"swid", 7}, {"token", "tok-1"}, {"user_id", 42}, {"user_type", 1}, {"name", "Student"}});
}

// The client as its program starts it: the browser layer, the media engine and the lobby, shown,
// running its scripts in the lobby page (and appending each to `calls` when given). None when the
// browser layer did not start.
inline Widget *startClient(QStringList *calls = nullptr)
{
    QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    char *argv[] = {program.data(), nullptr};
    if (initCef(1, argv, std::make_shared<QCefViewRenderApp>()) != -1) {
        qWarning() << "the browser layer did not start";
        return nullptr;
    }
    AgoraRtcEngineInterface::instance()->initialize();
    auto *lobby = new Widget(96);
    lobby->setScriptRunner([calls](const QString &script) {
        if (calls)
            calls->append(script);
        if (ZorvanelWebAppHandler *handler = ZorvanelWebAppHandler::instance())
            handler->ExecuteJavaScript(script.toUtf8().toStdString());
    });
    lobby->show();
    return lobby;
}

// Waits (up to `timeoutMs`) for the lobby page to offer the client's calls.
inline bool lobbyPageReady(int timeoutMs)
{
    QString seen;
    const bool ready = QTest::qWaitFor(
        [&seen] {
            seen = evalInLobbyPage(QStringLiteral("typeof window.clientEventMap")).toString();
            return seen == QLatin1String("object");
        },
        timeoutMs);
    if (!ready)
        qWarning() << "the lobby page's window.clientEventMap is" << seen;
    return ready;
}

// Closes the lobby, which shuts the browser layer down as quitting the client does, and hides
// whatever window is left.
inline void closeClient(Widget *lobby)
{
    if (lobby) {
        lobby->close();
        delete lobby;
    }
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->hide();
}

} // namespace E2eSetUp
