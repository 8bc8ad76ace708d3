/*
 * Feeds texts of a room's shared objects to the code that reads them and compares the outcome with
 * strings written in the rows. Routing maps a key to its targets per room and per delivery,
 * fetched or live; the readers turn the text into values; TeamContest and RewardStripPlan work out
 * places, widths and pictures. Results are flattened to text by the describe overloads or a short
 * loop, so a failed comparison is readable. Where a test also checks logging, its WarningLog is
 * created before the call under test, so that the call's warnings are caught.
 */
#include "tst_share_objects.h"

#include "WarningLog.h"
#include "rooms/RewardStripPlan.h"
#include "rooms/RoomInfo.h"
#include "rooms/ShareKeyRouter.h"
#include "rooms/ShareObjectReader.h"
#include "rooms/TeamContest.h"
#include "rooms/large/LargeShareKeys.h"
#include "rooms/sixteen/SixteenShareKeys.h"
#include "rooms/small/SmallShareKeys.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>

using Delivery = ShareKeyRouter::Delivery;
using Target = ShareKeyRouter::Target;

// The room whose rules a row routes by.
enum class Room
{
    Small,
    Sixteen,
    Large,
};

// The data tables hold these enums as columns, which needs them declared as meta-types.
Q_DECLARE_METATYPE(Delivery)
Q_DECLARE_METATYPE(Room)

namespace {

// Optional parts appear only when they are set, so a row can tell a missing member from one read
// as false, 0 or empty text.
QString describe(const std::optional<RoomInfo> &info)
{
    if (!info)
        return QStringLiteral("none");
    if (!info->isObject)
        return QStringLiteral("not an object");
    // Indexed by the page value as an int, so the order has to follow RoomInfo's page enumeration;
    // a new page kind needs a text here too.
    static const char *pages[] = {"no page", "board", "courseware", "other page"};
    QStringList parts{QString::fromLatin1(pages[int(info->page)])};
    if (info->hasContent)
        parts << QStringLiteral("doc=%1 page=%2/%3 step=%4/%5")
                     .arg(info->docId)
                     .arg(info->pageNum)
                     .arg(info->pageCount)
                     .arg(info->stepNum)
                     .arg(info->stepCount);
    // Three states count here: no rest member, rest=true and rest=false.
    if (info->rest)
        parts << QStringLiteral("rest=%1").arg(*info->rest ? "true" : "false");
    if (info->ratio)
        parts << QStringLiteral("ratio=") + *info->ratio;
    if (info->score)
        parts << QStringLiteral("score=") + *info->score;
    return parts.join(QLatin1Char(' '));
}

QString describe(const QVector<Target> &targets)
{
    // Indexed by the Target value, so the order has to follow that enumeration. A target added in
    // the middle would shift every later name.
    static const char *names[] = {"info",  "stars", "likes",   "scores",  "sequence", "courseware board",
                                  "board", "theme", "colours", "contest", "out_test", "header",
                                  "screen"};
    QStringList parts;
    for (Target target : targets)
        parts << QString::fromLatin1(names[int(target)]);
    return parts.join(QStringLiteral(", "));
}

QString describe(const std::optional<ShareObjectReader::CountEntry> &entry)
{
    return entry ? QStringLiteral("%1:%2").arg(entry->id).arg(entry->count) : QStringLiteral("-");
}

// A JSON array of the texts, each a JSON string.
QString textList(const QStringList &texts)
{
    QStringList quoted;
    // Takes a copy because replace changes the text in place. Only quotes are escaped, which is
    // enough while the rows pass texts without backslashes: {"7":5} becomes "{\"7\":5}".
    for (QString text : texts)
        quoted << QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\\\"")) + QLatin1Char('"');
    return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

