#pragma once

#include <QStringList>

// What every libvlc instance of the program starts with.
class VlcCommon
{
public:
    // No interface, no on-screen display or title, late frames dropped; then the extra arguments.
    static QStringList args();
    // Arguments that every later instance adds, as "--aout=dummy" where there is no sound card.
    // Tests set them; the program adds none.
    static void setExtraArgs(const QStringList &args);
};
