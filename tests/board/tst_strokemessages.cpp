// The whiteboard's widget-free pieces: the chunks of a local stroke and their exact text,
// the page keys, and how received messages are read and stored.
#include "board/BoardPage.h"
#include "board/BoardPageKey.h"
#include "board/DrawMessage.h"
#include "board/Msg.h"
#include "board/StrokeChunker.h"

#include <QJsonDocument>
#include <QtTest>

using Points = QVector<QPointF>;
using Chunk = QPair<int, Points>; // phase, points
// The expected column holds QVector<Chunk>, which Qt can put in a QVariant once the element type
// is declared. The alias is needed: the comma in QPair<int, Points> would split the macro's
// argument.
Q_DECLARE_METATYPE(Chunk)

class TestStrokeMessages : public QObject
{
    Q_OBJECT

private slots:
    void chunks_data();
    void chunks();
    void chunkText_data();
    void chunkText();
    void pageKeys_data();
    void pageKeys();
    void receivedKeys_data();
    void receivedKeys();
    void reading_data();
    void reading();
    void storedShapes();
    void acceptsWhatQtAccepts_data();
    void acceptsWhatQtAccepts();
    void pageElements();
};

void TestStrokeMessages::chunks_data()
{
    QTest::addColumn<Points>("points"); // press, moves..., release
    QTest::addColumn<QVector<Chunk>>("expected");

    const QPointF p0(0.25, 0.5), r(0.9, 0.9);
    Points tenMoves{p0};
    for (int i = 1; i <= 10; ++i)
        tenMoves.append(QPointF(0.25 + i * 0.01, 0.5));
    // The press point went out alone in phase 1, yet it is both the joining point and the first
    // queued one. The middle chunk is therefore p0, p0 and the 10 moves, 12 points.
    Points middle{p0, p0};
    middle += tenMoves.mid(1);
    // After the middle chunk the queue is empty, so the last chunk holds only the tenth move as
    // joining point and the release.
    QTest::newRow("press, 10 moves, release: the press point twice, then one queued point")
        << (tenMoves + Points{r}) << QVector<Chunk>{{1, {p0}}, {2, middle}, {3, {tenMoves.last(), r}}};
    // mid(0, 10) is the press and 9 moves. Those 10 points stay queued until the release, which
    // sends them all in one chunk behind the joining point.
    QTest::newRow("9 moves send no middle chunk")
        << (tenMoves.mid(0, 10) + Points{r})
        << QVector<Chunk>{{1, {p0}}, {3, Points{p0, p0} + tenMoves.mid(1, 9) + Points{r}}};
    QTest::newRow("no move") << Points{p0, r} << QVector<Chunk>{{1, {p0}}, {3, {p0, p0, r}}};
    // A last sent point of (0,0) counts as none, so no joining point goes in front; the one (0,0)
    // in phase 3 is the queued press.
    QTest::newRow("last point at (0,0) is not repeated")
        << Points{QPointF(0, 0), r} << QVector<Chunk>{{1, {QPointF(0, 0)}}, {3, {QPointF(0, 0), r}}};
}

void TestStrokeMessages::chunks()
{
    QFETCH(Points, points);
    QFETCH(QVector<Chunk>, expected);
    StrokeChunker chunker;
    QVector<Chunk> sent;
    for (int i = 0; i < points.size(); ++i) {
        const int phase = i == 0 ? 1 : i == points.size() - 1 ? 3 : 2;
        Points chunk;
        if (chunker.add(points.at(i), phase, &chunk))
            sent.append({phase, chunk});
    }
    QCOMPARE(sent, expected);
    QCOMPARE(chunker.queued(), 0);
    QCOMPARE(chunker.lastSent(), QPointF());

    // A stroke cut short leaves nothing queued for the next one.
    Points chunk;
    // This stroke has a press and a move but no release, so (0.1,0.1) and (0.2,0.2) are still
    // queued when the next press comes. Its chunk must hold that press alone.
    chunker.add(QPointF(0.1, 0.1), 1, &chunk);
    chunker.add(QPointF(0.2, 0.2), 2, &chunk);
    QVERIFY(chunker.add(QPointF(0.7, 0.7), 1, &chunk));
    QCOMPARE(chunk, Points{QPointF(0.7, 0.7)});
}