void TestShareObjects::roomInfo_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Delivery>("delivery");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString info = QStringLiteral("classroominfo");
    const QString large = QStringLiteral("largeclassroominfo");
    QTest::newRow("board") << info << Delivery::Fetched << R"({"currentpage":"board"})"
                           << "board";
    // The page word is compared with its case, so this is neither the board nor courseware.
    QTest::newRow("Board is no board") << info << Delivery::Fetched << R"({"currentpage":"Board"})"
                                       << "other page";
    QTest::newRow("ppt without content") << info << Delivery::Fetched << R"({"currentpage":"ppt"})"
                                         << "courseware";
    // The courseware word may be followed by more, here ":3"; the page number in the result comes
    // from content, not from that suffix.
    QTest::newRow("ppt with content")
        << info << Delivery::Fetched
        << R"({"currentpage":"ppt:3","content":{"docId":"d1","page_num":3,"page_count":12,"step_num":1,"step_count":4}})"
        << "courseware doc=d1 page=3/12 step=1/4";
    QTest::newRow("content no object")
        << info << Delivery::Fetched << R"({"currentpage":"ppt","content":"d1"})"
        << "courseware";
    // Content is taken for courseware pages only, so beside the board it leaves no trace in the
    // result.
    QTest::newRow("content beside the board")
        << info << Delivery::Fetched << R"({"currentpage":"board","content":{"docId":"d1"}})"
        << "board";
    // A member of the wrong type falls back instead of failing the object: the number 5 as docId
    // gives an empty text, and "3", 2.5 and 1e308 give 0. The whole number -2 is kept although it
    // is negative.
    QTest::newRow("numbers of other types")
        << info << Delivery::Fetched
        << R"({"currentpage":"ppt","content":{"docId":5,"page_num":"3","page_count":2.5,"step_num":1e308,"step_count":-2}})"
        << "courseware doc= page=0/0 step=0/-2";
    // The document id comes back as sent; the courseware folder rule judges it.
    QTest::newRow("unsafe document id")
        << info << Delivery::Fetched << R"({"currentpage":"ppt","content":{"docId":"../x"}})"
        << "courseware doc=../x page=0/0 step=0/0";
    // The text holds four backslashes. Fetched, each pair is first made single, leaving two, and
    // the JSON parser turns those into one: a\b.
    QTest::newRow("backslash pairs fetched")
        << info << Delivery::Fetched << R"({"currentpage":"ppt","content":{"docId":"a\\\\b"}})"
        << "courseware doc=a\\b page=0/0 step=0/0";
    // The same text delivered live is parsed as it is, so four backslashes become two. Unescaping
    // both deliveries alike would break one of these rows.
    QTest::newRow("backslash pairs live")
        << info << Delivery::Live << R"({"currentpage":"ppt","content":{"docId":"a\\\\b"}})"
        << "courseware doc=a\\\\b page=0/0 step=0/0";
    // Made single, the pair before the escaped quote ends the text early.
    QTest::newRow("backslash pair before a quote fetched")
        << info << Delivery::Fetched << R"({"currentpage":"x\\\"y"})"
        << "none";
    QTest::newRow("backslash pair before a quote live")
        << info << Delivery::Live << R"({"currentpage":"x\\\"y"})"
        << "other page";
    // Valid JSON of another shape still gives a RoomInfo, only marked as no object, and logs no
    // warning.
    QTest::newRow("empty array") << info << Delivery::Fetched << "[]"
                                 << "not an object";
    QTest::newRow("empty array live") << info << Delivery::Live << "[]"
                                      << "not an object";
    // Unlike the empty array, an empty text gives no RoomInfo at all and is logged.
    QTest::newRow("empty text") << info << Delivery::Fetched << ""
                                << "none";
    QTest::newRow("broken") << info << Delivery::Fetched << R"({"currentpage":)"
                            << "none";
    QTest::newRow("rest") << info << Delivery::Live << R"({"rest":true})"
                          << "no page rest=true";
    // A rest of the wrong type is read as false but still counts as present.
    QTest::newRow("rest no boolean") << info << Delivery::Live << R"({"rest":"true"})"
                                     << "no page rest=false";
    // Ratio and score stay texts here, unsplit, so the half-empty "3:" passes through unchanged.
    // The extend member has no effect.
    QTest::newRow("ratio and score") << info << Delivery::Fetched
                                     << R"({"ratio":"12:8","score":"3:","extend":{"a":1}})"
                                     << "no page ratio=12:8 score=3:";
    QTest::newRow("large board") << large << Delivery::Fetched << R"({"currentpage":"largeboard"})"
                                 << "board";
    // With the large words the plain board key no longer matches; the words passed to read decide,
    // not a fixed list.
    QTest::newRow("large: board is another page")
        << large << Delivery::Fetched << R"({"currentpage":"board"})"
        << "other page";
    QTest::newRow("large: ppt is another page") << large << Delivery::Live << R"({"currentpage":"ppt:2"})"
                                                << "other page";
    QTest::newRow("large courseware")
        << large << Delivery::Live << R"({"currentpage":"largeppt:2","content":{"docId":"d","page_num":2}})"
        << "courseware doc=d page=2/0 step=0/0";
    QTest::newRow("group layout: largeppt holds ppt")
        << info << Delivery::Live << R"({"currentpage":"largeppt"})"
        << "courseware";
}

