/*
 * Turns window and content sizes into a vertically centred area with separate horizontal and
 * vertical scales.
 */
#include "rooms/ContentArea.h"

#include <QtGlobal>

ContentArea ContentArea::fit(int deskWidth, int deskHeight, int contentHeight, int designHeight)
{
    ContentArea area;
    area.width = qMax(0, deskWidth);
    area.height = qMax(0, contentHeight);
    // Content taller than the window starts at 0, not above it.
    area.top = qMax(0, (qMax(0, deskHeight) - area.height) / 2);
    area.scaleX = float(area.width / double(DesignWidth));
    area.scaleY = designHeight > 0 ? float(area.height / double(designHeight)) : 0.0F;
    return area;
}
