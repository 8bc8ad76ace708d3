/*
 * Supplies the sixteen-seat room with its two lists of rules for shared-object keys and with the
 * words of its room-info key, built anew on each call.
 */
#include "rooms/sixteen/SixteenShareKeys.h"

ShareKeyRouter::Routes SixteenShareKeys::routes()
{
    using Rule = ShareKeyRouter::Rule;
    using Target = ShareKeyRouter::Target;
    // The lists differ: a key that merely contains "theme" matches in the first, while the second
    // wants the exact key, and "out_test" stands only in the first. The two Contains rules for the
    // boards are in both.
    return {
        {
            {Rule::Equals, QStringLiteral("classroominfo"), Target::RoomInfo},
            {Rule::Equals, QStringLiteral("starcount"), Target::Stars},
            {Rule::Contains, QStringLiteral("ppt"), Target::CoursewareBoard},
            {Rule::Contains, QStringLiteral("board"), Target::PlainBoard},
            {Rule::Equals, QStringLiteral("out_test"), Target::OutTest},
            {Rule::Equals, QStringLiteral("header"), Target::Header},
            {Rule::Contains, QStringLiteral("theme"), Target::Theme},
        },
        {
            {Rule::Contains, QStringLiteral("ppt"), Target::CoursewareBoard},
            {Rule::Contains, QStringLiteral("board"), Target::PlainBoard},
            {Rule::Equals, QStringLiteral("starcount"), Target::Stars},
            {Rule::Equals, QStringLiteral("theme"), Target::Theme},
            {Rule::Equals, QStringLiteral("header"), Target::Header},
            {Rule::Equals, QStringLiteral("classroominfo"), Target::RoomInfo},
        },
    };
}

QHash<QString, RoomInfo::Words> SixteenShareKeys::roomInfoWords()
{
    return {{QStringLiteral("classroominfo"), {QStringLiteral("board"), QStringLiteral("ppt")}}};
}
