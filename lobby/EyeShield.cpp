#include "lobby/EyeShield.h"

#include "platform/system/GammaRamp.h"

#include <QGuiApplication>
#include <QWidget>

bool EyeShield::apply(QWidget *window, bool open)
{
    // Only a real X display has a gamma ramp; the offscreen and minimal platforms have none, and
    // a native handle of theirs means nothing to the X server.
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const quintptr handle = (window && onX11) ? quintptr(window->winId()) : 0;

    GammaRamp ramp;
    bool ok = false;
    if (open) {
        ok = ramp.setEyeShieldRamp(handle);
    } else if (onX11) {
        ok = ramp.restoreRamp(handle);
    }
    ramp.unload();
    return ok;
}
