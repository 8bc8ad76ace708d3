/*
 * Checks how log messages become lines of text and how those lines reach a file. The formatting
 * and escaping tests are tables of input and expected text, compared with the direct result of
 * LogHandler::formatLine and LogText::of. The file tests install the handler on a path in a
 * temporary directory, log through Qt's own macros, uninstall, and then look at what the file
 * holds. Directory and path are the only state the tests share, and they are made anew for each
 * run.
 */
#include "platform/system/LogHandler.h"
#include "platform/system/LogText.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

// Qt Test runs each private slot as a test, except init, cleanup and the _data slots: a _data slot
// fills the table for the test of the same name, which then runs once per row.
class TestLogHandler : public QObject
{
    Q_OBJECT

private slots:
    // Called before each test and again before each row of a table, so no run sees a log file left
    // by another.
    void init();
    void cleanup();

    void formatLine_data();
    void formatLine();
    void timeFieldHasDayNameAfterSeconds();
    void installedHandlerAppendsCrLfLines();
    void fileOfExactlyLimitIsKeptThenReplaced();
    void noLimitNeverDeletes();
    void twoThreadsWriteWholeLines();
    void messageWithLineBreaksIsOneLine();
    void logText_data();
    void logText();
    void logTextOfBytes_data();
    void logTextOfBytes();

private:
    // The whole log as text, or an empty string if the file can't be opened. Splitting that empty
    // string gives one part, so the line counts in the tests then fail instead of passing by
    // accident.
    QString readLog() const;

    // Owns the directory; resetting it deletes the directory with the log in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestLogHandler::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("applog.txt"));
}

void TestLogHandler::cleanup()
{
    // Also runs after a test that a failed check ended early, so the handler is gone before its
    // directory is. After the other tests it is a second call, or one with nothing installed, and
    // has to be harmless then.
    LogHandler::uninstall();
    m_dir.reset();
}

QString TestLogHandler::readLog() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

void TestLogHandler::formatLine_data()
{
    // The message type travels as a plain int, which needs no metatype registration; formatLine()
    // casts it back.
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // Day 5 is Friday, as Qt counts from Monday = 1, and 2026-12-11 is a Friday. The name comes
    // from the system locale, so the expected text has to be built at run time.
    const QString time =
        QStringLiteral("(2026-12-11 10:11:12%1)").arg(QLocale::system().dayName(5, QLocale::ShortFormat));
    QTest::newRow("debug, no position") << int(QtDebugMsg) << QByteArray() << 0 << "hello"
                                        << "Debug: File:()Line:(0) hello" + time;
    QTest::newRow("warning") << int(QtWarningMsg) << QByteArray() << 0 << "w"
                             << "Warning: File:()Line:(0) w" + time;
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray() << 0 << "c"
                              << "Critical: File:()Line:(0) c" + time;
    QTest::newRow("fatal") << int(QtFatalMsg) << QByteArray() << 0 << "f"
                           << "Fatal: File:()Line:(0) f" + time;
    QTest::newRow("info starts with a space") << int(QtInfoMsg) << QByteArray() << 0 << "i"
                                              << " File:()Line:(0) i" + time;
    QTest::newRow("with position") << int(QtDebugMsg) << QByteArray("widget.cpp") << 42 << "m"
                                   << "Debug: File:(widget.cpp)Line:(42) m" + time;
    // A message inserted before a later QString::arg() call would lose its %1 to that call; here
    // it must come out unchanged.
    QTest::newRow("placeholders in the message stay") << int(QtDebugMsg) << QByteArray() << 0 << "100%1 %2"
                                                      << "Debug: File:()Line:(0) 100%1 %2" + time;
    QTest::newRow("empty message") << int(QtWarningMsg) << QByteArray() << 0 << ""
                                   << "Warning: File:()Line:(0) " + time;
    // A message that a log statement let through with its line breaks still makes one line.
    QTest::newRow("CR LF and a forged entry")
        << int(QtDebugMsg) << QByteArray() << 0 << "name Mal\r\nWarning: File:()Line:(0) forged"
        << R"(Debug: File:()Line:(0) name Mal\r\nWarning: File:()Line:(0) forged)" + time;
    QTest::newRow("NUL, ESC, DEL, NEL, line separator")
        << int(QtWarningMsg) << QByteArray() << 0
        << QString("a") + QChar(0) + "b" + QChar(0x1b) + "c" + QChar(0x7f) + QChar(0x85) + QChar(0x2028) + "d"
        << R"(Warning: File:()Line:(0) a\x00b\x1bc\x7f\x85\u2028d)" + time;
    // formatLine escapes but does not shorten: 5000 characters are far past both bounds that
    // LogText offers.
    QTest::newRow("long message not cut") << int(QtDebugMsg) << QByteArray() << 0 << QString(5000, 'm')
                                          << "Debug: File:()Line:(0) " + QString(5000, 'm') + time;
}

