/*
 * Checks the binary message frame in both directions: SocketFrame's encoding and decoding, and
 * SocketFrameReader's cutting of a byte stream into frames. Small helpers build the expected bytes
 * by hand, and three sample frames are shared by the stream tests. Reader tests follow one cycle:
 * append bytes, call drain, compare the frames handed over and the bytes left in the buffer. Later
 * tests flatten frames into strings, so that a whole stream can be compared with the same frames
 * decoded one by one, and they also check how long frames may hold on to the reader's bytes.
 */
#include "app/SocketFrame.h"
#include "app/SocketFrameReader.h"

#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

// Spaces are dropped before conversion, so expected bytes can be grouped by field: "00 66" gives
// the two bytes 0x00 0x66.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Four bytes, most significant first: 33 becomes 00 00 00 21. The array can start uninitialized
// because qToBigEndian writes all four bytes.
QByteArray be32(qint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToBigEndian(v, b.data());
    return b;
}

QByteArray be16(qint16 v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToBigEndian(v, b.data());
    return b;
}

// The count is in UTF-8 bytes, not characters: "内容" is two characters but gets a count of 6. An
// empty text is just four zero bytes.
QByteArray text(const QByteArray &utf8)
{
    return be32(utf8.size()) + utf8;
}

// A frame assembled by hand, so that tests do not trust the encoder to check the decoder.
QByteArray rawFrame(qint16 type, const QByteArray &body, qint32 value = 0, qint32 count = 0,
                    const QByteArray &sender = "7")
{
    // Field order on the wire: type, random, room, sender, extra, value, entry count, then the
    // entries. The count is a parameter of its own and is not derived from the body, so a test can
    // declare a number of entries that the body does not hold.
    const QByteArray rest =
        be16(type) + be32(1234) + text("r") + text(sender) + text("") + be32(value) + be32(count) + body;
    // The length field does not count its own four bytes.
    return be32(rest.size()) + rest;
}

// Key, byte count, then the text: entry(1, "ok") takes 4 + 4 + 2 = 10 bytes.
QByteArray entry(qint32 key, const QByteArray &utf8)
{
    return be32(key) + text(utf8);
}

// The three samples differ in type, user, random and size, so a lost, repeated or swapped frame
// shows. Their sizes with the length field are 58, 68 and 36 bytes, 162 in all. The reassembly
// cuts are computed from these sizes, so texts may change without breaking the rows.
QByteArray frameA()
{
    return SocketFrame::encode(402, "room", "11", QString(), {{1, "{\"domain\":\"a\"}"}}, 1);
}
QByteArray frameB()
{
    return SocketFrame::encode(405, "room", "12", QString(), {{1, "board"}, {2, "n"}, {3, "[]"}}, 2);
}
QByteArray frameC()
{
    return SocketFrame::encode(501, "room", "13", QString(), {}, 3, 10098);
}

// Decodes a whole frame given with its length field.
SocketFrame decodeBody(const QByteArray &frame, int maxEntries = SocketFrame::AllEntries)
{
    // decode() expects the bytes after the length field, the same range that the reader passes to
    // its handler. The frame must therefore hold at least its four length bytes.
    return SocketFrame::decode(frame.constData() + 4, frame.size() - 4, maxEntries);
}

// Gathers what drain() hands over, decoding inside the callback. The handler captures this, so the
// object must stay alive and in place for as long as the handler is used.
struct Collected
{
    QVector<SocketFrame> frames;
    SocketFrameReader::FrameHandler handler()
    {
        return [this](const char *data, qsizetype size) { frames.append(SocketFrame::decode(data, size)); };
    }
};

} // namespace

// Qt Test runs the private slots as test functions, and a slot named like another plus "_data"
// supplies its rows. The names must match exactly, or the test runs without its rows and its
// QFETCH calls find no data.
class TestSocketFrame : public QObject
{
    Q_OBJECT

private slots:
    void heartbeatBytes();
    void loginBytes();
    void emptyTextIsZeroCount();
    void textEndsAtZeroByte();
    void roundTrip_data();
    void roundTrip();
    void typeTable();
    void hostileBodies_data();
    void hostileBodies();
    void clientReadsOnlyWhatItNeeds();