void TestShareObjects::roomInfo()
{
    QFETCH(QString, key);
    QFETCH(Delivery, delivery);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // The large room reads both room-info keys.
    const QHash<QString, RoomInfo::Words> words = LargeShareKeys::roomInfoWords();
    // Without this check a mistyped key in a row would go on with default words from value() and
    // fail in a misleading way.
    QVERIFY(words.contains(key));
    WarningLog log;
    const std::optional<RoomInfo> info = RoomInfo::read(text, delivery, words.value(key));
    QCOMPARE(describe(info), expected);
    // A warning is expected exactly when nothing could be read. A text read as "not an object"
    // must stay silent.
    QCOMPARE(log.any(), !info.has_value());
}

void TestShareObjects::roomInfoWords()
{
    const auto describeWords = [](const QHash<QString, RoomInfo::Words> &words) {
        QStringList parts;
        for (auto it = words.cbegin(); it != words.cend(); ++it)
            parts << it.key() + QLatin1Char('=') + it->boardKey + QLatin1Char('/') + it->coursewareWord;
        // QHash gives no fixed order of iteration, so the parts are sorted before they are joined
        // into one comparable text.
        parts.sort();
        return parts.join(QStringLiteral(", "));
    };
    // Each room's room-info keys, each with its whiteboard's key and its courseware word.
    const QString own = QStringLiteral("classroominfo=board/ppt");
    QCOMPARE(describeWords(SmallShareKeys::roomInfoWords()), own);
    QCOMPARE(describeWords(SixteenShareKeys::roomInfoWords()), own);
    QCOMPARE(describeWords(LargeShareKeys::roomInfoWords()),
             own + QStringLiteral(", largeclassroominfo=largeboard/largeppt"));
}

void TestShareObjects::routes_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<Delivery>("delivery");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Takes plain literals so that a row fits on one line. The expected targets are in routing
    // order, and an empty text means that the key goes nowhere.
    const auto row = [](const char *name, Room room, Delivery delivery, const char *key,
                        const char *expected) {
        QTest::newRow(name) << room << delivery << QString::fromLatin1(key) << QString::fromLatin1(expected);
    };
    const Delivery fetched = Delivery::Fetched;
    const Delivery live = Delivery::Live;
    row("small info", Room::Small, fetched, "classroominfo", "info");
    row("small info live", Room::Small, live, "classroominfo", "info");
    row("small stars", Room::Small, fetched, "starcount", "stars");
    row("small courseware page", Room::Small, fetched, "ppt:3", "courseware board");
    row("small board", Room::Small, live, "board", "board");
    // The key holds both words, but in the small room the courseware match keeps it from the board
    // as well. The sixteen and large rooms deliver the same key to both.
    row("small both words", Room::Small, fetched, "pptboard", "courseware board");
    row("small both words live", Room::Small, live, "pptboard", "courseware board");
    // The same key means different things by delivery: fetched it goes to the colours, live to the
    // contest.
    row("small Group", Room::Small, fetched, "Group", "colours");
    row("small Group inside", Room::Small, fetched, "myGroup2", "colours");
    row("small Group live", Room::Small, live, "Group", "contest");
    // Fetched, the word may stand anywhere in the key; live, the key has to be the word itself, so
    // myGroup2 goes nowhere.
    row("small Group inside live", Room::Small, live, "myGroup2", "");
    row("small theme inside", Room::Small, fetched, "ranktheme", "theme");
    row("small theme live", Room::Small, live, "theme", "");
    // One key can reach two targets. Board and theme do not exclude each other as courseware and
    // board do in this room.
    row("small board and theme", Room::Small, fetched, "boardtheme", "board, theme");
    row("small stars are not Group", Room::Small, live, "starcount", "stars");
    row("small header", Room::Small, fetched, "header", "");
    row("sixteen both words", Room::Sixteen, fetched, "pptboard", "courseware board, board");
    row("sixteen both words live", Room::Sixteen, live, "pptboard", "courseware board, board");
    // Same rule as for the small room's Group: a fetched key only has to contain the word, while a
    // live one has to equal it.
    row("sixteen theme inside", Room::Sixteen, fetched, "xthemex", "theme");
    row("sixteen theme inside live", Room::Sixteen, live, "xthemex", "");
    row("sixteen theme live", Room::Sixteen, live, "theme", "theme");
    // The sixteen room takes out_test only when fetched; the large room also takes it live.
    row("sixteen out_test", Room::Sixteen, fetched, "out_test", "out_test");
    row("sixteen out_test live", Room::Sixteen, live, "out_test", "");
    row("sixteen header", Room::Sixteen, live, "header", "header");
    row("sixteen Group", Room::Sixteen, fetched, "Group", "");
    row("large courseware page", Room::Large, fetched, "ppt:2", "courseware board");
    // This key contains both "ppt" and "largeppt", yet the target must appear once, or the board
    // would be handled twice for one delivery.
    row("large large courseware page once", Room::Large, live, "largeppt:2", "courseware board");
    row("large large board once", Room::Large, fetched, "largeboard", "board");
    row("large both words", Room::Large, live, "pptboard", "courseware board, board");
    row("large info", Room::Large, fetched, "largeclassroominfo", "info");
    row("large counts", Room::Large, live, "likecount", "likes");
    row("large scores", Room::Large, fetched, "scorecount", "scores");
    row("large sequence", Room::Large, live, "answersequence", "sequence");
    row("large screen", Room::Large, fetched, "screen", "screen");
    row("large out_test live", Room::Large, live, "out_test", "out_test");
    row("large theme", Room::Large, fetched, "theme", "");
}