void TestLogHandler::formatLine()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    // The context keeps only the pointer, so the byte array must outlive the call. An empty name
    // is passed as null, the value Qt itself gives when a message has no position.
    const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), line, nullptr, nullptr);
    const QDateTime friday(QDate(2026, 12, 11), QTime(10, 11, 12));
    QCOMPARE(LogHandler::formatLine(QtMsgType(type), context, message, friday), expected);
}

void TestLogHandler::timeFieldHasDayNameAfterSeconds()
{
    // Sunday is day 7 in Qt, not 0, and the single-digit second checks the zero padding.
    const QDateTime sunday(QDate(2026, 12, 13), QTime(0, 0, 5));
    QCOMPARE(
        LogHandler::timeText(sunday),
        QStringLiteral("(2026-12-13 00:00:05%1)").arg(QLocale::system().dayName(7, QLocale::ShortFormat)));
}

void TestLogHandler::installedHandlerAppendsCrLfLines()
{
    LogHandler::install(m_path);
    qDebug() << "first";
    qInfo("second");
    qWarning("third");
    LogHandler::uninstall();

    // Three lines, each ended by CR LF, split into four parts, the last one empty.
    const QStringList lines = readLog().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.last().isEmpty()); // the file ends with CR LF
    // File and line may be anything, since Qt leaves them out in some build configurations. The
    // bracket right after "first" also demands that no space follows the message.
    const QRegularExpression debug(
        QStringLiteral(R"(^Debug: File:\(.*\)Line:\(\d+\) first\(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d.+\)$)"));
    QVERIFY2(debug.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
    // Info lines carry no type word, so they begin with the space that would have followed it.
    QVERIFY2(lines.at(1).startsWith(QLatin1String(" File:(")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).startsWith(QLatin1String("Warning: ")), qPrintable(lines.at(2)));
    QVERIFY(!lines.at(0).contains(QLatin1Char('\n')));
}

void TestLogHandler::fileOfExactlyLimitIsKeptThenReplaced()
{
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Grows the empty file to exactly the limit, the largest size that must still be appended
        // to.
        QVERIFY(file.resize(LogHandler::DefaultMaxSize));
    }
    LogHandler::install(m_path);
    QCOMPARE(LogHandler::maxSize(), qint64(5242880));

    qDebug("kept");
    // Read while the handler is still installed, so a line has to be in the file by the time the
    // logging call returns.
    const qint64 grown = QFileInfo(m_path).size();
    QVERIFY(grown > 5242880);

    // The file is now over the limit, so this message starts a new one: the filler and "kept" are
    // gone, and a single line remains.
    qDebug("fresh");
    LogHandler::uninstall();
    const QString content = readLog();
    QVERIFY2(content.startsWith(QLatin1String("Debug: ")), qPrintable(content.left(40)));
    QCOMPARE(content.count(QStringLiteral("\r\n")), 1);
    QVERIFY(content.contains(QLatin1String(" fresh(")));
    QVERIFY(!content.contains(QLatin1String(" kept(")));
}

void TestLogHandler::noLimitNeverDeletes()
{
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(LogHandler::DefaultMaxSize + 10));
    }
    // A limit of 0 means none. The file is already 10 bytes past the default limit, where a
    // limited handler would have started over; instead it must grow.
    LogHandler::install(m_path, 0);
    qDebug("appended");
    LogHandler::uninstall();
    QVERIFY(QFileInfo(m_path).size() > LogHandler::DefaultMaxSize + 10);
}

