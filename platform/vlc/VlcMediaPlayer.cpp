/*
 * Drives one libvlc media player and turns its events into Qt signals. Commands go straight to
 * libvlc, while events enter through libvlcEvent(), which copies their values and queues
 * handleEvent() on this object's own thread, where calling libvlc back is allowed. The volume and
 * the choice to leave out the sound track are kept in members and applied again on playback
 * events. When construction fails, m_player stays null and the calls that need libvlc are skipped.
 */
#include "platform/vlc/VlcMediaPlayer.h"

#include "platform/vlc/VlcInstance.h"
#include "platform/vlc/VlcMedia.h"
#include "platform/vlc/VlcVideoFrames.h"
#include "platform/vlc/VlcWidgetVideo.h"

#include <vlc/vlc.h>

#include <QtDebug>

namespace {

// Shared by the constructor and the destructor, so that exactly what was attached is detached. A
// new event needs an entry here and a case in handleEvent(), and one in libvlcEvent() too if it
// carries a value.
const libvlc_event_e kEvents[] = {
    libvlc_MediaPlayerOpening,          libvlc_MediaPlayerBuffering,
    libvlc_MediaPlayerPlaying,          libvlc_MediaPlayerPaused,
    libvlc_MediaPlayerStopped,          libvlc_MediaPlayerEndReached,
    libvlc_MediaPlayerEncounteredError, libvlc_MediaPlayerTimeChanged,
    libvlc_MediaPlayerLengthChanged,    libvlc_MediaPlayerVout,
};

} // namespace

VlcMediaPlayer::VlcMediaPlayer(VlcInstance *instance) : QObject(instance)
{
    if (!instance || !instance->core()) {
        qWarning() << "VlcMediaPlayer: no libvlc instance; nothing will play";
        return;
    }
    m_player = libvlc_media_player_new(instance->core());
    if (!m_player) {
        qWarning() << "VlcMediaPlayer: libvlc made no media player";
        return;
    }
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player);
    for (libvlc_event_e type : kEvents)
        libvlc_event_attach(events, type, &VlcMediaPlayer::libvlcEvent, this);
    // An instance that found no sound device before this player started never finds one later.
    connect(instance, &VlcInstance::noAudioOutput, this, &VlcMediaPlayer::playWithoutSound);
    // Checked after connecting: a failure that falls between the two steps is then still noticed,
    // and if both paths report it, playWithoutSound() ignores the second call.
    if (instance->audioOutputFailed())
        playWithoutSound();
}

VlcMediaPlayer::~VlcMediaPlayer()
{
    if (!m_player)
        return;
    // Detaching waits for a report that is running; after it none can reach this object.
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player);
    for (libvlc_event_e type : kEvents)
        libvlc_event_detach(events, type, &VlcMediaPlayer::libvlcEvent, this);
    libvlc_media_player_stop(m_player);
    libvlc_media_player_release(m_player);
    m_player = nullptr;
    // The video callbacks were given raw pointers to these stores, so they are let go only once
    // the player has stopped and been released.
    m_frames.reset();
    m_retiredFrames.clear();
}

void VlcMediaPlayer::libvlcEvent(const libvlc_event_t *event, void *data)
{
    auto *self = static_cast<VlcMediaPlayer *>(data);
    const int type = event->type;
    qint64 value = 0;
    float number = 0;
    // Only the union member that belongs to the event's type may be read; for the other types both
    // values stay 0.
    switch (type) {
    case libvlc_MediaPlayerTimeChanged:
        value = event->u.media_player_time_changed.new_time;
        break;
    case libvlc_MediaPlayerLengthChanged:
        value = event->u.media_player_length_changed.new_length;
        break;
    case libvlc_MediaPlayerVout:
        value = event->u.media_player_vout.new_count;
        break;
    case libvlc_MediaPlayerBuffering:
        number = event->u.media_player_buffering.new_cache;
        break;
    default:
        break;
    }
    // The event is not valid after this callback returns, so the lambda captures plain values.
    // With self as the context object, Qt discards a call still queued when the player is
    // destroyed.
    QMetaObject::invokeMethod(
        self, [self, type, value, number] { self->handleEvent(type, value, number); }, Qt::QueuedConnection);
}

void VlcMediaPlayer::handleEvent(int type, qint64 value, float number)
{
    switch (type) {
    case libvlc_MediaPlayerOpening:
        emit opening();
        emit stateChanged();
        break;
    case libvlc_MediaPlayerBuffering:
        emit buffering(number);
        break;
    case libvlc_MediaPlayerPlaying:
        // Track -1 means no sound track; the choice made in playWithoutSound() is repeated here
        // for each new playback.
        if (m_soundTrackOff)
            libvlc_audio_set_track(m_player, -1);
        applyVolume();
        emit playing();
        emit stateChanged();
        break;
    case libvlc_MediaPlayerPaused:
        emit paused();
        emit stateChanged();
        break;
    case libvlc_MediaPlayerStopped:
        emit stopped();
        emit stateChanged();
        break;
    case libvlc_MediaPlayerEndReached:
        emit end();
        emit stateChanged();
        break;
    case libvlc_MediaPlayerEncounteredError:
        emit error();
        emit stateChanged();
        break;
    case libvlc_MediaPlayerTimeChanged:
        emit timeChanged(int(value));
        break;
    case libvlc_MediaPlayerLengthChanged:
        emit lengthChanged(int(value));
        break;
    case libvlc_MediaPlayerVout:
        // A new video output takes the volume from the player's settings again.
        applyVolume();
        emit vout(int(value));
        break;
    default:
        break;
    }
}