    void reassembly_data();
    void reassembly();
    void bytePerByte();
    void partialFourthStaysBuffered();
    void badLength_data();
    void badLength();
    void badLengthBeforeBody();

    void anyPieceSizeDecodesTheSame_data();
    void anyPieceSizeDecodesTheSame();
    void framesOutliveTheReadersBytes();
    void clientBatch_data();
    void clientBatch();
    void builtFrameEncodesLikeItsBody();
    void squeezedFrameLetsTheBatchGo();
};

// The fixed fields take 26 bytes: type 2, random 4, three text counts 12, value 4, entry count 4.
// The texts "r", "7" and "userb" add 1 + 1 + 5, giving 33, which is 0x21 in the length field.
void TestSocketFrame::heartbeatBytes()
{
    const QByteArray frame = SocketFrame::encode(102, "r", "7", "userb", {}, 0x01020304);
    QCOMPARE(frame.left(4), hex("00 00 00 21"));
    QCOMPARE(frame.size(), 4 + 33);
    QCOMPARE(frame.mid(4, 2), hex("00 66"));
    QCOMPARE(frame.mid(6, 4), hex("01 02 03 04"));
    QCOMPARE(frame.mid(10),
             hex("00 00 00 01 72  00 00 00 01 37  00 00 00 05 75 73 65 72 62  00 00 00 00  00 00 00 00"));
}

void TestSocketFrame::loginBytes()
{
    const QByteArray frame =
        SocketFrame::encode(101, "ch1", "7", QString(),
                            {{1, "7"}, {2, "3"}, {3, "Li"}, {4, QString()}, {5, "42"}, {6, "tok"}}, 0);
    // Entries are expected in ascending key order. Key 4 carries a null QString and must still be
    // present, as a key followed by a zero count.
    const QByteArray expected = be32(0) /* placeholder */ + hex("00 65") + be32(0) + text("ch1") + text("7") +
                                text("") + be32(0) + be32(6) + entry(1, "7") + entry(2, "3") +
                                entry(3, "Li") + entry(4, "") + entry(5, "42") + entry(6, "tok");
    // The body is compared without the length field, whose expected bytes are only zeros here; the
    // next check compares the length with the real body size.
    QCOMPARE(frame.mid(4), expected.mid(4));
    QCOMPARE(qFromBigEndian<qint32>(frame.constData()), expected.size() - 4);
}

void TestSocketFrame::emptyTextIsZeroCount()
{
    // A null QString must not become Qt's 0xFFFFFFFF marker.
    const QByteArray frame = SocketFrame::encode(105, QString(), QString(), QString(), {}, 0);
    // With all texts and the body empty, only the fixed fields remain, so this also pins MinLength
    // to what the encoder writes at the least.
    QCOMPARE(frame.size(), 4 + SocketFrame::MinLength);
    QVERIFY(!frame.contains(hex("ff ff ff ff")));
}

void TestSocketFrame::textEndsAtZeroByte()
{
    const QString withZero = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    // This text passes through encoder and decoder both, so it shows only the joint result; the
    // hand-built frame below tests the decoder alone.
    const QByteArray frame = SocketFrame::encode(302, "r", "7", QString(), {{1, withZero}}, 0);
    const SocketFrame f = decodeBody(frame);
    QCOMPARE(f.entryText(0), QStringLiteral("ab"));

    // A received text with a zero byte is cut there too.
    const SocketFrame g = decodeBody(rawFrame(402, entry(1, QByteArray("x\0y", 3)), 0, 1));
    QCOMPARE(g.entryText(0), QStringLiteral("x"));
}

void TestSocketFrame::roundTrip_data()
{
    // Column types must match the QFETCH types exactly, which is why the type is an int here and
    // is narrowed to qint16 only when encoding.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("room message") << 302 << QString() << 0 << QStringList{"{\"domain\":\"like\"}"};
    QTest::newRow("shared object") << 405 << QString() << 0 << QStringList{"board", "n", "[\"a\",\"b\"]"};
    QTest::newRow("unicode") << 406 << QString() << 0 << QStringList{"键", "内容 ✓", "1"};
    QTest::newRow("result") << 501 << QString() << 10098 << QStringList{};
    QTest::newRow("negative value") << 501 << QString() << -5 << QStringList{};
    QTest::newRow("heartbeat") << 102 << QStringLiteral("userb") << 0 << QStringList{};
}

