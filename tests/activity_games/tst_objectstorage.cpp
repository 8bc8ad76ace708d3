// The object-storage client against the local bucket: signed uploads, the bucket's refusals and
// the failures that never reach it.

#include "platform/storage/ObjectStorageClient.h"
#include "tests/http/StreamedReply.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/ObjectStoreHost.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The same pair goes to the bucket in init() and to the client in each test, so both sides work
// out a signature from the same secret. The rows in failures_data() then spoil one half at a time.
const QString KeyId = QStringLiteral("LTAI5tQuillory01");
const QString Secret = QStringLiteral("s3cretS3cretS3cretS3cretS3cret");
} // namespace

class TestObjectStorage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and before each data row, so the list of uploads
    // starts empty every time.
    void init();
    void cleanup();
    void signedUpload();
    void failures_data();
    void failures();
    void stalledBucketTimesOut();
    void answerWithoutEndFails_data();
    void answerWithoutEndFails();

private:
    // Gives an empty path when the file cannot be written. The file name is fixed, so a second
    // call within one test replaces the first file.
    QString writeFile(const QByteArray &bytes);

    HttpServer *m_server = nullptr;
    ObjectStoreHost *m_bucket = nullptr;
    QTemporaryDir *m_dir = nullptr;
};

void TestObjectStorage::init()
{
    m_server = new HttpServer;
    QVERIFY(m_server->listen());
    m_bucket = new ObjectStoreHost(m_server, QStringLiteral("/oss/"));
    m_bucket->setCredentials(KeyId, Secret);
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestObjectStorage::cleanup()
{
    // The bucket was built on the server's pointer, so it goes first. Deleting the directory
    // object also removes the files written into it.
    delete m_bucket;
    delete m_server;
    delete m_dir;
}

QString TestObjectStorage::writeFile(const QByteArray &bytes)
{
    const QString path = m_dir->filePath(QStringLiteral("shot.png"));
    QFile file(path);
    // A short write counts as a failure, and so does the -1 that write() returns on error. On
    // success the file is closed and flushed as it leaves scope, before the caller uses the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestObjectStorage::signedUpload()
{
    // These are 8 signature bytes and 5000 filler bytes, 5008 in all. The CR, LF and 0x1A among
    // them would show up any text conversion on the way, as the stored object is compared byte for
    // byte below.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(5000, 'p');
    const QString path = writeFile(png);
    // A slash is added here, while failures() passes the endpoint as it is, so the client has to
    // cope with both spellings.
    ObjectStorageClient client(m_bucket->endpoint() + QLatin1Char('/'), KeyId, Secret);
    // The space in the key cannot stand raw in a request line. The client must encode it and still
    // sign a form that the bucket arrives at too, and the bucket must give back the plain key.
    const PutObjectOutcome outcome =
        client.putObject(QStringLiteral("corvella-img"), QStringLiteral("feedbackImg/a b.png"), path);
    QVERIFY2(outcome.isSuccess(), qPrintable(outcome.code + QLatin1Char(' ') + outcome.message));
    QVERIFY(!outcome.requestId.isEmpty());

    QCOMPARE(m_bucket->uploads().size(), 1);
    const ObjectStoreHost::Upload upload = m_bucket->uploads().first();
    QVERIFY(upload.signatureValid);
    QCOMPARE(upload.bucket, QStringLiteral("corvella-img"));
    QCOMPARE(upload.key, QStringLiteral("feedbackImg/a b.png"));
    QCOMPARE(upload.request.header("Content-Type"), QByteArray("image/png"));
    QCOMPARE(m_bucket->object(QStringLiteral("corvella-img"), QStringLiteral("feedbackImg/a b.png")), png);
    // The secret signs the request and goes nowhere in it.
    QByteArray everything = upload.request.target + upload.request.body;
    for (const auto &header : upload.request.headers)
        everything += header.first + header.second;
    QVERIFY(!everything.contains(Secret.toUtf8()));
}

// Each row departs from a good upload in one point. The last column tells failures found before
// anything is sent from those that happen once the request has reached the bucket.
void TestObjectStorage::failures_data()
{
    // A null endpoint stands for the bucket's own address, which is not known until init() has run
    // for the row.
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("keyId");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("key");
    // The mode travels as an int, which needs no meta-type declaration, and failures() casts it
    // back.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("reachesBucket");

    const int accept = int(ObjectStoreHost::Mode::Accept);
    const QString key = QStringLiteral("feedbackImg/x.png");
    QTest::newRow("wrong secret") << QString() << KeyId << QStringLiteral("not the secret") << key << accept
                                  << true << "SignatureDoesNotMatch" << true;
    QTest::newRow("unknown key id") << QString() << QStringLiteral("someoneelse") << Secret << key << accept
                                    << true << "InvalidAccessKeyId" << true;
    QTest::newRow("bucket refuses") << QString() << KeyId << Secret << key
                                    << int(ObjectStoreHost::Mode::Refuse) << true << "AccessDenied" << true;
    QTest::newRow("bucket drops") << QString() << KeyId << Secret << key << int(ObjectStoreHost::Mode::Drop)
                                  << true << "NetworkError" << true;
    QTest::newRow("file missing") << QString() << KeyId << Secret << key << accept << false << "FileNotFound"
                                  << false;
    QTest::newRow("no secret") << QString() << KeyId << QString() << key << accept << true
                               << "InvalidAccessKey" << false;
    // Put into a header as it is, the CR LF would end that line and turn "X-Evil: 1" into a header
    // of its own, so the id has to be refused before a request is built.
    QTest::newRow("key id with a line break") << QString() << QStringLiteral("id\r\nX-Evil: 1") << Secret
                                              << key << accept << true << "InvalidAccessKey" << false;
    QTest::newRow("file endpoint") << QStringLiteral("file:///tmp") << KeyId << Secret << key << accept
                                   << true << "InvalidEndpoint" << false;
    // A single blank and not QString(), because failures() would replace a null endpoint with the
    // bucket's address.
    QTest::newRow("empty endpoint") << QStringLiteral(" ") << KeyId << Secret << key << accept << true
                                    << "InvalidEndpoint" << false;
    // Resolving the ".." would turn this key into "x.png", a different object from the one named.
    QTest::newRow("key climbing out")
        << QString() << KeyId << Secret << QStringLiteral("feedbackImg/../x.png") << accept << true
        << "InvalidObjectName" << false;
}

void TestObjectStorage::failures()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, keyId);
    QFETCH(QString, secret);
    QFETCH(QString, key);
    QFETCH(int, mode);
    QFETCH(bool, fileExists);
    QFETCH(QString, code);
    QFETCH(bool, reachesBucket);

    m_bucket->setMode(ObjectStoreHost::Mode(mode));
    // Nothing writes none.png, and the directory is new for each row, so that path is sure to be
    // missing.
    const QString path = fileExists ? writeFile("picture") : m_dir->filePath(QStringLiteral("none.png"));
    // The test is isNull() and not isEmpty(), so that only a column left as QString() picks the
    // bucket's address.
    ObjectStorageClient client(endpoint.isNull() ? m_bucket->endpoint() : endpoint, keyId, secret);
    const PutObjectOutcome outcome = client.putObject(QStringLiteral("corvella-img"), key, path);
    QVERIFY(!outcome.isSuccess());
    QCOMPARE(outcome.code, code);
    QVERIFY(!outcome.message.isEmpty());
    // The network layer may try a dropped request a second time.
    QCOMPARE(!m_bucket->uploads().isEmpty(), reachesBucket);
    // A request id is expected only with an HTTP error answer. Local refusals and dropped
    // connections have no such answer to take one from.
    if (outcome.httpStatus >= 400)
        QVERIFY(!outcome.requestId.isEmpty());
    QVERIFY(m_bucket->object(QStringLiteral("corvella-img"), key).isNull());
}

