#include "LockHolder.h"
#include "UpdaterFixture.h"
#include "tests/dispatch/LogCapture.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/FileHost.h"
#include "tools/localservice/HttpServer.h"
#include "updater/ClientLauncher.h"
#include "updater/CustomBtn.h"
#include "updater/DownLoadSoftWare.h"
#include "updater/Widget.h"

#include <QDesktopServices>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace UpdaterFixture;

// Receives what the updater hands to the desktop's browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// A version service that answers every request with a body it sends in pieces of 16 KB: a fixed
// body, or a body without end (with a length of its own, in chunks, or until the connection
// closes), each piece after the last one has left, until the updater closes the connection.
class StreamingVersionService : public QTcpServer
{
    Q_OBJECT
public:
    enum Framing
    {
        Length,      // Content-Length of the whole body
        Chunked,     // Transfer-Encoding: chunked
        UntilClosed, // no length: the body ends when the connection does
    };
    StreamingVersionService()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                m_socket = socket;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    m_head += socket->readAll();
                    if (m_head.contains("\r\n\r\n") && !m_answering)
                        answer(socket);
                });
                // A piece every 5 ms at most: an updater that keeps whatever comes gets some
                // megabytes a second, not all the machine's memory, while the test waits.
                connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
                    QTimer::singleShot(5, socket, [this, socket] { sendMore(socket); });
                });
            }
        });
    }
    // body: sent whole (Length, of this length, or announced as a length of its own); endless:
    // body, then "x" without end.
    void serve(Framing framing, const QByteArray &body, bool endless, qint64 announced = -1)
    {
        m_framing = framing;
        m_body = body;
        m_endless = endless;
        m_announced = announced < 0 ? body.size() : announced;
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    bool answered() const { return m_answering; }
    qint64 sent() const { return m_sent; }
    // The updater closed the connection while the body went on.
    bool closedByPeer() const
    {
        return m_answering && m_socket && m_socket->state() != QAbstractSocket::ConnectedState;
    }

private:
    void answer(QTcpSocket *socket)
    {
        m_answering = true;
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        if (m_framing == Length)
            head += "Content-Length: " + QByteArray::number(m_announced) + "\r\n";
        else if (m_framing == Chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else
            head += "Connection: close\r\n";
        socket->write(head + "\r\n");
        m_pending = m_body;
        sendMore(socket);
    }
    void sendMore(QTcpSocket *socket)
    {
        if (!m_answering || socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0)
            return;
        QByteArray piece = m_pending.left(16 * 1024);
        m_pending.remove(0, piece.size());
        if (piece.isEmpty() && m_endless)
            piece = QByteArray(16 * 1024, 'x');
        if (piece.isEmpty()) {
            if (m_framing == Chunked)
                socket->write("0\r\n\r\n");
            else if (m_framing == UntilClosed)
                socket->disconnectFromHost();
            return;
        }
        m_sent += piece.size();
        if (m_framing == Chunked)
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        else
            socket->write(piece);
    }

    Framing m_framing = Length;
    QByteArray m_body;
    QByteArray m_pending;
    bool m_endless = false;
    qint64 m_announced = 0;
    QByteArray m_head;
    bool m_answering = false;
    qint64 m_sent = 0;
    QPointer<QTcpSocket> m_socket;
};

// The updater in this process, against the local service: the version check, the download
// with every server fault, the install, the quit question and the progress bar.
class TestUpdater : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    HttpServer m_server;
    ApiService *m_api = nullptr;
    FileHost *m_host = nullptr;
    UrlRecorder m_browser;
    QList<HttpRequest> m_fileRequests;
    QString m_install;
    QString m_record;
    std::unique_ptr<Widget> m_widget;
    std::unique_ptr<QSignalSpy> m_quits;

    Release m_old = oldRelease();
    Release m_new = newRelease();

    QString packageUrl(const QString &query = QString()) const
    {
        return m_host->baseUrl() + QStringLiteral("pkg.zip") + (query.isEmpty() ? QString() : "?" + query);
    }
    void offer(const QString &version, const QString &fileUrl, int status = 1)
    {
        m_api->setData(ApiService::VersionPath,
                       QJsonObject{{"status", status}, {"version_value", version}, {"file_url", fileUrl}});
    }
    // A fresh installation of the old release as the working folder and the package of the
    // given release on the file host ("pkg.zip"), then the updater starts.
    // beforeStart runs once the installation is there, right before the updater starts.
    void startUpdater(const QString &address = QString(), const Release &package = newRelease(),
                      const std::function<void()> &beforeStart = {})
    {
        m_widget.reset();
        m_install = m_tmp.path() + "/install_" + QTest::currentTestFunction() + "_" +
                    QString(QTest::currentDataTag()).replace(' ', '_');
        m_record = m_install + ".starts";
        QFile::remove(m_record);
        writeInstallation(m_install, m_old, m_record, address.isNull() ? m_server.baseUrl() : address);
        QVERIFY(makeZip(m_tmp.path() + "/files/pkg.zip", packageEntries(package, m_record), 0));
        QVERIFY(QDir::setCurrent(m_install));
        m_fileRequests.clear();
        if (beforeStart)
            beforeStart();
        m_widget.reset(new Widget);
        m_widget->hide(); // as the program's entry does
        m_quits.reset(new QSignalSpy(m_widget->launcher(), &ClientLauncher::sigQuitRequested));
        DownLoadSoftWare *dl = m_widget->downloader();
        dl->setRetryDelay(20);
        dl->setStallTimeout(400);
    }
    // The run ended: the process quits once and started the given client (or none).
    void expectEnded(const QString &client)
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_quits->count(), 1, 20000);
        if (client.isEmpty()) {
            QTest::qWait(200);
            QCOMPARE(starts(m_record), QStringList());
        } else {
            expectStartedOnce(m_record, client);
        }
        QCOMPARE(m_quits->count(), 1);
        QCOMPARE(leftoversBeside(m_install), QStringList());
        QVERIFY(!QFile::exists(m_install + "/edu_update.zip"));
    }
    void expectOldInstallation(const Manifest &before)
    {
        QCOMPARE(installManifest(m_install), before);
        QCOMPARE(iniVersion(m_install), m_old.version);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        m_api = new ApiService(&m_server, this);
        m_host = new FileHost(&m_server, m_tmp.path() + "/files", "/files/", this);
        connect(&m_server, &HttpServer::requestReceived, this, [this](const HttpRequest &r) {
            if (r.path.startsWith("/files/"))
                m_fileRequests << r;
        });
        QDesktopServices::setUrlHandler("https", &m_browser, "open");
    }

    void init()
    {
        m_api->reset();
        m_browser.opened.clear();
    }

    void cleanup()
    {
        m_widget.reset();
        QDir::setCurrent(m_tmp.path());
    }

    // --- the version check --------------------------------------------------------------

    void versionReplies_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QByteArray>("body");  // raw 200 body; empty: the service's envelope
        QTest::addColumn<int>("reply");        // ApiService::Reply for the envelope
        QTest::addColumn<QJsonObject>("data"); // its "data"
        QTest::addColumn<QString>("outcome");  // "download", "client", "page"
        const QJsonObject newer{{"status", 1}, {"version_value", "2.0.0"}, {"file_url", "%PKG%"}};
        auto with = [&](const char *version) {
            QJsonObject d = newer;
            d["version_value"] = version;
            return d;
        };
        const int ok = int(ApiService::Reply::Success);
        QTest::newRow("newer") << "1.0.0" << QByteArray() << ok << newer << "download";
        QTest::newRow("older") << "3.0.0" << QByteArray() << ok << newer << "client";
        QTest::newRow("equal") << "2.0.0" << QByteArray() << ok << newer << "client";
        QTest::newRow("newest shorter, equal fields")
            << "2.0.0.1" << QByteArray() << ok << with("2.0") << "client";
        QTest::newRow("1.2.3 against 1.2") << "1.2.3" << QByteArray() << ok << with("1.2") << "client";
        QTest::newRow("1.2 against 1.2.1") << "1.2" << QByteArray() << ok << with("1.2.1") << "download";
        QTest::newRow("later field smaller") << "1.3.0" << QByteArray() << ok << with("1.2.9") << "client";
        QTest::newRow("nothing installed") << "" << QByteArray() << ok << newer << "download";
        QTest::newRow("non-numeric parts") << "2.x" << QByteArray() << ok << with("2.0") << "client";
        QTest::newRow("status 0, newer") << "1.0.0" << QByteArray() << ok
                                         << QJsonObject{{"status", 0}, {"version_value", "2.0.0"}} << "page";
        QTest::newRow("status 0, not newer")
            << "2.0.0" << QByteArray() << ok << QJsonObject{{"status", 0}, {"version_value", "2.0.0"}}
            << "client";
        QTest::newRow("no status, newer")
            << "1.0.0" << QByteArray() << ok << QJsonObject{{"version_value", "2.0.0"}, {"file_url", "%PKG%"}}
            << "download";
        QTest::newRow("newer without a package")
            << "1.0.0" << QByteArray() << ok << QJsonObject{{"status", 1}, {"version_value", "2.0.0"}}
            << "client";
        QTest::newRow("no version") << "1.0.0" << QByteArray() << ok << QJsonObject{{"status", 1}}
                                    << "client";
        QTest::newRow("version a number")
            << "1.0.0" << QByteArray() << ok << QJsonObject{{"status", 1}, {"version_value", 2}} << "client";
        QTest::newRow("message not ok")
            << "1.0.0" << QByteArray() << int(ApiService::Reply::WrongMessage) << newer << "client";
        QTest::newRow("no meta goes on to the data")
            << "1.0.0" << QByteArray(R"({"data":{"status":1,"version_value":"2.0.0","file_url":"%PKG%"}})")
            << ok << QJsonObject() << "download";
        QTest::newRow("not JSON") << "1.0.0" << QByteArray("<html>maintenance</html>") << ok << newer
                                  << "client";
        QTest::newRow("JSON but no object") << "1.0.0" << QByteArray("[1,2]") << ok << newer << "client";
        QTest::newRow("500 with an ok body")
            << "1.0.0" << QByteArray() << int(ApiService::Reply::ServerError) << newer << "client";
        QTest::newRow("502 page") << "1.0.0" << QByteArray() << int(ApiService::Reply::NotJson) << newer
                                  << "client";
        QTest::newRow("connection dropped")
            << "1.0.0" << QByteArray() << int(ApiService::Reply::Dropped) << newer << "client";
        QTest::newRow("silent service")
            << "1.0.0" << QByteArray() << int(ApiService::Reply::Silent) << newer << "client";
    }
    void versionReplies()
    {
        QFETCH(QString, installed);
        QFETCH(QByteArray, body);
        QFETCH(int, reply);
        QFETCH(QJsonObject, data);
        QFETCH(QString, outcome);
        if (data.value("file_url") == "%PKG%")
            data["file_url"] = packageUrl("fault=stall&then=stall"); // stays downloading
        body.replace("%PKG%", packageUrl("fault=stall&then=stall").toUtf8());
        m_api->setData(ApiService::VersionPath, data);
        m_api->setReply(ApiService::VersionPath, ApiService::Reply(reply));
        if (!body.isEmpty())
            m_api->setRawBody(ApiService::VersionPath, body);
        m_old.version = installed;
        startUpdater();
        m_old = oldRelease();
        m_widget->downloader()->setVersionTimeout(500);
        m_widget->downloader()->setStallTimeout(60000);

        if (outcome == "download") {
            QTRY_COMPARE(m_fileRequests.size(), 1);
            QVERIFY(m_widget->isVisible());
            QCOMPARE(m_widget->downloader()->state(), DownLoadSoftWare::Downloading);
            QCOMPARE(m_quits->count(), 0);
            QCOMPARE(starts(m_record), QStringList());
            m_widget->downloader()->stopDownload();
            return;
        }
        expectEnded(outcome == "client" ? installed : QString());
        QCOMPARE(m_fileRequests.size(), 0);
        QCOMPARE(m_browser.opened,
                 outcome == "page" ? QList<QUrl>{QUrl("https://127.0.0.1/download/")} : QList<QUrl>());
        QVERIFY(!m_widget->isVisible());
    }

    // The installed version goes out as one encoded value, whatever it holds.
    void queryCarriesTheInstalledVersion_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("newest"); // not newer than the installed one
        QTest::newRow("plain") << QStringLiteral("1.2") << QStringLiteral("0.1");
        QTest::newRow("delimiters") << QStringLiteral("1.0&clientType=9#x y+z") << QStringLiteral("0.1");
        QTest::newRow("non-ASCII") << QString::fromUtf8("1.0-测试") << QStringLiteral("0.1");
        // An empty version compares as 0.
        QTest::newRow("empty") << QString() << QStringLiteral("0");
    }
    void queryCarriesTheInstalledVersion()
    {
        QFETCH(QString, installed);
        QFETCH(QString, newest);
        offer(newest, packageUrl());
        m_old.version = installed;
        startUpdater();
        m_old = oldRelease();
        QTRY_COMPARE(m_api->requests(ApiService::VersionPath).size(), 1);
        const HttpRequest request = m_api->lastRequest(ApiService::VersionPath);
        const QList<HttpRequest::FormItem> expected{
            {"clientType", "1"}, {"userType", "1"}, {"clientVersion", installed}};
        QCOMPARE(request.formItems(), expected);
        // The key comes with its "=", for an empty version too.
        QVERIFY2(request.rawQuery.endsWith("&clientVersion=" + QUrl::toPercentEncoding(installed)),
                 request.rawQuery.constData());
        if (!installed.isEmpty()) {
            expectEnded(installed);
            return;
        }
        // The stand-in client writes the version it knows, none: an empty line.
        QTRY_COMPARE_WITH_TIMEOUT(m_quits->count(), 1, 20000);
        QTRY_COMPARE(TestFiles::read(m_record), QByteArray("\n"));
    }

    // A version reply is a few hundred bytes; one longer than 64 KB (a service that streams
    // without end) is abandoned at that bound, with a line that says so, and the installed client
    // starts, as for any other reply that cannot be used. The updater's own timer is set far
    // beyond the test's wait: only the bound can end these replies in time.
    void versionReplyBound_data()
    {
        QTest::addColumn<int>("framing");
        QTest::addColumn<int>("size");         // the body's bytes; -1: without end
        QTest::addColumn<qint64>("announced"); // Content-Length when other than the size
        QTest::addColumn<QString>("outcome");  // "download" or "client"
        const int bound = 64 * 1024;
        using S = StreamingVersionService;
        QTest::newRow("without end, chunked") << int(S::Chunked) << -1 << qint64(-1) << "client";
        QTest::newRow("without end, until closed") << int(S::UntilClosed) << -1 << qint64(-1) << "client";
        QTest::newRow("announced 100 MB, sent without end")
            << int(S::Length) << -1 << qint64(100 * 1024 * 1024) << "client";
        QTest::newRow("at the bound") << int(S::Length) << bound << qint64(-1) << "download";
        QTest::newRow("at the bound, chunked") << int(S::Chunked) << bound << qint64(-1) << "download";
        QTest::newRow("a byte past the bound") << int(S::Length) << bound + 1 << qint64(-1) << "client";
        QTest::newRow("a byte past the bound, chunked")
            << int(S::Chunked) << bound + 1 << qint64(-1) << "client";
        QTest::newRow("a byte past the bound, until closed")
            << int(S::UntilClosed) << bound + 1 << qint64(-1) << "client";
    }
    void versionReplyBound()
    {
        QFETCH(int, framing);
        QFETCH(int, size);
        QFETCH(qint64, announced);
        QFETCH(QString, outcome);
        // A reply that offers a newer client, its "note" filling it to the size.
        const QByteArray head = "{\"meta\":{\"success\":true,\"message\":\"ok\"},\"data\":{\"status\":1,"
                                "\"version_value\":\"2.0.0\",\"file_url\":\"" +
                                packageUrl("fault=stall&then=stall").toUtf8() + "\",\"note\":\"";
        const QByteArray tail = "\"}}";
        QByteArray body = head;
        if (size >= 0)
            body += QByteArray(size - head.size() - tail.size(), 'x') + tail;
        QVERIFY(size < 0 || body.size() == size);
        StreamingVersionService service;
        QVERIFY(service.listen(QHostAddress::LocalHost));
        service.serve(StreamingVersionService::Framing(framing), body, size < 0, announced);
        LogCapture log;
        startUpdater(service.baseUrl());
        m_widget->downloader()->setVersionTimeout(3600 * 1000);
        m_widget->downloader()->setStallTimeout(60000);

        if (outcome == "download") {
            QTRY_COMPARE(m_fileRequests.size(), 1);
            QVERIFY(m_widget->isVisible());
            QCOMPARE(m_widget->downloader()->state(), DownLoadSoftWare::Downloading);
            QCOMPARE(starts(m_record), QStringList());
            QCOMPARE(LogCapture::lines().filter("version reply").size(), 0);
            m_widget->downloader()->stopDownload();
            return;
        }
        expectEnded(m_old.version);
        QCOMPARE(m_fileRequests.size(), 0);
        QVERIFY(!m_widget->isVisible());
        QVERIFY(service.answered());
        // A reply without end was abandoned: the updater closed the connection while the service
        // sent on.
        if (size < 0)
            QTRY_VERIFY(service.closedByPeer());
        const QStringList said = LogCapture::lines().filter("The version reply is longer than 65536 bytes");
        QVERIFY2(said.size() == 1, qPrintable(LogCapture::lines().join('\n')));
    }

    void noAddressStartsTheClient()
    {
        offer("2.0.0", packageUrl());
        startUpdater("");
        expectEnded(m_old.version);
    }

    // --- download and install, one row per server fault -------------------------------------

    void serverFaults_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("installed");
        QTest::newRow("200") << "" << true;
        QTest::newRow("drop, then resumed") << "fault=drop&then=none" << true;
        QTest::newRow("drop, then 200 ignoring the range") << "fault=drop&then=ignore-range" << true;
        QTest::newRow("drop, then 206 from the wrong byte") << "fault=drop&then=wrong-start" << false;
        QTest::newRow("206 from the wrong byte") << "fault=wrong-start" << false;
        QTest::newRow("drop, then 206 from the wrong byte in a megabyte-long Content-Range")
            << "fault=drop&then=huge-range" << false;
        QTest::newRow("stall, then resumed") << "fault=stall&then=none" << true;
        QTest::newRow("302") << "fault=redirect" << true;
        QTest::newRow("302 with an empty body") << "fault=empty-redirect" << true;
        QTest::newRow("302 chain, relative") << "fault=relative-redirect&hops=3" << true;
        QTest::newRow("5 redirects") << "fault=redirect&hops=5" << true;
        QTest::newRow("6 redirects") << "fault=redirect&hops=6" << false;
        QTest::newRow("302 without Location") << "fault=bare-redirect" << false;
        QTest::newRow("404") << "fault=404" << false;
        QTest::newRow("500") << "fault=500" << false;
        QTest::newRow("500 carrying the package") << "fault=500-body" << false;
        QTest::newRow("Content-Length too large") << "fault=long" << false;
        QTest::newRow("every answer cut") << "fault=drop" << false;
        QTest::newRow("every answer stalls") << "fault=stall" << false;
        QTest::newRow("silent") << "fault=silent" << false;
    }
    void serverFaults()
    {
        QFETCH(QString, query);
        QFETCH(bool, installed);
        offer(m_new.version, packageUrl(query));
        LogCapture log;
        startUpdater();
        const Manifest before = installManifest(m_install);
        const Manifest after = expectedAfter(m_install, m_new, m_record, m_tmp.path());

        expectEnded(installed ? m_new.version : m_old.version);
        // What a server sent is quoted in a bounded part of a line: a warning is the updater's
        // own words and at most 1000 characters of the server's.
        QVERIFY2(log.longestLine() < 1200, qPrintable(QString::number(log.longestLine())));
        if (installed) {
            QCOMPARE(installManifest(m_install), after);
            QCOMPARE(iniVersion(m_install), m_new.version);
        } else {
            expectOldInstallation(before);
        }
        // A resumption asks for the rest, from the bytes already on disk.
        for (const HttpRequest &r : qAsConst(m_fileRequests))
            QVERIFY2(r.header("Range").startsWith("bytes="), r.header("Range").constData());
        if (query.endsWith("then=none"))
            QVERIFY(m_fileRequests.last().header("Range") != "bytes=0-");
    }

    // The downloader alone on the same faults: what it reports complete is the package, byte
    // for byte (a zip reader would accept a package with junk before it); a failure leaves no
    // file. A package left by an earlier run is there at each start.
    void packageDownload_data() { serverFaults_data(); }
    void packageDownload()
    {
        QFETCH(QString, query);
        QFETCH(bool, installed);
        const QString dir = m_tmp.path() + "/download_" + QString(QTest::currentDataTag()).replace(' ', '_');
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QDir::setCurrent(dir));
        QVERIFY(
            makeZip(m_tmp.path() + "/files/pkg.zip", packageEntries(newRelease(40, 300000), "/dev/null"), 0));
        const QByteArray source = TestFiles::read(m_tmp.path() + "/files/pkg.zip");
        TestFiles::write(dir + "/edu_update.zip", QByteArray(7000, 's'));

        DownLoadSoftWare dl;
        dl.setRetryDelay(20);
        dl.setStallTimeout(400);
        QByteArray got;
        QSignalSpy finished(&dl, &DownLoadSoftWare::vDownloadFinished);
        QSignalSpy failed(&dl, &DownLoadSoftWare::vGetDownloadError);
        connect(&dl, &DownLoadSoftWare::vDownloadFinished, this,
                [&](const QString &path) { got = TestFiles::read(path); });
        dl.downloadPackage(packageUrl(query));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failed.count(), 1, 20000);
        QTest::qWait(100);
        QCOMPARE(finished.count() + failed.count(), 1);
        if (installed) {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(got.size(), source.size());
            QVERIFY(got == source);
        } else {
            QCOMPARE(failed.count(), 1);
            QVERIFY(!QFile::exists(dir + "/edu_update.zip"));
        }
        QCOMPARE(dl.state(), DownLoadSoftWare::Idle);
    }

    // Ten resumptions per run; the eleventh drop ends the update with the installed client.
    void elevenDropsStartTheOldClient()
    {
        offer(m_new.version, packageUrl("fault=drop"));
        startUpdater();
        const Manifest before = installManifest(m_install);
        expectEnded(m_old.version);
        expectOldInstallation(before);
        QCOMPARE(m_fileRequests.size(), 1 + DownLoadSoftWare::MaxResumptions);
        QCOMPARE(m_widget->downloader()->retriesLeft(), 0);
    }

    // A package that an earlier run left is not appended to: the new one starts empty.
    void stalePackageIsNotAppendedTo()
    {
        offer(m_new.version, packageUrl());
        startUpdater();
        // Written while the version query is out, before the download opens the file.
        TestFiles::write(m_install + "/edu_update.zip", QByteArray(5000, 's'));
        expectEnded(m_new.version);
        QCOMPARE(iniVersion(m_install), m_new.version);
    }

    void packageThatFailsToInstallKeepsTheOldClient_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("entry outside the installation") << "unsafe";
        QTest::newRow("client a folder") << "client-folder";
        QTest::newRow("not a zip") << "garbage";
    }
    void packageThatFailsToInstallKeepsTheOldClient()
    {
        QFETCH(QString, damage);
        QVector<ZipEntry> entries = packageEntries(m_new, m_tmp.path() + "/unused");
        if (damage == "unsafe")
            entries.insert(5, {"../escaped.txt", "evil", 0100644});
        if (damage == "client-folder")
            entries.last() = {"Quillory/", {}, 040755};
        const QString zip = m_tmp.path() + "/files/bad.zip";
        QVERIFY(makeZip(zip, entries));
        if (damage == "garbage")
            TestFiles::write(zip, QByteArray(20000, 'g'));
        offer(m_new.version, m_host->baseUrl() + "bad.zip");
        startUpdater();
        const Manifest before = installManifest(m_install);
        expectEnded(m_old.version);
        expectOldInstallation(before);
        QVERIFY(!QFile::exists(m_tmp.path() + "/escaped.txt"));
    }

    // --- the quit question ------------------------------------------------------------------

    void quitQuestion_data()
    {
        QTest::addColumn<bool>("sure");
        QTest::addColumn<bool>("completeMeanwhile"); // the download ends while the question is open
        QTest::newRow("cancel") << false << false;
        QTest::newRow("sure") << true << false;
        QTest::newRow("complete meanwhile, then cancel") << false << true;
        QTest::newRow("complete meanwhile, then sure") << true << true;
    }
    void quitQuestion()
    {
        QFETCH(bool, sure);
        QFETCH(bool, completeMeanwhile);
        // The first answer stalls half-way; "then=none" lets the resumption complete it.
        offer(m_new.version,
              packageUrl(completeMeanwhile ? "fault=stall&then=none" : "fault=stall&then=stall"));
        startUpdater();
        const Manifest before = installManifest(m_install);
        m_widget->downloader()->setStallTimeout(completeMeanwhile ? 300 : 60000);
        QTRY_VERIFY(m_widget->isVisible());
        QTRY_COMPARE(m_fileRequests.size(), 1);

        m_widget->vAppQuit();
        QVERIFY(m_widget->quitBox()->isVisible());
        if (completeMeanwhile) {
            QTRY_COMPARE(m_fileRequests.size(), 2);
            QTRY_COMPARE(m_widget->downloader()->state(), DownLoadSoftWare::Idle);
            QTest::qWait(100);
            QCOMPARE(iniVersion(m_install), m_old.version); // nothing installed while it asks
            QCOMPARE(starts(m_record), QStringList());
        }
        (sure ? m_widget->sureButton() : m_widget->cancelButton())->click();
        QVERIFY(!m_widget->quitBox()->isVisible());

        if (sure) {
            QCOMPARE(m_widget->downloader()->state(), DownLoadSoftWare::Idle);
            expectEnded(m_old.version);
            expectOldInstallation(before);
        } else if (completeMeanwhile) {
            expectEnded(m_new.version);
            QCOMPARE(iniVersion(m_install), m_new.version);
        } else {
            QTest::qWait(200);
            QCOMPARE(m_widget->downloader()->state(), DownLoadSoftWare::Downloading);
            QCOMPARE(m_quits->count(), 0);
            QCOMPARE(starts(m_record), QStringList());
            m_widget->downloader()->stopDownload();
        }
    }

    // --- a run kept out by another ---------------------------------------------------------

    // A run that another live run keeps out of the installation (the table at the top of
    // tst_updaterun.cpp): it shows that it waits, asks nothing and changes nothing while that run
    // holds the installation. When that run ends having taken its road out (its word "ended" in
    // the lock file), this run ends too and starts no client: the client that run started is the
    // student's. When that run was stopped on its way (its word "running", or no word), this run
    // goes on as a run that starts then: here it updates and starts the new client. The student
    // can leave the wait, by the close button or by closing the window, and ends it with no
    // client; or cancel and wait on.
    void keptOutRunWaits_data()
    {
        QTest::addColumn<QByteArray>("word"); // in the lock file when the other run ends
        QTest::addColumn<QString>("student"); // what the student does while this run waits
        QTest::addColumn<QString>("outcome"); // "no client", "update" or "left"
        const QByteArray ended("ended 4242\n");
        const QByteArray running("running 4242\n");
        QTest::newRow("other run ended") << ended << QString() << "no client";
        QTest::newRow("other run stopped on its way") << running << QString() << "update";
        QTest::newRow("other run left no word") << QByteArray() << QString() << "update";
        QTest::newRow("other run left garbage") << QByteArray("\xff\0ended 1\n", 11) << QString() << "update";
        QTest::newRow("close button, sure") << running << "close button, sure"
                                            << "left";
        QTest::newRow("close button, cancel, other run ended") << ended << "close button, cancel"
                                                               << "no client";
        QTest::newRow("window closed, sure") << ended << "window closed, sure"
                                             << "left";
        QTest::newRow("window closed, cancel, other run stopped") << running << "window closed, cancel"
                                                                  << "update";
    }
    void keptOutRunWaits()
    {
        QFETCH(QByteArray, word);
        QFETCH(QString, student);
        QFETCH(QString, outcome);
        offer(m_new.version, packageUrl());
        pid_t holder = -1;
        const auto release = qScopeGuard([&holder] {
            if (holder > 0)
                LockHolder::killHolder(holder);
        });
        QString lock;
        startUpdater(QString(), newRelease(), [&] {
            lock = updateLock(m_install);
            holder = LockHolder::holdLock(lock);
        });
        QVERIFY(holder > 0);
        const Manifest before = installManifest(m_install);
        const Manifest after = expectedAfter(m_install, m_new, m_record, m_tmp.path());

        QTRY_VERIFY(m_widget->isVisible());
        QVERIFY(m_widget->isWaiting());
        QCOMPARE(m_widget->caption()->text(), QString("Waiting for the update that is running"));
        QCOMPARE(m_widget->progressBar()->maximum(), 0); // busy
        if (student.startsWith("close button"))
            QTest::mouseClick(m_widget->closeButton(), Qt::LeftButton);
        else if (student.startsWith("window closed"))
            QVERIFY(!m_widget->close()); // it asks first
        if (!student.isEmpty()) {
            QTRY_VERIFY(m_widget->quitBox()->isVisible());
            QTest::mouseClick(student.endsWith("sure") ? m_widget->sureButton() : m_widget->cancelButton(),
                              Qt::LeftButton);
            QVERIFY(!m_widget->quitBox()->isVisible());
        }
        if (outcome == "left") {
            QTRY_COMPARE(m_quits->count(), 1);
        } else {
            QTest::qWait(200);
            QCOMPARE(m_quits->count(), 0);
            QVERIFY(m_widget->isVisible());
        }
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 0);
        QCOMPARE(starts(m_record), QStringList());
        QCOMPARE(installManifest(m_install), before);

        // The other run ends (or is killed), with its word in the lock file.
        TestFiles::write(lock, word);
        LockHolder::killHolder(holder);
        holder = -1;
        if (outcome == "update") {
            expectEnded(m_new.version);
            QCOMPARE(installManifest(m_install), after);
            QCOMPARE(iniVersion(m_install), m_new.version);
            QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 1);
            return;
        }
        expectEnded(QString());
        expectOldInstallation(before);
        QCOMPARE(m_api->requests(ApiService::VersionPath).size(), 0);
    }

    // --- progress -------------------------------------------------------------------------

    void progressBar_data()
    {
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<int>("shown");
        QTest::newRow("up to 8 leaves it at 0") << QList<int>{1, 5, 8} << 0;
        QTest::newRow("above 8 shows") << QList<int>{5, 9} << 9;
        QTest::newRow("100") << QList<int>{40, 100} << 100;
        QTest::newRow("above 100 ignored") << QList<int>{40, 150} << 40;
    }
    void progressBar()
    {
        QFETCH(QList<int>, values);
        QFETCH(int, shown);
        offer("0.1", packageUrl());
        startUpdater();
        for (int v : qAsConst(values))
            m_widget->vDownLoadProgress(v);
        QCOMPARE(m_widget->progressBar()->value(), shown);
        expectEnded(m_old.version);
    }

    // The downloader's progress is of the whole package: after a resumption it goes on from
    // where it was and never passes 100.
    void progressIsOfTheWholePackage()
    {
        offer(m_new.version, packageUrl("fault=drop&then=none"));
        startUpdater(QString(), newRelease(40, 400000));
        QList<int> seen;
        connect(m_widget->downloader(), &DownLoadSoftWare::vDownLoadProgress, this,
                [&](int v) { seen << v; });
        int resumedAt = -1; // how many values were seen when the resumption was asked for
        QMetaObject::Connection watch =
            connect(&m_server, &HttpServer::requestReceived, this, [&](const HttpRequest &r) {
                if (r.path.startsWith("/files/") && r.header("Range") != "bytes=0-" && resumedAt < 0)
                    resumedAt = seen.size();
            });
        expectEnded(m_new.version);
        disconnect(watch);
        QVERIFY2(resumedAt > 0 && resumedAt < seen.size(), qPrintable(QString::number(resumedAt)));
        QVERIFY2(seen.at(resumedAt - 1) >= 40, qPrintable(QString::number(seen.at(resumedAt - 1))));
        QVERIFY(seen.at(resumedAt) >= seen.at(resumedAt - 1));
        QCOMPARE(seen.last(), 100);
        QVERIFY(*std::max_element(seen.begin(), seen.end()) <= 100);
        QCOMPARE(m_widget->progressBar()->value(), 100);
    }
};

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
