#pragma once

#include "rooms/RoomInfo.h"
#include "rooms/ShareKeyRouter.h"

#include <QHash>
#include <QString>

// The small room's keys of shared objects. Of its four leading tests (room info, stars, courseware
// board, plain board) only the first that matches counts, then its theme and team tests run, so a
// key holding both "ppt" and "board" reaches only the courseware board.
class SmallShareKeys
{
public:
    static ShareKeyRouter::Routes routes();
    // The words of each room-info key the room reads: its whiteboard's key and the word that marks
    // a courseware page.
    static QHash<QString, RoomInfo::Words> roomInfoWords();
};
