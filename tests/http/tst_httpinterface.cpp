/*
 * Runs the API client against HTTP servers living in the same process and thread, so a request is
 * answered while the client's blocking call spins its own event loop. One client singleton serves
 * all tests; init() puts its bounds, address, token and stored fields back before each row. The
 * usual test picks an operation, prepares the service's reply, makes the call, then compares the
 * return value, the recorded request or the stored fields. Tests about bounds start a server of
 * their own and also read the logged warnings. The last test ends the application's event loops,
 * so nothing that needs one can follow it.
 */
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "tests/http/StreamedReply.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/LocalService.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The warnings (and worse) logged while a test collects them; everything still reaches Qt Test's
// own handler.
QStringList *g_warnings = nullptr;
// The handler that was installed before collectWarnings(); it is null until the first WarningLog
// has been built.
QtMessageHandler g_testHandler = nullptr;

// Sees each message logged while installed. Debug and info messages are only passed on, so a test
// that counts lines is not disturbed by them.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (g_warnings && type != QtDebugMsg && type != QtInfoMsg)
        g_warnings->append(text);
    if (g_testHandler)
        g_testHandler(type, context, text);
}

// Collects the warnings logged while it lives.
class WarningLog
{
public:
    WarningLog()
    {
        // The list is set before the handler is installed, so no warning can arrive without a
        // place to go. Only one WarningLog may live at a time: a second would save
        // collectWarnings() as the handler to pass on to, and it would then call itself without
        // end.
        g_warnings = &lines;
        g_testHandler = qInstallMessageHandler(collectWarnings);
    }
    ~WarningLog()
    {
        // The old handler comes back first; the pointer is cleared after that, as the list it
        // points to is about to be destroyed.
        qInstallMessageHandler(g_testHandler);
        g_warnings = nullptr;
    }
    // Holds the message texts in the order they were logged. Read it while the object lives.
    QStringList lines;
};

} // namespace

// Every API call of HttpInterFace driven against the local service's API.
class tst_HttpInterFace : public QObject
{
    Q_OBJECT

public:
    // One value for each client call that the table-driven tests run. A new one needs a case in
    // call() and pathOf(), and one in fieldsOf() and allFields() if the call stores something. The
    // server time query is left out because it returns a number instead of a bool.
    enum Op
    {
        EnterAttendance,
        ExitAttendance,
        DeviceInfo,
        GameVersion,
        QuestionContent,
        QuestionList,
        SaveQuestion,
        QuestionScores,
        Preview,
        Homework,
        TestEnd
    };
    // Makes Op usable as a test data column and gives replyKinds_data() the enumerator names for
    // its row names.
    Q_ENUM(Op)

private slots:
    // Qt Test runs this once before the tests, and init() before each test function and again
    // before each of its data rows. The tests themselves run in the order they are declared here.
    void initTestCase();
    void init();

    void sendsPathMethodHeadersAndKeys_data();
    void sendsPathMethodHeadersAndKeys();
    void replyKinds_data();
    void replyKinds();
    void dataSteps_data();
    void dataSteps();
    void serverTime_data();
    void serverTime();
    void specialCharactersArriveIntact_data();
    void specialCharactersArriveIntact();
    void silentServerTimesOutWhileTimersRun();
    void nestedCallsGetTheirOwnReplies_data();
    void nestedCallsGetTheirOwnReplies();
    void repliesAreReleased();
    void cutBodyIsNoReply();
    void replyCompleteWithinItsTimeWhileANestedCallWaits();
    void repliesAreBounded_data();
    void repliesAreBounded();
    void versionQueryPastABoundIsAFailedQuery_data();
    void versionQueryPastABoundIsAFailedQuery();
    void removeDir();
    void tokenCannotAddHeaders();
    void localServiceServesTheApi();
    void apiBaseFromSettings_data();
    void apiBaseFromSettings();
    // Last: it ends the test program's event loops.
    void replyCutShortByTheProgramsEnd();

private:
    bool call(Op op);
    static QString pathOf(Op op);
    // The store fields the operation writes, as text.
    QString fieldsOf(Op op) const;
    QString allFields() const;
    void fillOldValues();

    // Answers from this object's own thread, so it only gets to work while an event loop runs; the
    // client's waiting calls provide one.
    HttpServer m_server;
    ApiService *m_api = nullptr;
    // The shared instance, not owned here. What a test changes on it lasts until init() sets it
    // back.
    HttpInterFace *m_http = nullptr;
};

void tst_HttpInterFace::initTestCase()
{
    QVERIFY(m_server.listen());
    m_api = new ApiService(&m_server, this);
    // The client is a singleton, so it is pointed at this server rather than built for it.
    m_http = HttpInterFace::instance();
    m_http->setApiBase(m_server.baseUrl());
}

// Undoes what the previous row left behind, including a row that stopped early at a failed check.
// Without it a small size bound or a short time limit of one test would make later calls fail.
void tst_HttpInterFace::init()
{
    m_api->reset();
    m_http->setTransferTimeout(HttpInterFace::DefaultTransferTimeout);
    m_http->setReplyTimeLimit(HttpInterFace::DefaultReplyTimeLimit);
    m_http->setMaxReplySize(HttpInterFace::DefaultMaxReplySize);
    m_http->setApiBase(m_server.baseUrl());
    m_http->token = QStringLiteral("tok-42");
    fillOldValues();
}

// Gives each stored field a recognisable value, so that a field left alone, one overwritten and
// one emptied can be told apart. Rows that expect no change spell these values out, such as
// "9/9/old" or "0.9|old/url"; change them together.
void tst_HttpInterFace::fillOldValues()
{
    m_http->image = "oldImage";
    m_http->qq = "oldQq";
    m_http->slogan = "oldSlogan";
    m_http->feedbackList = {FeedbackItem{9, 9, "old"}};
    m_http->questionScores = {QuestionScore{9, 99}};
    m_http->previewInfo = {PreviewItem{"old", 9}};
    m_http->homeworkInfo = {HomeworkItem{"old", true}};
    m_http->questionAccuracy = {QuestionAccuracy{"old", "0.9"}};
    m_http->studentAccuracy = {StudentAccuracy{"Old", 9, {9}}};
    m_http->version_value = "0.9";
    m_http->file_url = "old/url";
}

