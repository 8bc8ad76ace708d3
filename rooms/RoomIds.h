#pragma once

#include <QtGlobal>

#include <sys/types.h>

// RTC user ids as the rooms compare them. The engine's id is unsigned 32 bits; the class data,
// the member lists and the room messages carry it as a signed number. Every comparison goes
// through uid_t here, so that an id past 2^31 from one side matches itself from the other, and
// a free tile (no uid, all bits set) matches nobody.
class RoomIds
{
public:
    static constexpr uid_t None = uid_t(-1);

    // The id as the engine and the tiles hold it.
    static uid_t toUid(qint64 id) { return uid_t(quint32(id)); }
    // The student's own RTC id (the class data's swid).
    static uid_t ownUid();
    // Whether a tile's uid is the given id; never for a free tile.
    static bool matches(uid_t tileUid, qint64 id) { return tileUid != None && tileUid == toUid(id); }
    static bool isOwn(qint64 id) { return matches(ownUid(), id); }
};
