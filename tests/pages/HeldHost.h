#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A web host on 127.0.0.1 that holds every request until the test lets it answer: a page's
// deferred script from it arrives exactly when the test says, after the test has looked at the
// page without it.
class HeldHost : public QTcpServer
{
public:
    HeldHost()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                m_held.append(socket);
            }
        });
    }

    bool listen() { return QTcpServer::listen(QHostAddress::LocalHost); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }
    // Requests held so far (connections that have not been answered).
    int held() const
    {
        int count = 0;
        for (const QPointer<QTcpSocket> &socket : m_held)
            count += socket && socket->state() == QAbstractSocket::ConnectedState;
        return count;
    }
    // Answers every held request with a script and closes it.
    void answer(const QByteArray &script)
    {
        for (const QPointer<QTcpSocket> &socket : qAsConst(m_held)) {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState)
                continue;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\nCache-Control: no-store\r\n"
                          "Content-Length: " +
                          QByteArray::number(script.size()) + "\r\nConnection: close\r\n\r\n" + script);
            socket->disconnectFromHost();
        }
        m_held.clear();
    }
    // Lets go of the requests held so far (the pages that waited on them are gone).
    void closeAll()
    {
        qDeleteAll(findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly));
        m_held.clear();
    }

private:
    QList<QPointer<QTcpSocket>> m_held;
};
