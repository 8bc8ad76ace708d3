/*
 * Derives the window's whole geometry from the desktop size in one pass. The content height gives
 * the board, the board gives the seat tiles, and the width left over gives the right column with
 * the teacher's tile, so the assignments must stay in this order. Differences that could turn
 * negative on a tiny desktop are mostly clamped to zero.
 */
#include "rooms/small/SmallRoomMetrics.h"

#include <QtGlobal>

namespace {

int atLeastZero(int value)
{
    return qMax(0, value);
}

// The design's content height for a desktop: the full height when the desktop is at least as wide
// as the design's shape, else the width's share.
int contentHeightFor(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // The two constants are reciprocals, so the branches meet at the limit. A 1920 x 1080 desktop
    // has ratio 1.78 and gets int(1920 * 0.54026353) = 1037.
    if (double(width) / double(height) >= 1.8509485)
        return height;
    return int(width * 0.54026353);
}

} // namespace

QSize SmallRoomMetrics::pageSize() const
{
    return {atLeastZero(boardWidth - 20), atLeastZero(boardHeight - 20)};
}

QSize SmallRoomMetrics::responderSize() const
{
    return {atLeastZero(boardWidth - 14), atLeastZero(boardHeight - 16)};
}

SmallRoomMetrics SmallRoomMetrics::compute(int deskWidth, int deskHeight)
{
    SmallRoomMetrics m;
    m.deskWidth = atLeastZero(deskWidth);
    m.deskHeight = atLeastZero(deskHeight);
    const int contentHeight = contentHeightFor(m.deskWidth, m.deskHeight);
    m.area = ContentArea::fit(m.deskWidth, m.deskHeight, contentHeight, DesignHeight);
    const ContentArea &a = m.area;
    const float sx = a.scaleX;
    const float sy = a.scaleY;

    // With a content height of 900 and sy 1 the board is 900 - 90 - 48 = 762 high and 1016 wide,
    // and a seat tile is (762 - 48) / 5 = 142 high and 189 wide.
    m.boardHeight = atLeastZero(a.height - int(58 * sy + 32) - int(48 * sy));
    m.boardWidth = int(m.boardHeight / 3.0 * 4.0);
    m.videoHeight = atLeastZero((m.boardHeight - 48) / 5);
    m.videoWidth = int(m.videoHeight / 3.0 * 4.0);
    m.rightWidth = atLeastZero(a.width - int(156 * sx) - m.videoWidth - m.boardWidth - 30);
    m.pkBarWidth = atLeastZero(m.rightWidth - 106);
    m.teacherHeight = int(m.rightWidth * 0.25 * 3.0);

    m.leftSpacing = int(9 * sy);
    m.clockRowTrailing = int(90 * sx);
    m.rightSpacing = int(15 * sy);
    m.rightTop = atLeastZero(int(58 * sy - 1));
    m.bodyMargin = int(78 * sx);
    m.bottomMargin = int(48 * sy);
    m.pkPictureSize = QSize(atLeastZero(m.rightWidth - 20),
                            atLeastZero(m.boardHeight - 2 * m.rightSpacing - m.rightWidth - m.teacherHeight));

    const bool narrow = m.deskWidth == NarrowDeskWidth;
    const int toolY = m.rightWidth - (narrow ? 40 : 56);
    m.penButton = QRect(26, toolY, 40, 40);
    m.undoButton = QRect(83, toolY, 40, 40);
    m.penIconSide = narrow ? 24 : 40;
    // Both variants keep the right edge 78 * sx from the desktop's edge; only the side changes.
    m.videoControlButton = narrow ? QRect(int(NarrowDeskWidth - 78 * sx - 30), 40, 30, 30)
                                  : QRect(int(m.deskWidth - 78 * sx - 40), 40, 40, 40);

    m.ownHome = QRect(0, 0, m.rightWidth, m.teacherHeight);
    const int seatX = int(a.width - 78 * sx - m.videoWidth);
    for (int i = 0; i < SeatCount; ++i) {
        // Truncated once per seat from the full sum, so rounding errors don't add up down the
        // column. With top 0, sy 1 and tiles 142 high, the seats start at 92, 247, 402 and so on.
        const int seatY = int((a.top + 34) + 58 * sy + i * (m.videoHeight + 13));
        m.studentHome[size_t(i)] = QRect(seatX, seatY, m.videoWidth, m.videoHeight);
    }
    return m;
}