// Makes the call with fixed arguments, the same ones that the rows of
// sendsPathMethodHeadersAndKeys_data() expect to see on the wire. The return value is the client's
// own verdict.
bool tst_HttpInterFace::call(Op op)
{
    switch (op) {
    case EnterAttendance:
        return m_http->bSaveEnterAttendance(7, 2);
    case ExitAttendance:
        return m_http->bSaveExitAttendance(7, 2);
    case DeviceInfo:
        return m_http->PostDeviceInfo("1.0_2", "Speaker A", "Cam B", "Mic C", "good", "fine", "bad", "3", 7);
    case GameVersion:
        return m_http->bGetGameVersion(3);
    case QuestionContent:
        return m_http->bGetQuestionContent();
    case QuestionList:
        return m_http->bGetQuestionList();
    case SaveQuestion:
        return m_http->bSaveQuestion(7, 1001, 1, "detail", 2, 1001);
    case QuestionScores:
        return m_http->bGetQuestionScore();
    case Preview:
        return m_http->bGetStudentPreviewInfo(7);
    case Homework:
        return m_http->bGetStudentLastHomeworkInfo(7);
    case TestEnd:
        return m_http->bGetTestEndInfo(55, 7);
    }
    // Reached only for a value outside Op. With no default case, a compiler that warns about
    // incomplete switches can point out an operation that was forgotten.
    return false;
}

// Ties an operation to the service's path, used both to prepare its reply and to check where the
// request arrived.
QString tst_HttpInterFace::pathOf(Op op)
{
    switch (op) {
    case EnterAttendance:
        return ApiService::EnterAttendancePath;
    case ExitAttendance:
        return ApiService::ExitAttendancePath;
    case DeviceInfo:
        return ApiService::DeviceInfoPath;
    case GameVersion:
        return ApiService::VersionPath;
    case QuestionContent:
        return ApiService::QuestionContentPath;
    case QuestionList:
        return ApiService::QuestionListPath;
    case SaveQuestion:
        return ApiService::SaveQuestionPath;
    case QuestionScores:
        return ApiService::QuestionScorePath;
    case Preview:
        return ApiService::PreviewPath;
    case Homework:
        return ApiService::HomeworkPath;
    case TestEnd:
        return ApiService::TestEndPath;
    }
    return QString();
}

// Turns the stored fields into one text that a row can state literally. List items are joined with
// ";" and groups with "|": two feedback items may give "1/2/a;3/0/5". An empty list gives an empty
// text.
QString tst_HttpInterFace::fieldsOf(Op op) const
{
    QStringList parts;
    switch (op) {
    case GameVersion:
        return m_http->version_value + "|" + m_http->file_url;
    case QuestionContent:
        return m_http->image + "|" + m_http->qq + "|" + m_http->slogan;
    case QuestionList:
        for (const FeedbackItem &item : qAsConst(m_http->feedbackList))
            parts << QString("%1/%2/%3").arg(item.id).arg(item.type).arg(item.content);
        return parts.join(';');
    case QuestionScores:
        for (const QuestionScore &item : qAsConst(m_http->questionScores))
            parts << QString("%1:%2").arg(item.question_num).arg(item.question_score);
        return parts.join(';');
    case Preview:
        for (const PreviewItem &item : qAsConst(m_http->previewInfo))
            parts << QString("%1=%2").arg(item.key).arg(item.value);
        return parts.join(';');
    case Homework:
        for (const HomeworkItem &item : qAsConst(m_http->homeworkInfo))
            parts << QString("%1=%2").arg(item.key, item.value ? "true" : "false");
        return parts.join(';');
    // Questions come first, then students, with a "|" that stays even when one side is empty. The
    // values set by init() give "old=0.9|Old/9/9".
    case TestEnd: {
        QStringList students;
        for (const QuestionAccuracy &item : qAsConst(m_http->questionAccuracy))
            parts << QString("%1=%2").arg(item.question, item.accuracy);
        for (const StudentAccuracy &item : qAsConst(m_http->studentAccuracy)) {
            QStringList questions;
            for (const QVariant &q : item.questions)
                questions << q.toString();
            students << QString("%1/%2/%3").arg(item.userName).arg(item.userId).arg(questions.join(','));
        }
        return parts.join(';') + "|" + students.join(';');
    }
    // The attendance calls, the device report and the problem report store nothing that is
    // compared here.
    default:
        return QString();
    }
}

// A snapshot across the operations that store something. Comparing two of them shows a change in
// another operation's fields as well as in the called one's.
QString tst_HttpInterFace::allFields() const
{
    QStringList all;
    for (Op op : {GameVersion, QuestionContent, QuestionList, QuestionScores, Preview, Homework, TestEnd})
        all << fieldsOf(op);
    return all.join('\n');
}

void tst_HttpInterFace::sendsPathMethodHeadersAndKeys_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<QStringList>("keys");

    // The keys are listed in sending order, since the test compares the lists as they are. Both
    // attendance calls send the same pairs and differ in path only.
    const QStringList attendance{"class_id=7", "mode=2"};
    QTest::newRow("enter attendance") << EnterAttendance << QByteArray("POST") << true << attendance;
    QTest::newRow("exit attendance") << ExitAttendance << QByteArray("POST") << true << attendance;
    // Fields without a value are still sent, as "ip=" and "device_name=" show. The system name
    // depends on the machine, so the row asks the client for it instead of naming one.
    QTest::newRow("device report") << DeviceInfo << QByteArray("POST") << true
                                   << QStringList{"app_version=1.0_2",
                                                  "audio_info=Speaker A",
                                                  "camera_info=Cam B",
                                                  "class_id=7",
                                                  "device_name=",
                                                  "device_number=",
                                                  "ip=",
                                                  "os_name=" + HttpInterFace::osName(),
                                                  "others=",
                                                  "mic_info=Mic C",
                                                  "camera_status=good",
                                                  "audio_status=fine",
                                                  "mic_status=bad",
                                                  "network_quality=3"};
    // The only GET in this table and the only call that must go without the token header.
    QTest::newRow("version query") << GameVersion << QByteArray("GET") << false
                                   << QStringList{"clientType=3", "userType=1", "clientVersion="};
    QTest::newRow("help header") << QuestionContent << QByteArray("POST") << true << QStringList();
    QTest::newRow("problem kinds") << QuestionList << QByteArray("POST") << true << QStringList();
    // This call spells its key "classId", where attendance and the device report use "class_id".
    // The spelling belongs to the interface and cannot be unified on one side alone.
    QTest::newRow("problem report") << SaveQuestion << QByteArray("POST") << true
                                    << QStringList{"classId=7",     "createUserId=1001", "createUserType=1",
                                                   "detail=detail", "feedbackId=2",      "userId=1001"};
    QTest::newRow("question scores") << QuestionScores << QByteArray("POST") << true << QStringList();
    QTest::newRow("preview") << Preview << QByteArray("POST") << true << QStringList{"classId=7"};
    QTest::newRow("homework") << Homework << QByteArray("POST") << true << QStringList{"classId=7"};
    QTest::newRow("test results") << TestEnd << QByteArray("POST") << true
                                  << QStringList{"paperId=55", "classId=7", "version=1"};
}