void TestShareObjects::routes()
{
    QFETCH(Room, room);
    QFETCH(Delivery, delivery);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // Each room builds its own rules; of() then picks the list for the delivery, and route()
    // matches the key against that list alone.
    ShareKeyRouter::Routes routes;
    switch (room) {
    case Room::Small:
        routes = SmallShareKeys::routes();
        break;
    case Room::Sixteen:
        routes = SixteenShareKeys::routes();
        break;
    case Room::Large:
        routes = LargeShareKeys::routes();
        break;
    }
    QCOMPARE(describe(ShareKeyRouter::route(routes.of(delivery), key)), expected);
}

void TestShareObjects::theme_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("theme"); // -1: unchanged

    // An empty text is a valid answer that means theme 0. It is not logged, unlike the unreadable
    // texts below.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("index") << R"({"currentindex":2})" << 2;
    QTest::newRow("no index") << "{}" << 0;
    // No conversion from text takes place: "2" counts as a missing index and gives 0, not 2.
    QTest::newRow("index as text") << R"({"currentindex":"2"})" << 0;
    // Anything but an object leaves the theme as it is and logs a warning.
    QTest::newRow("array") << "[2]" << -1;
    QTest::newRow("broken") << R"({"currentindex":)" << -1;
}

void TestShareObjects::theme()
{
    QFETCH(QString, text);
    QFETCH(int, theme);

    WarningLog log;
    // No row expects a real theme of -1, so the value can stand for an empty result, and the
    // logging check can rely on it as well.
    QCOMPARE(ShareObjectReader::theme(text).value_or(-1), theme);
    QCOMPARE(log.any(), theme < 0);
}

void TestShareObjects::outTest()
{
    QCOMPARE(ShareObjectReader::outTestStatus(R"({"status":true})"), std::optional<bool>(true));
    QCOMPARE(ShareObjectReader::outTestStatus(R"({"status":false})"), std::optional<bool>(false));
    // The object is readable, so there is an answer, but only a JSON boolean true counts as true.
    QCOMPARE(ShareObjectReader::outTestStatus(R"({"status":"true"})"), std::optional<bool>(false));
    // Bare true is no object, which gives no answer at all rather than false.
    QVERIFY(!ShareObjectReader::outTestStatus("true"));
}

void TestShareObjects::countObject_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The ids in text order: "12" before "7".
    QTest::newRow("two") << R"({"7":5,"12":3})"
                         << "12:3 7:5";
    // Entries are dropped when the id is not a positive number: "x", the empty text and "0" all
    // go, and only 7 remains.
    QTest::newRow("id no number") << R"({"x":1,"7":2,"":4,"0":3})"
                                  << "7:2";
    // A bad count, by contrast, keeps its entry with a count of 0, so the student is still known.
    QTest::newRow("count no number") << R"({"7":"5","8":2.5,"9":null})"
                                     << "7:0 8:0 9:0";
    // 2147483647 is the largest int and is kept; one more does not fit and is read as 0 instead of
    // wrapping to a negative count.
    QTest::newRow("extremes") << R"({"7":2147483647,"8":-5,"9":2147483648})"
                              << "7:2147483647 8:-5 9:0";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("array") << R"([{"7":5}])"
                           << "";
}

