#include "UpdaterFixture.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/FileHost.h"
#include "tools/localservice/HttpServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace UpdaterFixture;

namespace {

// A process of its own that holds a lock on the file the way the kernel keeps it for a live
// process (an advisory lock on an open file), until it is killed. It makes only system calls
// between fork and its end.
pid_t holdLock(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        const char held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1 || held != 'y')
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 'n';
    const bool told = pid > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    if (pid > 0 && (!told || held != 'y')) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

void killHolder(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0); // its descriptors, and so its lock, are gone
}

} // namespace

// The real "Update" program against the local service in this process.
class TestUpdaterRun : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    HttpServer m_server;
    ApiService *m_api = nullptr;
    FileHost *m_host = nullptr;
    QString m_install;
    QString m_record;
    Release m_old = oldRelease(300);
    Release m_new = newRelease(300, 4 * 1024 * 1024);

    void prepare()
    {
        m_install = m_tmp.path() + "/" + QTest::currentTestFunction() + "_" +
                    QString(QTest::currentDataTag()).replace(' ', '_') + "/install";
        m_record = m_install + ".starts";
        writeInstallation(m_install, m_old, m_record, m_server.baseUrl());
        QVERIFY(makeZip(m_tmp.path() + "/files/pkg.zip", packageEntries(m_new, m_record), 0));
    }
    void startUpdate(QProcess &process)
    {
        process.setWorkingDirectory(m_install);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(UPDATE_PROGRAM), QStringList());
        QVERIFY(process.waitForStarted(5000));
    }
    // Serves the program until it exits by itself.
    void runToEnd(int timeoutMs = 30000)
    {
        QProcess process;
        startUpdate(process);
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, timeoutMs);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
    QByteArray log() const { return TestFiles::read(m_install + "/updateLog.txt"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        m_api = new ApiService(&m_server, this);
        m_host = new FileHost(&m_server, m_tmp.path() + "/files", "/files/", this);
    }

    void init() { m_api->reset(); }

    // Every answer of the version service ends the program with the installed client started
    // once.
    void versionRepliesEndTheProgram_data()
    {
        QTest::addColumn<int>("reply");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("version");
        QTest::newRow("no update") << int(ApiService::Reply::Success) << QByteArray() << "1.0.0";
        QTest::newRow("message not ok") << int(ApiService::Reply::WrongMessage) << QByteArray() << "2.0.0";
        QTest::newRow("not JSON") << int(ApiService::Reply::Success) << QByteArray("<html/>") << "2.0.0";
        QTest::newRow("500 with an ok body")
            << int(ApiService::Reply::ServerError) << QByteArray() << "2.0.0";
        QTest::newRow("connection dropped") << int(ApiService::Reply::Dropped) << QByteArray() << "2.0.0";
        QTest::newRow("silent for 10 s") << int(ApiService::Reply::Silent) << QByteArray() << "2.0.0";
    }
    void versionRepliesEndTheProgram()
    {
        QFETCH(int, reply);
        QFETCH(QByteArray, body);
        QFETCH(QString, version);
        prepare();
        m_api->setData(ApiService::VersionPath, QJsonObject{{"status", 1},
                                                            {"version_value", version},
                                                            {"file_url", m_host->baseUrl() + "pkg.zip"}});
        m_api->setReply(ApiService::VersionPath, ApiService::Reply(reply));
        if (!body.isEmpty())
            m_api->setRawBody(ApiService::VersionPath, body);
        runToEnd();
        expectStartedOnce(m_record, m_old.version);
        QCOMPARE(iniVersion(m_install), m_old.version);
    }

    // While one run holds the installation (here waiting for the version service), a second run
    // ends at once: it touches no file of the installation or beside it (the first run's partial
    // package, an interrupted unpack's stage), starts no client and says why in the log.
    void secondRunTouchesNothing()
    {
        prepare();
        m_api->setReply(ApiService::VersionPath, ApiService::Reply::Silent);
        QProcess first;
        startUpdate(first);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(updateLock(m_install)), 10000);
        // The first run clears an interrupted run's leftovers after it takes the lock; by its
        // version request it has done so, and what follows is written for the second run to find.
        QTRY_COMPARE_WITH_TIMEOUT(m_api->requests(ApiService::VersionPath).size(), 1, 10000);
        TestFiles::write(m_install + "/edu_update.zip", "the first run's partial package");
        const QString stage =
            QFileInfo(m_install).absolutePath() + "/." + QFileInfo(m_install).fileName() + ".unpack-left";
        TestFiles::write(stage + "/resources/file.txt", "an interrupted unpack");
        Manifest before = TestFiles::manifest(m_install);
        before.remove("updateLog.txt");
        const Manifest stageBefore = TestFiles::manifest(stage);
        const QDateTime packageTime = QFileInfo(m_install + "/edu_update.zip").lastModified();

        QProcess second;
        startUpdate(second);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        Manifest after = TestFiles::manifest(m_install);
        after.remove("updateLog.txt");
        QCOMPARE(after, before);
        QCOMPARE(TestFiles::manifest(stage), stageBefore);
        QCOMPARE(QFileInfo(m_install + "/edu_update.zip").lastModified(), packageTime);
        QVERIFY(log().contains("Another update runs in"));
        QTest::qWait(200);
        QCOMPARE(starts(m_record), QStringList());
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        QVERIFY(first.waitForFinished(5000));
        QDir(stage).removeRecursively();
    }

    // What lies beside the installation in the lock file's place decides nothing; only a live
    // process that holds the lock does. Otherwise the run updates the installation and starts
    // the new client; while another process holds it, the run touches nothing and starts no
    // client.
    void lockFileBesideTheInstallation_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("holder");
        QTest::newRow("empty file") << QByteArray() << "none";
        QTest::newRow("garbage") << QByteArray("\xff\xfe\x00lock?\n\x01\x02-17\n", 15) << "none";
        QTest::newRow("lock of an updater on another machine")
            << QByteArray("4242\nUpdate\nclassroom-pc-17\n") << "none";
        QTest::newRow("holder killed") << QByteArray() << "killed";
        QTest::newRow("live holder") << QByteArray() << "live";
    }
    void lockFileBesideTheInstallation()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, holder);
        prepare();
        m_api->setData(ApiService::VersionPath, QJsonObject{{"status", 1},
                                                            {"version_value", m_new.version},
                                                            {"file_url", m_host->baseUrl() + "pkg.zip"}});
        const QString lock = updateLock(m_install);
        TestFiles::write(lock, content);
        pid_t holderPid = -1;
        const auto release = qScopeGuard([&holderPid] {
            if (holderPid > 0)
                killHolder(holderPid);
        });
        if (holder != "none") {
            holderPid = holdLock(lock);
            QVERIFY(holderPid > 0);
            if (holder == "killed") {
                killHolder(holderPid);
                holderPid = -1;
            }
        }
        const Manifest oldTree = installManifest(m_install);
        const Manifest newTree = expectedAfter(m_install, m_new, m_record, m_tmp.path());

        runToEnd();
        if (holder == "live") {
            QCOMPARE(installManifest(m_install), oldTree);
            QCOMPARE(iniVersion(m_install), m_old.version);
            QVERIFY(log().contains("Another update runs in"));
            QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 0);
            QTest::qWait(200);
            QCOMPARE(starts(m_record), QStringList());
            return;
        }
        QVERIFY(!log().contains("Another update runs in"));
        QCOMPARE(iniVersion(m_install), m_new.version);
        QCOMPARE(installManifest(m_install), newTree);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        expectStartedOnce(m_record, m_new.version);
    }

    // The program is stopped as its log reports each step, then killed: the installation is the
    // old one or the new one, each with its own version. A second run completes the update.
    void killedAtEachStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("downloading") << "download strUrl:";
        QTest::newRow("staging") << "Install step: staging";
        QTest::newRow("unpacking") << "Install step: unpacking";
        QTest::newRow("verifying") << "Install step: verifying";
        QTest::newRow("recording the version") << "Install step: recording the version";
        QTest::newRow("exchanging") << "Install step: exchanging";
        QTest::newRow("installed") << "Install step: installed";
        QTest::newRow("client started") << "Client started";
        QTest::newRow("removing the old installation") << "Install step: removing the old installation";
        QTest::newRow("done") << "Install step: done";
    }
    void killedAtEachStep()
    {
        QFETCH(QString, step);
        prepare();
        m_api->setData(ApiService::VersionPath, QJsonObject{{"status", 1},
                                                            {"version_value", m_new.version},
                                                            {"file_url", m_host->baseUrl() + "pkg.zip"}});
        const Manifest oldTree = installManifest(m_install);
        const Manifest newTree = expectedAfter(m_install, m_new, m_record, m_tmp.path());

        QProcess process;
        startUpdate(process);
        const qint64 pid = process.processId();
        QElapsedTimer clock;
        clock.start();
        bool seen = false;
        while (!seen && process.state() == QProcess::Running && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(); // the service answers meanwhile
            seen = log().contains(step.toUtf8());
        }
        QVERIFY2(seen, qPrintable("the log never reported " + step));
        ::kill(pid_t(pid), SIGSTOP);
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(process.waitForFinished(5000));

        const QString version = iniVersion(m_install);
        QVERIFY2(version == m_old.version || version == m_new.version, qPrintable(version));
        QCOMPARE(installManifest(m_install), version == m_old.version ? oldTree : newTree);

        runToEnd();
        QCOMPARE(iniVersion(m_install), m_new.version);
        QCOMPARE(installManifest(m_install), newTree);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
        QTRY_VERIFY(!starts(m_record).isEmpty() && starts(m_record).last() == m_new.version);
    }
};

QTEST_GUILESS_MAIN(TestUpdaterRun)
#include "tst_updaterun.moc"
