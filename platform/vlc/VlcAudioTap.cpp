/*
 * Registers static callbacks that receive this object as their data pointer and store what they
 * are told in atomics, which other threads can read without a lock.
 */
#include "platform/vlc/VlcAudioTap.h"

#include "platform/vlc/VlcMediaPlayer.h"

#include <vlc/vlc.h>

VlcAudioTap::VlcAudioTap(VlcMediaPlayer *player)
{
    if (!player || !player->core())
        return;
    libvlc_audio_set_callbacks(player->core(), &VlcAudioTap::play, nullptr, nullptr, nullptr, nullptr, this);
    libvlc_audio_set_volume_callback(player->core(), &VlcAudioTap::setVolume);
    libvlc_audio_set_format(player->core(), "S16N", 44100, 2);
}

void VlcAudioTap::play(void *data, const void *samples, unsigned count, int64_t pts)
{
    Q_UNUSED(samples);
    Q_UNUSED(pts);
    // count is per channel: one second adds 44100, not 88200.
    static_cast<VlcAudioTap *>(data)->m_frames += count;
}

void VlcAudioTap::setVolume(void *data, float volume, bool mute)
{
    auto *self = static_cast<VlcAudioTap *>(data);
    self->m_volume = volume;
    self->m_muted = mute;
}
