#pragma once

#include "rooms/ContentArea.h"

#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <array>

// Where everything of a seat room (the sixteen-seat and the large-class window) goes, worked out
// from the size of the desktop's available area alone: a 1366 x 728 design frame stretched to the
// desktop's width and, up to the design's shape, its height (narrower desktops get a frame of the
// design's shape, centred vertically). Every scaled length is truncated to whole pixels.
//
// The board keeps a 4:3 shape, the seat area is a fixed share of the board height and the side
// column (teacher tile, own panel, hint picture) takes the width that is left. Two things are fitted
// so that every control stays on the desktop:
// - on a desktop wider than 2:1 the side column would grow taller than the board (on 2560 x 1080
//   the own panel's buttons end far below the screen): its width is capped so that it fits the
//   board's height, and the width it gives up goes to the outer margins;
// - the gaps of the row (left margin, board, two gaps, side column, gap, seat area, right margin)
//   and of the column (top offset, clock row gaps, bottom margins) ask for more than the frame has
//   left (1433 of 1366 pixels across and 733 of 728 down at the design size): the widgets keep
//   their sizes and the gaps shrink in proportion.
//
// Rectangles are in window coordinates unless said otherwise. A window places its widgets with
// them (or with layouts holding the fitted gaps, which give the same places).
struct SeatRoomMetrics
{
    enum class Room
    {
        SixteenSeat,
        LargeClass
    };

    static constexpr int DesignHeight = 728;
    static constexpr int SeatCount = 16;
    static constexpr int SeatColumns = 3;
    // A desktop this wide gets the small own-panel buttons and audio button.
    static constexpr int NarrowDeskWidth = 960;
    static constexpr int TitleBarHeight = 32;
    // The fixed gap between the class clock and the reward strip.
    static constexpr int ClockToStrip = 57;
    // The large class's score badge after the reward strip.
    static constexpr int StripToScoreBadge = 20;
    static constexpr int ScoreBadgeWidth = 110;
    static constexpr int ScoreBadgeHeight = 40;

    Room room = Room::SixteenSeat;
    int deskWidth = 0;
    int deskHeight = 0;
    // The design frame: content width and height, top offset and the two scales.
    ContentArea area;

    // --- Sizes --------------------------------------------------------------------------------
    int boardWidth = 0; // the page stack
    int boardHeight = 0;
    int seatAreaWidth = 0;
    int seatAreaHeight = 0;
    // The side column's width: the teacher tile's and own tile's width, the own panel's side.
    int sideWidth = 0;
    // What the side width would be without the cap (equal unless sideCapped).
    int uncappedSideWidth = 0;
    bool sideCapped = false;
    // The teacher, own and stage tiles' height.
    int tileHeight = 0;
    // The hint picture under the own panel; 0 when there is no room for it (then it is hidden).
    int hintHeight = 0;
    // The gap between the side column's parts.
    int sideSpacing = 0;
    // The large class's seat area as a float (its width truncates it); the sixteen-seat room's is whole.
    float seatAreaExactWidth = 0.0F;

    // --- Seats (seat-area coordinates) -------------------------------------------------------------
    float seatScale = 0.0F;
    QSize seatSize;
    // The gaps between seat columns and rows (the large class steps in fractions, these are the
    // whole-pixel gaps of its first step).
    int seatColumnGap = 0;
    int seatRowGap = 0;
    // Where each seat is placed first, and its home (where a seat returns when it is freed).
    std::array<QPoint, SeatCount> seatPlace{};
    std::array<QPoint, SeatCount> seatHome{};

    // --- Fitted gaps (for layouts) -----------------------------------------------------------------
    // Across: left margin, board column to side column (the two design gaps there together), side
    // column to seat area, right margin.
    int leftMargin = 0;
    int boardToSide = 0;
    int sideToSeats = 0;
    int rightMargin = 0;
    // Down: under the title bar, above and below the clock row, under the content row, bottom margin;
    // sideTop is where the side column and the seat area start, measured from the content row's top.
    int topGap = 0;
    int aboveClock = 0;
    int belowClock = 0;
    int belowRow = 0;
    int bottomMargin = 0;
    int sideTop = 0;

    // --- The clock row -----------------------------------------------------------------------------
    int clockRadius = 0; // the clock's border radius
    int stripRadius = 0; // the reward strip's border radius
    QRect clock;
    QRect strip;
    QRect scoreBadge; // large class only; empty in the sixteen-seat room

    // --- Homes -------------------------------------------------------------------------------------
    QRect titleBar;
    QRect boardStack;
    QRect teacherTile;
    QRect ownPanel;
    QRect hint;
    QRect seatArea;
    QRect outTestButton;
    QRect audioButton;
    QRect notice;
    // Inside the own panel: the own tile and the three buttons, with the buttons' icon side.
    bool smallButtons = false;
    QRect ownTile;
    QRect handUpButton;
    QRect penButton;
    QRect undoButton;
    int buttonIconSide = 0;

    // --- Sizes handed to pages and pop-ups ---------------------------------------------------------
    QSize pageSize() const;       // courseware view, web pages, stage tile's second size
    QSize boardViewSize() const;  // both board views
    QSize responderSize() const;  // the quick-answer panel
    QSize windowPageSize() const; // large class: pop-ups over the teacher's large video

    // A seat in window coordinates, at its first place.
    QRect seatRect(int index) const;
    // Every control and area above in window coordinates, seats included, each with a name.
    QVector<QPair<QString, QRect>> controls() const;

    static SeatRoomMetrics compute(Room room, int deskWidth, int deskHeight);
    static SeatRoomMetrics sixteenSeat(int deskWidth, int deskHeight)
    {
        return compute(Room::SixteenSeat, deskWidth, deskHeight);
    }
    static SeatRoomMetrics largeClass(int deskWidth, int deskHeight)
    {
        return compute(Room::LargeClass, deskWidth, deskHeight);
    }
};
