// Feeds arbitrary text to every reader of member events and shared objects, as the message server
// would send it, and drives the seat book with arbitrary arrivals, departures and lists; checks
// that what comes back stays within what the windows rely on.
#include "rooms/MemberListReader.h"
#include "rooms/MemberTable.h"
#include "rooms/RewardStripPlan.h"
#include "rooms/RoomInfo.h"
#include "rooms/SeatBook.h"
#include "rooms/ShareKeyRouter.h"
#include "rooms/ShareObjectReader.h"
#include "rooms/TeamContest.h"
#include "rooms/large/LargeShareKeys.h"
#include "rooms/sixteen/SixteenShareKeys.h"
#include "rooms/small/SmallShareKeys.h"

#include <QRandomGenerator>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Fixed ids, so that a text can name the teacher or the own user and show that the list reader
// leaves them out.
const MemberListReader::Exclusions Class{100, 200, 2000};

void readMembers(const QString &text)
{
    if (const auto students = MemberListReader::readList(text, Class)) {
        MemberTable table;
        for (const MemberRecord &record : *students) {
            // 0 and the value with all bits set must not come through as RTC ids, nor may the own
            // id. The seat counts below rest on this and on the ids being distinct.
            check(record.agoraId != 0 && record.agoraId != uid_t(-1) && record.agoraId != Class.ownAgoraId);
            check(record.uid > 0 && record.uid != Class.teacherUserId && record.uid != Class.ownUserId);
            // Each RTC id once.
            check(table.addIfNew(record));
        }
        SeatBook book(16);
        QVector<uid_t> ids;
        for (const MemberRecord &record : *students)
            ids << record.agoraId;
        // Every id must land in exactly one of the two lists. With 20 students, 16 are seated and
        // 4 are not; with an empty list both stay empty and no seat is taken.
        const SeatBook::ListResult seated = book.seatList(ids);
        check(seated.seated.size() + seated.unseated.size() == ids.size());
        check(book.occupiedCount() == qMin(16, int(ids.size())));
    }
    const MemberListReader::Leave leave = MemberListReader::readLeave(text, 100);
    // The comparison binds before the question mark: an unreadable event must carry user id 0, and
    // any other kind a positive one.
    check(leave.kind == MemberListReader::Leave::Unreadable ? leave.userId == 0 : leave.userId > 0);
    // The same text serves as all three arguments, so a record comes back only when one text
    // satisfies each part of the reader.
    if (const auto record = MemberListReader::readJoin(text, text, text))
        check(record->agoraId != 0 && record->agoraId != uid_t(-1) && record->uid > 0);
}

void readShareObjects(const QString &text)
{
    for (const RoomInfo::Words &words : LargeShareKeys::roomInfoWords()) {
        for (const auto delivery : {ShareKeyRouter::Delivery::Fetched, ShareKeyRouter::Delivery::Live}) {
            // A text that is no object may still give a result, but one that names no page and
            // carries neither content nor rest.
            if (const auto info = RoomInfo::read(text, delivery, words))
                check(info->isObject ||
                      (info->page == RoomInfo::Page::None && !info->hasContent && !info->rest));
        }
    }
    // The braced list keeps the three route tables alive for the whole loop, so the pointers to
    // their fetched and live rules stay valid in each pass.
    for (const ShareKeyRouter::Routes &routes :
         {SmallShareKeys::routes(), SixteenShareKeys::routes(), LargeShareKeys::routes()}) {
        for (const ShareKeyRouter::Rules *rules : {&routes.fetched, &routes.live}) {
            const QVector<ShareKeyRouter::Target> targets = ShareKeyRouter::route(*rules, text);
            // One text may hold several keys that lead to the same board, yet each of the two
            // boards may be named once at most. Other targets are not counted.
            check(targets.count(ShareKeyRouter::Target::CoursewareBoard) <= 1);
            check(targets.count(ShareKeyRouter::Target::PlainBoard) <= 1);
        }
    }
    ShareObjectReader::theme(text);
    ShareObjectReader::outTestStatus(text);
    ShareObjectReader::answerSequence(text, 55);
    for (const ShareObjectReader::CountEntry &entry : ShareObjectReader::countObject(text))
        check(entry.id != 0 && entry.id != uid_t(-1));
    for (const char *key : {"starcount", "likecount", "scorecount"}) {
        for (const auto delivery : {ShareKeyRouter::Delivery::Fetched, ShareKeyRouter::Delivery::Live}) {
            if (const auto list = ShareObjectReader::countList(QString::fromLatin1(key), text, delivery)) {
                // A single count must come with exactly one entry. The position is -1 for an id
                // that is not in the list, otherwise an index into the entries, so a list of one
                // gives -1 or 0.
                check(!list->single || list->entries.size() == 1);
                const int position = list->positionOf(7);
                check(position >= -1 && position < list->entries.size());
            }
        }
    }
    const ShareObjectReader::HeaderList header = ShareObjectReader::headerList(text);
    for (const ShareObjectReader::HeaderIcon &icon : header.icons)
        check(icon.icon >= ShareObjectReader::FirstIcon && icon.icon <= ShareObjectReader::LastIcon);
    if (const auto icon = ShareObjectReader::headerEntry(text))
        check(icon->icon >= ShareObjectReader::FirstIcon && icon->icon <= ShareObjectReader::LastIcon);

    const QVector<TeamContest::Member> groups = TeamContest::readGroups(text);
    QVector<uid_t> tiles;
    // Each id goes in twice, so the placing also meets a member with two tiles.
    for (const TeamContest::Member &member : groups)
        tiles << member.id << member.id;
    // An empty group list has no first member to ask for, so 1 stands in as the own id.
    const TeamContest::Places places =
        TeamContest::contestPlaces(groups, groups.isEmpty() ? 1 : groups.first().id, true, tiles);
    // The own place uses up one of the places of the two teams. A tile may neither share it nor
    // lie outside the range from 0 to one below the total.
    check(places.tiles.size() + (places.own ? 1 : 0) <= 2 * TeamContest::PlacesPerTeam);
    for (const auto &tile : places.tiles)
        check(tile.second >= 0 && tile.second < 2 * TeamContest::PlacesPerTeam && tile.second != places.own);
    if (const auto shares = TeamContest::ratioShares(text)) {
        check(shares->first >= 0 && shares->first <= 20 && shares->second >= 0 && shares->second <= 20);
        const int width = TeamContest::ratioPartWidth(shares->first, 1000);
        check(width >= 0 && width <= 1000);
    }
    TeamContest::scoreTexts(text);
}

