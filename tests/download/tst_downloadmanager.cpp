/*
 * Runs DownLoadManager against an HTTP server started by the test itself and checks the signals it
 * emits, the requests it sends and the files it leaves behind. initTestCase builds the served
 * archives once, and init gives each test row its own target folder holding mine.txt. Comparing
 * the whole folder tree afterwards therefore shows what was unpacked, what was cleaned up and
 * whether existing content survived. Signal spies are attached before a download starts, and the
 * waits keep the event loop running so that the transfer can proceed.
 */
#include "TestFiles.h"
#include "ZipMaker.h"
#include "app/DownLoadManager.h"
#include "app/LocalWebApp.h"
#include "tests/TestWait.h"
#include "tools/localservice/FileHost.h"
#include "tools/localservice/HttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestFiles::read;
using TestFiles::tree;
using TestFiles::write;

class TestDownLoadManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    HttpServer m_server;
    FileHost *m_host = nullptr;
    QString m_target;
    QByteArray m_payload;
    // Filled by requestReceived and emptied in init(), so it holds just the running row's
    // requests.
    QList<HttpRequest> m_requests;
    HttpServer::Handler m_odd; // the answer of "/odd.zip" for the running test row

    // The file may carry a query: "pkg.zip?fault=drop" asks the file host to misbehave in that way
    // for this one request.
    QString url(const QString &file) const { return m_host->baseUrl() + file; }

