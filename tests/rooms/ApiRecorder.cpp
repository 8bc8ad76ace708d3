/*
 * Keeps a separate byte buffer per connection until the blank line ending the headers arrives,
 * then logs the request, signals it and replies, closing after one exchange.
 */
#include "ApiRecorder.h"

#include <QTcpServer>
#include <QTcpSocket>

ApiRecorder::ApiRecorder(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ApiRecorder::onNewConnection);
}

bool ApiRecorder::listen()
{
    // Port 0 lets the system pick a free port, so baseUrl() is only meaningful after this has
    // succeeded.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QString ApiRecorder::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

QStringList ApiRecorder::requestsTo(const QString &path) const
{
    QStringList found;
    for (const QString &request : m_requests) {
        // "GET /a?x=1" gives the target "/a?x=1", compared as "/a" and returned as "x=1"; a
        // request without a query adds an empty string, so the list's size still counts it.
        const QString target = request.section(QLatin1Char(' '), 1);
        if (target.section(QLatin1Char('?'), 0, 0) == path)
            found << target.section(QLatin1Char('?'), 1);
    }
    return found;
}

void ApiRecorder::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The key is the socket's address, which a later connection may reuse.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void ApiRecorder::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    // Headers may come in several reads; the partial bytes stay buffered for the next one.
    if (headerEnd < 0)
        return;
    // The client's API requests carry their parameters in the query; bodies are empty or short.
    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    m_requests << QString::fromUtf8(parts.value(0) + ' ' + parts.value(1));
    buffer.clear();
    emit requestSeen(m_requests.last());

    const QByteArray body = R"({"meta":{"success":true,"message":"ok"},"data":{}})";
    socket->write(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
        QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Closes only once the pending reply has been written.
    socket->disconnectFromHost();
}
