/*
 * Checks how the JSON text of a room message becomes a RoomMessage, and what its typed readers,
 * the answer records and the page data make of missing, mistyped or out-of-range values. Each
 * function ending in _data fills a table, and the function of the same name runs once per row,
 * fetching the columns by name. Many tables have a logged column, compared with whether LogCapture
 * caught a line, so a silent default and a reported one count as different results. The reader
 * tests build their message with withContent and so do not depend on parse. The path tests compare
 * with folders from LocalWebApp, for which initTestCase sets the environment first.
 */
#include "tst_room_messages.h"

#include "LogCapture.h"
#include "app/CoursewareFolder.h"
#include "app/LocalWebApp.h"
#include "rooms/AnswerRecord.h"
#include "rooms/RoomMessage.h"
#include "rooms/RoomPageData.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>

namespace {

// QJsonObject keeps its keys sorted, so the compact text can be compared byte for byte. Expected
// texts in the tables must therefore have their keys in alphabetical order and no spaces between
// tokens.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Text that is not JSON, or whose top level is not an object, gives an empty object without an
// error. A row with a typing slip in its content would thus behave like a row with the key
// missing.
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Builds from the inside out: a depth of 2 gives {"a":{"a":1}}. A depth of 0 gives a bare 1, which
// is no object.
QByteArray nested(int depth)
{
    QByteArray text = "1";
    for (int i = 0; i < depth; ++i)
        text = "{\"a\":" + text + "}";
    return text;
}

// A content object with the one key, as the readers see it.
RoomMessage withContent(const QByteArray &content)
{
    RoomMessage message;
    message.domain = QStringLiteral("test");
    message.content = object(content);
    // Set by hand because no text is parsed here; the command keeps its default.
    message.hasContent = true;
    return message;
}

} // namespace

void TestRoomMessages::initTestCase()
{
    // A configuration folder whose path needs escaping in a URL.
    QVERIFY(m_dir.isValid());
    const QString config = m_dir.filePath(QStringLiteral("con fig%20#x?"));
    QVERIFY(QDir().mkpath(config));
    // QtTest runs initTestCase once before the test functions, so the variable is in place when
    // pageUrls and coursewareFolder ask LocalWebApp for its folders.
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
}

// The rows fall into two groups: texts that give a message, and texts that are dropped whole. Only
// a text that is no JSON object, or has no domain of type string, is dropped; a mistyped command
// or content costs just that member.
void TestRoomMessages::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("hasCommand");
    QTest::addColumn<QByteArray>("content"); // compact JSON; empty: no content object
    // Also true for some messages that parse, where a member of the wrong type was ignored.
    QTest::addColumn<bool>("logged");

    // Serves once as a valid domain, which must come through uncut, and once as junk, which must
    // not fill the log.
    const QByteArray megabyte(1024 * 1024, 'x');
    QTest::newRow("whole") << QByteArray(R"({"domain":"video","command":"open","content":{"mode":"all"}})")
                           << true << "video"
                           << "open" << true << QByteArray(R"({"mode":"all"})") << false;
    QTest::newRow("no command") << QByteArray(R"({"domain":"video_move","content":{"uid":1}})") << true
                                << "video_move"
                                << "" << false << QByteArray(R"({"uid":1})") << false;
    // A command of the wrong type still counts as present: hasCommand is true, the command text is
    // empty and a line is logged.
    QTest::newRow("command no string") << QByteArray(R"({"domain":"timer","command":5})") << true << "timer"
                                       << "" << true << QByteArray() << true;
    QTest::newRow("no content") << QByteArray(R"({"domain":"class","domain_id":3})") << true << "class"
                                << "" << false << QByteArray() << false;
    QTest::newRow("content an array")
        << QByteArray(R"({"domain":"pen","command":"open","content":[1]})") << true << "pen"
        << "open" << true << QByteArray() << true;
    // Content sent as a JSON text inside a string is not unpacked; it counts as no content, just
    // like the array above.
    QTest::newRow("content a JSON text")
        << QByteArray(R"({"domain":"doc","content":"{\"docId\":\"a\"}"})") << true << "doc"
        << "" << false << QByteArray() << true;
    QTest::newRow("other case kept") << QByteArray(R"({"domain":"Video","command":"open"})") << true
                                     << "Video"
                                     << "open" << true << QByteArray() << false;
    // Qt's parser keeps the last value of a repeated key, so "pk" wins over "a".
    QTest::newRow("last of two domains") << QByteArray(R"({"domain":"a","domain":"pk"})") << true << "pk"
                                         << "" << false << QByteArray() << false;
    QTest::newRow("1 MB domain") << QByteArray("{\"domain\":\"" + megabyte + "\"}") << true
                                 << QString::fromLatin1(megabyte) << "" << false << QByteArray() << false;
    // Deep nesting alone is no reason to drop a message: 500 levels must survive the round trip,
    // while the 5000 levels at the end of the table are refused.
    QTest::newRow("500 levels of content")
        << QByteArray("{\"domain\":\"x\",\"content\":" + nested(500) + "}") << true << "x"
        << "" << false << nested(500) << false;

    // Dropped, each with a short log line.
    const auto dropped = [](const char *name, const QByteArray &text) {
        // The domain, command and content cells are placeholders, since a row needs a value for
        // each column; parse() returns before it compares them.
        QTest::newRow(name) << text << false << ""
                            << "" << false << QByteArray() << true;
    };
    dropped("empty", "");
    dropped("not JSON", "draw 0.1 0.2");
    // The opening brace makes this look like an object at first, and its size puts the limit on
    // the log line to the test.
    dropped("1 MB not JSON", "{" + megabyte);
    dropped("cut short", R"({"domain":"video","command":"op)");
    dropped("garbage after", R"({"domain":"video"} {"domain":"audio"})");
    // NaN is no JSON token, so the whole message goes, not just the one key.
    dropped("NaN number", R"({"domain":"pk","content":{"ratio":NaN}})");
    // 1e400 is beyond the range of a double and fails the parse. 1e308 still fits, which is why
    // the reader tables use that as their huge number.
    dropped("1e400 number", R"({"domain":"pk","content":{"x":1e400}})");
    // The bytes FF and FE never occur in UTF-8.
    dropped("invalid UTF-8", "{\"domain\":\"\xff\xfe\"}");
    // The top level must be an object, even if the array's only element would be a valid message.
    dropped("array", R"([{"domain":"video"}])");
    dropped("string", R"("video")");
    dropped("null", "null");
    dropped("no domain", R"({"command":"open","content":{}})");
    dropped("domain a number", R"({"domain":1})");
    dropped("domain null", R"({"domain":null})");
    dropped("domain an object", R"({"domain":{"name":"video"}})");
    dropped("5000 levels",
            "{\"domain\":\"x\",\"content\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}");
}

