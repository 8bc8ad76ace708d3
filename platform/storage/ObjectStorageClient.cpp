/*
 * Uploads one local file in a single signed HTTP PUT and turns whatever happens into a
 * PutObjectOutcome. putObject checks its input, reads the file, signs the headers, sends the
 * request and waits in a local event loop until the reply finishes, is aborted or the program
 * quits. The values that go into stringToSign must be the very ones sent as headers, since the
 * service computes the signature again from what it receives. Local failures return before any
 * request exists.
 */
#include "platform/storage/ObjectStorageClient.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtDebug>

namespace {

// Leaves ok false and httpStatus 0, which tells the caller that no HTTP answer was involved.
PutObjectOutcome localFailure(const QString &code, const QString &message)
{
    PutObjectOutcome outcome;
    outcome.code = code;
    outcome.message = message;
    return outcome;
}

// Reads <Error><Code/><Message/><RequestId/></Error>; what is missing stays as it is.
// The most of the bucket's answer that is read.
constexpr qint64 MaxAnswerSize = 64 * 1024;

// Elements are matched by name at any depth. Text that isn't XML puts the reader into its error
// state, which also makes atEnd true, so the loop ends and the caller's HttpError code stands.
void readErrorBody(const QByteArray &body, PutObjectOutcome *outcome)
{
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        if (name == QLatin1String("Code"))
            outcome->code = xml.readElementText();
        else if (name == QLatin1String("Message"))
            outcome->message = xml.readElementText();
        else if (name == QLatin1String("RequestId"))
            outcome->requestId = xml.readElementText();
    }
}

// Encodes each segment by itself so the slashes between them survive: "a b/c#1.png" becomes
// "a%20b/c%231.png". Without this, "#" would start a URL fragment and cut the key short. The
// signature takes the key unencoded.
QString encodedKey(const QString &key)
{
    QStringList parts = key.split(QLatin1Char('/'));
    for (QString &part : parts)
        part = QString::fromLatin1(QUrl::toPercentEncoding(part));
    return parts.join(QLatin1Char('/'));
}

} // namespace

ObjectStorageClient::ObjectStorageClient(const QString &endpoint, const QString &accessKeyId,
                                         const QString &accessKeySecret)
    : m_endpoint(endpoint), m_accessKeyId(accessKeyId), m_accessKeySecret(accessKeySecret),
      m_manager(new QNetworkAccessManager)
{
    while (m_endpoint.endsWith(QLatin1Char('/')))
        m_endpoint.chop(1);
}

// Defined here because the header only forward declares QNetworkAccessManager, and unique_ptr
// needs the full type to delete it.
ObjectStorageClient::~ObjectStorageClient() = default;

QByteArray ObjectStorageClient::stringToSign(const QByteArray &verb, const QByteArray &contentMd5,
                                             const QByteArray &contentType, const QByteArray &date,
                                             const QString &bucket, const QString &key)
{
    // The two-argument arg fills both places in one pass, so a key that itself contains "%1" is
    // not substituted again.
    return verb + '\n' + contentMd5 + '\n' + contentType + '\n' + date + '\n' +
           QStringLiteral("/%1/%2").arg(bucket, key).toUtf8();
}

QByteArray ObjectStorageClient::signature(const QString &accessKeySecret, const QByteArray &stringToSign)
{
    // The base64 is taken over the 20 raw digest bytes, not over their hex form, which gives 28
    // characters.
    return QMessageAuthenticationCode::hash(stringToSign, accessKeySecret.toUtf8(), QCryptographicHash::Sha1)
        .toBase64();
}

QByteArray ObjectStorageClient::contentTypeFor(const QString &key)
{
    const QString lower = key.toLower();
    if (lower.endsWith(QLatin1String(".png")))
        return "image/png";
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return "image/jpeg";
    return "application/octet-stream";
}

