#pragma once

#include "platform/rtc/RtcTypes.h"

namespace agora {
namespace rtc {

// The engine: channel, roles, profiles, canvases and the way to its other
// interfaces (queryInterface with an InterfaceId). Results are 0 or a
// negative error code.
class IRtcEngine
{
public:
    virtual void release(bool sync = false) = 0;
    virtual int initialize(const RtcEngineContext &context) = 0;
    virtual int queryInterface(InterfaceId iid, void **inter) = 0;

    virtual int enableVideo() = 0;
    virtual int joinChannel(const char *token, const char *channelId, const char *info, uid_t uid) = 0;
    virtual int leaveChannel() = 0;
    virtual int startPreview() = 0;
    virtual int stopPreview() = 0;
    virtual int setChannelProfile(int profile) = 0;
    virtual int setClientRole(int role) = 0;
    virtual int setAudioProfile(int profile, int scenario) = 0;
    virtual int setVideoEncoderConfiguration(const VideoEncoderConfiguration &config) = 0;
    virtual int setupLocalVideo(const VideoCanvas &canvas) = 0;
    virtual int setupRemoteVideo(const VideoCanvas &canvas) = 0;
    virtual int enableLastmileTest() = 0;
    virtual int disableLastmileTest() = 0;

protected:
    virtual ~IRtcEngine() = default;
};

} // namespace rtc
} // namespace agora
