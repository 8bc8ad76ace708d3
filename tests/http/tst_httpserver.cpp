/*
 * Runs a live HttpServer on a local port and checks it from both ends: handlers record or answer
 * the request, and the client side checks what arrives. Waiting is done by running an event loop,
 * because the server object lives on the same thread as the test and has to go on working
 * meanwhile. init() and cleanup() give each test, and each data row, a fresh server without
 * routes, so a test registers its handlers before its first request. fetch() shows what a normal
 * client makes of a reply, while rawExchange() shows the bytes on the wire. The form decoding test
 * calls the static parser directly.
 */
#include "tools/localservice/HttpServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

class tst_HttpServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void routesByMethodAndPath_data();
    void routesByMethodAndPath();
    void parsesHeadersQueryAndBody();
    void keepsConnectionForNextRequest();
    void delayedReply();
    void streamedPartialBodyThenDrop();
    void dropBeforeAnyByte();
    void silentHandlerSeesClientLeave();
    void refusesOversizedBody();
    void formDecoding_data();
    void formDecoding();

private:
    // Sends one request with QNetworkAccessManager and waits for it to finish.
    QNetworkReply *fetch(const QByteArray &method, const QString &path, const QByteArray &body = QByteArray(),
                         const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // Raw exchange over one socket: writes the text, returns everything read until the server closes.
    QByteArray rawExchange(const QByteArray &text);

    HttpServer *m_server = nullptr;
    QNetworkAccessManager *m_nam = nullptr;
};

void tst_HttpServer::init()
{
    m_server = new HttpServer(this);
    // A failure here makes Qt Test skip the test function itself, so no test runs against a server
    // that is not listening.
    QVERIFY(m_server->listen());
    m_nam = new QNetworkAccessManager(this);
}

void tst_HttpServer::cleanup()
{
    // The client goes first, so its connections close while the server still exists to notice it.
    delete m_nam;
    delete m_server;
}

QNetworkReply *tst_HttpServer::fetch(const QByteArray &method, const QString &path, const QByteArray &body,
                                     const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(QUrl(m_server->baseUrl() + path));
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    // head() tells Qt that no body follows, whatever Content-Length the reply announces; a custom
    // verb would not carry that knowledge.
    QNetworkReply *reply =
        method == "HEAD" ? m_nam->head(request) : m_nam->sendCustomRequest(request, method, body);
    // A reply is normally a child of its manager. Under the test object it outlives m_nam and is
    // freed with the test object, so callers need not delete it.
    reply->setParent(this);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Bounds the wait: after 20 seconds the caller gets an unfinished reply. With the loop as
    // context, a pending shot dies with the loop.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // If the reply has already finished, its signal will not come again and the loop would run
    // until the timeout.
    if (!reply->isFinished())
        loop.exec();
    return reply;
}

QByteArray tst_HttpServer::rawExchange(const QByteArray &text)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    // Blocking is fine here: the operating system completes the connection to a listening port
    // before the server accepts it.
    if (!socket.waitForConnected(5000))
        return QByteArray();
    socket.write(text);
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    // Pumps events so that the server can read and answer. If the server keeps the connection
    // open, this lasts the full 10 seconds and then returns what has come so far, so requests
    // should lead to a close.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        got += socket.readAll();
    }
    got += socket.readAll();
    return got;
}

void tst_HttpServer::routesByMethodAndPath_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("exact GET") << QByteArray("GET") << "/a" << 200 << QByteArray("get a");
    QTest::newRow("exact POST") << QByteArray("POST") << "/a" << 200 << QByteArray("post a");
    // The path is known but not for PUT, and the answer is the same 404 as for an unknown path,
    // not a 405.
    QTest::newRow("wrong method falls back") << QByteArray("PUT") << "/a" << 404 << QByteArray("not found\n");
    QTest::newRow("unknown path") << QByteArray("GET") << "/nope" << 404 << QByteArray("not found\n");
    QTest::newRow("shorter prefix") << QByteArray("GET") << "/files/x.zip" << 200 << QByteArray("files");
    QTest::newRow("longest prefix wins")
        << QByteArray("GET") << "/files/deep/x.zip" << 200 << QByteArray("deep");
    QTest::newRow("any method") << QByteArray("DELETE") << "/any" << 200 << QByteArray("any");
    // No HEAD route is registered: the GET handler for "/a" answers, and its body "get a" must not
    // reach the client.
    QTest::newRow("HEAD served by GET, no body") << QByteArray("HEAD") << "/a" << 200 << QByteArray();
}