void TestSocketFrame::roundTrip()
{
    QFETCH(int, type);
    QFETCH(QString, extra);
    QFETCH(int, value);
    QFETCH(QStringList, texts);

    // Keys run from 1 in list order. QMap iterates by ascending key, so entry i of the decoded
    // frame is texts.at(i) with key i + 1.
    QMap<qint32, QString> body;
    for (int i = 0; i < texts.size(); ++i)
        body.insert(i + 1, texts.at(i));
    const QByteArray bytes = SocketFrame::encode(qint16(type), "room-1", "77", extra, body, 99, value);
    const SocketFrame f = decodeBody(bytes);
    QCOMPARE(int(f.type), type);
    QCOMPARE(f.random, 99);
    QCOMPARE(f.roomId, QStringLiteral("room-1"));
    QCOMPARE(f.userId, QStringLiteral("77"));
    QCOMPARE(f.extra, extra);
    QCOMPARE(f.value, value);
    QCOMPARE(f.declaredCount, texts.size());
    QCOMPARE(f.entries.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(f.entryKey(i), i + 1);
        QCOMPARE(f.entryText(i), texts.at(i));
    }
    // Encoding the decoded frame again must give the same bytes, which also covers the length
    // field that decodeBody skips.
    QCOMPARE(f.encode(), bytes);
}

// These limits are what decode() receives as maxEntries when the client reads a frame. clientBatch
// depends on them for its expected texts, and on 999 staying unknown.
void TestSocketFrame::typeTable()
{
    QCOMPARE(SocketFrame::entriesReadByClient(402), 1);
    QCOMPARE(SocketFrame::entriesReadByClient(404), 1);
    QCOMPARE(SocketFrame::entriesReadByClient(405), 3);
    QCOMPARE(SocketFrame::entriesReadByClient(406), 3);
    QCOMPARE(SocketFrame::entriesReadByClient(501), 0);
    QVERIFY(SocketFrame::isKnownType(201));
    QVERIFY(!SocketFrame::isKnownType(999));
    QCOMPARE(QByteArray(SocketFrame::typeName(102)), QByteArray("Heartbeat"));
}

// Frames whose length is sound but whose inside lies: decoding never reads past the
// frame and the lying part reads as empty.
void TestSocketFrame::hostileBodies_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QStringList>("texts");

    // Rows built from head break off or lie inside the header, which rawFrame cannot do. Their
    // leading be32(0) only fills the length field, which hostileBodies cuts off before decoding.
    const QByteArray head = be16(402) + be32(0) + text("r");
    QTest::newRow("header count past the end")
        << be32(0) + head + be32(1000) + QByteArray(24, 'x') << QString() << QStringList{};
    // A negative count reads as an empty text and takes no bytes beyond the count itself, so the
    // fields after it stay aligned and "ok" is still found.
    QTest::newRow("negative header count")
        << be32(0) + head + be32(-1) + text("") + be32(0) + be32(1) + entry(1, "ok") << QString()
        << QStringList{"ok"};
    QTest::newRow("entry count past the end")
        << rawFrame(402, be32(1) + be32(500) + "abc", 0, 1) << QStringLiteral("7") << QStringList{""};
    // The same rule inside the body: entry 1 reads as empty and entry 2 is taken from directly
    // after the -7.
    QTest::newRow("negative entry count")
        << rawFrame(405, be32(1) + be32(-7) + entry(2, "n") + entry(3, "c"), 0, 3) << QStringLiteral("7")
        << QStringList{"", "n", "c"};
    QTest::newRow("2 GiB entry count")
        << rawFrame(402, be32(1) + be32(0x7fffffff) + "zz", 0, 1) << QStringLiteral("7") << QStringList{""};
    // Entry 2 has a key but no count. It is still listed, with empty text, and decoding stops
    // there: two entries, although three were declared.
    QTest::newRow("truncated entry: key only")
        << rawFrame(405, entry(1, "k") + be32(2), 0, 3) << QStringLiteral("7") << QStringList{"k", ""};
    QTest::newRow("truncated entry: half a key")
        << rawFrame(405, entry(1, "k") + hex("00 00"), 0, 3) << QStringLiteral("7") << QStringList{"k", ""};
    QTest::newRow("declared count larger than body")
        << rawFrame(402, QByteArray(), 0, 1000000) << QStringLiteral("7") << QStringList{};
    // The declared count does not decide alone what is read: -3 still yields the entry that is in
    // the body, while the row above yields none from an empty body.
    QTest::newRow("negative declared count")
        << rawFrame(402, entry(1, "m"), 0, -3) << QStringLiteral("7") << QStringList{"m"};
}