void tst_HttpInterFace::sendsPathMethodHeadersAndKeys()
{
    QFETCH(Op, op);
    QFETCH(QByteArray, method);
    QFETCH(bool, withToken);
    QFETCH(QStringList, keys);

    QVERIFY(call(op));
    const QList<HttpRequest> seen = m_api->requests();
    // One call has to lead to exactly one request. This relies on init() having cleared the
    // requests recorded for the previous row.
    QCOMPARE(seen.size(), 1);
    const HttpRequest request = seen.first();
    QCOMPARE(request.path, pathOf(op));
    QCOMPARE(request.method, method);
    QCOMPARE(request.hasHeader("token"), withToken);
    if (withToken)
        QCOMPARE(request.header("token"), QByteArray("tok-42"));
    // The form content type is sent on the GET and on POSTs with an empty body too.
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // Asks for an uncompressed body; the "deflated" row of repliesAreBounded_data() covers a
    // server that compresses all the same.
    QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
    // The pairs travel in the address even for a POST, so the items read below come from the
    // query.
    QVERIFY(request.body.isEmpty());
    QStringList got;
    const QList<HttpRequest::FormItem> items = request.formItems();
    for (const HttpRequest::FormItem &item : items)
        got << item.first + "=" + item.second;
    QCOMPARE(got, keys);
}

void tst_HttpInterFace::replyKinds_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("changed");

    // What each kind of reply gives under the call's rule, and whether the call's data step ran.
    struct Row
    {
        const char *kind;
        bool result;
        bool changed;
    };
    // For calls that store data under the message rule. An HTML page gives true without touching
    // the fields, while an empty or dropped reply and a wrong message give false.
    const QList<Row> messageStoring{{"empty", false, false},
                                    {"html", true, false},
                                    {"dropped", false, false},
                                    {"wrong message", false, false},
                                    {"success", true, true}};
    // The same rule for calls that store nothing, so changed is false throughout. A refused reply
    // still gives true here, because the rule only looks at the message when success is true.
    const QList<Row> messageReporting{{"empty", false, false},   {"html", true, false},
                                      {"dropped", false, false}, {"wrong message", false, false},
                                      {"success", true, false},  {"refused", true, false}};
    // The device report returns true only for a true success. It ignores the message, so "wrong
    // message" passes, and "refused" and "html" do not.
    const QList<Row> strict{{"empty", false, false},      {"html", false, false},
                            {"dropped", false, false},    {"wrong message", true, false},
                            {"success", true, false},     {"refused", false, false},
                            {"missing data", true, false}};
    // The version query fails only on an explicit refusal. A dropped connection gives an empty
    // body, which passes as true but leaves the stored version alone. Missing data still changes
    // the fields, because absent keys overwrite them with empty text.
    const QList<Row> refuseFalse{{"empty", true, false},      {"html", true, false},
                                 {"dropped", true, false},    {"wrong message", true, true},
                                 {"success", true, true},     {"refused", false, false},
                                 {"missing data", true, true}};
    const auto add = [](Op op, const QList<Row> &rows) {
        for (const Row &row : rows) {
            // Gives names such as "GameVersion/html", by which a single row can be run. The buffer
            // may be temporary because newRow() copies the name.
            const QByteArray name = QByteArray(QMetaEnum::fromType<Op>().valueToKey(op)) + "/" + row.kind;
            QTest::newRow(name.constData()) << op << QString(row.kind) << row.result << row.changed;
        }
    };
    add(EnterAttendance, messageReporting);
    add(ExitAttendance, messageReporting);
    add(SaveQuestion, messageReporting);
    add(DeviceInfo, strict);
    add(GameVersion, refuseFalse);
    for (Op op : {QuestionContent, QuestionList, QuestionScores, Preview, Homework, TestEnd})
        add(op, messageStoring);
    // Refused or without "data": the data step runs on what is there.
    QTest::newRow("QuestionContent/refused") << QuestionContent << "refused" << true << true;
    // Whether the fields change depends on the operation: the two lists and the test results keep
    // their old values when there is nothing to read, while the help header, the preview and the
    // homework are emptied. The rows of dataSteps_data() show this body by body.
    QTest::newRow("QuestionList/refused") << QuestionList << "refused" << true << false;
    QTest::newRow("QuestionScores/missing data") << QuestionScores << "missing data" << true << false;
    QTest::newRow("Preview/refused") << Preview << "refused" << true << true;
    QTest::newRow("Homework/missing data") << Homework << "missing data" << true << true;
    QTest::newRow("TestEnd/refused") << TestEnd << "refused" << true << false;
}