void tst_HttpServer::routesByMethodAndPath()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    m_server->route("GET", "/a", [](HttpResponder *r) { r->send(HttpResponse(200, "get a")); });
    m_server->route("POST", "/a", [](HttpResponder *r) { r->send(HttpResponse(200, "post a")); });
    // The shorter prefix is registered first, so taking the first match would answer "files" for
    // "/files/deep/x.zip" and fail the longest prefix row.
    m_server->routePrefix("GET", "/files/", [](HttpResponder *r) { r->send(HttpResponse(200, "files")); });
    m_server->routePrefix("GET", "/files/deep/",
                          [](HttpResponder *r) { r->send(HttpResponse(200, "deep")); });
    m_server->route("", "/any", [](HttpResponder *r) { r->send(HttpResponse(200, "any")); });

    QNetworkReply *reply = fetch(method, path);
    QVERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->readAll(), body);
}

void tst_HttpServer::parsesHeadersQueryAndBody()
{
    HttpRequest seen;
    // The request is copied out so that it can be checked after the exchange. The reference stays
    // valid because the handler runs while fetch() waits.
    m_server->route("POST", "/echo", [&seen](HttpResponder *r) {
        seen = r->request();
        r->send(HttpResponse::json("{}"));
    });
    QSignalSpy spy(m_server, &HttpServer::requestReceived);

    QNetworkReply *reply = fetch("POST", "/echo?b=2&a=%E4%B8%AD", "c=3",
                                 {{"token", "abc"}, {"Content-Type", "application/x-www-form-urlencoded"}});
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(seen.method, QByteArray("POST"));
    QCOMPARE(seen.path, QString("/echo"));
    // The raw query keeps its percent escapes; only the form functions decode them, turning
    // %E4%B8%AD into one UTF-8 character.
    QCOMPARE(seen.rawQuery, QByteArray("b=2&a=%E4%B8%AD"));
    // Sent as "token" and asked for as "TOKEN": header lookup ignores case.
    QCOMPARE(seen.header("TOKEN"), QByteArray("abc"));
    QCOMPARE(seen.body, QByteArray("c=3"));
    // Query items come first and body items after them, each in the order sent, so b stays before
    // a.
    const QList<HttpRequest::FormItem> expected{{"b", "2"}, {"a", QString::fromUtf8("中")}, {"c", "3"}};
    QCOMPARE(seen.formItems(), expected);
    QCOMPARE(seen.formValue("a"), QString::fromUtf8("中"));
    QVERIFY(!seen.hasFormValue("d"));
}

