#pragma once

#include "app/SocketFrame.h"
#include "app/SocketFrameReader.h"

#include <QObject>
#include <QTcpSocket>
#include <QVector>

// Another member of a room on a connection of its own, for tests against the local message
// server: it logs in, keeps every frame the server sends it and can send frames of its own.
class RawSession : public QObject
{
public:
    bool connectTo(quint16 port, const QString &room, const QString &userId, const QString &name,
                   const QString &agoraId)
    {
        m_room = room;
        m_userId = userId;
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!m_socket.waitForConnected(5000))
            return false;
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
            m_reader.append(m_socket.readAll());
            m_reader.drain([this](const char *data, qsizetype size) {
                m_frames.append(SocketFrame::decode(data, size));
            });
        });
        send(SocketMsgType::Login,
             {{1, userId}, {2, QStringLiteral("3")}, {3, name}, {4, QString()}, {5, agoraId}});
        return true;
    }
    void send(SocketMsgType type, const QMap<qint32, QString> &body)
    {
        m_socket.write(SocketFrame::encode(qint16(type), m_room, m_userId, QString(), body, 1));
        m_socket.flush();
    }
    QVector<SocketFrame> framesOfType(SocketMsgType type) const
    {
        QVector<SocketFrame> out;
        for (const SocketFrame &frame : m_frames) {
            if (frame.type == qint16(type))
                out.append(frame);
        }
        return out;
    }

private:
    QTcpSocket m_socket;
    SocketFrameReader m_reader;
    QVector<SocketFrame> m_frames;
    QString m_room;
    QString m_userId;
};
