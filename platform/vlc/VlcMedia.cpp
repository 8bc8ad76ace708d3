#include "platform/vlc/VlcMedia.h"

#include "platform/vlc/VlcInstance.h"

#include <vlc/vlc.h>

#include <QtDebug>

VlcMedia::VlcMedia(const QString &location, bool localFile, VlcInstance *instance)
    : QObject(instance), m_location(location)
{
    if (!instance || !instance->core()) {
        qWarning() << "VlcMedia: no libvlc instance for" << location;
        return;
    }
    m_media = localFile ? libvlc_media_new_path(instance->core(), location.toUtf8().constData())
                        : libvlc_media_new_location(instance->core(), location.toUtf8().constData());
    if (!m_media)
        qWarning() << "VlcMedia: libvlc refused" << location;
}

VlcMedia::~VlcMedia()
{
    if (m_media)
        libvlc_media_release(m_media);
}
