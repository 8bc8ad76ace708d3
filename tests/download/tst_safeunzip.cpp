/*
 * Unpacks archives built on the spot into a target folder and compares the disk before and after.
 * Each test and data row gets its own root with a target and an "outside" folder, so files that
 * escape, and stages left beside the target, show up in a listing of the root. SafeUnzip is driven
 * from outside, while the flush and the folder exchange are swapped for local functions that fail
 * or record. Those replacements are global to the process and must be taken back before the next
 * test.
 */
#include "TestFiles.h"
#include "ZipMaker.h"
#include "app/package/SafeUnzip.h"
#include "app/package/StagedDir.h"
#include "platform/system/DiskSync.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file system that cannot exchange two folders.
int refuseExchange(const char *, const char *)
{
    // The error renameat2 gives when a file system does not know the exchange flag.
    errno = EINVAL;
    return -1;
}

// What reached the disk and the folders, in order: a flush names the tree it flushed as it was
// at that moment.
QStringList s_calls;

int recordFlush(int fd)
{
    // Only a descriptor arrives, so the folder's path is read back from the link that Linux keeps
    // for it under /proc.
    const QString folder = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd));
    // The tree is listed before the flush and at this very call: a file written later would be
    // absent from the entry.
    s_calls << "flush " + TestFiles::tree(folder).join(',');
    return ::syncfs(fd);
}

int recordExchange(const char *from, const char *to)
{
    s_calls << "exchange";
    // Does the real exchange, so the test can also check the resulting tree. Both paths must exist
    // for RENAME_EXCHANGE.
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
}

int flushFails(int)
{
    // A true write error: the data may not have reached the disk, so the new tree must not be put
    // in place.
    errno = EIO;
    return -1;
}

int flushUnknown(int)
{
    // The kernel lacks the call. That says nothing about the data, so it must not be treated like
    // EIO.
    errno = ENOSYS;
    return -1;
}

} // namespace

using TestFiles::manifest;
using TestFiles::read;
using TestFiles::tree;
using TestFiles::write;

class TestSafeUnzip : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_root; // holds the archive, the target and the "outside" folder
    QString m_target;
    QString m_outside;

