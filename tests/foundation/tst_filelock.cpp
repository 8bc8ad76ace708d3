#include "platform/system/FileLock.h"
#include "platform/system/FileLockWaiter.h"
#include "tests/download/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The account the tests play "another user" with when they run as root; a run as any other
// account is already one that root's files keep out.
struct Account
{
    uid_t uid = 0;
    gid_t gid = 0;
};

Account otherAccount()
{
    Account a;
    if (const passwd *pw = ::getpwnam("nobody")) {
        a.uid = pw->pw_uid;
        a.gid = pw->pw_gid;
    }
    return a;
}

// While it lives, this process acts (in the file system) as the other account when it runs as
// root; otherwise it changes nothing.
class AsOtherAccount
{
public:
    AsOtherAccount()
    {
        if (::geteuid() != 0)
            return;
        const Account a = otherAccount();
        m_switched = a.uid != 0 && ::setegid(a.gid) == 0 && ::seteuid(a.uid) == 0;
    }
    ~AsOtherAccount()
    {
        if (m_switched) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    bool ok() const { return m_switched || ::geteuid() != 0; }

private:
    bool m_switched = false;
};

// A small file system of its own (root only); unmounted with the object.
class TinyFileSystem
{
public:
    TinyFileSystem(const QString &dir, unsigned long flags, const char *options) : m_dir(dir)
    {
        QDir().mkpath(dir);
        m_mounted =
            ::mount("quillory-test", QFile::encodeName(dir).constData(), "tmpfs", flags, options) == 0;
    }
    ~TinyFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_dir;
    bool m_mounted = false;
};

mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// How many descriptors of this process are open on the file at the path.
int openHere(const QString &path)
{
    int count = 0;
    const QFileInfoList fds = QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System);
    for (const QFileInfo &fd : fds) {
        if (fd.symLinkTarget() == path)
            ++count;
    }
    return count;
}

} // namespace