void tst_HttpInterFace::replyKinds()
{
    QFETCH(Op, op);
    QFETCH(QString, kind);
    QFETCH(bool, result);
    QFETCH(bool, changed);

    const QString path = pathOf(op);
    // "success" matches no branch: it relies on the service answering normally after the reset in
    // init().
    if (kind == "empty")
        m_api->setRawBody(path, QByteArray());
    else if (kind == "html")
        m_api->setReply(path, ApiService::Reply::NotJson);
    else if (kind == "dropped")
        m_api->setReply(path, ApiService::Reply::Dropped);
    else if (kind == "wrong message")
        m_api->setReply(path, ApiService::Reply::WrongMessage);
    else if (kind == "refused")
        m_api->setReply(path, ApiService::Reply::Refused);
    else if (kind == "missing data")
        m_api->setReply(path, ApiService::Reply::MissingData);

    const QString before = allFields();
    QCOMPARE(call(op), result);
    // The network layer may send a request again once when its kept connection was dropped.
    QVERIFY(!m_api->requests(path).isEmpty());
    // Works because the old values differ from what the service sends. When changed is false, this
    // also shows that the call wrote into no other operation's fields.
    QCOMPARE(allFields() != before, changed);
}

void tst_HttpInterFace::dataSteps_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("fields");

    // The %1 takes the data part: ok.arg("[]") gives an accepted envelope with an empty array.
    // Rows that need another meta write the whole body out.
    const QString ok = R"({"meta":{"success":true,"message":"ok"},"data":%1})";
    QTest::newRow("list: no data keeps the list")
        << QuestionList << R"({"meta":{"success":true,"message":"ok"}})" << true << "9/9/old";
    // A missing array and an empty one are different: this row keeps the old item, the next one
    // clears the list.
    QTest::newRow("list: empty array empties it") << QuestionList << ok.arg("[]") << true << "";
    // The second item shows the conversions: the text "3" becomes the number 3, the absent type
    // becomes 0 and the number 5 becomes the text "5".
    QTest::newRow("list: variant conversions")
        << QuestionList << ok.arg(R"([{"id":1,"type":2,"content":"a"},{"id":"3","content":5}])") << true
        << "1/2/a;3/0/5";
    // The message rule lets a false success through, so the data that comes with it is stored.
    QTest::newRow("list: success false still fills")
        << QuestionList << R"({"meta":{"success":false},"data":[{"id":4,"type":1,"content":"x"}]})" << true
        << "4/1/x";
    QTest::newRow("list: array body keeps it") << QuestionList << "[1]" << true << "9/9/old";
    QTest::newRow("scores") << QuestionScores << ok.arg(R"([{"question_num":1,"question_score":5}])") << true
                            << "1:5";
    // The pairs arrive as b, a and are stored as a, b: the order is that of the keys, not of the
    // reply.
    QTest::newRow("preview: keys in ascending order")
        << Preview << ok.arg(R"({"b":2,"a":1})") << true << "a=1;b=2";
    // An array at the top empties the preview, while the same body leaves the problem list as it
    // was.
    QTest::newRow("preview: array body empties it") << Preview << "[1]" << true << "";
    // Both the text "1" and the number 0 are turned into a bool, giving true and false.
    QTest::newRow("homework: text 1 and number 0")
        << Homework << ok.arg(R"({"a":"1","b":0})") << true << "a=true;b=false";
    QTest::newRow("homework: array body empties it") << Homework << "[]" << true << "";
    // Accuracies may be numbers or texts: 0.5 is stored as "0.5" and "x" stays "x". A student's
    // questions keep their mixed types, so 1 and "a" come out as "1,a".
    QTest::newRow("test results")
        << TestEnd
        << ok.arg(
               R"({"questionAccuracy":{"2":"x","1":0.5},"studentAccuracy":[{"userName":"N","userId":7,"questions":[1,"a"]}]})")
        << true << "1=0.5;2=x|N/7/1,a";
    // Stricter than the other stores: the call returns true, yet without a success value in meta
    // even valid data is left unread.
    QTest::newRow("test results: no success changes nothing")
        << TestEnd << R"({"meta":{},"data":{"questionAccuracy":{"1":1}}})" << true << "old=0.9|Old/9/9";
    QTest::newRow("test results: no data changes nothing")
        << TestEnd << R"({"meta":{"success":true,"message":"ok"}})" << true << "old=0.9|Old/9/9";
    QTest::newRow("test results: array body changes nothing") << TestEnd << "[]" << true << "old=0.9|Old/9/9";
    QTest::newRow("help header") << QuestionContent << ok.arg(R"({"image":"i","qq":123,"slogan":"s"})")
                                 << true << "i|123|s";
    // Three empty fields joined by "|" give "||", so the old texts are gone rather than kept.
    QTest::newRow("help header: missing keys") << QuestionContent << ok.arg("{}") << true << "||";
    QTest::newRow("version") << GameVersion
                             << ok.arg(R"({"version_value":"2.0","file_url":"http://x/y.zip"})") << true
                             << "2.0|http://x/y.zip";
    // A body without meta passes this call's rule. Its address key is absent, so the old address
    // is replaced by an empty one next to the new version.
    QTest::newRow("version: missing keys overwrite")
        << GameVersion << R"({"data":{"version_value":"2.1"}})" << true << "2.1|";
    QTest::newRow("version: success false keeps")
        << GameVersion << R"({"meta":{"success":false}})" << false << "0.9|old/url";
    QTest::newRow("version: html page keeps")
        << GameVersion << "<html><body>oops</body></html>" << true << "0.9|old/url";
}

void tst_HttpInterFace::dataSteps()
{
    QFETCH(Op, op);
    QFETCH(QString, body);
    QFETCH(bool, result);
    QFETCH(QString, fields);

    // The body is sent exactly as the row gives it, without an envelope from the service.
    m_api->setRawBody(pathOf(op), body.toUtf8());
    QCOMPARE(call(op), result);
    QCOMPARE(fieldsOf(op), fields);
}

