#pragma once

#include "app/SocketHandler.h"
#include "tests/TestWait.h"
#include "tools/localservice/MessageServer.h"

#include <QSignalSpy>
#include <QTest>

// Sends a marker on the client's connection and waits (up to timeoutMs) until the message server
// has it. One connection keeps its order: the frames the server had received before the marker are
// exactly the frames the client sent before this call. Returns how many frames the server had
// received before the marker, -1 when the marker did not come. The marker is a frame of a type the
// client never sends otherwise; the server records it like any frame. The client's session is
// written to session when given.
inline int sentFramesArrived(MessageServer &server, int timeoutMs = TestWait, int *session = nullptr)
{
    int before = -1;
    const QMetaObject::Connection marker = QObject::connect(
        &server, &MessageServer::frameReceived, &server, [&](int from, const SocketFrame &frame) {
            if (before < 0 && frame.type == qint16(SocketMsgType::Result)) {
                before = server.received().size() - 1;
                if (session)
                    *session = from;
            }
        });
    SocketHandler::instance()->sendHeartbeatFrame(int(SocketMsgType::Result));
    (void)QTest::qWaitFor([&before] { return before >= 0; }, timeoutMs);
    QObject::disconnect(marker);
    return before;
}

// Returns once the client and the message server have nothing more to say to each other: what the
// client sent has arrived, the server's answers to it have been handled, and what those answers
// made the client send has arrived in turn, until a round brings no new frame. The server's marker
// is the room state of a key no room knows; false when a marker did not come.
inline bool connectionSettled(MessageServer &server, int timeoutMs = TestWait)
{
    int frames = -1;
    for (int round = 0; round < 20; ++round) {
        int session = 0;
        const int before = sentFramesArrived(server, timeoutMs, &session);
        if (before < 0)
            return false;
        int others = 0;
        for (int i = 0; i < before; ++i)
            others += server.received().at(i).frame.type != qint16(SocketMsgType::Result) ? 1 : 0;
        if (others == frames)
            return true;
        frames = others;
        QSignalSpy handled(SocketHandler::instance(), &SocketHandler::sigGetShareContent);
        const QString key = QStringLiteral("test marker %1").arg(round);
        server.sendFrame(session, SocketMsgType::ShareContent,
                         {{1, key}, {2, QStringLiteral("1")}, {3, QString()}});
        const bool answered = QTest::qWaitFor(
            [&] {
                for (const QList<QVariant> &args : qAsConst(handled)) {
                    if (args.at(0).toString() == key)
                        return true;
                }
                return false;
            },
            timeoutMs);
        if (!answered)
            return false;
    }
    return false;
}
