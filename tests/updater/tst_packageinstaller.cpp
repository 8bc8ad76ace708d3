#include "UpdaterFixture.h"
#include "app/package/StagedDir.h"
#include "updater/InstallationFolder.h"
#include "updater/PackageInstaller.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace UpdaterFixture;

namespace {

int refuseExchange(const char *, const char *)
{
    errno = EINVAL;
    return -1;
}

// The rights of a file (the low nine bits of its mode), or -1 when nothing is there.
int rightsOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

QFile::Permissions unixPermissions(int mode)
{
    QFile::Permissions p;
    const QFile::Permission bits[] = {QFile::ExeOther, QFile::WriteOther, QFile::ReadOther,
                                      QFile::ExeGroup, QFile::WriteGroup, QFile::ReadGroup,
                                      QFile::ExeOwner, QFile::WriteOwner, QFile::ReadOwner};
    for (int i = 0; i < 9; ++i) {
        if (mode & (1 << i))
            p |= bits[i];
    }
    return p;
}

} // namespace

// The install step on its own: the installation folder holds the whole old installation or the
// whole new one, each with its own version.
class TestPackageInstaller : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_install;
    QString m_record;
    QString m_package;
    Release m_old = oldRelease();
    Release m_new = newRelease();

    void prepare(const QVector<ZipEntry> &entries)
    {
        m_install = m_tmp.path() + "/" + QTest::currentTestFunction() + "_" +
                    QString(QTest::currentDataTag()).replace(' ', '_') + "/install";
        m_record = m_install + ".starts";
        m_package = m_install + "/edu_update.zip";
        writeInstallation(m_install, m_old, m_record, "http://127.0.0.1:1");
        QVERIFY(makeZip(m_package, entries, 0));
    }

