#include "app/HttpInterFace.h"
#include "board/BoardView.h"
#include "platform/system/LogHandler.h"
#include "rooms/RoomMembers.h"
#include "rooms/RoomMessage.h"
#include "tools/localservice/HttpServer.h"
#include "updater/DownLoadSoftWare.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Texts from outside the program made to forge entries of the log: a line break followed by what
// reads like an entry of its own, a NUL, a line separator, a text past the bound. Each is fed
// where it arrives: the member list, arrivals and departures that reach a room's members, room
// messages, the whiteboard's page keys and draw updates, the updater's version reply and the API's
// replies. Every
// message it reaches is one line, the text in it escaped (\r \n \x00 \u2028) and cut to 200
// characters; the log file gets one line for each message.
class TestHostileLogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roomMembers_data();
    void roomMembers();
    void roomMessages_data();
    void roomMessages();
    void whiteboard_data();
    void whiteboard();
    void versionReply_data();
    void versionReply();
    void apiReply_data();
    void apiReply();

private:
    // Every message one line, those holding the marker "forged" ending as given in that order,
    // and the log file one line for each message.
    void verifyLogged(const QStringList &endings);

    QTemporaryDir m_dir;
    QString m_logPath;
    HttpServer m_server;
    QByteArray m_versionBody;
    QByteArray m_apiBody;
};

namespace {

// The messages logged while a test function runs, handed on to the log handler.
QMutex s_mutex;
QStringList s_messages;
QtMessageHandler s_logHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker locker(&s_mutex);
        s_messages.append(message);
    }
    if (s_logHandler)
        s_logHandler(type, context, message);
}

QStringList messages()
{
    QMutexLocker locker(&s_mutex);
    return s_messages;
}

// A character that ends, hides or garbles a line in a text viewer.
bool breaksLine(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

// A text for a failure message: its control characters as numbers.
QString shown(const QString &text)
{
    QString out;
    for (const QChar c : text)
        out += breaksLine(c) ? QStringLiteral("<%1>").arg(c.unicode(), 0, 16) : QString(c);
    return out;
}

// A classmate's name that ends the line and writes an entry of its own, with a NUL after it.
const QString ForgedName = QString("Mal\r\nWarning: File:()Line:(0) forged") + QChar(0);
const QString ForgedNameLogged = R"(Mal\r\nWarning: File:()Line:(0) forged\x00)";

// {"id","name","agoraId","role"} as the message server lists a member.
QString member(const QString &id, const QString &name, const QString &agoraId)
{
    return QStringLiteral(R"({"id":"%1","name":"%2","agoraId":"%3","role":["STUDENT"]})")
        .arg(id, name, agoraId);
}

} // namespace

void TestHostileLogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_server.route("GET", "/version",
                   [this](HttpResponder *r) { r->send(HttpResponse(200, m_versionBody)); });
    m_server.route("", "/api", [this](HttpResponder *r) { r->send(HttpResponse::json(m_apiBody)); });
    QVERIFY(m_server.listen());
}

void TestHostileLogs::init()
{
    // The updater writes its own log, without a size limit.
    const bool updater = QByteArray(QTest::currentTestFunction()) == "versionReply";
    m_logPath = m_dir.filePath(updater ? QStringLiteral("updateLog.txt") : QStringLiteral("applog.txt"));
    QFile::remove(m_logPath);
    LogHandler::install(m_logPath, updater ? 0 : LogHandler::DefaultMaxSize);
    s_messages.clear();
    s_logHandler = qInstallMessageHandler(&capture);
}

void TestHostileLogs::cleanup()
{
    qInstallMessageHandler(s_logHandler);
    s_logHandler = nullptr;
    LogHandler::uninstall();
}

void TestHostileLogs::verifyLogged(const QStringList &endings)
{
    const QStringList all = messages();
    QStringList marked;
    for (const QString &message : all) {
        QVERIFY2(std::none_of(message.cbegin(), message.cend(), breaksLine), qPrintable(shown(message)));
        if (message.contains(QLatin1String("forged")))
            marked << message;
    }
    QVERIFY2(marked.size() == endings.size(), qPrintable(shown(marked.join(QStringLiteral(" | ")))));
    for (int i = 0; i < endings.size(); ++i)
        QVERIFY2(
            marked.at(i).endsWith(endings.at(i)),
            qPrintable(QStringLiteral("%1\n   does not end in\n%2").arg(shown(marked.at(i)), endings.at(i))));

    // The file: one line for each message, one for each entry that holds the text.
    qInstallMessageHandler(s_logHandler);
    s_logHandler = nullptr;
    LogHandler::uninstall();
    QFile file(m_logPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"));
    QVERIFY(lines.takeLast().isEmpty());
    QCOMPARE(lines.size(), all.size());
    QCOMPARE(lines.filter(QStringLiteral("forged")).size(), endings.size());
    for (const QString &line : qAsConst(lines))
        QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')),
                 qPrintable(shown(line)));
}

