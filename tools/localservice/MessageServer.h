#pragma once

#include "app/SocketFrame.h"
#include "tools/localservice/Scenario.h"
#include "tools/localservice/ShareStore.h"

#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVector>

#include <functional>

class MessageSession;
class QTcpServer;

// The classroom message server played locally: every connection is a member of the room its login
// names. It answers the client's frames (login, leave, room messages, shared objects), keeps each
// room's shared objects, runs the teacher steps of the room's scenario for every connection and
// records the frames it receives, the newest within a bound of bytes.
class MessageServer : public QObject
{
    Q_OBJECT
public:
    struct Received
    {
        int session = 0;
        SocketFrame frame;
    };

    explicit MessageServer(QObject *parent = nullptr);
    ~MessageServer() override;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    // Refuses new connections; open sessions stay.
    void stopListening();
    // Stops listening and closes every session.
    void close();
    bool isListening() const;
    quint16 port() const;

    // The scenario of every room that no room scenario names: it seeds the rooms' shared objects
    // and plays its teacher steps for every later connection. Every room starts afresh.
    void setScenario(const Scenario &scenario);
    // A scenario that names its rooms plays there (from the login on) in place of the other one;
    // one without rooms replaces the other one.
    void addScenario(const Scenario &scenario);
    const Scenario &scenario() const { return m_scenario; }
    const Scenario &scenarioFor(const QString &room) const;
    // The room's shared objects start again as its scenario has them, as for a new class there.
    // A room whose lesson has played to its end (a connection's scenario there has finished: the
    // teacher has ended the class) restarts so at the next login into it, which plays the lesson
    // again from its first step.
    void restartRoom(const QString &room);
    // The shared objects of a room; without a room, of the room last logged into.
    ShareStore &store(const QString &room);
    ShareStore &store() { return store(m_lastRoom); }

    // The record keeps the newest frames whose bytes together stay within the bound; when a frame
    // takes it past the bound the oldest go, down to half of it. A frame larger than the whole bound
    // is not kept; with 0 none is (the program, where nothing reads the record).
    static constexpr qint64 DefaultRecordBytes = 32 * 1024 * 1024;
    void setRecordLimit(qint64 bytes);
    qint64 recordLimit() const { return m_recordLimit; }
    const QVector<Received> &received() const { return m_received; }
    QVector<SocketFrame> receivedOfType(SocketMsgType type) const;
    void clearReceived();

    QList<int> sessionIds() const { return m_sessions.keys(); }
    MessageSession *session(int id) const;

    // Sends a frame to one session, from the teacher unless `from` is given.
    void sendFrame(int session, SocketMsgType type, const QMap<qint32, QString> &body = {}, qint32 value = 0,
                   const QString &from = QString());
    void sendFrame(int session, const SocketFrame &frame);
    void sendRaw(int session, const QByteArray &bytes);
    void closeSession(int session);
    void setSilent(int session, bool silent);
    // Lets the steps held at this gate go on in every connection's scenario that runs now.
    void openGate(const QString &gate);

signals:
    void sessionOpened(int session);
    void sessionClosed(int session);
    void frameReceived(int session, const SocketFrame &frame);
    // Steps that did not go as written (an expected frame that did not come).
    void scenarioProblem(int session, const QString &problem);
    void scenarioFinished(int session);
    void gateOpened(const QString &gate);

private:
    void acceptConnections();
    void handleFrame(MessageSession *session, const SocketFrame &frame);
    void removeSession(int id);
    void record(int session, const SocketFrame &frame);
    // Drops the oldest frames while the record holds more than bytes.
    void trimRecord(qint64 bytes);
    // To the other members of the sender's room; a frame that is made when there are any.
    void sendToOthers(MessageSession *from, const QByteArray &frame);
    void sendToOthers(MessageSession *from, const std::function<QByteArray()> &make);
    void startPlayer(MessageSession *session, const Scenario &scenario);
    QByteArray memberJson(const MessageSession *session) const;
    QString memberListJson(const QString &room) const;
    QByteArray makeFrame(const MessageSession *to, SocketMsgType type, const QMap<qint32, QString> &body,
                         const QString &from, qint32 value = 0) const;

    QTcpServer *m_server;
    QMap<int, MessageSession *> m_sessions;
    int m_nextSessionId = 1;
    Scenario m_scenario;
    QVector<Scenario> m_roomScenarios;
    QHash<QString, ShareStore> m_stores;
    QSet<QString> m_endedRooms; // their lesson played to its end; restarted at the next login
    QString m_lastRoom;
    QVector<Received> m_received;
    qint64 m_recordedBytes = 0;
    qint64 m_recordLimit = DefaultRecordBytes;
};
