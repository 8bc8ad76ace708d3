/*
 * Turns the contest's received texts into plain values for the room to show, keeping no state
 * between calls. The members read from a "Group" text go, with the ids on the tiles, into the
 * place assignment, whose result names tiles by index. The bar and score texts are split by
 * RoomMessage, and a share then becomes a pixel width.
 */
#include "rooms/TeamContest.h"

#include "platform/system/LogText.h"
#include "rooms/MemberListReader.h"
#include "rooms/RoomMessage.h"
#include "rooms/SkippedEntries.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

QVector<TeamContest::Member> TeamContest::readGroups(const QString &text)
{
    QVector<Member> members;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << "Group: no object:" << LogText::of(text);
        return members;
    }
    SkippedEntries skipped("Group");
    const QJsonObject object = document.object();
    // The keys come sorted as text, so "10" precedes "9"; this order later decides who gets the
    // lower places.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const std::optional<uid_t> id = MemberListReader::rtcIdOf(it.key());
        if (!id) {
            skipped.add(it.key());
            continue;
        }
        // A value that is no string reads as empty text and so counts as blue.
        members.append({*id, it.value().toString() == QLatin1String("red")});
    }
    return members;
}

TeamContest::Places TeamContest::contestPlaces(const QVector<Member> &groups, uid_t ownId, bool ownTileExists,
                                               const QVector<uid_t> &tileIds)
{
    Places places;
    bool taken[2 * PlacesPerTeam] = {};
    // This pass must finish before the tiles are placed, or a classmate with an earlier id could
    // take the own place.
    for (const Member &member : groups) {
        if (member.id != ownId)
            continue;
        const int place = member.red ? 0 : 1;
        // A red student without an own tile reserves nothing, leaving place 0 to the first red
        // classmate; a blue one holds place 1 regardless.
        if (!member.red || ownTileExists) {
            taken[place] = true;
            places.own = place;
        }
    }
    for (const Member &member : groups) {
        for (int tile = 0; tile < tileIds.size(); ++tile) {
            if (tileIds.at(tile) != member.id)
                continue;
            int place = member.red ? 0 : 1;
            // Steps of two stay within the team: with 1 and 3 taken, blue gets 5, and the next
            // blue reaches 7 and is unplaced. The bound is tested first, so taken is not read past
            // its end.
            while (place < 2 * PlacesPerTeam && taken[place])
                place += 2;
            if (place >= 2 * PlacesPerTeam) {
                qWarning() << "Group: the" << (member.red ? "red" : "blue") << "team is full, tile" << tile
                           << "of student" << member.id << "stays in place";
                places.unplaced.append(tile);
                continue;
            }
            taken[place] = true;
            places.tiles.append(qMakePair(tile, place));
        }
    }
    return places;
}

std::optional<QPair<int, int>> TeamContest::ratioShares(const QString &ratio)
{
    // The same shares as the room message's team score.
    return RoomMessage::pkShares(ratio);
}

int TeamContest::ratioPartWidth(int share, int barWidth)
{
    // A bar of 190 gives 9.5 a share, so 7 shares make 66.5, cut to 66.
    const float twentieth = float(barWidth / 20.0);
    return int(twentieth * float(qBound(0, share, 20)));
}

std::optional<QPair<QString, QString>> TeamContest::scoreTexts(const QString &score)
{
    return RoomMessage::splitPair(score);
}
