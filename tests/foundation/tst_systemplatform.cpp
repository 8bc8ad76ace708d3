/*
 * Runs the platform helpers for disk space, DPI, keeping awake, single instance and syncing
 * against real resources: a private D-Bus daemon, child processes, named pipes and temporary
 * folders. Qt Test calls the private slots in order of declaration, and a slot ending in _data
 * fills the rows for the slot it is named after. Instance tests draw a fresh key, so neither a
 * leftover lock nor a running client decides their result. Bus connections are closed by name at
 * the end of a test, since Qt keeps them in a table for the whole process.
 */
#include "platform/system/DiskSpace.h"
#include "platform/system/DiskSync.h"
#include "platform/system/KeepAwake.h"
#include "platform/system/ScreenDpi.h"
#include "platform/system/SingleInstance.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The screensaver's inhibit on a test bus: answers with a cookie and counts the calls.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    int calls = 0;
    QString application;

public slots:
    // QtDBus finds this slot by name and signature and sends the returned uint back as the reply.
    // It runs in the thread that owns the object, so only when that thread's event loop turns.
    uint Inhibit(const QString &applicationName, const QString &reason)
    {
        Q_UNUSED(reason);
        ++calls;
        application = applicationName;
        // Any nonzero number would do; the tests read 0 as no cookie held.
        return 4711;
    }
};

class TestSystemPlatform : public QObject
{
    Q_OBJECT

private slots:
    void freeSpaceThreshold_data();
    void freeSpaceThreshold();
    void freeSpaceOfWorkingVolume();
    void failedQueryReadsZero();
    void screenDpi();
    void keepAwakeWithoutSessionBus();
    void keepAwakeAsksWithoutHoldingTheStart();
    void secondInstanceInSameProcess();
    void secondInstanceBesideRunningProcess();
    void lockLivesInTheUsersRuntimeFolder_data();
    void lockLivesInTheUsersRuntimeFolder();
    void lockErrorDoesNotStopTheStart_data();
    void lockErrorDoesNotStopTheStart();
    void syncedTreeIsUnchanged();
    void syncFailuresNameThePath();

private:
    // Id128 writes the UUID as 32 hex digits without braces or hyphens, so the key holds no
    // characters that are awkward in a file name.
    static QString uniqueKey()
    {
        return QStringLiteral("QuilloryTest-") + QUuid::createUuid().toString(QUuid::Id128);
    }
};

void TestSystemPlatform::freeSpaceThreshold_data()
{
    QTest::addColumn<float>("freeMb");
    QTest::addColumn<bool>("enough");

    // The bound is inclusive: 200.0 is enough, 199.99 is not.
    QTest::newRow("exactly 200.0") << 200.0f << true;
    QTest::newRow("199.99") << 199.99f << false;
    QTest::newRow("200.01") << 200.01f << true;
    // A query that fails reads 0.0, which lies below the bound, so an unreadable volume counts as
    // too small.
    QTest::newRow("failed query") << 0.0f << false;
    QTest::newRow("plenty") << 512000.0f << true;
}

void TestSystemPlatform::freeSpaceThreshold()
{
    QFETCH(float, freeMb);
    QTEST(DiskSpace::isEnoughToStart(freeMb), "enough");
}

void TestSystemPlatform::freeSpaceOfWorkingVolume()
{
    const float mb = DiskSpace::diskFreeSpaceMb(QDir::currentPath());
    QVERIFY(mb > 0);
    // All free blocks of the volume, reserved ones included.
    const QStorageInfo storage(QDir::currentPath());
    const double expected = double(storage.bytesFree()) / 1024 / 1024;
    // The two queries run one after the other while other processes may write to the volume, so
    // the values may differ by up to 256 MB.
    QVERIFY2(qAbs(double(mb) - expected) < 256, qPrintable(QStringLiteral("%1 vs %2").arg(mb).arg(expected)));
}

void TestSystemPlatform::failedQueryReadsZero()
{
    QCOMPARE(DiskSpace::diskFreeSpaceMb(QStringLiteral("/no/such/volume/here")), 0.0f);
    // An empty path must not fall back to the working folder, whose free space is above zero.
    QCOMPARE(DiskSpace::diskFreeSpaceMb(QString()), 0.0f);
}

