#pragma once

#include "rooms/MemberListReader.h"
#include "rooms/MemberRecord.h"
#include "rooms/MemberTable.h"
#include "rooms/SeatBook.h"

#include <QObject>

#include <functional>
#include <optional>
#include <sys/types.h>

// The members of a classroom window and their seats: the message server's member list,
// arrivals and departures kept in the member table (which the class data's list follows) and in
// the seat book, and what the room shows on its tiles for each change.
class RoomMembers : public QObject
{
    Q_OBJECT

public:
    // Why a member takes a tile.
    enum class SeatCause
    {
        List,
        Join,
        // An arrival of a member who already holds the tile.
        Rejoin,
    };

    // What the room shows; every hook may be left empty.
    struct Hooks
    {
        // The student at this client as the first member of every member list, for the rooms that
        // seat the student among the others (on the first tile).
        std::function<std::optional<MemberRecord>()> ownMember;
        // A member the table did not know yet: each member of a member list, and a new arrival.
        std::function<void(const MemberRecord &member)> memberAdded;
        // The room shows the member on the tile that the seat book gave it.
        std::function<void(const SeatBook::Seat &seat, const MemberRecord &member, SeatCause cause)> showSeat;
        // The tile is free again: its member (formerMember) has left or is no longer listed.
        std::function<void(int tile, uid_t formerMember)> freeSeat;
        // After a departure: the tile's seat position is now seat.position.
        std::function<void(const SeatBook::Seat &seat)> placeSeat;
        // The teacher left the room, or came (back) into it.
        std::function<void()> teacherLeft;
        std::function<void()> teacherJoined;
        // After a member list, after an arrival of a student and after a departure.
        std::function<void()> afterList;
        std::function<void()> afterJoin;
        std::function<void()> afterLeft;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks &hooks() const { return m_hooks; }

    // The room's tiles: seats of the seat book, each taken and freed with a seat position.
    void createSeatBook(int seats) { m_seatBook = SeatBook(seats); }
    SeatBook &seatBook() { return m_seatBook; }
    const SeatBook &seatBook() const { return m_seatBook; }
    const MemberTable &members() const { return m_members; }
    // Who a member list does not seat: the teacher and the student at this client.
    static MemberListReader::Exclusions exclusions();
    // The class data's member list follows the table, for the pages and pop-ups that read it.
    void publishMembers() const;
    // The members of this class gone; the class data's list is the next class's entry's to replace.
    void clear();

public slots:
    // The message server's member list, an arrival and a departure.
    void room_member(const QString &strMembers);
    void member_join(const QString &strUid, const QString &strName, const QString &strAgoraId,
                     const QString &strRole);
    void member_offline(const QString &strMsg);

private:
    void after(const std::function<void()> &hook) const
    {
        if (hook)
            hook();
    }

    Hooks m_hooks;
    MemberTable m_members;
    SeatBook m_seatBook{0};
};
