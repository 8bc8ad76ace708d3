/*
 * Runs the local service as a command-line program. It checks the ports, loads the scenarios,
 * starts the message server and then the HTTP server, writes the client's settings if asked to,
 * prints the ports line and enters the event loop. Problems go to stderr, so that stdout carries
 * the ports line for scripts. The exit code is 2 for a bad port or scenario, 1 when a server
 * cannot start or the settings cannot be written, and 0 after a stop signal.
 */
#include "platform/system/StopSignals.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/ObjectStoreHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSettings>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("localservice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays the classroom service and the teacher on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption messagePort(QStringLiteral("message-port"),
                                         QStringLiteral("Message server port (0: any free port)."),
                                         QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption scenario(QStringLiteral("scenario"),
                                      QStringLiteral("Scenario file of the scripted teacher; again for "
                                                     "the scenarios of named rooms."),
                                      QStringLiteral("file"));
    const QCommandLineOption httpPort(QStringLiteral("http-port"),
                                      QStringLiteral("HTTP API port (0: any free port)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption files(QStringLiteral("files"),
                                   QStringLiteral("Folder of packages and courseware to serve over HTTP."),
                                   QStringLiteral("dir"));
    const QCommandLineOption clientSettings(
        QStringLiteral("client-settings"),
        QStringLiteral("Client settings file (setting.ini) to write the service's API address, the object "
                       "storage's address and this run's made-up access keys into."),
        QStringLiteral("file"));
    parser.addOption(clientSettings);
    parser.addOption(messagePort);
    parser.addOption(httpPort);
    parser.addOption(files);
    parser.addOption(scenario);
    // Ends the process itself on --help or an unknown option, so the code below sees options that
    // parsed.
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(messagePort).toUInt(&ok);
    // toUInt() clears ok for empty, negative or non-numeric text. The upper limit protects the
    // later cast to quint16, which would turn 70000 into 4464.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "localservice: bad --message-port\n");
        return 2;
    }

    const uint apiPort = parser.value(httpPort).toUInt(&ok);
    if (!ok || apiPort > 65535) {
        std::fprintf(stderr, "localservice: bad --http-port\n");
        return 2;
    }

    // Declared after app and therefore destroyed before it, when main returns.
    LocalService service;
    // Nothing here reads the record of received frames.
    service.messageServer()->setRecordLimit(0);
    // One entry for each --scenario, in the order given. They are loaded before a server starts,
    // so a bad file ends the run with no port open.
    const QStringList scenarios = parser.values(scenario);
    for (const QString &file : scenarios) {
        QString error;
        if (!service.loadScenario(file, &error)) {
            std::fprintf(stderr, "localservice: %s\n", qPrintable(error));
            return 2;
        }
    }
    if (parser.isSet(files))
        service.hostFiles(parser.value(files));
    if (!service.startMessageServer(quint16(port)))
        return 1;
    if (!service.startHttpServer(quint16(apiPort))) {
        std::fprintf(stderr, "localservice: cannot listen on HTTP port %u\n", apiPort);
        return 1;
    }
    // Has to follow the start of the HTTP server: with port 0 the real port is known only once the
    // server listens, and apiBase is built from it.
    if (parser.isSet(clientSettings)) {
        // Keys for this run only, known to the bucket and to the client's settings.
        auto randomText = [](int length) {
            const QByteArray letters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
            QString text;
            // bounded() leaves out its upper limit, so the index runs from 0 to 61 for the 62
            // letters.
            for (int i = 0; i < length; ++i)
                text += QLatin1Char(letters.at(QRandomGenerator::system()->bounded(letters.size())));
            return text;
        };
        const QString keyId = randomText(16);
        const QString secret = randomText(30);
        // The bucket and the settings file must get the same pair, or the client's requests would
        // be signed with keys the bucket does not know.
        service.objectStore()->setCredentials(keyId, secret);
        QSettings settings(parser.value(clientSettings), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("CLIENT"));
        settings.setValue(QStringLiteral("apiBase"),
                          QStringLiteral("http://127.0.0.1:%1").arg(service.httpPort()));
        settings.setValue(QStringLiteral("OssEndpoint"), service.objectStore()->endpoint());
        settings.setValue(QStringLiteral("OssAccessKeyId"), keyId);
        settings.setValue(QStringLiteral("OssAccessKeySecret"), secret);
        settings.endGroup();
        // QSettings writes lazily. Without sync() here, status() could not tell that the file is
        // not writable, and a script that reads the ports line could find the settings still
        // unwritten.
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            std::fprintf(stderr, "localservice: cannot write %s\n", qPrintable(parser.value(clientSettings)));
            return 1;
        }
    }
    QObject::connect(
        service.messageServer(), &MessageServer::scenarioProblem, [](int session, const QString &problem) {
            std::fprintf(stderr, "localservice: connection %d: %s\n", session, qPrintable(problem));
        });

    // Stopped from outside (scripts and tests terminate it), it closes its servers and ends with 0.
    StopSignals stop;
    // With app as the context object, the handler runs in app's thread. quit() makes exec() return
    // 0.
    QObject::connect(&stop, &StopSignals::stopRequested, &app, [](int signo) {
        std::fprintf(stderr, "localservice: stopping on signal %d\n", signo);
        QCoreApplication::quit();
    });

    // The first line tells scripts where to connect.
    QTextStream(stdout) << service.portsLine() << Qt::endl;
    // The ports line is flushed by Qt::endl before the loop starts, so a script reading through a
    // pipe gets it at once.
    return app.exec();
}