void TestSystemPlatform::screenDpi()
{
    QVERIFY(ScreenDpi::logScreenDpi() > 0);
}

void TestSystemPlatform::keepAwakeWithoutSessionBus()
{
    // connectToBus hands back an unconnected object instead of failing, and Qt still files it
    // under its name. It is passed for both arguments, so no bus is left that could grant
    // anything.
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    QVERIFY(!none.isConnected());
    KeepAwake keepAwake;
    QCOMPARE(keepAwake.inhibit(none, none), KeepAwake::Result::NoSessionBus);
    QCOMPARE(keepAwake.screenSaverCookie(), 0u);
    QVERIFY(!keepAwake.holdsSleepLock());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// The start asks for the inhibit and goes on at once: the answer is served by this thread's own
// event loop, which could not run if the asking held it.
void TestSystemPlatform::keepAwakeAsksWithoutHoldingTheStart()
{
    const QString daemonPath = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemonPath.isEmpty())
        QSKIP("no dbus-daemon on this machine");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess daemon;
    // With --nofork the daemon stays the direct child, so terminate() reaches it. --print-address
    // puts the address on standard output, and that first line also tells that the daemon is ready
    // for connections.
    daemon.start(daemonPath,
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                  QStringLiteral("--address=unix:path=") + dir.filePath(QStringLiteral("bus"))});
    QVERIFY(daemon.waitForStarted());
    QTRY_VERIFY(daemon.canReadLine());
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // A failing QVERIFY returns from the function early, and the guard stops the daemon on that
    // way out too. It is declared after the folder and the process, so it runs before either is
    // destroyed.
    const auto stopDaemon = qScopeGuard([&daemon] {
        daemon.terminate();
        daemon.waitForFinished();
    });

    // Each side has a connection of its own, so the request travels through the daemon as it would
    // between two processes.
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("service"));
    QVERIFY(service.isConnected());
    FakeScreenSaver screenSaver;
    QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                   QDBusConnection::ExportAllSlots));
    const QDBusConnection session = QDBusConnection::connectToBus(address, QStringLiteral("session"));
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    QVERIFY(session.isConnected());

    {
        KeepAwake keepAwake;
        keepAwake.inhibitInBackground(session, none);
        // The slot needs this thread's event loop, so 0 shows that the call above returned without
        // turning it. QTRY_COMPARE then turns the loop and lets the request in.
        QCOMPARE(screenSaver.calls, 0);
        QTRY_COMPARE(screenSaver.calls, 1);
        // A count of 1 only says that the request arrived; the reply must still travel back before
        // the cookie can be read.
        QCOMPARE(keepAwake.waitForInhibit(), KeepAwake::Result::Inhibited);
        QCOMPARE(screenSaver.application, QStringLiteral("Quillory"));
        QCOMPARE(keepAwake.screenSaverCookie(), 4711u);
        QVERIFY(!keepAwake.holdsSleepLock());
        // Asked once per object.
        keepAwake.inhibitInBackground(session, none);
        QCOMPARE(keepAwake.waitForInhibit(), KeepAwake::Result::Inhibited);
        // A second request would show up only while the event loop turns, so the count is read
        // after giving it 50 ms to do so.
        QTest::qWait(50);
        QCOMPARE(screenSaver.calls, 1);
    }
    {
        // Nobody on the bus offers the inhibit: the session bus exists, nothing is granted.
        service.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        QVERIFY(service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver")));
        KeepAwake keepAwake;
        keepAwake.inhibitInBackground(session, none);
        QCOMPARE(keepAwake.waitForInhibit(), KeepAwake::Result::Refused);
        QCOMPARE(keepAwake.screenSaverCookie(), 0u);
    }
    // The KeepAwake objects ended with their scopes, so none outlives its connection. The daemon
    // stops after this, when the guard runs.
    QDBusConnection::disconnectFromBus(QStringLiteral("session"));
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

// The lock belongs to an object, not to the process: a second object with the same key is refused
// although both share one process ID. The first stays in scope to the end, so its lock is held
// throughout.
void TestSystemPlatform::secondInstanceInSameProcess()
{
    const QString key = uniqueKey();
    SingleInstance first(key);
    QVERIFY(!first.isRunning());
    QVERIFY(first.isRunning() == false); // decided once
    {
        SingleInstance second(key);
        QVERIFY(second.isRunning());
    }
    // The loser leaves the winner's lock alone.
    SingleInstance third(key);
    QVERIFY(third.isRunning());
}

void TestSystemPlatform::secondInstanceBesideRunningProcess()
{
    const QString key = uniqueKey();
    QProcess first;
    first.start(QStringLiteral(FOUNDATION_HELPER), {QStringLiteral("hold"), key});
    QVERIFY(first.waitForStarted(30000));
    // The wait also ends when the helper exits, so an early death fails at the next comparison
    // instead of using up the 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine() || first.state() != QProcess::Running, 30000);
    QCOMPARE(first.readLine().trimmed(), QByteArray("ready"));

    {
        SingleInstance second(key);
        QVERIFY(second.isRunning());
        // The running client is reachable over its local server.
        QVERIFY(second.sendMessage(QStringLiteral("hello")));
        QTRY_VERIFY_WITH_TIMEOUT(first.canReadLine(), 30000);
        QCOMPARE(first.readLine().trimmed(), QByteArray("message: hello"));
    }

    // A second helper refuses too.
    QProcess again;
    again.start(QStringLiteral(FOUNDATION_HELPER), {QStringLiteral("hold"), key});
    QVERIFY(again.waitForFinished(30000));
    // The helper exits by itself with 3 when the key is taken, where the first one went on running
    // and printed "ready".
    QCOMPARE(again.exitCode(), 3);

    // A killed client leaves a stale lock and socket; the next start takes over.
    first.kill();
    // The kill gives the helper no chance to run its destructors. Waiting here makes sure the
    // process is gone before the next instance looks at what it left.
    QVERIFY(first.waitForFinished(30000));
    SingleInstance next(key);
    QVERIFY(!next.isRunning());
    // The spy must be connected before the message is sent, or the signal could pass unseen.
    QSignalSpy received(&next, &SingleInstance::messageReceived);
    SingleInstance later(key);
    // The sender never asks isRunning(), so sending must work without it. Receiver and sender
    // share this thread, hence the wait below that turns the event loop.
    QVERIFY(later.sendMessage(QStringLiteral("raise")));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 30000);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("raise"));
}

