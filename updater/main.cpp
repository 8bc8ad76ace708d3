#include "platform/system/LogHandler.h"
#include "platform/system/LogText.h"
#include "updater/InstallationFolder.h"
#include "updater/Widget.h"

#include <QApplication>
#include <QDir>
#include <QTextCodec>
#include <QTranslator>
#include <QtDebug>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Only the road out of the updater ends it (ClientLauncher), never a closed window.
    app.setQuitOnLastWindowClosed(false);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // The installation the student started the updater in, whatever an update that runs meanwhile
    // exchanged under it: from here on the run finds it by its path, never by the folder it was
    // started in.
    const QString startedIn = InstallationFolder::workingFolder();
    const QString installDir = InstallationFolder::of(startedIn);
    if (installDir.isEmpty() || !QDir::setCurrent(installDir)) {
        // Nowhere to keep a log or a lock, and no installed client: nothing is written, nothing
        // started (the message goes to the standard error).
        qWarning().noquote() << "The updater finds no installation in the folder it was started in ("
                             << LogText::of(startedIn.isEmpty() ? QStringLiteral("unknown") : startedIn,
                                            LogText::MessageLength)
                             << "); it ends and changes nothing";
        return 1;
    }
    QTranslator translator;
    if (translator.load(QStringLiteral("zh_update_cn.qm"), installDir))
        app.installTranslator(&translator);
    // The installation's log, by its full path: the install swaps the folder under it.
    LogHandler::install(QDir(installDir).filePath(QStringLiteral("updateLog.txt")), 0);
    if (startedIn != installDir)
        qDebug().noquote() << "Started in" << LogText::of(startedIn, LogText::MessageLength)
                           << ", a stage or old tree of the installation; this run works in"
                           << LogText::of(installDir, LogText::MessageLength);

    Widget window(installDir);
    window.hide();
    return app.exec();
}