void TestRoomMessages::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, parsed);
    QFETCH(QString, domain);
    QFETCH(QString, command);
    QFETCH(bool, hasCommand);
    QFETCH(QByteArray, content);
    QFETCH(bool, logged);

    LogCapture log;
    // The capture has to exist before this call, or the lines logged while parsing would be
    // missed.
    const std::optional<RoomMessage> message = RoomMessage::parse(text);
    QCOMPARE(bool(message), parsed);
    QCOMPARE(!log.lines().isEmpty(), logged);
    // Received texts are quoted, never whole.
    QVERIFY2(log.longestLine() < 2000, qPrintable(QString::number(log.longestLine())));
    // A failed QCOMPARE leaves the function, so here message and parsed agree, and the dropped
    // rows end at this point.
    if (!message)
        return;
    QCOMPARE(message->domain, domain);
    QCOMPARE(message->command, command);
    QCOMPARE(message->hasCommand, hasCommand);
    // An empty cell in the content column stands for no content, so a message with "content":{}
    // cannot be told apart in this table and has no row among the accepted ones.
    QCOMPARE(message->hasContent, !content.isEmpty());
    // Without content the member must still be an empty object, so that the readers can be called
    // on it and find their keys missing.
    QCOMPARE(compact(message->content), content.isEmpty() ? QByteArray("{}") : content);
    // The text form reads the same.
    QCOMPARE(RoomMessage::parse(QString::fromUtf8(text))->domain, domain);
}

