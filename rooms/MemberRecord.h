#pragma once

#include <QString>

#include <sys/types.h>

// One member of the room as the classroom windows keep it: the RTC id that tiles and seats are
// bound to and the engine's calls take, the account id that the member-left message names, and
// the name shown on the seat.
struct MemberRecord
{
    uid_t agoraId = uid_t(-1);
    int uid = 0;
    QString name;

    bool operator==(const MemberRecord &other) const
    {
        return agoraId == other.agoraId && uid == other.uid && name == other.name;
    }
};
