#pragma once

class QWidget;

// The lobby's eye-protection switch: tints the screen of the given window warm, or puts the plain
// ramp back. Each call loads the gamma layer, uses it and unloads it again.
class EyeShield
{
public:
    // open: the warm ramp on the window's screen (false without a window); closed: the plain ramp
    // (on the default screen when there is no window). False when the display refused or the
    // X libraries are missing; the caller goes on either way.
    static bool apply(QWidget *window, bool open);
};
