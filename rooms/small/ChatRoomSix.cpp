#include "rooms/small/ChatRoomSix.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "media/AgoraRtcEngineInterface.h"

#include <QtDebug>

ChatRoomSix::ChatRoomSix(QWidget *parent) : ClassRoomBase(parent)
{
    setObjectName(QStringLiteral("ChatRoomSix"));
    layOutShell();
}

void ChatRoomSix::joinChannel()
{
    const HttpInterFace *data = HttpInterFace::instance();
    const QString token = data->agora_token;
    const QString channel = data->channel;
    const uint uid = uint(data->swid);
    qDebug() << "strToken:" << token << ":strRoomId " << channel << ":iUid " << uid;

    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    if (QWidget *view = localVideoView())
        rtc->setLocalCanvas(uid, view);
    rtc->setVideoProfile(0);
    rtc->setAudioProfile();
    rtc->disableDualStream();
    rtc->setChannelProfile(1);
    rtc->setClientRole(1);
    rtc->setRemoteDefaultVideoStreamType(0);
    rtc->joinChannel(token, channel, uid);
    rtc->enableLocalVideo(true);
    selectSavedCamera();
}

void ChatRoomSix::firstClockTick()
{
    SocketHandler::instance()->sendClientReady();
    requestShareObjects();
}

void ChatRoomSix::requestShareObjects()
{
    SocketHandler *socket = SocketHandler::instance();
    socket->getShareContent(QStringLiteral("classroominfo"), QStringLiteral("1"));
    socket->getShareContent(QStringLiteral("starcount"), QStringLiteral("1"));
    socket->getShareContent(QStringLiteral("Group"), QStringLiteral("1"));
}
