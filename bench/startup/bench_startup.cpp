// Start-up time of the client: from starting the process to the lobby page having loaded (the
// page's own "ready" event reaching the client's log), against a bare web view process loading the
// same page. Prints the medians and their ratio.

#include "tools/localservice/LocalService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const int Runs = 3;
const int RunTimeoutMs = 30000;

// The bare side: a web view loading the page, reporting once the load has finished.
int runBare(int argc, char *argv[], const QString &url)
{
    QApplication app(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, [](bool ok) {
        std::printf(ok ? "loaded\n" : "failed\n");
        std::fflush(stdout);
        QCoreApplication::exit(ok ? 0 : 1);
    });
    view.resize(1366, 738);
    view.show();
    view.load(QUrl(url));
    return app.exec();
}

void waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done())
            QThread::msleep(5);
    }
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// Milliseconds from start to the page's ready line in the client's log, or -1.
qint64 clientRun(const QProcessEnvironment &env, const QString &workDir)
{
    const QString log = QDir(workDir).filePath("applog.txt");
    QFile::remove(log);
    QProcess client;
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(workDir);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral(QUILLORY_EXE), QStringList());
    qint64 elapsed = -1;
    waitFor(
        [&] {
            if (client.state() == QProcess::NotRunning)
                return true;
            QFile file(log);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains("lobby page ready")) {
                elapsed = timer.elapsed();
                return true;
            }
            return false;
        },
        RunTimeoutMs);
    stop(client);
    return elapsed;
}

qint64 bareRun(const QProcessEnvironment &env, const QString &url)
{
    QProcess bare;
    bare.setProcessEnvironment(env);
    bare.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    bare.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare"), url});
    qint64 elapsed = -1;
    QByteArray out;
    waitFor(
        [&] {
            out += bare.readAllStandardOutput();
            if (out.contains("loaded")) {
                elapsed = timer.elapsed();
                return true;
            }
            return bare.state() == QProcess::NotRunning || out.contains("failed");
        },
        RunTimeoutMs);
    stop(bare);
    return elapsed;
}

qint64 median(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--bare")
        return runBare(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    LocalService service;
    if (!service.startMessageServer(0) || !service.startHttpServer(0))
        return 1;
    // The client's dumps go to "../dmp" beside its working folder: keep both inside home.
    const QString workDir = home.filePath("work");
    QDir().mkpath(workDir);
    QFile update(QDir(workDir).filePath("update.ini"));
    if (!update.open(QIODevice::WriteOnly))
        return 1;
    update.write("[update]\nversion=1.0.0\nclassversion=1.0.0\ngameversion=1.0.0\n");
    update.close();

    // Private home, configuration, temp and working folders: the client's single-instance key and
    // unpacked pages are the benchmark's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    env.insert("TMPDIR", home.path());
    const QString runtime = home.filePath("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                       QFile::WriteUser | QFile::ExeUser);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QUILLORY_API_BASE", QStringLiteral("http://127.0.0.1:%1").arg(service.httpPort()));
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!env.contains("QTWEBENGINE_CHROMIUM_FLAGS"))
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");

    // The first start unpacks the web application; both sides then load the same files.
    if (clientRun(env, workDir) < 0) {
        std::fprintf(stderr, "bench_startup: the client never reported its page\n");
        return 1;
    }
    const QString page = home.filePath("config/Quillory/dist/classlist/index.html");
    if (!QFile::exists(page)) {
        std::fprintf(stderr, "bench_startup: no unpacked page at %s\n", qPrintable(page));
        return 1;
    }
    const QString url = QUrl::fromLocalFile(page).toString();
    bareRun(env, url);

    QVector<qint64> client;
    QVector<qint64> bare;
    for (int i = 0; i < Runs; ++i) {
        const qint64 c = clientRun(env, workDir);
        const qint64 b = bareRun(env, url);
        if (c < 0 || b < 0) {
            std::fprintf(stderr, "bench_startup: run %d did not finish (client %lld, bare %lld)\n", i,
                         static_cast<long long>(c), static_cast<long long>(b));
            return 1;
        }
        client.append(c);
        bare.append(b);
    }
    const qint64 c = median(client);
    const qint64 b = median(bare);
    QTextStream(stdout) << "startup to lobby page loaded, median of " << Runs << ": client " << c
                        << " ms, bare web view " << b << " ms, ratio "
                        << QString::number(double(c) / double(qMax<qint64>(b, 1)), 'f', 2) << Qt::endl;
    return 0;
}
