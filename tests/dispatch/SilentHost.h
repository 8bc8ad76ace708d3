#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A web host on 127.0.0.1 that accepts every connection and never answers, keeping it open: a
// page's picture or script from it never comes.
class SilentHost : public QTcpServer
{
public:
    SilentHost()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                ++m_connections;
            }
        });
    }

    bool listen() { return QTcpServer::listen(QHostAddress::LocalHost); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }
    int connections() const { return m_connections; }
    // Lets go of the connections held so far (the pages that waited on them are gone).
    void closeAll()
    {
        qDeleteAll(findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly));
        m_connections = 0;
    }

private:
    int m_connections = 0;
};
