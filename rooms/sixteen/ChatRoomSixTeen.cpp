#include "rooms/sixteen/ChatRoomSixTeen.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/VideoWidget.h"
#include "rooms/RoomIds.h"
#include "rooms/sixteen/SixteenShareKeys.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QtDebug>

ChatRoomSixTeen::ChatRoomSixTeen(int dpi, QWidget *parent)
    : SeatRoomBase(SeatRoomMetrics::Room::SixteenSeat, dpi, parent)
{
    setObjectName(QStringLiteral("ChatRoomSixTeen"));
    // The countdown's card shows its zero until the teacher's next "timer".
    overlays()->setCountdownStaysAtZero(true);
    // The room info, the stars, the ranking theme and the out-of-class test, each a single value;
    // a live room info follows the teacher's page.
    const QString single = QStringLiteral("1");
    roomState()->setSetup({SixteenShareKeys::routes(),
                           {{QStringLiteral("classroominfo"), single},
                            {QStringLiteral("starcount"), single},
                            {QStringLiteral("theme"), single},
                            {QStringLiteral("out_test"), single}},
                           SixteenShareKeys::roomInfoWords(),
                           true});
    // A courseware page turns the board to the courseware's page of the class's own board.
    RoomState::Hooks state = roomState()->hooks();
    state.coursewareBoardMode = [] { return QStringLiteral("ppt"); };
    roomState()->setHooks(state);
    // The seat room as the layer builds it: the window adds nothing of its own.
    buildSeatRoom();
    raise();
}

RoomDispatch ChatRoomSixTeen::dispatchTable()
{
    RoomDispatch table;
    table.add(QVector<RoomDispatch::Domain>{mediaRights()->videoRow(), mediaRights()->awardRow()});
    table.add(teacherCommandRows());
    table.add(QVector<RoomDispatch::Domain>{boardTools()->drawRemoveRow(), answerRound()->clickerRow()});
    table.add(closingRows());
    return table;
}

QString ChatRoomSixTeen::handUpLabelStyle() const
{
    return QStringLiteral(
        "QLabel {color: #333333;border:none;border-radius:%1;background: rgb(255,255,255,40%);}");
}
