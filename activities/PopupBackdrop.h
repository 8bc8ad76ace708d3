#pragma once

class QWidget;

// The dim layer behind the activity pop-ups' cards: black at alpha 127 over the whole widget,
// so the classroom page shows through, darkened. Pop-ups call it first in their paintEvent;
// their children paint above it.
namespace PopupBackdrop {
void paint(QWidget *widget);
}
