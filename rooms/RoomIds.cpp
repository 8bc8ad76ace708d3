/*
 * Reads the own id from the class data, narrowed by toUid.
 */
#include "rooms/RoomIds.h"

#include "app/HttpInterFace.h"

uid_t RoomIds::ownUid()
{
    return toUid(HttpInterFace::instance()->swid);
}
