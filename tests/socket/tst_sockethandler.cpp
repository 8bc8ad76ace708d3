/*
 * Tests the socket client over real local TCP connections, with a message server in the same
 * process at the other end. A rig joins server, handler, signal spies and a recorder that turns
 * signals into text lines; a test sends raw bytes or calls the handler, runs the event loop until
 * a condition holds, then compares lines, counts and received frames. A sentinel frame sent last
 * marks the point by which everything before it has been handled, so the absence of a signal can
 * be checked. Other tests close, refuse or restore connections and follow the reconnect timer.
 */
#include "app/SocketHandler.h"
#include "tests/TestWait.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/MessageSession.h"

#include <QtEndian>
#include <QtTest>

namespace {

constexpr int Wait = TestWait; // generous: only a broken handler ever waits this long

QByteArray be32(qint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToBigEndian(v, b.data());
    return b;
}

// Builds a frame as the server would send it, for the room the rig joins. The sender "55" comes
// back as an argument of sigReceiveMessage and sigUpdateShareContent, hence the |55| in expected
// lines; value carries the result code of a 501 frame.
QByteArray frame(SocketMsgType type, const QMap<qint32, QString> &body, const QString &from = "55",
                 qint32 value = 0)
{
    return SocketFrame::encode(qint16(type), "room-9", from, QString(), body, 0, value);
}

// No other frame here has the sender "end", so its recorded line cannot be mistaken. TCP keeps the
// byte order: once that line appears, the frames sent before it on the same connection have been
// dealt with.
QByteArray sentinel()
{
    return frame(SocketMsgType::RoomMessage, {{1, "sentinel"}}, "end");
}

// Every signal of the handler as one line "name|arg|arg...", in emission order.
class Recorder : public QObject
{
public:
    // sigLoginSuccess, sigRelogin and sigResultCode are not connected here and add no line; tests
    // count them with QSignalSpy. Qt calls slots in connection order, so a line is written before
    // a listener that a test connects later runs.
    explicit Recorder(SocketHandler *h)
    {
        auto add = [this](const QStringList &parts) { lines.append(parts.join(QLatin1Char('|'))); };
        connect(h, &SocketHandler::sigCreatConf, this, [add] { add({"sigCreatConf"}); });
        connect(h, &SocketHandler::sigDeleteConf, this, [add] { add({"sigDeleteConf"}); });
        connect(h, &SocketHandler::sigMultispotLogin, this, [add] { add({"sigMultispotLogin"}); });
        connect(h, &SocketHandler::sigUserJoin, this,
                [add](const QString &a, const QString &b, const QString &c, const QString &d) {
                    add({"sigUserJoin", a, b, c, d});
                });
        connect(h, &SocketHandler::sigUserOffline, this, [add](const QString &a) {
            add({"sigUserOffline", a});
        });
        connect(h, &SocketHandler::sigRoomMember, this, [add](const QString &a) {
            add({"sigRoomMember", a});
        });
        connect(h, &SocketHandler::sigReceiveMessage, this, [add](const QString &a, const QString &b) {
            add({"sigReceiveMessage", a, b});
        });
        connect(h, &SocketHandler::sigGetShareContent, this,
                [add](const QString &a, const QString &b, const QString &c) {
                    add({"sigGetShareContent", a, b, c});
                });
        connect(h, &SocketHandler::sigUpdateShareContent, this,
                [add](const QString &a, const QString &b, const QString &c, const QString &d) {
                    add({"sigUpdateShareContent", a, b, c, d});
                });
    }
    bool sawSentinel() const { return lines.contains(QStringLiteral("sigReceiveMessage|end|sentinel")); }
    // Call this only once sawSentinel() holds: without the sentinel indexOf gives -1, and mid(0,
    // -1) returns the whole list.
    QStringList beforeSentinel() const
    {
        return lines.mid(0, lines.indexOf(QStringLiteral("sigReceiveMessage|end|sentinel")));
    }
    QStringList lines;
};

// A handler connected to a message server of its own on 127.0.0.1.
struct Rig
{
    // The order of these members matters. The recorder and the spies take the address of handler,
    // so it must be constructed before them; destruction runs in reverse, so they go before the
    // handler, and the handler before the server.
    MessageServer server;
    SocketHandler handler;
    Recorder recorder{&handler};
    QSignalSpy login{&handler, &SocketHandler::sigLoginSuccess};
    QSignalSpy relogin{&handler, &SocketHandler::sigRelogin};
    quint16 port = 0;