// Every row reads the key "k" through the method named by reader. A missing key gives the type's
// default silently; a value of the wrong type or outside the range gives the same default with a
// log line.
void TestRoomMessages::readers_data()
{
    // reader: int, id, number, text, textInt, textDouble, object (compact JSON as text).
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reader");
    // A QVariant, because the readers return different types and share this one column.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("logged");

    const auto row = [](const char *name, const QByteArray &content, const char *reader,
                        const QVariant &value, bool logged) {
        QTest::newRow(name) << content << QString(reader) << value << logged;
    };
    row("int", R"({"k":7})", "int", 7, false);
    row("int missing", R"({})", "int", 0, false);
    row("int negative", R"({"k":-3})", "int", -3, false);
    row("int largest", R"({"k":2147483647})", "int", 2147483647, false);
    // Written as a difference because 2147483648 does not fit an int, so negating that literal
    // would not be an int expression.
    row("int smallest", R"({"k":-2147483648})", "int", int(-2147483647 - 1), false);
    // One past the largest int gives 0 with a log line; it neither wraps to a negative number nor
    // stops at 2147483647.
    row("int 2^31", R"({"k":2147483648})", "int", 0, true);
    row("int 1e308", R"({"k":1e308})", "int", 0, true);
    // Fractions are refused, not cut: 1.5 gives 0, not 1.
    row("int fraction", R"({"k":1.5})", "int", 0, true);
    row("int as text", R"({"k":"7"})", "int", 0, true);
    row("int null", R"({"k":null})", "int", 0, true);
    row("int boolean", R"({"k":true})", "int", 0, true);
    row("int object", R"({"k":{}})", "int", 0, true);

    row("id", R"({"k":1001})", "id", qint64(1001), false);
    row("id 2^31", R"({"k":2147483648})", "id", qint64(2147483648LL), false);
    // Ids reach up to 2^32 - 1, twice the range of an int, so they are held in a qint64. The next
    // number, 4294967296, is refused.
    row("id largest", R"({"k":4294967295})", "id", qint64(4294967295LL), false);
    row("id 2^32", R"({"k":4294967296})", "id", qint64(0), true);
    // A negative id is not refused as such: -1 comes back unchanged and unlogged.
    row("id -1", R"({"k":-1})", "id", qint64(-1), false);
    row("id 1e308", R"({"k":-1e308})", "id", qint64(0), true);
    row("id as text", R"({"k":"1001"})", "id", qint64(0), true);

    row("number", R"({"k":0.25})", "number", 0.25, false);
    row("number missing", R"({})", "number", 0.0, false);
    // A plain number has no range limit; the callers that scale or place it must check the result
    // themselves, as drawRemovePoint's 1e308 row shows.
    row("number 1e308", R"({"k":1e308})", "number", 1e308, false);
    row("number as text", R"({"k":"0.25"})", "number", 0.0, true);

    row("text", R"({"k":"all"})", "text", "all", false);
    row("text missing", R"({})", "text", "", false);
    row("text a number", R"({"k":5})", "text", "", true);
    // JSON escapes are resolved, while the line separator U+2028 and the closing tag come through
    // unchanged. Whoever puts such a text into a page's script has to escape it there.
    row("text escapes", R"({"k":"a\"b\\c\u2028</script>"})", "text",
        QString("a\"b\\c") + QChar(0x2028) + "</script>", false);

    row("text int", R"({"k":"1001"})", "textInt", 1001, false);
    row("text int negative", R"({"k":"-3"})", "textInt", -3, false);
    // An empty text counts as not filled in and gives 0 silently, whereas a text with words in it
    // is logged.
    row("text int empty", R"({"k":""})", "textInt", 0, false);
    row("text int words", R"({"k":"x1"})", "textInt", 0, true);
    row("text int 2^31", R"({"k":"2147483648"})", "textInt", 0, true);
    // Exponents are refused in integer texts, although 1e3 would be a whole number.
    row("text int exponent", R"({"k":"1e3"})", "textInt", 0, true);
    // The text readers do not accept a JSON number either, so the type of the key has to match in
    // both directions.
    row("text int a number", R"({"k":1001})", "textInt", 0, true);

    row("text double", R"({"k":"0.5"})", "textDouble", 0.5, false);
    row("text double missing", R"({})", "textDouble", 0.0, false);
    row("text double words", R"({"k":"half"})", "textDouble", 0.0, true);
    row("text double a number", R"({"k":0.5})", "textDouble", 0.0, true);
    row("text double 1e308", R"({"k":"1e308"})", "textDouble", 1e308, false);
    // The text "nan" passes this reader silently as a real NaN, so its users must test for finite
    // values, as the nan and inf rows of boardPoint_data require.
    row("text double nan", R"({"k":"nan"})", "textDouble", qQNaN(), false);

    // Expected objects are written as compact text, since readers() turns the object it got into
    // the same form.
    row("object", R"({"k":{"score":5}})", "object", R"({"score":5})", false);
    row("object missing", R"({})", "object", "{}", false);
    row("object an array", R"({"k":[1]})", "object", "{}", true);
}

void TestRoomMessages::readers()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reader);
    QFETCH(QVariant, value);
    QFETCH(bool, logged);

    const RoomMessage message = withContent(content);
    const QString key = QStringLiteral("k");
    LogCapture log;
    // Stays an invalid QVariant if a row names a reader that the chain below does not list.
    QVariant got;
    if (reader == "int")
        got = message.intValue(key);
    else if (reader == "id")
        got = message.idValue(key);
    else if (reader == "number")
        got = message.numberValue(key);
    else if (reader == "text")
        got = message.textValue(key);
    else if (reader == "textInt")
        got = message.textIntValue(key);
    else if (reader == "textDouble")
        got = message.textDoubleValue(key);
    else if (reader == "object")
        got = QString::fromUtf8(compact(message.objectValue(key)));
    QCOMPARE(!log.lines().isEmpty(), logged);
    // NaN is unequal even to itself, so QCOMPARE could not match it; the row that expects it is
    // checked with isnan instead.
    if (value.type() == QVariant::Double && std::isnan(value.toDouble()))
        QVERIFY(std::isnan(got.toDouble()));
    else
        QCOMPARE(got, value);
}

void TestRoomMessages::openFlag()
{
    // Only "open" opens; "close", other words, other case and no command close.
    const QList<QPair<QByteArray, bool>> cases = {
        {R"({"domain":"pen","command":"open"})", true},
        {R"({"domain":"pen","command":"close"})", false},
        {R"({"domain":"pen","command":"Open"})", false},
        {R"({"domain":"pen","command":"opened"})", false},
        {R"({"domain":"pen"})", false},
        {R"({"domain":"pen","command":1})", false},
        {R"({"domain":"pen","command":" open"})", false},
    };
    // The parse result is used without a check, so each text in the list must be one that parse
    // accepts. That holds for the numeric command too, which parses with an empty command.
    for (const auto &c : cases)
        QVERIFY2(RoomMessage::parse(c.first)->isOpen() == c.second, c.first.constData());
}

