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
//   relative-redirect[&hops=N]  the same with a Location relative to the request ("pkg.zip")
//   empty-redirect     302 with Location and an empty body
//   bare-redirect      302 without Location, carrying the file as its body
//   ignore-range       200 with the whole file whatever Range asked
//   wrong-start        206 whose range starts elsewhere than asked (byte 0, or byte 1 when
//                      byte 0 was asked), with a matching Content-Range
//   huge-range         wrong-start with a Content-Range padded to a megabyte (its first number
//                      written with a megabyte of leading zeros)
//   drop               the connection closes after half of the body
//   stall              half of the body, then nothing more on an open connection
//   long               Content-Length 1000 bytes larger than the body
//   silent             no answer at all
//   404, 500           that status
//   500-body           status 500 carrying the whole file as its body
// With the query item "then", requests that resume (a range from a later byte than the first)
// get the fault that "then" names ("none": a correct answer) and only the others get "fault":
// "fault=drop&then=ignore-range" cuts the first answer and ignores the range of the next.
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
