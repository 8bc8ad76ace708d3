#include "lobby/EyeShield.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtDebug>

EyeShield &EyeShield::instance()
{
    static EyeShield shield;
    return shield;
}

bool EyeShield::apply(QWidget *window, bool open)
{
    // Only a real X display has a gamma ramp; the offscreen and minimal platforms have none, and
    // a native handle of theirs means nothing to the X server.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    return instance().setOpen(window ? quintptr(window->winId()) : 0, open);
}

bool EyeShield::setOpen(quintptr window, bool open)
{
    GammaRamp ramp;
    bool ok = false;
    if (open) {
        if (!window)
            return false;
        // Kept from before the first change only: a second tint must not keep the tint.
        if (!m_changed && !ramp.readRamps(&m_kept)) {
            qWarning() << "Eye protection: the screen's ramps cannot be read; off will load the plain ramp";
            m_kept.clear();
        }
        ok = ramp.setEyeShieldRamp(window);
        if (ok)
            m_changed = true;
    } else if (m_changed) {
        ok = m_kept.isEmpty() ? ramp.restoreRamp(window) : ramp.setRamps(m_kept);
        if (ok) {
            m_changed = false;
            m_kept.clear();
        } else {
            qWarning() << "Eye protection: the screen's ramps could not be put back";
        }
    }
    ramp.unload();
    return ok;
}
