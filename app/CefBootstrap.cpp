#include "app/CefBootstrap.h"

#include "app/LocalWebApp.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebRuntime.h"
#include "platform/web/WebSettings.h"

#include <QDebug>
#include <QStandardPaths>
#include <QStringList>

int initCef(int argc, char *argv[], const std::shared_ptr<WebApp> &app)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    const int exitCode = WebRuntime::executeProcess(arguments, app);
    if (exitCode >= 0)
        return exitCode;

    WebSettings settings;
    settings.remoteDebuggingPort = 8088;
    initCefSettings(settings);
    // A failed start is not fatal: the lobby then shows no page.
    if (!WebRuntime::initialize(arguments, settings, app))
        qWarning() << "initCef: the browser layer did not initialise";
    return -1;
}

void initCefSettings(WebSettings &settings)
{
    // High-DPI support is Qt's own (the application enables it before it is created).
    settings.cachePath =
        QStandardPaths::writableLocation(QStandardPaths::DataLocation) + QStringLiteral("/cefcache");
    settings.multiThreadedMessageLoop = true;
    settings.logSeverity = 99;
    settings.noSandbox = true;
    // The lobby and the test page are pages of the unpacked web application: they read its files
    // and no others.
    settings.pageFolders = QStringList{LocalWebApp::distDir()};
}
