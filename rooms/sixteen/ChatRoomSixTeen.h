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

protected:
    // The domains of the sixteen-seat window, in the order they are tested.
    RoomDispatch dispatchTable() override;
    QString handUpLabelStyle() const override;
};