void TestShareObjects::countObject()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QStringList parts;
    for (const ShareObjectReader::CountEntry &entry : ShareObjectReader::countObject(text))
        parts << describe(entry);
    QCOMPARE(parts.join(QLatin1Char(' ')), expected);
}

void TestShareObjects::countList_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Delivery>("delivery");
    QTest::addColumn<QString>("text");
    // Entries by position ("-" for an empty one), then "single" for one live object and the
    // position of student 7; "none" when nothing applies.
    QTest::addColumn<QString>("expected");

    const QString stars = QStringLiteral("starcount");
    QTest::newRow("fetched") << stars << Delivery::Fetched << textList({R"({"12":3})", R"({"7":5})"})
                             << "12:3 7:5 @1";
    // Unreadable entries keep their place as "-". If they were skipped, student 7 would move from
    // position 2 to 0 and an update would go to the wrong index.
    QTest::newRow("fetched entry no object counts")
        << stars << Delivery::Fetched << textList({"[]", "x", R"({"7":5})"}) << "- - 7:5 @2";
    // List elements have to be texts that hold JSON. The first is a bare object, so its student 7
    // is not seen and the position is -1.
    QTest::newRow("fetched element no text") << stars << Delivery::Fetched << R"([{"7":5},"{\"8\":1}"])"
                                             << "- 8:1 @-1";
    // An element yields one entry. Members come in text order, so "7" wins over "9" although it is
    // written second.
    QTest::newRow("fetched entry of two members")
        << stars << Delivery::Fetched << textList({R"({"9":1,"7":5})"}) << "7:5 @0";
    QTest::newRow("fetched not a list") << stars << Delivery::Fetched << R"({"7":5})"
                                        << "none";
    QTest::newRow("fetched empty") << stars << Delivery::Fetched << ""
                                   << "none";
    // Live lists are not JSON arrays: the objects are joined by "##" and their order gives the
    // positions.
    QTest::newRow("live pieces") << stars << Delivery::Live << R"({"12":3}##{"7":6})"
                                 << "12:3 7:6 @1";
    // "####" splits into two empty pieces before the object, and both count as positions, so
    // student 7 is at 2.
    QTest::newRow("live empty pieces") << stars << Delivery::Live << R"(####{"7":6})"
                                       << "- - 7:6 @2";
    // Without a "##" the text is one object rather than a list. It is marked single so that its
    // index 0 is not mistaken for a list position.
    QTest::newRow("live one object") << stars << Delivery::Live << R"({"7":6})"
                                     << "7:6 single @0";
    QTest::newRow("live one no object") << stars << Delivery::Live << "[7]"
                                        << "none";
    // Only stars accept a single live object; for likes and scores the same text gives nothing.
    QTest::newRow("likes live one object") << "likecount" << Delivery::Live << R"({"7":6})"
                                           << "none";
    QTest::newRow("likes live pieces") << "likecount" << Delivery::Live << R"({"7":6}##{"8":1})"
                                       << "7:6 8:1 @0";
    QTest::newRow("scores fetched") << "scorecount" << Delivery::Fetched << textList({R"({"7":90})"})
                                    << "7:90 @0";
    QTest::newRow("scores live one object") << "scorecount" << Delivery::Live << R"({"7":6})"
                                            << "none";
}

void TestShareObjects::countList()
{
    QFETCH(QString, key);
    QFETCH(Delivery, delivery);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    // The key is passed along with the text because the single-object rule depends on the kind of
    // count.
    const std::optional<ShareObjectReader::CountList> list =
        ShareObjectReader::countList(key, text, delivery);
    QString answer = QStringLiteral("none");
    if (list) {
        QStringList parts;
        for (const auto &entry : list->entries)
            parts << describe(entry);
        if (list->single)
            parts << QStringLiteral("single");
        // Student 7 serves as the own student in each row. Entries without a student still count
        // towards the index.
        parts << QStringLiteral("@%1").arg(list->positionOf(7));
        answer = parts.join(QLatin1Char(' '));
    }
    QCOMPARE(answer, expected);
}

void TestShareObjects::answerSequence()
{
    QCOMPARE(ShareObjectReader::answerSequence(R"({"55":3,"56":9})", 55), std::optional<int>(3));
    // Started after the successful read, so the two lines expected below belong to the missing id
    // and the unreadable text.
    WarningLog log;
    QVERIFY(!ShareObjectReader::answerSequence(R"({"56":9})", 55));
    QVERIFY(!ShareObjectReader::answerSequence("x", 55));
    QCOMPARE(log.lines().size(), 2);
}