    // Returns false if the server cannot listen or the connection does not stand within Wait. The
    // default heartbeat of a minute keeps beats out of tests that are not about them.
    bool start(int heartbeatMs = 60000, int reconnectMs = 200)
    {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        port = server.port();
        handler.setIntervals(heartbeatMs, reconnectMs);
        handler.setIdentity("room-9", "7");
        handler.connectToServer("127.0.0.1", QString::number(port));
        // Client and server learn of the connection in separate events. With the login signal
        // alone, sessionIds() could still be empty and send() would address session -1.
        return QTest::qWaitFor([this] { return login.count() == 1 && !server.sessionIds().isEmpty(); }, Wait);
    }
    int session() const { return server.sessionIds().isEmpty() ? -1 : server.sessionIds().last(); }
    void send(const QByteArray &bytes) { server.sendRaw(session(), bytes); }
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the test of
// the same name, which then runs once per row.
class TestSocketHandler : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void sendOperations_data();
    void sendOperations();
    void nothingSentWhileNotConnected();
    void heartbeatAfterRoomCreated();
    void incomingFrames_data();
    void incomingFrames();
    void resultCodeOverwritten();
    void splitDelivery_data();
    void splitDelivery();
    void hostileLengthDropsAndReconnects_data();
    void hostileLengthDropsAndReconnects();
    void remoteCloseReconnectsUntilBack();
    void closeConnectionThenServerClose();
    void roomDeletedThenServerClose();
    void multispotLoginEndsReconnection();
    void bufferEmptiedOnNewConnection();
    void framesThatArriveWhileAListenerWaits_data();
    void framesThatArriveWhileAListenerWaits();
    void firstConnectThatFailsIsRetried();
    void resultCodeClearedForTheNextClass();
    void burstHandledInSlices_data();
    void burstHandledInSlices();
};

// A handler that has never connected reports -1 as its result code, which keeps "none yet" apart
// from the 0 that a 501 frame can carry.
void TestSocketHandler::defaults()
{
    SocketHandler h;
    QCOMPARE(h.heartbeatInterval(), 10000);
    QCOMPARE(h.reconnectInterval(), 10000);
    QCOMPARE(h.lastResultCode(), -1);
    QVERIFY(!h.isConnectedFlag());
    QVERIFY(!h.isHeartbeatActive());
    QVERIFY(!h.isReconnectActive());
    QCOMPARE(SocketHandler::instance(), SocketHandler::instance());
}

// op picks the call in the switch of sendOperations(), type is the number of the frame the server
// must receive, and texts are its entries in order. An empty list means a frame without entries.
void TestSocketHandler::sendOperations_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("login") << 0 << 101 << QString() << QStringList{"7", "3", "Li Lei", "", "42", "tok"};
    QTest::newRow("leave room") << 1 << 105 << QString() << QStringList{};
    // Only the second argument of sendRoomMessage() goes into the frame; the first, "not sent" in
    // the test, must not turn up in an entry.
    QTest::newRow("room message") << 2 << 302 << QString() << QStringList{"{\"domain\":\"like\"}"};
    QTest::newRow("client ready") << 3 << 304 << QString() << QStringList{};
    QTest::newRow("get shared object") << 4 << 305 << QString() << QStringList{"classroominfo", "1"};
    // The outgoing order is key, kind, content, with ShareKind::List written as "n". The incoming
    // 406 has content before kind, so the two orders must not be mixed up.
    QTest::newRow("update shared object: kind before content")
        << 5 << 306 << QString() << QStringList{"ppt:3", "n", "{\"domain\":\"draw\"}", "upd"};
    // In this row and the next two the content comes before "n", unlike the row above. The number
    // passed to the call ends up as text in the last entry, 4 as "4", and 0 is sent as "0" rather
    // than left out.
    QTest::newRow("star element") << 6 << 306 << QString()
                                  << QStringList{"starcount", "{\"42\":3}", "n", "upd.index", "4"};
    QTest::newRow("like element") << 7 << 306 << QString()
                                  << QStringList{"likecount", "{\"42\":1}", "n", "upd.index", "0"};
    QTest::newRow("score element") << 8 << 306 << QString()
                                   << QStringList{"scorecount", "{\"42\":90}", "n", "upd.index", "12"};
    QTest::newRow("heartbeat") << 9 << 102 << QStringLiteral("userb") << QStringList{};
}

