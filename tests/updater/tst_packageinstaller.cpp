#include "UpdaterFixture.h"
#include "app/package/StagedDir.h"
#include "updater/PackageInstaller.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <unistd.h>

using namespace UpdaterFixture;

namespace {

int refuseExchange(const char *, const char *)
{
    errno = EINVAL;
    return -1;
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
        QTest::newRow("client not executable") << "not-executable";
        QTest::newRow("client a folder") << "client-folder";
        QTest::newRow("file system cannot exchange") << "no-exchange";
    }
    void failuresKeepTheOldInstallation()
    {
        QFETCH(QString, damage);
        QVector<ZipEntry> entries = packageEntries(m_new, "/dev/null");
        if (damage == "unsafe")
            entries.insert(20, {"../../escaped.txt", "evil", 0100644});
        else if (damage == "not-executable")
            entries.last().unixMode = 0100644;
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
};

QTEST_GUILESS_MAIN(TestPackageInstaller)
#include "tst_packageinstaller.moc"
