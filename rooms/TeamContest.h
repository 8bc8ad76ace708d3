#pragma once

#include <QPair>
#include <QString>
#include <QVector>

#include <optional>
#include <sys/types.h>

// The small room's red/blue team contest, without widgets: the teams of the shared object
// "Group", the contest places of the tiles, and the score bar and scores of the room info.
class TeamContest
{
public:
    // A "Group" member: a student's RTC id and team ("red", or blue for any other word).
    struct Member
    {
        uid_t id = 0;
        bool red = false;

        bool operator==(const Member &other) const { return id == other.id && red == other.red; }
    };
    // In the order of the ids as texts; a text that does not parse gives none, an id that is no
    // number is dropped (logged).
    static QVector<Member> readGroups(const QString &text);

    // Six contest places over the contest picture: even ones (0, 2, 4) for red on the left, odd
    // ones (1, 3, 5) for blue on the right. Three to a team.
    static constexpr int PlacesPerTeam = 3;
    struct Places
    {
        // The own tile's place: 0 for red (only with an own tile), 1 for blue.
        std::optional<int> own;
        // Each student tile named in the teams with its place, in the order given.
        QVector<QPair<int, int>> tiles;
        // The tiles of a team already full: they stay where they are (logged).
        QVector<int> unplaced;
    };
    // The places of a "Group" update: the own student first, then, id by id, every student tile
    // (tileIds in seat order; a free tile holds no id) bound to that id takes the lowest free
    // place of its team.
    static Places contestPlaces(const QVector<Member> &groups, uid_t ownId, bool ownTileExists,
                                const QVector<uid_t> &tileIds);

    // The red and blue shares of a "ratio" text "red:blue", each out of 20: a part that is no
    // number counts 0, shares outside 0 to 20 are clamped (logged). Nothing unless the text has
    // exactly two parts.
    static std::optional<QPair<int, int>> ratioShares(const QString &ratio);
    // The width of a share on a bar of that width as the room info sets it: a twentieth of the
    // bar in single precision, times the share, truncated.
    static int ratioPartWidth(int share, int barWidth);
    // The red and blue scores of a "score" text "red:blue"; nothing unless it has two parts.
    static std::optional<QPair<QString, QString>> scoreTexts(const QString &score);
};
