/*
 * Keeps two arrays indexed by tile, one for the member on it and one for the position it stands
 * on, with NoMember and -1 marking a free tile. take and free write both together, while repack
 * rewrites positions alone, so a member changes position but never tile. release leaves gaps among
 * the positions, and the caller runs repack to close them; seatList does that itself.
 */
#include "rooms/SeatBook.h"

#include <QDebug>

// A negative count gives a book without tiles, in which nobody can be seated.
SeatBook::SeatBook(int seats) : m_tileUid(qMax(0, seats), NoMember), m_tilePosition(qMax(0, seats), -1) {}

// With A, B and C on tiles 0, 1 and 2, the list C, D frees tiles 0 and 1, re-packs C to position 0
// on tile 2, then seats D on tile 0 at position 1. Tile and position numbers can therefore differ.
SeatBook::ListResult SeatBook::seatList(const QVector<uid_t> &members)
{
    ListResult result;
    // The members the list names, each once.
    QVector<uid_t> listed;
    for (const uid_t agoraId : members) {
        // NoMember is the mark of a free tile, so seating it would use up a position while the
        // tile still counted as free.
        if (agoraId == NoMember || agoraId == 0 || listed.contains(agoraId)) {
            qWarning() << "seats: member list entry" << agoraId << "is no member or listed twice, not seated";
            continue;
        }
        listed.append(agoraId);
    }
    // Who is no longer listed gives the seat back.
    for (int tile = 0; tile < size(); ++tile) {
        if (isOccupied(tile) && !listed.contains(m_tileUid.at(tile))) {
            free(tile);
            result.freedTiles.append(tile);
        }
    }
    // As after departures, the seats left are re-packed.
    if (!result.freedTiles.isEmpty())
        repack();
    // Who is seated stays; the others take the first free tiles and positions.
    for (const uid_t agoraId : qAsConst(listed)) {
        if (tileOf(agoraId) >= 0)
            continue;
        const int tile = firstFreeTile();
        // Testing the tile is enough: each occupied tile holds one distinct position below size(),
        // so a free tile implies a free position.
        if (tile < 0) {
            result.unseated.append(agoraId);
            continue;
        }
        take(tile, firstFreePosition(), agoraId);
    }
    // A second pass, because only now are all seats taken; it puts kept and new members into list
    // order with their final positions.
    for (const uid_t agoraId : qAsConst(listed)) {
        const int tile = tileOf(agoraId);
        if (tile >= 0)
            result.seated.append({tile, m_tilePosition.at(tile), agoraId});
    }
    if (!result.unseated.isEmpty())
        qWarning() << "seats: all" << size() << "seats taken," << result.unseated.size()
                   << "listed members have no seat, the first:" << result.unseated.mid(0, 10);
    return result;
}

std::optional<SeatBook::Join> SeatBook::seatMember(uid_t agoraId)
{
    if (agoraId == NoMember || agoraId == 0) {
        qWarning() << "seats: no member id" << agoraId << ", not seated";
        return std::nullopt;
    }
    const int held = tileOf(agoraId);
    if (held >= 0)
        return Join{{held, m_tilePosition.at(held), agoraId}, true};
    const int position = firstFreePosition();
    const int tile = firstFreeTile();
    if (position < 0 || tile < 0) {
        qWarning() << "seats: all" << size() << "seats taken, member" << agoraId << "has no seat";
        return std::nullopt;
    }
    take(tile, position, agoraId);
    return Join{{tile, position, agoraId}, false};
}

QVector<int> SeatBook::release(uid_t agoraId)
{
    QVector<int> freed;
    // Free tiles hold NoMember, so without this return they would all be reported as freed.
    if (agoraId == NoMember)
        return freed;
    for (int tile = 0; tile < size(); ++tile) {
        if (m_tileUid.at(tile) == agoraId) {
            free(tile);
            freed.append(tile);
        }
    }
    return freed;
}

QVector<SeatBook::Seat> SeatBook::repack()
{
    QVector<Seat> seats;
    int position = 0;
    for (int tile = 0; tile < size(); ++tile) {
        if (!isOccupied(tile))
            continue;
        // Occupied tiles 1 and 3 get positions 0 and 1.
        m_tilePosition[tile] = position;
        seats.append({tile, position, m_tileUid.at(tile)});
        ++position;
    }
    return seats;
}

void SeatBook::clear()
{
    m_tileUid.fill(NoMember);
    m_tilePosition.fill(-1);
}

int SeatBook::tileOf(uid_t agoraId) const
{
    // The search below would otherwise return the first free tile as this id's seat.
    if (agoraId == NoMember)
        return -1;
    return m_tileUid.indexOf(agoraId);
}

uid_t SeatBook::memberAt(int tile) const
{
    return tile >= 0 && tile < size() ? m_tileUid.at(tile) : NoMember;
}

int SeatBook::positionOf(int tile) const
{
    return tile >= 0 && tile < size() ? m_tilePosition.at(tile) : -1;
}

bool SeatBook::isPositionTaken(int position) const
{
    // Free tiles store -1, so a negative position must be ruled out before the search.
    return position >= 0 && m_tilePosition.contains(position);
}

int SeatBook::occupiedCount() const
{
    return size() - int(m_tileUid.count(NoMember));
}

int SeatBook::firstFreePosition() const
{
    for (int position = 0; position < size(); ++position) {
        if (!isPositionTaken(position))
            return position;
    }
    return -1;
}

int SeatBook::firstFreeTile() const
{
    return m_tileUid.indexOf(NoMember);
}

void SeatBook::take(int tile, int position, uid_t agoraId)
{
    m_tileUid[tile] = agoraId;
    m_tilePosition[tile] = position;
}

void SeatBook::free(int tile)
{
    m_tileUid[tile] = NoMember;
    m_tilePosition[tile] = -1;
}