void TestSocketFrame::hostileBodies()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, sender);
    QFETCH(QStringList, texts);

    // Decode from an exact-size heap copy so that a read past the end shows under ASan.
    const QByteArray body = frame.mid(4);
    // The heap block ends exactly at the last body byte. Decoding from the QByteArray itself could
    // hide a short overrun, because that keeps a terminating zero after its data.
    QScopedArrayPointer<char> exact(new char[size_t(body.size())]);
    memcpy(exact.data(), body.constData(), size_t(body.size()));
    const SocketFrame f = SocketFrame::decode(exact.data(), body.size());
    QCOMPARE(f.userId, sender);
    QCOMPARE(f.entries.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(f.entryText(i), texts.at(i));
    QCOMPARE(f.entryText(texts.size()), QString()); // absent entries read as empty
}

void TestSocketFrame::clientReadsOnlyWhatItNeeds()
{
    const QByteArray frame = SocketFrame::encode(402, "r", "7", QString(), {{1, "first"}, {2, "second"}}, 0);
    // The frame carries two entries, but the limit for type 402 is 1, so the second must not
    // appear in the list.
    const SocketFrame f = decodeBody(frame, SocketFrame::entriesReadByClient(402));
    QCOMPARE(f.entries.size(), 1);
    QCOMPARE(f.entryText(0), QStringLiteral("first"));
}

// --- reassembly ------------------------------------------------------------------------

void TestSocketFrame::reassembly_data()
{
    QTest::addColumn<QList<int>>("cuts"); // positions in the stream of three frames A B C

    // With the present samples a is 58 and b is 68, so the "inside every frame" row cuts at 29, 92
    // and 133.
    const int a = frameA().size();
    const int b = frameB().size();
    const int total = a + b + frameC().size();
    QTest::newRow("one batch") << QList<int>{};
    QTest::newRow("inside the first length") << QList<int>{2};
    QTest::newRow("right after the first length") << QList<int>{4};
    QTest::newRow("only the last byte missing") << QList<int>{a - 1};
    QTest::newRow("one byte of the next length") << QList<int>{a + 1};
    QTest::newRow("two bytes of the next length") << QList<int>{a + 2};
    QTest::newRow("three bytes of the next length") << QList<int>{a + 3};
    QTest::newRow("frame boundaries") << QList<int>{a, a + b};
    QTest::newRow("inside every frame") << QList<int>{a / 2, a + b / 2, a + b + 7};
    QTest::newRow("last byte alone") << QList<int>{total - 1};
}

void TestSocketFrame::reassembly()
{
    QFETCH(QList<int>, cuts);

    const QByteArray stream = frameA() + frameB() + frameC();
    // The end of the stream is the final cut, so each row delivers all bytes; for "one batch" it
    // is the only cut.
    cuts.append(stream.size());
    SocketFrameReader reader;
    Collected got;
    int from = 0;
    for (int cut : qAsConst(cuts)) {
        const int before = got.frames.size();
        reader.append(stream.mid(from, cut - from));
        QVERIFY(reader.drain(got.handler()));
        // A frame is handed over exactly when its last byte has arrived.
        int complete = 0;
        // Counts the frames that end at or before the cut. For cuts 29, 92, 133 and 162 against
        // frame ends 58, 126 and 162 the totals are 0, 1, 2 and 3. Handing over a frame early
        // fails here just as holding one back does.
        for (int end : {frameA().size(), frameA().size() + frameB().size(), stream.size()})
            complete += end <= cut ? 1 : 0;
        QCOMPARE(got.frames.size(), complete);
        QVERIFY(got.frames.size() >= before);
        from = cut;
    }
    QCOMPARE(got.frames.size(), 3);
    QCOMPARE(int(got.frames.at(0).type), 402);
    QCOMPARE(got.frames.at(1).entryText(0), QStringLiteral("board"));
    QCOMPARE(got.frames.at(2).value, 10098);
    QCOMPARE(reader.bufferedBytes(), 0);
}