void TestShareObjects::header_data()
{
    QTest::addColumn<QString>("text");
    // Carried as an int, so the enumeration needs no meta-type declaration.
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("expected");

    const auto entry = [](const char *uid, const char *icon) {
        return QStringLiteral(R"({"uid":"%1","icon":"%2"})").arg(QLatin1String(uid), QLatin1String(icon));
    };
    // An empty text has its own form, apart from "[]", which is a proper list that happens to hold
    // nothing.
    QTest::newRow("empty") << "" << int(ShareObjectReader::HeaderList::Empty) << "";
    QTest::newRow("empty list") << "[]" << int(ShareObjectReader::HeaderList::List) << "";
    QTest::newRow("entries") << textList({entry("7", "13"), entry("12", "24")})
                             << int(ShareObjectReader::HeaderList::List) << "7:13 12:24";
    // Pictures 0 and 25 are refused while 1 and 24 are accepted in these rows. One bad entry, be
    // it the picture or the id, drops out alone and the rest of the list stays.
    QTest::newRow("unknown pictures")
        << textList({entry("7", "0"), entry("8", "25"), entry("9", "x"), entry("x", "3"), entry("10", "1")})
        << int(ShareObjectReader::HeaderList::List) << "10:1";
    // Both members have to be texts; as JSON numbers the same 7 and 13 yield no entry, though the
    // form is still a list.
    QTest::newRow("numbers, not texts")
        << R"(["{\"uid\":7,\"icon\":13}"])" << int(ShareObjectReader::HeaderList::List) << "";
    // A single entry outside an array is not a list, so it must not be taken as one with a single
    // icon.
    QTest::newRow("object") << entry("7", "13") << int(ShareObjectReader::HeaderList::Other) << "";
    QTest::newRow("broken") << "[" << int(ShareObjectReader::HeaderList::Other) << "";
}

void TestShareObjects::header()
{
    QFETCH(QString, text);
    QFETCH(int, form);
    QFETCH(QString, expected);

    const ShareObjectReader::HeaderList list = ShareObjectReader::headerList(text);
    QCOMPARE(int(list.form), form);
    QStringList parts;
    for (const ShareObjectReader::HeaderIcon &icon : list.icons)
        parts << QStringLiteral("%1:%2").arg(icon.uid).arg(icon.icon);
    QCOMPARE(parts.join(QLatin1Char(' ')), expected);
}

void TestShareObjects::groups()
{
    const QVector<TeamContest::Member> members =
        TeamContest::readGroups(R"({"7":"red","12":"blue","9":"Red","x":"red"})");
    // The flag is true for exactly "red"; "Red" differs in case and falls to the other team. The
    // id "x" is dropped, and the order is that of the id texts: "12", "7", "9".
    const QVector<TeamContest::Member> expected = {{12, false}, {7, true}, {9, false}};
    QCOMPARE(members, expected);
    QVERIFY(TeamContest::readGroups("[1]").isEmpty());
    // Live single entries of the header are read alike.
    QCOMPARE(ShareObjectReader::headerEntry(R"({"uid":"7","icon":"13"})"),
             std::optional<ShareObjectReader::HeaderIcon>(ShareObjectReader::HeaderIcon{7, 13}));
    // A live entry passes the same picture check as a list entry, so 30 is refused.
    QVERIFY(!ShareObjectReader::headerEntry(R"({"uid":"7","icon":"30"})"));
}

