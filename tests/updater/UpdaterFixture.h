#pragma once

#include "tests/download/TestFiles.h"
#include "tests/download/ZipMaker.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QtTest>

// An installation of the client as the updater finds it, and a package of a newer one. The
// stand-in client "Quillory" is a shell script that appends its version to a record file
// outside the installation, so a test sees which client started and how often.
namespace UpdaterFixture {

using Manifest = QMap<QString, QByteArray>;

inline QByteArray stubClient(const QString &record, const QString &version)
{
    return "#!/bin/sh\necho '" + version.toUtf8() + "' >> '" + record.toUtf8() + "'\n";
}

// The versions of the clients started so far, in order.
inline QStringList starts(const QString &record)
{
    return QString::fromUtf8(TestFiles::read(record)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The client of that version started, and only once: a second start would show within 200 ms.
inline void expectStartedOnce(const QString &record, const QString &version)
{
    QTRY_COMPARE(starts(record), QStringList({version}));
    QTest::qWait(200);
    QCOMPARE(starts(record), QStringList({version}));
}

inline QString iniVersion(const QString &dir)
{
    QSettings ini(dir + QStringLiteral("/update.ini"), QSettings::IniFormat);
    return ini.value(QStringLiteral("update/version")).toString();
}

// The installation's files without those the updater itself writes there (its log, the
// package while it downloads, "update.ini", whose version is compared on its own).
inline Manifest installManifest(const QString &dir)
{
    Manifest m = TestFiles::manifest(dir);
    for (const QString &own : {QStringLiteral("updateLog.txt"), QStringLiteral("edu_update.zip"),
                               QStringLiteral("update.ini"), QStringLiteral("update.ini.lock")})
        m.remove(own);
    return m;
}

struct Release
{
    QString version;
    QVector<ZipEntry> files; // besides the client itself
};

// The installed release: a client, a library, many small files and a file of the user's.
inline Release oldRelease(int smallFiles = 40)
{
    Release r{QStringLiteral("1.0.0"), {}};
    r.files.append({QStringLiteral("lib/libquillory.so"), QByteArray("old library").repeated(100), 0100755});
    for (int i = 0; i < smallFiles; ++i)
        r.files.append({QStringLiteral("resources/part%1/file%2.txt").arg(i % 7).arg(i),
                        "old " + QByteArray::number(i), 0100644});
    r.files.append({QStringLiteral("setting.ini"), "[CLIENT]\nisfirstlogin=1\n", 0100644});
    return r;
}

// The newer release: every old file replaced, some added; the user's file is not in it.
inline Release newRelease(int smallFiles = 40, int bigFileBytes = 0)
{
    Release r{QStringLiteral("2.0.0"), {}};
    r.files.append({QStringLiteral("lib/libquillory.so"), QByteArray("new library").repeated(100), 0100755});
    for (int i = 0; i < smallFiles; ++i)
        r.files.append({QStringLiteral("resources/part%1/file%2.txt").arg(i % 7).arg(i),
                        "new " + QByteArray::number(i), 0100644});
    r.files.append({QStringLiteral("resources/added.txt"), "added", 0100644});
    if (bigFileBytes > 0)
        r.files.append({QStringLiteral("resources/big.bin"), QByteArray(bigFileBytes, 'b'), 0100644});
    return r;
}

inline void writeInstallation(const QString &dir, const Release &release, const QString &record,
                              const QString &address)
{
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    for (const ZipEntry &e : release.files) {
        TestFiles::write(dir + QLatin1Char('/') + e.name, e.data);
        QFile::setPermissions(dir + QLatin1Char('/') + e.name,
                              QFile::Permissions(e.unixMode & 0100 ? 0x7755 : 0x6644));
    }
    TestFiles::write(dir + QStringLiteral("/Quillory"), stubClient(record, release.version));
    QFile::setPermissions(dir + QStringLiteral("/Quillory"), QFile::Permissions(0x7755));
    QSettings ini(dir + QStringLiteral("/update.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("update/address"), address);
    ini.setValue(QStringLiteral("update/version"), release.version);
    ini.setValue(QStringLiteral("update/classversion"), QStringLiteral("7.0"));
}

inline QVector<ZipEntry> packageEntries(const Release &release, const QString &record)
{
    QVector<ZipEntry> entries = release.files;
    entries.append({QStringLiteral("Quillory"), stubClient(record, release.version), 0100755});
    return entries;
}

// What the installation must hold after the release's package was laid over it.
inline Manifest expectedAfter(const QString &oldDir, const Release &release, const QString &record,
                              const QString &scratch)
{
    const QString copy = scratch + QStringLiteral("/expected");
    QDir(copy).removeRecursively();
    QDir().mkpath(copy);
    const Manifest old = installManifest(oldDir);
    Manifest m = old;
    for (const ZipEntry &e : packageEntries(release, record)) {
        const QString path = copy + QLatin1Char('/') + e.name;
        TestFiles::write(path, e.data);
        QFile::setPermissions(path, QFile::Permissions(e.unixMode & 0100 ? 0x7755 : 0x6644));
    }
    const Manifest added = TestFiles::manifest(copy);
    for (auto it = added.cbegin(); it != added.cend(); ++it)
        m.insert(it.key(), it.value());
    QDir(copy).removeRecursively();
    return m;
}

// The lock file that a running updater holds beside the installation.
inline QString updateLock(const QString &dir)
{
    const QFileInfo info(dir);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".update.lock");
}

// Entries beside the installation that an unpack left ("." names), not the lock of a running
// updater.
inline QStringList leftoversBeside(const QString &dir)
{
    const QFileInfo info(dir);
    QStringList found = QDir(info.absolutePath())
                            .entryList({QStringLiteral(".") + info.fileName() + QStringLiteral(".*")},
                                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    found.removeAll(QFileInfo(updateLock(dir)).fileName());
    return found;
}

} // namespace UpdaterFixture