void TestSocketFrame::bytePerByte()
{
    const QByteArray stream = frameA() + frameB() + frameC();
    SocketFrameReader reader;
    Collected got;
    for (char c : stream) {
        // The pointer is to the loop variable, which changes on the next pass, so the frames come
        // out right only because append() keeps its own copy.
        reader.append(&c, 1);
        QVERIFY(reader.drain(got.handler()));
    }
    QCOMPARE(got.frames.size(), 3);
    QCOMPARE(got.frames.at(0).entryText(0), QStringLiteral("{\"domain\":\"a\"}"));
}

void TestSocketFrame::partialFourthStaysBuffered()
{
    const QByteArray fourth = frameB();
    SocketFrameReader reader;
    Collected got;
    // Ten bytes cover the fourth frame's length, type and random fields. The length is therefore
    // already readable, yet all ten bytes must stay buffered, the length field included, until the
    // rest arrives.
    reader.append(frameA() + frameB() + frameC() + fourth.left(10));
    QVERIFY(reader.drain(got.handler()));
    QCOMPARE(got.frames.size(), 3);
    QCOMPARE(int(got.frames.at(0).type), 402);
    QCOMPARE(int(got.frames.at(1).type), 405);
    QCOMPARE(int(got.frames.at(2).type), 501);
    QCOMPARE(reader.bufferedBytes(), 10);

    reader.append(fourth.mid(10));
    QVERIFY(reader.drain(got.handler()));
    QCOMPARE(got.frames.size(), 4);
    QCOMPARE(got.frames.at(3).entryText(2), QStringLiteral("[]"));
    QCOMPARE(reader.bufferedBytes(), 0);
}

// Lengths from MinLength to MaxLength are accepted, both ends included. The rows sit on each limit
// and one step outside it, with the extremes of a signed 32-bit value added.
void TestSocketFrame::badLength_data()
{
    QTest::addColumn<qint32>("length");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("negative") << qint32(-1) << false;
    QTest::newRow("most negative") << qint32(INT_MIN) << false;
    QTest::newRow("zero") << qint32(0) << false;
    QTest::newRow("5") << qint32(5) << false;
    QTest::newRow("one below the smallest frame") << qint32(SocketFrame::MinLength - 1) << false;
    QTest::newRow("smallest frame") << qint32(SocketFrame::MinLength) << true;
    QTest::newRow("cap") << qint32(SocketFrame::MaxLength) << true;
    QTest::newRow("one above the cap") << qint32(SocketFrame::MaxLength + 1) << false;
    QTest::newRow("2 GiB") << qint32(0x7fffffff) << false;
}

void TestSocketFrame::badLength()
{
    QFETCH(qint32, length);
    QFETCH(bool, accepted);

    SocketFrameReader reader;
    Collected got;
    // Only the MinLength row gets its complete body, so only there does a second frame come out.
    // The cap row gets 40 bytes: its length is accepted, drain() returns true and the frame simply
    // stays pending.
    const bool whole = length == SocketFrame::MinLength;
    reader.append(frameA() + be32(length) + QByteArray(whole ? length : 40, '\0'));
    QCOMPARE(reader.drain(got.handler()), accepted);
    QCOMPARE(got.frames.size(), whole ? 2 : 1); // frames before a bad length still count
    if (!accepted) {
        // After a refusal the reader reports the offending length and has dropped its buffer,
        // including the bytes that followed the length.
        QCOMPARE(reader.badLength(), length);
        QCOMPARE(reader.bufferedBytes(), 0);
    }
}

