#pragma once

#include <QObject>
#include <QString>

class HttpServer;
class HttpResponder;

// Serves the files of a folder under a path prefix of the local HTTP server, with
// single byte ranges ("Range: bytes=a-" or "bytes=a-b", answered 206 with Content-Range)
// and bodies streamed from disk in pieces.
//
// The query item "fault" asks for a misbehaving answer, so clients can be tried
// against each:
//   redirect[&hops=N]  302 with Location to the same file (N hops, default 1)
//   bare-redirect      302 without Location, carrying the file as its body
//   ignore-range       200 with the whole file whatever Range asked
//   drop               the connection closes after half of the body
//   long               Content-Length 1000 bytes larger than the body
//   silent             no answer at all
//   404, 500           that status
class FileHost : public QObject
{
    Q_OBJECT

public:
    FileHost(HttpServer *server, const QString &root, const QString &prefix = QStringLiteral("/files/"),
             QObject *parent = nullptr);

    QString root() const { return m_root; }
    QString prefix() const { return m_prefix; }
    // server base URL + prefix, ending in "/".
    QString baseUrl() const;

private:
    void handle(HttpResponder *responder);
    QString localPath(const QString &requestPath) const;

    HttpServer *m_server;
    QString m_root;
    QString m_prefix;
};