void tst_HttpInterFace::serverTime_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("seconds") << R"({"meta":{"success":true,"message":"ok"},"data":1700000000})"
                             << qint64(1700000000);
    QTest::newRow("negative") << R"({"meta":{"success":true},"data":-5})" << qint64(-5);
    // The value has to be a whole number within int. 1.5 and the milliseconds 1700000000000, far
    // above 2147483647, both give 0 instead of a rounded or wrapped time.
    QTest::newRow("fraction") << R"({"meta":{"success":true},"data":1.5})" << qint64(0);
    QTest::newRow("milliseconds") << R"({"meta":{"success":true},"data":1700000000000})" << qint64(0);
    QTest::newRow("text") << R"({"meta":{"success":true},"data":"1700000000"})" << qint64(0);
    // Only a true success lets the time through. The result is 0 otherwise, so 0 stands for no
    // time at all.
    QTest::newRow("success false") << R"({"meta":{"success":false},"data":1700000000})" << qint64(0);
    QTest::newRow("no success") << R"({"data":1700000000})" << qint64(0);
    QTest::newRow("html") << "<html></html>" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void tst_HttpInterFace::serverTime()
{
    QFETCH(QString, body);
    QFETCH(qint64, expected);
    m_api->setRawBody(ApiService::ServerTimePath, body.toUtf8());
    QCOMPARE(m_http->getServerTime(), expected);
    const HttpRequest request = m_api->lastRequest(ApiService::ServerTimePath);
    QCOMPARE(request.method, QByteArray("GET"));
    QVERIFY(!request.hasHeader("token"));

    // The local service's own clock, in seconds.
    m_api->reset();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Ten minutes leave ample room for a slow machine, while the failure value 0 is still far
    // outside.
    QVERIFY(qAbs(m_http->getServerTime() - now) < 600);
}

void tst_HttpInterFace::specialCharactersArriveIntact_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ampersand and equals") << "a&b=c";
    QTest::newRow("hash") << "#1 camera";
    // The double space and the trailing one must survive, and a "+" must not come back as a space.
    QTest::newRow("spaces and plus") << "USB  Camera + Mic ";
    // These would be replaced if the address were put together with QString::arg after the text
    // had gone in.
    QTest::newRow("percent placeholders") << "%3 %10 100%";
    QTest::newRow("chinese") << QString::fromUtf8("麦克风 (高清) 摄像头");
    // An address inside a value has its own "?", "&" and "#", each of which would end or split the
    // outer query if left unescaped.
    QTest::newRow("url") << "http://bucket.host/feedbackImg/a b.png?x=1&y=2#top";
}

void tst_HttpInterFace::specialCharactersArriveIntact()
{
    QFETCH(QString, text);

    QVERIFY(m_http->bSaveQuestion(7, 1001, 1, text, 2, 1001));
    const HttpRequest save = m_api->lastRequest(ApiService::SaveQuestionPath);
    QCOMPARE(save.formValue("detail"), text);
    QCOMPARE(save.formValue("feedbackId"), QString("2"));
    // An "&" that split the detail text would show up as a seventh item.
    QCOMPARE(save.formItems().size(), 6);

    QVERIFY(m_http->PostDeviceInfo(text, text, text, text, text, text, text, text, 7));
    const QList<HttpRequest::FormItem> items = m_api->lastRequest(ApiService::DeviceInfoPath).formItems();
    QCOMPARE(items.size(), 14);
    // Picks out the eight items that carry the caller's texts. The others are the class id, the
    // system name and fields sent empty.
    for (const HttpRequest::FormItem &item : items) {
        if (item.first == "app_version" || item.first.endsWith("_info") || item.first.endsWith("_status") ||
            item.first == "network_quality")
            QCOMPARE(item.second, text);
    }
    // The neighbours of the odd texts stay at their places, so no text has spilled into the next
    // key.
    QCOMPARE(items.at(3), HttpRequest::FormItem("class_id", "7"));
    QCOMPARE(items.at(13).first, QString("network_quality"));
}

void tst_HttpInterFace::silentServerTimesOutWhileTimersRun()
{
    m_api->setReply(ApiService::EnterAttendancePath, ApiService::Reply::Silent);
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    // Fires inside the waiting call. About 100 ticks fit into 10 s; asking for 20 proves that the
    // event loop kept running and leaves room for a busy machine.
    timer.start(100);

    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_http->bSaveEnterAttendance(7, 2));
    const qint64 elapsed = clock.elapsed();
    // Given up by the 10 s transfer time-out, not earlier and not much later.
    QVERIFY2(elapsed >= 9000 && elapsed < 60000, QByteArray::number(elapsed).constData());
    QVERIFY2(ticks >= 20, QByteArray::number(ticks).constData());
    // A time-out must not make the client send the request a second time.
    QCOMPARE(m_api->requests(ApiService::EnterAttendancePath).size(), 1);

    // The time-out is the caller's to set; a silent server time query gives 0.
    m_http->setTransferTimeout(500);
    m_api->setReply(ApiService::ServerTimePath, ApiService::Reply::Silent);
    QCOMPARE(m_http->getServerTime(), qint64(0));
    // The next call still works (with the usual time-out: half a second is no bound for a busy
    // machine's answer).
    m_http->setTransferTimeout(HttpInterFace::DefaultTransferTimeout);
    m_api->setReply(ApiService::EnterAttendancePath, ApiService::Reply::Success);
    QVERIFY(m_http->bSaveEnterAttendance(7, 2));
}

void tst_HttpInterFace::nestedCallsGetTheirOwnReplies_data()
{
    QTest::addColumn<int>("outerDelay");
    QTest::addColumn<int>("innerDelay");
    // The inner call starts after 100 ms and is answered at once, long before the outer reply at
    // 1500 ms.
    QTest::newRow("inner finishes first") << 1500 << 0;
    // The outer reply is ready after 300 ms, but the inner call runs on top of it on the stack
    // until about 1600 ms. The outer call can only return after that and must still find its own
    // reply.
    QTest::newRow("outer finishes while inner waits") << 300 << 1500;
}

