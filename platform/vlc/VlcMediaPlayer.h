#pragma once

#include "platform/vlc/Vlc.h"
#include "platform/vlc/VlcMedia.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <memory>
#include <vector>

class VlcInstance;
class VlcVideoFrames;
class VlcWidgetVideo;
struct libvlc_event_t;
struct libvlc_media_player_t;

// Plays one media at a time. libvlc reports on its own threads; the player copies each report
// and emits its signal on the main thread, never calling libvlc from a report.
class VlcMediaPlayer : public QObject
{
    Q_OBJECT

public:
    // The instance is the parent.
    explicit VlcMediaPlayer(VlcInstance *instance);
    // Stops playback (waiting for libvlc's threads) before it lets go.
    ~VlcMediaPlayer() override;

    libvlc_media_player_t *core() const { return m_player; }

    // Sets the media and starts playing it from the beginning.
    void open(VlcMedia *media);
    VlcMedia *currentMedia() const { return m_media; }
    void play();
    void pause();
    void resume();
    void stop();

    Vlc::State state() const;
    // Milliseconds; -1 when unknown.
    int time() const;
    int length() const;
    void setTime(int ms);

    // 0 to 200 (per cent). libvlc can drop a volume set before its audio output exists, so the
    // volume is set again each time playback starts.
    void setVolume(int volume);
    int volume() const { return m_volume; }

    // Pictures go to the widget through libvlc's memory output. Set before playback starts.
    void setVideoWidget(VlcWidgetVideo *widget);
    // The size of the decoded picture that libvlc reports (the memory buffers can be larger).
    QSize videoSize() const;

    // Whether the player plays on without sound because libvlc could open no audio output.
    bool isSilenced() const { return m_silenced; }

signals:
    void opening();
    void buffering(float percent);
    void playing();
    void paused();
    void stopped();
    void end();
    void error();
    void timeChanged(int ms);
    void lengthChanged(int ms);
    void stateChanged();
    void vout(int count);

private:
    static void libvlcEvent(const libvlc_event_t *event, void *data);
    void handleEvent(int type, qint64 value, float number);
    void applyVolume();
    // Sends the sound to libvlc's silent output: libvlc would otherwise try, and fail, to open an
    // audio output for every block of sound, and report each failure.
    void playWithoutSound();

    libvlc_media_player_t *m_player = nullptr;
    QPointer<VlcMedia> m_media;
    int m_volume = 100;
    bool m_silenced = false;
    bool m_soundTrackOff = false; // silenced without the silent output: each playback leaves it out
    // Held while libvlc may write into it.
    std::shared_ptr<VlcVideoFrames> m_frames;
    std::vector<std::shared_ptr<VlcVideoFrames>> m_retiredFrames;
};
