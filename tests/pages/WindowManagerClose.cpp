#include "WindowManagerClose.h"

#include <QGuiApplication>
#include <QWidget>

// After Qt's headers: Xlib's macros (None, Bool, Status...) would clash with their names.
#include <X11/Xlib.h>

bool closeAsWindowManager(QWidget *window)
{
    if (!window || !window->isWindow() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window target = Window(window->winId());
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = target;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, target, False, NoEventMask, &message) != 0;
    // Closing the connection sends what it holds.
    XCloseDisplay(display);
    return sent;
}