void tst_HttpInterFace::nestedCallsGetTheirOwnReplies()
{
    QFETCH(int, outerDelay);
    QFETCH(int, innerDelay);

    // Outer: preview; inner, from a timer slot while the outer call waits: problem kinds.
    m_api->setReply(ApiService::PreviewPath, ApiService::Reply::Slow);
    m_api->setSlowDelay(ApiService::PreviewPath, outerDelay);
    m_api->setData(ApiService::PreviewPath, QJsonObject{{"outer", 1}});
    // A delay of 0 uses the plain success reply instead of a slow one.
    m_api->setReply(ApiService::QuestionListPath,
                    innerDelay ? ApiService::Reply::Slow : ApiService::Reply::Success);
    m_api->setSlowDelay(ApiService::QuestionListPath, innerDelay);
    m_api->setData(ApiService::QuestionListPath,
                   QJsonArray{QJsonObject{{"id", 5}, {"type", 1}, {"content", "inner"}}});

    bool innerResult = false;
    bool innerDone = false;
    // Armed before the outer call and fired by that call's own event loop, which is what nests the
    // two calls. The flag shows that the inner call really ended before the outer one returned.
    QTimer::singleShot(100, this, [&] {
        innerResult = m_http->bGetQuestionList();
        innerDone = true;
    });
    QVERIFY(m_http->bGetStudentPreviewInfo(7));
    QVERIFY(innerDone);
    QVERIFY(innerResult);
    // Each store holds the data of its own request; a mixed-up reply would leave old values or the
    // other call's data here.
    QCOMPARE(fieldsOf(Preview), QString("outer=1"));
    QCOMPARE(fieldsOf(QuestionList), QString("5/1/inner"));
}

void tst_HttpInterFace::repliesAreReleased()
{
    for (Op op : {EnterAttendance, GameVersion, QuestionList})
        call(op);
    m_http->getServerTime();
    // The replies are children of the network manager, so a forgotten one would be found here. The
    // check is repeated while events run, because a deferred deletion needs the event loop.
    QTRY_COMPARE(m_http->manager->findChildren<QNetworkReply *>().size(), 0);
}

void tst_HttpInterFace::cutBodyIsNoReply()
{
    // A server that announces a body and closes half-way through it.
    HttpServer cutting;
    QVERIFY(cutting.listen());
    cutting.route("", ApiService::QuestionListPath, [](HttpResponder *r) {
        // Announces 200 bytes, of which the next line sends 56.
        r->beginStream(200, {{"Content-Type", "application/json"}, {"Content-Length", "200"}});
        r->write(R"({"meta":{"success":true,"message":"ok"},"data":[{"id":1,)");
        r->end();
    });
    m_http->setApiBase(cutting.baseUrl());
    const bool result = m_http->bGetQuestionList();
    // Put back before the checks, because a failing one returns at once and the local server ends
    // with this function.
    m_http->setApiBase(m_server.baseUrl());
    // Empty, not "not JSON": the call fails instead of passing for a success.
    QVERIFY(!result);
    QCOMPARE(fieldsOf(QuestionList), QString("9/9/old"));
}

// A call waits; a call made from a slot meanwhile waits longer than the first call's time limit.
// The first call's reply was complete well within that limit: it is that call's reply, not one given
// up by the limit while the nested call held the first call's return back.
void tst_HttpInterFace::replyCompleteWithinItsTimeWhileANestedCallWaits()
{
    // The outer reply comes after 100 ms; the limit is the shared bound, so that a crowded machine
    // still brings it within its limit.
    const int limit = TestWait;
    m_api->setReply(ApiService::PreviewPath, ApiService::Reply::Slow);
    m_api->setSlowDelay(ApiService::PreviewPath, 100);
    m_api->setData(ApiService::PreviewPath, QJsonObject{{"outer", 1}});
    m_api->setReply(ApiService::QuestionListPath, ApiService::Reply::Slow);
    // A second longer than the outer limit, so the outer call cannot return until its own limit
    // has passed.
    m_api->setSlowDelay(ApiService::QuestionListPath, limit + 1000);
    m_api->setData(ApiService::QuestionListPath,
                   QJsonArray{QJsonObject{{"id", 5}, {"type", 1}, {"content", "inner"}}});

    bool innerResult = false;
    bool innerDone = false;
    // The nested call, under no time limit of its own and waiting longer than its silent server.
    QTimer::singleShot(0, this, [&] {
        m_http->setReplyTimeLimit(0);
        // Longer than the inner delay for any limit above 500 ms.
        m_http->setTransferTimeout(3 * limit);
        innerResult = m_http->bGetQuestionList();
        innerDone = true;
    });
    m_http->setReplyTimeLimit(limit);
    WarningLog log;
    QVERIFY(m_http->bGetStudentPreviewInfo(7));
    QVERIFY(innerDone);
    QVERIFY(innerResult);
    QCOMPARE(fieldsOf(Preview), QString("outer=1"));
    QCOMPARE(fieldsOf(QuestionList), QString("5/1/inner"));
    // Giving up a reply logs a line, so an empty log confirms that the limit did not strike.
    QCOMPARE(log.lines, QStringList());
}

