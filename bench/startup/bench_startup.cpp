// Start-up of the client against a bare web view process loading the same page:
//
// 1. Time from starting the process to the lobby page's load having finished. The client logs the
//    steps of its start once the page has loaded ("start-up phases"); the bare side, a web view in
//    a QApplication of its own, prints its steps likewise. Both count from the moment the process was
//    started (each reports when its main was entered, on the same clock), so neither side's figure
//    holds the benchmark's polling. Prints each side's median and range, the ratio and both sides'
//    phases.
// 2. Resident memory of each process and its browser processes, a second after the page loaded.
//
// Runs are made in pairs, alternating which side starts first. Short mode (CI): 3 pairs after a
// warm-up pair; --long: 9.

#include "bench/BenchMode.h"
#include "bench/ProcessMemory.h"
#include "bench/WaitFor.h"
#include "tools/localservice/LocalService.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const int RunTimeoutMs = 60000;
// Memory is read this long after the page loaded, on both sides.
const int SettleMs = 1000;
const double TimeTarget = 1.1;
const double MemoryTarget = 1.1;

// The bare side: a web view in an application of its own, as large as the client's lobby, loading
// the page. Prints its steps once
// the load has finished, in the client's form, then stays until it is stopped.
int runBare(int argc, char *argv[], const QString &url)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 mainEpoch = QDateTime::currentMSecsSinceEpoch();
    QVector<QPair<const char *, qint64>> marks;
    QApplication app(argc, argv);
    marks.append({"application", clock.elapsed()});
    QWebEngineView view;
    // The size of the client's lobby: the desktop's available area.
    const QScreen *screen = QGuiApplication::primaryScreen();
    view.resize(screen ? screen->availableGeometry().size() : QSize(1366, 738));
    bool reported = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
        if (reported)
            return;
        reported = true;
        marks.append({"page loaded", clock.elapsed()});
        QString line = QStringLiteral("start-up phases (ms):");
        qint64 previous = 0;
        for (int i = 0; i < marks.size(); ++i) {
            line += QStringLiteral("%1 %2 %3")
                        .arg(i == 0 ? QString() : QStringLiteral(","), QLatin1String(marks.at(i).first))
                        .arg(marks.at(i).second - previous);
            previous = marks.at(i).second;
        }
        line += QStringLiteral("; total %1; main entered at %2").arg(previous).arg(mainEpoch);
        std::printf("%s\n%s\n", qPrintable(line), ok ? "loaded" : "failed");
        std::fflush(stdout);
    });
    // As the client does: the page is asked for before the window is shown.
    view.load(QUrl(url));
    marks.append({"web view", clock.elapsed()});
    view.show();
    marks.append({"window shown", clock.elapsed()});
    return app.exec();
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

struct Run
{
    qint64 loadedMs = -1;    // process start to the page's load finished
    qint64 beforeMainMs = 0; // process start to main's entry
    QVector<QPair<QString, qint64>> phases;
    qint64 firstEventMs = -1; // client only: the page's first event in the client's log
    ProcessMemory::Sample memory;
};

// Reads "start-up phases (ms): a 1, b 2; total N; main entered at E" into the run.
bool readPhases(const QString &text, qint64 startEpoch, Run *run)
{
    static const QRegularExpression line(
        QStringLiteral("start-up phases \\(ms\\):(.*); total (\\d+); main entered at (\\d+)"));
    const QRegularExpressionMatch match = line.match(text);
    if (!match.hasMatch())
        return false;
    run->phases.clear();
    static const QRegularExpression phase(QStringLiteral("^\\s*(.*\\S)\\s+(-?\\d+)$"));
    for (const QString &item : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = phase.match(item);
        if (m.hasMatch())
            run->phases.append({m.captured(1), m.captured(2).toLongLong()});
    }
    run->beforeMainMs = match.captured(3).toLongLong() - startEpoch;
    run->loadedMs = run->beforeMainMs + match.captured(2).toLongLong();
    return true;
}

