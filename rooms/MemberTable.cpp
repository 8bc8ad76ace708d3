/*
 * Keeps the members in a plain vector in the order they were learnt and answers each lookup by
 * scanning it. addIfNew keeps RTC ids unique, but replace takes its list unchecked, and a user id
 * may stand under several RTC ids, so the direction of a scan decides which record answers. The
 * static helpers work on the class's roster instead and give a seat its number and text.
 */
#include "rooms/MemberTable.h"

#include <algorithm>

bool MemberTable::addIfNew(const MemberRecord &record)
{
    if (containsAgoraId(record.agoraId))
        return false;
    m_records.append(record);
    return true;
}

int MemberTable::removeByAgoraId(uid_t agoraId)
{
    const auto end = std::remove_if(m_records.begin(), m_records.end(),
                                    [agoraId](const MemberRecord &r) { return r.agoraId == agoraId; });
    // Counted before the erase, which invalidates the iterators.
    const int removed = int(m_records.end() - end);
    m_records.erase(end, m_records.end());
    return removed;
}

bool MemberTable::containsAgoraId(uid_t agoraId) const
{
    return std::any_of(m_records.cbegin(), m_records.cend(),
                       [agoraId](const MemberRecord &r) { return r.agoraId == agoraId; });
}

std::optional<uid_t> MemberTable::agoraIdOfUser(int userId) const
{
    // Searched from the back, so the record learnt last answers: with RTC ids 11 and then 12 for
    // user 5, the result is 12.
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it) {
        if (it->uid == userId)
            return it->agoraId;
    }
    return std::nullopt;
}

int MemberTable::uidOfRtcId(uid_t agoraId) const
{
    for (const MemberRecord &record : m_records) {
        if (record.agoraId == agoraId)
            return record.uid;
    }
    return -1;
}

QVector<RoomUser> MemberTable::toRoomUsers() const
{
    QVector<RoomUser> users;
    users.reserve(m_records.size());
    for (const MemberRecord &record : m_records) {
        RoomUser user;
        // The class data holds the id signed, so 4000000000 is stored as -294967296; rosterNumber
        // casts such values back before comparing.
        user.id = int(record.agoraId);
        user.user_id = record.uid;
        user.user_name = record.name;
        users.append(user);
    }
    return users;
}

int MemberTable::rosterNumber(const QVector<RoomUser> &roster, const MemberRecord &member, RosterKey key)
{
    // Searched from the back for the last match: entries matching at indexes 1 and 4 give number
    // 5.
    for (int i = roster.size() - 1; i >= 0; --i) {
        const RoomUser &entry = roster.at(i);
        // The roster holds RTC ids signed; compared as the engine's unsigned ids.
        const bool match = key == RosterKey::RtcId ? uid_t(quint32(entry.id)) == member.agoraId
                                                   : entry.user_id == member.uid;
        if (match)
            return i + 1;
    }
    return 0;
}

QString MemberTable::seatName(int number, const QString &name)
{
    if (number <= 0)
        return QLatin1Char(' ') + name;
    return QString::number(number) + QLatin1Char(' ') + name;
}