void tst_HttpInterFace::repliesAreBounded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    // The bounds the row sets; 0 leaves the client's own.
    QTest::addColumn<qint64>("maxSize");
    QTest::addColumn<int>("timeLimit");
    QTest::addColumn<int>("transferTimeout");
    // Whether the body arrives whole; otherwise the call fails with an empty body and one log line
    // that names the bound.
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("bound");

    // The client's own size bound: 16 MB.
    const qint64 real = 16 * 1024 * 1024;
    const QString realBound = "16777216 bytes";
    QTest::newRow("normal reply") << "json" << qint64(0) << qint64(0) << 0 << 0 << true << "";
    QTest::newRow("endless chunked body")
        << "chunked" << StreamedReply::EndlessGuard << qint64(0) << 0 << 0 << false << realBound;
    QTest::newRow("endless body up to the close")
        << "close" << StreamedReply::EndlessGuard << qint64(0) << 0 << 0 << false << realBound;
    // The announced length alone is already past the bound, and the body that follows is also
    // longer than the bound.
    QTest::newRow("endless body of a huge announced length")
        << "announced" << StreamedReply::EndlessGuard << qint64(0) << 0 << 0 << false << realBound;
    // The bound is inclusive: exactly 16777216 bytes are accepted and one more is refused, in the
    // next row.
    QTest::newRow("real bound: at the bound, chunked")
        << "chunked" << real << qint64(0) << 0 << 0 << true << "";
    QTest::newRow("real bound: a byte over, chunked")
        << "chunked" << real + 1 << qint64(0) << 0 << 0 << false << realBound;
    QTest::newRow("real bound: a byte over, announced")
        << "length" << real + 1 << qint64(0) << 0 << 0 << false << realBound;
    // The small bound of 4096 bytes is tried at 4095, 4096 and 4097 with an announced length, and
    // at the last two for the forms that announce none, where the excess shows only as the bytes
    // arrive.
    QTest::newRow("a byte under, announced")
        << "length" << qint64(4095) << qint64(4096) << 0 << 0 << true << "";
    QTest::newRow("at the bound, announced")
        << "length" << qint64(4096) << qint64(4096) << 0 << 0 << true << "";
    QTest::newRow("a byte over, announced")
        << "length" << qint64(4097) << qint64(4096) << 0 << 0 << false << "4096 bytes";
    QTest::newRow("at the bound, chunked")
        << "chunked" << qint64(4096) << qint64(4096) << 0 << 0 << true << "";
    QTest::newRow("a byte over, chunked")
        << "chunked" << qint64(4097) << qint64(4096) << 0 << 0 << false << "4096 bytes";
    QTest::newRow("at the bound, up to the close")
        << "close" << qint64(4096) << qint64(4096) << 0 << 0 << true << "";
    QTest::newRow("a byte over, up to the close")
        << "close" << qint64(4097) << qint64(4096) << 0 << 0 << false << "4096 bytes";
    // A byte every 100 ms for 10 s: never silent for the transfer time-out, past the 1 s limit.
    // Asked for no compression, the client takes a compressed body as sent: a megabyte packed small
    // is not unpacked past the bound.
    QTest::newRow("compressed body that unpacks past the bound")
        << "deflated" << qint64(1024 * 1024) << qint64(4096) << 0 << 0 << true << "";
    // The whole body would take about 10 s, so the limit strikes after some ten of its 100 bytes.
    QTest::newRow("trickle past the time limit")
        << "trickle" << qint64(100) << qint64(0) << 1000 << 0 << false << "1000 ms";
    // Not a byte arrives, so here it is the transfer time-out that ends the wait, and its value is
    // the one logged.
    QTest::newRow("silent past the transfer time-out")
        << "silent" << qint64(0) << qint64(0) << 0 << 500 << false << "500 ms";
}

// A reply without end, too long or too slow is given up by its bound: the call returns as a failed
// call does (an empty body) and logs one line naming the address without its query and the bound.
void tst_HttpInterFace::repliesAreBounded()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(qint64, maxSize);
    QFETCH(int, timeLimit);
    QFETCH(int, transferTimeout);
    QFETCH(bool, whole);
    QFETCH(QString, bound);

    HttpServer server;
    QVERIFY(server.listen());
    // Answers the test's own path, for which this server has no route.
    server.setFallback(StreamedReply::handler(kind, size));
    // A 0 in the row leaves the default that init() has just set; the same goes for the two times
    // below.
    if (maxSize > 0)
        m_http->setMaxReplySize(maxSize);
    if (timeLimit > 0)
        m_http->setReplyTimeLimit(timeLimit);
    if (transferTimeout > 0)
        m_http->setTransferTimeout(transferTimeout);

    WarningLog log;
    // Takes a complete address, so the API base still names the shared server, which the closing
    // call of this test uses. The query is there to be looked for in the log line.
    const QString body = m_http->getHttpData(server.baseUrl() + "/api/reply?classId=7", "0");

    if (whole) {
        QString expected = QString(int(size), QLatin1Char('x'));
        if (kind == "json")
            expected = QString::fromUtf8(StreamedReply::jsonBody());
        else if (kind == "deflated")
            expected = QString::fromUtf8(StreamedReply::deflatedBody(size));
        // The sizes are compared first and the texts only as a bool, so a mismatch prints two
        // numbers and not up to 16 MB of text.
        QCOMPARE(body.size(), expected.size());
        QVERIFY(body == expected);
        QCOMPARE(log.lines, QStringList());
        return;
    }
    QCOMPARE(body.size(), 0);
    // A reply is given up once and logged once, even if more data was on its way.
    QCOMPARE(log.lines.size(), 1);
    const QString line = log.lines.first();
    QVERIFY2(line.contains(server.baseUrl() + "/api/reply"), qPrintable(line));
    // The values of a query stay out of the log.
    QVERIFY2(!line.contains("classId"), qPrintable(line));
    QVERIFY2(line.contains(bound), qPrintable(line));

    // The client goes on: the next call is answered.
    QVERIFY(m_http->bGetQuestionList());
}

void tst_HttpInterFace::versionQueryPastABoundIsAFailedQuery_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("timeLimit");
    QTest::addColumn<QString>("bound");
    QTest::newRow("endless chunked body")
        << "chunked" << StreamedReply::EndlessGuard << 0 << "16777216 bytes";
    QTest::newRow("endless body of a huge announced length")
        << "announced" << StreamedReply::EndlessGuard << 0 << "16777216 bytes";
    QTest::newRow("trickle past the time limit") << "trickle" << qint64(100) << 1000 << "1000 ms";
}

// The client's own version query given up by a bound is a failed query: an empty body, which the
// query takes for no JSON, so it returns true and keeps the version and address it had.
void tst_HttpInterFace::versionQueryPastABoundIsAFailedQuery()
{
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(int, timeLimit);
    QFETCH(QString, bound);

    HttpServer server;
    QVERIFY(server.listen());
    server.setFallback(StreamedReply::handler(kind, size));
    m_http->setApiBase(server.baseUrl());
    if (timeLimit > 0)
        m_http->setReplyTimeLimit(timeLimit);

    bool result = false;
    {
        // The block ends the collecting before the address is put back and the outcome is checked;
        // result is declared outside it for that reason.
        WarningLog log;
        result = m_http->bGetGameVersion(3);
        QCOMPARE(log.lines.size(), 1);
        QVERIFY2(log.lines.first().contains(server.baseUrl() + ApiService::VersionPath),
                 qPrintable(log.lines.first()));
        QVERIFY2(!log.lines.first().contains("clientType"), qPrintable(log.lines.first()));
        QVERIFY2(log.lines.first().contains(bound), qPrintable(log.lines.first()));
    }
    m_http->setApiBase(m_server.baseUrl());
    QVERIFY(result);
    // The values from fillOldValues(), so the failed query has stored nothing.
    QCOMPARE(fieldsOf(GameVersion), QString("0.9|old/url"));
}