void VlcMediaPlayer::open(VlcMedia *media)
{
    // Checked before anything changes: a media that libvlc refused leaves the current one playing.
    if (!m_player || !media || !media->core()) {
        qWarning() << "VlcMediaPlayer: nothing to open";
        return;
    }
    // Not owned: the QPointer turns null if the media is deleted elsewhere, and currentMedia()
    // then returns null.
    m_media = media;
    libvlc_media_player_set_media(m_player, media->core());
    play();
}

void VlcMediaPlayer::play()
{
    // This catches only a failure to start; trouble met later, such as a stream that can't be
    // opened, arrives as the error event.
    if (m_player && libvlc_media_player_play(m_player) != 0)
        qWarning() << "VlcMediaPlayer: playback did not start";
}

void VlcMediaPlayer::pause()
{
    // Pause is set, not toggled, so a second call can't resume playback. A stream that can't be
    // paused simply plays on.
    if (m_player && libvlc_media_player_can_pause(m_player))
        libvlc_media_player_set_pause(m_player, 1);
}

void VlcMediaPlayer::resume()
{
    if (m_player)
        libvlc_media_player_set_pause(m_player, 0);
}

void VlcMediaPlayer::stop()
{
    if (m_player)
        libvlc_media_player_stop(m_player);
}

Vlc::State VlcMediaPlayer::state() const
{
    if (!m_player)
        return Vlc::Idle;
    // Read from libvlc at the moment of the call, so the state can be ahead of signals still
    // waiting in the event queue. The return after the switch covers a value outside the listed
    // ones.
    switch (libvlc_media_player_get_state(m_player)) {
    case libvlc_NothingSpecial:
        return Vlc::Idle;
    case libvlc_Opening:
        return Vlc::Opening;
    case libvlc_Buffering:
        return Vlc::Buffering;
    case libvlc_Playing:
        return Vlc::Playing;
    case libvlc_Paused:
        return Vlc::Paused;
    case libvlc_Stopped:
        return Vlc::Stopped;
    case libvlc_Ended:
        return Vlc::Ended;
    case libvlc_Error:
        return Vlc::Error;
    }
    return Vlc::Idle;
}

int VlcMediaPlayer::time() const
{
    return m_player ? int(libvlc_media_player_get_time(m_player)) : -1;
}

int VlcMediaPlayer::length() const
{
    return m_player ? int(libvlc_media_player_get_length(m_player)) : -1;
}

void VlcMediaPlayer::setTime(int ms)
{
    // A position given while the media can't be sought in is dropped, not kept for later.
    if (m_player && libvlc_media_player_is_seekable(m_player))
        libvlc_media_player_set_time(m_player, ms);
}

void VlcMediaPlayer::setVolume(int volume)
{
    // The bounded value is stored even without a player: 250 becomes 200 and -5 becomes 0. Later
    // playback events apply it again.
    m_volume = qBound(0, volume, 200);
    applyVolume();
}

void VlcMediaPlayer::applyVolume()
{
    if (m_player)
        libvlc_audio_set_volume(m_player, m_volume);
}

void VlcMediaPlayer::playWithoutSound()
{
    // Both the constructor and the signal can lead here; the flag lets the switch and its warning
    // happen once.
    if (!m_player || m_silenced)
        return;
    m_silenced = true;
    // The silent output takes the sound from the next block on, during this playback and every
    // later one of this player.
    if (libvlc_audio_output_set(m_player, "adummy") == 0) {
        qWarning() << "VlcMediaPlayer: no sound device could be opened; playing on without sound";
        return;
    }
    // Without libvlc's silent output, the sound track itself is left out.
    m_soundTrackOff = true;
    // Acts on the playback in progress; m_soundTrackOff carries the choice over to the following
    // ones.
    libvlc_audio_set_track(m_player, -1);
    qWarning() << "VlcMediaPlayer: no sound device could be opened; playing on without the sound track";
}

void VlcMediaPlayer::setVideoWidget(VlcWidgetVideo *widget)
{
    if (!m_player || !widget)
        return;
    // A picture store that libvlc may still be writing stays alive until the player goes.
    if (m_frames)
        m_retiredFrames.push_back(m_frames);
    // Shared with the widget, so the store outlives a widget that is deleted while libvlc is still
    // drawing.
    m_frames = widget->frames();
    // libvlc keeps the raw pointer and hands it to each callback, the format callbacks included;
    // it doesn't keep the store alive, which m_frames has to do.
    libvlc_video_set_callbacks(m_player, &VlcVideoFrames::lock, &VlcVideoFrames::unlock,
                               &VlcVideoFrames::display, m_frames.get());
    libvlc_video_set_format_callbacks(m_player, &VlcVideoFrames::setup, &VlcVideoFrames::cleanup);
}

QSize VlcMediaPlayer::videoSize() const
{
    unsigned width = 0;
    unsigned height = 0;
    // Stream 0 is the first video. The call fails while no video size is known, as with sound
    // alone, and the caller gets an empty size; given as the shape, that makes
    // VlcVideoFrames::paint() use the buffer's size.
    if (!m_player || libvlc_video_get_size(m_player, 0, &width, &height) != 0)
        return QSize();
    return QSize(int(width), int(height));
}
