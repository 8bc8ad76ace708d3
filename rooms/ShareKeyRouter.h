#pragma once

#include <QString>
#include <QVector>

// Which handlers a shared object's key reaches in a classroom window, in the order the window
// runs them. The rooms test keys differently, by the slot (a fetched whole value or a live
// update) and by the room:
// - the small room runs only the first of its four leading tests (room info, stars, courseware
//   board, plain board), then its theme and team tests; a key holding both "ppt" and "board"
//   reaches only the courseware board;
// - the sixteen-seat room runs every test, so such a key reaches both boards;
// - the large room tells its large-class board keys ("largeppt:N", "largeboard") from the group
//   layout's ("ppt:N", "board"): each reaches its board once.
// Some tests are containment tests ("ppt", "board", a fetched "theme" or "Group"), the others
// exact.
class ShareKeyRouter
{
public:
    enum class Room
    {
        Small,
        Sixteen,
        Large,
    };
    enum class Delivery
    {
        // The whole value, asked for by the window.
        Fetched,
        // A change pushed by the server.
        Live,
    };
    enum class Target
    {
        // "classroominfo" or "largeclassroominfo".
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

    static QVector<Target> route(Room room, Delivery delivery, const QString &key);
};
