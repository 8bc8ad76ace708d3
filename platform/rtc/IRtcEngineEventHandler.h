/*
 * Carries the engine's reports to the client: connection state, users coming and going, video,
 * audio levels and network quality. A client overrides the callbacks it needs and passes the
 * object to the engine in RtcEngineContext.
 */
#pragma once

#include "platform/rtc/RtcTypes.h"

namespace agora {
namespace rtc {

// What the engine reports. It calls these on its own callback thread; every
// callback defaults to doing nothing.
class IRtcEngineEventHandler
{
public:
    // Public, unlike the destructors of the engine's own interfaces: the handler belongs to the
    // client.
    virtual ~IRtcEngineEventHandler() = default;

    virtual void onWarning(int warn, const char *msg) {}
    virtual void onError(int err, const char *msg) {}
    // In the simulated engine, elapsed is the number of milliseconds since joinChannel() was
    // called.
    virtual void onJoinChannelSuccess(const char *channel, uid_t uid, int elapsed) {}
    virtual void onLeaveChannel(const RtcStats &stats) {}
    virtual void onConnectionStateChanged(CONNECTION_STATE_TYPE state, CONNECTION_CHANGED_REASON_TYPE reason)
    {
    }
    virtual void onUserJoined(uid_t uid, int elapsed) {}
    virtual void onUserOffline(uid_t uid, USER_OFFLINE_REASON_TYPE reason) {}
    virtual void onMicrophoneEnabled(bool enabled) {}
    virtual void onUserMuteAudio(uid_t uid, bool muted) {}
    virtual void onVideoStopped() {}
    virtual void onFirstLocalVideoFrame(int width, int height, int elapsed) {}
    // The simulated engine calls this directly before onFirstRemoteVideoFrame, with the same size.
    virtual void onFirstRemoteVideoDecoded(uid_t uid, int width, int height, int elapsed) {}
    virtual void onFirstRemoteVideoFrame(uid_t uid, int width, int height, int elapsed) {}
    virtual void onUserEnableVideo(uid_t uid, bool enabled) {}
    virtual void onUserMuteVideo(uid_t uid, bool muted) {}
    virtual void onUserEnableLocalVideo(uid_t uid, bool enabled) {}
    virtual void onAudioQuality(uid_t uid, int quality, unsigned short delay, unsigned short lost) {}
    // uid 0 stands for the local user.
    virtual void onNetworkQuality(uid_t uid, int txQuality, int rxQuality) {}
    virtual void onLastmileQuality(int quality) {}
    // speakers may be null; speakerNumber counts the entries of speakers.
    virtual void onAudioVolumeIndication(const AudioVolumeInfo *speakers, unsigned int speakerNumber,
                                         int totalVolume)
    {
    }
};

} // namespace rtc
} // namespace agora
