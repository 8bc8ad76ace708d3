/*
 * Constants, codes and plain structs that the engine's interfaces pass around. The defaults in the
 * structs are the values a client gets for the fields it does not set.
 */
#pragma once

#include <sys/types.h>

#include <cstddef>

// Plain types shared by the engine's interfaces. The user id is the system's
// unsigned 32-bit uid_t, which is what travels in the wrapper's queued signals.
namespace agora {

using view_t = void *;

namespace rtc {

// The length counts the terminating zero, so an id has at most 511 bytes of text.
enum
{
    MAX_DEVICE_ID_LENGTH = 512
};

enum InterfaceId
{
    AudioDeviceManagerId = 1,
    VideoDeviceManagerId = 2,
    ParameterInterfaceId = 3,
    MediaEngineId = 4,
};

// The codes are positive here and returned negated: a bad argument comes back as -2.
enum ERROR_CODE_TYPE
{
    ERR_OK = 0,
    ERR_FAILED = 1,
    ERR_INVALID_ARGUMENT = 2,
    ERR_NOT_READY = 3,
    ERR_REFUSED = 5,
    ERR_NOT_INITIALIZED = 7,
    ERR_INVALID_APP_ID = 101,
};

enum CHANNEL_PROFILE_TYPE
{
    CHANNEL_PROFILE_COMMUNICATION = 0,
    CHANNEL_PROFILE_LIVE_BROADCASTING = 1
};
enum CLIENT_ROLE_TYPE
{
    CLIENT_ROLE_BROADCASTER = 1,
    CLIENT_ROLE_AUDIENCE = 2
};

enum CONNECTION_STATE_TYPE
{
    CONNECTION_STATE_DISCONNECTED = 1,
    CONNECTION_STATE_CONNECTING = 2,
    CONNECTION_STATE_CONNECTED = 3,
    CONNECTION_STATE_RECONNECTING = 4,
    CONNECTION_STATE_FAILED = 5,
};

enum CONNECTION_CHANGED_REASON_TYPE
{
    CONNECTION_CHANGED_CONNECTING = 0,
    CONNECTION_CHANGED_JOIN_SUCCESS = 1,
    CONNECTION_CHANGED_INTERRUPTED = 2,
    CONNECTION_CHANGED_JOIN_FAILED = 5,
    CONNECTION_CHANGED_LEAVE_CHANNEL = 6,
};

enum USER_OFFLINE_REASON_TYPE
{
    USER_OFFLINE_QUIT = 0,
    USER_OFFLINE_DROPPED = 1,
    USER_OFFLINE_BECOME_AUDIENCE = 2
};

enum RENDER_MODE_TYPE
{
    RENDER_MODE_HIDDEN = 1,
    RENDER_MODE_FIT = 2
};

class IRtcEngineEventHandler;

// The simulated engine accepts a null eventHandler and then reports nothing; a null or empty appId
// makes its initialize() fail.
struct RtcEngineContext
{
    IRtcEngineEventHandler *eventHandler = nullptr;
    const char *appId = nullptr;
    void *context = nullptr;
};

// Binds a view to a user's picture; a null view removes the binding.
struct VideoCanvas
{
    view_t view = nullptr;
    int renderMode = RENDER_MODE_HIDDEN;
    char channelId[64] = {0};
    uid_t uid = 0;
    void *priv = nullptr;
};

struct VideoEncoderConfiguration
{
    int width = 640;
    int height = 360;
    int frameRate = 15;
    int minFrameRate = -1;
    int bitrate = 0;
    int minBitrate = -1;
    int orientationMode = 0;
    int degradationPreference = 0;
};

struct RtcStats
{
    unsigned int duration = 0;
    unsigned int txBytes = 0;
    unsigned int rxBytes = 0;
    unsigned int userCount = 0;
};

// uid 0 is the local speaker.
struct AudioVolumeInfo
{
    uid_t uid = 0;
    unsigned int volume = 0; // 0..255
};

} // namespace rtc
} // namespace agora
