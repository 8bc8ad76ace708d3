/*
 * Raises an overlay above the board's other children, reparenting it only when needed, because
 * setParent hides a widget.
 */
#include "rooms/OverlayPlace.h"

#include "board/BoardView.h"

bool OverlayPlace::layOver(QWidget *overlay, BoardView *board)
{
    if (!overlay || !board)
        return false;
    if (overlay->parentWidget() != board)
        overlay->setParent(board);
    overlay->raise();
    return true;
}