void TestStrokeMessages::chunkText_data()
{
    QTest::addColumn<int>("penType");
    QTest::addColumn<int>("colour");
    QTest::addColumn<Points>("points");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QByteArray>("expected");

    // The text is compared byte for byte, so the order of the names (alphabetical) and the types
    // count: coordinates are numbers, width and widthType are text. The phase goes out as
    // domain_id, here 2.
    QTest::newRow("pencil") << 1 << 4 << Points{{0.25, 0.5}, {0.251, 0.502}} << 2
                            << QByteArray(
                                   R"({"command":"trail","content":{"color":4,"trail":[{"x":0.25,"y":0.5},)"
                                   R"({"x":0.251,"y":0.502}],"type":"pencil","width":"0.0035",)"
                                   R"("widthType":"1"},"domain":"draw","domain_id":2,"user_id":7})");
    QTest::newRow("eraser carries colour 6 and no width type")
        << 2 << 3 << Points{{0.5, 0.5}} << 1
        << QByteArray(
               R"({"command":"trail","content":{"color":6,"trail":[{"x":0.5,"y":0.5}],"type":"eraser",)"
               R"("width":"0.03"},"domain":"draw","domain_id":1,"user_id":7})");
    // Coordinates are rounded, not cut: 2/3 becomes 0.666667. Shorter values such as 0.25 get no
    // trailing zeros.
    QTest::newRow("6 decimal places")
        << 1 << 0 << Points{{1.0 / 3, 2.0 / 3}} << 3
        << QByteArray(R"({"command":"trail","content":{"color":0,"trail":[{"x":0.333333,"y":0.666667}],)"
                      R"("type":"pencil","width":"0.0035","widthType":"1"},"domain":"draw","domain_id":3,)"
                      R"("user_id":7})");
}

void TestStrokeMessages::chunkText()
{
    QFETCH(int, penType);
    QFETCH(int, colour);
    QFETCH(Points, points);
    QFETCH(int, phase);
    QFETCH(QByteArray, expected);
    // Both widths are passed each time, 0.0035 for the pencil and 0.03 for the eraser; the pen
    // type decides which one reaches the text. The last argument is the user_id.
    QCOMPARE(DrawMessage::trailChunk(points, phase, DrawMessage::PenType(penType), colour, 0.0035, 0.03, 7),
             expected);
}

void TestStrokeMessages::pageKeys_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("cached");
    // Only the two ppt rows below keep their page number. In the other modes the page given, here
    // 3, is dropped and page 0 used.
    QTest::newRow("board") << "board" << 3 << "board" << 0;
    QTest::newRow("no mode yet") << "" << 0 << "board" << 0;
    QTest::newRow("ppt") << "ppt" << 3 << "ppt:3" << 3;
    QTest::newRow("largeppt") << "largeppt" << 3 << "largeppt:3" << 3;
    QTest::newRow("largeboard") << "largeboard" << 3 << "largeboard" << 0;
}

void TestStrokeMessages::pageKeys()
{
    QFETCH(QString, mode);
    QFETCH(int, page);
    QFETCH(QString, key);
    QFETCH(int, cached);
    const BoardPageKey k = BoardPageKey::of(mode, page);
    QCOMPARE(k.key, key);
    QCOMPARE(k.page, cached);
    // The key a page is sent under names the page it is cached under.
    int back = -1;
    // Starting back at -1 shows that pageOfKey wrote the 0 expected for board keys and did not
    // just leave the variable alone.
    QVERIFY(BoardPageKey::pageOfKey(k.key, &back));
    QCOMPARE(back, cached);
}

void TestStrokeMessages::receivedKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("page");
    QTest::newRow("ppt:12") << "ppt:12" << true << 12;
    QTest::newRow("largeppt:2") << "largeppt:2" << true << 2;
    // A key with one colon still names a page when its number is unreadable: it falls back to 0
    // and logs a warning. A second colon, or ppt with no colon, names no page.
    QTest::newRow("ppt:x reads page 0") << "ppt:x" << true << 0;
    QTest::newRow("ppt:1:2 names none") << "ppt:1:2" << false << 0;
    QTest::newRow("ppt names none") << "ppt" << false << 0;
}

