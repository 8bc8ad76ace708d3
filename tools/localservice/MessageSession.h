#pragma once

#include "app/SocketFrame.h"
#include "app/SocketFrameReader.h"

#include <QObject>
#include <QString>

class QTcpSocket;

// One client connection to the local message server.
class MessageSession : public QObject
{
    Q_OBJECT
public:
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

signals:
    void frameReceived(const SocketFrame &frame);
    void closed();

private:
    void readFrames();

    int m_id;
    QTcpSocket *m_socket;
    SocketFrameReader m_reader;
    bool m_loggedIn = false;
    bool m_silent = false;
    QString m_userId;
    QString m_userName;
    QString m_agoraId;
    QString m_roomId;
};
