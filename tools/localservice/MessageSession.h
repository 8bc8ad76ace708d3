#pragma once

#include "app/SocketFrame.h"
#include "app/SocketFrameReader.h"

#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// One client connection to the local message server. What the member does not read does not pile
// up here: a member that leaves more than one whole frame waiting when the next one comes, or that
// takes nothing of what waits for the drain bound, is dropped (one log line) and the others are
// served on. Reads take a bounded slice per turn of the event loop, so that a member sending huge
// frames leaves the others their turns.
class MessageSession : public QObject
{
    Q_OBJECT
public:
    // Bytes that may still wait to go when the next frame comes: one frame of the largest size a
    // client takes. A client that keeps up has taken the frame before last by then.
    static constexpr qint64 MaxQueuedBytes = 4 + qint64(SocketFrame::MaxLength);
    // How long bytes may wait without any of them being taken: three of the client's heartbeat
    // intervals. A client reads all the time, also while it waits for an HTTP reply.
    static constexpr int DefaultDrainTimeoutMs = 30000;
    // Bytes read from the connection in one turn of the event loop at most. The rest waits in the
    // system's buffers, which holds a fast sender back.
    static constexpr qint64 ReadSlice = 256 * 1024;

    MessageSession(int id, QTcpSocket *socket, QObject *parent = nullptr);

    int id() const { return m_id; }

    // Who the client said it is in its login frame.
    bool isLoggedIn() const { return m_loggedIn; }
    QString userId() const { return m_userId; }
    QString userName() const { return m_userName; }
    QString agoraId() const { return m_agoraId; }
    QString roomId() const { return m_roomId; }
    void setLogin(const QString &roomId, const QString &userId, const QString &userName,
                  const QString &agoraId);
    void setLoggedOut() { m_loggedIn = false; }

    // A silent session sends nothing (the connection stays open).
    bool isSilent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }

    // Sends a whole frame unless the session is silent.
    void send(const QByteArray &frame);
    // Sends bytes as they are, silent or not (hostile input for tests).
    void sendRaw(const QByteArray &bytes);
    void close();
    bool isOpen() const;
    // Bytes sent to the member that wait to go.
    qint64 queuedBytes() const;
    void setDrainTimeout(int ms);
    int drainTimeout() const { return m_drainTimeoutMs; }

signals:
    void frameReceived(const SocketFrame &frame);
    void closed();

private:
    void readFrames();
    // Written bytes have gone: the drain bound starts again, or ends when nothing waits.
    void bytesTaken();
    void drop(const QString &why);

    int m_id;
    QTcpSocket *m_socket;
    QTimer *m_drainTimer;
    int m_drainTimeoutMs = DefaultDrainTimeoutMs;
    SocketFrameReader m_reader;
    bool m_loggedIn = false;
    bool m_silent = false;
    QString m_userId;
    QString m_userName;
    QString m_agoraId;
    QString m_roomId;
};