void TestShareObjects::contestPlaces_data()
{
    QTest::addColumn<QString>("groups");
    QTest::addColumn<bool>("ownTile");
    // Student tiles in seat order: their ids (0: a free tile).
    QTest::addColumn<QString>("tiles");
    // own@place, then tile@place, then "stays" tiles.
    QTest::addColumn<QString>("expected");

    // The own id is 1. Red students fill the even places 0, 2, 4 and blue ones the odd places 1,
    // 3, 5. The own student comes first: own at 0, tile 0 (id 11) at 2, tile 1 (id 12) at 4.
    QTest::newRow("three red down the left")
        << R"({"1":"red","11":"red","12":"red"})" << true << "11 12 0 0 0"
        << "own@0 0@2 1@4";
    QTest::newRow("a blue student") << R"({"1":"red","13":"blue"})" << true << "0 13 0 0 0"
                                    << "own@0 1@1";
    QTest::newRow("own blue") << R"({"1":"blue","13":"blue","14":"blue"})" << true << "13 14 0 0 0"
                              << "own@1 0@3 1@5";
    // Each team has three places. The own student and ids 11 and 12 use up the red ones, so tile 2
    // is reported as unplaced, with a warning, and not put among the blue.
    QTest::newRow("a fourth red stays")
        << R"({"1":"red","11":"red","12":"red","13":"red"})" << true << "11 12 13 0 0"
        << "own@0 0@2 1@4 stays 2";
    // Without an own tile, a red own student takes up no place, and tile 0 moves up to place 0.
    QTest::newRow("no own tile, own red") << R"({"1":"red","11":"red"})" << false << "11 0 0 0 0"
                                          << "0@0";
    // A blue own student is placed at 1 even without an own tile, so the other blue tile goes to
    // 3. The two teams differ here.
    QTest::newRow("no own tile, own blue") << R"({"1":"blue","11":"blue"})" << false << "11 0 0 0 0"
                                           << "own@1 0@3";
    // The own student has no team and uses no place. Tiles are matched by id, not by order: tile 1
    // holds the red 11 and gets place 0, tile 0 the blue 12 and gets place 1.
    QTest::newRow("own not in a team") << R"({"11":"red","12":"blue"})" << true << "12 11 0 0 0"
                                       << "1@0 0@1";
    // The id equals uid_t(-1) at 32 bits, the mark of a free tile. It must not match the four free
    // tiles nor the tile given this very id, so nothing is placed.
    QTest::newRow("free tiles match nobody") << R"({"4294967295":"red"})" << true << "4294967295 0 0 0 0"
                                             << "";
}

void TestShareObjects::contestPlaces()
{
    QFETCH(QString, groups);
    QFETCH(bool, ownTile);
    QFETCH(QString, tiles);
    QFETCH(QString, expected);

    QVector<uid_t> tileIds;
    // A 0 in the row stands for a free tile and is turned into uid_t(-1), the id that
    // contestPlaces gets for such tiles.
    for (const QString &id : tiles.split(QLatin1Char(' ')))
        tileIds << (id == QLatin1String("0") ? uid_t(-1) : uid_t(id.toULong()));
    WarningLog log;
    const TeamContest::Places places =
        TeamContest::contestPlaces(TeamContest::readGroups(groups), 1, ownTile, tileIds);
    QStringList parts;
    if (places.own)
        parts << QStringLiteral("own@%1").arg(*places.own);
    for (const auto &tile : places.tiles)
        parts << QStringLiteral("%1@%2").arg(tile.first).arg(tile.second);
    if (!places.unplaced.isEmpty())
        parts << QStringLiteral("stays");
    for (int tile : places.unplaced)
        parts << QString::number(tile);
    QCOMPARE(parts.join(QLatin1Char(' ')), expected);
    // A warning is due in two cases only: a tile found no place, or the groups name the id
    // reserved for free tiles.
    QCOMPARE(log.any(), !places.unplaced.isEmpty() || groups.contains(QLatin1String("4294967295")));
}

void TestShareObjects::ratioAndScore_data()
{
    QTest::addColumn<QString>("ratio");
    QTest::addColumn<int>("barWidth");
    // red width, blue width; "none" when the text has not two parts.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("logged");

    // The bar is cut into twenty shares, so at 200 pixels a share is 10 and 20 shares fill it.
    QTest::newRow("all red") << "20:0" << 200 << "200 0" << false;
    QTest::newRow("halves") << "10:10" << 200 << "100 100" << false;
    // A twentieth of 233 in single precision is 11.65, so 7 shares are 81 pixels.
    QTest::newRow("odd bar") << "7:13" << 233 << "81 151" << false;
    // Shares are limited to 0 to 20: 25 gives the full 200 pixels and -3 gives 0, with a warning.
    QTest::newRow("out of range") << "25:-3" << 200 << "200 0" << true;
    // Beyond int a part is no number: read as 0, as the room message's team score reads it.
    QTest::newRow("huge") << "99999999999:2147483648" << 200 << "0 0" << true;
    // A bad part is read as 0 and logged, while the other part keeps its value: 5 shares of 10
    // pixels are 50.
    QTest::newRow("not a number") << "a:5" << 200 << "0 50" << true;
    // Two empty parts are still two parts. They count as 0 and, unlike "a", cause no warning.
    QTest::newRow("empty parts") << ":" << 200 << "0 0" << false;
    QTest::newRow("one part") << "5" << 200 << "none" << true;
    QTest::newRow("three parts") << "1:2:3" << 200 << "none" << true;
    // An empty text gives no shares, as "5" does, but silently.
    QTest::newRow("empty") << "" << 200 << "none" << false;
}

