// The updater's download of a large package over loopback against curl from the same local file
// host (time, and the download's peak memory at two sizes), and the install of that package
// over an installation against unzip laying the same package over a copy of it and a sync.
#include "app/package/SafeUnzip.h"
#include "bench/FileHostThread.h"
#include "bench/PeakMemory.h"
#include "updater/DownLoadSoftWare.h"
#include "updater/PackageInstaller.h"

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

constexpr qint64 MB = 1024 * 1024;

// A client package of about sizeMb: many small files and a few large ones of incompressible
// data (stored), with compressible text files between them; the client itself is a script.
bool makePackage(const QString &path, qint64 sizeMb)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    QRandomGenerator gen(11);
    QByteArray noise(MB, Qt::Uninitialized);
    gen.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    const QByteArray text = QByteArray("function update(part) { return part * 2; }\n").repeated(24000);
    auto add = [&](const QString &name, const QByteArray &data, quint32 mode, int level) {
        QuaZipNewInfo info(name);
        info.externalAttr = mode << 16;
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, info, nullptr, 0, level ? Z_DEFLATED : 0, level))
            return false;
        const bool written = out.write(data) == data.size();
        out.close();
        return written && out.getZipError() == ZIP_OK;
    };
    if (!add(QStringLiteral("Quillory"), "#!/bin/sh\n", 0100755, 6))
        return false;
    qint64 bytes = 0;
    for (int i = 0; bytes < sizeMb * MB; ++i) {
        const bool large = i % 50 == 0;
        const bool isText = i % 4 == 0;
        QByteArray data = (isText ? text : noise).left(large ? MB : 64 * 1024);
        data[0] = char(i);
        if (!add(QStringLiteral("lib/part%1/file%2.bin").arg(i % 20).arg(i), data, 0100644, isText ? 6 : 0))
            return false;
        if (!isText)
            bytes += data.size();
    }
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

struct Download
{
    bool ok = false;
    double seconds = 0;
    double peakGrowthMb = 0;
};

Download downloadWithUpdater(const QString &url, const QString &dir)
{
    Download run;
    QDir().mkpath(dir);
    QDir::setCurrent(dir);
    DownLoadSoftWare dl;
    QEventLoop loop;
    QObject::connect(&dl, &DownLoadSoftWare::vDownloadFinished, [&] {
        run.ok = true;
        loop.quit();
    });
    QObject::connect(&dl, &DownLoadSoftWare::vGetDownloadError, [&] { loop.quit(); });
    const PeakMemory peak;
    QElapsedTimer clock;
    clock.start();
    dl.downloadPackage(url);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    run.seconds = clock.elapsed() / 1000.0;
    run.peakGrowthMb = peak.growthMb();
    return run;
}

double runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    QElapsedTimer clock;
    clock.start();
    tool.start(program, arguments);
    if (!tool.waitForFinished(120000) || tool.exitCode() != 0) {
        std::printf("  %s failed: %s\n", qPrintable(program), tool.readAllStandardError().constData());
        return -1;
    }
    return clock.elapsed() / 1000.0;
}

// An installation that the package replaces file by file.
bool makeInstallation(const QString &dir, const QString &package)
{
    QDir(dir).removeRecursively();
    return QDir().mkpath(dir) && SafeUnzip::extractDir(package, dir);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
        std::printf("bench_update: cannot write the packages\n");
        return 1;
    }
    const double largeFileMb = QFileInfo(files + QStringLiteral("/large.zip")).size() / double(MB);

    double curlS = -1;
    Download small;
    Download large;
    {
        const FileHostThread host(files);
        const QString base = host.baseUrl();
        curlS = runTool(QStringLiteral("curl"),
                        {QStringLiteral("-sS"), QStringLiteral("-o"),
                         tmp.path() + QStringLiteral("/curl.zip"), base + QStringLiteral("large.zip")});
        QFile::remove(tmp.path() + QStringLiteral("/curl.zip"));
        small = downloadWithUpdater(base + QStringLiteral("small.zip"), tmp.path() + "/dl_small");
        large = downloadWithUpdater(base + QStringLiteral("large.zip"), tmp.path() + "/dl_large");
        QDir::setCurrent(tmp.path());
    }

    // The install: over an installation of the same size (every file replaced), against unzip
    // laying the package over a plain copy of it.
    const QString package = tmp.path() + QStringLiteral("/dl_large/edu_update.zip");
    const QString install = tmp.path() + QStringLiteral("/install");
    const QString plain = tmp.path() + QStringLiteral("/plain");
    double installS = -1;
    double unzipS = -1;
    if (large.ok && makeInstallation(install, package) && makeInstallation(plain, package)) {
        // Both sides start with nothing waiting to be written, and both end with the new files on the
        // disk (the install syncs them before its exchange).
        runTool(QStringLiteral("sync"), {});
        unzipS = runTool(QStringLiteral("unzip"),
                         {QStringLiteral("-q"), QStringLiteral("-o"), package, QStringLiteral("-d"), plain});
        const double syncS = runTool(QStringLiteral("sync"), {QStringLiteral("--file-system"), plain});
        unzipS = unzipS < 0 || syncS < 0 ? -1 : unzipS + syncS;
        runTool(QStringLiteral("sync"), {});
        QElapsedTimer clock;
        clock.start();
        PackageInstaller installer(install);
        QString error;
        if (installer.install(package, QStringLiteral("2.0.0"), &error)) {
            installer.removeOldInstallation();
            installS = clock.elapsed() / 1000.0;
        } else {
            std::printf("  install failed: %s\n", qPrintable(error));
        }
    }

    std::printf("bench_update: %.0f MB package over loopback\n", largeFileMb);
    if (curlS < 0 || !small.ok || !large.ok || installS < 0 || unzipS < 0)
        return 1;
    std::printf("  curl:              %.2f s (%.0f MB/s)\n", curlS, largeFileMb / curlS);
    std::printf("  DownLoadSoftWare:  %.2f s (%.0f MB/s)\n", large.seconds, largeFileMb / large.seconds);
    std::printf("  ratio (DownLoadSoftWare / curl): %.2f\n", large.seconds / curlS);
    std::printf("  peak memory growth: %.1f MB for %lld MB, %.1f MB for %lld MB\n", small.peakGrowthMb,
                smallMb, large.peakGrowthMb, largeMb);
    std::printf("  unzip over a copy, then sync: %.2f s\n", unzipS);
    std::printf("  install (stage, unpack, check, exchange, remove old): %.2f s\n", installS);
    std::printf("  ratio (install / unzip): %.2f\n", installS / unzipS);
    return 0;
}
