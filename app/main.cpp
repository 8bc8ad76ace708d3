#include "app/CefBootstrap.h"
#include "app/ClientConfig.h"
#include "app/LocalWebApp.h"
#include "app/StartupPhases.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/Widget.h"
#include "lobby/dialogs/ImageFormatsLoader.h"
#include "media/AgoraRtcEngineInterface.h"
#include "platform/system/CrashHandler.h"
#include "platform/system/CrashReportCheck.h"
#include "platform/system/DiskSpace.h"
#include "platform/system/KeepAwake.h"
#include "platform/system/LogHandler.h"
#include "platform/system/ScreenDpi.h"
#include "platform/system/SingleInstance.h"
#include "platform/web/WebRuntime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSplashScreen>
#include <QTranslator>
#include <QtDebug>

#include <memory>

int main(int argc, char *argv[])
{
    StartupPhases::begin();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // The web pages and the application share one GL context set.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));
    // The inhibits go through D-Bus, which wants the application object to exist. The buses answer
    // on a thread of their own while the start goes on.
    KeepAwake keepAwake;
    keepAwake.inhibitInBackground();
    SingleInstance singleInstance(QStringLiteral("Quillory"));
    StartupPhases::mark("application");

    const float freeMb = DiskSpace::diskFreeSpaceMb(QDir::currentPath());
    qDebug() << "disc C rest space: " << freeMb << "MB";
    if (!DiskSpace::isEnoughToStart(freeMb)) {
        QMessageBox::about(nullptr, QObject::tr("waring"), QObject::tr("C is not space"));
        return 0;
    }

    CrashHandler::install();
    StartupPhases::mark("disk space and crash handler");

    const int cefResult = initCef(argc, argv, std::make_shared<QCefViewRenderApp>());
    if (cefResult >= 0)
        return cefResult;
    StartupPhases::mark("web runtime");

    // The splash picture needs none of the image format plugins: they load on a thread of their own
    // once it is read, while it shows and the start goes on.
    const QPixmap splashPicture =
        QPixmap::fromImage(ImageFormatsLoader::readPng(QStringLiteral(":/Image/classroom/init.png")));
    ImageFormatsLoader imageFormats;
    QSplashScreen splash(splashPicture);
    splash.show();
    app.processEvents();
    StartupPhases::mark("splash");

    qRegisterMetaType<unsigned int>("uid_t");

    QTranslator translator;
    if (!translator.load(QCoreApplication::applicationDirPath() + QStringLiteral("/zh_cn.qm")))
        qWarning() << "Load translate documents failed";
    app.installTranslator(&translator);
    StartupPhases::mark("translation");

    if (singleInstance.isRunning()) {
        WebRuntime::shutdown();
        qWarning() << "There are currently running programs.";
        QMessageBox::about(nullptr, QObject::tr("waring"),
                           QObject::tr("There are currently running programs."));
        return 0;
    }

    StartupPhases::mark("single instance");
    LogHandler::install();

    // A dump that the last run left is offered for reporting once.
    CrashReportCheck crashReport;
    crashReport.run(
        ClientConfig::instance()->readSetting(QStringLiteral("UserInfo"), QStringLiteral("user_id")).toInt());
    StartupPhases::mark("log and crash report");

    AgoraRtcEngineInterface::instance()->initialize();
    StartupPhases::mark("rtc engine");

    LocalWebApp::unpackIfMissing();
    StartupPhases::mark("web application");

    const int dpi = ScreenDpi::logScreenDpi();
    Widget window(dpi);
    StartupPhases::mark("lobby settings");
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 738);
    window.resize(desk.width(), desk.height());
    window.show();
    qDebug() << "desktop width:" << desk.width() << "desktop height:" << desk.height();
    StartupPhases::mark("window shown");

    QFile styleSheet(QCoreApplication::applicationDirPath() + QStringLiteral("/Qss/Quillory.css"));
    if (!styleSheet.open(QFile::ReadOnly))
        qWarning() << "Can't open the style sheet file.";
    app.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    StartupPhases::mark("style sheet");

    splash.finish(&window);
    return app.exec();
}