// --- a room's members ------------------------------------------------------------------------

void TestHostileLogs::roomMembers_data()
{
    QTest::addColumn<QString>("event"); // "list", "join" or "leave"
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("endings");

    QTest::newRow("join: a name with CR LF and a NUL")
        << "join" << QStringList{"12", ForgedName, "34", "STUDENT"}
        << QStringList{"strUid 12 " + ForgedNameLogged + " 34 STUDENT"};
    QTest::newRow("join: a user id with a line break")
        << "join" << QStringList{"1\r\nforged", "Ann", "34", "STUDENT"}
        << QStringList{R"(strUid 1\r\nforged Ann 34 STUDENT)",
                       R"(member join: no usable ids, not seated: user id 1\r\nforged RTC id 34)"};
    // 10 characters of escapes and words, 190 of the x's: 200.
    QTest::newRow("join: a long name")
        << "join" << QStringList{"12", "\r\nforged" + QString(300, 'x'), "34", "STUDENT"}
        << QStringList{R"(strUid 12 \r\nforged)" + QString(190, 'x') + "... (308 characters) 34 STUDENT"};
    QTest::newRow("list: line breaks between the entries")
        << "list" << QStringList{"[\r\n" + member("12", "forged", "34") + "\r\n]"}
        << QStringList{
               R"(strMember: [\r\n{"id":"12","name":"forged","agoraId":"34","role":["STUDENT"]}\r\n])"};
    QTest::newRow("list: no JSON, with a NUL")
        << "list" << QStringList{QString("forged\r\n") + QChar(0)}
        << QStringList{R"(strMember: forged\r\n\x00)", R"(), members kept: forged\r\n\x00)"};
    // The id's escapes are JSON's: read, it holds CR LF.
    QTest::newRow("list: an id with a line break")
        << "list" << QStringList{"[" + member(R"(1\r\nforged)", "Ann", "34") + "]"}
        << QStringList{R"(strMember: [{"id":"1\r\nforged","name":"Ann","agoraId":"34","role":["STUDENT"]}])",
                       R"(the first: member 0: id "1\r\nforged", agoraId "34")"};
    QTest::newRow("leave: a user id with a line break")
        << "leave" << QStringList{"12\r\nforged"}
        << QStringList{R"(member_offline: 12\r\nforged)", R"(member left: no user id: 12\r\nforged)"};
    QTest::newRow("leave: a teacher's id with a line break")
        << "leave" << QStringList{"T1\r\nforged"}
        << QStringList{R"(member_offline: T1\r\nforged)",
                       R"(member left: not this class's teacher: T1\r\nforged)"};
}

void TestHostileLogs::roomMembers()
{
    QFETCH(QString, event);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, endings);

    RoomMembers members;
    members.createSeatBook(6);
    if (event == QLatin1String("list"))
        members.room_member(texts.at(0));
    else if (event == QLatin1String("join"))
        members.member_join(texts.at(0), texts.at(1), texts.at(2), texts.at(3));
    else
        members.member_offline(texts.at(0));
    verifyLogged(endings);
}

// --- room messages -------------------------------------------------------------------------

void TestHostileLogs::roomMessages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("endings");

    QTest::newRow("no JSON") << "forged\r\n{" << QStringList{R"(; ignored: forged\r\n{)"};
    // The JSON escapes are read into CR LF and a line separator.
    QTest::newRow("a number text with a line break")
        << R"({"domain":"draw","content":{"userId":"7\r\nforged"}})"
        << QStringList{
               R"(room message: "userId" = "7\r\nforged" holds no whole number within int; read as 0)"};
    QTest::newRow("a domain with a line separator")
        << R"({"domain":"move\u2028forged","content":{"left":"nan","top":"0"}})"
        << QStringList{R"(room message: move\u2028forged left/top nan 0 not finite; ignored)"};
}

