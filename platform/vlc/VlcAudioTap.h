#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstdint>

class VlcMediaPlayer;

// Takes a player's decoded sound instead of a sound card (16-bit stereo at 44.1 kHz) and keeps
// what reached it: the number of sample frames and the volume and mute that libvlc's mixer set.
// Made before playback starts; it must outlive the player's playback (destroy the player first or
// stop it).
class VlcAudioTap
{
public:
    explicit VlcAudioTap(VlcMediaPlayer *player);

    qint64 sampleFrames() const { return m_frames; }
    // -1 until libvlc sets a volume; 1.0 is 100 %.
    float volume() const { return m_volume; }
    bool muted() const { return m_muted; }

private:
    static void play(void *data, const void *samples, unsigned count, int64_t pts);
    static void setVolume(void *data, float volume, bool mute);

    std::atomic<qint64> m_frames{0};
    std::atomic<float> m_volume{-1.0f};
    std::atomic<bool> m_muted{false};
};
