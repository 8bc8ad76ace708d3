#include "activities/PopupBackdrop.h"

#include <QPainter>
#include <QWidget>

namespace PopupBackdrop {

QColor color()
{
    return QColor(0, 0, 0, 127);
}

void paint(QWidget *widget)
{
    QPainter painter(widget);
    painter.fillRect(widget->rect(), color());
}

QColor veilColor()
{
    // Two layers of alpha a leave (1 - a)^2 of the page: one layer of 1 - (1 - a)^2 shows the
    // same shade in a single pass.
    constexpr int layer = 40;
    constexpr int kept = (255 - layer) * (255 - layer);
    return QColor(0, 0, 0, (255 * 255 - kept + 127) / 255);
}

void paintVeil(QWidget *widget, int radius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(veilColor());
    if (radius > 0)
        painter.drawRoundedRect(widget->rect(), radius, radius, Qt::AbsoluteSize);
    else
        painter.drawRect(widget->rect());
}

} // namespace PopupBackdrop
