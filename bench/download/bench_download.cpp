// Downloads a large package over loopback with DownLoadManager and with curl from the
// same local file host, and prints the time ratio and the download's peak memory.
#include "app/DownLoadManager.h"
#include "bench/FileHostThread.h"
#include "bench/PeakMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>

namespace {

// Generates two zip packages in a temporary folder, serves them from a file host on another
// thread, and times their download over loopback. The large one is fetched first by a curl process
// and then, after the small one, by DownLoadManager, which also unpacks what it fetched. Each
// manager download runs inside a local event loop that a finish signal, an error signal or a
// time-out ends. Failures come back as false, a negative time or an unset ok flag, and main turns
// them into exit code 1.
constexpr qint64 MB = 1024 * 1024;

// Writes a zip with one stored entry of the given size, a megabyte at a time.
bool makePackage(const QString &path, qint64 sizeMb)
{
    QByteArray block(MB, Qt::Uninitialized);
    QRandomGenerator gen(7);
    // The fixed seed gives the same bytes on every run. fillRange counts 32-bit words, not bytes:
    // 1048576 / 4 = 262144 words fill the block exactly.
    gen.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QuaZipFile out(&zip);
    // Method 0 and level 0 store the data uncompressed, so the archive is slightly larger than
    // sizeMb megabytes.
    if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo("payload.bin"), nullptr, 0, 0, 0, false))
        return false;
    for (qint64 i = 0; i < sizeMb; ++i) {
        // The first byte differs between blocks up to 256 of them; the largest package here has
        // 200.
        block[0] = char(i); // not one block repeated verbatim
        if (out.write(block) != block.size())
            return false;
    }
    out.close();
    zip.close();
    // Closing the entry and the archive still writes zip records, so the errors are read only
    // after both closes.
    return out.getZipError() == ZIP_OK && zip.getZipError() == ZIP_OK;
}

struct Run
{
    bool ok = false;
    double transferS = 0; // until the last byte arrived
    double totalS = 0;    // with unpacking
    double peakGrowthMb = 0;
};

Run downloadWithManager(const QString &url, const QString &target)
{
    Run run;
    // An empty target folder keeps files of an earlier run from being picked up, as resuming is
    // switched on below.
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    DownLoadManager dl;
    dl.setResumable(true);
    dl.setDownloadType(DownLoadManager::WebAppPackage);
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 transferMs = 0;
    QObject::connect(&dl, &DownLoadManager::sigDownloadProcess, [&](qlonglong received, qlonglong total) {
        if (received == total)
            transferMs = clock.elapsed();
    });
    QObject::connect(&dl, &DownLoadManager::sigReplyFinished, [&] {
        run.ok = true;
        loop.quit();
    });
    QObject::connect(&dl, &DownLoadManager::sigDownloadError, [&] {
        std::printf("  download failed: %s\n", qPrintable(dl.lastError()));
        loop.quit();
    });
    const PeakMemory peak;
    clock.start();
    dl.downloadFile(url, QDir(target).filePath(QStringLiteral("test.zip")), target);
    // On a time-out the loop ends with ok still false, so main reports no figures for this run.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    run.totalS = clock.elapsed() / 1000.0;
    run.transferS = transferMs / 1000.0;
    run.peakGrowthMb = peak.growthMb();
    return run;
}

double downloadWithCurl(const QString &url, const QString &out)
{
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-o"), out, url});
    // The server lives on another thread, so blocking here does not stall it.
    if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
        std::printf("  curl failed: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    // The time includes starting the curl process; deleting its output comes after the reading and
    // is not counted.
    const double s = clock.elapsed() / 1000.0;
    QFile::remove(out);
    return s;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The downloader logs every progress step; only the figures matter here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QTemporaryDir tmp;
    const qint64 smallMb = 50;
    const qint64 largeMb = 200;
    const QString files = tmp.path() + QStringLiteral("/files");
    QDir().mkpath(files);
    if (!makePackage(files + QStringLiteral("/small.zip"), smallMb) ||
        !makePackage(files + QStringLiteral("/large.zip"), largeMb)) {
        std::printf("bench_download: cannot write the packages\n");
        return 1;
    }

    QString base;
    double curlS = -1;
    Run small;
    Run large;
    {
        // The host lives only in this block, after the packages are written and until the last
        // download returns.
        const FileHostThread host(files);
        base = host.baseUrl();
        curlS =
            downloadWithCurl(base + QStringLiteral("large.zip"), tmp.path() + QStringLiteral("/curl.out"));
        small =
            downloadWithManager(base + QStringLiteral("small.zip"), tmp.path() + QStringLiteral("/small"));
        large =
            downloadWithManager(base + QStringLiteral("large.zip"), tmp.path() + QStringLiteral("/large"));
    }

    std::printf("bench_download: %lld MB package over loopback\n", largeMb);
    // Leaving here keeps the -1 of a failed curl run out of the divisions below.
    if (curlS < 0 || !small.ok || !large.ok)
        return 1;
    std::printf("  curl:             %.2f s (%.0f MB/s)\n", curlS, largeMb / curlS);
    std::printf("  DownLoadManager:  %.2f s transfer (%.0f MB/s), %.2f s with unpacking\n", large.transferS,
                largeMb / large.transferS, large.totalS);
    // Transfer time is compared, not the total, because curl does no unpacking: 0.6 s against 0.5
    // s gives 1.20, and above 1 means slower than curl.
    std::printf("  ratio (DownLoadManager transfer / curl): %.2f\n", large.transferS / curlS);
    std::printf("  peak memory growth: %.1f MB for %lld MB, %.1f MB for %lld MB\n", small.peakGrowthMb,
                smallMb, large.peakGrowthMb, largeMb);
    return 0;
}
