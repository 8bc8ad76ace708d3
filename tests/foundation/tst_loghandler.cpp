#include "platform/system/LogHandler.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

class TestLogHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formatLine_data();
    void formatLine();
    void timeFieldHasDayNameAfterSeconds();
    void installedHandlerAppendsCrLfLines();
    void fileOfExactlyLimitIsKeptThenReplaced();
    void noLimitNeverDeletes();
    void twoThreadsWriteWholeLines();

private:
    QString readLog() const;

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
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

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
    QTest::newRow("placeholders in the message stay") << int(QtDebugMsg) << QByteArray() << 0 << "100%1 %2"
                                                      << "Debug: File:()Line:(0) 100%1 %2" + time;
    QTest::newRow("empty message") << int(QtWarningMsg) << QByteArray() << 0 << ""
                                   << "Warning: File:()Line:(0) " + time;
}

void TestLogHandler::formatLine()
{
    QFETCH(int, type);
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), line, nullptr, nullptr);
    const QDateTime friday(QDate(2026, 12, 11), QTime(10, 11, 12));
    QCOMPARE(LogHandler::formatLine(QtMsgType(type), context, message, friday), expected);
}

void TestLogHandler::timeFieldHasDayNameAfterSeconds()
{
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

    const QStringList lines = readLog().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.last().isEmpty()); // the file ends with CR LF
    const QRegularExpression debug(
        QStringLiteral(R"(^Debug: File:\(.*\)Line:\(\d+\) first\(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d.+\)$)"));
    QVERIFY2(debug.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith(QLatin1String(" File:(")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).startsWith(QLatin1String("Warning: ")), qPrintable(lines.at(2)));
    QVERIFY(!lines.at(0).contains(QLatin1Char('\n')));
}

void TestLogHandler::fileOfExactlyLimitIsKeptThenReplaced()
{
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(LogHandler::DefaultMaxSize));
    }
    LogHandler::install(m_path);
    QCOMPARE(LogHandler::maxSize(), qint64(5242880));

    qDebug("kept");
    const qint64 grown = QFileInfo(m_path).size();
    QVERIFY(grown > 5242880);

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
    LogHandler::install(m_path, 0);
    qDebug("appended");
    LogHandler::uninstall();
    QVERIFY(QFileInfo(m_path).size() > LogHandler::DefaultMaxSize + 10);
}

void TestLogHandler::twoThreadsWriteWholeLines()
{
    LogHandler::install(m_path);
    constexpr int perThread = 2000;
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
    QVERIFY(a->wait(60000));
    QVERIFY(b->wait(60000));
    LogHandler::uninstall();

    QStringList lines = readLog().split(QStringLiteral("\r\n"));
    QVERIFY(lines.takeLast().isEmpty());
    QCOMPARE(lines.size(), 2 * perThread);
    const QRegularExpression whole(QStringLiteral(
        R"(^Debug: File:\(.*\)Line:\(\d+\) (alpha|beta) (\d+) x{40}\(\d{4}-\d\d-\d\d [^)]+\)$)"));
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

QTEST_GUILESS_MAIN(TestLogHandler)
#include "tst_loghandler.moc"
