/*
 * Supplies two fixed tables for the small room: the ordered tests that route a shared object's key
 * to its target, and the words looked for under the room-info key.
 */
#include "rooms/small/SmallShareKeys.h"

ShareKeyRouter::Routes SmallShareKeys::routes()
{
    using Rule = ShareKeyRouter::Rule;
    using Target = ShareKeyRouter::Target;
    // Row order matters: a key such as "pptboard" meets the "ppt" row before the "board" row in
    // both lists. "Group" is a substring test in the first list and an exact one in the second, so
    // "Group1" matches in the first alone.
    return {
        {
            {Rule::Equals, QStringLiteral("classroominfo"), Target::RoomInfo, true},
            {Rule::Equals, QStringLiteral("starcount"), Target::Stars, true},
            {Rule::Contains, QStringLiteral("ppt"), Target::CoursewareBoard, true},
            {Rule::Contains, QStringLiteral("board"), Target::PlainBoard, true},
            {Rule::Contains, QStringLiteral("theme"), Target::Theme},
            {Rule::Contains, QStringLiteral("Group"), Target::TeamColours},
        },
        {
            {Rule::Contains, QStringLiteral("ppt"), Target::CoursewareBoard, true},
            {Rule::Contains, QStringLiteral("board"), Target::PlainBoard, true},
            {Rule::Equals, QStringLiteral("starcount"), Target::Stars, true},
            {Rule::Equals, QStringLiteral("Group"), Target::TeamLayout, true},
            {Rule::Equals, QStringLiteral("classroominfo"), Target::RoomInfo},
        },
    };
}

QHash<QString, RoomInfo::Words> SmallShareKeys::roomInfoWords()
{
    return {{QStringLiteral("classroominfo"), {QStringLiteral("board"), QStringLiteral("ppt")}}};
}