private slots:
    void cleanup() { StagedDir::setExchangeFunction(nullptr); }

    void installsOverACopyAndExchanges()
    {
        prepare(packageEntries(m_new, "/dev/null"));
        const Manifest expected = expectedAfter(m_install, m_new, "/dev/null", m_tmp.path());
        // Reach the old installation's files by hard links of our own: nothing may write through
        // to them, "update.ini" above all (the old installation keeps its own version).
        const QString oldIni = m_tmp.path() + "/old-update.ini";
        const QString oldLib = m_tmp.path() + "/old-lib";
        QCOMPARE(::link(QFile::encodeName(m_install + "/update.ini").constData(),
                        QFile::encodeName(oldIni).constData()),
                 0);
        QCOMPARE(::link(QFile::encodeName(m_install + "/lib/libquillory.so").constData(),
                        QFile::encodeName(oldLib).constData()),
                 0);
        const QByteArray oldIniBytes = TestFiles::read(oldIni);

        PackageInstaller installer(m_install);
        QString error;
        QVERIFY2(installer.install(m_package, m_new.version, &error), qPrintable(error));
        QCOMPARE(installManifest(m_install), expected);
        QCOMPARE(iniVersion(m_install), m_new.version);
        QCOMPARE(QDir::currentPath(), m_install);
        QCOMPARE(TestFiles::read(oldIni), oldIniBytes);
        QCOMPARE(TestFiles::read(oldLib), QByteArray("old library").repeated(100));
        QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
        // The other keys of "update.ini" are the client's and stay.
        QSettings ini(m_install + "/update.ini", QSettings::IniFormat);
        QCOMPARE(ini.value("update/classversion").toString(), QString("7.0"));

        QCOMPARE(leftoversBeside(m_install).size(), 1); // the old installation until it goes
        installer.removeOldInstallation();
        QCOMPARE(leftoversBeside(m_install), QStringList());
    }

    void failuresKeepTheOldInstallation_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("damaged entry") << "checksum";
        QTest::newRow("entry outside") << "unsafe";
        QTest::newRow("client a folder") << "client-folder";
        QTest::newRow("file system cannot exchange") << "no-exchange";
    }
    void failuresKeepTheOldInstallation()
    {
        QFETCH(QString, damage);
        QVector<ZipEntry> entries = packageEntries(m_new, "/dev/null");
        if (damage == "unsafe")
            entries.insert(20, {"../../escaped.txt", "evil", 0100644});
        else if (damage == "client-folder")
            entries.last() = {"Quillory/", {}, 040755};
        prepare(entries);
        if (damage == "checksum") {
            QByteArray bytes = TestFiles::read(m_package);
            bytes[bytes.indexOf("new 17") + 2] = 'X';
            TestFiles::write(m_package, bytes);
        }
        if (damage == "no-exchange")
            StagedDir::setExchangeFunction(&refuseExchange);
        const Manifest before = installManifest(m_install);

        {
            PackageInstaller installer(m_install);
            QString error;
            QVERIFY(!installer.install(m_package, m_new.version, &error));
            QVERIFY(!error.isEmpty());
            installer.removeOldInstallation();
        }
        QCOMPARE(installManifest(m_install), before);
        QCOMPARE(iniVersion(m_install), m_old.version);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        QVERIFY(!QFile::exists(m_tmp.path() + "/escaped.txt"));
    }

    // The programs started from the installation, the client and (where the installation holds
    // it) the updater, can be started after the install whatever rights the package gives them,
    // also none at all (a package made on MS-DOS or Windows carries no modes): the owner may run
    // them, and so may group and others where they may read them. Every other file keeps the
    // rights the package gives it, or without them those of a new file (0644 under umask 022),
    // and is never made executable. -1: the file is not there.
    void programsAreMadeExecutable_data()
    {
        QTest::addColumn<int>("host");
        QTest::addColumn<int>("clientMode");     // in the package
        QTest::addColumn<int>("updaterMode");    // in the package
        QTest::addColumn<int>("oldUpdater");     // the installed updater's rights
        QTest::addColumn<int>("libraryMode");    // "lib/libquillory.so" in the package
        QTest::addColumn<int>("textMode");       // a resource file in the package
        QTest::addColumn<QVector<int>>("after"); // client, updater, library, resource
        const int dos = int(ZipHost::MsDos);
        const int unix = int(ZipHost::Unix);
        QTest::newRow("made on MS-DOS: no modes")
            << dos << 0 << 0 << -1 << 0 << 0 << QVector<int>{0755, 0755, 0644, 0644};
        QTest::newRow("made on MS-DOS, no updater")
            << dos << 0 << -1 << -1 << 0 << 0 << QVector<int>{0755, -1, 0644, 0644};
        QTest::newRow("programs without exec bits, other files with them")
            << unix << 0100644 << 0100600 << -1 << 0100755 << 0100755 << QVector<int>{0755, 0700, 0755, 0755};
        QTest::newRow("programs without exec bits, other files neither")
            << unix << 0100644 << 0100640 << -1 << 0100644 << 0100600 << QVector<int>{0755, 0750, 0644, 0600};
        QTest::newRow("programs executable already")
            << unix << 0100755 << 0100750 << -1 << 0100644 << 0100644 << QVector<int>{0755, 0750, 0644, 0644};
        QTest::newRow("Unix host, client without a mode")
            << unix << 0 << -1 << -1 << 0100644 << 0 << QVector<int>{0755, -1, 0644, 0644};
        QTest::newRow("installed updater not executable, not in the package")
            << unix << 0100755 << -1 << 0644 << 0100644 << 0100644 << QVector<int>{0755, 0755, 0644, 0644};
    }
    void programsAreMadeExecutable()
    {
        QFETCH(int, host);
        QFETCH(int, clientMode);
        QFETCH(int, updaterMode);
        QFETCH(int, oldUpdater);
        QFETCH(int, libraryMode);
        QFETCH(int, textMode);
        QFETCH(QVector<int>, after);
        const mode_t previousMask = ::umask(022);
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
        QVector<ZipEntry> entries = {
            {"Quillory", "#!/bin/sh\necho new\n", quint32(clientMode)},
            {"lib/libquillory.so", "new library", quint32(libraryMode)},
            {"resources/notes.txt", "new notes", quint32(textMode)},
        };
        if (updaterMode >= 0)
            entries.append({"Update", "#!/bin/sh\necho new updater\n", quint32(updaterMode)});
        m_install = m_tmp.path() + "/" + QTest::currentTestFunction() + "_" +
                    QString(QTest::currentDataTag()).replace(' ', '_') + "/install";
        m_package = m_install + "/edu_update.zip";
        writeInstallation(m_install, m_old, "/dev/null", "http://127.0.0.1:1");
        QVERIFY(makeZip(m_package, entries, 0, ZipHost(host)));
        // Our own hard link to the installed updater: its rights stay those of the old tree.
        const QString oldUpdaterLink = m_tmp.path() + "/" + QTest::currentDataTag() + ".old-update";
        if (oldUpdater >= 0) {
            TestFiles::write(m_install + "/Update", "#!/bin/sh\necho old updater\n");
            QVERIFY(QFile::setPermissions(m_install + "/Update", unixPermissions(oldUpdater)));
            QCOMPARE(::link(QFile::encodeName(m_install + "/Update").constData(),
                            QFile::encodeName(oldUpdaterLink).constData()),
                     0);
        }

        PackageInstaller installer(m_install);
        QString error;
        QVERIFY2(installer.install(m_package, m_new.version, &error), qPrintable(error));
        installer.removeOldInstallation();
        QCOMPARE(iniVersion(m_install), m_new.version);
        const QStringList files = {"Quillory", "Update", "lib/libquillory.so", "resources/notes.txt"};
        for (int i = 0; i < files.size(); ++i)
            QVERIFY2(rightsOf(m_install + "/" + files.at(i)) == after.at(i),
                     qPrintable(QString("%1: %2, expected %3")
                                    .arg(files.at(i))
                                    .arg(rightsOf(m_install + "/" + files.at(i)), 0, 8)
                                    .arg(after.at(i), 0, 8)));
        if (oldUpdater >= 0) {
            QCOMPARE(rightsOf(oldUpdaterLink), oldUpdater);
            QCOMPARE(TestFiles::read(m_install + "/Update"), QByteArray("#!/bin/sh\necho old updater\n"));
        }
        QCOMPARE(leftoversBeside(m_install), QStringList());
    }

    // What a killed run left beside the installation goes before anything else.
    void leftoversOfAKilledRunAreCleared()
    {
        prepare(packageEntries(m_new, "/dev/null"));
        const Manifest before = installManifest(m_install);
        TestFiles::write(StagedDir::stagePrefix(m_install) + "x1Y2z3/Quillory", "half");
        TestFiles::write(StagedDir::stagePrefix(m_install) + "a1B2c3/lib/old.so", "old tree");
        PackageInstaller::clearLeftovers(m_install);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        QCOMPARE(installManifest(m_install), before);
    }

    // Another installation beside this one whose name begins with this one's, in the middle of
    // its own update: its lock file and its half-built stage begin like this installation's
    // leftovers. Clearing this installation's leftovers removes this installation's only.
    void leftoversOfAnotherInstallationStay_data()
    {
        QTest::addColumn<QString>("sibling");
        QTest::newRow("install.old-1") << "install.old-1";
        QTest::newRow("install.unpack-1") << "install.unpack-1";
        QTest::newRow("install.old- and six letters") << "install.old-Ab12Cd";
        QTest::newRow("install.unpack- and six letters") << "install.unpack-Xy34Zw";
    }
    void leftoversOfAnotherInstallationStay()
    {
        QFETCH(QString, sibling);
        prepare(packageEntries(m_new, "/dev/null"));
        const QString beside = QFileInfo(m_install).absolutePath();
        const QString other = beside + "/" + sibling;
        writeInstallation(other, m_old, "/dev/null", "http://127.0.0.1:1");
        TestFiles::write(updateLock(other), "");
        TestFiles::write(StagedDir::stagePrefix(other) + "Qw12Er/Quillory", "half of the other's update");
        TestFiles::write(StagedDir::asidePrefix(other) + "Qw12Er/Quillory", "the other's old tree");
        const Manifest othersBefore = TestFiles::manifest(beside);
        TestFiles::write(StagedDir::stagePrefix(m_install) + "x1Y2z3/Quillory", "half");
        TestFiles::write(StagedDir::asidePrefix(m_install) + "a1B2c3/lib/old.so", "old tree");

        PackageInstaller::clearLeftovers(m_install);
        QCOMPARE(TestFiles::manifest(beside), othersBefore);
    }

    // A run of the updater started in the installation just before an update exchanged it works
    // in a stage or in the old tree: the installation it belongs to is the one whose stage or old
    // tree that is (".<name>.unpack-" or ".<name>.old-" and six letters or digits), and only
    // those exact forms are taken for one. A folder of another name is an installation of its own.
    void installationOfTheFolderARunStartedIn_data()
    {
        QTest::addColumn<QString>("startedIn");
        QTest::addColumn<QString>("installation"); // empty: none
        const struct
        {
            const char *name;
            const char *startedIn;
            const char *installation;
        } rows[] = {
            {"the installation", "install", "install"},
            {"its stage or exchanged old tree", ".install.unpack-Ab12Cd", "install"},
            {"its old tree moved aside", ".install.old-Ab12Cd", "install"},
            {"the stage of its old tree's name", "..install.old-Ab12Cd.unpack-9zY8xW", "install"},
            {"five letters", ".install.old-Ab12C", ".install.old-Ab12C"},
            {"seven letters", ".install.unpack-Ab12Cd7", ".install.unpack-Ab12Cd7"},
            {"a sign among the six", ".install.old-Ab-2Cd", ".install.old-Ab-2Cd"},
            {"no dot before the name", "install.old-Ab12Cd", "install.old-Ab12Cd"},
            {"of an installation that is gone", ".gone.unpack-Ab12Cd", ""},
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << QString(row.startedIn) << QString(row.installation);
    }
    void installationOfTheFolderARunStartedIn()
    {
        QFETCH(QString, startedIn);
        QFETCH(QString, installation);
        const QString beside = m_tmp.path() + "/" + QTest::currentTestFunction() + "_" +
                               QString(QTest::currentDataTag()).replace(' ', '_');
        QVERIFY(QDir().mkpath(beside + "/install"));
        QVERIFY(QDir().mkpath(beside + "/" + startedIn));
        const QString expected = installation.isEmpty() ? QString() : beside + "/" + installation;
        QCOMPARE(InstallationFolder::of(beside + "/" + startedIn), expected);
    }
};

QTEST_GUILESS_MAIN(TestPackageInstaller)
#include "tst_packageinstaller.moc"
