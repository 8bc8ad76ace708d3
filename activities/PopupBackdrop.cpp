#include "activities/PopupBackdrop.h"

#include <QPainter>
#include <QWidget>

namespace PopupBackdrop {

void paint(QWidget *widget)
{
    QPainter painter(widget);
    painter.fillRect(widget->rect(), QColor(0, 0, 0, 127));
}

} // namespace PopupBackdrop
