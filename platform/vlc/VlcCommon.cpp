#include "platform/vlc/VlcCommon.h"

QStringList VlcCommon::args()
{
    QStringList list{QStringLiteral("--intf=dummy"),       QStringLiteral("--no-stats"),
                     QStringLiteral("--no-osd"),           QStringLiteral("--no-video-title-show"),
                     QStringLiteral("--drop-late-frames"), QStringLiteral("--no-xlib")};
    list += qEnvironmentVariable("VLC_ARGS").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}
