#include "rooms/large/ChatRoomLarge.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "rooms/OutTestAnswer.h"

#include <QtDebug>

ChatRoomLarge::ChatRoomLarge(int dpi, QWidget *parent) : ClassRoomBase(parent), m_iDpi(dpi)
{
    setObjectName(QStringLiteral("ChatRoomLarge"));
    m_bListenAudioVolume = true;
}

void ChatRoomLarge::initLocalSeat()
{
    const uint uid = uint(HttpInterFace::instance()->swid);
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    if (QWidget *view = localVideoView())
        rtc->setLocalCanvas(uid, view);
    rtc->enableLocalVideo(true);
    rtc->muteLocalAudio(true);
}

void ChatRoomLarge::submitOutTest(const QString &data)
{
    const QString message = OutTestAnswer::message(data);
    SocketHandler::instance()->sendRoomMessage(QString(), message, QString());
    qDebug() << "submitOutTest:" << message;
    closeOutTestWindow();
}

void ChatRoomLarge::firstClockTick()
{
    SocketHandler::instance()->getShareContent(QStringLiteral("screen"), QStringLiteral("1"));
    SocketHandler::instance()->sendClientReady();
}
