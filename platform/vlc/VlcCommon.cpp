/*
 * Builds the libvlc argument list anew on each call, the fixed options first, then the extras.
 */
#include "platform/vlc/VlcCommon.h"

namespace {
QStringList &extraArgs()
{
    static QStringList args;
    return args;
}
} // namespace

QStringList VlcCommon::args()
{
    QStringList list{QStringLiteral("--intf=dummy"),       QStringLiteral("--no-stats"),
                     QStringLiteral("--no-osd"),           QStringLiteral("--no-video-title-show"),
                     QStringLiteral("--drop-late-frames"), QStringLiteral("--no-xlib")};
    list += extraArgs();
    return list;
}

void VlcCommon::setExtraArgs(const QStringList &args)
{
    // Replaces the earlier extras; lists already returned by args() do not change.
    extraArgs() = args;
}
