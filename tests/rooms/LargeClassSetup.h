#pragma once

#include "ApiRecorder.h"

#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "rooms/large/ChatRoomLarge.h"
#include "tests/TestWait.h"
#include "tools/localservice/MessageServer.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QString>
#include <QTest>

// The class that the large-class window tests enter: the student Mia, the class's teacher and the
// parent class's teacher with their channels, and the layouts the teacher side chooses.
namespace LargeClassSetup {

const int kOwnId = 4242;
const int kOwnUserId = 5151;
const int kTeacherId = 90;
const int kParentTeacherId = 91;
const QString kVideo = QStringLiteral(R"({"screenmode":0,"teachermode":0})");
const QString kLarge = QStringLiteral(R"({"screenmode":1,"teachermode":0})");
const QString kGroup = QStringLiteral(R"({"screenmode":1,"teachermode":1})");

// The HTTP API and the message server of the class on this machine, the simulated engine, and the
// client logged in to the message server. False when one of them did not come up.
inline bool servicesUp(ApiRecorder &api, MessageServer &server)
{
    QStandardPaths::setTestModeEnabled(true);
    if (!api.listen() || !server.listen())
        return false;
    HttpInterFace::instance()->setApiBase(api.baseUrl());
    AgoraRtcEngineInterface::instance()->initialize();
    SocketHandler *socket = SocketHandler::instance();
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(server.port()));
    return connected.wait(TestWait) || !connected.isEmpty();
}

// What the lobby knows of the class before the window opens; the roster holds the student only.
inline void classData()
{
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = kOwnId;
    data->user_id = kOwnUserId;
    data->name = QStringLiteral("Mia");
    data->class_id = 31;
    data->mode = 7;
    data->teacher = RoomUser{kTeacherId, 900, 0, QStringLiteral("Ms Lee")};
    data->parent_class_teacher = RoomUser{kParentTeacherId, 901, 0, QStringLiteral("Mr Park")};
    data->agora_token = QStringLiteral("token");
    data->channel = QStringLiteral("ch-31");
    data->parent_class_agora_token = QStringLiteral("token-parent");
    data->parent_class_room_channel = QStringLiteral("parent-31");
    data->enterRoomUsers = {RoomUser{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")}};
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex"),
                                           QString());
    AgoraRtcEngineInterface::instance()->exitChannel();
}

// What the lobby does when a class of mode 7 opens, with the layout the room's state gives.
inline void enter(ChatRoomLarge *room, const QString &screen)
{
    room->connectServiceSignals();
    room->initLocalSeat();
    room->initBoardState(8);
    room->show();
    room->applyScreen(screen, false);
}

// A room message of the teacher side.
inline void told(const QString &text)
{
    emit SocketHandler::instance()->sigReceiveMessage(QStringLiteral("T900"), text);
}

} // namespace LargeClassSetup
