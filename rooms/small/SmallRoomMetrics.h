#pragma once

#include "rooms/ContentArea.h"

#include <QRect>
#include <QSize>
#include <array>

// Where everything of the small-class window goes, worked out from the size of the desktop's
// available area alone: a 1366 x 738 design scaled into a content area of that shape. Sizes
// that would come out negative (desktops far off that shape) are 0.
struct SmallRoomMetrics
{
    static constexpr int DesignHeight = 738;
    static constexpr int SeatCount = 5;
    // A desktop this wide gets the small pen tools and video-control button.
    static constexpr int NarrowDeskWidth = 960;

    int deskWidth = 0;
    int deskHeight = 0;
    ContentArea area;

    int boardWidth = 0;
    int boardHeight = 0;
    int videoWidth = 0;
    int videoHeight = 0;
    int rightWidth = 0;
    int teacherHeight = 0;
    int pkBarWidth = 0;
    // The contest picture inside the PK panel under the pen box.
    QSize pkPictureSize;

    // Layout spacings and margins.
    int leftSpacing = 0;      // above and below the clock row
    int clockRowTrailing = 0; // after the clock row's last stretch
    int rightSpacing = 0;     // between the right column's parts
    int rightTop = 0;         // the right column's top margin
    int bodyMargin = 0;       // left and right of the body row
    int bottomMargin = 0;     // under the window's layout

    // The pen and undo buttons in the pen box, and their icon size.
    QRect penButton;
    QRect undoButton;
    int penIconSide = 0;
    // The button that opens the help panel, in window coordinates.
    QRect videoControlButton;
    // The own tile inside the pen box, and the five student tiles down the right edge.
    QRect ownHome;
    std::array<QRect, SeatCount> studentHome{};

    // The pages shown over the board area, and the quick-answer overlay.
    QSize pageSize() const;
    QSize responderSize() const;

    static SmallRoomMetrics compute(int deskWidth, int deskHeight);
};
