#pragma once

#include <QString>
#include <QStringList>

// What the large-class window does with a value of the shared object "screen", fetched on the
// first clock tick or changed live by the teacher side: {"screenmode": int, "teachermode": int}.
// The pair picks one of three layouts, each with its own RTC channel; every road leaves the old
// channel first, clears the boards after the join and asks for the layout's room state last:
// - "" (no layout chosen yet): group layout, classroom page; the own class's channel; asks for
//   "classroominfo" and "out_test"; the boards are kept;
// - screen mode 0, teacher mode 0: video layout, the large video page; the seats are reset; the
//   parent class's channel; the out-test button is hidden;
// - screen mode 1, teacher mode 0: large-class layout, classroom page; the parent class's channel;
//   asks for "largeclassroominfo"; the teacher tile shows its like badge;
// - screen mode 1, teacher mode 1: group layout, classroom page; the own class's channel; asks for
//   "classroominfo" and "out_test";
// - any other pair: the modes are stored, layout, page and channel stay (the seats are reset when
//   the screen mode is not 1);
// - a value that is not a JSON object changes nothing.
// A value equal to the current one runs the whole switch again. An empty value stores the group
// pair (screen mode 1, teacher mode 1), so that what reads the modes (pop-ups, the teacher's
// join) sees the layout the window shows. Members that are missing or not whole numbers read 0
// (the latter with a warning).
class ScreenLayout
{
public:
    enum Layout
    {
        VideoLayout = 0,      // the teacher's large video over the whole window
        LargeClassLayout = 1, // the classroom page with the large class's boards
        GroupLayout = 2       // the classroom page as a small group with its own boards
    };
    // The main stack's pages.
    enum Page
    {
        ClassroomPage = 0,
        LargeVideoPage = 1
    };
    enum class Join
    {
        None,      // the channel joined before stays
        Group,     // the own class's channel as broadcaster (joinChannel)
        VideoMode, // the parent class's channel, teacher on the large video (joinVideoModeChannel)
        LargeClass // the parent class's channel, teacher on the teacher tile (joinLargeClassChannel)
    };
    // Where the join binds the student's own camera.
    enum class OwnPicture
    {
        Keep,      // where it was
        OwnTile,   // the own video tile in the side column
        VideoInset // the small picture on the teacher's large video
    };
    enum class Visibility
    {
        Keep,
        Show,
        Hide
    };

    // What the window holds between values; a class starts from State().
    struct State
    {
        int screenMode = 0;
        int teacherMode = 0;
        int layout = VideoLayout;
        int page = ClassroomPage;
        bool operator==(const State &o) const
        {
            return screenMode == o.screenMode && teacherMode == o.teacherMode && layout == o.layout &&
                   page == o.page;
        }
    };

    struct Decision
    {
        // False when the value is not an object: nothing below applies and the state stays.
        bool applies = false;
        State state; // after the value: stored modes, layout and page
        Visibility overlayBoard = Visibility::Keep;
        bool resetSeats = false;
        bool raiseTitleBar = false;
        bool leaveChannel = false; // leave the channel before the join
        Join join = Join::None;
        // The large-class join binds the own tile too: after the video layout the camera would
        // otherwise stay on the hidden inset.
        OwnPicture ownPicture = OwnPicture::Keep;
        bool clearBoards = false; // the overlay board, then the plain board, after the join
        Visibility outTestButton = Visibility::Keep;
        Visibility teacherLikeBadge = Visibility::Keep;
        bool captionTeacher = false;   // the teacher tile takes the class teacher's name
        bool hideTeacherVideo = false; // the teacher tile shows no video
        // Shared objects to ask for (kind "1"), in order, after everything else.
        QStringList requests;

        // The whole decision as ordered steps, one line each: how a window applies it.
        QStringList steps() const;
    };

    static Decision decide(const QString &screen, const State &current);
    static QString joinName(Join join);
};
