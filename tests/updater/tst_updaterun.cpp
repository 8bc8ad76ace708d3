#include "LockHolder.h"
#include "UnpackHold.h"
#include "UpdaterFixture.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/FileHost.h"
#include "tools/localservice/HttpServer.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace LockHolder;
using namespace UpdaterFixture;

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(encoded(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Another account for the runs that need one: "nobody" through setpriv, when this test runs as
// root (as CI does) and setpriv is there.
const char *const OtherUser = "nobody";

bool canRunAsOther()
{
    return ::geteuid() == 0 && ::getpwnam(OtherUser) && !QStandardPaths::findExecutable("setpriv").isEmpty();
}

void chownToOther(const QString &path)
{
    const passwd *pw = ::getpwnam(OtherUser);
    QVERIFY(pw);
    QCOMPARE(::lchown(encoded(path).constData(), pw->pw_uid, pw->pw_gid), 0);
}

// Every folder and file below dir open to every account to read and write.
void openToAll(const QString &dir)
{
    QVERIFY(QFile::setPermissions(dir, QFile::Permissions(0x7777)));
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const mode_t mode = it.fileInfo().isDir() || it.fileInfo().isExecutable() ? 0777 : 0666;
        QCOMPARE(::chmod(encoded(path).constData(), mode), 0);
    }
}

// The stand-in client that notes its version and the folder it runs in.
QByteArray clientNotingItsFolder(const QString &record, const QString &version)
{
    return "#!/bin/sh\necho '" + version.toUtf8() + "' \"$(pwd -P)\" >> '" + record.toUtf8() + "'\n";
}

// The entries of a folder, hidden ones too.
QStringList entriesOf(const QString &dir)
{
    QStringList found =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    found.sort();
    return found;
}

} // namespace

