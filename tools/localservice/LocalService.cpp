/*
 * Owns the local servers as one object tree and passes start, port and scenario calls on to them.
 * The API, the object store and the file hosts all share the one HTTP server. Nothing listens
 * until its start call, and the two servers start independently.
 */
#include "tools/localservice/LocalService.h"

#include "tools/localservice/ApiService.h"
#include "tools/localservice/FileHost.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/ObjectStoreHost.h"
#include "tools/localservice/Scenario.h"

LocalService::LocalService(QObject *parent)
    : QObject(parent), m_messageServer(new MessageServer(this)), m_httpServer(new HttpServer(this)),
      m_apiService(new ApiService(m_httpServer, this)),
      m_objectStore(new ObjectStoreHost(m_httpServer, QStringLiteral("/oss/"), this))
{
}

LocalService::~LocalService() = default;

bool LocalService::loadScenario(const QString &path, QString *error)
{
    // Loaded into a local first, so a file that fails to load leaves the message server's
    // scenarios as they were.
    Scenario scenario;
    if (!Scenario::load(path, &scenario, error))
        return false;
    m_messageServer->addScenario(scenario);
    return true;
}

bool LocalService::startMessageServer(quint16 port)
{
    if (!m_messageServer->listen(listenAddress(), port))
        return false;
    // The class list sends the lobby page where the message server listens.
    m_apiService->setMessagePort(m_messageServer->port());
    return true;
}

quint16 LocalService::messagePort() const
{
    return m_messageServer->port();
}

bool LocalService::startHttpServer(quint16 port)
{
    return m_httpServer->listen(listenAddress(), port);
}

quint16 LocalService::httpPort() const
{
    return m_httpServer->port();
}

void LocalService::hostFiles(const QString &dir)
{
    // Another call adds four more hosts beside the earlier ones instead of replacing them.
    for (const char *prefix : {"/files/", "/courseware/", "/oss/", "/VOD/"})
        new FileHost(m_httpServer, dir, QString::fromLatin1(prefix), this);
}

QString LocalService::portsLine() const
{
    QStringList parts;
    if (m_messageServer->isListening())
        parts << QStringLiteral("message=%1").arg(messagePort());
    if (m_httpServer->isListening())
        parts << QStringLiteral("http=%1").arg(httpPort());
    // Joining the parts leaves no stray space when one server is down: "message=5001 http=8080",
    // or just "http=8080".
    return parts.join(QLatin1Char(' '));
}
