#include "platform/system/LogHandler.h"
#include "updater/Widget.h"

#include <QApplication>
#include <QDir>
#include <QTextCodec>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Only the road out of the updater ends it (ClientLauncher), never a closed window.
    app.setQuitOnLastWindowClosed(false);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QTranslator translator;
    if (translator.load(QStringLiteral("zh_update_cn.qm"), QDir::currentPath()))
        app.installTranslator(&translator);
    // The working folder's log, by its full path: the install swaps the folder under it.
    LogHandler::install(QDir::current().filePath(QStringLiteral("updateLog.txt")), 0);

    Widget window;
    window.hide();
    return app.exec();
}
