#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QNetworkAccessManager;

// What one upload came to: success, or the storage service's error code, message and request id
// (the code names a local failure, such as a missing file or a timeout, when the service never
// answered).
struct PutObjectOutcome
{
    bool ok = false;
    int httpStatus = 0; // 0 when no HTTP answer arrived
    QString code;
    QString message;
    QString requestId;

    bool isSuccess() const { return ok; }
};

// Our own client for the object storage that holds problem-report screenshots: one signed HTTP
// PUT of a local file to "<endpoint>/<bucket>/<key>". The secret signs the request and is never
// sent. Blocks its caller in a local event loop (main thread), so other events keep running.
//
//   ObjectStorageClient client(endpoint, keyId, secret);
//   const PutObjectOutcome outcome = client.putObject("bucket", "dir/name.png", "/tmp/x.png");
//
// Signature: Authorization "OSS <key id>:<base64 HMAC-SHA1(secret, string to sign)>", the string
// to sign being "PUT\n<Content-MD5>\n<Content-Type>\n<Date>\n/<bucket>/<key>".
class ObjectStorageClient
{
public:
    static constexpr int DefaultTimeoutMs = 20000;
    // Files past this are refused before anything is sent.
    static constexpr qint64 MaxObjectSize = 64 * 1024 * 1024;

    ObjectStorageClient(const QString &endpoint, const QString &accessKeyId, const QString &accessKeySecret);
    ~ObjectStorageClient();
    ObjectStorageClient(const ObjectStorageClient &) = delete;
    ObjectStorageClient &operator=(const ObjectStorageClient &) = delete;

    // The whole upload, from the request to the last byte of the answer, must end within this.
    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }

    PutObjectOutcome putObject(const QString &bucket, const QString &key, const QString &filePath);

    // The pieces of the signature, for the service side to check against.
    static QByteArray stringToSign(const QByteArray &verb, const QByteArray &contentMd5,
                                   const QByteArray &contentType, const QByteArray &date,
                                   const QString &bucket, const QString &key);
    static QByteArray signature(const QString &accessKeySecret, const QByteArray &stringToSign);
    // "image/png" and the like by the key's suffix; "application/octet-stream" otherwise.
    static QByteArray contentTypeFor(const QString &key);

private:
    QString m_endpoint;
    QString m_accessKeyId;
    QString m_accessKeySecret;
    int m_timeoutMs = DefaultTimeoutMs;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
