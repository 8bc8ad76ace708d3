#pragma once

#include "rooms/RoomInfo.h"
#include "rooms/ShareKeyRouter.h"

#include <QHash>
#include <QString>

// The large room's keys of shared objects. Its large-class board keys ("largeppt:N",
// "largeboard") are told from the group layout's ("ppt:N", "board"): each reaches its board once.
class LargeShareKeys
{
public:
    static ShareKeyRouter::Routes routes();
    // The words of each room-info key the room reads: its whiteboard's key and the word that marks
    // a courseware page.
    static QHash<QString, RoomInfo::Words> roomInfoWords();
};