void TestSocketFrame::badLengthBeforeBody()
{
    // Refused as soon as the four length bytes are in, not after buffering a body.
    SocketFrameReader reader;
    Collected got;
    // Half a length field is no error yet: drain() returns true and waits. The next two bytes
    // complete 0x7fffffff, which is above the cap.
    reader.append(hex("7f ff"));
    QVERIFY(reader.drain(got.handler()));
    reader.append(hex("ff ff"));
    QVERIFY(!reader.drain(got.handler()));
    QCOMPARE(reader.bufferedBytes(), 0);
}

// A stream of varied frames: texts of every length class, unicode, an entry past what
// the client reads, a frame with no entries and hostile ones that read as empty.
QByteArray mixedStream(QVector<QByteArray> *frames)
{
    frames->clear();
    frames->append(frameA());
    frames->append(frameB());
    frames->append(frameC());
    // The 3000-byte text makes this frame span at least three of the 1500-byte pieces, so it has
    // to be put together from several appends.
    frames->append(SocketFrame::encode(406, "房间", "8", QString(),
                                       {{1, "board"}, {2, QString(3000, 'x')}, {3, "n"}}, 9));
    frames->append(SocketFrame::encode(402, "room", "9", "userb", {{1, "键 ✓"}, {2, "not read"}}, 4));
    frames->append(rawFrame(405, entry(1, "k") + be32(2), 0, 3));
    // Keys 11 and 12 differ from the entry positions, so a decoder that numbered entries instead
    // of reading their keys would be noticed.
    frames->append(rawFrame(404, entry(11, R"({"id":"1","name":"A"})") + entry(12, "left"), 0, 2, "12345"));
    QByteArray stream;
    for (const QByteArray &f : qAsConst(*frames))
        stream += f;
    return stream;
}

// One line per frame, so a failed list comparison shows the differing field. frameB gives
// "405|2|room|12||0|3|1=board|2=n|3=[]"; the empty part is the extra text.
QString describe(const SocketFrame &f)
{
    QStringList parts{QString::number(f.type),  QString::number(f.random),       f.roomId, f.userId, f.extra,
                      QString::number(f.value), QString::number(f.declaredCount)};
    for (int i = 0; i < f.entries.size(); ++i)
        parts << QString::number(f.entryKey(i)) + QLatin1Char('=') + f.entryText(i);
    return parts.join(QLatin1Char('|'));
}

void TestSocketFrame::anyPieceSizeDecodesTheSame_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("maxEntries");
    // A piece size of 0 stands for the whole stream in one append. Every size runs with all
    // entries and with only the first, giving 14 rows.
    for (int piece : {1, 2, 3, 5, 64, 1500, 0})
        for (int entries : {SocketFrame::AllEntries, 1}) {
            const QString name =
                piece ? QStringLiteral("%1-byte pieces").arg(piece) : QStringLiteral("one batch");
            QTest::newRow(qPrintable(name + (entries == 1 ? QStringLiteral(", first entry") : QString())))
                << piece << entries;
        }
}

// Frames cut from the stream in any piece size read exactly as each frame decoded on its own.
void TestSocketFrame::anyPieceSizeDecodesTheSame()
{
    QFETCH(int, piece);
    QFETCH(int, maxEntries);
    QVector<QByteArray> frames;
    const QByteArray stream = mixedStream(&frames);
    QStringList expected;
    // The reference decodes each frame alone with the same entry limit, so the reader is the only
    // difference between the two lists.
    for (const QByteArray &f : qAsConst(frames))
        expected << describe(decodeBody(f, maxEntries));

    SocketFrameReader reader;
    QVector<SocketFrame> got;
    const auto handler = [&](const char *data, qsizetype size) {
        got.append(SocketFrame::decode(data, size, maxEntries));
    };
    if (piece == 0) {
        reader.append(stream);
        QVERIFY(reader.drain(handler));
    } else {
        for (int at = 0; at < stream.size(); at += piece) {
            // The last piece is usually shorter; without qMin the append would read past the end
            // of the stream.
            reader.append(stream.constData() + at, qMin(piece, stream.size() - at));
            QVERIFY(reader.drain(handler));
        }
    }
    QStringList seen;
    for (const SocketFrame &f : qAsConst(got))
        seen << describe(f);
    QCOMPARE(seen, expected);
    QCOMPARE(reader.bufferedBytes(), 0);
}

