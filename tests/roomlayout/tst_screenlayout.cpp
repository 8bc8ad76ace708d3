/*
 * Checks how a JSON text holding a screen mode and a teacher mode becomes a room layout decision.
 * ScreenLayout::decide takes the text and the current state and returns the ordered steps, the
 * next state, the channel join and whether the decision applies. The tables try one text at a time
 * from a chosen state; the last test chains several texts and carries the state forward. States
 * sit in the tables as four ints, so the two conversion helpers must agree on their order.
 */
#include "rooms/large/ScreenLayout.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// The ints are screen mode, teacher mode, layout and page, in the order values() writes them.
// QVector::value gives 0 past the end, so a shorter vector leaves the remaining fields at 0.
ScreenLayout::State state(const QVector<int> &v)
{
    ScreenLayout::State s;
    s.screenMode = v.value(0);
    s.teacherMode = v.value(1);
    s.layout = v.value(2);
    s.page = v.value(3);
    return s;
}

QVector<int> values(const ScreenLayout::State &s)
{
    return {s.screenMode, s.teacherMode, s.layout, s.page};
}

const QStringList videoSteps{
    "modes 0 0",       "hide overlay board",  "reset seats",          "layout 0 page 1",
    "raise title bar", "exitChannel",         "joinVideoModeChannel", "own camera on video inset",
    "clear boards",    "hide out-test button"};
// After the video layout the camera comes back to the own tile.
const QStringList largeSteps{
    "modes 1 0",       "show overlay board",    "layout 1 page 0",        "raise title bar",
    "exitChannel",     "joinLargeClassChannel", "own camera on own tile", "clear boards",
    "show like badge", "ask largeclassroominfo"};
// Has two steps that the list for an empty value lacks: clear boards and caption teacher. The
// lists are compared element by element, so a changed order fails as well as a missing step.
const QStringList groupSteps{
    "modes 1 1",          "show overlay board",     "layout 2 page 0", "raise title bar", "exitChannel",
    "joinChannel",        "own camera on own tile", "clear boards",    "hide like badge", "caption teacher",
    "hide teacher video", "ask classroominfo",      "ask out_test"};
// No layout chosen yet: the group layout with the group pair stored, seats and boards as they are.
const QStringList emptySteps{
    "modes 1 1",   "show overlay board",     "layout 2 page 0", "raise title bar",    "exitChannel",
    "joinChannel", "own camera on own tile", "hide like badge", "hide teacher video", "ask classroominfo",
    "ask out_test"};

} // namespace

class ScreenLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
    void sameValueTwice_data();
    void sameValueTwice();
    void lessonRoad();
};

void ScreenLayoutTest::decide_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QVector<int>>("before"); // screen mode, teacher mode, layout, page
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QVector<int>>("after");
    QTest::addColumn<int>("warnings");

    const QVector<int> fresh{0, 0, 0, 0};
    const QVector<int> group{1, 1, 2, 0};
    const QVector<int> video{0, 0, 0, 1};
    const QVector<int> large{1, 0, 1, 0};

    QTest::newRow("empty") << QString() << fresh << emptySteps << group << 0;
    QTest::newRow("empty after the video layout") << QString() << video << emptySteps << group << 0;
    // This row and the next two each start from a different layout than they end in, so a layout
    // or page left unchanged would show in the final state.
    QTest::newRow("video") << R"({"screenmode":0,"teachermode":0})" << group << videoSteps << video << 0;
    QTest::newRow("large class") << R"({"screenmode":1,"teachermode":0})" << video << largeSteps << large
                                 << 0;
    QTest::newRow("group") << R"({"screenmode":1,"teachermode":1})" << large << groupSteps << group << 0;
    // 1.0 counts as a whole number, and the extra member is ignored without a warning.
    QTest::newRow("whole numbers written as fractions")
        << R"({"teachermode":1.0,"screenmode":1.0,"other":"x"})" << fresh << groupSteps << group << 0;

    // Other pairs store the modes; layout, page and channel stay.
    QTest::newRow("sm 0 tm 1") << R"({"screenmode":0,"teachermode":1})" << group
                               << QStringList{"modes 0 1", "hide overlay board", "reset seats"}
                               << QVector<int>{0, 1, 2, 0} << 0;
    QTest::newRow("sm 1 tm 2") << R"({"screenmode":1,"teachermode":2})" << video
                               << QStringList{"modes 1 2", "show overlay board"} << QVector<int>{1, 2, 0, 1}
                               << 0;
    // The overlay board follows the screen mode alone: 1 shows it, while 0, 2 and -1 in these rows
    // hide it and reset the seats. Here layout 1 and page 0 survive from the large class.
    QTest::newRow("sm 2 tm 0") << R"({"screenmode":2,"teachermode":0})" << large
                               << QStringList{"modes 2 0", "hide overlay board", "reset seats"}
                               << QVector<int>{2, 0, 1, 0} << 0;
    QTest::newRow("negative") << R"({"screenmode":-1,"teachermode":1})" << group
                              << QStringList{"modes -1 1", "hide overlay board", "reset seats"}
                              << QVector<int>{-1, 1, 2, 0} << 0;

    // Missing members read 0; members that are not whole numbers read 0 and are reported.
    QTest::newRow("empty object") << "{}" << large << videoSteps << video << 0;
    QTest::newRow("only the screen mode") << R"({"screenmode":1})" << group << largeSteps << large << 0;
    // Texts are not converted: reading "1" as 1 would give the group layout, but both members read
    // 0 and give the video layout, with one warning each.
    QTest::newRow("numbers as texts")
        << R"({"screenmode":"1","teachermode":"1"})" << group << videoSteps << video << 2;
    QTest::newRow("fraction") << R"({"screenmode":1,"teachermode":0.5})" << group << largeSteps << large << 1;
    // 4294967297 is 2^32 + 1, so cutting it to 32 bits would give 1 and pick the large class. It
    // must read 0 instead, which gives the video layout.
    QTest::newRow("past int") << R"({"screenmode":4294967297,"teachermode":0})" << large << videoSteps
                              << video << 1;
    QTest::newRow("booleans and null")
        << R"({"screenmode":true,"teachermode":null})" << large << videoSteps << video << 2;

    // Not an object: nothing at all, whatever the state.
    QTest::newRow("not JSON") << R"({"screenmode":1,)" << group << QStringList() << group << 1;
    QTest::newRow("array") << "[]" << large << QStringList() << large << 1;
    QTest::newRow("pair as array") << "[1,1]" << video << QStringList() << video << 1;
    QTest::newRow("null") << "null" << group << QStringList() << group << 1;
    QTest::newRow("number") << "1" << group << QStringList() << group << 1;
    // Blanks are not the empty value: they are rejected with a warning, while an empty string
    // selects the group layout silently.
    QTest::newRow("blank") << "  " << video << QStringList() << video << 1;
    QTest::newRow("trailing text") << R"({"screenmode":1,"teachermode":1} x)" << video << QStringList()
                                   << video << 1;
}

