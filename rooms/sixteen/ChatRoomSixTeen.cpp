#include "rooms/sixteen/ChatRoomSixTeen.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/VideoWidget.h"
#include "rooms/RoomIds.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtDebug>

ChatRoomSixTeen::ChatRoomSixTeen(int dpi, QWidget *parent)
    : SeatRoomBase(SeatRoomMetrics::Room::SixteenSeat, dpi, parent)
{
    setObjectName(QStringLiteral("ChatRoomSixTeen"));
    initUi();
    raise();
}

void ChatRoomSixTeen::initUi()
{
    const SeatRoomMetrics &m = metrics();
    placeClockRow();
    createCornerButtons();
    createBoardArea(QSize(m.boardWidth, m.boardHeight), QSize(20, 15));
    boardArea()->stack()->setGeometry(m.boardStack);
    createSideColumn();
    createStageTile();
    createSeatArea();
    createResponder(m.responderSize(), true);
    createPages(m.pageSize());

    // The controls over everything else; the pen tools wait for the teacher at the class's start.
    outTestButton()->raise();
    helpButton()->raise();
    hintLabel()->raise();
    penButton()->setEnabled(true);
    undoButton()->setEnabled(true);
}

void ChatRoomSixTeen::joinChannel()
{
    const HttpInterFace *data = HttpInterFace::instance();
    const QString token = data->agora_token;
    const QString channel = data->channel;
    const uid_t uid = RoomIds::ownUid();
    m_pTeacherVideo->setCaption(data->teacher.user_name);
    qDebug() << "strToken:" << token << ":strRoomId " << channel << ":iUid " << uid;

    m_pOwnVideo->setName(data->name);
    m_pOwnVideo->setVoiceBadgeVisible(false);
    m_pOwnVideo->setPenBadgeVisible(false);
    m_pOwnVideo->show();
    seatOwnStudent();

    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->setLocalCanvas(uid, m_pOwnVideo->imageVideo());
    rtc->setVideoProfile(13);
    rtc->setAudioProfile();
    rtc->disableDualStream();
    rtc->setChannelProfile(1);
    rtc->enableWebInterop();
    rtc->setClientRole(1);
    rtc->setRemoteDefaultVideoStreamType(0);
    rtc->setVolumeIndication(500, 3);
    // A failed join is only logged: the class goes on without media.
    const int result = rtc->joinChannel(token, channel, uid);
    rtc->enableLocalVideo(true);
    // The student starts muted; the teacher opens the microphone.
    rtc->muteLocalAudio(true);
    selectSavedCamera();
    qDebug() << "joinChannel:" << result;
}

RoomDispatch ChatRoomSixTeen::dispatchTable()
{
    RoomDispatch table;
    table.add(QVector<RoomDispatch::Domain>{
        videoRow(),
        awardRow(),
        audioRow(),
        classRow(),
        responderRow(),
        headerMoveRow(),
        headerPkRow(),
        timerRow(),
        rostrumRow(),
        videoMoveRow(),
        lotteryRow(),
        rewardStatisticsRow(),
        drawRemoveRow(),
        clickerRow(),
        outTestRow(),
        testStatisticRow(),
        gameRow(),
        penRow(),
    });
    return table;
}

void ChatRoomSixTeen::firstClockTick()
{
    SocketHandler::instance()->sendClientReady();
    requestShareObjects();
}

void ChatRoomSixTeen::requestShareObjects() {}