class TestFileLock : public QObject
{
    Q_OBJECT

private slots:
    // A holder sees whether the file at the path is still the one it locked: deleted, or replaced
    // by another file (which another process could lock), it is not; as it stands, it is.
    void stillHeldFollowsTheFileAtThePath_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("held");
        QTest::newRow("intact") << "none" << true;
        QTest::newRow("written to") << "write" << true;
        QTest::newRow("deleted") << "delete" << false;
        QTest::newRow("replaced by another file") << "replace" << false;
        QTest::newRow("replaced by a folder") << "folder" << false;
        QTest::newRow("unlocked") << "unlock" << false;
    }
    void stillHeldFollowsTheFileAtThePath()
    {
        QFETCH(QString, change);
        QFETCH(bool, held);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("lock");
        FileLock lock(path);
        QVERIFY(!lock.stillHeld()); // not locked yet
        QCOMPARE(lock.tryLock(), FileLock::Result::Locked);
        if (change == "write") {
            TestFiles::write(path, "4242\n");
        } else if (change == "delete") {
            QVERIFY(QFile::remove(path));
        } else if (change == "replace") {
            const QString other = dir.filePath("other");
            TestFiles::write(other, QByteArray());
            QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        } else if (change == "folder") {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
        } else if (change == "unlock") {
            lock.unlock();
        }
        QCOMPARE(lock.stillHeld(), held);
        if (change == "delete" || change == "replace") {
            // Another holder can now lock what stands there, which is why the first one must know.
            FileLock other(path);
            QCOMPARE(other.tryLock(), FileLock::Result::Locked);
            QVERIFY(other.stillHeld());
        }
    }

    // No lock on the path: the error names the path and the real cause, never a missing file.
    void unavailableNamesTheCause_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("cause");
        QTest::newRow("read-only file system") << "read-only file system"
                                               << "Read-only file system";
        QTest::newRow("full file system") << "full file system"
                                          << "No space left on device";
        QTest::newRow("folder this account may not write") << "read-only folder"
                                                           << "Permission denied";
        QTest::newRow("file this account may not read (mode 000)") << "unreadable file"
                                                                   << "Permission denied";
        QTest::newRow("folder") << "folder"
                                << "not a plain file";
        QTest::newRow("symbolic link to a file") << "link"
                                                 << "not a plain file";
        QTest::newRow("named pipe") << "fifo"
                                    << "not a plain file";
        // A name of a file elsewhere, which this account may write: the holder's word would go there.
        QTest::newRow("hard link to a file elsewhere") << "hard link"
                                                       << "the file has other names";
    }
    void unavailableNamesTheCause()
    {
        QFETCH(QString, place);
        QFETCH(QString, cause);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QFile::setPermissions(tmp.path(), QFile::Permissions(0x7555)));
        const QString dir = tmp.filePath("dir");
        QVERIFY(QDir().mkpath(dir));
        QString path = dir + "/.install.update.lock";
        std::unique_ptr<TinyFileSystem> fs;
        if (place == "read-only file system" || place == "full file system") {
            const bool readOnly = place == "read-only file system";
            fs.reset(new TinyFileSystem(dir, readOnly ? MS_RDONLY : 0, "size=64k,nr_inodes=4"));
            if (!fs->mounted())
                QSKIP("a file system of the test's own cannot be mounted here (needs root)");
            // Every inode taken: no new file fits.
            for (int i = 0; !readOnly; ++i) {
                const int fd = ::open(QFile::encodeName(dir + QString("/fill%1").arg(i)).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL, 0644);
                if (fd < 0) {
                    QCOMPARE(errno, ENOSPC);
                    break;
                }
                ::close(fd);
            }
        } else if (place == "read-only folder") {
            QVERIFY(QFile::setPermissions(dir, QFile::Permissions(0x5555)));
        } else if (place == "unreadable file") {
            QVERIFY(QFile(path).open(QIODevice::WriteOnly));
            if (::geteuid() == 0)
                QCOMPARE(::chown(QFile::encodeName(path).constData(), otherAccount().uid, otherAccount().gid),
                         0);
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
        } else if (place == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (place == "link") {
            TestFiles::write(tmp.filePath("elsewhere"), "not the lock");
            QVERIFY(QFile::link(tmp.filePath("elsewhere"), path));
        } else if (place == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else if (place == "hard link") {
            TestFiles::write(tmp.filePath("elsewhere"), "not the lock");
            QCOMPARE(::chmod(QFile::encodeName(tmp.filePath("elsewhere")).constData(), 0666), 0);
            QCOMPARE(::link(QFile::encodeName(tmp.filePath("elsewhere")).constData(),
                            QFile::encodeName(path).constData()),
                     0);
        }

        QString error;
        FileLock::Result result;
        {
            AsOtherAccount other;
            QVERIFY(other.ok());
            FileLock lock(path);
            result = lock.tryLock(&error);
            QVERIFY(!lock.isLocked());
            QVERIFY(!lock.writeNote("running 1\n"));
        }
        QCOMPARE(result, FileLock::Result::Unavailable);
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY2(error.contains(cause), qPrintable(error));
        if (place == "link" || place == "hard link")
            QCOMPARE(TestFiles::read(tmp.filePath("elsewhere")), QByteArray("not the lock"));
    }

    // The lock file is made readable by everyone even under a umask that keeps others out, so
    // that a process of another account takes the same lock (and waits its turn) instead of
    // finding the file unusable.
    void otherAccountsShareTheLockFile()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to play another account");
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QVERIFY(QFile::setPermissions(tmp.path(), QFile::Permissions(0x7555)));
        const QString path = tmp.filePath(".install.update.lock");
        const mode_t previous = ::umask(077);
        const auto restore = qScopeGuard([previous] { ::umask(previous); });
        FileLock mine(path);
        QCOMPARE(mine.tryLock(), FileLock::Result::Locked);
        QCOMPARE(modeOf(path), mode_t(0644));

        AsOtherAccount other;
        QVERIFY(other.ok());
        FileLock theirs(path);
        QString error;
        QCOMPARE(theirs.tryLock(&error), FileLock::Result::HeldByOther);
        mine.unlock();
        QCOMPARE(theirs.tryLock(&error), FileLock::Result::Locked);
    }

    // The holder's word: it replaces what the file held, within its bound, and never reaches a file
    // elsewhere that the lock file has become another name of.
    void holderLeavesAWord()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("lock");
        TestFiles::write(path, QByteArray(1000, 'x'));
        FileLock lock(path);
        QVERIFY(!lock.writeNote("running 1\n")); // not held
        QCOMPARE(lock.tryLock(), FileLock::Result::Locked);
        QVERIFY(lock.writeNote("running 1\n"));
        QCOMPARE(TestFiles::read(path), QByteArray("running 1\n"));
        QVERIFY(lock.writeNote("ended 1\n"));
        QCOMPARE(TestFiles::read(path), QByteArray("ended 1\n"));
        QVERIFY(!lock.writeNote(QByteArray(FileLock::NoteLimit + 1, 'w')));
        QCOMPARE(TestFiles::read(path), QByteArray("ended 1\n"));
        // Given another name meanwhile: that file is not written through this one.
        const QString elsewhere = dir.filePath("elsewhere");
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(elsewhere).constData()), 0);
        QVERIFY(!lock.writeNote("running 2\n"));
        QCOMPARE(TestFiles::read(elsewhere), QByteArray("ended 1\n"));
    }

    // A process that waits for the holder goes on when the holder lets go, not before, and reads
    // the word the holder left; a holder whose file is deleted or replaced meanwhile is still the
    // one waited for. Nothing to wait on at the path ends the wait at once, with the reason.
    void waiterGoesOnWhenTheHolderLetsGo_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("word");
        QTest::newRow("holder lets go") << "" << true << QByteArray("ended 1\n");
        QTest::newRow("holder's file deleted") << "delete" << true << QByteArray("ended 1\n");
        QTest::newRow("holder's file replaced") << "replace" << true << QByteArray("ended 1\n");
        QTest::newRow("nobody holds it") << "no holder" << true << QByteArray("left 7\n");
        QTest::newRow("nothing at the path") << "nothing" << false << QByteArray();
        QTest::newRow("a folder at the path") << "folder" << false << QByteArray();
    }
    void waiterGoesOnWhenTheHolderLetsGo()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, ok);
        QFETCH(QByteArray, word);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("lock");
        FileLock holder(path);
        if (meanwhile == "no holder")
            TestFiles::write(path, word);
        else if (meanwhile == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (meanwhile != "nothing")
            QCOMPARE(holder.tryLock(), FileLock::Result::Locked);

        FileLockWaiter waiter(path);
        QSignalSpy released(&waiter, &FileLockWaiter::released);
        waiter.start();
        if (holder.isLocked()) {
            QVERIFY(holder.writeNote("running 1\n"));
            QTRY_COMPARE(openHere(path), 2); // the holder's and the waiter's
            if (meanwhile == "delete") {
                QVERIFY(QFile::remove(path));
            } else if (meanwhile == "replace") {
                TestFiles::write(dir.filePath("other"), "other");
                QCOMPARE(::rename(QFile::encodeName(dir.filePath("other")).constData(),
                                  QFile::encodeName(path).constData()),
                         0);
            }
            QTest::qWait(200);
            QCOMPARE(released.count(), 0);
            QVERIFY(holder.writeNote("ended 1\n"));
            holder.unlock();
        }
        QTRY_COMPARE(released.count(), 1);
        QCOMPARE(released.first().at(0).toBool(), ok);
        QCOMPARE(released.first().at(1).toByteArray(), word);
        if (!ok)
            QVERIFY2(released.first().at(2).toString().contains(path),
                     qPrintable(released.first().at(2).toString()));
        // The waiter took no lock: a holder can have it at once.
        if (ok) {
            FileLock next(path);
            QCOMPARE(next.tryLock(), FileLock::Result::Locked);
        }
    }

    // A waiter destroyed while the holder still holds leaves nothing behind that reaches it.
    void waiterDestroyedBeforeTheHolderLetsGo()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("lock");
        FileLock holder(path);
        QCOMPARE(holder.tryLock(), FileLock::Result::Locked);
        {
            FileLockWaiter waiter(path);
            waiter.start();
        }
        holder.unlock();
        FileLockWaiter second(path);
        QSignalSpy released(&second, &FileLockWaiter::released);
        second.start();
        QTRY_COMPARE(released.count(), 1);
        QVERIFY(released.first().at(0).toBool());
    }
};

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