void TestStrokeMessages::receivedKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, named);
    QFETCH(int, page);
    // ignoreMessage also fails the test if the warning never comes, so the log line is required
    // here.
    if (key == QLatin1String("ppt:x"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ppt:x has no page number"));
    int got = 0;
    QCOMPARE(BoardPageKey::pageOfKey(key, &got), named);
    if (named)
        QCOMPARE(got, page);
}

void TestStrokeMessages::reading_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("item");
    QTest::addColumn<int>("colour");
    QTest::addColumn<Points>("points");
    QTest::addColumn<QString>("warning"); // expected log line, or none

    const QByteArray trail =
        R"({"domain":"draw","command":"trail","content":{"type":"pencil","color":%1,"trail":%2}})";
    auto t = [&](const char *colour, const char *points) {
        return QByteArray(trail).replace("%1", colour).replace("%2", points);
    };
    QTest::newRow("trail") << t("2", R"([{"x":0.1,"y":0.2}])") << true << 2 << Points{{0.1, 0.2}} << "";
    QTest::newRow("colour -1 drawn as 4") << t("-1", "[]") << true << 4 << Points{} << "colour -1 is not";
    QTest::newRow("colour 7 drawn as 4") << t("7", "[]") << true << 4 << Points{} << "colour 7 is not";
    // 2147483648 is one more than an int holds. The warning must show it in full, so it may not
    // wrap to a negative number on the way.
    QTest::newRow("colour 2^31 drawn as 4")
        << t("2147483648", "[]") << true << 4 << Points{} << "colour 2147483648";
    // Text where a number belongs reads as 0, a valid colour, so no warning is expected, unlike
    // for -1 and 7.
    QTest::newRow("colour as text reads 0") << t(R"("3")", "[]") << true << 0 << Points{} << "";
    // Only the unusable point goes, the rest of the trail is kept. The warning column is a regular
    // expression, hence the escaped parentheses.
    QTest::newRow("1e308 point dropped") << t("1", R"([{"x":1e308,"y":0.5},{"x":0.3,"y":0.4}])") << true << 1
                                         << Points{{0.3, 0.4}} << "1 point\\(s\\) with unusable";
    QTest::newRow("point that is no object reads (0,0)")
        << t("1", "[5]") << true << 1 << Points{{0, 0}} << "";
    // Polygon corners carry their coordinates as text, trail points as numbers. The wrong type
    // reads as 0 and the corner stays, whereas text that parses to nan drops it.
    QTest::newRow("polygon corners as numbers read (0,0)")
        << QByteArray(
               R"({"domain":"draw","command":"polygon","content":{"color":1,"trail":[{"x":0.5,"y":0.5}]}})")
        << true << 1 << Points{{0, 0}} << "";
    QTest::newRow("polygon \"nan\" corner dropped")
        << QByteArray(R"({"domain":"draw","command":"polygon","content":{"color":1,)"
                      R"("trail":[{"x":"nan","y":"0.5"},{"x":"0.5","y":"0.25"}]}})")
        << true << 1 << Points{{0.5, 0.25}} << "1 point";
    // An ellipse has no other points to fall back on, so one unusable number makes the whole
    // message no item. The same goes for the text below.
    QTest::newRow("ellipse \"inf\" width skipped")
        << QByteArray(R"({"domain":"draw","command":"ellipse","content":{"rectX":"0.1","rectY":"0.1",)"
                      R"("rectWidth":"inf","rectHeight":"0.2","angle":"0"}})")
        << false << 0 << Points{} << "ellipse with unusable";
    QTest::newRow("text at 1e308 skipped")
        << QByteArray(
               R"({"domain":"draw","command":"text","content":{"text":"a","x":1e308,"y":0,"fontsize":20}})")
        << false << 0 << Points{} << "text at an unusable";
    QTest::newRow("not draw") << QByteArray(R"({"domain":"pen","command":"trail"})") << false << 0 << Points{}
                              << "";
    QTest::newRow("undo is no item") << QByteArray(R"({"domain":"draw","command":"undo"})") << false << 0
                                     << Points{} << "";
}

void TestStrokeMessages::reading()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, item);
    QFETCH(int, colour);
    QFETCH(Points, points);
    QFETCH(QString, warning);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    const DrawMessage m = DrawMessage::parse(text);
    // json must be true in every row, also for skipped and foreign messages: it tells whether the
    // text parsed, isItem whether there is something to draw.
    QVERIFY(m.json);
    QCOMPARE(m.isItem(), item);
    if (item) {
        QCOMPARE(m.colour, colour);
        QCOMPARE(m.points, points);
    }
}

void TestStrokeMessages::storedShapes()
{
    // The hit test's numbers: polygon corners and ellipse bounds in hundredths.
    const Msg polygon = Msg::fromJson("T9", R"({"domain":"draw","command":"polygon","content":{"color":1,)"
                                            R"("trail":[{"x":"0.1","y":"0.2"},{"x":"0.305","y":"0.4"}]}})");
    QCOMPARE(polygon.kind(), int(Msg::Polygon));
    QCOMPARE(polygon.points(), (Points{{10, 20}, {30.5, 40}}));
    QCOMPARE(polygon.uid(), QStringLiteral("T9"));
    const Msg ellipse =
        Msg::fromJson("9", R"({"domain":"draw","command":"ellipse","content":{"rectX":"0.105",)"
                           R"("rectY":"0.2","rectWidth":"0.5","rectHeight":"0.259","angle":"0"}})");
    QCOMPARE(ellipse.kind(), int(Msg::Ellipse));
    // Ellipse bounds are cut to whole numbers, not rounded: 0.105 gives 10 and 0.259 gives 25.
    QCOMPARE(ellipse.rect(), QRect(10, 20, 50, 25));
    QCOMPARE(Msg::fromJson("9", "not json").kind(), int(Msg::NoShape));
    QCOMPARE(Msg::fromJson("9", "not json").json(), QStringLiteral("not json"));

    // Font sizes the painter cannot take are clamped.
    const QByteArray text =
        R"({"domain":"draw","command":"text","content":{"text":"a","x":0,"y":0,"fontsize":%1}})";
    // The range is 1 to 200: 0 and -5 are raised to 1, 1e9 is lowered to 200, and a size given as
    // text ends up as 1.
    const QVector<QPair<QByteArray, int>> sizes{{"24", 24}, {"0", 1}, {"-5", 1}, {"1e9", 200}, {"\"x\"", 1}};
    for (const auto &size : sizes) {
        if (size.first != "24")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("font size"));
        QCOMPARE(DrawMessage::parse(QByteArray(text).replace("%1", size.first)).fontSize, size.second);
    }
}