// The position comes as two texts holding fractions of the board, and each is multiplied by its
// side. A finite value outside 0 to 1 is moved to the nearest edge and logged; one that is not
// finite voids the whole point.
void TestRoomMessages::boardPoint_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("board");
    QTest::addColumn<QString>("point"); // "x,y" or "none"
    QTest::addColumn<bool>("logged");

    const QSize board(900, 600);
    // 0.5 * 900 = 450 and 0.25 * 600 = 150.
    QTest::newRow("fractions") << QByteArray(R"({"left":"0.5","top":"0.25"})") << board << "450,150" << false;
    // 0.999 * 901 = 900.099 and 0.999 * 601 = 600.399, so the parts after the decimal point are
    // dropped.
    QTest::newRow("truncated") << QByteArray(R"({"left":"0.999","top":"0.999"})") << QSize(901, 601)
                               << "900,600" << false;
    // A fraction of 1 gives the full size, 900, and not the last pixel, 899. A point may therefore
    // lie just past the board.
    QTest::newRow("corner") << QByteArray(R"({"left":"1","top":"1"})") << board << "900,600" << false;
    QTest::newRow("missing") << QByteArray(R"({"uid":1})") << board << "0,0" << false;
    QTest::newRow("numbers, not texts") << QByteArray(R"({"left":0.5,"top":0.25})") << board << "0,0" << true;
    // Each coordinate falls back on its own: the unreadable left becomes 0 while top still gives
    // 0.5 * 600 = 300.
    QTest::newRow("words") << QByteArray(R"({"left":"left","top":"0.5"})") << board << "0,300" << true;
    QTest::newRow("negative") << QByteArray(R"({"left":"-0.5","top":"-3"})") << board << "0,0" << true;
    QTest::newRow("past the edge") << QByteArray(R"({"left":"1.5","top":"2"})") << board << "900,600" << true;
    QTest::newRow("1e308") << QByteArray(R"({"left":"1e308","top":"-1e308"})") << board << "900,0" << true;
    // One value that is not finite is enough to lose the point, even though the other one is
    // readable.
    QTest::newRow("nan") << QByteArray(R"({"left":"nan","top":"0.5"})") << board << "none" << true;
    QTest::newRow("inf") << QByteArray(R"({"left":"0.5","top":"inf"})") << board << "none" << true;
    QTest::newRow("-inf") << QByteArray(R"({"left":"-inf","top":"0"})") << board << "none" << true;
    // A width of -10 or a height of 0, as before a layout, gives the origin. The message is not to
    // blame, so nothing is logged.
    QTest::newRow("no board") << QByteArray(R"({"left":"0.5","top":"0.5"})") << QSize(-10, 0) << "0,0"
                              << false;
    // The product must be exactly the largest int. Single precision would not do, as a float
    // rounds 2147483647 up to 2147483648.
    QTest::newRow("large board") << QByteArray(R"({"left":"1","top":"1"})") << QSize(2147483647, 2147483647)
                                 << "2147483647,2147483647" << false;
}

void TestRoomMessages::boardPoint()
{
    QFETCH(QByteArray, content);
    QFETCH(QSize, board);
    QFETCH(QString, point);
    QFETCH(bool, logged);
    LogCapture log;
    const std::optional<QPoint> got = withContent(content).boardPoint(board.width(), board.height());
    // Both outcomes are turned into text so that one comparison covers a missing point and a wrong
    // one.
    QCOMPARE(got ? QStringLiteral("%1,%2").arg(got->x()).arg(got->y()) : QStringLiteral("none"), point);
    QCOMPARE(!log.lines().isEmpty(), logged);
}

void TestRoomMessages::boundedKinds_data()
{
    // Award kinds are 0 to 6, dice faces 0 to 5; -1: nothing.
    QTest::addColumn<QString>("value"); // JSON of the key; empty: missing
    QTest::addColumn<int>("award");
    QTest::addColumn<int>("face");
    QTest::addColumn<bool>("logged");

    QTest::newRow("missing") << "" << 0 << 0 << false;
    QTest::newRow("0") << "0" << 0 << 0 << false;
    QTest::newRow("5") << "5" << 5 << 5 << false;
    // The same number goes to both readers, and 6 is an award but no dice face, so the log line
    // comes from the dice alone.
    QTest::newRow("6") << "6" << 6 << -1 << true;
    QTest::newRow("7") << "7" << -1 << -1 << true;
    QTest::newRow("-1") << "-1" << -1 << -1 << true;
    // Numbers that are no int give nothing here, while intValue turns them into 0. As 0 is a valid
    // kind, that default would show an award nobody sent.
    QTest::newRow("2.5") << "2.5" << -1 << -1 << true;
    QTest::newRow("2^31") << "2147483648" << -1 << -1 << true;
    QTest::newRow("-2^31") << "-2147483648" << -1 << -1 << true;
    QTest::newRow("1e308") << "1e308" << -1 << -1 << true;
    // Mistyped keys read as 0, as every integer key does.
    QTest::newRow("text") << "\"3\"" << 0 << 0 << true;
    QTest::newRow("null") << "null" << 0 << 0 << true;
}

void TestRoomMessages::boundedKinds()
{
    QFETCH(QString, value);
    QFETCH(int, award);
    QFETCH(int, face);
    QFETCH(bool, logged);
    const auto content = [&value](const char *key) {
        return value.isEmpty() ? QByteArray("{}") : QByteArray("{\"") + key + "\":" + value.toUtf8() + "}";
    };
    // One capture covers both readers, so logged is true as soon as either of them refuses the
    // value.
    LogCapture log;
    const std::optional<int> kind = withContent(content("award_index")).awardKind();
    const std::optional<int> dice = withContent(content("iCurrentCount")).diceFace();
    // Valid kinds start at 0, so -1 can stand for an empty optional without hiding a real result.
    QCOMPARE(kind.value_or(-1), award);
    QCOMPARE(dice.value_or(-1), face);
    QCOMPARE(!log.lines().isEmpty(), logged);
}

