#pragma once

#include "rooms/seats/SeatRoomBase.h"

// The classroom window of lessons with up to sixteen students (class mode 6): the board on the
// left, the side column (teacher tile, own panel, hint picture) and the sixteen seats on the right,
// all placed from the desktop's size alone.
class ChatRoomSixTeen : public SeatRoomBase
{
    Q_OBJECT

public:
    // dpi: the screen's horizontal resolution, which the lobby measured at start.
    explicit ChatRoomSixTeen(int dpi, QWidget *parent = nullptr);

public slots:
    // The audio button opens (checked) or closes the help panel.
    void show_audio_hint(bool bChecked) { toggleHelpPanel(bChecked); }

protected:
    // The domains of the sixteen-seat window, in the order they are tested.
    RoomDispatch dispatchTable() override;
    ShareKeyRouter::Room shareKeyRoom() const override { return ShareKeyRouter::Room::Sixteen; }
    // The room info, the stars, the ranking theme and the out-of-class test, each a single value.
    QVector<QPair<QString, QString>> shareObjectRequests() const override;
    QString handUpLabelStyle() const override;
};
