#pragma once

#include "tools/localservice/HttpRequest.h"
#include "tools/localservice/HttpResponse.h"

#include <QObject>
#include <QPointer>

class HttpResponder;
class HttpServer;
class QTcpSocket;

// One accepted socket of HttpServer: parses requests one after the other and hands each to
// the server's router. Internal to HttpServer; handlers see only HttpResponder.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, HttpServer *server);

    bool isOpen() const;
    qint64 pendingBytes() const;

private:
    friend class HttpResponder;

    void readData();
    void parseBuffer();
    bool parseHead(const QByteArray &head);
    void reject(int status, const QByteArray &why);

    void writeResponse(HttpResponder *responder, const HttpResponse &response);
    void writeStreamHead(int status, const QByteArray &reason, const QList<HttpResponse::Header> &headers);
    void writeRaw(const QByteArray &bytes);
    void finishStream();
    void abort();
    void socketClosed();

    QTcpSocket *m_socket;
    HttpServer *m_server;
    QByteArray m_buffer;
    HttpRequest m_pending;    // head parsed, waiting for its body
    qint64 m_bodyLength = -1; // -1: reading a head
    QPointer<HttpResponder> m_current;
    bool m_closing = false;
};