void TestSocketHandler::sendOperations()
{
    QFETCH(int, op);
    QFETCH(int, type);
    QFETCH(QString, extra);
    QFETCH(QStringList, texts);

    Rig rig;
    QVERIFY(rig.start());
    SocketHandler &h = rig.handler;
    switch (op) {
    case 0:
        h.sendLogin("7", "3", "Li Lei", "", "42", "tok");
        break;
    case 1:
        h.sendLeaveRoom();
        break;
    case 2:
        h.sendRoomMessage("not sent", "{\"domain\":\"like\"}", QString());
        break;
    case 3:
        h.sendClientReady();
        break;
    case 4:
        h.getShareContent("classroominfo", "1");
        break;
    case 5:
        h.updateShareContent("ppt:3", ShareKind::List, "{\"domain\":\"draw\"}");
        break;
    case 6:
        h.updateShareContentBigStar(4, "{\"42\":3}");
        break;
    case 7:
        h.updateShareContentLike(0, "{\"42\":1}");
        break;
    case 8:
        h.updateShareContentScorecount(12, "{\"42\":90}");
        break;
    case 9:
        h.sendHeartbeatFrame(102);
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!rig.server.receivedOfType(SocketMsgType(type)).isEmpty(), Wait);
    const SocketFrame f = rig.server.receivedOfType(SocketMsgType(type)).first();
    QCOMPARE(f.roomId, QStringLiteral("room-9"));
    QCOMPARE(f.userId, QStringLiteral("7"));
    QCOMPARE(f.extra, extra);
    QCOMPARE(f.value, 0);
    // There is no fixed value to compare with, so only the range is checked.
    QVERIFY(f.random >= 0 && f.random <= 32767);
    // declaredCount is what the frame claims, entries is what was parsed from it, and both must
    // match the table. Keys start at 1 while i starts at 0: the login's "tok" at i = 5 has key 6.
    QCOMPARE(f.declaredCount, texts.size());
    QCOMPARE(f.entries.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(f.entryKey(i), i + 1);
        QCOMPARE(f.entryText(i), texts.at(i));
    }
}

// Sends three messages: before any connect, while the connect is under way (the event loop has not
// run yet), and after login. Only the third may arrive. An earlier one that was kept and sent
// later would come ahead of it, and first() would return the wrong text.
void TestSocketHandler::nothingSentWhileNotConnected()
{
    MessageServer server;
    QVERIFY(server.listen());
    SocketHandler h;
    h.sendRoomMessage(QString(), "before connecting", QString());
    QSignalSpy login(&h, &SocketHandler::sigLoginSuccess);
    h.connectToServer("127.0.0.1", QString::number(server.port()));
    h.sendRoomMessage(QString(), "while connecting", QString());
    QTRY_COMPARE_WITH_TIMEOUT(login.count(), 1, Wait);
    h.sendRoomMessage(QString(), "connected", QString());
    QTRY_COMPARE_WITH_TIMEOUT(server.receivedOfType(SocketMsgType::SendRoomMessage).size(), 1, Wait);
    QCOMPARE(server.receivedOfType(SocketMsgType::SendRoomMessage).first().entryText(0),
             QStringLiteral("connected"));
}

void TestSocketHandler::heartbeatAfterRoomCreated()
{
    Rig rig;
    QVERIFY(rig.start(50, 60000));
    // Being connected does not start the heartbeat, the 201 frame does. This check therefore has
    // to come before sendLogin(), which brings the 201 about.
    QVERIFY(!rig.handler.isHeartbeatActive());
    rig.handler.sendLogin("7", "3", "Li", "", "42", "tok"); // the server answers with 201
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.lines.contains("sigCreatConf"), Wait);
    QVERIFY(rig.handler.isHeartbeatActive());
    QTRY_VERIFY_WITH_TIMEOUT(rig.server.receivedOfType(SocketMsgType::Heartbeat).size() >= 2, Wait);
    const SocketFrame beat = rig.server.receivedOfType(SocketMsgType::Heartbeat).first();
    QCOMPARE(beat.extra, QStringLiteral("userb"));
    QVERIFY(beat.entries.isEmpty());
}

