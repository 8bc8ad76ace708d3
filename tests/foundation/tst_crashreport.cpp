#include "platform/system/CrashHandler.h"
#include "platform/system/CrashReportCheck.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

class TestCrashReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dumpNames();
    void crashingChildLeavesDumpAndLogLines_data();
    void crashingChildLeavesDumpAndLogLines();
    void crashWhileLogMutexIsHeld();
    void nextStartOffersTheReportOnce();
    void answeringNoStartsNothing();
    void reportProgramStartsDetached();

private:
    void crashChild(const QString &kind);
    QString work() const { return m_dir->filePath(QStringLiteral("work")); }
    QString dumps() const { return m_dir->filePath(QStringLiteral("dmp")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCrashReport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("work")));
}

void TestCrashReport::cleanup()
{
    m_dir.reset();
}

void TestCrashReport::crashChild(const QString &kind)
{
    QProcess child;
    child.setWorkingDirectory(work());
    QStringList arguments = {QStringLiteral("crash"), kind};
    if (kind == QLatin1String("crash-while-logging"))
        arguments = QStringList{kind};
    child.start(QStringLiteral(FOUNDATION_HELPER), arguments);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

void TestCrashReport::dumpNames()
{
    QCOMPARE(CrashHandler::dumpFileName(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
             QStringLiteral("2026_03_04_05_06_07.dmp"));
    QCOMPARE(CrashHandler::dumpDirectory(QStringLiteral("/opt/quillory/bin")),
             QStringLiteral("/opt/quillory/dmp"));
}

void TestCrashReport::crashingChildLeavesDumpAndLogLines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("signal");

    QTest::newRow("segmentation fault") << "segv" << int(SIGSEGV);
    QTest::newRow("abort") << "abort" << int(SIGABRT);
    QTest::newRow("floating point") << "fpe" << int(SIGFPE);
    QTest::newRow("illegal instruction") << "ill" << int(SIGILL);
    QTest::newRow("bus error") << "bus" << int(SIGBUS);
}

void TestCrashReport::crashingChildLeavesDumpAndLogLines()
{
    QFETCH(QString, kind);
    QFETCH(int, signal);

    QVERIFY(!QFileInfo::exists(dumps())); // the first crash creates the folder
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    crashChild(kind);
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);

    const QStringList names = QDir(dumps()).entryList({QStringLiteral("*.dmp")}, QDir::Files);
    QCOMPARE(names.size(), 1);
    const QString name = names.first();
    // Named by the local time of the crash.
    const QDateTime crashTime = QDateTime::fromString(name.chopped(4), QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    QVERIFY2(crashTime.isValid() && crashTime >= before && crashTime <= after, qPrintable(name));

    QFile dump(QDir(dumps()).filePath(name));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(dump.readAll());
    QVERIFY2(text.startsWith(QStringLiteral("Quillory crash dump\nsignal: %1\n").arg(signal)),
             qPrintable(text.left(200)));
    QVERIFY(text.contains(QLatin1String("\nthread: ")));
    QVERIFY(text.contains(QLatin1String("\nbacktrace:\n")));
    QVERIFY(text.contains(QLatin1String("\nmaps:\n")));
    QVERIFY(text.contains(QLatin1String("foundation_helper"))); // the mapped executable

    QFile log(QDir(work()).filePath(QStringLiteral("applog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromLocal8Bit(log.readAll());
    QVERIFY2(logText.endsWith(QLatin1String("\r\n")), qPrintable(logText));
    QStringList lines = logText.split(QStringLiteral("\r\n"));
    lines.removeLast();
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).contains(QLatin1String("about to crash:")));

    // Same shape and time as the log handler's lines, values in lowercase hex.
    const QString time =
        QStringLiteral(R"(\(%1[^)]+\))").arg(crashTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    const QString prefix = QStringLiteral("^Debug: File:\\(\\)Line:\\(0\\) ");
    QVERIFY2(QRegularExpression(prefix + QStringLiteral("errCode: %1").arg(signal, 0, 16) + time + '$')
                 .match(lines.at(1))
                 .hasMatch(),
             qPrintable(lines.at(1)));
    QVERIFY2(QRegularExpression(prefix + QStringLiteral("errAddr: [0-9a-f]+") + time + '$')
                 .match(lines.at(2))
                 .hasMatch(),
             qPrintable(lines.at(2)));
    QVERIFY2(QRegularExpression(prefix + QStringLiteral("errFlag: -?[0-9a-f]+") + time + '$')
                 .match(lines.at(3))
                 .hasMatch(),
             qPrintable(lines.at(3)));
    QVERIFY2(QRegularExpression(prefix + QStringLiteral("errPara: [01]") + time + '$')
                 .match(lines.at(4))
                 .hasMatch(),
             qPrintable(lines.at(4)));
    // The day name follows the seconds as in every other line.
    const QString dayName = crashTime.toString(QStringLiteral("ddd"));
    QVERIFY2(lines.at(1).endsWith(crashTime.toString(QStringLiteral("hh:mm:ss")) + dayName + ')'),
             qPrintable(lines.at(1)));
}

void TestCrashReport::crashWhileLogMutexIsHeld()
{
    // The handler must not wait for the log mutex: a crash here would otherwise hang.
    crashChild(QStringLiteral("crash-while-logging"));
    QCOMPARE(QDir(dumps()).entryList({QStringLiteral("*.dmp")}, QDir::Files).size(), 1);
    QFile log(QDir(work()).filePath(QStringLiteral("applog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("errCode: b("));
}

void TestCrashReport::nextStartOffersTheReportOnce()
{
    CrashReportCheck nothing(work());
    int asked = 0;
    nothing.setQuestion([&asked] { return ++asked, true; });
    QVERIFY(!nothing.run(42)); // no dump, no question
    QCOMPARE(asked, 0);

    crashChild(QStringLiteral("segv"));

    CrashReportCheck check(work());
    QString program;
    QStringList arguments;
    check.setQuestion([&asked] { return ++asked, true; });
    check.setStarter([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    });
    const QString dump = check.newDump();
    QVERIFY(dump.endsWith(QLatin1String(".dmp")));
    QVERIFY(check.run(42));
    QCOMPARE(asked, 1);
    QCOMPARE(program, QStringLiteral("./Brannoc"));
    QCOMPARE(arguments, QStringList({"./applog.txt", "../dmp/" + dump, "42"}));

    // The same dump is not offered again.
    QVERIFY(check.newDump().isEmpty());
    QVERIFY(!check.run(42));
    QCOMPARE(asked, 1);

    // A later crash is.
    QTest::qWait(1100); // the next dump gets a later name
    crashChild(QStringLiteral("abort"));
    QVERIFY(!check.newDump().isEmpty());
    QVERIFY(check.newDump() != dump);
    QVERIFY(check.run(7));
    QCOMPARE(asked, 2);
    QCOMPARE(arguments.last(), QStringLiteral("7"));
}

void TestCrashReport::answeringNoStartsNothing()
{
    crashChild(QStringLiteral("segv"));
    CrashReportCheck check(work());
    int asked = 0;
    bool started = false;
    check.setQuestion([&asked] { return ++asked, false; });
    check.setStarter([&started](const QString &, const QStringList &) { return started = true; });
    QVERIFY(!check.run(1));
    QCOMPARE(asked, 1);
    QVERIFY(!started);
    QVERIFY(!check.run(1));
    QCOMPARE(asked, 1);
}

void TestCrashReport::reportProgramStartsDetached()
{
    crashChild(QStringLiteral("segv"));

    // A stand-in report program beside the working directory that records its arguments.
    const QString script = QDir(work()).filePath(QStringLiteral("Brannoc"));
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > args.tmp && mv args.tmp args.txt\n");
    }
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    CrashReportCheck check(work());
    check.setQuestion([] { return true; });
    const QString dump = check.newDump();
    QVERIFY(check.run(1234));

    const QString argsPath = QDir(work()).filePath(QStringLiteral("args.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argsPath), 30000);
    QFile args(argsPath);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(args.readAll()), QStringLiteral("./applog.txt\n../dmp/%1\n1234\n").arg(dump));
}

QTEST_MAIN(TestCrashReport)
#include "tst_crashreport.moc"