PutObjectOutcome ObjectStorageClient::putObject(const QString &bucket, const QString &key,
                                                const QString &filePath)
{
    const QUrl endpoint(m_endpoint, QUrl::StrictMode);
    const QString scheme = endpoint.scheme();
    if (!endpoint.isValid() || endpoint.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return localFailure(QStringLiteral("InvalidEndpoint"),
                            QStringLiteral("not an http(s) address: \"%1\"").arg(m_endpoint));
    // The key id goes into a header line: no line breaks, no colon.
    if (m_accessKeyId.isEmpty() || m_accessKeySecret.isEmpty() ||
        m_accessKeyId.contains(QRegularExpression(QStringLiteral("[\\r\\n:]"))))
        return localFailure(QStringLiteral("InvalidAccessKey"), QStringLiteral("no usable access key"));
    // A slash in the bucket would move the border between bucket and key. Whole segments are
    // compared, so "a/../b" is refused, as a URL path could resolve it to another object than the
    // one signed, while "a..b" passes.
    if (bucket.isEmpty() || bucket.contains(QLatin1Char('/')) || key.isEmpty() ||
        key.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return localFailure(QStringLiteral("InvalidObjectName"),
                            QStringLiteral("bad bucket or key: \"%1\" \"%2\"").arg(bucket, key));

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return localFailure(QStringLiteral("FileNotFound"),
                            QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString()));
    // Tested before readAll because the whole body is held in memory. A file of exactly
    // MaxObjectSize still goes through.
    if (file.size() > MaxObjectSize)
        return localFailure(QStringLiteral("EntityTooLarge"),
                            QStringLiteral("%1 has %2 bytes").arg(filePath).arg(file.size()));
    const QByteArray body = file.readAll();

    const QByteArray md5 = QCryptographicHash::hash(body, QCryptographicHash::Md5).toBase64();
    const QByteArray type = contentTypeFor(key);
    // The C locale keeps day and month names English whatever the system language, as the HTTP
    // date format demands. The same bytes are signed and sent.
    const QByteArray date =
        QLocale::c()
            .toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss"))
            .toLatin1() +
        " GMT";
    const QByteArray authorization =
        "OSS " + m_accessKeyId.toUtf8() + ':' +
        signature(m_accessKeySecret, stringToSign("PUT", md5, type, date, bucket, key));

    QNetworkRequest request(
        QUrl(m_endpoint + QLatin1Char('/') + bucket + QLatin1Char('/') + encodedKey(key)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, type);
    request.setRawHeader("Content-MD5", md5);
    request.setRawHeader("Date", date);
    request.setRawHeader("Authorization", authorization);
    // A redirect is not followed, so the signed request goes only to the configured endpoint. A
    // 301 ends up below as HttpError301.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // The bucket answers with a short XML document at most (its error): a longer answer is cut off
    // as it comes, not held whole.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply *reply = m_manager->put(request, body);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    bool tooLong = false;
    // The lambdas capture locals by reference. With loop as their context object, the connections
    // go when this function returns. abort makes the reply emit finished, which ends the loop.
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 announced) {
        // announced is -1 while the length is unknown, which passes this test. The flag keeps
        // progress signals that arrive during the abort from aborting again.
        if (!tooLong && (received > MaxAnswerSize || announced > MaxAnswerSize)) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(m_timeoutMs);
    // A reply that has already finished won't emit the signal again, so entering the loop then
    // would wait for something that has passed.
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();
    // The loop also ends when the program does: an answer still coming then is none.
    if (!reply->isFinished()) {
        // Setting the flag sends this case to the RequestTimeout branch below.
        timedOut = true;
        reply->abort();
    }

    PutObjectOutcome outcome;
    outcome.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.requestId = QString::fromLatin1(reply->rawHeader("x-oss-request-id"));
    // The abort flags come before the status, because a 200 may have arrived before the reply was
    // cut off. A 2xx whose transfer then failed is no success either: it falls through to the last
    // branch as HttpError200.
    if (tooLong) {
        outcome.code = QStringLiteral("NetworkError");
        outcome.message = QStringLiteral("an answer longer than %1 bytes").arg(MaxAnswerSize);
    } else if (timedOut) {
        outcome.code = QStringLiteral("RequestTimeout");
        outcome.message = QStringLiteral("no answer within %1 ms").arg(m_timeoutMs);
    } else if (outcome.httpStatus >= 200 && outcome.httpStatus < 300 &&
               reply->error() == QNetworkReply::NoError) {
        outcome.ok = true;
    } else if (outcome.httpStatus == 0) {
        outcome.code = QStringLiteral("NetworkError");
        outcome.message = reply->errorString();
    } else {
        // The status gives a fallback code, for example HttpError403. readErrorBody then replaces
        // code, message and request id with those the service names in its answer.
        outcome.code = QStringLiteral("HttpError%1").arg(outcome.httpStatus);
        outcome.message = reply->errorString();
        readErrorBody(reply->readAll(), &outcome);
    }
    // The reply is freed once control is back in an event loop, so signal handling still under way
    // can finish with it.
    reply->deleteLater();
    return outcome;
}