void TestSocketHandler::incomingFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    using T = SocketMsgType;
    QTest::newRow("201") << frame(T::RoomCreated, {}) << QStringList{"sigCreatConf"};
    QTest::newRow("205") << frame(T::RoomDeleted, {}) << QStringList{"sigDeleteConf"};
    QTest::newRow("402 passes only the first entry")
        << frame(T::RoomMessage, {{1, "first"}, {2, "second"}}) << QStringList{"sigReceiveMessage|55|first"};
    // In a 404 frame the key of the entry selects the event: 11 is a join, 12 a leave, 1 the
    // member list, and a key such as 5 gives no signal. Only the first role is passed on, so
    // ["STUDENT","X"] yields STUDENT.
    QTest::newRow("404 joined")
        << frame(T::MemberEvent, {{11, R"({"id":"3","name":"Ann","agoraId":"303","role":["STUDENT","X"]})"}})
        << QStringList{"sigUserJoin|3|Ann|303|STUDENT"};
    QTest::newRow("404 joined, numbers as text")
        << frame(T::MemberEvent, {{11, R"({"id":3,"name":"Ann","agoraId":303,"role":["TEACHER"]})"}})
        << QStringList{"sigUserJoin|3|Ann|303|TEACHER"};
    // A join without name, without id or not in JSON is dropped: no signal, and the connection
    // stays.
    QTest::newRow("404 joined without name")
        << frame(T::MemberEvent, {{11, R"({"id":"3","agoraId":"303"})"}}) << QStringList{};
    QTest::newRow("404 joined without id")
        << frame(T::MemberEvent, {{11, R"({"name":"Ann"})"}}) << QStringList{};
    QTest::newRow("404 joined, not JSON") << frame(T::MemberEvent, {{11, "Ann"}}) << QStringList{};
    QTest::newRow("404 left") << frame(T::MemberEvent, {{12, "T900"}}) << QStringList{"sigUserOffline|T900"};
    QTest::newRow("404 member list") << frame(T::MemberEvent, {{1, R"([{"id":"3"}])"}})
                                     << QStringList{R"(sigRoomMember|[{"id":"3"}])"};
    QTest::newRow("404 other key") << frame(T::MemberEvent, {{5, "x"}}) << QStringList{};
    QTest::newRow("405") << frame(T::ShareContent, {{1, "board"}, {2, "n"}, {3, R"(["x"])"}})
                         << QStringList{R"(sigGetShareContent|board|n|["x"])"};
    // The entries arrive as key, content, kind, but the signal gives sender, key, kind, content,
    // so {c} moves from the second entry to the last argument.
    QTest::newRow("406 content before kind")
        << frame(T::ShareContentUpdated, {{1, "ppt:2"}, {2, "{c}"}, {3, "n"}})
        << QStringList{"sigUpdateShareContent|55|ppt:2|n|{c}"};
    QTest::newRow("501 10098") << frame(T::Result, {}, "55", 10098) << QStringList{"sigMultispotLogin"};
    QTest::newRow("501 0") << frame(T::Result, {}, "55", 0) << QStringList{};
    QTest::newRow("unknown type") << SocketFrame::encode(999, "r", "55", QString(), {{1, "x"}}, 0)
                                  << QStringList{};
    QTest::newRow("a type the client only sends") << frame(T::SendRoomMessage, {{1, "x"}}) << QStringList{};

    // Lengths that are sound around insides that lie: read as empty, the connection stays.
    QByteArray pastEnd = frame(T::RoomMessage, {{1, "abc"}});
    // The frame ends with a 4-byte count and the 3 bytes of "abc", so that count starts at size -
    // 7. It now claims 1000 bytes where 3 follow, while the outer length still fits the frame.
    qToBigEndian<qint32>(1000, pastEnd.data() + pastEnd.size() - 7);
    QTest::newRow("402 count past the end") << pastEnd << QStringList{"sigReceiveMessage|55|"};
    QByteArray truncated = frame(T::ShareContent, {{1, "k"}});
    truncated += be32(2); // a key without its count
    // The outer length does not include its own 4 bytes, hence size - 4. Without this update the
    // appended key would lie outside the frame and be read as the length of a next one.
    qToBigEndian<qint32>(truncated.size() - 4, truncated.data());
    QTest::newRow("405 truncated entries") << truncated << QStringList{"sigGetShareContent|k||"};
}

void TestSocketHandler::incomingFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);

    Rig rig;
    QVERIFY(rig.start());
    // For rows that expect no signal, the sentinel's arrival is the proof that the frame ahead of
    // it was read and ignored, not merely late.
    rig.send(bytes + sentinel());
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.sawSentinel(), Wait);
    QCOMPARE(rig.recorder.beforeSentinel(), expected);
    QCOMPARE(rig.login.count(), 1); // none of these drops the connection
    QCOMPARE(rig.relogin.count(), 0);
}

void TestSocketHandler::resultCodeOverwritten()
{
    Rig rig;
    QVERIFY(rig.start());
    QCOMPARE(rig.handler.lastResultCode(), -1);
    rig.send(frame(SocketMsgType::Result, {}, "55", 10098));
    QTRY_COMPARE_WITH_TIMEOUT(rig.handler.lastResultCode(), 10098, Wait);
    // A result of 0 leaves no recorded line, so the sentinel behind it tells when it has been
    // handled.
    rig.send(frame(SocketMsgType::Result, {}, "55", 0) + sentinel());
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.sawSentinel(), Wait);
    QCOMPARE(rig.handler.lastResultCode(), 0);
}