// Unlike boardPoint, x and y are JSON numbers here, not texts, and the result is in hundredths of
// the board instead of pixels.
void TestRoomMessages::drawRemovePoint_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("point"); // hundredths of the board, or "none"
    QTest::addColumn<bool>("logged");
    // 0.25 * 100 = 25 and 0.5 * 100 = 50; scaling twice would give 2500 and 5000.
    QTest::newRow("fractions, scaled once") << QByteArray(R"({"x":0.25,"y":0.5})") << "25,50" << false;
    QTest::newRow("missing") << QByteArray(R"({})") << "0,0" << false;
    QTest::newRow("texts") << QByteArray(R"({"x":"0.25","y":0.5})") << "0,50" << true;
    // Points outside the board are kept, not moved to its edge: -2 gives -200 and 3 gives 300,
    // without a log line.
    QTest::newRow("outside the board") << QByteArray(R"({"x":-2,"y":3})") << "-200,300" << false;
    // 1e308 is a valid double, but a hundred times that overflows to infinity, so there is no
    // point.
    QTest::newRow("1e308") << QByteArray(R"({"x":1e308,"y":0.5})") << "none" << true;
}

void TestRoomMessages::drawRemovePoint()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, point);
    QFETCH(bool, logged);
    LogCapture log;
    const std::optional<QPointF> got = withContent(content).drawRemovePoint();
    QCOMPARE(got ? QStringLiteral("%1,%2").arg(got->x()).arg(got->y()) : QStringLiteral("none"), point);
    QCOMPARE(!log.lines().isEmpty(), logged);
}

// A ratio is "red:blue", each share running from 0 to 20, and a part's width is share * bar / 20.
// The shares are limited one by one, so they need not add up to 20.
void TestRoomMessages::pkShares_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<QString>("shares"); // "red,blue" or "none"
    QTest::addColumn<QString>("widths"); // on a bar 400 wide
    QTest::addColumn<bool>("logged");
    QTest::newRow("halves") << "10:10"
                            << "10,10"
                            << "200,200" << false;
    QTest::newRow("all red") << "20:0"
                             << "20,0"
                             << "400,0" << false;
    // On the bar of 400 one share is 400 / 20 = 20 wide, so 7 gives 140 and 13 gives 260.
    QTest::newRow("thirds truncate") << "7:13"
                                     << "7,13"
                                     << "140,260" << false;
    // 25 is cut to 20 and fills the bar, while blue keeps its 3 * 20 = 60; the two widths together
    // exceed the bar.
    QTest::newRow("over 20") << "25:3"
                             << "20,3"
                             << "400,60" << true;
    QTest::newRow("negative") << "-5:10"
                              << "0,10"
                              << "0,200" << true;
    // 2147483648 does not fit an int, so it counts as unreadable and gives 0. The largest int in
    // the next row is readable and is cut to 20 instead.
    QTest::newRow("2^31") << "2147483648:1"
                          << "0,1"
                          << "0,20" << true;
    QTest::newRow("largest int") << "2147483647:2147483647"
                                 << "20,20"
                                 << "400,400" << true;
    // Empty parts are read as 0 without a log line, like an empty text in textIntValue.
    QTest::newRow("empty parts") << ":"
                                 << "0,0"
                                 << "0,0" << false;
    QTest::newRow("words") << "red:blue"
                           << "0,0"
                           << "0,0" << true;
    // Exactly two parts are required; with three or one no shares are returned at all, and the
    // widths cell is not looked at.
    QTest::newRow("three parts") << "1:2:3"
                                 << "none"
                                 << "" << true;
    QTest::newRow("one part") << "20"
                              << "none"
                              << "" << true;
    // An empty ratio gives no shares either, but silently.
    QTest::newRow("empty") << ""
                           << "none"
                           << "" << false;
}

void TestRoomMessages::pkShares()
{
    QFETCH(QString, ratio);
    QFETCH(QString, shares);
    QFETCH(QString, widths);
    QFETCH(bool, logged);
    LogCapture log;
    const auto got = RoomMessage::pkShares(ratio);
    QCOMPARE(got ? QStringLiteral("%1,%2").arg(got->first).arg(got->second) : QStringLiteral("none"), shares);
    if (got)
        QCOMPARE(QStringLiteral("%1,%2")
                     .arg(RoomMessage::pkPartWidth(got->first, 400))
                     .arg(RoomMessage::pkPartWidth(got->second, 400)),
                 widths);
    QCOMPARE(!log.lines().isEmpty(), logged);
    // No bar grows past its width, whatever the share or the bar.
    for (int share : {-1, 0, 20, 21, 2147483647})
        for (int bar : {-5, 0, 400, 2147483647}) {
            // With a share of 20 and a bar of 2147483647 the product is far beyond an int, so an
            // overflow would show up as a width outside the two limits. A bar of -5 has to give 0.
            const int width = RoomMessage::pkPartWidth(share, bar);
            QVERIFY(width >= 0);
            QVERIFY(width <= std::max(bar, 0));
        }
}

