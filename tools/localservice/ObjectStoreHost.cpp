/*
 * Answers PUT uploads under one path prefix of an HttpServer the way a storage bucket would.
 * Requests arrive in handle, which splits the path into bucket and key and acts by the current
 * mode; in Accept mode check decides between an error reply and keeping the body. Each request
 * passes through record before it is answered, dropped or left waiting, so the upload list and the
 * signal cover refused ones too. Credentials have to be set before an upload can be accepted.
 */
#include "tools/localservice/ObjectStoreHost.h"

#include "tools/localservice/HttpResponder.h"
#include "tools/localservice/HttpServer.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QtDebug>

ObjectStoreHost::ObjectStoreHost(HttpServer *server, const QString &prefix, QObject *parent)
    : QObject(parent), m_server(server), m_prefix(prefix)
{
    // The prefix is kept with a slash at both ends, "oss" becoming "/oss/"; endpoint and handle
    // cut by its length and rely on that.
    if (!m_prefix.startsWith(QLatin1Char('/')))
        m_prefix.prepend(QLatin1Char('/'));
    if (!m_prefix.endsWith(QLatin1Char('/')))
        m_prefix.append(QLatin1Char('/'));
    // The route keeps a bare pointer to this object, which therefore has to live as long as the
    // server may call it.
    server->routePrefix("PUT", m_prefix, [this](HttpResponder *r) { handle(r); });
}

void ObjectStoreHost::setCredentials(const QString &accessKeyId, const QString &accessKeySecret)
{
    m_accessKeyId = accessKeyId;
    m_accessKeySecret = accessKeySecret;
}

QString ObjectStoreHost::endpoint() const
{
    return m_server->baseUrl() + m_prefix.left(m_prefix.size() - 1);
}

QByteArray ObjectStoreHost::object(const QString &bucket, const QString &key) const
{
    return m_objects.value(bucket + QLatin1Char('/') + key);
}

void ObjectStoreHost::clear()
{
    // Only what was received is forgotten: mode, credentials and the request id counter stay as
    // they are.
    m_uploads.clear();
    m_objects.clear();
}

void ObjectStoreHost::record(const Upload &upload)
{
    m_uploads.append(upload);
    // After the 101st upload the first one goes. Stored bodies are not bounded by this; they stay
    // until clear.
    while (m_uploads.size() > MaxRecorded)
        m_uploads.removeFirst();
    // handle stores an accepted body only after this signal, so a directly connected slot that
    // calls object still gets the earlier body or none.
    emit uploadReceived(upload);
}

// The first check that fails gives the code. The signature flag stays false on the early returns,
// but is true together with "InvalidDigest".
QString ObjectStoreHost::check(const HttpRequest &request, const QString &bucket, const QString &key,
                               bool *signatureValid) const
{
    *signatureValid = false;
    if (bucket.isEmpty() || key.isEmpty())
        return QStringLiteral("InvalidObjectName");
    const QByteArray authorization = request.header("Authorization");
    // The test for an empty id is needed because "OSS :x" would otherwise match credentials that
    // were never set.
    if (!authorization.startsWith("OSS ") || m_accessKeyId.isEmpty())
        return QStringLiteral("InvalidAccessKeyId");
    // In "OSS ab:sig" the last colon is at 6, so the id is the 2 characters from 4 on. Base64 has
    // no colon, so the last one is the separator even if the id holds one; -1 for no colon is
    // caught by the lower bound.
    const int colon = authorization.lastIndexOf(':');
    if (colon < 4 || authorization.mid(4, colon - 4) != m_accessKeyId.toUtf8())
        return QStringLiteral("InvalidAccessKeyId");

    const QByteArray md5 = request.header("Content-MD5");
    // Written out here rather than shared with the client, so that a fault in one shows.
    const QByteArray toSign = "PUT\n" + md5 + '\n' + request.header("Content-Type") + '\n' +
                              request.header("Date") + '\n' +
                              QStringLiteral("/%1/%2").arg(bucket, key).toUtf8();
    const QByteArray expected =
        QMessageAuthenticationCode::hash(toSign, m_accessKeySecret.toUtf8(), QCryptographicHash::Sha1)
            .toBase64();
    *signatureValid = authorization.mid(colon + 1) == expected;
    if (!*signatureValid)
        return QStringLiteral("SignatureDoesNotMatch");
    // The signature covers the Content-MD5 header but not the body itself, so the body needs its
    // own comparison. An empty header value equals no digest and is refused here.
    if (md5 != QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toBase64())
        return QStringLiteral("InvalidDigest");
    return QString();
}

void ObjectStoreHost::refuse(HttpResponder *responder, int status, const QString &code,
                             const QString &message, const QByteArray &requestId)
{
    // The request id goes in unescaped because handle builds it from hex digits alone.
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n  <Code>" +
                            code.toHtmlEscaped().toUtf8() + "</Code>\n  <Message>" +
                            message.toHtmlEscaped().toUtf8() + "</Message>\n  <RequestId>" + requestId +
                            "</RequestId>\n</Error>\n";
    HttpResponse response(status, body, "application/xml");
    response.setHeader("x-oss-request-id", requestId);
    responder->send(response);
}

void ObjectStoreHost::handle(HttpResponder *responder)
{
    const HttpRequest &request = responder->request();
    // With the prefix "/oss/", "/oss/b/a/c.png" gives bucket "b" and key "a/c.png". Without a
    // further slash the key is empty, which check refuses as "InvalidObjectName".
    const QString rest = request.path.mid(m_prefix.size());
    const int slash = rest.indexOf(QLatin1Char('/'));
    Upload upload;
    upload.request = request;
    upload.bucket = slash < 0 ? rest : rest.left(slash);
    upload.key = slash < 0 ? QString() : rest.mid(slash + 1);
    // The tenth request gets 23 zeros and "A". The counter moves on in every mode.
    const QByteArray requestId = QByteArray::number(m_nextRequestId++, 16).rightJustified(24, '0').toUpper();

    switch (m_mode) {
    case Mode::Drop:
        upload.refusal = QStringLiteral("Dropped");
        record(upload);
        responder->drop();
        return;
    case Mode::Stall:
        upload.refusal = QStringLiteral("Stalled");
        record(upload);
        return;
    case Mode::Refuse:
        // The returned code is ignored: the call is there to fill in signatureValid, so the record
        // shows whether the refused request was signed correctly.
        check(request, upload.bucket, upload.key, &upload.signatureValid);
        upload.refusal = QStringLiteral("AccessDenied");
        record(upload);
        refuse(responder, 403, upload.refusal, QStringLiteral("Access denied by the bucket policy."),
               requestId);
        return;
    case Mode::Accept:
        break;
    }

    upload.refusal = check(request, upload.bucket, upload.key, &upload.signatureValid);
    record(upload);
    if (!upload.refusal.isEmpty()) {
        qWarning() << "ObjectStoreHost: refused" << request.path << upload.refusal;
        refuse(responder, upload.refusal == QLatin1String("InvalidDigest") ? 400 : 403, upload.refusal,
               QStringLiteral("The request was not accepted."), requestId);
        return;
    }
    // A later upload to the same bucket and key replaces the body. Storing comes before the
    // answer, so a client that has its 200 can count on the object being there.
    m_objects.insert(upload.bucket + QLatin1Char('/') + upload.key, request.body);
    HttpResponse response(200, QByteArray());
    response.setHeader("ETag",
                       '"' + QCryptographicHash::hash(request.body, QCryptographicHash::Md5).toHex() + '"');
    response.setHeader("x-oss-request-id", requestId);
    responder->send(response);
}