void TestHostileLogs::roomMessages()
{
    QFETCH(QString, text);
    QFETCH(QStringList, endings);

    if (const std::optional<RoomMessage> message = RoomMessage::parse(text)) {
        message->textIntValue(QStringLiteral("userId"));
        message->boardPoint(100, 100);
    }
    verifyLogged(endings);
}

// --- the whiteboard ------------------------------------------------------------------------

void TestHostileLogs::whiteboard_data()
{
    QTest::addColumn<QString>("call"); // "page", "update" or "command"
    QTest::addColumn<QString>("name"); // the page key or the sender
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("endings");

    QTest::newRow("page key with a line break, no array")
        << "page"
        << "ppt:1\r\nforged"
        << "x" << QStringList{R"(whiteboard: page ppt:1\r\nforged is not a JSON array; ignored)"};
    QTest::newRow("page key without a page number")
        << "page"
        << "ppt:x\r\nforged"
        << "[]" << QStringList{R"(whiteboard: page key ppt:x\r\nforged has no page number; read as page 0)"};
    QTest::newRow("page key naming no page")
        << "page"
        << "ppt:1:\r\nforged"
        << "[]"
        << QStringList{
               R"(whiteboard: page key ppt:1:\r\nforged names no page; its items are drawn, not kept)"};
    QTest::newRow("page key with unreadable items")
        << "page"
        << "board\r\nforged"
        << "[1]"
        << QStringList{R"(whiteboard: page board\r\nforged : 1 element(s) not JSON objects skipped)"};
    QTest::newRow("draw update from a sender with a line break")
        << "update"
        << "5\r\nforged"
        << "x" << QStringList{R"(whiteboard: error: a draw update from 5\r\nforged is not a JSON object)"};
    QTest::newRow("board command from a sender with a NUL")
        << "command" << QString("5") + QChar(0) + "forged"
        << "x" << QStringList{R"(whiteboard: error: a room message from 5\x00forged is not a JSON object)"};
}

void TestHostileLogs::whiteboard()
{
    QFETCH(QString, call);
    QFETCH(QString, name);
    QFETCH(QString, data);
    QFETCH(QStringList, endings);

    BoardView view;
    view.resize(400, 200);
    if (call == QLatin1String("page"))
        view.loadPage(name, data);
    else if (call == QLatin1String("update"))
        view.applyDrawMessage(name, data);
    else
        view.applyDrawCommand(name, data);
    verifyLogged(endings);
}

// --- the updater's version reply -----------------------------------------------------------

void TestHostileLogs::versionReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("endings");

    QTest::newRow("a page with line breaks")
        << QByteArray("<html>\r\nforged\r\n</html>") << QStringList{R"(<html>\r\nforged\r\n</html>)"};
    // 10 characters of words and escape, 190 of the x's.
    QTest::newRow("a NUL and a long reply")
        << QByteArray("forged\0", 7) + QByteArray(1000, 'x')
        << QStringList{R"(forged\x00)" + QString(190, 'x') + "... (1007 bytes)"};
    QTest::newRow("a line separator") << QByteArray("forged\xe2\x80\xa8"
                                                    "Debug:")
                                      << QStringList{R"(forged\u2028Debug:)"};
}

void TestHostileLogs::versionReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, endings);

    m_versionBody = body;
    DownLoadSoftWare downloader;
    QSignalSpy finished(&downloader, &DownLoadSoftWare::vGetVersionFinish);
    downloader.getSoftWareVersion(m_server.baseUrl() + QStringLiteral("/version"));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).toByteArray(), body);
    verifyLogged(endings);
}

// --- the API's replies ---------------------------------------------------------------------

void TestHostileLogs::apiReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("endings");

    QTest::newRow("a reply with line breaks")
        << QByteArray("{\"meta\":\r\n\"forged\"}")
        << QStringList{R"(HttpData responseData: {"meta":\r\n"forged"})"};
    // 6 characters of the word, 194 of the x's.
    QTest::newRow("a reply of 100,006 characters")
        << QByteArray("forged") + QByteArray(100000, 'x')
        << QStringList{"HttpData responseData: forged" + QString(194, 'x') + "... (100006 characters)"};
}

void TestHostileLogs::apiReply()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, endings);

    m_apiBody = body;
    const QString reply = HttpInterFace::instance()->getHttpData(m_server.baseUrl() + QStringLiteral("/api"),
                                                                 QStringLiteral("0"));
    QCOMPARE(reply, QString::fromUtf8(body));
    verifyLogged(endings);
}

QTEST_MAIN(TestHostileLogs)
#include "tst_hostile_logs.moc"
