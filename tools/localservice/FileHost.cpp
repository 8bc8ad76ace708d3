/*
 * Answers GET and HEAD requests under one path prefix with files from a folder, or with the
 * misbehaviour the query names. handle() settles the fault, then the path, then the byte range;
 * ready-made answers go out through send(), ordinary file bodies as a stream. For a stream it
 * fills a shared Body and calls pump(), which writes until enough is queued on the socket; the
 * responder's "drained" signal later resumes pump() from the state left in the Body.
 */
#include "tools/localservice/FileHost.h"

#include "tools/localservice/HttpResponder.h"
#include "tools/localservice/HttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>

#include <memory>

namespace {

constexpr qint64 kChunk = 256 * 1024;
constexpr qint64 kHighWater = 1024 * 1024; // bytes queued on the socket before waiting

// State of one streamed body. The "drained" connection holds a reference, so the file stays open
// until the responder is destroyed; the QPointer lets pump() notice that.
struct Body
{
    QFile file;
    qint64 remaining = 0;
    qint64 dropAfter = -1; // cut the connection once this many body bytes are out
    bool stall = false;    // at dropAfter, send nothing more but keep the connection
    qint64 sent = 0;
    bool done = false;
    QPointer<HttpResponder> responder;
};

// Writes the body while the socket keeps up; waits for "drained" otherwise.
void pump(const std::shared_ptr<Body> &body)
{
    while (!body->done && body->responder && body->responder->isConnected()) {
        // Tested before the end of the body, so a cut at 0 works: a 1-byte body has dropAfter 0
        // and is dropped right after the head. done is set first because "drained" can still
        // arrive, above all for a stall, whose connection stays up.
        if (body->dropAfter >= 0 && body->sent >= body->dropAfter) {
            body->done = true;
            if (!body->stall)
                body->responder->drop();
            return;
        }
        if (body->remaining == 0) {
            body->done = true;
            body->responder->end();
            return;
        }
        // "drained" comes when the buffer is empty, not when it falls below this mark. If nothing
        // leaves meanwhile, four chunks of 256 KiB reach it.
        if (body->responder->pendingBytes() >= kHighWater)
            return;
        qint64 want = qMin(kChunk, body->remaining);
        // For a 1000-byte body cut at 500, this trims the read to 500 so the cut falls on the
        // exact byte.
        if (body->dropAfter >= 0)
            want = qMin(want, body->dropAfter - body->sent);
        const QByteArray chunk = body->file.read(want);
        // Also reached when the file has shrunk since its size was taken. The announced length can
        // no longer be met, so the connection is reset.
        if (chunk.isEmpty()) {
            qWarning() << "FileHost: read failed on" << body->file.fileName();
            body->done = true;
            body->responder->drop();
            return;
        }
        body->responder->write(chunk);
        body->sent += chunk.size();
        body->remaining -= chunk.size();
    }
}

} // namespace

FileHost::FileHost(HttpServer *server, const QString &root, const QString &prefix, QObject *parent)
    : QObject(parent), m_server(server), m_root(QDir(root).absolutePath()), m_prefix(prefix)
{
    // Turns "files" into "/files/". This must precede the registration, since localPath() strips
    // the prefix by its length. The route captures this, so the host must outlive the requests it
    // serves.
    if (!m_prefix.startsWith(QLatin1Char('/')))
        m_prefix.prepend(QLatin1Char('/'));
    if (!m_prefix.endsWith(QLatin1Char('/')))
        m_prefix.append(QLatin1Char('/'));
    server->routePrefix("GET", m_prefix, [this](HttpResponder *r) { handle(r); });
}

QString FileHost::baseUrl() const
{
    return m_server->baseUrl() + m_prefix;
}

QString FileHost::localPath(const QString &requestPath) const
{
    const QString rel = requestPath.mid(m_prefix.size());
    if (rel.isEmpty() || rel.contains(QLatin1Char('\\')))
        return QString();
    // The request path is already percent-decoded, so ".." is resolved here however it was sent.
    // The slash in the test below matters: with root "/srv/data", a path in "/srv/data2" would
    // otherwise pass.
    const QString path = QDir::cleanPath(m_root + QLatin1Char('/') + rel);
    if (!path.startsWith(m_root + QLatin1Char('/')))
        return QString();
    return QFileInfo(path).isFile() ? path : QString();
}

