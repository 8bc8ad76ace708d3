/*
 * Fills a widget's whole rectangle with one shared translucent colour; null is ignored.
 */
#include "lobby/dialogs/DimmedBackdrop.h"

#include <QPainter>
#include <QWidget>

void DimmedBackdrop::paint(QWidget *widget)
{
    if (!widget)
        return;
    QPainter painter;
    painter.begin(widget);
    painter.fillRect(widget->rect(), color());
    painter.end();
}