void TestSocketHandler::splitDelivery_data()
{
    QTest::addColumn<QList<int>>("cuts");
    // The three messages in the test each have a one-letter text, so their frames are all a bytes
    // long and start at 0, a and 2 * a.
    const int a = frame(SocketMsgType::RoomMessage, {{1, "A"}}).size();
    QTest::newRow("only the last byte missing") << QList<int>{a - 1};
    QTest::newRow("1 byte of the next length") << QList<int>{a + 1};
    QTest::newRow("3 bytes of the next length") << QList<int>{a + 3};
    // Cuts are positions in the whole stream, not piece sizes: this row sends 3, a + 7 and a - 8
    // bytes, then the rest. The pieces end inside the first length, 10 bytes into the second frame
    // and 2 bytes into the third length.
    QTest::newRow("three pieces") << QList<int>{3, a + 10, 2 * a + 2};
}

void TestSocketHandler::splitDelivery()
{
    QFETCH(QList<int>, cuts);

    Rig rig;
    QVERIFY(rig.start());
    const QByteArray stream = frame(SocketMsgType::RoomMessage, {{1, "A"}}) +
                              frame(SocketMsgType::RoomMessage, {{1, "B"}}) +
                              frame(SocketMsgType::RoomMessage, {{1, "C"}}) + sentinel();
    int from = 0;
    // The end of the stream as last cut makes the loop send what remains, sentinel included.
    cuts.append(stream.size());
    for (int cut : qAsConst(cuts)) {
        rig.send(stream.mid(from, cut - from));
        from = cut;
        QTest::qWait(30); // lets each piece arrive in its own read
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.sawSentinel(), Wait);
    QCOMPARE(rig.recorder.beforeSentinel(),
             (QStringList{"sigReceiveMessage|55|A", "sigReceiveMessage|55|B", "sigReceiveMessage|55|C"}));
}

void TestSocketHandler::hostileLengthDropsAndReconnects_data()
{
    // The extremes also try the arithmetic around the 4 bytes of the length field: -4 plus 4 gives
    // a frame of 0 bytes, and 0x7fffffff, the largest qint32, overflows when 4 is added.
    QTest::addColumn<qint32>("length");
    QTest::newRow("negative") << qint32(-4);
    QTest::newRow("5") << qint32(5);
    QTest::newRow("below the smallest frame") << qint32(SocketFrame::MinLength - 1);
    QTest::newRow("above the cap") << qint32(SocketFrame::MaxLength + 1);
    QTest::newRow("2 GiB") << qint32(0x7fffffff);
}

void TestSocketHandler::hostileLengthDropsAndReconnects()
{
    QFETCH(qint32, length);

    Rig rig;
    QVERIFY(rig.start());
    const int first = rig.session();
    // This must be set before the bytes go out. Qt Test also fails the test if the warning never
    // comes, so the report itself is checked.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("message frame length .* out of range"));
    // A good frame in the same batch is still handled before the connection goes.
    rig.send(frame(SocketMsgType::RoomMessage, {{1, "before"}}) + be32(length) + QByteArray(64, 'z'));
    QTRY_COMPARE_WITH_TIMEOUT(rig.relogin.count(), 1, Wait);
    // Neither the bad length nor the 64 bytes behind it may be taken for a message.
    QCOMPARE(rig.recorder.lines, QStringList{"sigReceiveMessage|55|before"});
    QTRY_COMPARE_WITH_TIMEOUT(rig.login.count(), 2, Wait);
    QVERIFY(rig.session() != first);
    QVERIFY(rig.handler.isConnectedFlag());
    QVERIFY(!rig.handler.isReconnectActive());

    // The new connection works.
    rig.send(sentinel());
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.sawSentinel(), Wait);
}

void TestSocketHandler::remoteCloseReconnectsUntilBack()
{
    Rig rig;
    QVERIFY(rig.start(60000, 100));
    // With listening stopped the retries are refused, so relogin can climb to 4 while login stays
    // at 1.
    rig.server.stopListening();
    rig.server.closeSession(rig.session());
    QTRY_COMPARE_WITH_TIMEOUT(rig.relogin.count(), 1, Wait); // at once
    QVERIFY(!rig.handler.isConnectedFlag());
    QVERIFY(rig.handler.isReconnectActive());
    QTRY_VERIFY_WITH_TIMEOUT(rig.relogin.count() >= 4, Wait); // then every interval
    QCOMPARE(rig.login.count(), 1);

    // It has to be the same port, because the handler goes on trying the one it was given.
    QVERIFY(rig.server.listen(QHostAddress::LocalHost, rig.port));
    QTRY_COMPARE_WITH_TIMEOUT(rig.login.count(), 2, Wait);
    QVERIFY(rig.handler.isConnectedFlag());
    QVERIFY(!rig.handler.isReconnectActive());
}

