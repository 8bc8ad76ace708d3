#include "rooms/ShareKeyRouter.h"

namespace {

using Target = ShareKeyRouter::Target;

bool has(const QString &key, const char *word)
{
    return key.contains(QLatin1String(word));
}

bool is(const QString &key, const char *word)
{
    return key == QLatin1String(word);
}

QVector<Target> smallRoom(ShareKeyRouter::Delivery delivery, const QString &key)
{
    QVector<Target> targets;
    if (delivery == ShareKeyRouter::Delivery::Fetched) {
        if (is(key, "classroominfo"))
            targets << Target::RoomInfo;
        else if (is(key, "starcount"))
            targets << Target::Stars;
        else if (has(key, "ppt"))
            targets << Target::CoursewareBoard;
        else if (has(key, "board"))
            targets << Target::PlainBoard;
        if (has(key, "theme"))
            targets << Target::Theme;
        if (has(key, "Group"))
            targets << Target::TeamColours;
    } else {
        if (has(key, "ppt"))
            targets << Target::CoursewareBoard;
        else if (has(key, "board"))
            targets << Target::PlainBoard;
        else if (is(key, "starcount"))
            targets << Target::Stars;
        else if (is(key, "Group"))
            targets << Target::TeamLayout;
        if (is(key, "classroominfo"))
            targets << Target::RoomInfo;
    }
    return targets;
}

QVector<Target> sixteenRoom(ShareKeyRouter::Delivery delivery, const QString &key)
{
    QVector<Target> targets;
    if (delivery == ShareKeyRouter::Delivery::Fetched) {
        if (is(key, "classroominfo"))
            targets << Target::RoomInfo;
        if (is(key, "starcount"))
            targets << Target::Stars;
        if (has(key, "ppt"))
            targets << Target::CoursewareBoard;
        if (has(key, "board"))
            targets << Target::PlainBoard;
        if (is(key, "out_test"))
            targets << Target::OutTest;
        if (is(key, "header"))
            targets << Target::Header;
        if (has(key, "theme"))
            targets << Target::Theme;
    } else {
        if (has(key, "ppt"))
            targets << Target::CoursewareBoard;
        if (has(key, "board"))
            targets << Target::PlainBoard;
        if (is(key, "starcount"))
            targets << Target::Stars;
        if (is(key, "theme"))
            targets << Target::Theme;
        if (is(key, "header"))
            targets << Target::Header;
        if (is(key, "classroominfo"))
            targets << Target::RoomInfo;
    }
    return targets;
}

// The large room's board tests: a group-layout key and a large-class key each reach their board
// once.
void largeBoards(const QString &key, QVector<Target> &targets)
{
    if (has(key, "ppt") && !has(key, "largeppt"))
        targets << Target::CoursewareBoard;
    if (has(key, "board") && !has(key, "largeboard"))
        targets << Target::PlainBoard;
    if (has(key, "largeppt"))
        targets << Target::CoursewareBoard;
    if (has(key, "largeboard"))
        targets << Target::PlainBoard;
}

QVector<Target> largeRoom(ShareKeyRouter::Delivery delivery, const QString &key)
{
    QVector<Target> targets;
    if (delivery == ShareKeyRouter::Delivery::Fetched) {
        if (is(key, "classroominfo") || is(key, "largeclassroominfo"))
            targets << Target::RoomInfo;
        if (is(key, "starcount"))
            targets << Target::Stars;
        if (is(key, "likecount"))
            targets << Target::Likes;
        if (is(key, "answersequence"))
            targets << Target::AnswerSequence;
        if (is(key, "scorecount"))
            targets << Target::Scores;
        largeBoards(key, targets);
        if (is(key, "out_test"))
            targets << Target::OutTest;
        if (is(key, "header"))
            targets << Target::Header;
        if (is(key, "screen"))
            targets << Target::Screen;
    } else {
        largeBoards(key, targets);
        if (is(key, "starcount"))
            targets << Target::Stars;
        if (is(key, "likecount"))
            targets << Target::Likes;
        if (is(key, "answersequence"))
            targets << Target::AnswerSequence;
        if (is(key, "scorecount"))
            targets << Target::Scores;
        if (is(key, "header"))
            targets << Target::Header;
        if (is(key, "largeclassroominfo") || is(key, "classroominfo"))
            targets << Target::RoomInfo;
        if (is(key, "screen"))
            targets << Target::Screen;
        if (is(key, "out_test"))
            targets << Target::OutTest;
    }
    return targets;
}

} // namespace

QVector<Target> ShareKeyRouter::route(Room room, Delivery delivery, const QString &key)
{
    switch (room) {
    case Room::Small:
        return smallRoom(delivery, key);
    case Room::Sixteen:
        return sixteenRoom(delivery, key);
    case Room::Large:
        break;
    }
    return largeRoom(delivery, key);
}
