/*
 * Turns a desktop size and a room kind into the pixel geometry of a seat room. compute() works in
 * a fixed order: the design frame, the board height, the board width, seat area and side column
 * that follow from it, the seats, the clock row, the fitted gaps, and finally the window
 * rectangles built from all of these. Later steps read fields that earlier ones filled, so a step
 * moved up would read zeros. The const methods only read a finished result.
 */
#include "rooms/seats/SeatRoomMetrics.h"

#include "rooms/seats/SpacingFit.h"

#include <QPair>
#include <QString>
#include <QtGlobal>

namespace {

// The design frame's height for a desktop: the full height when the desktop is at least as wide as
// the design's shape (compared exactly, so the frame never ends up taller than the desktop), else
// the width's share.
int contentHeightFor(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Cross-multiplied in 64 bits, so the two shapes are compared without rounding and without
    // overflowing an int.
    if (qint64(width) * SeatRoomMetrics::DesignHeight >= qint64(height) * ContentArea::DesignWidth)
        return height;
    // With a design width of 1366, a 1280 x 1024 desktop gives 1280 * 728 / 1366 = 682.
    return int(qint64(width) * SeatRoomMetrics::DesignHeight / ContentArea::DesignWidth);
}

// Three quarters of the width, a 4:3 tile, truncated: a width of 254 gives 190.5, so 190.
int tileHeightFor(int sideWidth)
{
    return int(sideWidth * 0.25 * 3.0);
}

// The hint picture's height under a side column of that width (negative when the column is taller
// than the board).
int hintHeightFor(int boardHeight, int sideWidth, float sy)
{
    // The two gaps are subtracted unrounded here, while sideSpacing truncates each one. At sy 1.25
    // this takes off 25 pixels where the laid-out gaps use 24, so the column may end a little
    // above the board's bottom but not below it.
    return int(float(boardHeight - tileHeightFor(sideWidth) - sideWidth) - 2 * (10 * sy));
}

// The widest side column whose teacher tile, own panel and the two gaps between them and the hint
// fit the board's height.
int sideWidthFitting(int boardHeight, int spacing)
{
    const int room = boardHeight - 2 * spacing;
    if (room <= 0)
        return 0;
    // Tile and panel together need about 1.75 times the width. The estimate starts slightly high
    // because the tile height truncates, and the loop steps down to the first width that fits. For
    // a board of 600 and gaps of 10 the room is 580: start at 333 (249 + 333 = 582), then 332
    // (581), then 331 (248 + 331 = 579), which fits.
    int width = int(room / 1.75) + 2;
    while (width > 0 && tileHeightFor(width) + width > room)
        --width;
    return width;
}

// Sixteen-seat grid in whole pixels: tile sizes and gaps are truncated first and positions are
// multiples of those integers. An area 258 wide and 590 high gives scale 1, tiles of 61 x 94, a
// column gap of int(21.5) = 21 and a row gap of int(3.2) = 3, so the columns start at 16, 98 and
// 180.
void placeSixteenSeats(SeatRoomMetrics &m)
{
    const float s = float(m.seatAreaWidth / 258.0);
    m.seatScale = s;
    const int sw = int(s * 61);
    const int sh = int(s * 94);
    m.seatSize = QSize(sw, sh);
    m.seatColumnGap = int((m.seatAreaWidth - sw * 3 - 32) * 0.5);
    m.seatRowGap = int((m.seatAreaHeight - sh * 6 - 10) / 5.0);
    // Seats fill row by row, three to a row, so index 15 stands alone in row 5.
    for (int i = 0; i < SeatRoomMetrics::SeatCount; ++i) {
        const int r = i / SeatRoomMetrics::SeatColumns;
        const int c = i % SeatRoomMetrics::SeatColumns;
        const int x = int(c * (sw + m.seatColumnGap) + 16);
        // The first row starts 5 pixels down; the others are plain multiples of the row step,
        // without that offset.
        const int y = r == 0 ? 5 : int(r * (sh + m.seatRowGap));
        m.seatPlace[size_t(i)] = QPoint(x, y);
        // A home differs from the first place in two rows: row 0 sits 5 pixels lower and row 1
        // sits 10 pixels further left.
        m.seatHome[size_t(i)] = r == 0 ? QPoint(x, 10) : r == 1 ? QPoint(x - 10, y) : QPoint(x, y);
    }
}

// Same grid as the sixteen-seat room, but the steps stay fractional and only each final position
// is truncated, so rounding does not add up across columns and rows. Neighbouring gaps can
// therefore differ by a pixel, and seatColumnGap and seatRowGap must not be used to rebuild the
// positions.
void placeLargeClassSeats(SeatRoomMetrics &m)
{
    const float sW = m.seatAreaExactWidth;
    const float k = float(sW / 258.0);
    m.seatScale = k;
    // The seat tile truncates its own scaled size.
    m.seatSize = QSize(int(61 * k), int(94 * k));
    const float tw = k * 61;
    const float th = k * 94;
    const float columnStep = tw + (sW - 3 * tw - 32) * 0.5F;
    const float rowStep = th + (float(m.boardHeight) - 6 * th - 10) / 5;
    m.seatColumnGap = int(columnStep) - m.seatSize.width();
    m.seatRowGap = int(rowStep) - m.seatSize.height();
    for (int i = 0; i < SeatRoomMetrics::SeatCount; ++i) {
        const int r = i / SeatRoomMetrics::SeatColumns;
        const int c = i % SeatRoomMetrics::SeatColumns;
        const int x = int(columnStep * float(c) + 16);
        const int y = r == 0 ? 5 : int(rowStep * float(r));
        m.seatPlace[size_t(i)] = QPoint(x, y);
        m.seatHome[size_t(i)] = r == 0   ? QPoint(x, 10)
                                : r == 1 ? QPoint(int(columnStep * float(c) + 6), y)
                                         : QPoint(x, y);
    }
}

} // namespace

