/*
 * Turns the bytes of one socket into requests and writes their answers back. readData() collects
 * bytes and parseBuffer() cuts one request from them, wraps it in a responder and dispatches it
 * through the server. m_current marks the request being answered and holds back parsing, so
 * pipelined requests are served in order. m_closing is never reset: once set, input is discarded
 * and nothing more is written.
 */
#include "tools/localservice/HttpConnection.h"

#include "tools/localservice/HttpResponder.h"
#include "tools/localservice/HttpServer.h"

#include <QTcpSocket>
#include <QUrl>
#include <QtDebug>

// The connection takes the socket as its child and is itself a child of the server, so deleting
// either owner cleans up what is below it.
HttpConnection::HttpConnection(QTcpSocket *socket, HttpServer *server)
    : QObject(server), m_socket(socket), m_server(server)
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readData);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::socketClosed);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_current && m_socket->bytesToWrite() == 0)
            emit m_current->drained();
    });
}

bool HttpConnection::isOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState && !m_closing;
}

qint64 HttpConnection::pendingBytes() const
{
    return m_socket->bytesToWrite();
}

void HttpConnection::readData()
{
    const QByteArray data = m_socket->readAll();
    if (m_closing)
        return;
    m_buffer += data;
    // Bytes keep arriving while a handler has yet to answer, so the buffer is capped here and not
    // just in parseBuffer().
    if (m_buffer.size() > HttpServer::MaxHeadSize + m_server->maxBodySize()) {
        qWarning() << "HttpServer: client sends more than one request can hold, closing";
        abort();
        return;
    }
    if (!m_current)
        parseBuffer();
}

// Runs again as more data arrives, with m_bodyLength as its state: -1 means the head is awaited,
// anything else the body. With "Content-Length: 5" and 3 bytes buffered it returns with 5 stored,
// and the next call skips the head.
void HttpConnection::parseBuffer()
{
    if (m_current || m_closing)
        return;
    if (m_bodyLength < 0) {
        // Blank lines ahead of a request line are skipped; left in, they would make the head start
        // with an empty line and be refused.
        while (m_buffer.startsWith("\r\n"))
            m_buffer.remove(0, 2);
        const int end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > HttpServer::MaxHeadSize)
                reject(431, "request head too large");
            return;
        }
        if (end > HttpServer::MaxHeadSize) {
            reject(431, "request head too large");
            return;
        }
        const QByteArray head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        if (!parseHead(head)) {
            reject(400, "malformed request head");
            return;
        }
        // The body's end is found by Content-Length alone, so a request framed another way cannot
        // be separated from the next one.
        if (m_pending.hasHeader("Transfer-Encoding")) {
            reject(501, "chunked request bodies are not supported");
            return;
        }
        m_bodyLength = 0;
        if (m_pending.hasHeader("Content-Length")) {
            bool ok = false;
            m_bodyLength = m_pending.header("Content-Length").trimmed().toLongLong(&ok);
            if (!ok || m_bodyLength < 0) {
                reject(400, "bad Content-Length");
                return;
            }
            if (m_bodyLength > m_server->maxBodySize()) {
                reject(413, "request body too large");
                return;
            }
        }
    }
    if (m_buffer.size() < m_bodyLength)
        return;
    m_pending.body = m_buffer.left(int(m_bodyLength));
    m_buffer.remove(0, int(m_bodyLength));
    m_bodyLength = -1;
    m_pending.peerAddress = m_socket->peerAddress();

    auto *responder = new HttpResponder(m_pending, this);
    m_pending = HttpRequest();
    // Set before dispatch: a handler that answers at once clears it in writeResponse(), and a
    // later assignment would mark an answered request as open. The responder has its own copy of
    // the request, so m_pending can be reset.
    m_current = responder;
    emit m_server->requestReceived(responder->request());
    m_server->dispatch(responder);
}

