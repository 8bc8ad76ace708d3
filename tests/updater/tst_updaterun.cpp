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

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// The two named pipes through which the test holds a run of the program in its unpack (see
// unpack_hold.cpp) and lets it go.
class UnpackHold
{
public:
    // where: "" at the first file the unpack creates, "AT_FLUSH" at the flush before the exchange,
    // "AT_REMOVE" right after the first file of a stage removed.
    explicit UnpackHold(const QString &dir, const QString &where = QString())
        : m_reached(dir + QStringLiteral("/hold.reached") + where),
          m_release(dir + QStringLiteral("/hold.release") + where), m_where(where)
    {
        for (const QString &pipe : {m_reached, m_release}) {
            QFile::remove(pipe);
            ::mkfifo(encoded(pipe).constData(), 0666);
            ::chmod(encoded(pipe).constData(), 0666);
        }
        // Both ends stay open here, so that the program's opens never wait for the test.
        m_reachedFd = ::open(encoded(m_reached).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        m_releaseFd = ::open(encoded(m_release).constData(), O_RDWR | O_CLOEXEC);
    }
    ~UnpackHold()
    {
        release();
        ::close(m_reachedFd);
        ::close(m_releaseFd);
    }
    bool isValid() const { return m_reachedFd >= 0 && m_releaseFd >= 0; }

    void applyTo(QProcessEnvironment &env, const QString &install) const
    {
        env.insert("LD_PRELOAD", UNPACK_HOLD);
        env.insert("QUILLORY_HOLD_AFTER", "edu_update.zip");
        env.insert("QUILLORY_HOLD_IN", "/." + QFileInfo(install).fileName() + ".unpack-");
        env.insert("QUILLORY_HOLD_REACHED", m_reached);
        env.insert("QUILLORY_HOLD_RELEASE", m_release);
        if (!m_where.isEmpty())
            env.insert("QUILLORY_HOLD_" + m_where, "1");
        // A sanitized build wants its runtime loaded first; the hold comes before it here.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    }
    // True once the run stands at the hold.
    bool reached()
    {
        char byte = 0;
        m_held = m_held || ::read(m_reachedFd, &byte, 1) == 1;
        return m_held;
    }
    void release()
    {
        if (m_held && !m_released)
            m_released = ::write(m_releaseFd, "g", 1) == 1;
    }

private:
    QString m_reached;
    QString m_release;
    QString m_where;
    int m_reachedFd = -1;
    int m_releaseFd = -1;
    bool m_held = false;
    bool m_released = false;
};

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

    // Another run holds the lock while this run's version service answers as an attacker would:
    // the run changes nothing in the installation, starts the installed client once, and its log
    // quotes the service within a log line's bound.
    void hostileRepliesWhileAnotherRunHolds_data()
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
    void hostileRepliesWhileAnotherRunHolds()
    {
        QFETCH(QByteArray, body);
        prepare();
        m_api->setReply(ApiService::VersionPath, ApiService::Reply::Success);
        m_api->setRawBody(ApiService::VersionPath, body);
        const pid_t holder = holdLock(updateLock(m_install));
        QVERIFY(holder > 0);
        const auto release = qScopeGuard([holder] { killHolder(holder); });
        Manifest before = TestFiles::manifest(m_install);
        runToEnd();
        Manifest after = TestFiles::manifest(m_install);
        after.remove("updateLog.txt");
        before.remove("updateLog.txt");
        QCOMPARE(after, before);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        expectStartedOnce(m_record, m_old.version);
        for (const QByteArray &line : log().split('\n'))
            QVERIFY2(line.size() < 2200, line.left(200).constData());
    }

    // While one run holds the installation (here waiting for the version service), a second run
    // touches no file of the installation or beside it (the first run's partial package, an
    // interrupted unpack's stage) and says why in the log; it asks for the newest version and,
    // though an update is due, starts the installed client.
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
        expectEndedWell(second); // the service answers it meanwhile
        Manifest after = TestFiles::manifest(m_install);
        after.remove("updateLog.txt");
        QCOMPARE(after, before);
        QCOMPARE(TestFiles::manifest(stage), stageBefore);
        QCOMPARE(QFileInfo(m_install + "/edu_update.zip").lastModified(), packageTime);
        QVERIFY(log().contains("Another update runs in"));
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 2);
        expectStartedOnce(m_record, m_old.version);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill();
        QVERIFY(first.waitForFinished(5000));
        QDir(stage).removeRecursively();
    }

    // What lies beside the installation in the lock file's place decides nothing; only a live
    // process that holds the lock does. Otherwise the run updates the installation and starts
    // the new client; while another process holds it, the run touches nothing, asks for the
    // newest version and starts the installed client.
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
            QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 1);
            QCOMPARE(leftoversBeside(m_install), QStringList());
            expectStartedOnce(m_record, m_old.version);
            return;
        }
        QVERIFY(!log().contains("Another update runs in"));
        QCOMPARE(iniVersion(m_install), m_new.version);
        QCOMPARE(installManifest(m_install), newTree);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        expectStartedOnce(m_record, m_new.version);
    }

    // What stands at the lock's path beside the installation, with one run, or with a second run
    // started while the first is held in its unpack. Only a run that holds the lock changes
    // anything: it updates the installation and starts the new client. A run that cannot hold it
    // (another run holds it, or no lock can be had there: a folder, a link, a pipe, a file or a
    // folder this account may not use) says why in the log, changes nothing in the installation or
    // beside it, still asks for the newest version and starts the installed client. So the
    // installation ends old or new, never mixed, and every run starts one client. Where no run can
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
            expectEndedWell(second);
            // Each run so far started the installed client.
            QTRY_COMPARE(starts(m_record), updates ? QStringList({m_old.version})
                                                   : QStringList({m_old.version, m_old.version}));
            if (updates) {
                QCOMPARE(first.state(), QProcess::Running);
                QCOMPARE(leftoversBeside(m_install).size(), 1); // the first run's stage
                QVERIFY(QFile::exists(m_install + "/edu_update.zip"));
            }
            hold.release();
        }
        expectEndedWell(first);

        QStringList expectedStarts;
        if (twoRuns)
            expectedStarts << m_old.version;
        expectedStarts << (updates ? m_new.version : m_old.version);
        QTRY_COMPARE(starts(m_record), expectedStarts);
        QTest::qWait(200);
        QCOMPARE(starts(m_record), expectedStarts);
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), twoRuns ? 2 : 1);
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
        if (lock == "link")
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
