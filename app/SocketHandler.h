#pragma once

#include "app/SocketFrame.h"
#include "app/SocketFrameReader.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QVector>

#include <deque>

class QTcpSocket;
class QTimer;

// The client's one connection to the classroom message server: login, heartbeat,
// reconnection after an unexpected loss, incoming frames turned into signals (in order, a few
// milliseconds of work at a time, so that a large batch never holds up the event loop) and one
// send operation per outgoing frame type. Main thread only.
class SocketHandler : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 10000;
    static constexpr int MultispotLoginCode = 10098;
    // Received frames are handled this long at a time; the event loop (repaints, timers, input)
    // runs before the rest, which follows from the queue in order.
    static constexpr int SliceMs = 5;

    // The process-wide handler, created on the first call.
    static SocketHandler *instance();

    // Tests make their own handlers; the program uses instance().
    explicit SocketHandler(QObject *parent = nullptr);
    ~SocketHandler() override;

    // Heartbeat and reconnection periods (10 s each unless changed).
    void setIntervals(int heartbeatMs, int reconnectMs);
    int heartbeatInterval() const;
    int reconnectInterval() const;

    bool isConnectedFlag() const { return m_connected; }
    bool isHeartbeatActive() const;
    bool isReconnectActive() const;
    int lastResultCode() const { return m_lastResultCode; }
    QString serverAddress() const { return m_address; }
    QString serverPort() const { return m_port; }

    // Connection. The address is numeric; no name lookup.
    void connectToServer(const QString &address, const QString &port);
    void setIdentity(const QString &roomId, const QString &userId);
    void closeConnection();
    void reconnect();

    // One frame each. Nothing is written while the socket is not connected.
    void sendLogin(const QString &t1, const QString &t2, const QString &t3, const QString &t4,
                   const QString &t5, const QString &t6);
    void sendLeaveRoom();
    // `first` does not enter the frame; `third` becomes header text 3. True when the frame went out
    // whole on a standing connection (which says nothing of what the server does with it).
    bool sendRoomMessage(const QString &first, const QString &text, const QString &third);
    void sendClientReady();
    void getShareContent(const QString &key, const QString &kind);
    // The kind is typed so that the content cannot take its place.
    void updateShareContent(const QString &key, ShareKind kind, const QString &content);
    void updateShareContentBigStar(int index, const QString &content);
    void updateShareContentLike(int index, const QString &content);
    void updateShareContentScorecount(int index, const QString &content);
    void sendHeartbeatFrame(int type);

signals:
    void sigLoginSuccess();
    void sigCreatConf();
    void sigDeleteConf();
    void sigMultispotLogin();
    void sigUserJoin(const QString &strUid, const QString &strName, const QString &strAgoraId,
                     const QString &strRole);
    void sigUserOffline(const QString &strMsg);
    void sigRoomMember(const QString &strMember);
    void sigReceiveMessage(const QString &strUid, const QString &strMes);
    void sigGetShareContent(const QString &strKey, const QString &strType, const QString &strMes);
    void sigUpdateShareContent(const QString &strUid, const QString &strKey, const QString &strType,
                               const QString &strMes);
    void sigRelogin();
    // Every frame 501 with its result code; before the server accepted the login it means the
    // login was not taken.
    void sigResultCode(int code);

private slots:
    void connected_success();
    void read_message();
    void disconnected_socket();
    void display_Error(QAbstractSocket::SocketError error);
    void heart_beat();
    void new_connect();

private:
    // True when the whole frame was handed to a connected socket.
    bool sendFrame(SocketMsgType type, const QMap<qint32, QString> &body, const QString &extra = QString());
    void sendElementUpdate(const char *logName, const QString &key, int index, const QString &content);
    void handleFrame(const SocketFrame &frame);
    void handleMemberEvent(const SocketFrame &frame);
    void startConnecting();
    void dropBrokenConnection();
    // Frames of a connection the client leaves on purpose are not acted on any more.
    void dropPendingFrames();
    // Handles waiting frames for one slice; the rest waits for the next call.
    void handleFramesForASlice();
    void readRemainingLater();

    QTcpSocket *m_socket;
    QTimer *m_heartbeatTimer;
    QTimer *m_reconnectTimer;
    SocketFrameReader m_reader;
    // The frames of the last read; its room is kept from batch to batch.
    QVector<SocketFrame> m_batch;
    // Received frames not handled yet, oldest first. Frames of a connection that was lost are
    // still handled, before any of the next one.
    std::deque<SocketFrame> m_pending;
    // A bad length came after the waiting frames: nothing more is read, and the connection is
    // dropped once they are handled.
    bool m_brokenAfterPending = false;
    QString m_address;
    QString m_port;
    QString m_roomId;
    QString m_userId;
    bool m_connected = false;
    int m_lastResultCode = -1;

    // Set by closeConnection and frame 205: the server's closing afterwards is no loss.
    bool m_closedOnPurpose = false;
    // Reconnects from the event loop rather than from inside the socket's own signal.
    QTimer *m_reconnectSoon;
    // A connection attempt is under way and has not stood yet.
    bool m_connecting = false;
    // A connection has stood since connectToServer: only then are later attempts re-logins.
    bool m_hasStood = false;
    // Frames are being handled; bytes that arrive meanwhile wait for the next, queued read.
    bool m_reading = false;
    bool m_readQueued = false;
};
