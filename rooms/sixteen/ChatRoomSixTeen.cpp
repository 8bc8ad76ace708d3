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
    // The countdown's card shows its zero until the teacher's next "timer".
    m_bCountdownStaysAtZero = true;
    // The seat room as the layer builds it: the window adds nothing of its own.
    buildSeatRoom();
    raise();
}

RoomDispatch ChatRoomSixTeen::dispatchTable()
{
    RoomDispatch table;
    table.add(QVector<RoomDispatch::Domain>{videoRow(), awardRow()});
    table.add(teacherCommandRows());
    table.add(QVector<RoomDispatch::Domain>{drawRemoveRow(), clickerRow()});
    table.add(closingRows());
    return table;
}

QVector<QPair<QString, QString>> ChatRoomSixTeen::shareObjectRequests() const
{
    const QString single = QStringLiteral("1");
    return {{QStringLiteral("classroominfo"), single},
            {QStringLiteral("starcount"), single},
            {QStringLiteral("theme"), single},
            {QStringLiteral("out_test"), single}};
}

QString ChatRoomSixTeen::handUpLabelStyle() const
{
    return QStringLiteral(
        "QLabel {color: #333333;border:none;border-radius:%1;background: rgb(255,255,255,40%);}");
}
