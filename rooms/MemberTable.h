#pragma once

#include "app/ClassData.h"
#include "rooms/MemberRecord.h"

#include <QVector>

#include <optional>

// The members a classroom window knows, in the order it learnt them: rebuilt from every member
// list, grown by arrivals, shrunk by departures. No widgets.
class MemberTable
{
public:
    const QVector<MemberRecord> &records() const { return m_records; }
    int size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }

    void clear() { m_records.clear(); }
    void replace(const QVector<MemberRecord> &records) { m_records = records; }
    // Appends the member unless a record has its RTC id already; whether it was appended.
    bool addIfNew(const MemberRecord &record);
    // Removes every record with that RTC id; how many there were.
    int removeByAgoraId(uid_t agoraId);

    bool containsAgoraId(uid_t agoraId) const;
    // The RTC id of the last record of that user id; nothing when none has it.
    std::optional<uid_t> agoraIdOfUser(int userId) const;
    // The user id of the first record with that RTC id; -1 when none has it.
    int uidOfRtcId(uid_t agoraId) const;

    // The records as the class data's member list holds them ({id: RTC id, user_id, user_name}).
    QVector<RoomUser> toRoomUsers() const;

    // A member's number on its seat: the 1-based place in the class's roster of the last entry
    // that matches, by RTC id (the roster's `id`) or by user id; 0 when none does.
    enum class RosterKey
    {
        RtcId,
        UserId,
    };
    static int rosterNumber(const QVector<RoomUser> &roster, const MemberRecord &member, RosterKey key);
    // The seat's name text: the number, a blank and the name; a member missing from the roster
    // (number 0) shows the blank and the name.
    static QString seatName(int number, const QString &name);

private:
    QVector<MemberRecord> m_records;
};
