/*
 * Checks the file host's answers byte by byte by sending hand-written requests over a plain TCP
 * socket, since an HTTP client would follow redirects and reject short bodies by itself.
 * initTestCase writes m_data to sub/pkg.zip below the served folder, and the expected ranges,
 * lengths and bodies are computed from that same array. The tests with data rows go through
 * exchange(), which collects a whole response, and then take it apart with header() and body().
 * The stall test reads its socket directly because that connection must stay open.
 */
#include "tests/TestWait.h"
#include "tools/localservice/FileHost.h"
#include "tools/localservice/HttpServer.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

// The local file host's answers, read off the wire.
class TestFileHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    HttpServer m_server;
    // Served as pkg.zip although it is plain text; the host is only asked to deliver bytes.
    QByteArray m_data;

    // Sends one raw request and returns everything until the server closes (or 10 s pass).
    QByteArray exchange(const QByteArray &request)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        if (!socket.waitForConnected(5000))
            return QByteArray();
        socket.write(request);
        QByteArray all;
        QElapsedTimer clock;
        clock.start();
        // Running the event loop instead of blocking on the socket gives the server, an object of
        // this same thread, the chance to answer. The clock bounds the wait if the connection is
        // never closed.
        while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            all += socket.readAll();
        }
        // Picks up bytes that came in together with the disconnect, after the last read in the
        // loop.
        return all + socket.readAll();
    }
    // Finds the first header of that name, ignoring case. An absent header gives an empty array,
    // so comparing with an empty expectation checks that it was not sent. Trimming also removes
    // the '\r' left over from splitting at '\n'.
    static QByteArray header(const QByteArray &response, const QByteArray &name)
    {
        const QByteArray head = response.left(response.indexOf("\r\n\r\n"));
        for (const QByteArray &line : head.split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
    // Meaningful only once the blank line that ends the headers has arrived.
    static QByteArray body(const QByteArray &response)
    {
        return response.mid(response.indexOf("\r\n\r\n") + 4);
    }

private slots:
    void initTestCase()
    {
        // Gives "0,1,2,...,1999,", 8890 bytes in all (20 + 270 + 3600 + 5000). The numbers change
        // along the file, so a body cut at a wrong offset does not match.
        for (int i = 0; i < 2000; ++i)
            m_data += QByteArray::number(i) + ',';
        QDir().mkpath(m_tmp.path() + "/files/sub");
        QFile f(m_tmp.path() + "/files/sub/pkg.zip");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(m_data);
        f.close();
        // Lies beside the served folder, one level up, as the goal of the traversal rows.
        QFile secret(m_tmp.path() + "/secret.txt");
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        QVERIFY(m_server.listen());
        new FileHost(&m_server, m_tmp.path() + "/files", "/files/", this);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange"); // %N: file size, %L: last byte
        QTest::addColumn<qint64>("first");            // body = m_data from first, length bytes; -1: no check
        // -2 stands for the whole file and is replaced by its size in answers().
        QTest::addColumn<qint64>("length");
        QTest::newRow("whole") << QByteArray("/files/sub/pkg.zip") << QByteArray() << 200 << QByteArray()
                               << qint64(0) << qint64(-2);
        // An open range over 8890 bytes is answered as "bytes 0-8889/8890": the last position is
        // inclusive, hence one less than the size.
        QTest::newRow("from 0") << QByteArray("/files/sub/pkg.zip") << QByteArray("bytes=0-") << 206
                                << QByteArray("bytes 0-%L/%N") << qint64(0) << qint64(-2);
        // Both ends are inclusive, so 10-19 is ten bytes, here "5,6,7,8,9,".
        QTest::newRow("middle") << QByteArray("/files/sub/pkg.zip") << QByteArray("bytes=10-19") << 206
                                << QByteArray("bytes 10-19/%N") << qint64(10) << qint64(10);
        // No part of the file can be given, so Content-Range carries only the size, after a star.
        QTest::newRow("past the end") << QByteArray("/files/sub/pkg.zip") << QByteArray("bytes=999999-")
                                      << 416 << QByteArray("bytes */%N") << qint64(-1) << qint64(0);
        QTest::newRow("ignore range")
            << QByteArray("/files/sub/pkg.zip?fault=ignore-range") << QByteArray("bytes=10-19") << 200
            << QByteArray() << qint64(0) << qint64(-2);
        QTest::newRow("traversal") << QByteArray("/files/../secret.txt") << QByteArray() << 404
                                   << QByteArray() << qint64(-1) << qint64(0);
        // "%2e%2e" decodes to "..", so the check must hold for the decoded path as well.
        QTest::newRow("encoded traversal") << QByteArray("/files/%2e%2e/secret.txt") << QByteArray() << 404
                                           << QByteArray() << qint64(-1) << qint64(0);
        QTest::newRow("folder") << QByteArray("/files/sub") << QByteArray() << 404 << QByteArray()
                                << qint64(-1) << qint64(0);
        QTest::newRow("404") << QByteArray("/files/sub/pkg.zip?fault=404") << QByteArray() << 404
                             << QByteArray() << qint64(-1) << qint64(0);
        QTest::newRow("500") << QByteArray("/files/sub/pkg.zip?fault=500") << QByteArray() << 500
                             << QByteArray() << qint64(-1) << qint64(0);
        // An error status with the full file as its body, to test clients that would store
        // whatever arrives.
        QTest::newRow("500 carrying the file")
            << QByteArray("/files/sub/pkg.zip?fault=500-body") << QByteArray("bytes=10-") << 500
            << QByteArray() << qint64(0) << qint64(-2);
        // The start is wrong in relation to the request: asked for byte 10 the host begins at 0,
        // and asked for byte 0, in the next row, it begins at 1.
        QTest::newRow("wrong start, resuming")
            << QByteArray("/files/sub/pkg.zip?fault=wrong-start") << QByteArray("bytes=10-") << 206
            << QByteArray("bytes 0-%L/%N") << qint64(0) << qint64(-2);
        QTest::newRow("wrong start, from 0")
            << QByteArray("/files/sub/pkg.zip?fault=wrong-start") << QByteArray("bytes=0-") << 206
            << QByteArray("bytes 1-%L/%N") << qint64(1) << qint64(m_data.size() - 1);
        // With "then", a request that resumes past byte 0 gets the named behaviour instead of the
        // fault. "none" gives a correct partial answer, and "ignore-range" in the next row gives
        // the whole file.
        QTest::newRow("resumption answered rightly")
            << QByteArray("/files/sub/pkg.zip?fault=drop&then=none") << QByteArray("bytes=10-") << 206
            << QByteArray("bytes 10-%L/%N") << qint64(10) << qint64(m_data.size() - 10);
        QTest::newRow("resumption given the whole file")
            << QByteArray("/files/sub/pkg.zip?fault=drop&then=ignore-range") << QByteArray("bytes=10-") << 200
            << QByteArray() << qint64(0) << qint64(-2);
    }
    void answers()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(qint64, first);
        QFETCH(qint64, length);
        const QByteArray size = QByteArray::number(m_data.size());
        // For the 8890 byte file %N becomes 8890 and %L becomes 8889.
        contentRange.replace("%N", size).replace("%L", QByteArray::number(m_data.size() - 1));
        if (length == -2)
            length = m_data.size();

        // Connection: close makes the server hang up after its answer, which is what ends
        // exchange() early.
        QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
        if (!range.isEmpty())
            request += "Range: " + range + "\r\n";
        const QByteArray response = exchange(request + "\r\n");
        QVERIFY2(response.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), response.left(40));
        QCOMPARE(header(response, "Content-Range"), contentRange);
        // Rows with -1 are refusals or errors whose body text is not fixed here.
        if (first >= 0) {
            QCOMPARE(header(response, "Content-Length"), QByteArray::number(length));
            QCOMPARE(body(response), m_data.mid(first, length));
        }
        // Holds for each row, so even an error page may not quote the file outside the served
        // folder.
        QVERIFY(!response.contains("secret"));
    }

    void redirectsCountDownTheirHops_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<QByteArray>("body");
        // Each answer lowers hops by one in the Location it gives, here from 3 to 2, so a client
        // following it arrives at the file in the end.
        QTest::newRow("absolute") << QByteArray("fault=redirect&hops=3")
                                  << QByteArray("/files/sub/pkg.zip?fault=redirect&hops=2")
                                  << QByteArray("moved");
        // Has no leading slash, so a client must resolve it against the folder of the request,
        // /files/sub/.
        QTest::newRow("relative") << QByteArray("fault=relative-redirect&hops=2")
                                  << QByteArray("pkg.zip?fault=relative-redirect&hops=1")
                                  << QByteArray("moved");
        // Without hops this is the last redirect, and its Location drops the query and leads to
        // the plain file.
        QTest::newRow("last relative hop")
            << QByteArray("fault=relative-redirect") << QByteArray("pkg.zip") << QByteArray("moved");
        QTest::newRow("empty body") << QByteArray("fault=empty-redirect") << QByteArray("/files/sub/pkg.zip")
                                    << QByteArray();
    }
    void redirectsCountDownTheirHops()
    {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, location);
        QFETCH(QByteArray, body);
        const QByteArray response =
            exchange("GET /files/sub/pkg.zip?" + query + " HTTP/1.1\r\nConnection: close\r\n\r\n");
        QVERIFY(response.startsWith("HTTP/1.1 302 "));
        QCOMPARE(header(response, "Location"), location);
        QCOMPARE(header(response, "Content-Length"), QByteArray::number(body.size()));
        // Qualified because the local variable body hides the function of the same name.
        QCOMPARE(TestFileHost::body(response), body);
    }

    // Half of the body, then silence on an open connection.
    void stallKeepsTheConnectionOpen()
    {
        // exchange() would wait here until its ten seconds ran out, since the server does not
        // close.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /files/sub/pkg.zip?fault=stall HTTP/1.1\r\n\r\n");
        QByteArray all;
        // readAll() empties the socket, so the pieces are gathered in all across the repeated
        // calls.
        const auto halfArrived = [&] {
            all += socket.readAll();
            return body(all).size() >= m_data.size() / 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(halfArrived(), TestWait);
        // Leaves time for surplus bytes or a disconnect to show before the final checks.
        QTest::qWait(300);
        all += socket.readAll();
        QCOMPARE(body(all), m_data.left(m_data.size() / 2));
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    }

    void faultyBodies_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<qint64>("announcedExtra");
        // -1: only half of the file arrives; 0: all of it does.
        QTest::addColumn<qint64>("sent");
        QTest::newRow("drop") << QByteArray("drop") << qint64(0) << qint64(-1);
        QTest::newRow("long") << QByteArray("long") << qint64(1000) << qint64(0);
    }
    // The body falls short of Content-Length: cut half-way, or announced too long.
    void faultyBodies()
    {
        QFETCH(QByteArray, fault);
        QFETCH(qint64, announcedExtra);
        QFETCH(qint64, sent);
        const QByteArray response = exchange("GET /files/sub/pkg.zip?fault=" + fault + " HTTP/1.1\r\n\r\n");
        QVERIFY(response.startsWith("HTTP/1.1 200 "));
        // "drop" announces 8890 bytes and delivers 4445; "long" announces 9890 and delivers 8890.
        QCOMPARE(header(response, "Content-Length").toLongLong(), m_data.size() + announcedExtra);
        const QByteArray got = body(response);
        QCOMPARE(got.size(), sent < 0 ? m_data.size() / 2 : m_data.size());
        // What did arrive must be an unaltered beginning of the file.
        QCOMPARE(got, m_data.left(got.size()));
    }
};

// Sockets and timers need an event loop but no display, so a core application suffices.
QTEST_GUILESS_MAIN(TestFileHost)
#include "tst_filehost.moc"