QSize SeatRoomMetrics::pageSize() const
{
    return {qMax(0, boardWidth - 20), qMax(0, boardHeight - 20)};
}

QSize SeatRoomMetrics::boardViewSize() const
{
    return {qMax(0, boardWidth - 20), qMax(0, boardHeight - 15)};
}

QSize SeatRoomMetrics::responderSize() const
{
    return {qMax(0, boardWidth - 24), qMax(0, boardHeight - 24)};
}

QSize SeatRoomMetrics::windowPageSize() const
{
    // The width needs no clamp because compute() already stores deskWidth as at least 0.
    return {deskWidth, qMax(0, deskHeight - TitleBarHeight)};
}

QRect SeatRoomMetrics::seatRect(int index) const
{
    // An index outside 0 to 15 gives an empty rectangle instead of reading past the array.
    if (index < 0 || index >= SeatCount)
        return {};
    return QRect(seatArea.topLeft() + seatPlace[size_t(index)], seatSize);
}

QVector<QPair<QString, QRect>> SeatRoomMetrics::controls() const
{
    // The own tile and the three buttons are stored relative to the own panel, so they are shifted
    // by its corner to match the window coordinates of the rest.
    const QPoint panel = ownPanel.topLeft();
    QVector<QPair<QString, QRect>> list{{QStringLiteral("title bar"), titleBar},
                                        {QStringLiteral("clock"), clock},
                                        {QStringLiteral("reward strip"), strip},
                                        {QStringLiteral("board"), boardStack},
                                        {QStringLiteral("teacher tile"), teacherTile},
                                        {QStringLiteral("own panel"), ownPanel},
                                        {QStringLiteral("own tile"), ownTile.translated(panel)},
                                        {QStringLiteral("hand-up button"), handUpButton.translated(panel)},
                                        {QStringLiteral("pen button"), penButton.translated(panel)},
                                        {QStringLiteral("undo button"), undoButton.translated(panel)},
                                        {QStringLiteral("seat area"), seatArea},
                                        {QStringLiteral("out-test button"), outTestButton},
                                        {QStringLiteral("audio button"), audioButton},
                                        {QStringLiteral("notice"), notice}};
    // The score badge and the hint are listed only when they exist, so callers should look entries
    // up by name and not by position.
    if (room == Room::LargeClass)
        list.append({QStringLiteral("score badge"), scoreBadge});
    if (hintHeight > 0)
        list.append({QStringLiteral("hint"), hint});
    for (int i = 0; i < SeatCount; ++i)
        list.append({QStringLiteral("seat %1").arg(i), seatRect(i)});
    return list;
}

