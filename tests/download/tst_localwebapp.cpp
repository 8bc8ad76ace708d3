/*
 * Runs unpack, keep and restore of the web pages against a real archive in a temporary folder. The
 * tests share that one archive path, the "dist" folder and the recorded versions, so a test first
 * writes the archive it needs; "dist" is cleared before each test and data row. A first
 * unpackIfMissing() builds the starting tree, then the archive is changed or damaged, and a second
 * call is judged by the pages left, the versions and the leftovers beside "dist".
 */
#include "TestFiles.h"
#include "ZipMaker.h"
#include "app/ClientConfig.h"
#include "app/LocalWebApp.h"
#include "app/package/StagedDir.h"

#include <QTemporaryDir>
#include <QtTest>

using TestFiles::manifest;
using TestFiles::read;
using TestFiles::tree;
using TestFiles::write;

class TestLocalWebApp : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_archive;

    // WriteOnly truncates, so these nine bytes are all that is left of an earlier archive. The
    // file closes on return, before the caller unpacks.
    void writeBrokenArchive()
    {
        QFile f(m_archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a zip");
    }

    QString readVersion(const char *key) { return ClientConfig::instance()->readUpdate("update", key); }
    // Gives the three keys known values, so a test can tell a cleared key from one that was never
    // written.
    void recordVersions()
    {
        ClientConfig::instance()->writeUpdate("update", "version", "3.1.0");
        ClientConfig::instance()->writeUpdate("update", "classversion", "2.4.0");
        ClientConfig::instance()->writeUpdate("update", "gameversion", "1.9.0");
    }
    // What lies beside "dist" apart from it: leftovers of an unpack.
    QStringList besideDist() { return tree(LocalWebApp::configDir()).filter(QRegularExpression("^\\.dist")); }

private slots:
    void initTestCase()
    {
        // Set before the first LocalWebApp call, so that the folders it works in fall inside the
        // temporary folder and not in the user's own configuration.
        qputenv("XDG_CONFIG_HOME", (m_tmp.path() + "/config").toUtf8());
        m_archive = m_tmp.path() + "/app/dist/dist.zip";
        QDir().mkpath(QFileInfo(m_archive).absolutePath());
        LocalWebApp::setSourceArchive(m_archive);
        // "update.ini" lies in the working folder.
        QVERIFY(QDir::setCurrent(m_tmp.path()));
    }

    // Also runs before each data row. With the folder gone, the first unpackIfMissing() of a test
    // has to unpack; the archive itself stays from the test before.
    void init() { QDir(LocalWebApp::distDir()).removeRecursively(); }

    // A broken or missing archive leaves no "dist" folder, so the next start tries again.
    void failedUnpackIsRetried()
    {
        QFile::remove(m_archive);
        QVERIFY(!LocalWebApp::unpackIfMissing());
        QVERIFY(!QFileInfo::exists(LocalWebApp::distDir()));
        writeBrokenArchive();
        QVERIFY(!LocalWebApp::unpackIfMissing());
        QVERIFY(!QFileInfo::exists(LocalWebApp::distDir()));

        // Nothing is reset between the failures and this attempt: the absent folder alone must be
        // enough to make the next call unpack.
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "lobby"}}));
        QVERIFY(LocalWebApp::unpackIfMissing());
        QCOMPARE(read(LocalWebApp::distDir() + "/classlist/index.html"), QByteArray("lobby"));
    }

    void presentFolderIsKept()
    {
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "lobby"}}));
        QVERIFY(LocalWebApp::unpackIfMissing());
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "newer"}}));
        // True here means that the folder is present, not that something was unpacked: the archive
        // already holds "newer", yet the page stays "lobby".
        QVERIFY(LocalWebApp::unpackIfMissing());
        QCOMPARE(read(LocalWebApp::distDir() + "/classlist/index.html"), QByteArray("lobby"));
    }

    void restoreReplacesTheFolder()
    {
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "lobby"}}));
        QVERIFY(LocalWebApp::unpackIfMissing());
        // A file that neither archive contains. A restore that merged into the old folder would
        // leave it there.
        QFile stray(LocalWebApp::distDir() + "/stray.txt");
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "newer"}}));
        QVERIFY(LocalWebApp::restore());
        QCOMPARE(read(LocalWebApp::distDir() + "/classlist/index.html"), QByteArray("newer"));
        QVERIFY(!QFile::exists(LocalWebApp::distDir() + "/stray.txt"));
    }

    void restoreClearsPackageVersions()
    {
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "lobby"}}));
        recordVersions();
        QVERIFY(LocalWebApp::restore());
        // A null QString equals an empty one, so both a removed key and an emptied value pass. The
        // overall "version" does not belong to the packages and has to survive.
        QCOMPARE(readVersion("classversion"), QString());
        QCOMPARE(readVersion("gameversion"), QString());
        QCOMPARE(readVersion("version"), QString("3.1.0"));
    }

    // The restore must not throw the pages away before the new ones are whole.
    void failedRestoreKeepsPagesAndVersions_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("no archive") << "missing";
        QTest::newRow("not a zip") << "garbage";
        QTest::newRow("damaged last entry") << "damaged";
        QTest::newRow("empty archive") << "empty";
    }
    void failedRestoreKeepsPagesAndVersions()
    {
        QFETCH(QString, archive);
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "lobby"}, {"game/student.html", "game"}}));
        QVERIFY(LocalWebApp::unpackIfMissing());
        // This file is not in the archive, so the old tree can't be had again by unpacking: a
        // failed restore must really have left it alone.
        write(LocalWebApp::distDir() + "/game/downloaded.js", "a later package");
        recordVersions();
        const auto before = manifest(LocalWebApp::distDir());

        const QByteArray big = QByteArray("restored ").repeated(5000);
        if (archive == "missing") {
            QFile::remove(m_archive);
        } else if (archive == "garbage") {
            writeBrokenArchive();
        } else if (archive == "empty") {
            QVERIFY(makeZip(m_archive, {}));
        } else {
            // The 0 keeps the data uncompressed, so the text can be found in the raw bytes. The
            // first entry stays intact, which means the failure shows only after a good page has
            // been unpacked.
            QVERIFY(
                makeZip(m_archive, {{"classlist/index.html", "new lobby"}, {"lottery/index.html", big}}, 0));
            QByteArray bytes = read(m_archive);
            // Byte 100 of the repeated nine-letter text is an "e" (100 = 11 * 9 + 1), so writing
            // "X" is a real change and breaks the entry's checksum.
            bytes[bytes.indexOf(big) + 100] = 'X';
            write(m_archive, bytes);
        }
        QVERIFY(!LocalWebApp::restore());
        QCOMPARE(manifest(LocalWebApp::distDir()), before);
        QCOMPARE(readVersion("classversion"), QString("2.4.0"));
        QCOMPARE(readVersion("gameversion"), QString("1.9.0"));
        QCOMPARE(besideDist(), QStringList());
    }

    // The process dies at each point of a restore; the next start finds a whole tree, the old
    // one or the new one, and nothing else beside it.
    void interruptedRestoreNextStartFindsWholeTree_data()
    {
        QTest::addColumn<QString>("killedAt");
        // Tells which tree must be found: the new one counts from the moment it bears the name
        // "dist", not from the moment it is complete.
        QTest::addColumn<bool>("newTree");
        QTest::newRow("while unpacking") << "staging" << false;
        QTest::newRow("between the two renames") << "aside" << false;
        QTest::newRow("after the two renames") << "renamed" << true;
        QTest::newRow("after the exchange") << "exchanged" << true;
    }
    void interruptedRestoreNextStartFindsWholeTree()
    {
        QFETCH(QString, killedAt);
        QFETCH(bool, newTree);
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "old lobby"}, {"old.js", "old"}}));
        QVERIFY(LocalWebApp::unpackIfMissing());
        const auto oldTree = manifest(LocalWebApp::distDir());

        // What an unpack leaves at each point, under the names it uses.
        const QString dist = LocalWebApp::distDir();
        // The prefixes come from StagedDir, so the folders laid out by hand are recognised as its
        // own leftovers; the ending stands in for the random part.
        const QString stage = StagedDir::stagePrefix(dist) + "Ab12Cd";
        const QString aside = StagedDir::asidePrefix(dist) + "Ab12Cd";
        write(stage + "/classlist/index.html", "new lobby");
        // A stage cut short lacks "new.js". Were it taken for the new tree, the comparison would
        // show it.
        const bool whole = killedAt != "staging";
        if (whole)
            write(stage + "/new.js", "new");
        // Taken before the renames, because in two of the rows the stage folder moves to "dist".
        const auto stagedTree = manifest(stage);
        // "dist" is absent here while a whole new tree lies in the stage and the old one aside.
        // The old one is expected back.
        if (killedAt == "aside") {
            QVERIFY(QDir().rename(dist, aside));
        } else if (killedAt == "renamed") {
            QVERIFY(QDir().rename(dist, aside));
            QVERIFY(QDir().rename(stage, dist));
        } else if (killedAt == "exchanged") {
            // Three renames end where one exchange would: the new tree in "dist", the old one
            // under the stage's name. The detour is needed because a plain rename can't swap two
            // filled folders.
            QVERIFY(QDir().rename(dist, aside));
            QVERIFY(QDir().rename(stage, dist));
            QVERIFY(QDir().rename(aside, stage));
        }

        // Plays the next start. The archive still holds the old pages, so unpacking it again in
        // the last two rows would give the wrong tree.
        QVERIFY(LocalWebApp::unpackIfMissing());
        QCOMPARE(manifest(dist), newTree ? stagedTree : oldTree);
        QCOMPARE(besideDist(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestLocalWebApp)
#include "tst_localwebapp.moc"
