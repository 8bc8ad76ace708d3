#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

class ApiService;
class FileHost;
class HttpServer;
class MessageServer;
class ObjectStoreHost;

// The local classroom service: owns the servers that stand in for the real service
// (the message server and the scripted teacher today) so that the program and the
// tests start them the same way. Everything listens on 127.0.0.1.
class LocalService : public QObject
{
    Q_OBJECT
public:
    explicit LocalService(QObject *parent = nullptr);
    ~LocalService() override;

    // Reads a scenario file and gives it to the message server: the rooms it names play it, a
    // scenario without rooms plays in every other room.
    bool loadScenario(const QString &path, QString *error);

    // Port 0 picks a free port.
    bool startMessageServer(quint16 port = 0);

    MessageServer *messageServer() const { return m_messageServer; }
    quint16 messagePort() const;

    // The HTTP server with the service's API on it; port 0 picks a free port.
    bool startHttpServer(quint16 port = 0);
    HttpServer *httpServer() const { return m_httpServer; }
    ApiService *apiService() const { return m_apiService; }
    quint16 httpPort() const;

    // Serves the files of dir on the HTTP server under "/files/" (packages), "/courseware/"
    // (the courseware host), "/oss/" (the object-storage bucket) and "/VOD/" (the recorded lessons:
    // "/VOD/1V1/<id>.mp4" is dir's "1V1/<id>.mp4").
    void hostFiles(const QString &dir);

    // The object-storage bucket: signed uploads, "PUT /oss/<bucket>/<key>", on the HTTP server.
    ObjectStoreHost *objectStore() const { return m_objectStore; }

    // "message=PORT" and "http=PORT" for every server that listens, separated by spaces.
    QString portsLine() const;

    static QHostAddress listenAddress() { return QHostAddress(QHostAddress::LocalHost); }

private:
    MessageServer *m_messageServer;
    HttpServer *m_httpServer;
    ApiService *m_apiService;
    ObjectStoreHost *m_objectStore;
};