Run clientRun(const QProcessEnvironment &env, const QString &workDir, const QString &exe)
{
    Run run;
    const QString log = QDir(workDir).filePath("applog.txt");
    QFile::remove(log);
    QProcess client;
    client.setProcessEnvironment(env);
    client.setWorkingDirectory(workDir);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    const qint64 startEpoch = QDateTime::currentMSecsSinceEpoch();
    timer.start();
    client.start(exe, QStringList());
    bool loaded = false;
    QElapsedTimer sinceLoaded;
    waitFor(
        [&] {
            if (client.state() == QProcess::NotRunning)
                return true;
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QString text = QString::fromUtf8(file.readAll());
            if (run.firstEventMs < 0 && text.contains(QLatin1String("lobby page ready")))
                run.firstEventMs = timer.elapsed();
            if (!loaded && readPhases(text, startEpoch, &run)) {
                loaded = true;
                sinceLoaded.start();
            }
            return loaded && sinceLoaded.elapsed() >= SettleMs;
        },
        RunTimeoutMs);
    if (loaded && client.state() != QProcess::NotRunning) {
        run.memory = ProcessMemory::ofTree(client.processId());
    } else {
        run.loadedMs = -1;
    }
    stop(client);
    return run;
}

Run bareRun(const QProcessEnvironment &env, const QString &url)
{
    Run run;
    QProcess bare;
    bare.setProcessEnvironment(env);
    bare.setStandardErrorFile(QProcess::nullDevice());
    const qint64 startEpoch = QDateTime::currentMSecsSinceEpoch();
    bare.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare"), url});
    QByteArray out;
    bool loaded = false;
    waitFor(
        [&] {
            out += bare.readAllStandardOutput();
            loaded = out.contains("\nloaded");
            return loaded || bare.state() == QProcess::NotRunning || out.contains("\nfailed");
        },
        RunTimeoutMs);
    if (loaded && readPhases(QString::fromUtf8(out), startEpoch, &run)) {
        QElapsedTimer settle;
        settle.start();
        waitFor([&] { return settle.elapsed() >= SettleMs; }, SettleMs);
        run.memory = ProcessMemory::ofTree(bare.processId());
    }
    stop(bare);
    return run;
}