// The key lottery_data is always expected to be a text, which holds either a JSON object with the
// draw or just a number, the type. Both readers run on each row, and the one that does not apply
// must give its default.
void TestRoomMessages::lotteryDraw_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("draw");
    QTest::addColumn<int>("type");
    // The inner text is parsed a second time and only its content object is returned. As it is no
    // number, the type is 0.
    QTest::newRow("draw") << QByteArray(R"({"lottery_data":"{\"content\":{\"winner\":3}}"})")
                          << QByteArray(R"({"winner":3})") << 0;
    QTest::newRow("no content key") << QByteArray(R"({"lottery_data":"{\"x\":1}"})") << QByteArray("{}") << 0;
    QTest::newRow("content an array")
        << QByteArray(R"({"lottery_data":"{\"content\":[1]}"})") << QByteArray("{}") << 0;
    QTest::newRow("not JSON") << QByteArray(R"({"lottery_data":"{content"})") << QByteArray("{}") << 0;
    // A real object in place of the text is not accepted, even with the right keys inside.
    QTest::newRow("an object, not a text")
        << QByteArray(R"({"lottery_data":{"content":{"a":1}}})") << QByteArray("{}") << 0;
    QTest::newRow("type") << QByteArray(R"({"lottery_data":"3"})") << QByteArray("{}") << 3;
    QTest::newRow("type not a number") << QByteArray(R"({"lottery_data":"three"})") << QByteArray("{}") << 0;
}

void TestRoomMessages::lotteryDraw()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, draw);
    QFETCH(int, type);
    const RoomMessage message = withContent(content);
    QCOMPARE(compact(message.lotteryDraw()), draw);
    QCOMPARE(message.lotteryType(), type);
}

// An answer is read back from the submit message itself, and command, domain and content must all
// fit before a record is made.
void TestRoomMessages::ownAnswer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("record"); // "answer|userId|time|name|icon" or "none"
    QTest::addColumn<bool>("logged");
    // The two raw strings are joined by the compiler into one JSON text. The user's id and icon
    // are texts in it, but the time is a number.
    const QString card = R"({"command":"submit","content":{"icon":"2","time":3400,"userAnswer":"B",)"
                         R"("userId":"1001","userName":"Ann"},"domain":"i-clicker","domain_id":37})";
    QTest::newRow("the card's answer") << card << "i-clicker"
                                       << "B|1001|3400|Ann|2" << false;
    // Only the domain changes, and the record stays the same as long as the caller asks for that
    // same domain.
    QTest::newRow("themed domain") << QString(card).replace("i-clicker", "orb") << "orb"
                                   << "B|1001|3400|Ann|2" << false;
    QTest::newRow("other domain") << card << "orb"
                                  << "none" << true;
    // An empty text means that no answer was given, so it is not logged, unlike the messages below
    // that do not fit.
    QTest::newRow("no answer") << ""
                               << "i-clicker"
                               << "none" << false;
    QTest::newRow("other command") << QString(card).replace("submit", "open") << "i-clicker"
                                   << "none" << true;
    QTest::newRow("no content") << R"({"domain":"i-clicker","command":"submit"})"
                                << "i-clicker"
                                << "none" << true;
    QTest::newRow("not JSON") << "B"
                              << "i-clicker"
                              << "none" << true;
    // Each key has the wrong type here, and still a record comes out, with "" for the texts and 0
    // for the numbers. Mistyped keys do not void an answer; a missing content does.
    QTest::newRow("mistyped keys")
        << R"({"domain":"i-clicker","command":"submit","content":)"
           R"({"icon":2,"time":"3400","userAnswer":1,"userId":1001,"userName":null}})"
        << "i-clicker"
        << "|0|0||0" << true;
}

void TestRoomMessages::ownAnswer()
{
    QFETCH(QString, text);
    QFETCH(QString, domain);
    QFETCH(QString, record);
    QFETCH(bool, logged);
    LogCapture log;
    const std::optional<AnswerRecord> answer = AnswerRecord::fromSubmitMessage(text, domain);
    QCOMPARE(answer ? QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(answer->userAnswer)
                          .arg(answer->userId)
                          .arg(answer->time)
                          .arg(answer->userName)
                          .arg(answer->icon)
                    : QStringLiteral("none"),
             record);
    QCOMPARE(!log.lines().isEmpty(), logged);
}