void tst_HttpServer::keepsConnectionForNextRequest()
{
    m_server->route("GET", "/one", [](HttpResponder *r) { r->send(HttpResponse(200, "1")); });
    m_server->route("GET", "/two", [](HttpResponder *r) { r->send(HttpResponse(200, "22")); });
    // Two requests written back to back on one socket, the second closing.
    const QByteArray got = rawExchange("GET /one HTTP/1.1\r\nHost: x\r\n\r\n"
                                       "GET /two HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QCOMPARE(got.count("HTTP/1.1 200 OK"), 2);
    // The second status line must directly follow the one-byte body. This also fixes
    // Content-Length as the last header of a reply that keeps the connection, and the next check
    // fixes Connection as the last one before a close.
    QVERIFY(got.contains("Content-Length: 1\r\n\r\n1HTTP/1.1"));
    QVERIFY(got.endsWith("Connection: close\r\n\r\n22"));
}

void tst_HttpServer::delayedReply()
{
    m_server->route("GET", "/slow", [](HttpResponder *r) { r->sendAfter(300, HttpResponse(200, "late")); });
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *reply = fetch("GET", "/slow");
    // Less than the 300 ms asked for, to allow for a timer that fires slightly early.
    QVERIFY(timer.elapsed() >= 250);
    QCOMPARE(reply->readAll(), QByteArray("late"));
}

void tst_HttpServer::streamedPartialBodyThenDrop()
{
    // A 206 that promises ten bytes, sends four in two pieces and then cuts the connection.
    m_server->route("GET", "/part", [](HttpResponder *r) {
        r->beginStream(206, {{"Content-Range", "bytes 10-19/20"}, {"Content-Length", "10"}});
        r->write("ab");
        // The responder can be destroyed during the 50 ms if the client leaves, so the timer must
        // not hold a plain pointer.
        QPointer<HttpResponder> guard(r);
        QTimer::singleShot(50, [guard] {
            if (!guard)
                return;
            guard->write("cd");
            guard->drop();
        });
    });
    QNetworkReply *reply = fetch("GET", "/part");
    // Status and headers stay readable even though the body ends in an error after 4 of 10 bytes.
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
    QCOMPARE(reply->rawHeader("Content-Range"), QByteArray("bytes 10-19/20"));
    QVERIFY(reply->error() != QNetworkReply::NoError);

    // The raw bytes show the pieces exactly as written.
    const QByteArray raw = rawExchange("GET /part HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(raw.startsWith("HTTP/1.1 206 Partial Content\r\n"));
    QVERIFY(raw.endsWith("\r\n\r\nabcd"));

    // Ending the stream early gives a short body that the client sees as cut.
    m_server->route("GET", "/short", [](HttpResponder *r) {
        r->beginStream(200, {{"Content-Length", "10"}});
        r->write("abc");
        r->end();
    });
    QNetworkReply *shortReply = fetch("GET", "/short");
    QVERIFY(shortReply->error() != QNetworkReply::NoError);
    QVERIFY(rawExchange("GET /short HTTP/1.1\r\nHost: x\r\n\r\n").endsWith("\r\n\r\nabc"));
}

void tst_HttpServer::dropBeforeAnyByte()
{
    m_server->route("GET", "/drop", [](HttpResponder *r) { r->drop(); });
    QNetworkReply *reply = fetch("GET", "/drop");
    QVERIFY(reply->isFinished());
    // A timed-out fetch() would report no error, so this and the check above prove that the drop
    // itself ended the request.
    QVERIFY(reply->error() != QNetworkReply::NoError);
    QVERIFY(reply->readAll().isEmpty());
}

void tst_HttpServer::silentHandlerSeesClientLeave()
{
    QPointer<HttpResponder> kept;
    bool left = false;
    m_server->route("GET", "/silent", [&](HttpResponder *r) {
        // The handler returns without answering, which leaves the request open; the pointer lets
        // the test watch the responder's lifetime.
        kept = r;
        connect(r, &HttpResponder::disconnected, this, [&left] { left = true; });
    });
    QNetworkRequest request(QUrl(m_server->baseUrl() + "/silent"));
    QNetworkReply *reply = m_nam->get(request);
    QTRY_VERIFY_WITH_TIMEOUT(kept, TestWait);
    QVERIFY(!reply->isFinished());
    reply->abort();
    delete reply;
    QTRY_VERIFY_WITH_TIMEOUT(left, TestWait);
    // The test never deletes the responder, so the pointer clears only if the server side frees it
    // after the client has gone.
    QTRY_VERIFY_WITH_TIMEOUT(!kept, TestWait);
}

void tst_HttpServer::refusesOversizedBody()
{
    bool handled = false;
    m_server->route("POST", "/up", [&handled](HttpResponder *r) {
        handled = true;
        r->send(HttpResponse(200, "ok"));
    });
    m_server->setMaxBodySize(16);
    // Announces 17 bytes against a limit of 16 and sends none, so the refusal has to come from the
    // header alone, before the handler runs.
    const QByteArray got = rawExchange("POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: 17\r\n\r\n");
    QVERIFY(got.startsWith("HTTP/1.1 413 "));
    QVERIFY(!handled);
    QVERIFY(rawExchange("GARBAGE\r\n\r\n").startsWith("HTTP/1.1 400 "));
}

void tst_HttpServer::formDecoding_data()
{
    QTest::addColumn<QByteArray>("text");
    // Keys and values alternate in one flat list, which keeps both order and duplicates visible.
    QTest::addColumn<QStringList>("flat");

    QTest::newRow("plain") << QByteArray("a=1&b=2") << QStringList{"a", "1", "b", "2"};
    QTest::newRow("plus is space") << QByteArray("a=x+y") << QStringList{"a", "x y"};
    // Splitting comes before percent decoding, or the decoded & and = would cut the value.
    // Likewise %2B must end as a plus, not as the space that a bare plus becomes.
    QTest::newRow("encoded reserved") << QByteArray("d=%26%23%3D%2B") << QStringList{"d", "&#=+"};
    // A bare key and a key with an empty value give the same item, so callers cannot tell them
    // apart.
    QTest::newRow("empty value and bare key") << QByteArray("a=&b") << QStringList{"a", "", "b", ""};
    QTest::newRow("second equals stays in value") << QByteArray("a=b=c") << QStringList{"a", "b=c"};
    QTest::newRow("empty pairs skipped") << QByteArray("&&a=1&") << QStringList{"a", "1"};
}

void tst_HttpServer::formDecoding()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, flat);
    QStringList got;
    const QList<HttpRequest::FormItem> items = HttpRequest::parseForm(text);
    for (const HttpRequest::FormItem &item : items)
        got << item.first << item.second;
    QCOMPARE(got, flat);
}

QTEST_GUILESS_MAIN(tst_HttpServer)
#include "tst_httpserver.moc"