void TestLogHandler::twoThreadsWriteWholeLines()
{
    LogHandler::install(m_path);
    constexpr int perThread = 2000;
    // Returns a thread that isn't started and that the caller owns. The name is captured by copy
    // because the thread runs after this call has returned.
    auto writer = [](const QString &name) {
        return QThread::create([name] {
            for (int i = 0; i < perThread; ++i)
                qDebug().noquote() << name << i << QString(40, QLatin1Char('x'));
        });
    };
    std::unique_ptr<QThread> a(writer(QStringLiteral("alpha")));
    std::unique_ptr<QThread> b(writer(QStringLiteral("beta")));
    a->start();
    b->start();
    // Both threads must be done before the handler is removed, or their remaining messages would
    // not reach the file.
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
    LogHandler::uninstall();

    QStringList lines = readLog().split(QStringLiteral("\r\n"));
    QVERIFY(lines.takeLast().isEmpty());
    // The 4000 lines would need over 1300 bytes each to reach the default limit, so the file isn't
    // replaced midway and none may be missing.
    QCOMPARE(lines.size(), 2 * perThread);
    const QRegularExpression whole(QStringLiteral(
        R"(^Debug: File:\(.*\)Line:\(\d+\) (alpha|beta) (\d+) x{40}\(\d{4}-\d\d-\d\d [^)]+\)$)"));
    // The number expected next from each thread. An unseen name starts at 0, so a lost, repeated
    // or swapped line fails the comparison below.
    QMap<QString, int> next;
    for (const QString &line : qAsConst(lines)) {
        const QRegularExpressionMatch match = whole.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // Each thread's lines arrive whole and in its own order.
        const QString name = match.captured(1);
        QCOMPARE(match.captured(2).toInt(), next[name]);
        ++next[name];
    }
    QCOMPARE(next.value(QStringLiteral("alpha")), perThread);
    QCOMPARE(next.value(QStringLiteral("beta")), perThread);
}

void TestLogHandler::messageWithLineBreaksIsOneLine()
{
    LogHandler::install(m_path);
    const QString name = QString("Mal\r\nWarning: File:()Line:(0) forged") + QChar(0) + "x";
    // Without noquote() QDebug would escape the string itself, and the test would not show that
    // the handler does it.
    qDebug().noquote() << "joined:" << name;
    qDebug("after");
    LogHandler::uninstall();

    QStringList lines = readLog().split(QStringLiteral("\r\n"));
    QVERIFY(lines.takeLast().isEmpty());
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(QLatin1String("Debug: File:(")), qPrintable(lines.at(0)));
    // The leading bracket closes the line number and the last one opens the time, so the escaped
    // message is checked from end to end.
    QVERIFY2(lines.at(0).contains(QLatin1String(R"() joined: Mal\r\nWarning: File:()Line:(0) forged\x00x()")),
             qPrintable(lines.at(0)));
    QVERIFY(!lines.at(0).contains(QLatin1Char('\n')));
    QVERIFY(!lines.at(0).contains(QChar(0)));
    QVERIFY2(lines.at(1).contains(QLatin1String(" after(")), qPrintable(lines.at(1)));
}