qint64 median(QVector<qint64> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double medianOf(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QString range(const QVector<qint64> &values)
{
    if (values.isEmpty())
        return QString();
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1-%2").arg(*lo).arg(*hi);
}

QString rangeOf(const QVector<double> &values)
{
    if (values.isEmpty())
        return QString();
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1-%2").arg(*lo, 0, 'f', 2).arg(*hi, 0, 'f', 2);
}

// "before main 40, application 21, ..." from the medians of each phase over the runs.
QString phaseMedians(const QVector<Run> &runs)
{
    QStringList order{QStringLiteral("before main")};
    QMap<QString, QVector<qint64>> values;
    for (const Run &run : runs) {
        values[QStringLiteral("before main")].append(run.beforeMainMs);
        for (const auto &phase : run.phases) {
            if (!order.contains(phase.first))
                order.append(phase.first);
            values[phase.first].append(phase.second);
        }
    }
    QStringList parts;
    for (const QString &name : qAsConst(order))
        parts.append(QStringLiteral("%1 %2").arg(name).arg(median(values.value(name))));
    return parts.join(QStringLiteral(", "));
}

void print(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--bare")
        return runBare(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    const int pairs = benchLongMode(argc, argv) ? 9 : 3;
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
    // The client finds the API where "setting.ini" in its working folder says.
    const QString apiBase = QStringLiteral("http://127.0.0.1:%1").arg(service.httpPort());
    QFile setting(QDir(workDir).filePath("setting.ini"));
    if (!setting.open(QIODevice::WriteOnly))
        return 1;
    setting.write(QStringLiteral("[CLIENT]\napiBase=%1\n").arg(apiBase).toUtf8());
    setting.close();
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!env.contains("QTWEBENGINE_CHROMIUM_FLAGS"))
        env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");

    const QString exe = QStringLiteral(QUILLORY_EXE);
    // The first start unpacks the web application; both sides then load the same files.
    if (clientRun(env, workDir, exe).loadedMs < 0) {
        std::fprintf(stderr, "bench_startup: the client never reported its page\n");
        return 1;
    }
    const QString page = home.filePath("config/Quillory/dist/classlist/index.html");
    if (!QFile::exists(page)) {
        std::fprintf(stderr, "bench_startup: no unpacked page at %s\n", qPrintable(page));
        return 1;
    }
    // The page address as the client builds it, told where the API is.
    QUrl pageUrl = QUrl::fromLocalFile(page);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("api"), apiBase);
    pageUrl.setQuery(query);
    const QString url = pageUrl.toString(QUrl::FullyEncoded);
    bareRun(env, url);

    QVector<Run> clients;
    QVector<Run> bares;
    for (int i = 0; i < pairs; ++i) {
        Run c;
        Run b;
        if (i % 2 == 0) {
            c = clientRun(env, workDir, exe);
            b = bareRun(env, url);
        } else {
            b = bareRun(env, url);
            c = clientRun(env, workDir, exe);
        }
        if (c.loadedMs < 0 || b.loadedMs < 0) {
            std::fprintf(stderr, "bench_startup: run %d did not finish (client %lld, bare %lld)\n", i,
                         static_cast<long long>(c.loadedMs), static_cast<long long>(b.loadedMs));
            return 1;
        }
        clients.append(c);
        bares.append(b);
    }

    QVector<qint64> clientMs, bareMs, firstEventMs, clientRss, bareRss, clientPss, barePss;
    QVector<double> timeRatios, rssRatios;
    for (int i = 0; i < pairs; ++i) {
        clientMs.append(clients[i].loadedMs);
        bareMs.append(bares[i].loadedMs);
        firstEventMs.append(clients[i].firstEventMs);
        clientRss.append(clients[i].memory.rssKb / 1024);
        bareRss.append(bares[i].memory.rssKb / 1024);
        clientPss.append(clients[i].memory.pssKb / 1024);
        barePss.append(bares[i].memory.pssKb / 1024);
        timeRatios.append(double(clients[i].loadedMs) / double(qMax<qint64>(1, bares[i].loadedMs)));
        rssRatios.append(double(clients[i].memory.rssKb) / double(qMax<qint64>(1, bares[i].memory.rssKb)));
    }
    const double timeRatio = double(median(clientMs)) / double(qMax<qint64>(1, median(bareMs)));
    const double rssRatio = double(median(clientRss)) / double(qMax<qint64>(1, median(bareRss)));
    const double pssRatio = double(median(clientPss)) / double(qMax<qint64>(1, median(barePss)));

    print(QStringLiteral("Start to the lobby page loaded, %1 pairs of runs (median, range):").arg(pairs));
    print(QStringLiteral("  client          %1 ms (%2)").arg(median(clientMs)).arg(range(clientMs)));
    print(QStringLiteral("  bare web view   %1 ms (%2)").arg(median(bareMs)).arg(range(bareMs)));
    print(QStringLiteral("  ratio           %1 (of the medians; per pair median %2, range %3)   target <= %4")
              .arg(timeRatio, 0, 'f', 2)
              .arg(medianOf(timeRatios), 0, 'f', 2)
              .arg(rangeOf(timeRatios))
              .arg(TimeTarget, 0, 'f', 2));
    print(QStringLiteral("  client phases (median ms): %1").arg(phaseMedians(clients)));
    print(QStringLiteral("  bare phases (median ms):   %1").arg(phaseMedians(bares)));
    print(QStringLiteral("  the page's first event in the client's log: %1 ms (%2)")
              .arg(median(firstEventMs))
              .arg(range(firstEventMs)));
    print(QStringLiteral("Resident memory %1 s after the page loaded, process and its browser processes "
                         "(%2 and %3 processes):")
              .arg(SettleMs / 1000.0, 0, 'f', 1)
              .arg(clients.last().memory.processes)
              .arg(bares.last().memory.processes));
    print(QStringLiteral("  client          RSS %1 MB (%2), PSS %3 MB (%4)")
              .arg(median(clientRss))
              .arg(range(clientRss))
              .arg(median(clientPss))
              .arg(range(clientPss)));
    print(QStringLiteral("  bare web view   RSS %1 MB (%2), PSS %3 MB (%4)")
              .arg(median(bareRss))
              .arg(range(bareRss))
              .arg(median(barePss))
              .arg(range(barePss)));
    print(QStringLiteral("  ratio           RSS %1 (per pair %2)   target <= %3; PSS %4")
              .arg(rssRatio, 0, 'f', 2)
              .arg(rangeOf(rssRatios))
              .arg(MemoryTarget, 0, 'f', 2)
              .arg(pssRatio, 0, 'f', 2));
    return 0;
}
