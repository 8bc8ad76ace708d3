#pragma once

#include <QPointer>

// Closes a pop-up, transient label or overlay of a class and forgets it. It goes from the event
// loop: it may be the sender of the signal being handled.
template <typename T> void discard(QPointer<T> &popup)
{
    T *widget = popup;
    popup = nullptr;
    if (!widget)
        return;
    widget->close();
    widget->deleteLater();
}
