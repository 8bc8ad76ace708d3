#pragma once

#include "app/DeviceInfoSource.h"
#include "platform/rtc/IExternalVideoRenderFactory.h"
#include "platform/rtc/IRtcEngine.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <sys/types.h>

class QWidget;
class AgoraRtcEngineInterfaceEvent;

// "name" and "guid" lists and "length"; empty (no keys) when there is no device.
using DeviceList = QVariantMap;

// The one object through which the client talks to the RTC engine. Every
// operation runs on the main thread and returns the engine's result; the
// signals are emitted on the engine's threads and reach receivers queued.
// It is also the engine's external video render factory: every picture is
// drawn by an ImageVideo through a VideoRenderImpl.
class AgoraRtcEngineInterface : public QObject,
                                public agora::media::IExternalVideoRenderFactory,
                                public DeviceInfoSource
{
    Q_OBJECT

public:
    static AgoraRtcEngineInterface *instance();

    // Takes ownership of engine; instance() passes the library's engine. Tests pass their own.
    explicit AgoraRtcEngineInterface(agora::rtc::IRtcEngine *engine, QObject *parent = nullptr);
    ~AgoraRtcEngineInterface() override;

    agora::rtc::IRtcEngine *engine() const { return m_engine; }

    // Life and channel
    void initialize();
    int joinChannel(QString token, QString channelId, uint uid);
    int exitChannel();
    int setChannelProfile(int profile);
    int setClientRole(int role);
    int setAudioProfile();
    int setVideoProfile(int profile);
    int setLocalCanvas(uint uid, QWidget *view);
    int setRemoteCanvas(uint uid, QWidget *view);
    agora::media::IExternalVideoRender *
    createRenderInstance(const agora::media::ExternalVideoRenderContext &context) override;

    // Engine parameters
    int enableVolumeIndication(int interval, int smooth);
    int setVolumeIndication(int interval, int smooth) { return enableVolumeIndication(interval, smooth); }
    int disableDualStream();
    int enableLocalVideo(bool on);
    int muteLocalAudio(bool mute);
    int muteLocalVideo(bool mute);
    int muteRemoteAudio(uint uid, bool mute);
    int muteRemoteVideo(uint uid, bool mute);
    int setRemoteDefaultStreamType(int type);
    int setRemoteDefaultVideoStreamType(int type) { return setRemoteDefaultStreamType(type); }
    int enableWebInterop();

    // Devices and tests
    DeviceList videoDevices() override;
    DeviceList playbackDevices() override;
    DeviceList recordingDevices() override;
    int setVideoDevice(const QString &guid);
    int setPlaybackDevice(const QString &guid);
    int setRecordingDevice(const QString &guid);
    int playbackVolume();
    int recordingVolume();
    void cameraTest(bool on, QWidget *view);
    void microphoneTest(bool on, int interval);
    void speakerTest(bool on);
    int startLastmileTest();
    int stopLastmileTest();

signals:
    void joiningChannel();
    void leavingChannel();
    void videoStopped();
    void joinedChannelSuccess(QString channel, uint uid, int elapsed);
    void connectionStateChanged(agora::rtc::CONNECTION_STATE_TYPE state,
                                agora::rtc::CONNECTION_CHANGED_REASON_TYPE reason);
    void userJoined(uint uid, int elapsed);
    void microphoneEnabled(bool enabled);
    void userMuteAudio(uid_t uid, bool muted);
    void leaveChannel(agora::rtc::RtcStats stats);
    void userOffline(uint uid, int reason);
    void firstLocalVideoFrame(int width, int height, int elapsed);
    void firstRemoteVideoDecoded(uint uid, int width, int height, int elapsed);
    void firstRemoteVideoFrameDrawn(uint uid, int width, int height, int elapsed);
    void userEnableVideo(uint uid, bool enabled);
    void userMuteVideo(uid_t uid, bool muted);
    void userEnableLocalVideo(uid_t uid, bool enabled);
    void streamMessage(uint uid, int streamId, const char *data, size_t length);
    void audioQuality(uint uid, int quality, ushort delay, ushort lost);
    void networkQuality(uint uid, int txQuality, int rxQuality);
    void audioVolume(uint iUid, int speakerVolume);
    void lastmileQuality(int quality);

private:
    int setParameters(const char *json);
    int setObject(const char *key, const char *json);
    int setInt(const char *key, int value);
    DeviceList audioDevices(bool playback);
    int setCanvas(bool local, uint uid, QWidget *view);

    agora::rtc::IRtcEngine *m_engine = nullptr;
    AgoraRtcEngineInterfaceEvent *m_handler = nullptr;
};
