#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSize>

// The classroom windows' board on this desktop, worked out from the layouts' own figures (not from
// the windows' code), for the expected places of what lies over the board.
namespace DesignBoard {

inline QSize desk()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1366, 738);
}

// The small window: content height H when the desktop is at least 1366 : 738 wide, else
// trunc(W * 0.54026353); BH = content height - trunc(58 sy + 32) - trunc(48 sy); BW =
// trunc(BH / 3 * 4). Its whiteboard and courseware pages are 20 pixels smaller each way.
inline QSize smallRoom()
{
    const int w = desk().width();
    const int h = desk().height();
    const int contentHeight = double(w) / h >= 1.8509485 ? h : int(w * 0.54026353);
    const float sy = float(contentHeight / 738.0);
    const int boardHeight = contentHeight - int(58 * sy + 32) - int(48 * sy);
    return QSize(int(boardHeight / 3.0 * 4.0), boardHeight);
}

// The sixteen-seat window: content height H when the desktop is at least 1366 : 728 wide, else
// W * 728 / 1366; boardH = content height - trunc(48 sy) - trunc(58 sy + 32); boardW =
// trunc(boardH / 3 * 4). Its board area (the pages) is 20 pixels smaller each way, its whiteboard
// 20 narrower and 15 lower.
inline QSize sixteenSeatRoom()
{
    const int w = desk().width();
    const int h = desk().height();
    const int contentHeight = double(w) / h >= 1.876374 ? h : w * 728 / 1366;
    const float sy = contentHeight / 728.0F;
    const int boardHeight = contentHeight - int(48 * sy) - int(58 * sy + 32);
    return QSize(int(boardHeight / 3.0 * 4.0), boardHeight);
}

// A 760 x 568 table centred in a frame of that size.
inline QRect centredTable(const QSize &frame)
{
    return QRect((frame.width() - 760) / 2, (frame.height() - 568) / 2, 760, 568);
}

} // namespace DesignBoard
