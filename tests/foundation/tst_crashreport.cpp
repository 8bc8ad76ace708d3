/*
 * Checks the way from a crash to the offer of a report at the next start. A crash would end the
 * test program too, so crashChild() lets the helper process crash in the "work" directory; the
 * tests then read the dump in the sibling "dmp" directory and the lines in applog.txt.
 * CrashReportCheck is run on the same two directories, mostly with lambdas in place of the
 * question and the program start. Where only names and times of dumps matter, makeDump() writes
 * small files instead of crashing a child. Each test and data row gets its own temporary
 * directory, so no dump or marker carries over.
 */
#include "platform/system/CrashHandler.h"
#include "platform/system/CrashReportCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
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
    void crashLinesKeepTheLogLimit_data();
    void crashLinesKeepTheLogLimit();
    void dumpUnderLongWorkingPath();
    void everyDumpOfferedOnceNewestFirst();
    void olderMarkerStillCounts();
    void questionIsTranslated();

private:
    void crashChild(const QString &kind, const QString &mode = QStringLiteral("crash"),
                    const QString &workDir = QString());
    void makeDump(const QString &name, const QDateTime &modified);
    QString work() const { return m_dir->filePath(QStringLiteral("work")); }
    // Beside "work", and not created by init(), because one test checks that the first crash makes
    // it.
    QString dumps() const { return m_dir->filePath(QStringLiteral("dmp")); }

    // work() and dumps() go through this pointer, so they may be used only between init() and
    // cleanup().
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

// Runs the helper until it dies and checks that a signal ended it. The checks in here return from
// this function only: the calling test goes on after a failure, which is still recorded.
void TestCrashReport::crashChild(const QString &kind, const QString &mode, const QString &workDir)
{
    QProcess child;
    child.setWorkingDirectory(workDir.isEmpty() ? work() : workDir);
    QStringList arguments = {mode, kind};
    // The helper takes this mode as its only argument, so the kind stands in the place of the
    // mode.
    if (kind == QLatin1String("crash-while-logging"))
        arguments = QStringList{kind};
    child.start(QStringLiteral(FOUNDATION_HELPER), arguments);
    // The bound turns a handler that hangs into a failed test.
    QVERIFY(child.waitForFinished(60000));
    // The handler must write its files and still let the signal end the process. A helper that
    // could not install the handlers returns 2, a normal exit, and fails here as well.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

void TestCrashReport::dumpNames()
{
    // Every part is padded with zeros, so the names sort in the order of their times.
    QCOMPARE(CrashHandler::dumpFileName(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))),
             QStringLiteral("2026_03_04_05_06_07.dmp"));
    // The folder lies beside the given directory, not inside it.
    QCOMPARE(CrashHandler::dumpDirectory(QStringLiteral("/opt/quillory/bin")),
             QStringLiteral("/opt/quillory/dmp"));
}

void TestCrashReport::crashingChildLeavesDumpAndLogLines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("signal");

    // The numbers come from the system's header because some, such as SIGBUS, differ between
    // platforms.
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
    // The dump's name holds whole seconds only. A crash at 5.9 s is named as 5 s, which would lie
    // before a start taken at 5.2 s; two seconds of room on each side absorb this.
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
    // The text ends with a line break, so the split leaves an empty last piece, which is dropped.
    // Five lines remain: the helper's own message and four from the crash handler.
    QStringList lines = logText.split(QStringLiteral("\r\n"));
    lines.removeLast();
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(0).contains(QLatin1String("about to crash:")));

    // Same shape and time as the log handler's lines, values in lowercase hex.
    const QString time =
        QStringLiteral(R"(\(%1[^)]+\))").arg(crashTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    const QString prefix = QStringLiteral("^Debug: File:\\(\\)Line:\\(0\\) ");
    // The signal is written in hexadecimal without a prefix: segmentation fault, 11, reads "b".
    QVERIFY2(QRegularExpression(prefix + QStringLiteral("errCode: %1").arg(signal, 0, 16) + time + '$')
                 .match(lines.at(1))
                 .hasMatch(),
             qPrintable(lines.at(1)));
    // The address changes from run to run, so only its form is checked.
    QVERIFY2(QRegularExpression(prefix + QStringLiteral("errAddr: [0-9a-f]+") + time + '$')
                 .match(lines.at(2))
                 .hasMatch(),
             qPrintable(lines.at(2)));
    // This value may be negative, hence the optional minus.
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
    // The patterns above accept any text between the seconds and the closing bracket. This check
    // pins it to the day name, as in "05:06:07Wed)" for 4 March 2026 with English day names.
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
    // The helper's log goes to the FIFO, yet the crash lines are expected in applog.txt. The
    // bracket after "b" opens the time, so the value is exactly b, signal 11.
    QVERIFY(log.readAll().contains("errCode: b("));
}