namespace {

// Sets (or, for an empty value, removes) an environment variable until the scope ends.
class ScopedEnv
{
public:
    // The old state is read in the initialiser list, before the body changes the variable.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char *m_name;
    // Tells a variable that was unset from one set to an empty text; the saved bytes are empty in
    // both cases.
    bool m_had;
    QByteArray m_old;
};

} // namespace

void TestSystemPlatform::lockLivesInTheUsersRuntimeFolder_data()
{
    QTest::addColumn<bool>("runtimeDirSet");
    QTest::newRow("XDG_RUNTIME_DIR") << true;
    QTest::newRow("no XDG_RUNTIME_DIR: the user's folder under the temporary folder") << false;
}

void TestSystemPlatform::lockLivesInTheUsersRuntimeFolder()
{
    QFETCH(bool, runtimeDirSet);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString runtime = tmp.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkdir(runtime));
    // Sets mode 0700, which the XDG rules ask of a runtime folder; mkdir alone leaves group and
    // other bits as the umask allows.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    // Both variables must be set before the instance works out its folder. Being declared first,
    // they are restored only after the instances below are destroyed.
    ScopedEnv tmpDir("TMPDIR", tmp.path().toLocal8Bit());
    ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtimeDirSet ? runtime.toLocal8Bit() : QByteArray());

    const QString key = uniqueKey();
    SingleInstance first(key);
    QVERIFY(!first.isRunning());
    const QFileInfo lock(first.lockFilePath());
    QVERIFY(lock.exists());
    // Never the shared temporary folder itself, where another user could take the name first.
    QVERIFY(lock.absolutePath() != QDir(tmp.path()).absolutePath());
    if (runtimeDirSet) {
        QCOMPARE(lock.absolutePath(), QDir(runtime).absolutePath());
    } else {
        const QFileInfo folder(lock.absolutePath());
        QCOMPARE(folder.absolutePath(), QDir(tmp.path()).absolutePath());
        QCOMPARE(folder.ownerId(), uint(::getuid()));
        // The mask keeps the group and other bits, and none may be left: 0700 gives nothing, while
        // 0755 would leave read and execute for both.
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                                         QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());
    }
    // The server name is a full path, so the socket lies behind the same folder permissions as the
    // lock.
    QCOMPARE(QFileInfo(first.serverName()).absolutePath(), lock.absolutePath());
    SingleInstance second(key);
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage(QStringLiteral("ping")));
}