// Negative desktop sizes count as 0. The results depend on the arguments alone, so equal input
// gives equal geometry.
SeatRoomMetrics SeatRoomMetrics::compute(Room room, int deskWidth, int deskHeight)
{
    SeatRoomMetrics m;
    m.room = room;
    m.deskWidth = qMax(0, deskWidth);
    m.deskHeight = qMax(0, deskHeight);
    const int W = m.deskWidth;
    const int H = m.deskHeight;
    m.area = ContentArea::fit(W, H, contentHeightFor(W, H), DesignHeight);
    const float sx = m.area.scaleX;
    const float sy = m.area.scaleY;
    const bool large = room == Room::LargeClass;

    // Board, seat area and side column.
    m.boardHeight = qMax(0, m.area.height - int(48 * sy) - int(58 * sy + 32));
    m.boardWidth = int(m.boardHeight / 3.0 * 4.0);
    m.seatAreaHeight = m.boardHeight;
    const int sideGaps = int(32 * sx) + int(36 * sx);
    if (large) {
        m.seatAreaExactWidth = float(m.boardHeight) * 0.4372881F;
        m.seatAreaWidth = int(m.seatAreaExactWidth);
        // The exact seat width is subtracted before truncating. With 700 pixels left and a seat
        // area of 300.6 the side column gets 399, not the 400 that the truncated 300 would give.
        m.uncappedSideWidth = int(float(m.area.width - sideGaps - m.boardWidth) - m.seatAreaExactWidth);
    } else {
        m.seatAreaWidth = int(float(m.boardHeight) * 0.43728814F);
        m.seatAreaExactWidth = float(m.seatAreaWidth);
        // With a 1366-pixel frame, scale 1 and a board of 786 x 590, this leaves 1366 - 68 - 786 -
        // 258 = 254.
        m.uncappedSideWidth = m.area.width - sideGaps - m.boardWidth - m.seatAreaWidth;
    }
    m.uncappedSideWidth = qMax(0, m.uncappedSideWidth);
    m.sideSpacing = int(10 * sy);
    m.sideWidth = m.uncappedSideWidth;
    // A desktop of exactly 2:1 is not capped. The cap can only narrow the column, and sideCapped
    // is set only when it did.
    if (qint64(W) > 2 * qint64(H)) {
        const int fitting = sideWidthFitting(m.boardHeight, m.sideSpacing);
        if (fitting < m.sideWidth) {
            m.sideWidth = fitting;
            m.sideCapped = true;
        }
    }
    m.tileHeight = tileHeightFor(m.sideWidth);
    // Uses the capped width, so this has to follow the cap. A column with no room left for the
    // picture gives 0, which also keeps the hint out of controls().
    m.hintHeight = qMax(0, hintHeightFor(m.boardHeight, m.sideWidth, sy));

    if (large)
        placeLargeClassSeats(m);
    else
        placeSixteenSeats(m);

    // The clock row: clock, fixed gap, reward strip (and the large class's score badge).
    const QSize clockSize(int(90 * sx), int(34 * sy));
    const QSize stripSize(int(270 * sx), int(40 * sy));
    m.clockRadius = int(17 * sy);
    m.stripRadius = int(20 * sy);
    int clockRowWidth = clockSize.width() + ClockToStrip + stripSize.width();
    int clockRowHeight = qMax(clockSize.height(), stripSize.height());
    if (large) {
        clockRowWidth += StripToScoreBadge + ScoreBadgeWidth;
        clockRowHeight = qMax(clockRowHeight, ScoreBadgeHeight);
    }
    // The clock row can be wider than the board on small desktops; the side column then starts
    // after the wider of the two.
    const int boardColumnWidth = qMax(m.boardWidth, clockRowWidth);

    // Across: the gaps share what the board column, side column and seat area leave.
    const QVector<int> across =
        SpacingFit::fit({int(18 * sx), int(20 * sx), int(70 * sx), int(10 * sx), int(18 * sx)},
                        W - boardColumnWidth - m.sideWidth - m.seatAreaWidth, SpacingFit::Surplus::BothEnds);
    m.leftMargin = across[0];
    m.boardToSide = across[1] + across[2];
    m.sideToSeats = across[3];
    m.rightMargin = across[4];

    // Down: the side column and the seat area start level with the board (the sixteen-seat room's
    // one pixel higher); what the side column reaches below the board lengthens the content row.
    const int askedAbove = int(9 * sy);
    const int askedSideTop = large ? int(58 * sy) : int(58 * sy - 1);
    // How far the side column starts above the board at the asked gaps: at scale 1 it is 18 + 40 -
    // 58 = 0 in the large class and 1 in the sixteen-seat room.
    const int sideAbove = askedAbove * 2 + clockRowHeight - askedSideTop;
    const int sideColumnHeight = m.tileHeight + m.sideSpacing + m.sideWidth + m.sideSpacing + m.hintHeight;
    const int belowBoard = qMax(0, qMax(sideColumnHeight, m.seatAreaHeight) - sideAbove - m.boardHeight);
    const QVector<int> down = SpacingFit::fit(
        {m.area.top, askedAbove, askedAbove, int(5 * sy), int(48 * sy)},
        H - TitleBarHeight - clockRowHeight - m.boardHeight - belowBoard, SpacingFit::Surplus::LastEnd);
    m.topGap = down[0];
    m.aboveClock = down[1];
    m.belowClock = down[2];
    m.belowRow = down[3];
    m.bottomMargin = down[4];
    const int boardTop = m.aboveClock + clockRowHeight + m.belowClock;
    // Recomputed from the fitted gaps, so the side column keeps its offset to the board even when
    // the clock row's gaps shrink.
    m.sideTop = qMax(0, boardTop - sideAbove);

    // Homes.
    m.titleBar = QRect(0, 0, W, TitleBarHeight);
    const int rowY = TitleBarHeight + m.topGap;
    const int columnX = m.leftMargin;
    const int clockY = rowY + m.aboveClock;
    m.clock = QRect(QPoint(columnX, clockY), clockSize);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 here and below before a
    // gap is added.
    m.strip = QRect(QPoint(m.clock.right() + 1 + ClockToStrip, clockY), stripSize);
    if (large)
        m.scoreBadge =
            QRect(m.strip.right() + 1 + StripToScoreBadge, clockY, ScoreBadgeWidth, ScoreBadgeHeight);
    m.boardStack = QRect(columnX, rowY + boardTop, m.boardWidth, m.boardHeight);
    const int sideX = columnX + boardColumnWidth + m.boardToSide;
    const int sideY = rowY + m.sideTop;
    m.teacherTile = QRect(sideX, sideY, m.sideWidth, m.tileHeight);
    m.ownPanel = QRect(sideX, m.teacherTile.bottom() + 1 + m.sideSpacing, m.sideWidth, m.sideWidth);
    m.hint = QRect(sideX, m.ownPanel.bottom() + 1 + m.sideSpacing, m.sideWidth, m.hintHeight);
    m.seatArea = QRect(sideX + m.sideWidth + m.sideToSeats, sideY, m.seatAreaWidth, m.seatAreaHeight);

    // The own panel's buttons: small on a 960-pixel desktop, and wherever the large ones would not
    // fit the panel.
    m.smallButtons = W == NarrowDeskWidth || 123 + 40 > m.sideWidth;
    const int button = m.smallButtons ? 24 : 40;
    const int buttonY = m.sideWidth - (m.smallButtons ? 40 : 50);
    m.buttonIconSide = button;
    m.ownTile = QRect(0, 0, m.sideWidth, m.tileHeight);
    m.handUpButton = QRect(26, buttonY, button, button);
    m.penButton = QRect(73, buttonY, button, button);
    m.undoButton = QRect(123, buttonY, button, button);

    const int buttonsTop = int(8 * sy + 32);
    // Ends 10 pixels left of the large audio button, or 20 pixels left of the small one.
    m.outTestButton = QRect(int(W - 18 * sx - 40 - 50), buttonsTop, 40, 40);
    m.audioButton = m.smallButtons ? QRect(int(W - 18 * sx - 30), buttonsTop, 30, 30)
                                   : QRect(int(W - 18 * sx - 40), buttonsTop, 40, 40);
    // Centred on the whole desktop at a fixed, unscaled size.
    m.notice = QRect((W - 384) / 2, (H - 53) / 2, 384, 53);
    return m;
}