void TestCrashReport::nextStartOffersTheReportOnce()
{
    CrashReportCheck nothing(work());
    int asked = 0;
    // The comma expression counts the question and then answers yes.
    nothing.setQuestion([&asked] { return ++asked, true; });
    QVERIFY(!nothing.run(42)); // no dump, no question
    QCOMPARE(asked, 0);

    crashChild(QStringLiteral("segv"));

    CrashReportCheck check(work());
    QString program;
    QStringList arguments;
    check.setQuestion([&asked] { return ++asked, true; });
    // Records the call and reports success without starting anything.
    check.setStarter([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    });
    // newDump() only looks; it is run() that marks a dump as offered, so the same dump is still
    // due in the next line.
    const QString dump = check.newDump();
    QVERIFY(dump.endsWith(QLatin1String(".dmp")));
    QVERIFY(check.run(42));
    QCOMPARE(asked, 1);
    QCOMPARE(program, QStringLiteral("./Brannoc"));
    // The paths are relative to the working directory: the log in it, the dump in the folder
    // beside it, then the user id as text.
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
    // A "no" uses up the offer too: the second run finds nothing new and does not ask.
    QVERIFY(!check.run(1));
    QCOMPARE(asked, 1);
}

void TestCrashReport::reportProgramStartsDetached()
{
    crashChild(QStringLiteral("segv"));

    // A stand-in report program beside the working directory that records its arguments.
    const QString script = QDir(work()).filePath(QStringLiteral("Brannoc"));
    {
        // The inner block closes the script before it is run; a program file still open for
        // writing can be refused by the system.
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // printf repeats its format for each argument, one per line. The text goes to a temporary
        // name first and is then renamed, so args.txt is complete as soon as it can be seen.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > args.tmp && mv args.tmp args.txt\n");
    }
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // No starter is set here, so the real one runs.
    CrashReportCheck check(work());
    check.setQuestion([] { return true; });
    // Taken before run(), after which the dump counts as offered and newDump() would be empty.
    const QString dump = check.newDump();
    QVERIFY(check.run(1234));

    const QString argsPath = QDir(work()).filePath(QStringLiteral("args.txt"));
    // A detached program leaves no process object to wait for, so the test polls for its file.
    // Finding the file in work() also shows which directory the program was started in.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argsPath), 30000);
    QFile args(argsPath);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(args.readAll()), QStringLiteral("./applog.txt\n../dmp/%1\n1234\n").arg(dump));
}

// Writes a small dump with a chosen modification time, so that a test can set the order of dumps
// or give a known name a new time. setFileTime() needs the file to be open.
void TestCrashReport::makeDump(const QString &name, const QDateTime &modified)
{
    QDir().mkpath(dumps());
    QFile dump(QDir(dumps()).filePath(name));
    QVERIFY(dump.open(QIODevice::WriteOnly));
    dump.write("dump");
    QVERIFY(dump.setFileTime(modified, QFileDevice::FileModificationTime));
}

void TestCrashReport::crashLinesKeepTheLogLimit_data()
{
    // The log handler's rule, line by line: a file larger than the limit is replaced by one
    // that starts with the line being written.
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("kept");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<int>("lines");
    QTest::newRow("small file grows") << qint64(100) << qint64(100) << QByteArray("errCode: b(") << 4;
    // 5,242,880 bytes is the limit itself, not above it, so errCode is still appended. That takes
    // the file over the limit, so errAddr starts a new one, and errFlag and errPara follow: three
    // lines.
    QTest::newRow("at the limit takes one line, then is replaced")
        << qint64(5242880) << qint64(0) << QByteArray("errAddr: ") << 3;
    // One byte more and errCode already starts the new file, so all four lines are in it.
    QTest::newRow("over the limit is replaced at once")
        << qint64(5242881) << qint64(0) << QByteArray("errCode: b(") << 4;
}

void TestCrashReport::crashLinesKeepTheLogLimit()
{
    QFETCH(qint64, before);
    QFETCH(qint64, kept);
    QFETCH(QByteArray, firstLine);
    QFETCH(int, lines);
    const QString path = QDir(work()).filePath(QStringLiteral("applog.txt"));
    {
        QFile log(path);
        QVERIFY(log.open(QIODevice::WriteOnly));
        // Growing the file by resize() fills it with zero bytes, which the check of the kept part
        // relies on.
        QVERIFY(log.resize(before));
    }
    // The quiet mode matters: the helper's own log line would meet the limit first and shift the
    // expected lines.
    crashChild(QStringLiteral("segv"), QStringLiteral("crash-quiet"));

    QFile log(path);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.left(int(kept)) == QByteArray(int(kept), '\0'));
    const QByteArray crashLines = text.mid(int(kept));
    QVERIFY2(crashLines.startsWith("Debug: File:()Line:(0) " + firstLine), crashLines.left(80).constData());
    QCOMPARE(crashLines.count("\r\n"), lines);
    QVERIFY(text.size() < 5242880);
}