// Frames share the bytes the reader cut them from; whatever the reader does next (take
// more bytes, move a partial frame, clear, go away) they keep reading the same texts.
void TestSocketFrame::framesOutliveTheReadersBytes()
{
    QVector<QByteArray> frames;
    const QByteArray stream = mixedStream(&frames);
    QStringList expected;
    for (const QByteArray &f : qAsConst(frames))
        expected << describe(decodeBody(f));

    // Declared outside the reader's scope on purpose: the frames are described only after the
    // reader has been destroyed.
    QVector<SocketFrame> got;
    const auto handler = [&](const char *data, qsizetype size) {
        got.append(SocketFrame::decode(data, size));
    };
    {
        auto reader = std::make_unique<SocketFrameReader>();
        // All but the last frame, and half of it: the partial frame moves to a new buffer.
        const int cut = stream.size() - frames.last().size() / 2;
        QByteArray first = stream.left(cut);
        reader->append(first);
        first = QByteArray(); // the reader's copy of the socket's batch is now the only one
        QVERIFY(reader->drain(handler));
        QCOMPARE(got.size(), frames.size() - 1);
        reader->append(stream.mid(cut));
        QVERIFY(reader->drain(handler));
        // Seven bytes leave a partial frame in the buffer, so clear() has something to discard
        // while the earlier frames are still held.
        reader->append(frameA().left(7));
        QVERIFY(reader->drain(handler));
        reader->clear();
    }
    QStringList seen;
    for (const SocketFrame &f : qAsConst(got))
        seen << describe(f);
    QCOMPARE(seen, expected);
    // A frame decoded from its own bytes reads the same after they are gone.
    QByteArray own = frameB();
    const SocketFrame alone = decodeBody(own);
    // Overwriting the bytes, instead of freeing them, makes a frame that still pointed at them
    // read zeros for certain, where freed memory might by chance still hold the old text.
    own.fill('\0');
    QCOMPARE(alone.entryText(2), QStringLiteral("[]"));
}

void TestSocketFrame::clientBatch_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("badTail");
    QTest::newRow("one batch") << 0 << 1 << false;
    QTest::newRow("1500-byte pieces") << 1500 << 1 << false;
    QTest::newRow("one large batch, counted first") << 0 << 200 << false;
    QTest::newRow("large batch in 64 KiB pieces") << 65536 << 200 << false;
    QTest::newRow("bad length after the frames") << 0 << 1 << true;
    QTest::newRow("large batch, bad length after the frames") << 0 << 200 << true;
}

// The connection's batches: every frame of a known type decoded with the entries the client
// reads, unknown types dropped, a batch's list holding only that batch's frames, and the
// frames before a bad length kept.
void TestSocketFrame::clientBatch()
{
    QFETCH(int, piece);
    QFETCH(int, copies);
    QFETCH(bool, badTail);
    QVector<QByteArray> frames;
    // The frame of type 999 is added to the stream but not to frames, so it has no expected line,
    // and any trace of it in the result fails the comparison.
    const QByteArray one = mixedStream(&frames) + rawFrame(999, entry(1, "unknown"), 0, 1);
    QStringList expected;
    for (const QByteArray &f : qAsConst(frames)) {
        // The type is the first field after the four length bytes, and it selects how many entries
        // the client would read.
        const qint16 type = qFromBigEndian<qint16>(f.constData() + 4);
        expected << describe(decodeBody(f, SocketFrame::entriesReadByClient(type)));
    }
    QByteArray stream;
    QStringList all;
    for (int i = 0; i < copies; ++i) {
        stream += one;
        all += expected;
        // Each call expects one message, and Qt Test fails the test if it never comes. With 200
        // copies the drop must therefore be logged 200 times, once for each unknown frame.
        QTest::ignoreMessage(QtDebugMsg, "message frame of unknown type 999 dropped");
    }
    // A length of 3 is below MinLength, so the reader refuses it after the good frames have been
    // cut.
    if (badTail)
        stream += be32(3) + QByteArray(40, 'x');
    // Keeps the large rows large: the 3000-byte text alone gives 600,000 bytes over 200 copies,
    // above the 262,144 required here. Shortening the sample texts would trip this check instead
    // of quietly weakening those rows.
    QVERIFY(copies < 2 || stream.size() > 256 * 1024);

    SocketFrameReader reader;
    // If drainFrames() added to the list instead of replacing its content, this old frame would
    // turn up first in seen, and frames from earlier pieces would be repeated.
    QVector<SocketFrame> batch{decodeBody(frameC())}; // a list from an earlier batch
    QStringList seen;
    bool ok = true;
    // The batch is read even when drainFrames() returns false, since the frames before a bad
    // length must still be in it.
    const auto take = [&] {
        ok = reader.drainFrames(&batch);
        for (const SocketFrame &f : qAsConst(batch))
            seen << describe(f);
    };
    if (piece == 0) {
        reader.append(stream);
        take();
    } else {
        for (int at = 0; at < stream.size() && ok; at += piece) {
            reader.append(stream.constData() + at, qMin(piece, stream.size() - at));
            take();
        }
    }
    QCOMPARE(ok, !badTail);
    QCOMPARE(seen, all);
    QCOMPARE(reader.bufferedBytes(), 0);
}

