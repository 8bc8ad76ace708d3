#pragma once

#include "platform/rtc/IExternalVideoRenderFactory.h"
#include "platform/rtc/IRtcEngine.h"
#include "platform/rtc/IRtcEngineEventHandler.h"
#include "platform/rtc/SimDevice.h"
#include "platform/rtc/SimVideoSourcePlan.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>

class QObject;
class QThread;
class QTimer;

namespace agora {
namespace rtc {

class SimVideoPipeline;

// The RTC engine of this machine: it behaves like the vendor's engine from the
// client's side, with no network. Callbacks run on its own callback thread,
// frames are delivered on its own video thread. What the remote side does
// (users, results, qualities, devices) is scripted; every call made to it is
// written to a call log.
//
// Scripting and queries may be called from any thread.
class SimRtcEngine : public IRtcEngine
{
public:
    SimRtcEngine();
    ~SimRtcEngine() override;

    static SimRtcEngine *fromEngine(IRtcEngine *engine);

    // IRtcEngine
    void release(bool sync = false) override;
    int initialize(const RtcEngineContext &context) override;
    int queryInterface(InterfaceId iid, void **inter) override;
    int enableVideo() override;
    int joinChannel(const char *token, const char *channelId, const char *info, uid_t uid) override;
    int leaveChannel() override;
    int startPreview() override;
    int stopPreview() override;
    int setChannelProfile(int profile) override;
    int setClientRole(int role) override;
    int setAudioProfile(int profile, int scenario) override;
    int setVideoEncoderConfiguration(const VideoEncoderConfiguration &config) override;
    int setupLocalVideo(const VideoCanvas &canvas) override;
    int setupRemoteVideo(const VideoCanvas &canvas) override;
    int enableLastmileTest() override;
    int disableLastmileTest() override;

    // --- Scripting -------------------------------------------------------
    // Results the engine answers with (0 by default).
    void setInitializeResult(int result);
    void setJoinResult(int result);
    void setLeaveResult(int result);
    void setStopPreviewResult(int result);
    // Delay between an accepted join and onJoinChannelSuccess (20 ms by default).
    void setJoinDelay(int ms);
    // queryInterface answers -7 and null for an interface made unavailable.
    void setInterfaceAvailable(InterfaceId iid, bool available);

    // A remote user who joins joinAfterMs after each successful join (at once
    // when the local user is already in the channel) and leaves leaveAfterMs
    // after joining (never when negative). Its video is width x height at fps.
    // channels: the channels the user is in; none named: every channel.
    void addRemoteUser(uid_t uid, int joinAfterMs = 0, int leaveAfterMs = -1,
                       USER_OFFLINE_REASON_TYPE reason = USER_OFFLINE_QUIT,
                       const QStringList &channels = QStringList());
    // A user who has left after leaveAfterMs comes back rejoinAfterMs later, for good (never when
    // negative).
    void setRemoteRejoin(uid_t uid, int rejoinAfterMs);
    // In that channel the user leaves and comes back at these times instead.
    void setRemoteLeaveIn(uid_t uid, const QString &channel, int leaveAfterMs, int rejoinAfterMs);
    void setRemoteVideoFormat(uid_t uid, int width, int height, int fps);
    void setRemoteVideoRotation(uid_t uid, int rotation);
    // The user leaves now and is dropped from the script.
    void removeRemoteUser(uid_t uid, USER_OFFLINE_REASON_TYPE reason = USER_OFFLINE_QUIT);
    // The remote user stops or resumes sending video or audio.
    void setRemoteVideoMuted(uid_t uid, bool muted);
    void setRemoteAudioMuted(uid_t uid, bool muted);

    // Reported one per quality interval, in order; the last entry holds once the list runs out.
    void setNetworkQualitySequence(const QVector<QPair<int, int>> &txRx);
    void setLastmileQualitySequence(const QVector<int> &qualities);
    void setQualityInterval(int ms);
    // While held, the channel's own periodic reports (volumes, network and audio qualities) stop, so
    // that a test alone decides what the client hears. Returns once a report under way has reached
    // the event handler; call it from any thread but the callback thread.
    void setReportsHeld(bool held);

    // Device lists; the first entry of an audio list becomes the device in use.
    void setVideoDevices(const QVector<SimDevice> &devices);
    void setPlaybackDevices(const QVector<SimDevice> &devices);
    void setRecordingDevices(const QVector<SimDevice> &devices);
    void setDeviceVolumes(int playback, int recording);

    // Reads the JSON script format of the demo: "joinResult", "joinDelayMs",
    // "qualityIntervalMs", "remoteUsers"
    // [{"uid","joinAfterMs","leaveAfterMs","rejoinAfterMs","width","height","fps", "channels" [names] or
    // "channel" name (none: every channel)}], "networkQuality" [[tx, rx]...], "lastmileQuality" [q...],
    // "videoDevices" / "playbackDevices" / "recordingDevices" [{"name","id"}].
    void loadScript(const QJsonObject &script);

    // Runs fn with the event handler on the callback thread (skipped when none is set).
    void postEvent(std::function<void(IRtcEngineEventHandler *)> fn);
    // Returns once the callback thread, then the video thread, have done all that was asked of them
    // before: a report sent before has reached the event handler, a picture stopped before gets no
    // more frames. Timed work (a delayed join, a user's scripted arrival) still comes when due.
    // Not from those threads.
    void drain();