void tst_HttpInterFace::apiBaseFromSettings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("base");
    // A null text stands for no setting at all, and the test then writes none.
    QTest::newRow("none: the local service's usual port") << QString() << "http://127.0.0.1:18080";
    QTest::newRow("as written") << "http://10.1.2.3:8080"
                                << "http://10.1.2.3:8080";
    QTest::newRow("trailing slash dropped") << "http://api.example.test/"
                                            << "http://api.example.test";
}

// The service's address is a deployment value of "setting.ini", never of the environment.
void tst_HttpInterFace::apiBaseFromSettings()
{
    QFETCH(QString, setting);
    QFETCH(QString, base);
    // The settings are looked up from the current folder, so an empty temporary one keeps a real
    // "setting.ini" out of the test and unchanged by it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    if (!setting.isNull())
        ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("apiBase"), setting);
    // A decoy: if the environment were read, found would be this address and the comparison would
    // fail.
    qputenv("QUILLORY_API_BASE", "http://127.0.0.1:1");
    const QString found = HttpInterFace::defaultApiBase();
    qunsetenv("QUILLORY_API_BASE");
    // Back in the old folder before the comparison, which returns on failure, and before the
    // temporary folder is deleted.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(found, base);
}

void tst_HttpInterFace::removeDir()
{
    // An empty path is refused, whereas a folder that does not exist counts as removed.
    QVERIFY(!HttpInterFace::removeDir(QString()));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir base(root.path());
    QVERIFY(HttpInterFace::removeDir(base.filePath("missing")));

    // Gives true only if the file was created and its one byte written. The file is closed when
    // the lambda returns.
    const auto touch = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    // Keeps the root from ever being empty, so the removal of emptied parents has to stop there.
    QVERIFY(touch(base.filePath("keep.txt")));

    // A tree of files and folders goes, and so does its emptied parent.
    QVERIFY(base.mkpath("a/PPT/one/two"));
    QVERIFY(touch(base.filePath("a/PPT/f.txt")));
    QVERIFY(touch(base.filePath("a/PPT/one/two/g.txt")));
    QVERIFY(HttpInterFace::removeDir(base.filePath("a/PPT")));
    QVERIFY(!base.exists("a"));
    QVERIFY(base.exists("keep.txt"));

    // A hidden file is not listed, so its folder stays.
    QVERIFY(base.mkpath("h"));
    QVERIFY(touch(base.filePath("h/.hidden")));
    QVERIFY(!HttpInterFace::removeDir(base.filePath("h")));
    QVERIFY(base.exists("h/.hidden"));

    // A link inside the tree is removed as a link; what it points to is left alone.
    QVERIFY(base.mkpath("outside"));
    QVERIFY(touch(base.filePath("outside/precious.txt")));
    QVERIFY(base.mkpath("tree"));
    // A removal that followed this link would empty the folder outside the tree. The link to a
    // single file below covers the same for files.
    QVERIFY(QFile::link(base.filePath("outside"), base.filePath("tree/link")));
    QVERIFY(QFile::link(base.filePath("outside/precious.txt"), base.filePath("tree/filelink")));
    QVERIFY(HttpInterFace::removeDir(base.filePath("tree")));
    QVERIFY(!base.exists("tree"));
    QVERIFY(base.exists("outside/precious.txt"));
}

void tst_HttpInterFace::tokenCannotAddHeaders()
{
    // A line break inside a header value would end the token header and make the rest a header of
    // its own.
    m_http->token = QStringLiteral("abc\r\nX-Injected: 1");
    QVERIFY(m_http->bSaveEnterAttendance(7, 2));
    const HttpRequest request = m_api->lastRequest(ApiService::EnterAttendancePath);
    QVERIFY(!request.hasHeader("X-Injected"));
    // Only the two line break characters are dropped; the rest of the text stays in the one value.
    QCOMPARE(request.header("token"), QByteArray("abcX-Injected: 1"));
}

void tst_HttpInterFace::localServiceServesTheApi()
{
    LocalService service;
    QVERIFY(service.startHttpServer());
    // The printed line must name the port really in use, since that is how another program finds
    // the service.
    QVERIFY(service.portsLine().contains(QString("http=%1").arg(service.httpPort())));
    m_http->setApiBase(QString("http://127.0.0.1:%1").arg(service.httpPort()));
    const bool result = m_http->bGetQuestionList();
    m_http->setApiBase(m_server.baseUrl());
    QVERIFY(result);
    // The old list had one item, so three prove that it was replaced by the service's own data.
    QCOMPARE(m_http->feedbackList.size(), 3);
    // Counted on this service's own API object, which shows that the request did not go to the
    // shared server.
    QCOMPARE(service.apiService()->requests(ApiService::QuestionListPath).size(), 1);
}

// The program ends while a call waits for a reply that trickles in: what came so far is no reply.
// (After the end every event loop of the test program returns at once: this test comes last.)
void tst_HttpInterFace::replyCutShortByTheProgramsEnd()
{
    HttpServer server;
    QVERIFY(server.listen());
    // One byte every 100 ms of a 1000-byte body; the program ends after about five of them.
    server.setFallback(StreamedReply::handler(QStringLiteral("trickle"), 1000));
    // Fires within the waiting call's event loop, and exit() then makes that loop return without a
    // finished reply.
    QTimer::singleShot(500, qApp, [] { QCoreApplication::exit(0); });
    WarningLog log;
    const QString body = m_http->getHttpData(server.baseUrl() + "/api/reply?classId=7", "0");
    // The few bytes received are thrown away: passing them on would hand the caller a cut body as
    // if it were whole.
    QCOMPARE(body, QString());
    QCOMPARE(log.lines.size(), 1);
    QVERIFY2(log.lines.first().contains(QStringLiteral("the program ends")), qPrintable(log.lines.first()));
}

// Needs an application object for the event loop and the network, but no display.
QTEST_GUILESS_MAIN(tst_HttpInterFace)
#include "tst_httpinterface.moc"
