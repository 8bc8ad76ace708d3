/*
 * Turns member lists, arrivals and departures into changes of the member table and the seat book,
 * and reports them through the hooks. The handlers publish the table after changing it, so the
 * class data follows. The closing hooks afterList, afterJoin and afterLeft run last, with table
 * and seats up to date; the hooks before them may still see one of the two unchanged.
 */
#include "rooms/RoomMembers.h"

#include "app/HttpInterFace.h"
#include "platform/system/LogText.h"
#include "rooms/RoomIds.h"

#include <QtDebug>

MemberListReader::Exclusions RoomMembers::exclusions()
{
    const HttpInterFace *data = HttpInterFace::instance();
    return {data->teacher.user_id, data->user_id, RoomIds::ownUid()};
}

void RoomMembers::publishMembers() const
{
    HttpInterFace::instance()->users = m_members.toRoomUsers();
}

void RoomMembers::clear()
{
    m_members.clear();
    m_seatBook.clear();
}

void RoomMembers::room_member(const QString &strMembers)
{
    qDebug().noquote() << "strMember:" << LogText::of(strMembers);
    std::optional<QVector<MemberRecord>> list = MemberListReader::readList(strMembers, exclusions());
    if (!list) {
        // The members and seats stay as they were; the room's state is asked for all the same.
        after(m_hooks.afterList);
        return;
    }
    // The own student is among the exclusions given to the reader, so a room that seats the
    // student adds the record here, ahead of the others and before table and seats are filled.
    if (m_hooks.ownMember) {
        if (const std::optional<MemberRecord> own = m_hooks.ownMember())
            list->prepend(*own);
    }
    m_members.replace(*list);
    publishMembers();
    if (m_hooks.memberAdded) {
        for (const MemberRecord &member : qAsConst(*list))
            m_hooks.memberAdded(member);
    }
    QVector<uid_t> ids;
    ids.reserve(list->size());
    for (const MemberRecord &member : *list)
        ids.append(member.agoraId);
    // Copied before seatList changes the seat book, since freeSeat below is told who held the tile
    // until now.
    QVector<uid_t> before;
    for (int tile = 0; tile < m_seatBook.size(); ++tile)
        before.append(m_seatBook.memberAt(tile));
    const SeatBook::ListResult result = m_seatBook.seatList(ids);
    // Freed tiles are reported before the seated ones, so a tile found in both results ends up
    // showing its new member.
    for (const int tile : result.freedTiles) {
        if (m_hooks.freeSeat)
            m_hooks.freeSeat(tile, before.at(tile));
    }
    for (const SeatBook::Seat &seat : result.seated) {
        // Every seated member is in the list, once.
        for (const MemberRecord &member : *list) {
            if (member.agoraId == seat.agoraId) {
                if (m_hooks.showSeat)
                    m_hooks.showSeat(seat, member, SeatCause::List);
                break;
            }
        }
    }
    after(m_hooks.afterList);
}

void RoomMembers::member_join(const QString &strUid, const QString &strName, const QString &strAgoraId,
                              const QString &strRole)
{
    qDebug().noquote() << "strUid" << LogText::of(strUid) << LogText::of(strName) << LogText::of(strAgoraId)
                       << LogText::of(strRole);
    if (strRole == QLatin1String("TEACHER")) {
        after(m_hooks.teacherJoined);
        return;
    }
    if (strRole != QLatin1String("STUDENT"))
        return;
    const std::optional<MemberRecord> member = MemberListReader::readJoin(strUid, strName, strAgoraId);
    if (!member)
        return;
    const MemberListReader::Exclusions excluded = exclusions();
    if (member->uid == excluded.teacherUserId || member->uid == excluded.ownUserId ||
        member->agoraId == excluded.ownAgoraId) {
        qDebug() << "member join: the teacher or this student, not seated:" << member->uid;
        return;
    }
    // Without a seat from seatMember the arrival still enters the table below. showSeat runs
    // before that, so it gets the member as an argument and cannot count on finding a new one in
    // members().
    if (const std::optional<SeatBook::Join> join = m_seatBook.seatMember(member->agoraId)) {
        if (m_hooks.showSeat)
            m_hooks.showSeat(join->seat, *member, join->already ? SeatCause::Rejoin : SeatCause::Join);
    }
    if (m_members.addIfNew(*member)) {
        publishMembers();
        if (m_hooks.memberAdded)
            m_hooks.memberAdded(*member);
    }
    after(m_hooks.afterJoin);
}

void RoomMembers::member_offline(const QString &strMsg)
{
    qDebug().noquote() << "member_offline:" << LogText::of(strMsg);
    const MemberListReader::Leave leave =
        MemberListReader::readLeave(strMsg, HttpInterFace::instance()->teacher.user_id);
    if (leave.kind == MemberListReader::Leave::Teacher) {
        after(m_hooks.teacherLeft);
    } else if (leave.kind == MemberListReader::Leave::Student) {
        // The departure names a user id while seats are held by RTC id, so the table must be asked
        // before the member is removed from it.
        const std::optional<uid_t> agoraId = m_members.agoraIdOfUser(leave.userId);
        if (!agoraId) {
            qWarning() << "member left: user" << leave.userId << "is no member of this room";
        } else {
            const QVector<int> freed = m_seatBook.release(*agoraId);
            if (m_hooks.freeSeat) {
                for (const int tile : freed)
                    m_hooks.freeSeat(tile, *agoraId);
            }
            if (m_members.removeByAgoraId(*agoraId) > 0)
                publishMembers();
        }
    }
    // Runs after each departure message, also when the teacher left or the user was unknown;
    // placeSeat and afterLeft then follow all the same.
    const QVector<SeatBook::Seat> seats = m_seatBook.repack();
    if (m_hooks.placeSeat) {
        for (const SeatBook::Seat &seat : seats)
            m_hooks.placeSeat(seat);
    }
    after(m_hooks.afterLeft);
}
