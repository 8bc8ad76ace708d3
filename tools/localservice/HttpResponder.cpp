/*
 * Lets a handler answer its request once, passing the work to the connection that owns it.
 * m_answered turns away a second send() or beginStream(), and m_streaming lets write() and end()
 * act only after beginStream().
 */
#include "tools/localservice/HttpResponder.h"

#include "tools/localservice/HttpConnection.h"

#include <QTimer>

HttpResponder::HttpResponder(const HttpRequest &request, HttpConnection *connection)
    : QObject(connection), m_request(request), m_connection(connection)
{
}

bool HttpResponder::isConnected() const
{
    return m_connection->isOpen();
}

void HttpResponder::send(const HttpResponse &response)
{
    if (m_answered)
        return;
    m_answered = true;
    m_connection->writeResponse(this, response);
}

void HttpResponder::sendAfter(int delayMs, const HttpResponse &response)
{
    // The timer dies with the responder when the client leaves first.
    QTimer::singleShot(delayMs, this, [this, response] { send(response); });
}

void HttpResponder::beginStream(int status, const QList<HttpResponse::Header> &headers,
                                const QByteArray &reason)
{
    if (m_answered)
        return;
    m_answered = true;
    m_streaming = true;
    m_connection->writeStreamHead(status, reason, headers);
}

void HttpResponder::write(const QByteArray &bytes)
{
    if (m_streaming)
        m_connection->writeRaw(bytes);
}

qint64 HttpResponder::pendingBytes() const
{
    return m_connection->pendingBytes();
}

void HttpResponder::end()
{
    if (m_streaming)
        m_connection->finishStream();
}

void HttpResponder::drop()
{
    // Not guarded by m_answered, because a stream already under way can be dropped too.
    m_answered = true;
    m_connection->abort();
}