void TestSocketHandler::closeConnectionThenServerClose()
{
    Rig rig;
    QVERIFY(rig.start(60000, 50));
    QSignalSpy closed(&rig.server, &MessageServer::sessionClosed);
    // Once the client has closed, the server's close must not count as a loss. The server goes on
    // listening, so a wrong retry would succeed and show up in login as well as in relogin.
    rig.handler.closeConnection();
    rig.server.closeSession(rig.session());
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, Wait);
    QTest::qWait(500); // ten reconnect intervals
    QCOMPARE(rig.relogin.count(), 0);
    QCOMPARE(rig.login.count(), 1);
    QVERIFY(rig.server.sessionIds().isEmpty());
    QVERIFY(!rig.handler.isReconnectActive());
}

void TestSocketHandler::roomDeletedThenServerClose()
{
    Rig rig;
    QVERIFY(rig.start(60000, 50));
    QSignalSpy closed(&rig.server, &MessageServer::sessionClosed);
    rig.send(frame(SocketMsgType::RoomDeleted, {}));
    // Keeps the order under test: the 205 frame is handled first, and only then does the server
    // close. After it the close is expected, as it is after closeConnection().
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.lines.contains("sigDeleteConf"), Wait);
    rig.server.closeSession(rig.session());
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, Wait);
    QTest::qWait(500);
    QCOMPARE(rig.relogin.count(), 0);
    QCOMPARE(rig.login.count(), 1);
}

void TestSocketHandler::multispotLoginEndsReconnection()
{
    Rig rig;
    QVERIFY(rig.start(60000, 50));
    QSignalSpy multispot(&rig.handler, &SocketHandler::sigMultispotLogin);
    rig.send(frame(SocketMsgType::Result, {}, "55", 10098));
    QTRY_COMPARE_WITH_TIMEOUT(multispot.count(), 1, Wait);
    rig.server.stopListening();
    rig.server.closeSession(rig.session());
    // The loss is still reported once. The stored 10098 takes effect only when the reconnect timer
    // fires next, which is why the timer is waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(rig.relogin.count(), 1, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.handler.isReconnectActive(), Wait); // the next firing ends it
    // Six more intervals of 50 ms: a timer still running would raise relogin above 1.
    QTest::qWait(300);
    QCOMPARE(rig.relogin.count(), 1);
    QVERIFY(!rig.handler.isHeartbeatActive());
}

void TestSocketHandler::bufferEmptiedOnNewConnection()
{
    Rig rig;
    QVERIFY(rig.start(60000, 100));
    // Half a frame, then the server goes away: the half must not prefix the next connection.
    rig.send(frame(SocketMsgType::RoomMessage, {{1, "lost"}}).left(12));
    // Lets the 12 bytes reach the handler before the close. If they were kept, the start of the
    // sentinel would be taken for the rest of the lost frame and the sentinel would never be
    // recognised.
    QTest::qWait(50);
    rig.server.closeSession(rig.session());
    QTRY_COMPARE_WITH_TIMEOUT(rig.login.count(), 2, Wait);
    // login rises on the client's side, possibly before the server lists the new session.
    QTRY_VERIFY_WITH_TIMEOUT(rig.session() != -1, Wait);
    rig.send(sentinel());
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.sawSentinel(), Wait);
    QCOMPARE(rig.recorder.beforeSentinel(), QStringList{});
}

// A listener of 201 that waits in a local event loop (the lobby's HTTP calls) must not leave the
// frames that arrived meanwhile in the socket until the server happens to send more.
void TestSocketHandler::framesThatArriveWhileAListenerWaits_data()
{
    QTest::addColumn<int>("framesWhileWaiting");
    QTest::newRow("one room message") << 1;
    QTest::newRow("three frames") << 3;
}

void TestSocketHandler::framesThatArriveWhileAListenerWaits()
{
    QFETCH(int, framesWhileWaiting);
    Rig rig;
    QVERIFY(rig.start());
    QElapsedTimer clock;
    clock.start();
    qint64 listenerReturned = -1;
    qint64 lastHandled = -1;
    int handled = 0;
    connect(&rig.handler, &SocketHandler::sigReceiveMessage, this, [&] {
        ++handled;
        lastHandled = clock.elapsed();
    });
    // This listener holds up the emission of sigCreatConf for 600 ms while its own event loop
    // keeps sockets and timers going. The frames are sent at 100 ms, so they reach the client
    // while the handler is still busy with the 201.
    connect(&rig.handler, &SocketHandler::sigCreatConf, this, [&] {
        QTimer::singleShot(100, this, [&] {
            for (int i = 0; i < framesWhileWaiting; ++i)
                rig.send(frame(SocketMsgType::RoomMessage, {{1, QString("m%1").arg(i)}}));
        });
        QEventLoop wait;
        QTimer::singleShot(600, &wait, &QEventLoop::quit);
        wait.exec();
        listenerReturned = clock.elapsed();
    });
    rig.send(frame(SocketMsgType::RoomCreated, {}));

    // Nothing more comes from the server (its heartbeat is a minute away): the frames are read
    // from what has arrived, once the listener has returned, or never.
    QTRY_COMPARE_WITH_TIMEOUT(handled, framesWhileWaiting, Wait);
    QVERIFY(listenerReturned >= 0);
    QVERIFY(lastHandled >= listenerReturned);
    // Shortens each line to signal name plus message text: "sigReceiveMessage|55|m0" becomes
    // "sigReceiveMessagem0", and "sigCreatConf" stays as it is. With three frames the last must be
    // "sigReceiveMessagem2".
    QStringList order;
    for (const QString &line : qAsConst(rig.recorder.lines))
        order << line.section('|', 0, 0) + (line.contains("|m") ? line.section('|', 2) : QString());
    QCOMPARE(order.first(), QStringLiteral("sigCreatConf"));
    QCOMPARE(order.last(), QStringLiteral("sigReceiveMessagem%1").arg(framesWhileWaiting - 1));
}

