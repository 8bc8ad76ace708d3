#pragma once

#include "tools/localservice/HttpRequest.h"
#include "tools/localservice/HttpResponder.h"
#include "tools/localservice/HttpResponse.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;

// A small HTTP/1.1 server for the local service and the tests.
//
//   HttpServer server;
//   server.route("GET", "/hello", [](HttpResponder *r) { r->send(HttpResponse(200, "hi")); });
//   server.routePrefix("GET", "/download/", handler);   // longest prefix wins
//   server.listen();                                     // 127.0.0.1, ephemeral port
//   QUrl(server.baseUrl() + "/hello");
//
// Requests are read with their Content-Length body (no chunked request bodies); a request
// is handed to the exact route for its method and path, else the longest matching prefix
// route, else the fallback (404). A "GET" route also serves "HEAD" (send() then leaves the
// body out). An empty method in a route matches every method. Oversized heads or bodies
// are refused with 431/413 and the connection is closed.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(HttpResponder *)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    void close();
    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:PORT", without a trailing slash.
    QString baseUrl() const;

    void route(const QByteArray &method, const QString &path, Handler handler);
    void routePrefix(const QByteArray &method, const QString &prefix, Handler handler);
    void setFallback(Handler handler);

    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }
    qint64 maxBodySize() const { return m_maxBodySize; }
    static constexpr int MaxHeadSize = 64 * 1024;

signals:
    // Every complete request, before its handler runs.
    void requestReceived(const HttpRequest &request);

private:
    friend class HttpConnection;
    struct Route
    {
        QByteArray method;
        QString path;
        bool prefix;
        Handler handler;
    };

    void acceptConnections();
    void dispatch(HttpResponder *responder);
    static bool methodMatches(const QByteArray &routeMethod, const QByteArray &method);

    QTcpServer *m_server;
    QList<Route> m_routes;
    Handler m_fallback;
    qint64 m_maxBodySize = 16 * 1024 * 1024;
};