void ScreenLayoutTest::decide()
{
    QFETCH(QString, screen);
    QFETCH(QVector<int>, before);
    QFETCH(QStringList, steps);
    QFETCH(QVector<int>, after);
    QFETCH(int, warnings);
    // Expected warnings must be registered before decide runs. Each call covers one message, and
    // one that never arrives fails the row.
    for (int i = 0; i < warnings; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^screen: ")));
    const ScreenLayout::Decision d = ScreenLayout::decide(screen, state(before));
    QCOMPARE(d.steps(), steps);
    QCOMPARE(d.applies, !steps.isEmpty());
    // For rejected texts the expected state equals the one passed in, so decide must hand it back
    // unchanged.
    QCOMPARE(values(d.state), after);
    // Every join leaves the old channel first; nothing else touches the channel.
    QCOMPARE(d.leaveChannel, d.join != ScreenLayout::Join::None);
}

void ScreenLayoutTest::sameValueTwice_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("empty") << QString();
    QTest::newRow("video") << R"({"screenmode":0,"teachermode":0})";
    QTest::newRow("large class") << R"({"screenmode":1,"teachermode":0})";
    QTest::newRow("group") << R"({"screenmode":1,"teachermode":1})";
    QTest::newRow("other pair") << R"({"screenmode":0,"teachermode":1})";
}

// The previous layout is never compared: the same value again runs the whole switch again
// (leave, join, clear, ask).
void ScreenLayoutTest::sameValueTwice()
{
    QFETCH(QString, screen);
    const ScreenLayout::Decision first = ScreenLayout::decide(screen, ScreenLayout::State());
    // Starting from the first result would expose any shortcut for an unchanged layout as a
    // shorter step list.
    const ScreenLayout::Decision second = ScreenLayout::decide(screen, first.state);
    QCOMPARE(second.steps(), first.steps());
    QCOMPARE(values(second.state), values(first.state));
}

// One lesson's values in a row, each decided on the state the one before left: the joins in
// order and what the window holds after each.
void ScreenLayoutTest::lessonRoad()
{
    const QVector<QPair<QString, QVector<int>>> road{
        {QString(), {1, 1, 2, 0}},
        {R"({"screenmode":0,"teachermode":0})", {0, 0, 0, 1}},
        {R"({"screenmode":1,"teachermode":0})", {1, 0, 1, 0}},
        {"garbage", {1, 0, 1, 0}},
        {R"({"screenmode":0,"teachermode":1})", {0, 1, 1, 0}},
        {R"({"screenmode":1,"teachermode":1})", {1, 1, 2, 0}},
        {R"({"screenmode":1,"teachermode":0})", {1, 0, 1, 0}},
    };
    QStringList joins;
    ScreenLayout::State now;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^screen: not a JSON object")));
    for (const auto &step : road) {
        const ScreenLayout::Decision d = ScreenLayout::decide(step.first, now);
        // A rejected text must not move the lesson on: after "garbage" the state stays 1, 0, 1, 0,
        // and the next pair changes only the modes, to 0, 1, 1, 0.
        if (d.applies)
            now = d.state;
        // Values without a join add an entry too, so the list stays aligned with the road.
        joins << ScreenLayout::joinName(d.join);
        QCOMPARE(values(now), step.second);
    }
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(joins, (QStringList{"joinChannel", "joinVideoModeChannel", "joinLargeClassChannel", "", "",
                                 "joinChannel", "joinLargeClassChannel"}));
}

QTEST_APPLESS_MAIN(ScreenLayoutTest)
#include "tst_screenlayout.moc"
