#pragma once

#include <QColor>

class QWidget;

// The dim layers that the activity pop-ups paint behind their cards.
namespace PopupBackdrop {

// Black at alpha 127 over the whole widget, so the classroom page shows through, darkened.
// Pop-ups call it first in their paintEvent; their children paint above it.
QColor color();
void paint(QWidget *widget);

// The lighter rounded veil of the answer cards, the quick-answer overlay and the dice panel:
// the shade of two layers of black at alpha 40 over the whole widget, with corners of the given
// radius (0 gives square corners).
QColor veilColor();
void paintVeil(QWidget *widget, int radius);

} // namespace PopupBackdrop
