#pragma once

class QWidget;

// Asks the top-level window to close as a window manager does when the user closes it from its
// frame or task bar: the X protocol's WM_DELETE_WINDOW message, sent to the window through a
// connection of its own to the X server. False when the window has no X window or no message
// went out; what the window does with it comes later, from the program's own event loop.
bool closeAsWindowManager(QWidget *window);