// One byte per step: the low two bits pick list, join, leave or clear, the rest an id (0 and
// all bits set among them); a list takes the ids of the following bytes up to a zero byte.
void driveSeats(const uint8_t *data, size_t size, int seats)
{
    SeatBook book(seats);
    // The shift is done before the comparison. Byte 29 is binary 00011101: the low bits 01 mean
    // join and the rest gives id 7.
    const auto idOf = [](uint8_t byte) { return byte >> 2 == 63 ? uid_t(-1) : uid_t(byte >> 2); };
    for (size_t i = 0; i < size; ++i) {
        const uid_t id = idOf(data[i]);
        switch (data[i] & 3) {
        case 0: {
            QVector<uid_t> ids;
            // The inner loop moves the shared index, so bytes taken as ids are not run as steps.
            // It stops in front of a zero byte, which the outer loop then reads as a list step of
            // its own: 4, 8, 12, 0, 5 gives a list of 2 and 3, then a list of 1.
            while (i + 1 < size && data[i + 1] != 0)
                ids << idOf(data[++i]);
            book.seatList(ids);
            break;
        }
        case 1:
            // No result means that no seat was given. Otherwise the book must already agree with
            // the seat it handed out.
            if (const auto join = book.seatMember(id)) {
                check(book.memberAt(join->seat.tile) == id &&
                      book.positionOf(join->seat.tile) == join->seat.position);
            }
            break;
        case 2: {
            // Every tile that release reports must be free afterwards, and the id must have no
            // tile left, even if it was never seated.
            for (int tile : book.release(id))
                check(!book.isOccupied(tile));
            check(book.tileOf(id) < 0);
            // Packing leaves no holes: if the middle one of three members goes, the other two
            // stand at positions 0 and 1. This local list hides the seat count of the same name
            // until the block ends.
            const QVector<SeatBook::Seat> seats = book.repack();
            for (int k = 0; k < seats.size(); ++k)
                check(seats.at(k).position == k);
            break;
        }
        default:
            book.clear();
            break;
        }
        // These checks run after each step, so a broken book is caught at the step that broke it.
        // Positions and tiles are counted apart, since a member has one of each.
        int taken = 0;
        for (int position = 0; position < seats; ++position)
            taken += book.isPositionTaken(position);
        check(taken == book.occupiedCount());
        for (int tile = 0; tile < seats; ++tile) {
            const uid_t member = book.memberAt(tile);
            // A tile has a member exactly when it has a position. Looking the member up must lead
            // back to the same tile, so nobody can sit on two.
            check((member == SeatBook::NoMember) == (book.positionOf(tile) < 0));
            check(member == SeatBook::NoMember || (member != 0 && book.tileOf(member) == tile));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static makes the handler go in once, at the first input; the comma expression only gives
    // the variable a value.
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(silenced);
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t *rest = data + 1;
    const size_t length = size - 1;
    // The lowest bit picks the seat book or the readers, the next one the room size: mode 1 drives
    // 5 seats and mode 3 drives 16.
    if (mode & 1) {
        driveSeats(rest, length, mode & 2 ? 16 : 5);
        return 0;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(rest), int(length));
    readMembers(text);
    readShareObjects(text);
    int stars = 0;
    // Copies at most the bytes there are, so a short input leaves the others at 0. The result can
    // be any int, negative ones included.
    std::memcpy(&stars, rest, qMin(length, sizeof stars));
    // The seed comes from the input, so a failing input draws the same random numbers when it is
    // run again.
    QRandomGenerator random(mode);
    check(RewardStripPlan::pictures(stars, random).size() <= RewardStripPlan::MaxPictures);
    return 0;
}