// A run kept out of the installation by a live run that holds it (the student's second click on
// the updater while an update runs) waits for that run to end. It never starts a client from the
// folder that run may exchange; the student ends with one client, of the installation as it is
// after the update. The holder leaves its word in the lock file: "running" once it holds it,
// "ended" once it took its road out (started the client).
//
// The kept-out run (K) while it waits, the holder (H):
//
//   event                          | H at that time             | K                                | row
//   -------------------------------+----------------------------+----------------------------------+----
//   H ends, word "ended"           | in its unpack              | ends, no client (H's new one)    | 1
//   H ends, word "ended"           | removing the old tree, its | ends, no client                  | 2
//                                  | new client started         |                                  |
//   H ends, word "ended"           | asking for the version     | ends, no client (H's)            | 3
//   H killed, word "running"       | in its unpack              | takes over: clears what H left,  | 4
//                                  |                            | updates, starts the new client   |
//   H killed, word "running"       | asking for the version     | takes over                       | 5
//   H gone, no word (an older      | any                        | takes over                       | 6
//   updater)                       |                            |                                  |
//   a third run starts             | in its unpack              | both wait, both end, no client   | 7
//   K killed                       | in its unpack              | (gone); H updates as alone       | 8
//   H's lock file deleted or       | in its unpack              | waits on for the file H held; H, | 9
//   replaced                       |                            | its lock lost, keeps the old     |
//                                  |                            | tree and starts it; K ends       |
//   the student closes K: sure     | any                        | ends, no client                  | 10
//   the student closes K: cancel   | any                        | waits on                         | 11
//   H never ends                   | any                        | waits, its window says so; the   | 10
//                                  |                            | student can leave it             |
//   K started in the folder H      | right after its exchange   | waits like any other run, ends   | 12
//   exchanged away (the old tree,  |                            | with no client, leaves no file   |
//   or, removed, where it was)     |                            | of its own                       |
//   the same, H killed there       | (gone)                     | takes over in the installation   | 13
//
// A run that holds the lock, or finds none to be had, never waits (whatStandsAtTheLock). Rows:
//   1 doubleClickDuringAnUpdate "second run while the first unpacks"; whatStandsAtTheLock "..., two runs";
//     tst_updaterun_client "second run while the first unpacks" (the real client)
//   2 doubleClickDuringAnUpdate "second run once the first started the new client"
//   3 tst_updater keptOutRunWaits "other run ended"
//   4 doubleClickDuringAnUpdate "first run killed in its unpack"; tst_updaterun_client "first run killed
//     in its unpack" (the real client)
//   5 secondRunTouchesNothing; tst_updater keptOutRunWaits "other run stopped on its way"
//   6 lockFileBesideTheInstallation "live holder"; tst_updater keptOutRunWaits "other run left no word"
//   7 doubleClickDuringAnUpdate "second and third runs while the first unpacks"
//   8 doubleClickDuringAnUpdate "second run killed while it waits"
//   9 doubleClickDuringAnUpdate "lock file deleted/replaced while the second waits"
//  10 tst_updater keptOutRunWaits "close button, sure", "window closed, sure"
//  11 tst_updater keptOutRunWaits "close button, cancel, ...", "window closed, cancel, ..."
//  12 startedInTheFolderAnUpdateExchanged "old tree, ...", "removed old tree, update at its exchange"
//  13 startedInTheFolderAnUpdateExchanged "..., update killed at its exchange"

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

    void prepare(const Release &installed, const Release &offered)
    {
        m_install = m_tmp.path() + "/" + QTest::currentTestFunction() + "_" +
                    QString(QTest::currentDataTag()).replace(' ', '_') + "/install";
        m_record = m_install + ".starts";
        writeInstallation(m_install, installed, m_record, m_server.baseUrl());
        QVERIFY(makeZip(m_tmp.path() + "/files/pkg.zip", packageEntries(offered, m_record), 0));
    }
    void prepare() { prepare(m_old, m_new); }
    // Another account reaches the installation, may change all of it, and leaves its log and its
    // client's record where the test reads them.
    void openToAnotherAccount()
    {
        const QString beside = QFileInfo(m_install).absolutePath();
        QVERIFY(QFile::setPermissions(m_tmp.path(), QFile::Permissions(0x7555)));
        TestFiles::write(m_install + "/updateLog.txt", QByteArray());
        TestFiles::write(m_record, QByteArray());
        QCOMPARE(::chmod(encoded(m_record).constData(), 0666), 0);
        openToAll(m_install);
        QVERIFY(QFile::setPermissions(beside, QFile::Permissions(0x7777)));
    }
    // Small releases, the newer one offered: a run held in its unpack is held at its first file
    // whatever the size.
    Release offerSmallUpdate()
    {
        const Release offered = newRelease(20);
        prepare(oldRelease(20), offered);
        m_api->setData(ApiService::VersionPath, QJsonObject{{"status", 1},
                                                            {"version_value", m_new.version},
                                                            {"file_url", m_host->baseUrl() + "pkg.zip"}});
        return offered;
    }
    // As offerSmallUpdate, with clients (the installed one and the package's) that note the
    // folder they run in.
    void offerSmallUpdateNotingFolders(Release *offered)
    {
        *offered = offerSmallUpdate();
        TestFiles::write(m_install + "/Quillory", clientNotingItsFolder(m_record, m_old.version));
        QVector<ZipEntry> entries = packageEntries(*offered, m_record);
        entries.last() = {"Quillory", clientNotingItsFolder(m_record, offered->version), 0100755};
        QVERIFY(makeZip(m_tmp.path() + "/files/pkg.zip", entries, 0));
    }
    // Starts the program as a launcher that entered the installation by its path (its PWD names
    // the installation) while that folder was being exchanged away: the program starts in folder,
    // or, removed, in the place of folder once it has been removed.
    void startMovedAway(QProcess &process, const QString &folder, bool removed)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PWD", m_install);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        if (removed) {
            process.setWorkingDirectory(QFileInfo(folder).absolutePath());
            process.start("/bin/sh", {"-c", "cd \"$1\" && rm -rf -- \"$1\" && exec env PWD=\"$2\" \"$3\"",
                                      "sh", folder, m_install, QStringLiteral(UPDATE_PROGRAM)});
        } else {
            process.setWorkingDirectory(folder);
            process.start(QStringLiteral(UPDATE_PROGRAM), QStringList());
        }
        QVERIFY(process.waitForStarted(5000));
    }
    // asOther: as another account (see canRunAsOther).
    // Starts a run that stands at the hold; true once it does.
    bool startHeld(QProcess &process, UnpackHold &hold)
    {
        if (!hold.isValid())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        hold.applyTo(env, m_install);
        process.setProcessEnvironment(env);
        startUpdate(process);
        return QTest::qWaitFor([&] { return hold.reached() || process.state() == QProcess::NotRunning; },
                               30000) &&
               hold.reached();
    }
    // The lock file goes from under the run that holds it, or another file takes its place.
    static void takeLockAway(const QString &path, bool replaced)
    {
        QFile::remove(path);
        if (replaced)
            TestFiles::write(path, "4242\nUpdate\n");
    }
    void startUpdate(QProcess &process, bool asOther = false)
    {
        process.setWorkingDirectory(m_install);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (asOther)
            process.start("setpriv", {QStringLiteral("--reuid=") + OtherUser, "--regid=nogroup",
                                      "--clear-groups", QStringLiteral(UPDATE_PROGRAM)});
        else
            process.start(QStringLiteral(UPDATE_PROGRAM), QStringList());
        QVERIFY(process.waitForStarted(5000));
    }
    void expectEndedWell(QProcess &process, int timeoutMs = 30000)
    {
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, timeoutMs);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
    // Serves the program until it exits by itself.
    void runToEnd(int timeoutMs = 30000)
    {
        QProcess process;
        startUpdate(process);
        expectEndedWell(process, timeoutMs);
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

    // A run that can hold no lock (a folder stands at the lock's path) while its version service
    // answers as an attacker would: the run changes nothing in the installation, starts the
    // installed client once, and its log quotes the service within a log line's bound. (A run that
    // another run keeps out asks nothing until that run has ended.)
    void hostileRepliesToARunWithoutTheLock_data()
    {
        QTest::addColumn<QByteArray>("body");
        const QByteArray huge(1024 * 1024, '9');
        QTest::newRow("not JSON") << QByteArray("{\"data\":{\"version_value\":\"2.0.0\"") + huge;
        QTest::newRow("megabyte-long version")
            << QByteArray("{\"meta\":{\"message\":\"ok\"},\"data\":{\"status\":1,\"version_value\":\"2.") +
                   huge + "\",\"file_url\":\"http://127.0.0.1:1/pkg.zip\"}}";
        QTest::newRow("megabyte-long message") << QByteArray("{\"meta\":{\"message\":\"no\\n") + huge +
                                                      "\"},\"data\":{\"version_value\":\"2.0.0\"}}";
        QTest::newRow("update due, package outside the machine")
            << QByteArray("{\"meta\":{\"message\":\"ok\"},\"data\":{\"status\":1,\"version_value\":\"2.0.0\","
                          "\"file_url\":\"file:///etc/passwd\"}}");
    }
    void hostileRepliesToARunWithoutTheLock()
    {
        QFETCH(QByteArray, body);
        prepare();
        m_api->setReply(ApiService::VersionPath, ApiService::Reply::Success);
        m_api->setRawBody(ApiService::VersionPath, body);
        QVERIFY(QDir().mkpath(updateLock(m_install) + "/inside"));
        Manifest before = TestFiles::manifest(m_install);
        runToEnd();
        Manifest after = TestFiles::manifest(m_install);
        after.remove("updateLog.txt");
        before.remove("updateLog.txt");
        QCOMPARE(after, before);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        expectStartedOnce(m_record, m_old.version);
        QVERIFY2(log().contains("cannot be used"), log().constData());
        for (const QByteArray &line : log().split('\n'))
            QVERIFY2(line.size() < 2200, line.left(200).constData());
    }

    // While one run holds the installation (here waiting for the version service), a second run
    // touches no file of the installation or beside it (the first run's partial package, an
    // interrupted unpack's stage), asks nothing and starts no client; it says in the log that it
    // waits. The first run is killed: the second takes over as a run that starts then, clears what
    // the first left, updates the installation and starts the new client, once.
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
        m_api->setReply(ApiService::VersionPath, ApiService::Reply::Success);
        m_api->setData(ApiService::VersionPath, QJsonObject{{"status", 1},
                                                            {"version_value", m_new.version},
                                                            {"file_url", m_host->baseUrl() + "pkg.zip"}});
        const Manifest newTree = expectedAfter(m_install, m_new, m_record, m_tmp.path());
        TestFiles::write(m_install + "/edu_update.zip", "the first run's partial package");
        const QString stage =
            QFileInfo(m_install).absolutePath() + "/." + QFileInfo(m_install).fileName() + ".unpack-Le1Ft0";
        TestFiles::write(stage + "/resources/file.txt", "an interrupted unpack");
        Manifest before = TestFiles::manifest(m_install);
        before.remove("updateLog.txt");
        const Manifest stageBefore = TestFiles::manifest(stage);
        const QDateTime packageTime = QFileInfo(m_install + "/edu_update.zip").lastModified();

        QProcess second;
        startUpdate(second);
        QTRY_VERIFY2_WITH_TIMEOUT(log().contains("this run waits for it to end"), log().constData(), 10000);
        QTest::qWait(200);
        Manifest after = TestFiles::manifest(m_install);
        after.remove("updateLog.txt");
        QCOMPARE(after, before);
        QCOMPARE(TestFiles::manifest(stage), stageBefore);
        QCOMPARE(QFileInfo(m_install + "/edu_update.zip").lastModified(), packageTime);
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 1);
        QCOMPARE(starts(m_record), QStringList());
        QCOMPARE(second.state(), QProcess::Running);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        QVERIFY(first.waitForFinished(5000));
        expectEndedWell(second);
        expectStartedOnce(m_record, m_new.version);
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 2);
        QCOMPARE(installManifest(m_install), newTree);
        QCOMPARE(iniVersion(m_install), m_new.version);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
    }

    // What lies beside the installation in the lock file's place decides nothing; only a live
    // process that holds the lock does. Otherwise the run updates the installation and starts
    // the new client; while another process holds it, the run touches nothing, asks nothing and
    // starts no client, and when that process is gone without a word (an older updater, or one
    // killed before it could leave one) it does the update.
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

        if (holder == "live") {
            QProcess run;
            startUpdate(run);
            QTRY_VERIFY2_WITH_TIMEOUT(log().contains("Another update runs in"), log().constData(), 10000);
            QTest::qWait(200);
            QCOMPARE(run.state(), QProcess::Running);
            QCOMPARE(installManifest(m_install), oldTree);
            QCOMPARE(iniVersion(m_install), m_old.version);
            QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 0);
            QCOMPARE(leftoversBeside(m_install), QStringList());
            QCOMPARE(starts(m_record), QStringList());
            killHolder(holderPid);
            holderPid = -1;
            expectEndedWell(run);
        } else {
            runToEnd();
            QVERIFY(!log().contains("Another update runs in"));
        }
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 1);
        QCOMPARE(iniVersion(m_install), m_new.version);
        QCOMPARE(installManifest(m_install), newTree);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        expectStartedOnce(m_record, m_new.version);
    }

    // What stands at the lock's path beside the installation, with one run, or with a second run
    // started while the first is held in its unpack. Only a run that holds the lock changes
    // anything: it updates the installation and starts the new client. A run that another run
    // keeps out says so in the log, changes nothing, asks nothing and waits; when the first run has
    // ended it ends too, with no client of its own. A run that no lock can be had for (a folder, a
    // link, a pipe, another name of a file elsewhere, a file or a folder this account may not use)
    // says why in the log, changes nothing in the installation or beside it, still asks for the
    // newest version and starts the installed client. So the installation ends old or new, never
    // mixed, and the student gets one client of the installation as it ends. Where no run can
    // hold the lock, none reaches an unpack to be held in; the second run then starts once the
    // first has ended.
    void whatStandsAtTheLock_data()
    {
        QTest::addColumn<QString>("lock");   // what stands at the lock's path
        QTest::addColumn<bool>("otherRuns"); // the runs (the second's only in "umask 077") as another account
        QTest::addColumn<bool>("twoRuns");
        QTest::addColumn<bool>("updates"); // the first run holds the lock
        QTest::addColumn<QString>("why");  // in the log of a run that does not hold it
        const struct
        {
            const char *name;
            const char *lock;
            bool other;
            bool updates;
            const char *why;
        } rows[] = {
            {"file with content", "file", false, true, "Another update runs in"},
            {"empty file", "empty", false, true, "Another update runs in"},
            {"folder", "folder", false, false, "not a plain file"},
            {"symbolic link to a file elsewhere", "link", false, false, "not a plain file"},
            {"hard link to a file elsewhere", "hard link", false, false, "the file has other names"},
            {"named pipe", "fifo", false, false, "not a plain file"},
            {"file the running account may not read (mode 000)", "unreadable", true, false,
             "Permission denied"},
            {"file of another account (mode 0600)", "others", true, false, "Permission denied"},
            {"read-only folder beside the installation", "read-only folder", true, false,
             "Permission denied"},
            {"made by a run under umask 077, second run of another account", "umask 077", false, true,
             "Another update runs in"},
        };
        for (const auto &row : rows) {
            for (const bool two : {false, true}) {
                QTest::newRow(qPrintable(QString(row.name) + (two ? ", two runs" : ", one run")))
                    << QString(row.lock) << row.other << two << row.updates << QString(row.why);
            }
        }
    }
    void whatStandsAtTheLock()
    {
        QFETCH(QString, lock);
        QFETCH(bool, otherRuns);
        QFETCH(bool, twoRuns);
        QFETCH(bool, updates);
        QFETCH(QString, why);
        const bool umaskRow = lock == "umask 077";
        const bool needsOther = otherRuns || (umaskRow && twoRuns);
        if (needsOther && !canRunAsOther())
            QSKIP("needs root and setpriv to run the updater as another account");
        const Release offered = offerSmallUpdate();
        const QString beside = QFileInfo(m_install).absolutePath();
        const QString path = updateLock(m_install);
        const QString elsewhere = beside + ".elsewhere";
        if (needsOther) {
            openToAnotherAccount();
            if (QTest::currentTestFailed())
                return;
        }
        if (lock == "file") {
            TestFiles::write(path, "4242\nUpdate\n");
        } else if (lock == "empty") {
            TestFiles::write(path, QByteArray());
        } else if (lock == "folder") {
            QVERIFY(QDir().mkpath(path + "/inside"));
        } else if (lock == "link") {
            TestFiles::write(elsewhere, "not a lock");
            QVERIFY(QFile::link(elsewhere, path));
        } else if (lock == "fifo") {
            QCOMPARE(::mkfifo(encoded(path).constData(), 0644), 0);
        } else if (lock == "hard link") {
            TestFiles::write(elsewhere, "not a lock");
            QCOMPARE(::link(encoded(elsewhere).constData(), encoded(path).constData()), 0);
        } else if (lock == "unreadable") {
            TestFiles::write(path, QByteArray());
            chownToOther(path);
            QCOMPARE(::chmod(encoded(path).constData(), 0), 0);
        } else if (lock == "others") {
            TestFiles::write(path, QByteArray());
            QCOMPARE(::chmod(encoded(path).constData(), 0600), 0);
        } else if (lock == "read-only folder") {
            QFile::remove(path);
        }
        const mode_t lockMode = modeOf(path);
        const Manifest oldTree = installManifest(m_install);
        Manifest newTree = expectedAfter(m_install, offered, m_record, m_tmp.path());
        // The installation's folders keep their rights (open to all where another account runs).
        for (auto it = oldTree.cbegin(); it != oldTree.cend(); ++it) {
            if (it.value().endsWith(" folder"))
                newTree.insert(it.key(), it.value());
        }
        if (lock == "read-only folder")
            QVERIFY(QFile::setPermissions(beside, QFile::Permissions(0x5555)));
        const auto writable =
            qScopeGuard([beside] { QFile::setPermissions(beside, QFile::Permissions(0x7777)); });

        UnpackHold hold(m_tmp.path());
        QVERIFY(hold.isValid());
        QProcess first;
        if (twoRuns) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            hold.applyTo(env, m_install);
            first.setProcessEnvironment(env);
        }
        const mode_t previousMask = ::umask(077);
        if (!umaskRow)
            ::umask(previousMask);
        startUpdate(first, otherRuns);
        ::umask(previousMask);
        if (twoRuns) {
            // The first run stands in its unpack, or has ended without one.
            QTRY_VERIFY_WITH_TIMEOUT(hold.reached() || first.state() == QProcess::NotRunning, 30000);
            QCOMPARE(hold.reached(), updates);
            QProcess second;
            startUpdate(second, otherRuns || umaskRow);
            if (updates) {
                // The second run waits, with no client, while the first holds the installation.
                QTRY_VERIFY2_WITH_TIMEOUT(log().contains("this run waits for it to end"), log().constData(),
                                          10000);
                QTest::qWait(200);
                QCOMPARE(second.state(), QProcess::Running);
                QCOMPARE(starts(m_record), QStringList());
                QCOMPARE(first.state(), QProcess::Running);
                QCOMPARE(leftoversBeside(m_install).size(), 1); // the first run's stage
                QVERIFY(QFile::exists(m_install + "/edu_update.zip"));
                hold.release();
                expectEndedWell(first);
                expectEndedWell(second);
            } else {
                expectEndedWell(second);
                // Each run started the installed client.
                QTRY_COMPARE(starts(m_record), QStringList({m_old.version, m_old.version}));
            }
        }
        expectEndedWell(first);

        QStringList expectedStarts;
        if (twoRuns && !updates)
            expectedStarts << m_old.version;
        expectedStarts << (updates ? m_new.version : m_old.version);
        QTRY_COMPARE(starts(m_record), expectedStarts);
        QTest::qWait(200);
        QCOMPARE(starts(m_record), expectedStarts);
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), twoRuns && !updates ? 2 : 1);
        QCOMPARE(iniVersion(m_install), updates ? m_new.version : m_old.version);
        QCOMPARE(installManifest(m_install), updates ? newTree : oldTree);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
        // The cause of an unusable lock is the system's own for this path.
        const QString said = why.startsWith("Another") ? why : "cannot lock " + path + ": " + why;
        if (!updates || twoRuns)
            QVERIFY2(log().contains(said.toUtf8()), log().constData());
        // What stood at the lock's path stands there as it was; a lock made by a run is open to
        // every account to read.
        if (umaskRow)
            QCOMPARE(modeOf(path) & 07777, mode_t(0644));
        else
            QCOMPARE(modeOf(path), lockMode);
        if (lock == "link" || lock == "hard link")
            QCOMPARE(TestFiles::read(elsewhere), QByteArray("not a lock"));
    }

    // The lock file is taken away from under a run that holds it, while that run stands in its
    // unpack, and a second run may start: whatever the second run does, the installation ends
    // whole, old or new, and nothing of either run stays beside it or in it (the package above
    // all). Alone, the first run exchanges nothing and starts the installed client.
    void lockFileGoneUnderALiveRun_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("secondRun");
        QTest::newRow("deleted, one run") << false << false;
        QTest::newRow("replaced by another file, one run") << true << false;
        QTest::newRow("deleted, second run") << false << true;
        QTest::newRow("replaced by another file, second run") << true << true;
    }
    void lockFileGoneUnderALiveRun()
    {
        QFETCH(bool, replaced);
        QFETCH(bool, secondRun);
        const Release offered = offerSmallUpdate();
        const QString path = updateLock(m_install);
        const Manifest oldTree = installManifest(m_install);
        const Manifest newTree = expectedAfter(m_install, offered, m_record, m_tmp.path());
        UnpackHold hold(m_tmp.path());
        QProcess first;
        QVERIFY(startHeld(first, hold));
        takeLockAway(path, replaced);
        QProcess second;
        if (secondRun) {
            startUpdate(second);
            expectEndedWell(second);
        }
        hold.release();
        expectEndedWell(first);
        if (!secondRun) {
            expectStartedOnce(m_record, m_old.version);
            QCOMPARE(installManifest(m_install), oldTree);
            QCOMPARE(iniVersion(m_install), m_old.version);
            QCOMPARE(leftoversBeside(m_install), QStringList());
            QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
            return;
        }
        QTRY_COMPARE(starts(m_record).size(), 2);
        const QString version = iniVersion(m_install);
        QVERIFY2(version == m_old.version || version == m_new.version, qPrintable(version));
        QCOMPARE(installManifest(m_install), version == m_old.version ? oldTree : newTree);
        QCOMPARE(starts(m_record).last(), version);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
    }

    // The lock file is taken away from under a run that holds it while that run stands after its
    // checks, right before its exchange; a second run, taking a lock on a new file there, has
    // cleared part of the first run's stage when the first run goes on. The first run exchanges
    // nothing and starts the installed client; the second completes the update: the installation
    // is the new one, whole, never the first run's gutted stage.
    void lockFileGoneBeforeTheExchange_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("deleted") << false;
        QTest::newRow("replaced by another file") << true;
    }
    void lockFileGoneBeforeTheExchange()
    {
        QFETCH(bool, replaced);
        const Release offered = offerSmallUpdate();
        const QString path = updateLock(m_install);
        const Manifest newTree = expectedAfter(m_install, offered, m_record, m_tmp.path());
        UnpackHold atExchange(m_tmp.path(), "AT_FLUSH");
        UnpackHold inCleanUp(m_tmp.path(), "AT_REMOVE");
        QProcess first;
        QVERIFY(startHeld(first, atExchange));
        QVERIFY2(log().contains("Install step: exchanging"), log().constData());
        takeLockAway(path, replaced);
        QProcess second;
        QVERIFY(startHeld(second, inCleanUp));
        atExchange.release();
        expectEndedWell(first);
        inCleanUp.release();
        expectEndedWell(second);

        QTest::qWait(2000);
        QCOMPARE(installManifest(m_install), newTree);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
    }

    // The student starts the updater again while it updates (see the table above): whatever
    // happens meanwhile, one client starts, of the installation as it ends, which is whole; the
    // runs that waited start none of their own and ask for the version only when they take over.
    void doubleClickDuringAnUpdate_data()
    {
        QTest::addColumn<QString>("where"); // where the first run is held
        QTest::addColumn<int>("runs");      // started while it is held
        QTest::addColumn<QString>("event"); // then
        QTest::addColumn<bool>("updated");  // the installation ends new
        QTest::addColumn<int>("requests");  // for the version
        QTest::newRow("second run while the first unpacks") << "" << 1 << "" << true << 1;
        QTest::newRow("second run once the first started the new client")
            << "AT_OLD_TREE" << 1 << "" << true << 1;
        QTest::newRow("second and third runs while the first unpacks") << "" << 2 << "" << true << 1;
        QTest::newRow("first run killed in its unpack") << "" << 1 << "first killed" << true << 2;
        QTest::newRow("second run killed while it waits") << "" << 1 << "second killed" << true << 1;
        QTest::newRow("lock file deleted while the second waits") << "" << 1 << "lock deleted" << false << 1;
        QTest::newRow("lock file replaced while the second waits")
            << "" << 1 << "lock replaced" << false << 1;
    }
    void doubleClickDuringAnUpdate()
    {
        QFETCH(QString, where);
        QFETCH(int, runs);
        QFETCH(QString, event);
        QFETCH(bool, updated);
        QFETCH(int, requests);
        const Release offered = offerSmallUpdate();
        const Manifest oldTree = installManifest(m_install);
        const Manifest newTree = expectedAfter(m_install, offered, m_record, m_tmp.path());
        UnpackHold hold(m_tmp.path(), where);
        QProcess first;
        QVERIFY(startHeld(first, hold));
        const QStringList startedByFirst = where.isEmpty() ? QStringList() : QStringList{m_new.version};
        QTRY_COMPARE(starts(m_record), startedByFirst);

        std::vector<std::unique_ptr<QProcess>> later;
        for (int i = 0; i < runs; ++i) {
            later.emplace_back(new QProcess);
            startUpdate(*later.back());
        }
        QTRY_COMPARE_WITH_TIMEOUT(log().count("this run waits for it to end"), runs, 10000);
        QTest::qWait(200);
        for (const auto &run : later)
            QCOMPARE(run->state(), QProcess::Running);
        QCOMPARE(starts(m_record), startedByFirst);
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 1);

        if (event == "first killed") {
            first.kill();
            QVERIFY(first.waitForFinished(5000));
        } else if (event == "second killed") {
            later.front()->kill();
            QVERIFY(later.front()->waitForFinished(5000));
            later.erase(later.begin());
        } else if (event.startsWith("lock")) {
            takeLockAway(updateLock(m_install), event == "lock replaced");
        }
        hold.release();
        if (event != "first killed")
            expectEndedWell(first);
        for (const auto &run : later)
            expectEndedWell(*run);

        const QString version = updated ? m_new.version : m_old.version;
        expectStartedOnce(m_record, version);
        QCOMPARE(iniVersion(m_install), version);
        QCOMPARE(installManifest(m_install), updated ? newTree : oldTree);
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), requests);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
    }

    // The student's click during a fast update: the launcher entered the installation right before
    // the update that runs (H) exchanged it, so the program starts in the old tree, which lies under
    // the stage's name, or, once that is removed, in no folder at all. H stands right after its
    // exchange, its client not started. The run acts on the installation the student started, like
    // any other run: while H holds it, the run waits, says so in the installation's log and ends
    // with no client of its own; once H was killed there, the run holds the installation, clears
    // the old tree, finds the new version installed and starts it. Either way the student gets one
    // client, started in the installation, and no lock file or log of the run stays beside the
    // installation or in the old tree.
    void startedInTheFolderAnUpdateExchanged_data()
    {
        QTest::addColumn<bool>("removed");      // the old tree is gone before the program starts
        QTest::addColumn<bool>("holderKilled"); // H is killed at its exchange before the run starts
        QTest::newRow("old tree, update at its exchange") << false << false;
        QTest::newRow("removed old tree, update at its exchange") << true << false;
        QTest::newRow("old tree, update killed at its exchange") << false << true;
        QTest::newRow("removed old tree, update killed at its exchange") << true << true;
    }
    void startedInTheFolderAnUpdateExchanged()
    {
        QFETCH(bool, removed);
        QFETCH(bool, holderKilled);
        Release offered;
        offerSmallUpdateNotingFolders(&offered);
        if (QTest::currentTestFailed())
            return;
        const QString beside = QFileInfo(m_install).absolutePath();
        const QString install = QFileInfo(m_install).canonicalFilePath();
        UnpackHold hold(m_tmp.path(), "AT_EXCHANGE");
        QProcess holder;
        QVERIFY(startHeld(holder, hold));
        // The old installation lies beside the new one under the stage's name.
        const QStringList hidden =
            QDir(beside).entryList({".install.unpack-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(hidden.size(), 1);
        const QString oldTree = beside + "/" + hidden.first();
        QCOMPARE(iniVersion(oldTree), m_old.version);
        QCOMPARE(iniVersion(m_install), offered.version);
        if (holderKilled) {
            holder.kill();
            QVERIFY(holder.waitForFinished(5000));
        }
        // Its log is the installation's by a hard link (the stage shares the files it keeps).
        const QStringList oldTreeBefore = TestFiles::tree(oldTree);
        const Manifest oldFilesBefore = installManifest(oldTree);
        QStringList besideWhileWaiting = {".install.update.lock", "install"};
        if (!removed)
            besideWhileWaiting << hidden.first();
        besideWhileWaiting.sort();

        QProcess run;
        startMovedAway(run, oldTree, removed);
        if (!holderKilled) {
            QTRY_VERIFY2(log().contains("Another update runs in " + install.toUtf8() + " ;"),
                         log().constData());
            QTest::qWait(200);
            QCOMPARE(run.state(), QProcess::Running);
            QCOMPARE(starts(m_record), QStringList());
            QCOMPARE(entriesOf(beside), besideWhileWaiting);
            if (!removed) {
                QCOMPARE(TestFiles::tree(oldTree), oldTreeBefore);
                QCOMPARE(installManifest(oldTree), oldFilesBefore);
            }
            hold.release();
            expectEndedWell(holder);
        }
        expectEndedWell(run);

        const QStringList oneClient = {offered.version + " " + install};
        QTRY_COMPARE(starts(m_record), oneClient);
        QTest::qWait(200);
        QCOMPARE(starts(m_record), oneClient);
        QCOMPARE(entriesOf(beside), QStringList({".install.update.lock", "install", "install.starts"}));
        QCOMPARE(iniVersion(m_install), offered.version);
        QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), holderKilled ? 2 : 1);
    }

    // The folder the student started the updater in is gone before the program starts, and no
    // folder stands in its place (the installation was removed whole): the run finds no
    // installation. It says so in one line, writes nothing, asks nothing and starts no client.
    void startedInARemovedInstallation()
    {
        Release offered;
        offerSmallUpdateNotingFolders(&offered);
        if (QTest::currentTestFailed())
            return;
        const QString beside = QFileInfo(m_install).absolutePath();
        const QString install = QFileInfo(m_install).canonicalFilePath();
        QProcess run;
        startMovedAway(run, m_install, true);
        QTRY_COMPARE_WITH_TIMEOUT(run.state(), QProcess::NotRunning, 30000);
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        const QByteArray said = run.readAllStandardError();
        QVERIFY2(said.contains(install.toUtf8()), said.constData());
        QTest::qWait(200);
        QCOMPARE(entriesOf(beside), QStringList());
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 0);
    }

    // Another installation beside this one, whose name begins like this one's leftovers
    // ("install.old-1"), is in the middle of its own update: a live run holds its lock and its
    // stage is half built. An update of this installation leaves both as they are.
    void siblingInstallationMidUpdate_data()
    {
        QTest::addColumn<QString>("sibling");
        QTest::newRow("install.old-1") << "install.old-1";
        QTest::newRow("install.unpack-1") << "install.unpack-1";
        QTest::newRow("install.old- and six letters") << "install.old-Ab12Cd";
    }
    void siblingInstallationMidUpdate()
    {
        QFETCH(QString, sibling);
        prepare();
        m_api->setData(ApiService::VersionPath, QJsonObject{{"status", 1},
                                                            {"version_value", m_new.version},
                                                            {"file_url", m_host->baseUrl() + "pkg.zip"}});
        const QString beside = QFileInfo(m_install).absolutePath();
        const QString other = beside + "/" + sibling;
        writeInstallation(other, m_old, other + ".starts", m_server.baseUrl());
        const QString otherLock = updateLock(other);
        const pid_t holder = holdLock(otherLock);
        QVERIFY(holder > 0);
        const auto release = qScopeGuard([holder] { killHolder(holder); });
        TestFiles::write(beside + "/." + sibling + ".unpack-Qw12Er/Quillory", "half of the other update");
        Manifest othersBefore = TestFiles::manifest(beside);
        // This installation's own: its files, its client's record, its lock.
        const auto isThisOnes = [](const QString &path) {
            return path.startsWith("install/") || path == "install.starts" || path == ".install.update.lock";
        };
        for (const QString &path : othersBefore.keys()) {
            if (isThisOnes(path))
                othersBefore.remove(path);
        }
        struct stat lockBefore;
        QCOMPARE(::stat(encoded(otherLock).constData(), &lockBefore), 0);
        const Manifest newTree = expectedAfter(m_install, m_new, m_record, m_tmp.path());

        runToEnd();
        expectStartedOnce(m_record, m_new.version);
        QCOMPARE(installManifest(m_install), newTree);
        Manifest othersAfter = TestFiles::manifest(beside);
        for (const QString &path : othersAfter.keys()) {
            if (isThisOnes(path))
                othersAfter.remove(path);
        }
        QCOMPARE(othersAfter, othersBefore);
        // The lock file is the one the other run holds, and it still holds it.
        struct stat lockAfter;
        QCOMPARE(::stat(encoded(otherLock).constData(), &lockAfter), 0);
        QCOMPARE(lockAfter.st_ino, lockBefore.st_ino);
        const int fd = ::open(encoded(otherLock).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), -1);
        ::close(fd);
    }

    // A package zipped on a system that keeps no Unix modes (its entries made on MS-DOS): the
    // update installs it; its client and its updater can be started, its other files are not
    // executable.
    void packageWithoutUnixModes()
    {
        prepare();
        m_api->setData(ApiService::VersionPath, QJsonObject{{"status", 1},
                                                            {"version_value", m_new.version},
                                                            {"file_url", m_host->baseUrl() + "pkg.zip"}});
        QVector<ZipEntry> entries = packageEntries(m_new, m_record);
        entries.append({"Update", "#!/bin/sh\n", 0});
        QVERIFY(makeZip(m_tmp.path() + "/files/pkg.zip", entries, 0, ZipHost::MsDos));
        // Files without modes are made as the umask says: 0644 under 022.
        const mode_t previousMask = ::umask(022);
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
        runToEnd();
        expectStartedOnce(m_record, m_new.version);
        QCOMPARE(iniVersion(m_install), m_new.version);
        QCOMPARE(modeOf(m_install + "/Quillory") & 0777, mode_t(0755));
        QCOMPARE(modeOf(m_install + "/Update") & 0777, mode_t(0755));
        QCOMPARE(modeOf(m_install + "/lib/libquillory.so") & 0111, mode_t(0));
        QCOMPARE(modeOf(m_install + "/resources/added.txt") & 0111, mode_t(0));
        QCOMPARE(TestFiles::read(m_install + "/resources/added.txt"), QByteArray("added"));
    }

    // Root's run is killed in its unpack and leaves its lock file, its stage and its package; a run
    // of another account comes next. It can use the lock root's run made and the installation ends
    // whole, old or new, with the client started, and what root's run left beside it is gone.
    void otherAccountAfterRootsKilledRun()
    {
        if (!canRunAsOther())
            QSKIP("needs root and setpriv to run the updater as another account");
        const Release offered = offerSmallUpdate();
        const QString beside = QFileInfo(m_install).absolutePath();
        openToAnotherAccount();
        if (QTest::currentTestFailed())
            return;
        const Manifest oldTree = installManifest(m_install);
        Manifest newTree = expectedAfter(m_install, offered, m_record, m_tmp.path());
        for (auto it = oldTree.cbegin(); it != oldTree.cend(); ++it) {
            if (it.value().endsWith(" folder"))
                newTree.insert(it.key(), it.value());
        }

        UnpackHold hold(m_tmp.path());
        QVERIFY(hold.isValid());
        QProcess root;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        hold.applyTo(env, m_install);
        root.setProcessEnvironment(env);
        const mode_t previousMask = ::umask(077);
        startUpdate(root);
        ::umask(previousMask);
        QTRY_VERIFY_WITH_TIMEOUT(hold.reached() || root.state() == QProcess::NotRunning, 30000);
        QVERIFY(hold.reached());
        root.kill();
        QVERIFY(root.waitForFinished(5000));
        QCOMPARE(modeOf(updateLock(m_install)) & 07777, mode_t(0644));

        QProcess other;
        startUpdate(other, true);
        expectEndedWell(other);
        QTRY_COMPARE(starts(m_record).size(), 1);
        const QString version = iniVersion(m_install);
        QVERIFY2(version == m_old.version || version == m_new.version, qPrintable(version));
        QCOMPARE(installManifest(m_install), version == m_old.version ? oldTree : newTree);
        QCOMPARE(starts(m_record).last(), version);
        QVERIFY2(!log().contains("cannot be used"), log().constData());
        QCOMPARE(leftoversBeside(m_install), QStringList());
        QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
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