namespace {

// The start of a "bytes=a-" or "bytes=a-b" range, or 0.
qint64 rangeStart(const QByteArray &range)
{
    static const QRegularExpression re(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const auto m = re.match(QString::fromLatin1(range.trimmed()));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

void sendRedirect(HttpResponder *responder, const QByteArray &location, const QByteArray &body)
{
    HttpResponse moved(302, body);
    moved.setHeader("Location", location);
    responder->send(moved);
}

} // namespace

void FileHost::handle(HttpResponder *responder)
{
    const HttpRequest &request = responder->request();
    // "then" is the fault of the requests that resume (a range from a later byte than the first).
    const bool resuming = rangeStart(request.header("Range")) > 0;
    const QString fault = resuming && request.hasFormValue(QStringLiteral("then"))
                              ? request.formValue(QStringLiteral("then"))
                              : request.formValue(QStringLiteral("fault"));
    const QString path = localPath(request.path);

    // Comes before the path check, so it holds for missing files too. The unanswered responder
    // stays current, which keeps the connection from parsing another request.
    if (fault == QLatin1String("silent"))
        return;
    if (fault == QLatin1String("500")) {
        responder->send(HttpResponse(500, "server error"));
        return;
    }
    if (path.isEmpty() || fault == QLatin1String("404")) {
        responder->send(HttpResponse(404, "not found"));
        return;
    }
    const bool relative = fault == QLatin1String("relative-redirect");
    if (fault == QLatin1String("redirect") || relative) {
        const int hops = request.hasFormValue(QStringLiteral("hops"))
                             ? request.formValue(QStringLiteral("hops")).toInt()
                             : 1;
        // The same file, absolute ("/files/pkg.zip") or relative to this one ("pkg.zip").
        const QString target = relative ? QFileInfo(request.path).fileName() : request.path;
        QByteArray location = QUrl(target).toString(QUrl::FullyEncoded).toUtf8();
        // hops=3 points to hops=2, then to hops=1, whose Location has no query and so reaches the
        // file after three redirects.
        if (hops > 1)
            location += "?fault=" + fault.toLatin1() + "&hops=" + QByteArray::number(hops - 1);
        sendRedirect(responder, location, "moved");
        return;
    }
    if (fault == QLatin1String("empty-redirect")) {
        sendRedirect(responder, QUrl(request.path).toString(QUrl::FullyEncoded).toUtf8(), QByteArray());
        return;
    }

    auto body = std::make_shared<Body>();
    body->file.setFileName(path);
    if (!body->file.open(QIODevice::ReadOnly)) {
        responder->send(HttpResponse(500, "cannot read the file"));
        return;
    }
    const qint64 size = body->file.size();

    if (fault == QLatin1String("bare-redirect")) {
        HttpResponse moved(302, body->file.readAll(), "application/zip");
        responder->send(moved);
        return;
    }

    int status = 200;
    qint64 first = 0;
    qint64 last = size - 1;
    const QByteArray range = request.header("Range").trimmed();
    if (!range.isEmpty() && fault != QLatin1String("ignore-range") && fault != QLatin1String("500-body")) {
        static const QRegularExpression re(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
        const auto m = re.match(QString::fromLatin1(range));
        if (m.hasMatch()) {
            first = m.captured(1).toLongLong();
            // An end past the file is clamped: "bytes=900-5000" of 1000 bytes gives 900-999. A
            // start of 1000 is refused with 416, as is an end before the start.
            if (!m.captured(2).isEmpty())
                last = qMin(last, m.captured(2).toLongLong());
            if (first >= size || first > last) {
                HttpResponse bad(416, QByteArray());
                bad.setHeader("Content-Range", "bytes */" + QByteArray::number(size));
                responder->send(bad);
                return;
            }
            status = 206;
            // For 1000 bytes, "bytes=500-" becomes 0-999 and "bytes=0-" becomes 1-999. qMin keeps
            // the start from passing the end when only byte 0 is left.
            if (fault == QLatin1String("wrong-start") || fault == QLatin1String("huge-range")) {
                // Not where it was asked: from the first byte, or from the second when the
                // first was asked.
                first = first > 0 ? 0 : qMin<qint64>(1, last);
            }
        }
        // A range this host does not understand gets the whole file.
    }
    // Equals last - first + 1: for 200-299 of 1000 bytes, 1000 - 200 - 700 = 100. An empty file
    // has last = -1 and gives 0.
    const qint64 length = size - first - (size - 1 - last);

    QList<HttpResponse::Header> headers;
    headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/zip"))
            << qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes"))
            << qMakePair(QByteArray("Connection"), QByteArray("close"));
    // Only the header grows; remaining is set from length, so the client sees the close 1000 bytes
    // early.
    qint64 announced = length;
    if (fault == QLatin1String("long"))
        announced += 1000;
    headers << qMakePair(QByteArray("Content-Length"), QByteArray::number(announced));
    if (fault == QLatin1String("500-body"))
        status = 500;
    if (status == 206) {
        const QByteArray padding(fault == QLatin1String("huge-range") ? 1024 * 1024 : 0, '0');
        headers << qMakePair(QByteArray("Content-Range"),
                             "bytes " + padding +
                                 QStringLiteral("%1-%2/%3").arg(first).arg(last).arg(size).toLatin1());
    }

    responder->beginStream(status, headers);
    // HEAD gets the headers of the matching GET, Content-Length included, and leaves before the
    // drop and stall settings apply.
    if (request.method == "HEAD") {
        responder->end();
        return;
    }
    body->file.seek(first);
    body->remaining = length;
    if (fault == QLatin1String("drop") || fault == QLatin1String("stall"))
        body->dropAfter = length / 2;
    body->stall = fault == QLatin1String("stall");
    body->responder = responder;
    connect(responder, &HttpResponder::drained, responder, [body] { pump(body); });
    pump(body);
}
