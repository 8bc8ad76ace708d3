/*
 * Listens for clients, gives each accepted socket its own HttpConnection, and picks the handler
 * for the requests these parse. Connections call dispatch(), which searches the registered routes
 * and falls back to m_fallback or a 404.
 */
#include "tools/localservice/HttpServer.h"

#include "tools/localservice/HttpConnection.h"

#include <QTcpServer>
#include <QTcpSocket>

HttpServer::HttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    // Registered so that a request can be carried by a queued signal connection.
    qRegisterMetaType<HttpRequest>();
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

void HttpServer::close()
{
    // Stops new clients only; connections already accepted go on until they close or the server is
    // destroyed.
    m_server->close();
}

bool HttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 HttpServer::port() const
{
    return m_server->serverPort();
}

QString HttpServer::baseUrl() const
{
    QHostAddress address = m_server->serverAddress();
    // A wildcard address is for listening and does not name a host to connect to, so the URL uses
    // the loopback address.
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        address = QHostAddress::LocalHost;
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("http://%1:%2").arg(host).arg(port());
}

void HttpServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    m_routes.append({method, path, false, std::move(handler)});
}

void HttpServer::routePrefix(const QByteArray &method, const QString &prefix, Handler handler)
{
    m_routes.append({method, prefix, true, std::move(handler)});
}

void HttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void HttpServer::acceptConnections()
{
    // One signal can stand for several waiting sockets. Each connection deletes itself when its
    // socket closes.
    while (QTcpSocket *socket = m_server->nextPendingConnection())
        new HttpConnection(socket, this);
}

bool HttpServer::methodMatches(const QByteArray &routeMethod, const QByteArray &method)
{
    // An empty route method accepts any method. HEAD may use a GET route, and writeResponse() then
    // leaves out the body.
    return routeMethod.isEmpty() || routeMethod == method || (routeMethod == "GET" && method == "HEAD");
}

void HttpServer::dispatch(HttpResponder *responder)
{
    const HttpRequest &request = responder->request();
    const Route *best = nullptr;
    // Exact paths are tried first, and the earliest registered match wins. A route for another
    // method is passed over, so the request can still reach a prefix route or the fallback.
    for (const Route &route : qAsConst(m_routes)) {
        if (!route.prefix && route.path == request.path && methodMatches(route.method, request.method)) {
            best = &route;
            break;
        }
    }
    if (!best) {
        // The longest prefix wins: "/files/big/a.zip" goes to "/files/big/" (11 characters) over
        // "/files/" (7). Between equal prefixes the first registered stays.
        for (const Route &route : qAsConst(m_routes)) {
            if (route.prefix && request.path.startsWith(route.path) &&
                methodMatches(route.method, request.method) &&
                (!best || route.path.size() > best->path.size()))
                best = &route;
        }
    }
    // Copy the handler: it may add routes while it runs.
    const Handler handler = best ? best->handler : m_fallback;
    if (handler)
        handler(responder);
    else
        responder->send(HttpResponse(404, "not found\n"));
}