void TestShareObjects::ratioAndScore()
{
    QFETCH(QString, ratio);
    QFETCH(int, barWidth);
    QFETCH(QString, expected);
    QFETCH(bool, logged);

    WarningLog log;
    // An empty result means that the text did not split in two; a part that is no number still
    // gives a pair with 0 in it.
    const std::optional<QPair<int, int>> shares = TeamContest::ratioShares(ratio);
    const QString answer = shares ? QStringLiteral("%1 %2")
                                        .arg(TeamContest::ratioPartWidth(shares->first, barWidth))
                                        .arg(TeamContest::ratioPartWidth(shares->second, barWidth))
                                  : QStringLiteral("none");
    QCOMPARE(answer, expected);
    QCOMPARE(log.any(), logged);
    // The score texts split alike and keep their parts as they are.
    const auto score = TeamContest::scoreTexts(ratio);
    QCOMPARE(score.has_value(), shares.has_value());
    if (score)
        QCOMPARE(score->first + QLatin1Char(':') + score->second, ratio);
}

void TestShareObjects::rewardStrip_data()
{
    QTest::addColumn<int>("stars");
    // Pictures by kind: C the "1v1" cup (27), K the champion cup (9), D a diamond (3), S a star.
    QTest::addColumn<QString>("expected");

    QTest::newRow("0") << 0 << "";
    QTest::newRow("negative") << -5 << "";
    // The smallest int has no positive counterpart, so code that negated the count would overflow
    // here. The strip has to stay empty.
    QTest::newRow("smallest negative") << std::numeric_limits<int>::min() << "";
    QTest::newRow("3") << 3 << "D";
    // The largest kind that fits is taken first: 26 is 2 x 9 + 2 x 3 + 2 x 1, with no 27 in it.
    QTest::newRow("26") << 26 << "KKDDSS";
    QTest::newRow("27") << 27 << "C";
    QTest::newRow("40") << 40 << "CKDS";
    // 522 stars need nineteen cups and one champion cup, exactly the twenty pictures allowed.
    QTest::newRow("twenty pictures") << 19 * 27 + 9 << "CCCCCCCCCCCCCCCCCCCK";
    // The remaining 3 + 1 would need a diamond and a star, but the strip is full, so the smallest
    // kinds are the ones cut off.
    QTest::newRow("more than twenty") << 19 * 27 + 9 + 3 + 1 << "CCCCCCCCCCCCCCCCCCCK";
    QTest::newRow("largest first") << 2 * 27 + 2 * 9 + 2 * 3 + 2 << "CCKKDDSS";
    // Far more than twenty cups would fit into this count, so the limit has to bound the list
    // itself, not just what is shown of it.
    QTest::newRow("2^31 - 1") << std::numeric_limits<int>::max() << "CCCCCCCCCCCCCCCCCCCC";
}

void TestShareObjects::rewardStrip()
{
    QFETCH(int, stars);
    QFETCH(QString, expected);

    // A fixed seed keeps runs repeatable. The loop accepts any of the three diamond pictures as D,
    // so the expected texts do not depend on which one is drawn.
    QRandomGenerator random(7);
    QString kinds;
    // Each path adds one letter, so the text shows the order as well as the number of pictures. An
    // unknown path ends the test at once.
    for (const QString &path : RewardStripPlan::pictures(stars, random)) {
        if (path == QLatin1String(":/Image/chatroom/1v1.png"))
            kinds += QLatin1Char('C');
        else if (path == QLatin1String(":/Image/chatroom/Reward_ChampionCup.png"))
            kinds += QLatin1Char('K');
        else if (QRegularExpression(QStringLiteral("^:/Image/chatroom/Reward_Diamond[012]\\.png$"))
                     .match(path)
                     .hasMatch())
            kinds += QLatin1Char('D');
        else if (path == QLatin1String(":/Image/chatroom/Reward_Star.png"))
            kinds += QLatin1Char('S');
        else
            QFAIL(qPrintable(QStringLiteral("unknown picture ") + path));
    }
    QCOMPARE(kinds, expected);
    // Checks the limit by its constant, apart from the texts in the rows, which have twenty
    // letters written out.
    QVERIFY(kinds.size() <= RewardStripPlan::MaxPictures);
}

QTEST_GUILESS_MAIN(TestShareObjects)
