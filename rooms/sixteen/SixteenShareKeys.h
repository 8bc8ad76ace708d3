#pragma once

#include "rooms/RoomInfo.h"
#include "rooms/ShareKeyRouter.h"

#include <QHash>
#include <QString>

// The sixteen-seat room's keys of shared objects. Every test runs, so a key holding both "ppt"
// and "board" reaches both boards.
class SixteenShareKeys
{
public:
    static ShareKeyRouter::Routes routes();
    // The words of each room-info key the room reads: its whiteboard's key and the word that marks
    // a courseware page.
    static QHash<QString, RoomInfo::Words> roomInfoWords();
};
