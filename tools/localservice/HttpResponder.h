#pragma once

#include "tools/localservice/HttpRequest.h"
#include "tools/localservice/HttpResponse.h"

#include <QObject>

class HttpConnection;

// The answering end of one request, handed to a route's handler.
//
// A handler answers with exactly one of:
//   send()         a whole response now; the connection is kept for the next request
//                  unless the request or the response says "Connection: close";
//   sendAfter()    the same after a delay (a slow server);
//   beginStream()  a status line and headers exactly as given (nothing is added), then
//                  write() the body in pieces and end() (flush, then close the connection);
//                  ending before the announced Content-Length gives a short body;
//   drop()         reset the connection at once; bytes written so far are flushed as far as
//                  the socket takes them without waiting (drop() as the first answer sends nothing);
//   nothing        the server stays silent until the client gives up.
//
// The responder is owned by its connection and deleted when the connection closes or
// after a send(): handlers that answer later must hold it in a QPointer.
class HttpResponder : public QObject
{
    Q_OBJECT
public:
    const HttpRequest &request() const { return m_request; }
    bool isConnected() const;
    bool hasAnswered() const { return m_answered; }

    void send(const HttpResponse &response);
    void sendAfter(int delayMs, const HttpResponse &response);

    void beginStream(int status, const QList<HttpResponse::Header> &headers,
                     const QByteArray &reason = QByteArray());
    void write(const QByteArray &bytes);
    // Bytes handed to write() that the socket has not sent yet (for pacing large bodies).
    qint64 pendingBytes() const;
    void end();

    void drop();

signals:
    // Everything written so far has left the socket's buffer.
    void drained();
    // The client closed the connection or it was dropped.
    void disconnected();

private:
    friend class HttpConnection;
    HttpResponder(const HttpRequest &request, HttpConnection *connection);

    HttpRequest m_request;
    HttpConnection *m_connection;
    bool m_answered = false;
    bool m_streaming = false;
};
