#pragma once

#include <QStringList>

// What every libvlc instance of the program starts with.
class VlcCommon
{
public:
    // No interface, no on-screen display or title, late frames dropped. The environment variable
    // "VLC_ARGS" adds arguments of its own (separated by spaces), as "--aout=dummy" where there is
    // no sound card.
    static QStringList args();
};