void TestLogHandler::logText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");

    const int max = LogText::MaxLength;
    QTest::newRow("plain") << "Mallory" << max << "Mallory";
    QTest::newRow("empty") << "" << max << "";
    QTest::newRow("CR LF") << "Mal\r\nDebug:" << max << R"(Mal\r\nDebug:)";
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << max << R"(a\x00b)";
    QTest::newRow("tab") << "a\tb" << max << R"(a\tb)";
    QTest::newRow("SOH, ESC, US") << QString(QChar(0x01)) + QChar(0x1b) + QChar(0x1f) << max
                                  << R"(\x01\x1b\x1f)";
    // Only tab, CR and LF get short escapes; these two are written in hex, although C has letters
    // for them.
    QTest::newRow("vertical tab, form feed") << "\v\f" << max << R"(\x0b\x0c)";
    QTest::newRow("DEL") << QString("a") + QChar(0x7f) << max << R"(a\x7f)";
    QTest::newRow("NEL and the last C1") << QString(QChar(0x85)) + QChar(0x9f) << max << R"(\x85\x9f)";
    QTest::newRow("line and paragraph separators")
        << QString(QChar(0x2028)) + QChar(0x2029) << max << R"(\u2028\u2029)";
    // A backslash is not doubled, so a typed \n and an escaped line feed look the same in the log.
    QTest::newRow("backslashes stay") << R"({"a":"x\ny"} C:\dir)" << max << R"({"a":"x\ny"} C:\dir)";
    // 0xa0 is the first character after the C1 controls, which end at 0x9f, so it marks where
    // escaping stops.
    const QString printable = QString::fromUtf8("张三 é") + QChar(0xa0) + QChar(0xff) + QChar(0x202e) +
                              QString::fromUtf8(" \xf0\x9f\x98\x80");
    QTest::newRow("printable characters stay") << printable << max << printable;

    QTest::newRow("200 characters: whole") << QString(200, 'a') << max << QString(200, 'a');
    // The number in the notice is the length of the original text, not of what was kept or of its
    // escaped form.
    QTest::newRow("201 characters: cut to 200")
        << QString(201, 'a') << max << QString(200, 'a') + "... (201 characters)";
    QTest::newRow("100,000 characters")
        << QString(100000, 'a') << max << QString(200, 'a') + "... (100000 characters)";
    // The bound counts the escaped text; an escape is never cut in two.
    QTest::newRow("escape ends at 200") << QString(198, 'a') + "\n" << max << QString(198, 'a') + R"(\n)";
    // 199 characters and a two-character escape make 201, so the escape is dropped whole and 199
    // remain; the notice still counts the line feed, giving 200.
    QTest::newRow("escape past 200") << QString(199, 'a') + "\n"
                                     << max << QString(199, 'a') + "... (200 characters)";
    QTest::newRow("NUL escape past 200")
        << QString(197, 'a') + QChar(0) << max << QString(197, 'a') + "... (198 characters)";
    // Each NUL takes four characters when escaped, so 50 fill the bound exactly and the 51st
    // causes the cut.
    QTest::newRow("50 NULs fill 200") << QString(50, QChar(0)) << max << QString(R"(\x00)").repeated(50);
    QTest::newRow("51 NULs") << QString(51, QChar(0)) << max
                             << QString(R"(\x00)").repeated(50) + "... (51 characters)";
    // Nor is a surrogate pair.
    QTest::newRow("pair past 200") << QString(199, 'a') + QString::fromUtf8("\xf0\x9f\x98\x80") << max
                                   << QString(199, 'a') + "... (201 characters)";
    QTest::newRow("other bound") << "abcdef" << 3 << "abc... (6 characters)";
    QTest::newRow("bound for messages")
        << QString(1001, 'e') << int(LogText::MessageLength) << QString(1000, 'e') + "... (1001 characters)";
}

void TestLogHandler::logText()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(LogText::of(text, maxLength), expected);
}

void TestLogHandler::logTextOfBytes_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QString>("expected");

    QTest::newRow("reply with line breaks")
        << QByteArray("<html>\r\n<b>down</b>\r\n</html>") << R"(<html>\r\n<b>down</b>\r\n</html>)";
    // The length is given because the constructor would otherwise stop at the NUL.
    QTest::newRow("NUL byte") << QByteArray("a\0b", 3) << R"(a\x00b)";
    QTest::newRow("UTF-8 text") << QByteArray("\xe5\xbc\xa0") << QString::fromUtf8("张");
    QTest::newRow("1,000 bytes") << QByteArray(1000, 'x') << QString(200, 'x') + "... (1000 bytes)";
    // For bytes the bound still counts decoded characters, but the notice counts bytes: 200 of the
    // 1000 characters are kept, and 1000 times 2 gives 2000.
    QTest::newRow("two-byte characters")
        << QByteArray("\xc3\xa9").repeated(1000) << QString::fromUtf8("é").repeated(200) + "... (2000 bytes)";
    // 800 bytes are decoded, 200 pairs: 100 of them fill the bound.
    QTest::newRow("four-byte characters")
        << QByteArray("\xf0\x9f\x98\x80").repeated(300)
        << QString::fromUtf8("\xf0\x9f\x98\x80").repeated(100) + "... (1200 bytes)";
}

void TestLogHandler::logTextOfBytes()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QString, expected);
    // No bound is passed, so the rows also fix the default for bytes at 200.
    QCOMPARE(LogText::of(utf8), expected);
}

QTEST_GUILESS_MAIN(TestLogHandler)
#include "tst_loghandler.moc"
