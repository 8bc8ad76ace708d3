#include "TestFiles.h"
#include "ZipMaker.h"
#include "app/LocalWebApp.h"

#include <QTemporaryDir>
#include <QtTest>

using TestFiles::read;

class TestLocalWebApp : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    QString m_archive;

    void writeBrokenArchive()
    {
        QFile f(m_archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a zip");
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", (m_tmp.path() + "/config").toUtf8());
        m_archive = m_tmp.path() + "/app/dist/dist.zip";
        QDir().mkpath(QFileInfo(m_archive).absolutePath());
        LocalWebApp::setSourceArchive(m_archive);
    }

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

        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "lobby"}}));
        QVERIFY(LocalWebApp::unpackIfMissing());
        QCOMPARE(read(LocalWebApp::distDir() + "/classlist/index.html"), QByteArray("lobby"));
    }

    void presentFolderIsKept()
    {
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "lobby"}}));
        QVERIFY(LocalWebApp::unpackIfMissing());
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "newer"}}));
        QVERIFY(LocalWebApp::unpackIfMissing());
        QCOMPARE(read(LocalWebApp::distDir() + "/classlist/index.html"), QByteArray("lobby"));
    }

    void restoreReplacesTheFolder()
    {
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "lobby"}}));
        QVERIFY(LocalWebApp::unpackIfMissing());
        QFile stray(LocalWebApp::distDir() + "/stray.txt");
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.close();
        QVERIFY(makeZip(m_archive, {{"classlist/index.html", "newer"}}));
        QVERIFY(LocalWebApp::restore());
        QCOMPARE(read(LocalWebApp::distDir() + "/classlist/index.html"), QByteArray("newer"));
        QVERIFY(!QFile::exists(LocalWebApp::distDir() + "/stray.txt"));
    }
};

QTEST_GUILESS_MAIN(TestLocalWebApp)
#include "tst_localwebapp.moc"
