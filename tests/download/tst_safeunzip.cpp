#include "TestFiles.h"
#include "ZipMaker.h"
#include "app/SafeUnzip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
        m_root = m_tmp.path() + "/" + QTest::currentTestFunction() + "_" +
                 (QTest::currentDataTag() ? QString(QTest::currentDataTag()).replace(' ', '_') : "x");
        m_target = m_root + "/target";
        m_outside = m_root + "/outside";
        QDir().mkpath(m_target);
        QDir().mkpath(m_outside);
        write(m_target + "/keep.txt", "mine");
    }

    void safeRelativePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "a.txt"
                               << "a.txt";
        QTest::newRow("nested") << "dir/sub/a.txt"
                                << "dir/sub/a.txt";
        QTest::newRow("folder") << "dir/"
                                << "dir/";
        QTest::newRow("dot parts") << "./dir/./a.txt"
                                   << "dir/a.txt";
        QTest::newRow("backslashes") << "dir\\a.txt"
                                     << "dir/a.txt";
        QTest::newRow("dots in a name") << "a..b/c..txt"
                                        << "a..b/c..txt";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "";
        QTest::newRow("absolute backslash") << "\\evil.txt"
                                            << "";
        QTest::newRow("drive") << "C:/evil.txt"
                               << "";
        QTest::newRow("drive relative") << "c:evil.txt"
                                        << "";
        QTest::newRow("parent") << "../evil.txt"
                                << "";
        QTest::newRow("inner parent") << "dir/../../evil.txt"
                                      << "";
        QTest::newRow("harmless inner parent") << "dir/../a.txt"
                                               << "";
        QTest::newRow("backslash parent") << "..\\evil.txt"
                                          << "";
        QTest::newRow("empty") << ""
                               << "";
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
        QVERIFY(makeZip(zip, {{"dir/", {}, 040755},
                              {"dir/new.txt", "new"},
                              {"replace.txt", "after"},
                              {"deep/er/x.bin", QByteArray(100000, 'x')},
                              {"run.sh", "#!/bin/sh\n", 0100755}}));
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
        const QString fresh = m_root + "/a/b/fresh";
        QVERIFY(SafeUnzip::extractDir(zip, fresh));
        QCOMPARE(tree(fresh), QStringList({"index.html"}));
        QVERIFY(QFileInfo(fresh).isWritable());
    }

    // Each bad entry sits after good ones: the whole archive must leave no trace.
    void badArchiveLeavesNothing_data()
    {
        QTest::addColumn<QVector<ZipEntry>>("entries");
        const QString outsideAbs = m_tmp.path() + "/abs_evil.txt";
        QTest::newRow("absolute") << QVector<ZipEntry>{{"ok.txt", "ok"}, {outsideAbs, "evil"}};
        QTest::newRow("parent") << QVector<ZipEntry>{{"ok.txt", "ok"}, {"../outside/evil.txt", "evil"}};
        QTest::newRow("inner parent")
            << QVector<ZipEntry>{{"ok.txt", "ok"}, {"dir/../../outside/evil.txt", "evil"}};
        QTest::newRow("backslash parent")
            << QVector<ZipEntry>{{"ok.txt", "ok"}, {"..\\outside\\evil.txt", "evil"}};
        QTest::newRow("drive") << QVector<ZipEntry>{{"ok.txt", "ok"}, {"C:\\evil.txt", "evil"}};
        QTest::newRow("symlink to outside")
            << QVector<ZipEntry>{{"ok.txt", "ok"}, {"link", "../outside", 0120777}};
        QTest::newRow("symlink then file through it")
            << QVector<ZipEntry>{{"link", "../outside", 0120777}, {"link/evil.txt", "evil"}};
        QTest::newRow("symlink to absolute file")
            << QVector<ZipEntry>{{"ok.txt", "ok"}, {"passwd", "/etc/passwd", 0120777}};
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
        QCOMPARE(tree(m_root), QStringList({"bad.zip", "outside", "target", "target/keep.txt"}));
        QVERIFY(!QFile::exists(m_tmp.path() + "/abs_evil.txt"));
    }

    void badArchiveIntoMissingTargetCreatesNothing()
    {
        const QString zip = m_root + "/bad.zip";
        QVERIFY(makeZip(zip, {{"ok.txt", "ok"}, {"../evil.txt", "evil"}}));
        QVERIFY(!SafeUnzip::extractDir(zip, m_root + "/fresh"));
        QVERIFY(!QFileInfo::exists(m_root + "/fresh"));
    }

    // A link that already lies in the target must not carry archive files out of it.
    void existingLinkInTargetIsNotFollowed()
    {
        QVERIFY(QFile::link(m_outside, m_target + "/linkdir"));
        const QString zip = m_root + "/good.zip";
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
        const QByteArray payload = QByteArray("0123456789abcdef").repeated(4096);
        if (damage == "empty") {
            QVERIFY(makeZip(zip, {}));
        } else if (damage != "missing") {
            QVERIFY(makeZip(zip, {{"a.txt", "a"}, {"payload.bin", payload}}, 0));
            QByteArray bytes = read(zip);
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
};

QTEST_GUILESS_MAIN(TestSafeUnzip)
#include "tst_safeunzip.moc"