void TestObjectStorage::stalledBucketTimesOut()
{
    // The bucket takes the request and leaves it unanswered, so only the client's own limit of 300
    // ms can end the call. The 5000 ms bound below leaves room for a slow machine.
    m_bucket->setMode(ObjectStoreHost::Mode::Stall);
    ObjectStorageClient client(m_bucket->endpoint(), KeyId, Secret);
    client.setTimeout(300);
    QElapsedTimer clock;
    clock.start();
    const PutObjectOutcome outcome =
        client.putObject(QStringLiteral("corvella-img"), QStringLiteral("k.png"), writeFile("x"));
    QCOMPARE(outcome.code, QStringLiteral("RequestTimeout"));
    QVERIFY(clock.elapsed() < 5000);
}

void TestObjectStorage::answerWithoutEndFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("chunked without end") << "chunked";
    QTest::newRow("announced without end") << "announced";
}

// A host that answers the upload with a body without end: the upload fails at once, as one whose
// answer never came whole, and is not held in memory.
void TestObjectStorage::answerWithoutEndFails()
{
    QFETCH(QString, kind);
    // This server has no routes, so the upload falls to the endless reply set as its fallback. The
    // bucket from init() takes no part.
    HttpServer host;
    QVERIFY(host.listen());
    host.setFallback(StreamedReply::handler(kind, StreamedReply::EndlessGuard));
    ObjectStorageClient client(host.baseUrl() + QStringLiteral("/oss/"), KeyId, Secret);
    const PutObjectOutcome outcome =
        client.putObject(QStringLiteral("corvella-img"), QStringLiteral("k.png"), writeFile("x"));
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.code, QStringLiteral("NetworkError"));
    // A dropped connection gives NetworkError too, so the code alone would not prove the point.
    // The byte count in the message shows that the limit on the answer's size ended the upload.
    QVERIFY2(outcome.message.contains(QStringLiteral("65536 bytes")), qPrintable(outcome.message));
}

// No widgets are used, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestObjectStorage)
#include "tst_objectstorage.moc"