void TestSocketFrame::builtFrameEncodesLikeItsBody()
{
    // Random, extra and value are left unset, so the comparison with encode(..., 0) below also
    // requires that a new frame starts with them zero or empty.
    SocketFrame built;
    built.type = 405;
    built.roomId = QStringLiteral("r");
    built.userId = QStringLiteral("7");
    built.addEntry(1, QStringLiteral("board"));
    built.addEntry(2, QStringLiteral("n"));
    built.addEntry(3, QStringLiteral("内容"));
    QCOMPARE(built.entries.size(), 3);
    QCOMPARE(built.entryText(2), QStringLiteral("内容"));
    QCOMPARE(built.encode(),
             SocketFrame::encode(405, "r", "7", QString(), {{1, "board"}, {2, "n"}, {3, "内容"}}, 0));

    // Entries added to a frame that shares a reader's bytes go to a copy of its own.
    SocketFrameReader reader;
    reader.append(frameA() + frameB());
    QVector<SocketFrame> got;
    QVERIFY(
        reader.drain([&](const char *data, qsizetype size) { got.append(SocketFrame::decode(data, size)); }));
    // In the reader's bytes, frameA's entries are followed directly by frameB. Adding in place
    // would write over the neighbour, which is why got[1] is checked as well.
    got[0].addEntry(2, QStringLiteral("more"));
    QCOMPARE(got[0].entryText(0), QStringLiteral("{\"domain\":\"a\"}"));
    QCOMPARE(got[0].entryText(1), QStringLiteral("more"));
    QCOMPARE(got[1].entryText(0), QStringLiteral("board"));
}

// A frame kept for long (the local service's record) keeps only its own bytes, not the batch it
// was cut from: a short frame read in one batch with a megabyte-long one holds a few dozen bytes.
void TestSocketFrame::squeezedFrameLetsTheBatchGo()
{
    const QByteArray big = SocketFrame::encode(302, "r", "7", QString(), {{1, QString(1024 * 1024, 'x')}}, 0);
    SocketFrameReader reader;
    reader.append(big + frameB());
    QVector<SocketFrame> got;
    QVERIFY(
        reader.drain([&](const char *data, qsizetype size) { got.append(SocketFrame::decode(data, size)); }));
    // The reader and the list both let go of the batch before squeeze() is checked, so kept is the
    // last of them to hold its bytes.
    reader.clear();
    QCOMPARE(got.size(), 2);
    SocketFrame kept = got.at(1);
    got.clear();
    // The batch is big plus the 68 bytes of frameB, so a frame that shares it reports more than
    // big.size(). This shows that there is something for squeeze() to release.
    QVERIFY(kept.heldBytes() > big.size()); // shares the batch
    kept.squeeze();
    // frameB's entries ("board", "n", "[]") with their keys and lengths, and its header texts.
    QVERIFY2(kept.heldBytes() < 100, qPrintable(QString::number(kept.heldBytes())));
    QCOMPARE(kept.entryText(0), QStringLiteral("board"));
    QCOMPARE(kept.entryText(2), QStringLiteral("[]"));
}

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSocketFrame)
#include "tst_socketframe.moc"
