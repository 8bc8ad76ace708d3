#pragma once

#include "platform/system/GammaRamp.h"

#include <QVector>
#include <QtGlobal>

class QWidget;

// The lobby's eye-protection switch: tints the screen warm, and puts back the ramps that were in
// force before the first tint (the user's own calibration or night light), read just before it.
// A program that never tinted the screen writes nothing to it. Each call loads the gamma layer,
// uses it and unloads it again; what is kept between calls is the ramps read before the tint.
class EyeShield
{
public:
    // The process-wide switch that the lobby uses.
    static EyeShield &instance();
    // open: the warm ramp on the window's screen (false without a window or off X11); closed: the
    // kept ramps back (false when nothing was changed). The caller goes on either way.
    static bool apply(QWidget *window, bool open);

    // The same on a native window handle of the X display named by DISPLAY.
    bool setOpen(quintptr window, bool open);
    // The tint is on the screen (or could not be taken off yet).
    bool hasChangedRamp() const { return m_changed; }

private:
    QVector<GammaRampTable> m_kept;
    bool m_changed = false;
};