// The same answers are written in two forms. The update keeps each icon and adds a userId of its
// own next to the list; the form for a loaded page writes the icon as 1 and leaves that userId
// out.
void TestRoomMessages::answerResults()
{
    AnswerRecord ann;
    ann.userAnswer = QStringLiteral("B");
    ann.userId = 1001;
    ann.time = 3400;
    // The quote and the closing tag check the escaping: JSON puts a backslash before the quote and
    // leaves the tag as it is.
    ann.userName = QStringLiteral("Ann\"</script>");
    ann.icon = 4;
    // Starts as a copy of ann, so bob shares her time of 3400; the other four fields are set anew.
    AnswerRecord bob = ann;
    bob.userAnswer = QStringLiteral("C");
    bob.userId = 1002;
    bob.userName = QStringLiteral("Bob");
    bob.icon = 0;

    QCOMPARE(compact(AnswerRecord::resultsForUpdate({ann, bob}, QStringLiteral("B"), 7)),
             QByteArray(R"({"list":[{"icon":4,"time":3400,"userAnswer":"B","userId":1001,"userName":)"
                        R"("Ann\"</script>"},{"icon":0,"time":3400,"userAnswer":"C","userId":1002,)"
                        R"("userName":"Bob"}],"rightAnswer":"B","userId":7})"));
    QCOMPARE(compact(AnswerRecord::resultsForLoadedPage({ann, bob}, QStringLiteral("B"))),
             QByteArray(R"({"list":[{"icon":1,"time":3400,"userAnswer":"B","userId":1001,"userName":)"
                        R"("Ann\"</script>"},{"icon":1,"time":3400,"userAnswer":"C","userId":1002,)"
                        R"("userName":"Bob"}],"rightAnswer":"B"})"));
    // With no answers and no right answer both keys are still written, so the page need not check
    // for them.
    QCOMPARE(compact(AnswerRecord::resultsForLoadedPage({}, QString())),
             QByteArray(R"({"list":[],"rightAnswer":""})"));
}

// The page's result object is wrapped in a submit message for the game domain, with the user's id
// and name added to it.
void TestRoomMessages::gameResult_data()
{
    QTest::addColumn<QString>("pageData");
    QTest::addColumn<QByteArray>("message"); // empty: nothing sent
    QTest::newRow("score") << R"({"score":5})"
                           << QByteArray(
                                  R"({"command":"submit","content":{"game_data":{"score":5,"userId":1001,)"
                                  R"("userName":"Ann"}},"domain":"game"})");
    // The user's id and name replace whatever the page wrote under those keys, so a page cannot
    // report for another user. Its other keys, such as steps, pass through.
    QTest::newRow("own keys replaced")
        << R"({"userId":"x","userName":7,"steps":[1,2]})"
        << QByteArray(R"({"command":"submit","content":{"game_data":{"steps":[1,2],"userId":1001,)"
                      R"("userName":"Ann"}},"domain":"game"})");
    QTest::newRow("empty object") << "{}"
                                  << QByteArray(
                                         R"({"command":"submit","content":{"game_data":{"userId":1001,)"
                                         R"("userName":"Ann"}},"domain":"game"})");
    QTest::newRow("not JSON") << "score 5" << QByteArray();
    QTest::newRow("an array") << "[5]" << QByteArray();
    QTest::newRow("a number") << "5" << QByteArray();
    // An empty report is logged like unreadable text, whereas an empty own answer is not.
    QTest::newRow("empty") << "" << QByteArray();
}

void TestRoomMessages::gameResult()
{
    QFETCH(QString, pageData);
    QFETCH(QByteArray, message);
    LogCapture log;
    const std::optional<QString> sent =
        RoomPageData::gameResultMessage(pageData, 1001, QStringLiteral("Ann"));
    QCOMPARE(sent ? sent->toUtf8() : QByteArray(), message);
    // A log line is expected exactly when no message comes out.
    QCOMPARE(log.lines().isEmpty(), bool(sent));
}

// Both checks are strict about types: isLoaded must be the boolean true, and event_id must be the
// number 2001. Text forms, 1 for true and an array around the object do not count.
void TestRoomMessages::pageReports_data()
{
    QTest::addColumn<QString>("pageData");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("closes");
    QTest::newRow("loaded") << R"({"isLoaded":true})" << true << false;
    QTest::newRow("not loaded") << R"({"isLoaded":false})" << false << false;
    QTest::newRow("loaded as text") << R"({"isLoaded":"true"})" << false << false;
    QTest::newRow("loaded as 1") << R"({"isLoaded":1})" << false << false;
    QTest::newRow("close") << R"({"event_id":2001})" << false << true;
    QTest::newRow("close with more") << R"({"event_id":2001,"content":{}})" << false << true;
    QTest::newRow("other event") << R"({"event_id":3001,"content":{"giftIndex":2}})" << false << false;
    QTest::newRow("close as text") << R"({"event_id":"2001"})" << false << false;
    // The number is compared without cutting it to an int first, which would turn 2001.5 into a
    // close.
    QTest::newRow("close 2001.5") << R"({"event_id":2001.5})" << false << false;
    QTest::newRow("not JSON") << "isLoaded" << false << false;
    QTest::newRow("array") << R"([{"isLoaded":true},{"event_id":2001}])" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestRoomMessages::pageReports()
{
    QFETCH(QString, pageData);
    QFETCH(bool, loaded);
    QFETCH(bool, closes);
    // Both questions are put to each text, so a loaded report must not close the page, and a close
    // must not count as loaded.
    QCOMPARE(RoomPageData::isLoadedReport(pageData), loaded);
    QCOMPARE(RoomPageData::closesAnswerPage(pageData), closes);
}

void TestRoomMessages::lotteryInfo()
{
    RoomUser ann;
    // The two ids differ on purpose: the expected text holds 1001, which shows that user_id is
    // written and not id.
    ann.id = 7;
    ann.user_id = 1001;
    ann.user_name = QStringLiteral("Ann's \"</script>");
    RoomUser bob;
    bob.id = 8;
    bob.user_id = 1002;
    bob.user_name = QStringLiteral("Bob");
    QCOMPARE(compact(RoomPageData::lotteryInfo({ann, bob}, 3)),
             QByteArray(
                 R"({"mode":6,"role":1,"type":3,"users":[{"avatar":0,"id":1001,"name":"Ann's \"</script>"},)"
                 R"({"avatar":0,"id":1002,"name":"Bob"}]})"));
    // Without users the list is an empty array, and the key is still there.
    QCOMPARE(compact(RoomPageData::lotteryInfo({}, 0)),
             QByteArray(R"({"mode":6,"role":1,"type":0,"users":[]})"));
}

void TestRoomMessages::pageUrls_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("game") << RoomPageData::GamePage << "game/clientGameBox/student.html"
                          << "";
    QTest::newRow("lottery") << RoomPageData::LotteryPage << "lottery/index.html"
                             << "";
    // The same file as the lottery page; only the fragment selects the view, so losing it would
    // open the wrong one.
    QTest::newRow("answer statistics") << RoomPageData::AnswerStatisticsPage << "lottery/index.html"
                                       << "/answerStatistics";
    // A question mark after the # belongs to the fragment, so the page's parameters must not end
    // up in the URL's query.
    QTest::newRow("with a query") << "lottery/index.html#/answerStatistics?type=wbdr"
                                  << "lottery/index.html"
                                  << "/answerStatistics?type=wbdr";
}