void TestStrokeMessages::acceptsWhatQtAccepts_data()
{
    // The board reads messages and pages with its own reader; a text counts as JSON exactly
    // when Qt's parser takes it.
    QTest::addColumn<QByteArray>("text");
    // With the object around them, 1023 arrays make 1024 levels; the row with one more bracket
    // makes 1025, so the two rows sit on either side of the limit.
    const QByteArray deep = QByteArray(1023, '[') + QByteArray(1023, ']');
    const QVector<QPair<const char *, QByteArray>> rows{
        {"all kinds", R"( {"a" : [ true , false , null, -1.5e3, "x\"\u00e9" ], "b":{}} )"},
        {"fraction without integer", R"({"a":.5})"},
        {"point without fraction", R"({"a":1.})"},
        {"minus alone", R"({"a":-})"},
        {"exponent without digits", R"({"a":1e})"},
        {"leading zero", R"({"a":01})"},
        {"plus sign", R"({"a":+1})"},
        {"too large", R"({"a":1e400})"},
        {"too small", R"({"a":1e-400})"},
        {"smallest denormal", R"({"a":4.9e-324})"},
        {"raw control character", QByteArray("{\"a\":\"\x01\"}")},
        {"unknown escape", R"({"a":"\x"})"},
        {"short unicode escape", R"({"a":"\u00"})"},
        {"lone surrogate escape", R"({"a":"\ud800"})"},
        {"overlong UTF-8", QByteArray("{\"a\":\"\xc0\x80\"}")},
        {"UTF-8 surrogate", QByteArray("{\"a\":\"\xed\xa0\x80\"}")},
        {"beyond U+10FFFF", QByteArray("{\"a\":\"\xf4\x90\x80\x80\"}")},
        {"byte-order mark", QByteArray("\xef\xbb\xbf{}")},
        {"garbage after", R"({"a":1} x)"},
        {"trailing comma", R"({"a":[1,]})"},
        {"comma alone", "{,}"},
        {"same name twice", R"({"a":1,"a":2})"},
        {"broken literal", R"({"a":tru})"},
        {"vertical tab", "{\"a\":1\x0b}"},
        {"array", R"([1,"x"])"},
        {"1024 deep", "{\"a\":" + deep + "}"},
        {"1025 deep", "{\"a\":[" + deep + "]}"},
        {"string alone", R"("x")"},
        {"empty", ""},
    };
    for (const auto &row : rows)
        QTest::newRow(row.first) << row.second;
}

void TestStrokeMessages::acceptsWhatQtAccepts()
{
    QFETCH(QByteArray, text);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    const bool ok = error.error == QJsonParseError::NoError;
    // Qt's parser gives the expected result, so the rows need none. A message must be an object
    // and a page an array, so each reader also refuses the other's valid text.
    QCOMPARE(DrawMessage::parse(text).json, ok && doc.isObject());
    QVector<QByteArray> elements;
    QCOMPARE(BoardPage::readPageText(text, &elements), ok && doc.isArray());
}

void TestStrokeMessages::pageElements()
{
    QVector<QByteArray> elements;
    QVERIFY(
        BoardPage::readPageText(R"(["a\n\t\/\x", "b\"c\u00e9\ud83d\ude00\ud800", 1, null, {}])", &elements));
    QCOMPARE(elements,
             (QVector<QByteArray>{"a\n\t/x", "b\"c\xc3\xa9\xf0\x9f\x98\x80\xef\xbf\xbd", "", "", ""}));
    // The vector still holds five entries from the call above, and "a" reads well before the text
    // breaks off; a failed read must leave neither.
    QVERIFY(!BoardPage::readPageText(R"(["a",])", &elements));
    QVERIFY(elements.isEmpty());
}

// The guiless main makes only a QCoreApplication, so nothing tested here may create a widget.
QTEST_GUILESS_MAIN(TestStrokeMessages)
#include "tst_strokemessages.moc"
