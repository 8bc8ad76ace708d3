/*
 * Builds the tables that send each shared-object key to its target, one for fetched values and one
 * for live changes, and the words that go with the two room-info keys. Both functions are static
 * and return fresh values, so nothing is kept between calls. The keys routed to RoomInfo are the
 * same two that roomInfoWords() lists, so the functions change together.
 */
#include "rooms/large/LargeShareKeys.h"

ShareKeyRouter::Routes LargeShareKeys::routes()
{
    using Rule = ShareKeyRouter::Rule;
    using Target = ShareKeyRouter::Target;
    // "largeppt:3" also contains "ppt", and "largeboard" also contains "board", so the group
    // layout's rules carry the large word as their last member to keep the two families apart.
    const ShareKeyRouter::Rules boards{
        {Rule::Contains, QStringLiteral("ppt"), Target::CoursewareBoard, false, QStringLiteral("largeppt")},
        {Rule::Contains, QStringLiteral("board"), Target::PlainBoard, false, QStringLiteral("largeboard")},
        {Rule::Contains, QStringLiteral("largeppt"), Target::CoursewareBoard},
        {Rule::Contains, QStringLiteral("largeboard"), Target::PlainBoard},
    };
    ShareKeyRouter::Routes routes;
    // Equals matters for the room-info keys: "largeclassroominfo" contains "classroominfo".
    routes.fetched = {
        {Rule::Equals, QStringLiteral("classroominfo"), Target::RoomInfo},
        {Rule::Equals, QStringLiteral("largeclassroominfo"), Target::RoomInfo},
        {Rule::Equals, QStringLiteral("starcount"), Target::Stars},
        {Rule::Equals, QStringLiteral("likecount"), Target::Likes},
        {Rule::Equals, QStringLiteral("answersequence"), Target::AnswerSequence},
        {Rule::Equals, QStringLiteral("scorecount"), Target::Scores},
    };
    routes.fetched += boards;
    routes.fetched += ShareKeyRouter::Rules{
        {Rule::Equals, QStringLiteral("out_test"), Target::OutTest},
        {Rule::Equals, QStringLiteral("header"), Target::Header},
        {Rule::Equals, QStringLiteral("screen"), Target::Screen},
    };
    // The same keys as in the fetched table, in another order; a key added to one table alone
    // stays unknown to the other. None of the exact keys contains "ppt" or "board", so the board
    // rules standing first take none of them.
    routes.live = boards;
    routes.live += ShareKeyRouter::Rules{
        {Rule::Equals, QStringLiteral("starcount"), Target::Stars},
        {Rule::Equals, QStringLiteral("likecount"), Target::Likes},
        {Rule::Equals, QStringLiteral("answersequence"), Target::AnswerSequence},
        {Rule::Equals, QStringLiteral("scorecount"), Target::Scores},
        {Rule::Equals, QStringLiteral("header"), Target::Header},
        {Rule::Equals, QStringLiteral("largeclassroominfo"), Target::RoomInfo},
        {Rule::Equals, QStringLiteral("classroominfo"), Target::RoomInfo},
        {Rule::Equals, QStringLiteral("screen"), Target::Screen},
        {Rule::Equals, QStringLiteral("out_test"), Target::OutTest},
    };
    return routes;
}

QHash<QString, RoomInfo::Words> LargeShareKeys::roomInfoWords()
{
    // The class's own board and courseware, and the large-class layout's.
    return {
        {QStringLiteral("classroominfo"), {QStringLiteral("board"), QStringLiteral("ppt")}},
        {QStringLiteral("largeclassroominfo"), {QStringLiteral("largeboard"), QStringLiteral("largeppt")}}};
}
