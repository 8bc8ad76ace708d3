#pragma once

#include <QString>
#include <QVector>

// Which handlers a shared object's key reaches in a classroom window, in the order the window
// runs them. Each room gives its own rules, one list for a fetched whole value and one for a live
// update; a rule tests the key for a word, exactly or by containment, and names its target. A
// chained rule runs only while no earlier chained rule of its list has matched, and a containing
// rule may name a word whose presence in the key turns it off.
class ShareKeyRouter
{
public:
    enum class Delivery
    {
        // The whole value, asked for by the window.
        Fetched,
        // A change pushed by the server.
        Live,
    };
    enum class Target
    {
        // The room info (the class's own or a layout's).
        RoomInfo,
        Stars,
        Likes,
        Scores,
        AnswerSequence,
        // loadPage (fetched) or applyDrawMessage (live) on the board over the courseware.
        CoursewareBoard,
        // The same on the plain whiteboard.
        PlainBoard,
        Theme,
        // A fetched "Group": the team badges.
        TeamColours,
        // A live "Group": the contest layout.
        TeamLayout,
        OutTest,
        Header,
        Screen,
    };

    struct Rule
    {
        enum Test
        {
            Equals,
            Contains,
        };
        Rule(Test test, QString word, Target target, bool chained = false, QString unless = QString())
            : test(test), word(std::move(word)), target(target), chained(chained), unless(std::move(unless))
        {
        }

        Test test;
        QString word;
        Target target;
        bool chained;
        // A containing rule that a key holding this word does not meet (none when empty).
        QString unless;
    };
    using Rules = QVector<Rule>;

    // A room's rules for each delivery.
    struct Routes
    {
        Rules fetched;
        Rules live;

        const Rules &of(Delivery delivery) const { return delivery == Delivery::Fetched ? fetched : live; }
    };

    static QVector<Target> route(const Rules &rules, const QString &key);
};