// A first connect that is refused starts the same retries as a lost connection; no re-login is
// reported before any connection has stood.
void TestSocketHandler::firstConnectThatFailsIsRetried()
{
    // Listening for a moment and closing again yields a port number where nothing listens, so the
    // connect is refused.
    MessageServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.port();
    probe.close();

    SocketHandler handler;
    QSignalSpy login(&handler, &SocketHandler::sigLoginSuccess);
    QSignalSpy relogin(&handler, &SocketHandler::sigRelogin);
    handler.setIntervals(60000, 100);
    handler.setIdentity("room-9", "7");
    handler.connectToServer("127.0.0.1", QString::number(port));
    QTRY_VERIFY_WITH_TIMEOUT(handler.isReconnectActive(), Wait);
    QTest::qWait(350); // a few refused retries
    QCOMPARE(login.count(), 0);
    QCOMPARE(relogin.count(), 0);

    MessageServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    // connectToServer() is not called again, so only a running retry can bring this login about.
    QTRY_COMPARE_WITH_TIMEOUT(login.count(), 1, Wait);
    QVERIFY(!handler.isReconnectActive());
    QTRY_COMPARE_WITH_TIMEOUT(server.sessionIds().size(), 1, Wait);
}

// Another login in class A must not stop the reconnection of class B.
void TestSocketHandler::resultCodeClearedForTheNextClass()
{
    Rig rig;
    QVERIFY(rig.start(60000, 100));
    QSignalSpy results(&rig.handler, &SocketHandler::sigResultCode);
    rig.send(frame(SocketMsgType::Result, {}, "55", 10098));
    QTRY_COMPARE_WITH_TIMEOUT(rig.handler.lastResultCode(), 10098, Wait);
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first().first().toInt(), 10098);
    rig.handler.closeConnection(); // class A ends

    rig.handler.connectToServer("127.0.0.1", QString::number(rig.port)); // class B
    // Checked before the event loop runs again: the 10098 must be gone as soon as the new connect
    // is started, without waiting for a frame.
    QCOMPARE(rig.handler.lastResultCode(), -1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.login.count(), 2, Wait);
    // The session of class A may still be listed beside the new one. Waiting for exactly one makes
    // session() name the connection that is to be dropped.
    QTRY_VERIFY_WITH_TIMEOUT(rig.session() != -1 && rig.server.sessionIds().size() == 1, Wait);

    // Class B's connection drops while the server is briefly away, then comes back.
    rig.server.stopListening();
    rig.server.closeSession(rig.session());
    // The second sigRelogin is the proof: with 10098 still in force the count would stay at 1, as
    // in multispotLoginEndsReconnection().
    QTRY_VERIFY_WITH_TIMEOUT(rig.relogin.count() >= 2, Wait);
    QVERIFY(rig.server.listen(QHostAddress::LocalHost, rig.port));
    QTRY_COMPARE_WITH_TIMEOUT(rig.login.count(), 3, Wait);
    QVERIFY(rig.handler.isConnectedFlag());
}

// A burst that takes longer to handle than one slice: the event loop runs between slices, the
// frames keep their order, and what happens to the connection meanwhile decides what is handled.
void TestSocketHandler::burstHandledInSlices_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("wholeBurst"); // else it stops where the client closed
    QTest::addColumn<bool>("lateFrame");
    QTest::newRow("nothing") << "" << true << false;
    QTest::newRow("another frame arrives: it goes behind the burst") << "frame" << true << true;
    QTest::newRow("the server closes: the burst it sent is still handled")
        << "server closes" << true << false;
    QTest::newRow("the client closes between slices: the rest is dropped")
        << "client closes" << false << false;
    QTest::newRow("a listener closes: the rest is dropped") << "listener closes" << false << false;
    QTest::newRow("another class is joined: the rest is dropped") << "new class" << false << false;
}