private slots:
    void init()
    {
        // One temporary folder serves the whole class; the function and row names keep the roots
        // apart. The row "not a zip" of damagedArchivesFail gets "damagedArchivesFail_not_a_zip",
        // a test without rows ends in "_x".
        m_root = m_tmp.path() + "/" + QTest::currentTestFunction() + "_" +
                 (QTest::currentDataTag() ? QString(QTest::currentDataTag()).replace(' ', '_') : "x");
        m_target = m_root + "/target";
        m_outside = m_root + "/outside";
        QDir().mkpath(m_target);
        QDir().mkpath(m_outside);
        // Part of every starting target. After a merge or a failure it must still be there, after
        // a replace it must be gone.
        write(m_target + "/keep.txt", "mine");
    }

    void safeRelativePath_data()
    {
        QTest::addColumn<QString>("name");
        // The cleaned name, or an empty string when the name is refused.
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "a.txt"
                               << "a.txt";
        QTest::newRow("nested") << "dir/sub/a.txt"
                                << "dir/sub/a.txt";
        // The closing slash is kept, so the cleaned name still tells a folder entry from a file.
        QTest::newRow("folder") << "dir/"
                                << "dir/";
        QTest::newRow("dot parts") << "./dir/./a.txt"
                                   << "dir/a.txt";
        // Backslashes turn into slashes and then count as separators. This is why "..\evil.txt"
        // further down is refused like "../evil.txt", although on Linux it would be a plain file
        // name.
        QTest::newRow("backslashes") << "dir\\a.txt"
                                     << "dir/a.txt";
        // Only a part that is exactly ".." is refused; dots inside a longer name are ordinary
        // letters.
        QTest::newRow("dots in a name") << "a..b/c..txt"
                                        << "a..b/c..txt";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "";
        QTest::newRow("absolute backslash") << "\\evil.txt"
                                            << "";
        QTest::newRow("drive") << "C:/evil.txt"
                               << "";
        // A drive letter without a slash is refused too, even though a colon is legal in Linux
        // names.
        QTest::newRow("drive relative") << "c:evil.txt"
                                        << "";
        QTest::newRow("parent") << "../evil.txt"
                                << "";
        QTest::newRow("inner parent") << "dir/../../evil.txt"
                                      << "";
        // This would end at "a.txt" inside the target, but a ".." part is refused without working
        // out where it leads.
        QTest::newRow("harmless inner parent") << "dir/../a.txt"
                                               << "";
        QTest::newRow("backslash parent") << "..\\evil.txt"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
        // Dropping the dot parts leaves no name at all, which counts as refused.
        QTest::newRow("only dots") << "./"
                                   << "";
    }
    void safeRelativePath()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(SafeUnzip::safeRelativePath(name), expected);
    }

    void goodArchiveMergesOverTarget()
    {
        write(m_target + "/dir/old.txt", "old");
        write(m_target + "/replace.txt", "before");
        const QString zip = m_root + "/good.zip";
        // The modes are Unix file modes in octal: 040755 is a folder, 0100755 an executable file.
        // "deep/er/" has no entry of its own, so its folders must be made for the file.
        QVERIFY(makeZip(zip, {{"dir/", {}, 040755},
                              {"dir/new.txt", "new"},
                              {"replace.txt", "after"},
                              {"deep/er/x.bin", QByteArray(100000, 'x')},
                              {"run.sh", "#!/bin/sh\n", 0100755}}));
        // A merge: "keep.txt" and "dir/old.txt" are only in the target and stay, "replace.txt" is
        // in both and takes the archive's content, the others are added.
        QVERIFY(SafeUnzip::extractDir(zip, m_target));
        QCOMPARE(read(m_target + "/keep.txt"), QByteArray("mine"));
        QCOMPARE(read(m_target + "/dir/old.txt"), QByteArray("old"));
        QCOMPARE(read(m_target + "/dir/new.txt"), QByteArray("new"));
        QCOMPARE(read(m_target + "/replace.txt"), QByteArray("after"));
        QCOMPARE(read(m_target + "/deep/er/x.bin"), QByteArray(100000, 'x'));
        QVERIFY(QFileInfo(m_target + "/run.sh").isExecutable());
        // Nothing but the archive, the target and the outside folder next to it.
        QCOMPARE(tree(m_root).filter(QRegularExpression("^[^/]*$")),
                 QStringList({"good.zip", "outside", "target"}));
    }

    void missingTargetIsCreated()
    {
        const QString zip = m_root + "/good.zip";
        QVERIFY(makeZip(zip, {{"index.html", "<html/>"}}));
        // The two folders above the target don't exist either, so they have to be made before a
        // stage can stand beside it.
        const QString fresh = m_root + "/a/b/fresh";
        QVERIFY(SafeUnzip::extractDir(zip, fresh));
        QCOMPARE(tree(fresh), QStringList({"index.html"}));
        QVERIFY(QFileInfo(fresh).isWritable());
    }

    // Each bad entry sits after good ones: the whole archive must leave no trace.
    void badArchiveLeavesNothing_data()
    {
        QTest::addColumn<QVector<ZipEntry>>("entries");
        // Lies in the shared temporary folder, where the test may write. Only the refusal of the
        // name keeps the file from appearing, not a lack of rights.
        const QString outsideAbs = m_tmp.path() + "/abs_evil.txt";
        QTest::newRow("absolute") << QVector<ZipEntry>{{"ok.txt", "ok"}, {outsideAbs, "evil"}};
        QTest::newRow("parent") << QVector<ZipEntry>{{"ok.txt", "ok"}, {"../outside/evil.txt", "evil"}};
        QTest::newRow("inner parent")
            << QVector<ZipEntry>{{"ok.txt", "ok"}, {"dir/../../outside/evil.txt", "evil"}};
        QTest::newRow("backslash parent")
            << QVector<ZipEntry>{{"ok.txt", "ok"}, {"..\\outside\\evil.txt", "evil"}};
        QTest::newRow("drive") << QVector<ZipEntry>{{"ok.txt", "ok"}, {"C:\\evil.txt", "evil"}};
        // Mode 0120777 marks a symbolic link; the entry's data is the path the link points to.
        QTest::newRow("symlink to outside")
            << QVector<ZipEntry>{{"ok.txt", "ok"}, {"link", "../outside", 0120777}};
        // The order matters: if the first entry were made as a link, the second, harmless by name,
        // would land in the "outside" folder.
        QTest::newRow("symlink then file through it")
            << QVector<ZipEntry>{{"link", "../outside", 0120777}, {"link/evil.txt", "evil"}};
        QTest::newRow("symlink to absolute file")
            << QVector<ZipEntry>{{"ok.txt", "ok"}, {"passwd", "/etc/passwd", 0120777}};
        // Mode 0020644 marks a character device. An entry that is neither a file nor a folder
        // fails the archive.
        QTest::newRow("device file") << QVector<ZipEntry>{{"ok.txt", "ok"}, {"dev", "", 0020644}};
    }
    void badArchiveLeavesNothing()
    {
        QFETCH(QVector<ZipEntry>, entries);
        const QString zip = m_root + "/bad.zip";
        QVERIFY(makeZip(zip, entries));
        QString error;
        QVERIFY(!SafeUnzip::extractDir(zip, m_target, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(tree(m_target), QStringList({"keep.txt"}));
        QCOMPARE(tree(m_outside), QStringList());
        // The full listing includes hidden names, so a stage left beside the target would show
        // here, just like a file that climbed out by "..".
        QCOMPARE(tree(m_root), QStringList({"bad.zip", "outside", "target", "target/keep.txt"}));
        QVERIFY(!QFile::exists(m_tmp.path() + "/abs_evil.txt"));
    }

    void badArchiveIntoMissingTargetCreatesNothing()
    {
        const QString zip = m_root + "/bad.zip";
        QVERIFY(makeZip(zip, {{"ok.txt", "ok"}, {"../evil.txt", "evil"}}));
        QVERIFY(!SafeUnzip::extractDir(zip, m_root + "/fresh"));
        // The good first entry must not have brought the folder into being: a target that was
        // absent stays absent.
        QVERIFY(!QFileInfo::exists(m_root + "/fresh"));
    }

    // A link that already lies in the target must not carry archive files out of it.
    void existingLinkInTargetIsNotFollowed()
    {
        QVERIFY(QFile::link(m_outside, m_target + "/linkdir"));
        const QString zip = m_root + "/good.zip";
        // The name has no ".." and is not absolute, so the check of names lets it pass. The
        // refusal has to come from looking at what "linkdir" is on the disk.
        QVERIFY(makeZip(zip, {{"linkdir/evil.txt", "evil"}}));
        QVERIFY(!SafeUnzip::extractDir(zip, m_target));
        QCOMPARE(tree(m_outside), QStringList());
    }

    void damagedArchivesFail_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not a zip") << "garbage";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("checksum") << "checksum";
        QTest::newRow("empty archive") << "empty";
    }
    void damagedArchivesFail()
    {
        QFETCH(QString, damage);
        const QString zip = m_root + "/pkg.zip";
        // 16 * 4096 = 65536 bytes, stored uncompressed below so that they can be found and changed
        // in the finished archive.
        const QByteArray payload = QByteArray("0123456789abcdef").repeated(4096);
        if (damage == "empty") {
            // An archive that opens but has no entries counts as a failure, not as a merge of
            // nothing.
            QVERIFY(makeZip(zip, {}));
        } else if (damage != "missing") {
            QVERIFY(makeZip(zip, {{"a.txt", "a"}, {"payload.bin", payload}}, 0));
            QByteArray bytes = read(zip);
            // Cutting the file in half loses the zip's directory, which lies at its end. For the
            // checksum, byte 100 of the payload is a "4" (100 % 16 = 4) and becomes "Z"; the
            // archive still opens and the error shows only while reading the entry.
            if (damage == "garbage")
                bytes = "this is not an archive";
            else if (damage == "truncated")
                bytes.truncate(bytes.size() / 2);
            else // flip one stored byte: the entry's checksum no longer matches
                bytes[bytes.indexOf(payload.left(64)) + 100] = 'Z';
            write(zip, bytes);
        }
        QVERIFY(!SafeUnzip::extractDir(zip, m_target));
        QCOMPARE(tree(m_target), QStringList({"keep.txt"}));
        QCOMPARE(tree(m_root).filter(QRegularExpression("^\\.")), QStringList());
    }

    // Twenty files in place, an archive of twenty replacements whose 17th entry fails: nothing of
    // the first sixteen may show, whichever way the 17th fails.
    void failedEntryLeavesTreeByteIdentical_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("checksum") << "checksum";
        QTest::newRow("unsafe name") << "unsafe";
        QTest::newRow("link entry") << "link";
        QTest::newRow("file over a folder") << "folder";
        QTest::newRow("path through a file") << "through-file";
    }
    void failedEntryLeavesTreeByteIdentical()
    {
        QFETCH(QString, damage);
        QVector<ZipEntry> entries;
        for (int i = 1; i <= 20; ++i) {
            // Spreads the files over three folders: number 3 goes to "part0/file3.txt", number 17
            // to "part2/file17.txt".
            const QString name = QString("part%1/file%2.txt").arg(i % 3).arg(i);
            write(m_target + "/" + name, "old " + QByteArray::number(i));
            entries.append({name, QByteArray("new ").repeated(1000) + QByteArray::number(i), 0100755});
        }
        // Done after the loop, since the file has to be written first. Its replacement is the
        // third entry, well before the one that fails.
        QFile::setPermissions(m_target + "/part0/file3.txt", QFile::ReadOwner);
        QDir().mkpath(m_target + "/folder");
        // Taken after the last append, which could move the elements and leave the reference
        // hanging. Index 16 is the 17th entry.
        ZipEntry &seventeenth = entries[16];
        // "folder" meets the folder made above, and "keep.txt/inner.txt" needs a folder where
        // init() wrote a file. Both names are harmless in themselves and clash only with the tree.
        // "checksum" changes nothing here; its damage is done on the finished archive.
        if (damage == "unsafe")
            seventeenth.name = "../outside/evil.txt";
        else if (damage == "link")
            seventeenth = {"part1/link", "/etc", 0120777};
        else if (damage == "folder")
            seventeenth.name = "folder";
        else if (damage == "through-file")
            seventeenth.name = "keep.txt/inner.txt";
        const QString zip = m_root + "/pkg.zip";
        QVERIFY(makeZip(zip, entries, 0));
        if (damage == "checksum") {
            QByteArray bytes = read(zip);
            // The entries share their first 4000 bytes; the number at the end makes the search hit
            // the 17th only. A header comes before the data, so a hit is above 0, while -1 means
            // not found.
            const int at = bytes.indexOf(seventeenth.data);
            QVERIFY(at > 0);
            // Byte 10 of the repeated "new " is a "w" (10 % 4 = 2), so "X" differs from it.
            bytes[at + 10] = 'X';
            write(zip, bytes);
        }
        // Taken after the read-only file and the empty folder are in place, so they belong to what
        // must stay.
        const auto before = manifest(m_target);

        QString error;
        QVERIFY(!SafeUnzip::extractDir(zip, m_target, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(manifest(m_target), before);
        QCOMPARE(tree(m_root).filter(QRegularExpression("^[^/]*$")),
                 QStringList({"outside", "pkg.zip", "target"}));
    }

    // The stage shares files with the old tree by hard links: writing an entry must not write
    // through one into a file of the old tree (here reached through a link of our own).
    void oldFilesAreNotWrittenThrough()
    {
        write(m_target + "/page.html", "old page");
        const QString hardLink = m_outside + "/hard-link-to-old";
        // A second name for the same file, which works because both folders lie on one file
        // system. It keeps the old content reachable after the target's own name has moved on to
        // the new file.
        QCOMPARE(::link(QFile::encodeName(m_target + "/page.html").constData(),
                        QFile::encodeName(hardLink).constData()),
                 0);
        const QString zip = m_root + "/pkg.zip";
        QVERIFY(makeZip(zip, {{"page.html", "new page"}}));
        QVERIFY(SafeUnzip::extractDir(zip, m_target));
        QCOMPARE(read(m_target + "/page.html"), QByteArray("new page"));
        // Had the entry been written into the shared file, this name would show "new page" too.
        // The stage must give up its link and start a new file.
        QCOMPARE(read(hardLink), QByteArray("old page"));
    }

    void permissionBitsAreKeptButNeverSetUid_data()
    {
        QTest::addColumn<quint32>("entryMode");
        QTest::addColumn<int>("fileMode");
        QTest::newRow("executable") << quint32(0100755) << 0755;
        QTest::newRow("plain") << quint32(0100644) << 0644;
        QTest::newRow("owner only") << quint32(0100700) << 0700;
        QTest::newRow("set-user-id dropped") << quint32(0104755) << 0755;
        // 03775 is set-group-id (02000) and sticky (01000) on top of 0775; only the last nine bits
        // remain.
        QTest::newRow("set-group-id and sticky dropped") << quint32(0103775) << 0775;
        // 0044 gives the owner nothing. Adding owner read and write (0600) makes 0644.
        QTest::newRow("owner may always read and write") << quint32(0100044) << 0644;
    }
    void permissionBitsAreKeptButNeverSetUid()
    {
        QFETCH(quint32, entryMode);
        QFETCH(int, fileMode);
        const QString zip = m_root + "/pkg.zip";
        QVERIFY(makeZip(zip, {{"bin/Quillory", "#!/bin/sh\n", entryMode}}));
        QVERIFY(SafeUnzip::extractDir(zip, m_target));
        // Plain stat, because Qt's file permissions have no flags for the set-id and sticky bits.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(m_target + "/bin/Quillory").constData(), &st), 0);
        // The mask 07777 takes in the three special bits, so one that slipped through fails the
        // comparison. The value must also be exact: a umask of 022 may not turn 0775 into 0755.
        QCOMPARE(int(st.st_mode & 07777), fileMode);
    }

    void replaceDirDropsOtherFiles()
    {
        write(m_target + "/old/stale.txt", "stale");
        const QString zip = m_root + "/pkg.zip";
        QVERIFY(makeZip(zip, {{"index.html", "new"}}));
        // Unlike extractDir(), the stage starts without the target's files, so "keep.txt" and
        // "old/" both go.
        QVERIFY(SafeUnzip::replaceDir(zip, m_target));
        QCOMPARE(tree(m_target), QStringList({"index.html"}));
        QCOMPARE(tree(m_root).filter(QRegularExpression("^\\.")), QStringList());
    }

    // Where the file system refuses to exchange two folders, the target is moved aside and the
    // new tree moved in: the same result.
    void withoutExchangeTwoRenamesDoTheSame()
    {
        StagedDir::setExchangeFunction(&refuseExchange);
        const QString zip = m_root + "/pkg.zip";
        QVERIFY(makeZip(zip, {{"index.html", "new"}}));
        const bool merged = SafeUnzip::extractDir(zip, m_target);
        // Back to the built-in exchange before the result is checked: a failing QVERIFY leaves the
        // test at once, and the following tests would run with the refusal.
        StagedDir::setExchangeFunction(nullptr);
        QVERIFY(merged);
        QCOMPARE(tree(m_target), QStringList({"index.html", "keep.txt"}));
        QCOMPARE(tree(m_root).filter(QRegularExpression("^\\.")), QStringList());
    }

    // The whole new tree is flushed to the disk once, after it was written and before it is
    // exchanged with the target.
    void newTreeReachesTheDiskBeforeTheExchange()
    {
        const QString zip = m_root + "/pkg.zip";
        QVERIFY(makeZip(zip, {{"index.html", "new"}, {"js/app.js", "app"}}));
        // The list outlives a test, so it starts empty here.
        s_calls.clear();
        DiskSync::setFlushFunction(&recordFlush);
        StagedDir::setExchangeFunction(&recordExchange);
        const bool merged = SafeUnzip::extractDir(zip, m_target);
        DiskSync::setFlushFunction(nullptr);
        StagedDir::setExchangeFunction(nullptr);
        QVERIFY(merged);
        // One flush, and it already sees the archive's files together with the "keep.txt" taken
        // over from the target. With the order reversed, a power cut could leave the target's name
        // on files whose content never reached the disk.
        QCOMPARE(s_calls, QStringList({"flush index.html,js,js/app.js,keep.txt", "exchange"}));
        QCOMPARE(tree(m_target), QStringList({"index.html", "js", "js/app.js", "keep.txt"}));
    }

    // The disk reports that it could not take the new tree: the old tree stays and nothing is left
    // beside it. A kernel that cannot flush one file system flushes them all, and the unpack goes on.
    void flushOfTheNewTree_data()
    {
        QTest::addColumn<bool>("writeError");
        QTest::newRow("write error") << true;
        QTest::newRow("no flush of one file system") << false;
    }
    void flushOfTheNewTree()
    {
        QFETCH(bool, writeError);
        const QString zip = m_root + "/pkg.zip";
        QVERIFY(makeZip(zip, {{"index.html", "new"}}));
        const auto before = manifest(m_target);
        // Both functions return -1; errno alone decides between giving up and going on.
        DiskSync::setFlushFunction(writeError ? &flushFails : &flushUnknown);
        QString error;
        const bool replaced = SafeUnzip::replaceDir(zip, m_target, &error);
        DiskSync::setFlushFunction(nullptr);
        QCOMPARE(replaced, !writeError);
        if (writeError) {
            // The system's text for EIO must get through to the caller, so errno has to be read
            // before the clean-up can change it.
            QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(error));
            QCOMPARE(manifest(m_target), before);
        } else {
            QCOMPARE(tree(m_target), QStringList({"index.html"}));
        }
        QCOMPARE(tree(m_root).filter(QRegularExpression("^\\.")), QStringList());
    }

    // Only the exchange was allowed and the file system refuses it: the old tree stays.
    void exchangeOnlyRefusedKeepsTheOldTree()
    {
        StagedDir::setExchangeFunction(&refuseExchange);
        const auto before = manifest(m_target);
        {
            // Uses StagedDir directly to choose ExchangeOnly. The inner block ends the stage's
            // life, so its folder is gone before the root is listed below.
            StagedDir stage(m_target);
            QVERIFY(stage.create(StagedDir::CopyOfTarget));
            write(stage.path() + "/new.txt", "new");
            // Without ExchangeOnly the same refusal would lead to the two renames. Here the commit
            // has to report failure and leave the target's name untouched.
            QVERIFY(!stage.commit(StagedDir::ExchangeOnly));
        }
        StagedDir::setExchangeFunction(nullptr);
        QCOMPARE(manifest(m_target), before);
        QCOMPARE(tree(m_root).filter(QRegularExpression("^\\.")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSafeUnzip)
#include "tst_safeunzip.moc"
