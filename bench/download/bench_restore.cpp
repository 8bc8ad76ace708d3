// Restores the local web application (LocalWebApp::restore, on the main thread, over a present
// "dist") from a 30 MB archive of many small page files, against unzip unpacking the same archive
// into an empty folder.
#include "app/LocalWebApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char *argv[])
{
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

    constexpr int Rounds = 2;
    double restoreS = 1e9;
    double unzipS = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        if (!LocalWebApp::restore()) {
            std::printf("bench_restore: the restore failed\n");
            return 1;
        }
        restoreS = qMin(restoreS, clock.elapsed() / 1000.0);

        const QString plain = tmp.path() + QStringLiteral("/plain");
        QDir(plain).removeRecursively();
        QProcess unzip;
        clock.restart();
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), plain});
        if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0) {
            std::printf("bench_restore: unzip failed\n");
            return 1;
        }
        unzipS = qMin(unzipS, clock.elapsed() / 1000.0);
    }
    std::printf("bench_restore: %.0f MB web application archive, best of %d\n",
                QFileInfo(archive).size() / double(MB), Rounds);
    std::printf("  unzip into an empty folder: %.3f s\n", unzipS);
    std::printf("  LocalWebApp::restore over the present one: %.3f s\n", restoreS);
    std::printf("  ratio (restore / unzip): %.2f\n", restoreS / unzipS);
    return 0;
}
