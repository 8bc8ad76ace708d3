#include "rooms/sixteen/ChatRoomSixTeen.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "rooms/OutTestAnswer.h"

#include <QtDebug>

ChatRoomSixTeen::ChatRoomSixTeen(int dpi, QWidget *parent) : ClassRoomBase(parent), m_iDpi(dpi)
{
    setObjectName(QStringLiteral("ChatRoomSixTeen"));
    layOutShell();
    m_bListenAudioVolume = true;
}

void ChatRoomSixTeen::joinChannel()
{
    const HttpInterFace *data = HttpInterFace::instance();
    const QString token = data->agora_token;
    const QString channel = data->channel;
    const uint uid = uint(data->swid);
    qDebug() << "strToken:" << token << ":strRoomId " << channel << ":iUid " << uid;

    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    if (QWidget *view = localVideoView())
        rtc->setLocalCanvas(uid, view);
    rtc->setVideoProfile(13);
    rtc->setAudioProfile();
    rtc->disableDualStream();
    rtc->setChannelProfile(1);
    rtc->enableWebInterop();
    rtc->setClientRole(1);
    rtc->setRemoteDefaultVideoStreamType(0);
    rtc->setVolumeIndication(500, 3);
    const int result = rtc->joinChannel(token, channel, uid);
    rtc->enableLocalVideo(true);
    rtc->muteLocalAudio(true);
    selectSavedCamera();
    qDebug() << "joinChannel:" << result;
}

void ChatRoomSixTeen::submitOutTest(const QString &data)
{
    const QString message = OutTestAnswer::message(data);
    SocketHandler::instance()->sendRoomMessage(QString(), message, QString());
    qDebug() << "submitOutTest:" << message;
    closeOutTestWindow();
}
