#include "UnpackHold.h"
#include "UpdaterFixture.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/FileHost.h"
#include "tools/localservice/HttpServer.h"

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace UpdaterFixture;

namespace {

// The installation's "Quillory" notes its version and process id in a record outside the
// installation, then becomes the client of this build (the process stays the same). The client
// reads and writes its settings in its working folder, the installation the updater starts it
// in; it is single-instance.
QByteArray clientOf(const QString &record, const QString &version)
{
    return "#!/bin/sh\necho '" + version.toUtf8() + "' $$ >> '" + record.toUtf8() +
           "'\nexec '" QUILLORY_EXE "'\n";
}

struct Start
{
    QString version;
    pid_t pid = 0;
};

QList<Start> startsOf(const QString &record)
{
    QList<Start> out;
    for (const QString &line : QString::fromUtf8(TestFiles::read(record)).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ');
        out.append({parts.value(0), pid_t(parts.value(1).toInt())});
    }
    return out;
}

bool isRunning(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) == 0;
}

// The process and what it started in its session.
void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(pid)), 10000);
}

} // namespace

// The real "Update" program starts the real client of this build after the student started the
// updater twice during an update (the table at the top of tst_updaterun.cpp): the student ends
// with one client, of the version installed after the update, whose working folder is the
// installation, not a folder the update exchanged away; it reads the student's settings there and
// writes its own.
class TestUpdaterRunClient : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    HttpServer m_server;
    ApiService *m_api = nullptr;
    FileHost *m_host = nullptr;
    QString m_install;
    QString m_record;
    QProcessEnvironment m_env;

    void startUpdate(QProcess &process, const UnpackHold *hold = nullptr)
    {
        QProcessEnvironment env = m_env;
        if (hold)
            hold->applyTo(env, m_install);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_install);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(UPDATE_PROGRAM), QStringList());
        QVERIFY(process.waitForStarted(5000));
    }
    void expectEndedWell(QProcess &process)
    {
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 60000);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
    QByteArray log() const { return TestFiles::read(m_install + "/updateLog.txt"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        QVERIFY(m_server.listen());
        m_api = new ApiService(&m_server, this);
        m_host = new FileHost(&m_server, m_tmp.path() + "/files", "/files/", this);
        // The client's home, runtime folder (its single-instance key) and configuration are this
        // test's own.
        const QString runtime = m_tmp.path() + "/runtime";
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("XDG_RUNTIME_DIR", runtime);
        m_env.insert("HOME", m_tmp.path() + "/home");
        m_env.insert("XDG_CONFIG_HOME", m_tmp.path() + "/config");
        m_env.insert("XDG_DATA_HOME", m_tmp.path() + "/data");
        m_env.insert("XDG_CACHE_HOME", m_tmp.path() + "/cache");
        m_env.insert("TMPDIR", m_tmp.path());
    }

    void init() { m_api->reset(); }

    void oneClientAfterADoubleClick_data()
    {
        QTest::addColumn<bool>("firstKilled"); // the first run is killed in its unpack
        QTest::newRow("second run while the first unpacks") << false;
        QTest::newRow("first run killed in its unpack") << true;
    }
    void oneClientAfterADoubleClick()
    {
        QFETCH(bool, firstKilled);
        m_install = m_tmp.path() + "/" + QString(QTest::currentDataTag()).replace(' ', '_') + "/install";
        m_record = m_install + ".starts";
        const Release installed = oldRelease(20);
        const Release offered = newRelease(20);
        writeInstallation(m_install, installed, m_record, m_server.baseUrl());
        TestFiles::write(m_install + "/Quillory", clientOf(m_record, installed.version));
        // The student's settings; the client's API is nowhere (nothing listens on port 1).
        TestFiles::write(
            m_install + "/setting.ini",
            "[CLIENT]\nisfirstlogin=1\napiBase=http://127.0.0.1:1\n[UserInfo]\nname=Quilla Student\n");
        QVector<ZipEntry> entries = packageEntries(offered, m_record);
        entries.last() = {"Quillory", clientOf(m_record, offered.version), 0100755};
        QVERIFY(makeZip(m_tmp.path() + "/files/pkg.zip", entries, 0));
        m_api->setData(ApiService::VersionPath, QJsonObject{{"status", 1},
                                                            {"version_value", offered.version},
                                                            {"file_url", m_host->baseUrl() + "pkg.zip"}});
        const auto stopClients = qScopeGuard([&] {
            for (const Start &s : startsOf(m_record))
                stop(s.pid);
        });

        UnpackHold hold(m_tmp.path());
        QVERIFY(hold.isValid());
        QProcess first;
        startUpdate(first, &hold);
        QTRY_VERIFY_WITH_TIMEOUT(hold.reached() || first.state() == QProcess::NotRunning, 60000);
        QVERIFY(hold.reached());
        QProcess second;
        startUpdate(second);
        // The second run has taken its road: it waits, or it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(
            log().contains("this run waits for it to end") || second.state() == QProcess::NotRunning, 30000);
        if (firstKilled) {
            first.kill();
            QVERIFY(first.waitForFinished(10000));
        } else {
            hold.release();
            expectEndedWell(first);
        }
        expectEndedWell(second);

        // The client is up once it has read the student's name and written its own setting.
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::read(m_install + "/applog.txt").contains("Quilla Student"),
                                 90000);
        QTRY_COMPARE_WITH_TIMEOUT(
            QSettings(m_install + "/setting.ini", QSettings::IniFormat).value("CLIENT/openEye").toString(),
            QString("0"), 30000);
        // One client was started, of the version installed now; it runs in the installation.
        QList<Start> started = startsOf(m_record);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().version, offered.version);
        const pid_t client = started.first().pid;
        QVERIFY(isRunning(client));
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(client)).symLinkTarget(),
                 QFileInfo(m_install).canonicalFilePath());
        QCOMPARE(iniVersion(QStringLiteral("/proc/%1/cwd").arg(client)), offered.version);
        QCOMPARE(iniVersion(m_install), offered.version);
        // And no other start comes after it.
        QTest::qWait(500);
        QCOMPARE(startsOf(m_record).size(), 1);
        QVERIFY(isRunning(client));
    }
};

QTEST_GUILESS_MAIN(TestUpdaterRunClient)
#include "tst_updaterun_client.moc"