void TestCrashReport::dumpUnderLongWorkingPath()
{
    // Over 1,024 characters, well inside the file system's path limit.
    QString deep = work();
    // Each step adds 201 characters, so the path ends between 1,400 and 1,600. Single names stay
    // at 200, below the usual limit of 255 for one name.
    while (deep.size() < 1400)
        deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(deep));
    crashChild(QStringLiteral("segv"), QStringLiteral("crash-quiet"), deep);

    // The dump belongs beside the deepest directory here, so dumps() does not apply.
    const QString dumpDir = QDir::cleanPath(deep + QStringLiteral("/../dmp"));
    QCOMPARE(QDir(dumpDir).entryList({QStringLiteral("*.dmp")}, QDir::Files).size(), 1);
    QFile log(QDir(deep).filePath(QStringLiteral("applog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(!log.readAll().contains("hDumpFile == null"));
}

void TestCrashReport::everyDumpOfferedOnceNewestFirst()
{
    const QDateTime now = QDateTime::currentDateTime();
    makeDump(QStringLiteral("2026_01_01_10_00_00.dmp"), now.addSecs(-300));
    makeDump(QStringLiteral("2026_01_02_10_00_00.dmp"), now.addSecs(-200));
    makeDump(QStringLiteral("2026_01_03_10_00_00.dmp"), now.addSecs(-100));

    // One question per start, newest first, each dump once.
    QStringList offered;
    // Four starts for three dumps: the last one must find nothing to offer. Each round makes a new
    // CrashReportCheck, so what was offered has to be remembered on disk and not in the object.
    for (int start = 0; start < 4; ++start) {
        CrashReportCheck check(work());
        int asked = 0;
        check.setQuestion([&asked] { return ++asked, true; });
        check.setStarter([&offered](const QString &, const QStringList &arguments) {
            offered.append(arguments.at(1));
            return true;
        });
        check.run(1);
        QVERIFY(asked <= 1);
    }
    QCOMPARE(offered, QStringList({"../dmp/2026_01_03_10_00_00.dmp", "../dmp/2026_01_02_10_00_00.dmp",
                                   "../dmp/2026_01_01_10_00_00.dmp"}));

    // A later dump is offered; a dump rewritten under a name already offered counts as new.
    makeDump(QStringLiteral("2026_01_04_10_00_00.dmp"), now);
    // This name was offered with a time 300 seconds back; the new time makes it due again.
    makeDump(QStringLiteral("2026_01_01_10_00_00.dmp"), now.addSecs(-50));
    CrashReportCheck check(work());
    QCOMPARE(check.newDump(), QStringLiteral("2026_01_04_10_00_00.dmp"));
    check.setQuestion([] { return false; });
    QVERIFY(!check.run(1));
    // The refused dump is done with, so the next one in line comes up.
    QCOMPARE(check.newDump(), QStringLiteral("2026_01_01_10_00_00.dmp"));
}

void TestCrashReport::olderMarkerStillCounts()
{
    const QDateTime time = QDateTime::currentDateTime().addSecs(-60);
    makeDump(QStringLiteral("2026_02_01_10_00_00.dmp"), time);
    makeDump(QStringLiteral("2026_02_02_10_00_00.dmp"), time.addSecs(10));
    // The marker of an earlier version: the one dump it offered, name and time on two lines.
    QFile marker(QDir(dumps()).filePath(QStringLiteral("lastOffered")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    // The time is read back from the file, since the file system may store it less finely than it
    // was set.
    const QFileInfo newest(QDir(dumps()).filePath(QStringLiteral("2026_02_02_10_00_00.dmp")));
    marker.write(newest.fileName().toUtf8() + '\n' +
                 QByteArray::number(newest.lastModified().toMSecsSinceEpoch()));
    marker.close();

    CrashReportCheck check(work());
    // The marker speaks for the one dump it names. The older dump was never offered, so it is
    // still due.
    QCOMPARE(check.newDump(), QStringLiteral("2026_02_01_10_00_00.dmp"));
}

void TestCrashReport::questionIsTranslated()
{
#ifndef QUILLORY_QM
    QSKIP("the client's translation is not built here");
#else
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(QUILLORY_QM)));
    QCoreApplication::installTranslator(&translator);
    QString title;
    QString text;
    // askWithMessageBox() blocks in its own event loop. The timer is queued before the call and
    // fires inside that loop, where it reads the box and then clicks No to end it.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::No)->click();
    });
    QVERIFY(!CrashReportCheck::askWithMessageBox());
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(text, QStringLiteral("是否上报错误？"));
    // The exact title is left open; it only has to differ from the untranslated text.
    QVERIFY(!title.isEmpty() && title != QLatin1String("Exe Csrash"));
#endif
}

// The message box needs a full QApplication, so the variant without a GUI will not do here.
QTEST_MAIN(TestCrashReport)
#include "tst_crashreport.moc"