void TestSystemPlatform::lockErrorDoesNotStopTheStart_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("lock folder gone") << "/nonexistent/quillory-lock-folder";
    // This path exists but is no folder, so creating a file beneath it fails even for root.
    QTest::newRow("lock path names no folder") << "/dev/null";
}

void TestSystemPlatform::lockErrorDoesNotStopTheStart()
{
    QFETCH(QString, folder);
    // Not "held by a running client": logged, and the client starts.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("single instance: cannot take .*")));
    // The warning has to be announced before this line, and it must really come: Qt Test fails a
    // test whose ignored message never appears.
    SingleInstance instance(uniqueKey(), nullptr, folder);
    QVERIFY(!instance.isRunning());
}

// A tree with nested folders, a named pipe and links (to a folder outside and to a pipe) is synced
// whole; nothing in it changes and no link is followed (opening a pipe for reading would wait for
// a writer for ever).
void TestSystemPlatform::syncedTreeIsUnchanged()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.filePath(QStringLiteral("tree"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/a/b")));
    QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("outside"))));
    // The sizes cover an empty file, a few bytes and one longer than 64 KiB (70000 against 65536).
    const QMap<QString, QByteArray> files{{QStringLiteral("top.txt"), "top"},
                                          {QStringLiteral("a/b/deep.bin"), QByteArray(70000, 'x')},
                                          {QStringLiteral("a/empty"), QByteArray()}};
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The file closes at the end of each round, which hands QFile's buffered bytes to the
        // system before the sync starts.
        QFile file(root + QLatin1Char('/') + it.key());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(it.value()), qint64(it.value().size()));
    }
    QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/a/pipe")).constData(), 0600), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(tmp.filePath(QStringLiteral("outside/pipe"))).constData(), 0600), 0);
    // Both links lead to the outside pipe, one through its folder and one directly, so following
    // either could hang the test.
    QVERIFY(QFile::link(tmp.filePath(QStringLiteral("outside")), root + QStringLiteral("/outside-link")));
    QVERIFY(QFile::link(tmp.filePath(QStringLiteral("outside/pipe")), root + QStringLiteral("/pipe-link")));

    QString error;
    DiskSync disk(root);
    QVERIFY2(disk.flush(&error), qPrintable(error));
    QVERIFY2(DiskSync::syncFolder(root, &error), qPrintable(error));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(root + QLatin1Char('/') + it.key());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), it.value());
    }
    QVERIFY(QFileInfo(root + QStringLiteral("/outside-link")).isSymLink());
}

void TestSystemPlatform::syncFailuresNameThePath()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QString error;
    const QString missing = tmp.filePath(QStringLiteral("missing"));
    QVERIFY(!DiskSync(missing).flush(&error));
    QVERIFY2(error.contains(missing), qPrintable(error));
    // A file is no folder.
    QFile file(tmp.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Cleared so that the text checked below can only come from the second failure.
    error.clear();
    // The file exists, so the failure must come from its kind and not from a missing path.
    QVERIFY(!DiskSync::syncFolder(file.fileName(), &error));
    QVERIFY2(error.contains(file.fileName()), qPrintable(error));
}

// Creates the application object before the tests run. The moc output is included below because
// the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestSystemPlatform)
#include "tst_systemplatform.moc"
