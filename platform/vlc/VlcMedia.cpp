/*
 * Wraps one libvlc media handle, created in the constructor and released in the destructor. If
 * creation fails, the handle stays null, and callers have to check core() before using it.
 */
#include "platform/vlc/VlcMedia.h"

#include "platform/system/LogText.h"
#include "platform/vlc/VlcInstance.h"

#include <vlc/vlc.h>

#include <QtDebug>

VlcMedia::VlcMedia(const QString &location, bool localFile, VlcInstance *instance)
    : QObject(instance), m_location(location)
{
    if (!instance || !instance->core()) {
        qWarning().noquote() << "VlcMedia: no libvlc instance for" << LogText::of(location);
        return;
    }
    // The temporary from toUtf8() lives until the whole call has returned.
    m_media = localFile ? libvlc_media_new_path(instance->core(), location.toUtf8().constData())
                        : libvlc_media_new_location(instance->core(), location.toUtf8().constData());
    if (!m_media)
        qWarning().noquote() << "VlcMedia: libvlc refused" << LogText::of(location);
}

VlcMedia::~VlcMedia()
{
    if (m_media)
        libvlc_media_release(m_media);
}
