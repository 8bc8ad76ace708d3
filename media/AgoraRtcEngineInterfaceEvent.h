/*
 * Declares the adapter between the engine's callback interface and Qt signals: the engine calls
 * the overrides, and their bodies emit on the wrapper given to the constructor. The class declares
 * no signals itself, so receivers connect to the wrapper.
 */
#pragma once

#include "platform/rtc/IRtcEngineEventHandler.h"

class AgoraRtcEngineInterface;

// The engine's event handler: each callback, on the engine's callback thread,
// emits one signal of the wrapper; receivers get it queued on their own thread.
class AgoraRtcEngineInterfaceEvent : public agora::rtc::IRtcEngineEventHandler
{
public:
    // Stores the pointer without a null check and without taking ownership. The wrapper must exist
    // before the first callback and outlive the last one, because the overrides dereference it.
    explicit AgoraRtcEngineInterfaceEvent(AgoraRtcEngineInterface *engine) : m_engine(engine) {}

    void onWarning(int warn, const char *msg) override;
    void onError(int err, const char *msg) override;
    void onVideoStopped() override;
    void onJoinChannelSuccess(const char *channel, uid_t uid, int elapsed) override;
    void onConnectionStateChanged(agora::rtc::CONNECTION_STATE_TYPE state,
                                  agora::rtc::CONNECTION_CHANGED_REASON_TYPE reason) override;
    void onUserJoined(uid_t uid, int elapsed) override;
    void onMicrophoneEnabled(bool enabled) override;
    void onUserMuteAudio(uid_t uid, bool muted) override;
    void onLeaveChannel(const agora::rtc::RtcStats &stats) override;
    void onUserOffline(uid_t uid, agora::rtc::USER_OFFLINE_REASON_TYPE reason) override;
    void onFirstLocalVideoFrame(int width, int height, int elapsed) override;
    void onFirstRemoteVideoDecoded(uid_t uid, int width, int height, int elapsed) override;
    void onFirstRemoteVideoFrame(uid_t uid, int width, int height, int elapsed) override;
    void onUserEnableVideo(uid_t uid, bool enabled) override;
    void onUserMuteVideo(uid_t uid, bool muted) override;
    void onUserEnableLocalVideo(uid_t uid, bool enabled) override;
    void onAudioQuality(uid_t uid, int quality, unsigned short delay, unsigned short lost) override;
    void onNetworkQuality(uid_t uid, int txQuality, int rxQuality) override;
    // speakers points to speakerNumber entries, so even index 0 may be read only when the count is
    // above zero.
    void onAudioVolumeIndication(const agora::rtc::AudioVolumeInfo *speakers, unsigned int speakerNumber,
                                 int totalVolume) override;
    void onLastmileQuality(int quality) override;

private:
    // Fixed for the handler's lifetime; another wrapper needs another handler.
    AgoraRtcEngineInterface *const m_engine;
};
