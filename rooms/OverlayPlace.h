#pragma once

class BoardView;
class QWidget;

// Where the classroom features lay their overlays.
class OverlayPlace
{
public:
    // Lays an overlay over the board shown (on top of what lies there). False when the room has no
    // board: the overlay then stays where it is.
    static bool layOver(QWidget *overlay, BoardView *board);
};