    // --- Queries ---------------------------------------------------------
    QStringList callLog() const;
    void clearCallLog();
    bool isInChannel() const;
    QString channelId() const;
    uid_t localUid() const;
    QVariantMap parameters() const; // the last value of every parameter key written
    quint64 deliveredFrames() const;
    // Time spent making the simulated pictures, so that a measurement can leave it out.
    quint64 videoGenerationNanos() const;
    // Time the video thread spent in the renderers that frames were handed to.
    quint64 videoRenderNanos() const;
    QThread *callbackThread() const { return m_callbackThread; }
    QThread *videoThread() const { return m_videoThread; }
    // The deterministic level of uid at volume report number tick (0..255).
    static int volumeAt(uid_t uid, int tick);

    // --- Used by the engine's own sub-interfaces ----------------------------
    void log(const QString &call);
    int applyParameters(const QJsonObject &values);
    void setRenderFactory(media::IExternalVideoRenderFactory *factory);
    QVector<SimDevice> devices(int kind); // 0 cameras, 1 playback, 2 recording
    QString currentDevice(int kind) const;
    int selectDevice(int kind, const QString &id);
    int deviceVolume(int kind) const;
    int startCameraTest(view_t view);
    int stopCameraTest();
    int startRecordingTest(int interval);
    int stopRecordingTest();
    int startPlaybackTest(const QString &file);
    int stopPlaybackTest();

private:
    struct RemoteUser
    {
        int joinAfterMs = 0;
        int leaveAfterMs = -1;
        int rejoinAfterMs = -1;
        // Channel to (leaveAfterMs, rejoinAfterMs) where they differ.
        QHash<QString, QPair<int, int>> leaveIn;
        QPair<int, int> leaveTimes(const QString &channel) const
        {
            return leaveIn.value(channel, qMakePair(leaveAfterMs, rejoinAfterMs));
        }
        USER_OFFLINE_REASON_TYPE reason = USER_OFFLINE_QUIT;
        int width = 240;
        int height = 180;
        int fps = 15;
        int rotation = 0;
        bool present = false;
        bool videoMuted = false;
        bool audioMuted = false;
        // Which stay in the channel this is: a first picture is reported once for each.
        int session = 0;
        // Which addition made this user: the engine's own join, leave and return act only on the
        // addition that scheduled them, never on the same uid removed and added again meanwhile.
        int entry = 0;
        QStringList channels; // empty: every channel
        bool isIn(const QString &channel) const { return channels.isEmpty() || channels.contains(channel); }
    };

    void postToCallback(std::function<void()> fn);
    void postDelayed(int ms, std::function<void()> fn);
    void syncVideo();
    void refreshTimers();
    void scheduleUser(uid_t uid, int generation, int entry, int joinAfterMs);
    // back: the user's return after a scripted leave, which stays.
    void userJoinsNow(uid_t uid, int generation, int entry, bool back = false);
    void userLeavesNow(uid_t uid, int generation, int entry, USER_OFFLINE_REASON_TYPE reason);
    void onFirstFrame(int kind, uint uid, int width, int height);
    void networkTick();
    void volumeTick();
    void recordingTestTick();
    void lastmileTick();
    IRtcEngineEventHandler *handler() const;
    int elapsedMs() const;
    void ensureDefaultDevices();

    mutable QMutex m_mutex;
    QThread *m_callbackThread = nullptr;
    QThread *m_videoThread = nullptr;
    QObject *m_callbackContext = nullptr;
    SimVideoPipeline *m_pipeline = nullptr;
    // Created and used on the callback thread only.
    QTimer *m_networkTimer = nullptr;
    QTimer *m_volumeTimer = nullptr;
    QTimer *m_recordingTestTimer = nullptr;
    QTimer *m_lastmileTimer = nullptr;

    QStringList m_callLog;
    IRtcEngineEventHandler *m_handler = nullptr;
    bool m_initialized = false;
    int m_initializeResult = 0;
    int m_joinResult = 0;
    int m_leaveResult = 0;
    int m_stopPreviewResult = 0;
    int m_joinDelay = 20;
    QSet<int> m_unavailable;
    media::IExternalVideoRenderFactory *m_renderFactory = nullptr;

    bool m_videoEnabled = false;
    bool m_previewing = false;
    bool m_inChannel = false;
    int m_generation = 0;
    // The last remote stay handed out, counted across users, so that a user dropped and added
    // again does not start from a stay whose first picture was reported already.
    int m_remoteSessions = 0;
    int m_remoteEntries = 0;
    QString m_channel;
    uid_t m_uid = 0;
    QElapsedTimer m_joinClock;
    VideoEncoderConfiguration m_encoder;
    QVariantMap m_parameters;
    view_t m_localView = nullptr;
    uid_t m_localCanvasUid = 0;
    // The views bound to remote users and the users not received ("mute_peer") belong to the channel:
    // a leave forgets them.
    QHash<uid_t, view_t> m_remoteViews;
    view_t m_cameraTestView = nullptr;
    int m_cameraTestSession = 0;
    QMap<uid_t, RemoteUser> m_users;
    QSet<uid_t> m_mutedVideoPeers;
    QSet<uid_t> m_mutedAudioPeers;

    QVector<QPair<int, int>> m_networkSequence;
    int m_networkIndex = 0;
    QVector<int> m_lastmileSequence;
    int m_lastmileIndex = 0;
    int m_qualityInterval = 2000;
    bool m_lastmileRunning = false;
    int m_volumeInterval = 0;
    bool m_reportsHeld = false;
    int m_volumeTick = 0;
    int m_recordingTestInterval = 0;
    bool m_playbackTestRunning = false;

    bool m_devicesSet[3] = {false, false, false};
    QVector<SimDevice> m_devices[3];
    QString m_currentDevice[3];
    int m_playbackVolume = 200;
    int m_recordingVolume = 180;
};

} // namespace rtc
} // namespace agora