// The configuration folder holds " ", "%20", "#" and "?": the URL still names the page's file,
// and the fragment is the page's.
void TestRoomMessages::pageUrls()
{
    QFETCH(QString, page);
    QFETCH(QString, file);
    QFETCH(QString, fragment);
    const QUrl url(RoomPageData::pageUrl(page));
    QVERIFY(url.isLocalFile());
    // toLocalFile undoes the percent encoding, so this matches only if the special characters in
    // the folder's name were encoded exactly once.
    QCOMPARE(url.toLocalFile(), LocalWebApp::distDir() + "/" + file);
    QCOMPARE(url.fragment(QUrl::FullyDecoded), fragment);
    // An empty fragment and a missing one both read as "", so hasFragment is needed to see that no
    // bare # was appended.
    QCOMPARE(url.hasFragment(), !fragment.isEmpty());
}

// A name is accepted as one path component of at most 255 bytes. Separators of either kind,
// colons, NUL, "." and ".." are refused, while dots within or at the start of a longer name are
// fine.
void TestRoomMessages::coursewareFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("a1") << "a1" << true;
    QTest::newRow("dots inside") << "a..b" << true;
    QTest::newRow("hidden") << ".a" << true;
    QTest::newRow("Chinese") << QString::fromUtf8("课件一") << true;
    QTest::newRow("space") << "a b" << true;
    QTest::newRow("255 bytes") << QString(255, 'a') << true;
    // The length counts in UTF-8 bytes, not characters: U+8BFE takes three, so 85 of them make 255
    // and just fit, while 86 make 258 and are refused.
    QTest::newRow("85 three-byte characters") << QString(85, QChar(0x8BFE)) << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow(".") << "." << false;
    QTest::newRow("..") << ".." << false;
    QTest::newRow("a/b") << "a/b" << false;
    QTest::newRow("leading /") << "/etc" << false;
    QTest::newRow("../x") << "../x" << false;
    QTest::newRow("a\\b") << "a\\b" << false;
    QTest::newRow("..\\x") << "..\\x" << false;
    QTest::newRow("drive") << "C:x" << false;
    // Joined from pieces because a NUL inside a plain literal would end the string there.
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false;
    QTest::newRow("256 bytes") << QString(256, 'a') << false;
    QTest::newRow("86 three-byte characters") << QString(86, QChar(0x8BFE)) << false;
    QTest::newRow("300 characters") << QString(300, 'a') << false;
}

// A name from the network becomes a folder directly under "PPT" only when it is one plain
// component; the courseware player's URL follows the same rule.
void TestRoomMessages::coursewareFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(CoursewareFolder::isSafeName(name), safe);
    const QString folder = CoursewareFolder::path(name);
    const QUrl player = CoursewareFolder::playerUrl(name);
    // A refused name gives an empty path and an empty URL, not a cleaned-up version of the name,
    // so callers have to check for empty before they use either.
    if (!safe) {
        QVERIFY(folder.isEmpty());
        QVERIFY(player.isEmpty());
        return;
    }
    const QString ppt = LocalWebApp::configDir() + QStringLiteral("/PPT");
    QCOMPARE(folder, ppt + "/" + name);
    // The parent of the folder must be "PPT" itself, which shows that the name added exactly one
    // level.
    QCOMPARE(QFileInfo(folder).absolutePath(), ppt);
    QVERIFY(player.isLocalFile());
    QCOMPARE(player.toLocalFile(), folder + QStringLiteral("/playIndex.html"));
    // The # and ? in the configuration folder's name must be encoded in the URL. Left as they are,
    // they would cut the path short and turn the rest into a query or fragment.
    QVERIFY(!player.hasFragment() && !player.hasQuery());
}

// Runs with a QCoreApplication only, so the tests need no display; a test that used widgets would
// need another main macro.
QTEST_GUILESS_MAIN(TestRoomMessages)