private slots:
    void initTestCase()
    {
        // The courseware player is looked up under the per-user configuration folder.
        qputenv("XDG_CONFIG_HOME", (m_tmp.path() + "/config").toUtf8());
        QVERIFY(m_server.listen());
        m_host = new FileHost(&m_server, m_tmp.path() + "/files", "/files/", this);
        // The route reads m_odd when a request arrives, so a test row can swap the answer without
        // registering the route again.
        m_server.route("GET", "/odd.zip", [this](HttpResponder *r) { m_odd(r); });
        connect(&m_server, &HttpServer::requestReceived, this,
                [this](const HttpRequest &r) { m_requests << r; });

        // Incompressible, so that the body is large enough to be cut half-way.
        m_payload.resize(300000);
        // The fixed seed gives the same payload on each run, so a failure can be repeated.
        QRandomGenerator gen(42);
        for (char &c : m_payload)
            c = char(gen.generate());
        QVERIFY(makeZip(m_tmp.path() + "/files/pkg.zip",
                        {{"index.html", "<html>package</html>"}, {"js/app.bin", m_payload}}));
        // Transfers without trouble but cannot be unpacked, so the failure has to come from the
        // archive step.
        write(m_tmp.path() + "/files/notzip.zip", QByteArray(5000, 'n'));
        // The harmless entry comes first, so an unpacker that stops only on reaching the bad one
        // would leave ok.txt behind. From a target folder directly under m_tmp, "../evil.txt"
        // would land in m_tmp itself, where serverBehaviours() looks for it.
        QVERIFY(makeZip(m_tmp.path() + "/files/evil.zip", {{"ok.txt", "ok"}, {"../evil.txt", "evil"}}));
    }

    void init()
    {
        m_requests.clear();
        // Function and row name make the folder unique: row "404" of serverBehaviours gets
        // "t_serverBehaviours_404". A function without rows has no data tag, which is why null is
        // checked.
        m_target = m_tmp.path() + "/t_" + QTest::currentTestFunction() +
                   (QTest::currentDataTag() ? QString("_") + QTest::currentDataTag() : QString());
        m_target.replace(' ', '_');
        QDir().mkpath(m_target);
        // Stands for content already in the folder. It must survive successful and failed
        // downloads alike, so the expected trees include it.
        write(m_target + "/mine.txt", "mine");
    }

    void serverBehaviours_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("resumable");
        QTest::addColumn<int>("status"); // 0: the download must fail
        QTest::newRow("200 whole file") << "pkg.zip" << false << 200;
        QTest::newRow("206 range from 0") << "pkg.zip" << true << 206;
        QTest::newRow("200 ignoring Range") << "pkg.zip?fault=ignore-range" << true << 200;
        // The status reported is that of the final answer, not of the redirect before it.
        QTest::newRow("302 then 206") << "pkg.zip?fault=redirect" << true << 206;
        // This row and the next pin the redirect limit from both sides: five hops are followed, a
        // sixth makes the download fail.
        QTest::newRow("5 redirects") << "pkg.zip?fault=redirect&hops=5" << true << 206;
        QTest::newRow("6 redirects") << "pkg.zip?fault=redirect&hops=6" << true << 0;
        // The body is a valid package, so only the status can tell the downloader to refuse it.
        QTest::newRow("302 without Location, zip body") << "pkg.zip?fault=bare-redirect" << true << 0;
        QTest::newRow("dropped mid-body") << "pkg.zip?fault=drop" << true << 0;
        QTest::newRow("dropped mid-body 200") << "pkg.zip?fault=drop" << false << 0;
        QTest::newRow("Content-Length too large") << "pkg.zip?fault=long" << true << 0;
        QTest::newRow("404") << "pkg.zip?fault=404" << true << 0;
        QTest::newRow("missing file") << "nothing.zip" << true << 0;
        QTest::newRow("500") << "pkg.zip?fault=500" << true << 0;
        QTest::newRow("silent server") << "pkg.zip?fault=silent" << true << 0;
        QTest::newRow("not an archive") << "notzip.zip" << true << 0;
        QTest::newRow("archive escaping its folder") << "evil.zip" << true << 0;
    }
    void serverBehaviours()
    {
        QFETCH(QString, file);
        QFETCH(bool, resumable);
        QFETCH(int, status);

        DownLoadManager dl;
        dl.setResumable(resumable);
        dl.setDownloadType(DownLoadManager::WebAppPackage);
        // Keeps the silent server row short: the transfer gives up after one second, well inside
        // the 15 second wait below.
        dl.setTransferTimeout(1000);
        QSignalSpy finished(&dl, &DownLoadManager::sigReplyFinished);
        QSignalSpy failed(&dl, &DownLoadManager::sigDownloadError);
        QSignalSpy progress(&dl, &DownLoadManager::sigDownloadProcess);
        const QString archive = m_target + "/test.zip";
        dl.downloadFile(url(file), archive, m_target);
        // Counting both signals together ends the wait on either outcome, so a wrong result shows
        // up in the checks below instead of as a timeout.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failed.count(), 1, 15000);
        QTest::qWait(50); // nothing else may follow
        QCOMPARE(finished.count() + failed.count(), 1);
        QVERIFY(dl.isIdle());

        if (status) {
            QCOMPARE(finished.first().first().toInt(), status);
            QCOMPARE(read(m_target + "/js/app.bin"), m_payload);
            // test.zip is not in the list, so the archive must be gone once it is unpacked.
            QCOMPARE(tree(m_target), QStringList({"index.html", "js", "js/app.bin", "mine.txt"}));
            // The last progress report must show the received bytes equal to the total.
            const QList<QVariant> last = progress.last();
            QCOMPARE(last.at(0).toLongLong(), last.at(1).toLongLong());
        } else {
            QVERIFY(!dl.lastError().isEmpty());
            // Nothing unpacked, no archive or partial file left behind.
            QCOMPARE(tree(m_target), QStringList({"mine.txt"}));
        }
        QVERIFY(!QFile::exists(m_tmp.path() + "/evil.txt"));
        // Redirected requests are recorded too, so the Range header has to be repeated on each hop
        // when resumable and be absent from each one otherwise.
        for (const HttpRequest &r : qAsConst(m_requests))
            QCOMPARE(r.header("Range"), resumable ? QByteArray("bytes=0-") : QByteArray());
    }

    // 206 answers whose range is not the whole package from byte 0.
    void oddPartialAnswers_data()
    {
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("length");
        // Read from the finished archive, which works because initTestCase() runs before the data
        // functions.
        const qint64 size = read(m_tmp.path() + "/files/pkg.zip").size();
        QTest::newRow("first part only")
            << QStringLiteral("bytes 0-999/%1").arg(size).toLatin1() << qint64(0) << qint64(1000);
        QTest::newRow("not from byte 0")
            << QStringLiteral("bytes 10-%1/%2").arg(size - 1).arg(size).toLatin1() << qint64(10) << size - 10;
        // The body is complete here, yet a 206 that does not say which bytes it carries is still
        // refused.
        QTest::newRow("no Content-Range") << QByteArray() << qint64(0) << size;
    }
    void oddPartialAnswers()
    {
        QFETCH(QByteArray, contentRange);
        QFETCH(qint64, first);
        QFETCH(qint64, length);
        const QByteArray data = read(m_tmp.path() + "/files/pkg.zip");
        // Captures copies because the handler stays in m_odd after this function returns.
        // Content-Length matches the bytes sent, so the transfer itself looks complete and only
        // Content-Range, or its absence, gives the answer away.
        m_odd = [=](HttpResponder *r) {
            QList<HttpResponse::Header> headers{{"Content-Length", QByteArray::number(length)}};
            if (!contentRange.isEmpty())
                headers << qMakePair(QByteArray("Content-Range"), contentRange);
            r->beginStream(206, headers);
            r->write(data.mid(first, length));
            r->end();
        };
        DownLoadManager dl;
        dl.setResumable(true);
        QSignalSpy finished(&dl, &DownLoadManager::sigReplyFinished);
        QSignalSpy failed(&dl, &DownLoadManager::sigDownloadError);
        dl.downloadFile(m_server.baseUrl() + "/odd.zip", m_target + "/test.zip", m_target);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 15000);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(tree(m_target), QStringList({"mine.txt"}));
    }

    void leftoverPartialFileIsDiscarded()
    {
        const QString archive = m_target + "/test.zip";
        // Were these bytes kept as the start of the download, the archive would be corrupt. The
        // payload check below proves that the transfer began afresh.
        write(archive + "_tmp", "stale bytes from an interrupted run");
        DownLoadManager dl;
        dl.setResumable(true);
        dl.setDownloadType(DownLoadManager::WebAppPackage);
        QSignalSpy finished(&dl, &DownLoadManager::sigReplyFinished);
        dl.downloadFile(url("pkg.zip"), archive, m_target);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(read(m_target + "/js/app.bin"), m_payload);
        QVERIFY(!QFile::exists(archive + "_tmp"));
        QVERIFY(!QFile::exists(archive));
    }

    // The second call must leave no trace: no request, no folder and no effect on the first
    // download.
    void secondCallWhileBusyIsIgnored()
    {
        const QString other = m_target + "_other";
        DownLoadManager dl;
        dl.setDownloadType(DownLoadManager::WebAppPackage);
        QSignalSpy finished(&dl, &DownLoadManager::sigReplyFinished);
        dl.downloadFile(url("pkg.zip"), m_target + "/test.zip", m_target);
        // Made before the event loop runs again, so the first download cannot have finished yet.
        dl.downloadFile(url("notzip.zip"), other + "/test.zip", other);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QTest::qWait(50);
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests.first().path, QString("/files/pkg.zip"));
        QVERIFY(QFile::exists(m_target + "/index.html"));
        QVERIFY(!QFileInfo::exists(other));
    }

    // Stopping on purpose is neither a success nor an error, so no signal may follow.
    void stopWorkIsSilent()
    {
        DownLoadManager dl;
        QSignalSpy finished(&dl, &DownLoadManager::sigReplyFinished);
        QSignalSpy failed(&dl, &DownLoadManager::sigDownloadError);
        dl.downloadFile(url("pkg.zip?fault=silent"), m_target + "/test.zip", m_target);
        // Waits until the request has reached the server, so that stopWork() interrupts a transfer
        // that is really under way.
        QTRY_COMPARE_WITH_TIMEOUT(m_requests.size(), 1, TestWait);
        dl.stopWork();
        QVERIFY(dl.isIdle());
        QTest::qWait(100);
        QCOMPARE(finished.count() + failed.count(), 0);
    }

    // A courseware package gets the player of the local web application, rebuilt from
    // "dist.zip" when its player page is missing, without losing its own files.
    void coursewareGetsThePlayer()
    {
        const QString distZip = m_tmp.path() + "/app/dist/dist.zip";
        QDir().mkpath(QFileInfo(distZip).absolutePath());
        QVERIFY(makeZip(distZip, {{"classlist/index.html", "lobby"},
                                  {"pptplayer/playIndex.html", "player page"},
                                  {"pptplayer/js/player.js", "player script"},
                                  {"pptplayer/.hidden", "hidden"}}));
        // Set through a static function, so the setting is not tied to one test and stays in force
        // for those that follow.
        LocalWebApp::setSourceArchive(distZip);
        QDir(LocalWebApp::distDir()).removeRecursively();
        // Leaves a web application folder that exists but has no player page, the condition that
        // triggers the rebuild.
        write(LocalWebApp::distDir() + "/classlist/index.html", "a broken web application");

        const QString zip = m_tmp.path() + "/files/course.zip";
        QVERIFY(makeZip(zip, {{"1.html", "slide"}, {"playIndex.html", "the courseware's own page"}}));

        DownLoadManager dl;
        dl.setDownloadType(DownLoadManager::Courseware);
        QSignalSpy finished(&dl, &DownLoadManager::sigReplyFinished);
        dl.downloadFile(url("course.zip"), m_target + "/test.zip", m_target);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);

        // The broken page was replaced, so the application was really rebuilt from the archive.
        QCOMPARE(read(LocalWebApp::distDir() + "/classlist/index.html"), QByteArray("lobby"));
        // The player's files arrive without their pptplayer folder, hidden ones included, while
        // classlist stays out of the courseware.
        QCOMPARE(tree(m_target),
                 QStringList({".hidden", "1.html", "js", "js/player.js", "mine.txt", "playIndex.html"}));
        QCOMPARE(read(m_target + "/playIndex.html"), QByteArray("the courseware's own page"));
        QCOMPARE(read(m_target + "/js/player.js"), QByteArray("player script"));
    }

    // With false as the last argument a file already present is skipped, and the copy still counts
    // as successful. A missing source folder makes it return false.
    void copyDirectoryKeepsExistingFiles()
    {
        const QString from = m_tmp.path() + "/copy_from";
        write(from + "/a.txt", "new a");
        write(from + "/sub/b.txt", "new b");
        write(m_target + "/a.txt", "old a");
        QVERIFY(DownLoadManager::copyDirectory(from, m_target, false));
        QCOMPARE(read(m_target + "/a.txt"), QByteArray("old a"));
        QCOMPARE(read(m_target + "/sub/b.txt"), QByteArray("new b"));
        QVERIFY(!DownLoadManager::copyDirectory(from + "_missing", m_target, false));
    }
};

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestDownLoadManager)
#include "tst_downloadmanager.moc"