void TestSocketHandler::burstHandledInSlices()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, wholeBurst);
    QFETCH(bool, lateFrame);
    constexpr int Frames = 60;

    Rig rig;
    QVERIFY(rig.start(60000, 50));
    QByteArray burst;
    QStringList sent;
    for (int i = 0; i < Frames; ++i) {
        sent << QStringLiteral("b%1").arg(i);
        burst += frame(SocketMsgType::RoomMessage, {{1, sent.last()}});
    }
    // Counts burst frames only, as "late" and "sentinel" do not begin with b. The next two keep
    // its value at the moment the timer fired and at the close; -1 means not yet.
    int handled = 0;
    int handledWhenTimerFired = -1;
    int handledAtClose = -1;
    QObject context; // ends the connections below before the values they use go
    // Notes the count before acting, so a frame handled after the close shows as a difference. For
    // "new class" closeConnection() is not called: connectToServer() alone must drop the rest of
    // the old burst.
    auto close = [&] {
        handledAtClose = handled;
        if (meanwhile == "new class")
            rig.handler.connectToServer("127.0.0.1", QString::number(rig.port));
        else
            rig.handler.closeConnection();
    };
    connect(&rig.handler, &SocketHandler::sigReceiveMessage, &context,
            [&](const QString &, const QString &text) {
                if (!text.startsWith('b'))
                    return;
                if (handled++ == 0) {
                    // A timer of 0 ms set during the first frame can fire only when control is
                    // back in the event loop, which is the gap between two slices.
                    QTimer::singleShot(0, &context, [&] {
                        handledWhenTimerFired = handled;
                        if (meanwhile == "client closes" || meanwhile == "new class")
                            close();
                    });
                    if (meanwhile == "frame")
                        rig.send(frame(SocketMsgType::RoomMessage, {{1, "late"}}));
                    else if (meanwhile == "server closes")
                        rig.server.closeSession(rig.session());
                }
                // Closes from within the signal, in the middle of a slice: handledAtClose is 3, so
                // exactly b0, b1 and b2 are expected.
                if (handled == 3 && meanwhile == "listener closes")
                    close();
                // Each frame takes a millisecond, as a window's drawing might.
                QElapsedTimer busy;
                busy.start();
                // Spinning keeps the event loop out, so 60 frames take about 60 ms of the
                // handler's own time.
                while (busy.elapsed() < 1) {
                }
            });
    rig.send(burst);

    if (wholeBurst) {
        QTRY_COMPARE_WITH_TIMEOUT(handled, Frames, Wait);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(handledAtClose > 0, Wait);
        // Gives frames that should have been dropped time to show up before the counts are
        // compared.
        QTest::qWait(100);
        QVERIFY2(handledAtClose < Frames, qPrintable(QString::number(handledAtClose)));
        QCOMPARE(handled, handledAtClose);
    }
    // Together the bounds prove the slicing: -1 would mean that the timer never fired, 60 that the
    // whole burst ran without a return to the event loop.
    QVERIFY2(handledWhenTimerFired > 0 && handledWhenTimerFired < Frames,
             qPrintable(QString::number(handledWhenTimerFired)));

    // A later connection of the same client: nothing of the burst comes after its frames.
    if (meanwhile == "client closes" || meanwhile == "listener closes")
        rig.handler.connectToServer("127.0.0.1", QString::number(rig.port));
    // These rows lead to a second connection, through the handler's own retry, the "new class"
    // connect or the call just above. With one session left, the sentinel goes to the new one.
    if (meanwhile != "" && meanwhile != "frame")
        QTRY_VERIFY_WITH_TIMEOUT(rig.login.count() == 2 && rig.server.sessionIds().size() == 1, Wait);
    if (lateFrame)
        QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.lines.contains("sigReceiveMessage|55|late"), Wait);
    rig.send(sentinel());
    QTRY_VERIFY_WITH_TIMEOUT(rig.recorder.sawSentinel(), Wait);
    QStringList got;
    for (const QString &line : rig.recorder.beforeSentinel())
        got << line.section('|', 2);
    // When the burst is cut short, the first handledAtClose texts are expected and nothing else,
    // which catches gaps and changed order as well as extra frames.
    QStringList expected = sent.mid(0, wholeBurst ? Frames : handledAtClose);
    if (lateFrame)
        expected << "late";
    QCOMPARE(got, expected);
}

// Sockets and timers need the event loop of a QCoreApplication but no window. The .moc include has
// to follow because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestSocketHandler)
#include "tst_sockethandler.moc"
