#pragma once

#include <QVector>

#include <optional>
#include <sys/types.h>

// Who sits where in a classroom window: a number of tiles (the student tiles or the seat tiles,
// in tile order) and as many seat positions (the places they stand on). A member takes the first
// free position and the first free tile together and frees both together, so the two never go out
// of step; after a departure the remaining members are re-packed onto the first positions in tile
// order. No widgets: the window binds, names, moves and shows its tiles from what the book says.
// A tile that the teacher has taken onto the board keeps its place on screen; the window only
// gives it its new home.
class SeatBook
{
public:
    static constexpr uid_t NoMember = uid_t(-1);

    explicit SeatBook(int seats);

    int size() const { return m_tileUid.size(); }

    struct Seat
    {
        int tile = -1;
        int position = -1;
        uid_t agoraId = NoMember;

        bool operator==(const Seat &other) const
        {
            return tile == other.tile && position == other.position && agoraId == other.agoraId;
        }
    };

    // A member list. A listed member who holds a seat keeps its tile; the others take the first
    // free tiles and positions in list order (on an empty book the k-th member sits on tile k at
    // position k); members no longer listed give their seats back first (a list sent again after a
    // reconnection leaves no departed member seated) and the seats left are re-packed as after a
    // departure. Members past the last tile stay unseated (logged).
    struct ListResult
    {
        // Every seated listed member, in list order.
        QVector<Seat> seated;
        QVector<int> freedTiles;
        QVector<uid_t> unseated;
    };
    ListResult seatList(const QVector<uid_t> &members);

    // One arrival: a member who holds a seat keeps it (already is set); otherwise the first free
    // position and the first free tile. Nothing (logged) when none is free or the id is no member's.
    struct Join
    {
        Seat seat;
        bool already = false;
    };
    std::optional<Join> seatMember(uid_t agoraId);

    // Frees every tile bound to the member, with its position; the tiles freed, in tile order.
    QVector<int> release(uid_t agoraId);

    // The occupied tiles in tile order take positions 0, 1, ...; every occupied tile with its
    // (new) position.
    QVector<Seat> repack();

    // Frees every tile and position (the end of a class).
    void clear();

    // The first tile bound to the member; -1 when none is.
    int tileOf(uid_t agoraId) const;
    // The member on the tile; NoMember for a free tile or an index out of range.
    uid_t memberAt(int tile) const;
    // The position of the tile; -1 for a free tile or an index out of range.
    int positionOf(int tile) const;
    bool isOccupied(int tile) const { return memberAt(tile) != NoMember; }
    bool isPositionTaken(int position) const;
    int occupiedCount() const;

private:
    int firstFreePosition() const;
    int firstFreeTile() const;
    void take(int tile, int position, uid_t agoraId);
    void free(int tile);

    QVector<uid_t> m_tileUid;
    QVector<int> m_tilePosition;
};
