#include "rooms/ShareKeyRouter.h"

#include <iterator>

namespace {

using Target = ShareKeyRouter::Target;

// One key test of a slot. A chained test runs only while no earlier chained test of its table
// has matched (the small room's "only the first of these" tests).
struct Rule
{
    enum Test
    {
        Equals,
        Contains,
        // The rules of LargeBoards in its place.
        LargeBoards,
    };
    Test test;
    const char *word = nullptr;
    Target target = Target::RoomInfo;
    bool chained = false;
    // A containing test that a key holding this word does not meet.
    const char *unless = nullptr;
};

struct Table
{
    const Rule *rules;
    int size;
};

template <int N> constexpr Table table(const Rule (&rules)[N])
{
    return {rules, N};
}

const Rule SmallFetched[] = {
    {Rule::Equals, "classroominfo", Target::RoomInfo, true},
    {Rule::Equals, "starcount", Target::Stars, true},
    {Rule::Contains, "ppt", Target::CoursewareBoard, true},
    {Rule::Contains, "board", Target::PlainBoard, true},
    {Rule::Contains, "theme", Target::Theme},
    {Rule::Contains, "Group", Target::TeamColours},
};
const Rule SmallLive[] = {
    {Rule::Contains, "ppt", Target::CoursewareBoard, true},
    {Rule::Contains, "board", Target::PlainBoard, true},
    {Rule::Equals, "starcount", Target::Stars, true},
    {Rule::Equals, "Group", Target::TeamLayout, true},
    {Rule::Equals, "classroominfo", Target::RoomInfo},
};
const Rule SixteenFetched[] = {
    {Rule::Equals, "classroominfo", Target::RoomInfo}, {Rule::Equals, "starcount", Target::Stars},
    {Rule::Contains, "ppt", Target::CoursewareBoard},  {Rule::Contains, "board", Target::PlainBoard},
    {Rule::Equals, "out_test", Target::OutTest},       {Rule::Equals, "header", Target::Header},
    {Rule::Contains, "theme", Target::Theme},
};
const Rule SixteenLive[] = {
    {Rule::Contains, "ppt", Target::CoursewareBoard}, {Rule::Contains, "board", Target::PlainBoard},
    {Rule::Equals, "starcount", Target::Stars},       {Rule::Equals, "theme", Target::Theme},
    {Rule::Equals, "header", Target::Header},         {Rule::Equals, "classroominfo", Target::RoomInfo},
};
// The large room's boards: a group-layout key and a large-class key each reach their board once.
const Rule LargeBoards[] = {
    {Rule::Contains, "ppt", Target::CoursewareBoard, false, "largeppt"},
    {Rule::Contains, "board", Target::PlainBoard, false, "largeboard"},
    {Rule::Contains, "largeppt", Target::CoursewareBoard},
    {Rule::Contains, "largeboard", Target::PlainBoard},
};
const Rule LargeFetched[] = {
    {Rule::Equals, "classroominfo", Target::RoomInfo},
    {Rule::Equals, "largeclassroominfo", Target::RoomInfo},
    {Rule::Equals, "starcount", Target::Stars},
    {Rule::Equals, "likecount", Target::Likes},
    {Rule::Equals, "answersequence", Target::AnswerSequence},
    {Rule::Equals, "scorecount", Target::Scores},
    {Rule::LargeBoards},
    {Rule::Equals, "out_test", Target::OutTest},
    {Rule::Equals, "header", Target::Header},
    {Rule::Equals, "screen", Target::Screen},
};
const Rule LargeLive[] = {
    {Rule::LargeBoards},
    {Rule::Equals, "starcount", Target::Stars},
    {Rule::Equals, "likecount", Target::Likes},
    {Rule::Equals, "answersequence", Target::AnswerSequence},
    {Rule::Equals, "scorecount", Target::Scores},
    {Rule::Equals, "header", Target::Header},
    {Rule::Equals, "largeclassroominfo", Target::RoomInfo},
    {Rule::Equals, "classroominfo", Target::RoomInfo},
    {Rule::Equals, "screen", Target::Screen},
    {Rule::Equals, "out_test", Target::OutTest},
};

bool matches(const Rule &rule, const QString &key)
{
    if (rule.test == Rule::Equals)
        return key == QLatin1String(rule.word);
    return key.contains(QLatin1String(rule.word)) &&
           !(rule.unless && key.contains(QLatin1String(rule.unless)));
}

Table tableOf(ShareKeyRouter::Room room, ShareKeyRouter::Delivery delivery)
{
    const bool fetched = delivery == ShareKeyRouter::Delivery::Fetched;
    switch (room) {
    case ShareKeyRouter::Room::Small:
        return fetched ? table(SmallFetched) : table(SmallLive);
    case ShareKeyRouter::Room::Sixteen:
        return fetched ? table(SixteenFetched) : table(SixteenLive);
    case ShareKeyRouter::Room::Large:
        break;
    }
    return fetched ? table(LargeFetched) : table(LargeLive);
}

void applyAll(const Rule *rules, int size, const QString &key, QVector<Target> &targets)
{
    bool chainMatched = false;
    for (const Rule *rule = rules; rule != rules + size; ++rule) {
        if (rule->test == Rule::LargeBoards)
            applyAll(LargeBoards, int(std::size(LargeBoards)), key, targets);
        else if (!(rule->chained && chainMatched) && matches(*rule, key)) {
            targets << rule->target;
            chainMatched = chainMatched || rule->chained;
        }
    }
}

} // namespace

QVector<Target> ShareKeyRouter::route(Room room, Delivery delivery, const QString &key)
{
    QVector<Target> targets;
    const Table rules = tableOf(room, delivery);
    applyAll(rules.rules, rules.size, key, targets);
    return targets;
}
