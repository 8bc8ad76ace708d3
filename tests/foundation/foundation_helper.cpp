// Child process for the foundation tests.
//   foundation_helper crash <segv|abort|fpe|ill|bus>  installs the handlers in the working
//                                                     directory and crashes
//   foundation_helper crash-quiet <kind>             the same without logging first
//   foundation_helper crash-while-logging             crashes while another thread holds
//                                                     the log mutex (its log file is a FIFO
//                                                     nobody reads)
//   foundation_helper hold <key>                      holds the single-instance key, prints
//                                                     "ready" and echoes received messages
#include "platform/system/CrashHandler.h"
#include "platform/system/LogHandler.h"
#include "platform/system/SingleInstance.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <cstdio>

#include <sys/stat.h>

namespace {

int crash(const QString &kind, bool logFirst)
{
    LogHandler::install();
    if (!CrashHandler::install())
        return 2;
    if (logFirst)
        qDebug() << "about to crash:" << kind;
    if (kind == QLatin1String("segv")) {
        volatile int *null = nullptr;
        *null = 1;
    } else if (kind == QLatin1String("abort")) {
        std::abort();
    } else if (kind == QLatin1String("fpe")) {
        volatile int zero = 0;
        volatile int result = 1 / zero;
        Q_UNUSED(result);
        std::raise(SIGFPE); // where division by zero does not trap
    } else if (kind == QLatin1String("ill")) {
        std::raise(SIGILL);
    } else if (kind == QLatin1String("bus")) {
        std::raise(SIGBUS);
    }
    return 1;
}

int crashWhileLogging()
{
    if (::mkfifo("busy.fifo", 0600) != 0)
        return 2;
    LogHandler::install(QStringLiteral("busy.fifo"));
    if (!CrashHandler::install())
        return 2;
    // Blocks in opening the FIFO with the log mutex held.
    QThread *logger = QThread::create([] { qDebug("stuck"); });
    logger->start();
    QThread::msleep(300);
    volatile int *null = nullptr;
    *null = 1;
    return 1;
}

int hold(const QString &key)
{
    SingleInstance instance(key);
    QTextStream out(stdout);
    if (instance.isRunning()) {
        out << "running" << Qt::endl;
        return 3;
    }
    QObject::connect(&instance, &SingleInstance::messageReceived, [&out](const QString &message) {
        out << "message: " << message << Qt::endl;
        if (message == QLatin1String("quit"))
            QCoreApplication::quit();
    });
    out << "ready" << Qt::endl;
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("crash"))
        return crash(args.at(2), true);
    if (args.size() == 3 && args.at(1) == QLatin1String("crash-quiet"))
        return crash(args.at(2), false);
    if (args.size() == 2 && args.at(1) == QLatin1String("crash-while-logging"))
        return crashWhileLogging();
    if (args.size() == 3 && args.at(1) == QLatin1String("hold"))
        return hold(args.at(2));
    std::fprintf(stderr, "usage: foundation_helper crash <kind> | hold <key>\n");
    return 64;
}
