#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A stand-in for the service's HTTP API on 127.0.0.1: records every request line
// ("METHOD /path?query") and answers each with a success envelope.
class ApiRecorder : public QObject
{
    Q_OBJECT

public:
    explicit ApiRecorder(QObject *parent = nullptr);

    bool listen();
    QString baseUrl() const;

    QStringList requests() const { return m_requests; }
    // Requests whose path is the given one, with their queries.
    QStringList requestsTo(const QString &path) const;
    void clear() { m_requests.clear(); }

signals:
    // A request arrived ("METHOD /path?query"); it is answered after the receivers return.
    void requestSeen(const QString &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);

    QTcpServer *m_server;
    QStringList m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
