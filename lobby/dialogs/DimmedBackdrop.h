#pragma once

#include <QColor>

class QWidget;

// The paint body that the pop-up dialogs share: a faint dark wash over the whole widget.
class DimmedBackdrop
{
public:
    static QColor color() { return QColor(30, 30, 46, 50); }

    // Call from the dialog's own paintEvent.
    static void paint(QWidget *widget);
};
