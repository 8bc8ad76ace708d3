#pragma once

#include "tools/localservice/HttpRequest.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class HttpServer;
class HttpResponder;

// The object-storage bucket played locally: takes signed uploads, "PUT <prefix><bucket>/<key>",
// checks them as the storage service would (known key id, HMAC-SHA1 signature over verb,
// Content-MD5, Content-Type, Date and "/<bucket>/<key>", body matching its Content-MD5), records
// every one and keeps the accepted bodies.
//
// What it answers is set with setMode, so that clients can be tried against each:
//   Accept  200 with an ETag and "x-oss-request-id" (a failed check still gives 403)
//   Refuse  403 "AccessDenied" with the storage service's XML error body
//   Drop    the connection is reset without an answer
//   Stall   no answer at all; the connection stays open
// Without credentials (setCredentials) every upload is refused as an unknown key id.
class ObjectStoreHost : public QObject
{
    Q_OBJECT
public:
    enum class Mode
    {
        Accept,
        Refuse,
        Drop,
        Stall
    };
    Q_ENUM(Mode)

    struct Upload
    {
        HttpRequest request;
        QString bucket;
        QString key;
        bool signatureValid = false;
        // "" when stored; else the error code answered ("SignatureDoesNotMatch", ...), or
        // "Dropped" / "Stalled".
        QString refusal;
    };

    ObjectStoreHost(HttpServer *server, const QString &prefix = QStringLiteral("/oss/"),
                    QObject *parent = nullptr);

    void setCredentials(const QString &accessKeyId, const QString &accessKeySecret);
    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }

    // server base URL + prefix without its last "/": the endpoint a client is given.
    QString endpoint() const;

    QList<Upload> uploads() const { return m_uploads; }
    // The stored body of bucket/key, or a null array.
    QByteArray object(const QString &bucket, const QString &key) const;
    void clear();

    static constexpr int MaxRecorded = 100;

signals:
    void uploadReceived(const ObjectStoreHost::Upload &upload);

private:
    void handle(HttpResponder *responder);
    // An empty code when the request passes every check.
    QString check(const HttpRequest &request, const QString &bucket, const QString &key,
                  bool *signatureValid) const;
    void refuse(HttpResponder *responder, int status, const QString &code, const QString &message,
                const QByteArray &requestId);
    void record(const Upload &upload);

    HttpServer *m_server;
    QString m_prefix;
    QString m_accessKeyId;
    QString m_accessKeySecret;
    Mode m_mode = Mode::Accept;
    QList<Upload> m_uploads;
    QHash<QString, QByteArray> m_objects;
    quint64 m_nextRequestId = 1;
};
