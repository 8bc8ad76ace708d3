// Restores the local web application (LocalWebApp::restore, on the main thread, over a present
// "dist") from a 30 MB archive of many small page files, against the same work done by unzip:
// the archive unpacked into a new folder beside a present tree, which is then removed. The
// restore puts the new tree on the disk before its exchange, so it is compared with unzip
// followed by a sync of the file system, and, for what that costs, with a plain unzip.
//
// Every side starts with nothing waiting to be written (a sync of the machine before it) and
// reads the same archive from the page cache. A sync waits for whatever else the machine wrote:
// on a busy machine the sides spread, so each is the best of several rounds, in turn.
#include "app/LocalWebApp.h"
#include "bench/BenchMode.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVector>

#include <algorithm>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>

namespace {

constexpr qint64 MB = 1024 * 1024;

// Scripts and style sheets (compressible) and pictures (not), about sizeMb of archive.
bool makeWebApp(const QString &path, qint64 sizeMb)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QRandomGenerator gen(5);
    QByteArray noise(256 * 1024, Qt::Uninitialized);
    gen.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    const QByteArray script =
        QByteArray("export const page = (n) => ({ id: n, title: 'lesson' + n });\n").repeated(800);
    qint64 archived = 0;
    for (int i = 0; archived < sizeMb * MB; ++i) {
        const bool picture = i % 3 == 0;
        QByteArray data = picture ? noise.left(24 * 1024 + (i % 7) * 8192) : script;
        data[0] = char('a' + i % 26);
        const QString name = QStringLiteral("%1/page%2/%3%4")
                                 .arg(picture ? "static/img" : "static/js")
                                 .arg(i % 40)
                                 .arg(i)
                                 .arg(picture ? ".png" : ".js");
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, picture ? 0 : Z_DEFLATED,
                      picture ? 0 : 1))
            return false;
        out.write(data);
        out.close();
        if (out.getZipError() != ZIP_OK)
            return false;
        archived += picture ? data.size() : data.size() / 20;
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    return tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

int countFiles(const QString &root)
{
    int files = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++files;
    }
    return files;
}

// The parts of one unzip side, in seconds.
struct UnzipTimes
{
    double unzip = -1;
    double sync = 0;
    double remove = -1;
    double total() const { return unzip < 0 || sync < 0 || remove < 0 ? -1 : unzip + sync + remove; }
};

// unzip replacing the tree in folder/current with the archive's: a new tree beside it, synced to
// the disk when asked, then the old one removed and the new one put in its name.
UnzipTimes unzipOver(const QString &archive, const QString &folder, bool syncAfter)
{
    const QString current = folder + QStringLiteral("/current");
    const QString next = folder + QStringLiteral("/next");
    QDir(next).removeRecursively();
    QDir().mkpath(folder);
    UnzipTimes times;
    QElapsedTimer clock;
    clock.start();
    if (!runTool(QStringLiteral("unzip"),
                 {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), next}))
        return times; // total() < 0
    times.unzip = clock.restart() / 1000.0;
    if (syncAfter) {
        if (!runTool(QStringLiteral("sync"), {QStringLiteral("--file-system"), next}))
            return times;
        times.sync = clock.restart() / 1000.0;
    }
    if (QDir(current).removeRecursively() && QDir().rename(next, current))
        times.remove = clock.elapsed() / 1000.0;
    return times;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = benchLongMode(argc, argv) ? 9 : 3;
    QTemporaryDir tmp;
    qputenv("XDG_CONFIG_HOME", (tmp.path() + QStringLiteral("/config")).toUtf8());
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QDir::setCurrent(tmp.path()); // "update.ini" is written here
    const QString archive = tmp.path() + QStringLiteral("/app/dist/dist.zip");
    QDir().mkpath(QFileInfo(archive).absolutePath());
    if (!makeWebApp(archive, 30)) {
        std::printf("bench_restore: cannot write the archive\n");
        return 1;
    }
    LocalWebApp::setSourceArchive(archive);
    if (!LocalWebApp::unpackIfMissing()) // the "dist" that the restore replaces
        return 1;
    // The trees that the unzip sides replace, beside "dist" on the same file system.
    const QString synced = tmp.path() + QStringLiteral("/unzip-sync");
    const QString plain = tmp.path() + QStringLiteral("/unzip");
    if (unzipOver(archive, synced, false).total() < 0 || unzipOver(archive, plain, false).total() < 0) {
        std::printf("bench_restore: unzip failed\n");
        return 1;
    }

    QVector<double> restoreS;
    QVector<UnzipTimes> syncedS;
    QVector<UnzipTimes> plainS;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            const int side = (round + turn) % 3; // each side goes first in turn
            if (!runTool(QStringLiteral("sync"), {})) {
                std::printf("bench_restore: sync failed\n");
                return 1;
            }
            if (side == 0) {
                QElapsedTimer clock;
                clock.start();
                if (!LocalWebApp::restore()) {
                    std::printf("bench_restore: the restore failed\n");
                    return 1;
                }
                restoreS.append(clock.elapsed() / 1000.0);
                continue;
            }
            const UnzipTimes times = unzipOver(archive, side == 1 ? synced : plain, side == 1);
            if (times.total() < 0) {
                std::printf("bench_restore: unzip failed\n");
                return 1;
            }
            (side == 1 ? syncedS : plainS).append(times);
        }
    }
    // Like for like: every side ends with the whole archive and nothing else.
    const int files = countFiles(LocalWebApp::distDir());
    if (files == 0 || countFiles(synced + QStringLiteral("/current")) != files ||
        countFiles(plain + QStringLiteral("/current")) != files) {
        std::printf("bench_restore: the sides did not unpack the same files\n");
        return BenchFiguresDoNotHold;
    }

    auto best = [](const QVector<UnzipTimes> &runs) {
        return *std::min_element(runs.cbegin(), runs.cend(), [](const UnzipTimes &a, const UnzipTimes &b) {
            return a.total() < b.total();
        });
    };
    auto totals = [](const QVector<UnzipTimes> &runs) {
        QVector<double> out;
        for (const UnzipTimes &t : runs)
            out.append(t.total());
        return out;
    };
    const double restoreBest = *std::min_element(restoreS.cbegin(), restoreS.cend());
    const UnzipTimes syncedBest = best(syncedS);
    const UnzipTimes plainBest = best(plainS);
    std::printf("bench_restore: %.0f MB web application archive, %d files, over a present tree, best of %d "
                "(median)\n",
                QFileInfo(archive).size() / double(MB), files, rounds);
    std::printf("  unzip beside it, remove the old tree: %.3f s (%.3f s): unzip %.3f, remove %.3f\n",
                plainBest.total(), median(totals(plainS)), plainBest.unzip, plainBest.remove);
    std::printf(
        "  unzip beside it, sync, remove the old tree: %.3f s (%.3f s): unzip %.3f, sync %.3f, remove "
        "%.3f\n",
        syncedBest.total(), median(totals(syncedS)), syncedBest.unzip, syncedBest.sync, syncedBest.remove);
    std::printf("  LocalWebApp::restore: %.3f s (%.3f s)\n", restoreBest, median(restoreS));
    std::printf("  ratio (restore / unzip + sync): %.2f\n", restoreBest / syncedBest.total());
    std::printf("  ratio (restore / unzip): %.2f\n", restoreBest / plainBest.total());
    return 0;
}