// Fills a local request and stores it in m_pending only on success. "GET /a%20b?x=1 HTTP/1.1"
// gives path "/a b" and rawQuery "x=1". Trimming removes the "\r" that splitting at "\n" leaves.
bool HttpConnection::parseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    if (parts.size() != 3 || parts.at(0).isEmpty() || !parts.at(2).startsWith("HTTP/1."))
        return false;
    HttpRequest request;
    request.method = parts.at(0);
    request.target = parts.at(1);
    request.version = parts.at(2);
    QByteArray target = request.target;
    // The absolute form, as sent to proxies, is cut down to path and query; request.target keeps
    // the original.
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const QUrl url = QUrl::fromEncoded(target);
        target = url.path(QUrl::FullyEncoded).toLatin1();
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    if (!target.startsWith('/'))
        return false;
    const int q = target.indexOf('?');
    // Split before decoding, so an encoded "%3F" stays part of the path.
    request.path = QUrl::fromPercentEncoding(q < 0 ? target : target.left(q));
    request.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    m_pending = request;
    return true;
}

// Answers without a responder, which makes writeResponse() close the connection: after a bad head
// or length, the start of the next request is unknown.
void HttpConnection::reject(int status, const QByteArray &why)
{
    qWarning() << "HttpServer: refusing request:" << why;
    HttpResponse response(status, why + '\n');
    response.setHeader("Connection", "close");
    m_pending = HttpRequest();
    m_bodyLength = -1;
    writeResponse(nullptr, response);
}

void HttpConnection::writeResponse(HttpResponder *responder, const HttpResponse &response)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState || m_closing)
        return;
    const HttpRequest *request = responder ? &responder->request() : nullptr;
    bool close = response.header("Connection").toLower().contains("close");
    if (request) {
        const QByteArray connection = request->header("Connection").toLower();
        // HTTP/1.0 closes unless the client asks for keep-alive; later 1.x versions stay open
        // unless either side says close.
        if (connection.contains("close") ||
            (request->version == "HTTP/1.0" && !connection.contains("keep-alive")))
            close = true;
    } else {
        close = true;
    }

    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
        (response.reason.isEmpty() ? HttpResponse::reasonPhrase(response.status) : response.reason) + "\r\n";
    for (const HttpResponse::Header &h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    if (!response.hasHeader("Content-Length"))
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (close && !response.hasHeader("Connection"))
        out += "Connection: close\r\n";
    out += "\r\n";
    // On a kept connection the client would take body bytes after such an answer for the start of
    // the next response.
    const bool noBody =
        (request && request->method == "HEAD") || response.status == 204 || response.status == 304;
    if (!noBody)
        out += response.body;
    m_socket->write(out);

    // Deletion is deferred because this runs inside the responder's own send(), and its handler
    // may still be using it.
    if (responder) {
        m_current = nullptr;
        responder->deleteLater();
    }
    if (close) {
        m_closing = true;
        m_socket->disconnectFromHost();
    } else {
        // The next request may already be buffered; read it after this handler has returned.
        QMetaObject::invokeMethod(this, &HttpConnection::parseBuffer, Qt::QueuedConnection);
    }
}

void HttpConnection::writeStreamHead(int status, const QByteArray &reason,
                                     const QList<HttpResponse::Header> &headers)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState || m_closing)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' +
                     (reason.isEmpty() ? HttpResponse::reasonPhrase(status) : reason) + "\r\n";
    for (const HttpResponse::Header &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    m_socket->write(out);
}

void HttpConnection::writeRaw(const QByteArray &bytes)
{
    if (m_socket->state() == QAbstractSocket::ConnectedState && !m_closing)
        m_socket->write(bytes);
}

void HttpConnection::finishStream()
{
    if (m_closing)
        return;
    // Queued bytes are still sent before the socket closes. m_current stays set until then, so no
    // further request is parsed.
    m_closing = true;
    m_socket->disconnectFromHost();
}

void HttpConnection::abort()
{
    m_closing = true;
    m_socket->flush();
    m_socket->abort();
    // Called directly as well, for a socket that emits no signal on abort. If it does emit one,
    // the second run finds m_current cleared, so the responder reports disconnected() once.
    socketClosed();
}

void HttpConnection::socketClosed()
{
    if (m_current) {
        HttpResponder *responder = m_current;
        m_current = nullptr;
        emit responder->disconnected();
    }
    m_closing = true;
    deleteLater();
}
