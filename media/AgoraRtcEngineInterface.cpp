/*
 * Puts plain calls in front of one RTC engine for channel, video canvas, mute, device and test
 * operations. Basic operations go straight to the engine, while parameters and devices go through
 * helper interfaces that query() fetches for a single call and that are released before it
 * returns. Settings without an engine method of their own here are written as JSON text and sent
 * through setParameters() or setObject(). The engine reports back through the handler object made
 * in the constructor. instance() only creates the engine, and initialize() then hands it the
 * handler and the render factory.
 */
#include "media/AgoraRtcEngineInterface.h"

#include "app/ClientConfig.h"
#include "media/AgoraRtcEngineInterfaceEvent.h"
#include "media/VideoRenderImpl.h"
#include "platform/rtc/IAudioDeviceManager.h"
#include "platform/rtc/IMediaEngine.h"
#include "platform/rtc/IRtcEngineParameter.h"
#include "platform/rtc/IVideoDeviceManager.h"
#include "platform/rtc/RtcEngineFactory.h"

#include <QDebug>
#include <QMetaType>
#include <QVariantList>
#include <QWidget>

#include <cstdio>
#include <cstring>

using namespace agora;
using namespace agora::rtc;

namespace {

const char kAppId[] = "5d1f0b7a93c44e2ab8f6017c2e9d4a35";

// Set in instance() and cleared by the destructor; an object built directly, as tests do, never
// becomes the shared one.
AgoraRtcEngineInterface *s_instance = nullptr;

// The words are JSON literals, so they go into the parameter texts below without quotes.
const char *boolText(bool on)
{
    return on ? "true" : "false";
}

// T must be the interface that iid stands for, because the cast from void* checks nothing. A
// non-null result has to be released by the caller on every path; null covers both a missing
// engine and a refused query.
template <typename T> T *query(IRtcEngine *engine, InterfaceId iid)
{
    void *p = nullptr;
    if (!engine || engine->queryInterface(iid, &p) != 0)
        return nullptr;
    return static_cast<T *>(p);
}

} // namespace

AgoraRtcEngineInterface *AgoraRtcEngineInterface::instance()
{
    if (!s_instance) {
        s_instance = new AgoraRtcEngineInterface(createAgoraRtcEngine());
        // s_instance is already assigned here, so a call to instance() made from within this step
        // would find the object instead of building a second one.
        ClientConfig::instance()->setDeviceInfoSource(s_instance);
    }
    return s_instance;
}

// The handler gets no QObject parent here and is deleted by hand in the destructor, since its end
// has to come after the engine's.
AgoraRtcEngineInterface::AgoraRtcEngineInterface(IRtcEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine), m_handler(new AgoraRtcEngineInterfaceEvent(this))
{
    // Three signals carry uid_t across threads.
    qRegisterMetaType<uid_t>("uid_t");
}

AgoraRtcEngineInterface::~AgoraRtcEngineInterface()
{
    // The engine stops its threads first, so no callback reaches a deleted handler.
    if (m_engine)
        m_engine->release(false);
    delete m_handler;
    // Destroying a separately built object leaves the shared pointer alone; destroying the shared
    // one lets the next instance() call build a new one.
    if (s_instance == this)
        s_instance = nullptr;
}

// --- Life and channel -----------------------------------------------------------

void AgoraRtcEngineInterface::initialize()
{
    RtcEngineContext context;
    context.eventHandler = m_handler;
    context.appId = kAppId;
    context.context = nullptr;
    const int iRet = m_engine->initialize(context);
    qDebug() << "initialize iRet:" << iRet;
    // The render factory is registered before video is enabled, so that the engine already knows
    // createRenderInstance() when video starts. Without the media engine interface, video is still
    // enabled, just without this factory.
    if (auto *mediaEngine = query<media::IMediaEngine>(m_engine, MediaEngineId)) {
        mediaEngine->registerVideoRenderFactory(this);
        m_engine->enableVideo();
        mediaEngine->release();
    } else {
        m_engine->enableVideo();
    }
}

int AgoraRtcEngineInterface::joinChannel(QString token, QString channelId, uint uid)
{
    // The byte arrays are named variables because constData() points into them, and they must live
    // until joinChannel() returns.
    const QByteArray tokenUtf8 = token.toUtf8();
    const QByteArray channelUtf8 = channelId.toUtf8();
    const int result = m_engine->joinChannel(tokenUtf8.constData(), channelUtf8.constData(), nullptr, uid);
    // A result of 0 means that the engine took the request, not that the channel is joined;
    // joinedChannelSuccess is the separate signal for that.
    if (result == 0)
        emit joiningChannel();
    return result;
}

int AgoraRtcEngineInterface::exitChannel()
{
    // The preview is stopped whatever leaving returned, but only the result of leaving decides the
    // signal and goes back to the caller.
    const int result = m_engine->leaveChannel();
    m_engine->stopPreview();
    if (result == 0)
        emit leavingChannel();
    return result;
}

int AgoraRtcEngineInterface::setChannelProfile(int profile)
{
    return m_engine->setChannelProfile(profile);
}

int AgoraRtcEngineInterface::setClientRole(int role)
{
    return m_engine->setClientRole(role);
}

int AgoraRtcEngineInterface::setAudioProfile()
{
    return m_engine->setAudioProfile(1, 2);
}

// Each call sets the same small picture, 240 by 180 (4:3) at 15 frames a second, whatever profile
// number is passed.
int AgoraRtcEngineInterface::setVideoProfile(int)
{
    VideoEncoderConfiguration config;
    config.width = 240;
    config.height = 180;
    config.frameRate = 15;
    config.minFrameRate = -1;
    config.bitrate = 120;
    config.minBitrate = -1;
    config.orientationMode = 0;
    config.degradationPreference = 0;
    return m_engine->setVideoEncoderConfiguration(config);
}

// Shared by the local and remote variants: the canvas is filled the same way for both, and local
// only selects the engine call that receives it.
int AgoraRtcEngineInterface::setCanvas(bool local, uint uid, QWidget *view)
{
    VideoCanvas canvas;
    canvas.view = static_cast<view_t>(view);
    canvas.renderMode = RENDER_MODE_HIDDEN;
    canvas.channelId[0] = '\0';
    canvas.uid = uid;
    canvas.priv = nullptr;
    return local ? m_engine->setupLocalVideo(canvas) : m_engine->setupRemoteVideo(canvas);
}

int AgoraRtcEngineInterface::setLocalCanvas(uint uid, QWidget *view)
{
    return setCanvas(true, uid, view);
}

int AgoraRtcEngineInterface::setRemoteCanvas(uint uid, QWidget *view)
{
    return setCanvas(false, uid, view);
}

// The engine calls this as the registered factory. A context without a view gets no renderer, and
// no pointer to a created one is kept here.
media::IExternalVideoRender *
AgoraRtcEngineInterface::createRenderInstance(const media::ExternalVideoRenderContext &context)
{
    if (!context.view)
        return nullptr;
    return new VideoRenderImpl(context);
}

// --- Parameters -------------------------------------------------------------------

int AgoraRtcEngineInterface::setParameters(const char *json)
{
    // The interface is fetched anew for each call, so a failure to get it shows up as
    // -ERR_NOT_INITIALIZED, apart from the engine's own result.
    auto *param = query<IRtcEngineParameter>(m_engine, ParameterInterfaceId);
    if (!param)
        return -ERR_NOT_INITIALIZED;
    const int result = param->setParameters(json);
    param->release();
    return result;
}

// Unlike setParameters(), where the JSON text itself names the parameters, this sets one key whose
// value is a JSON object.
int AgoraRtcEngineInterface::setObject(const char *key, const char *json)
{
    auto *param = query<IRtcEngineParameter>(m_engine, ParameterInterfaceId);
    if (!param)
        return -ERR_NOT_INITIALIZED;
    const int result = param->setObject(key, json);
    param->release();
    return result;
}

int AgoraRtcEngineInterface::setInt(const char *key, int value)
{
    auto *param = query<IRtcEngineParameter>(m_engine, ParameterInterfaceId);
    if (!param)
        return -ERR_NOT_INITIALIZED;
    const int result = param->setInt(key, value);
    param->release();
    return result;
}

int AgoraRtcEngineInterface::enableVolumeIndication(int interval, int smooth)
{
    char json[512];
    // A negative interval is sent as 0: (-5, 3) becomes {"interval":0,"smooth":3}. The smooth
    // value is passed on as it is.
    std::snprintf(json, sizeof json, "{\"interval\":%d,\"smooth\":%d}", interval < 0 ? 0 : interval, smooth);
    return setObject("che.audio.volume_indication", json);
}

int AgoraRtcEngineInterface::disableDualStream()
{
    return setParameters("{\"rtc.dual_stream_mode\":false,\"che.video.enableLowBitRateStream\":0}");
}

// Switches capture, local rendering and sending together, whereas muteLocalVideo() leaves capture
// and rendering as they are. Both write che.video.local.send, so the later call decides it:
// muteLocalVideo(false) after enableLocalVideo(false) sets sending back to true while the capture
// keys stay false.
int AgoraRtcEngineInterface::enableLocalVideo(bool on)
{
    char json[512];
    const char *v = boolText(on);
    std::snprintf(json, sizeof json,
                  "{\"rtc.video.capture\":%s,\"che.video.local.capture\":%s,\"che.video.local.render\":%s,"
                  "\"che.video.local.send\":%s}",
                  v, v, v, v);
    return setParameters(json);
}

int AgoraRtcEngineInterface::muteLocalAudio(bool mute)
{
    char json[512];
    std::snprintf(json, sizeof json, "{\"rtc.audio.mute_me\":%s,\"che.audio.mute_me\":%s}", boolText(mute),
                  boolText(mute));
    return setParameters(json);
}

int AgoraRtcEngineInterface::muteLocalVideo(bool mute)
{
    char json[512];
    // The two keys have opposite senses, hence the negation: mute = true gives mute_me true and
    // send false.
    std::snprintf(json, sizeof json, "{\"rtc.video.mute_me\":%s,\"che.video.local.send\":%s}", boolText(mute),
                  boolText(!mute));
    return setParameters(json);
}

int AgoraRtcEngineInterface::muteRemoteAudio(uint uid, bool mute)
{
    char json[512];
    // The user id travels inside the value, since one key serves all peers: uid 7 muted gives
    // {"uid":7,"mute":true}. The id is unsigned, so %u keeps large ids from turning negative.
    std::snprintf(json, sizeof json, "{\"uid\":%u,\"mute\":%s}", uid, boolText(mute));
    return setObject("rtc.audio.mute_peer", json);
}

int AgoraRtcEngineInterface::muteRemoteVideo(uint uid, bool mute)
{
    char json[512];
    std::snprintf(json, sizeof json, "{\"uid\":%u,\"mute\":%s}", uid, boolText(mute));
    return setObject("rtc.video.mute_peer", json);
}

int AgoraRtcEngineInterface::setRemoteDefaultStreamType(int type)
{
    return setInt("rtc.video.set_remote_default_video_stream_type", type);
}

int AgoraRtcEngineInterface::enableWebInterop()
{
    return setParameters(
        "{\"rtc.video.web_h264_interop_enable\":true,\"che.video.web_h264_interop_enable\":true}");
}

// --- Devices and tests ------------------------------------------------------------

DeviceList AgoraRtcEngineInterface::videoDevices()
{
    DeviceList list;
    auto *manager = query<IVideoDeviceManager>(m_engine, VideoDeviceManagerId);
    if (!manager)
        return list;
    IDeviceCollection *collection = manager->enumerateVideoDevices();
    if (!collection) {
        manager->release();
        return list;
    }
    // The two lists grow in step, so the same index in both means the same device.
    QVariantList names, guids;
    const int count = collection->getCount();
    for (int i = 0; i < count; ++i) {
        char name[MAX_DEVICE_ID_LENGTH] = {0};
        char guid[MAX_DEVICE_ID_LENGTH] = {0};
        // A device that cannot be read is skipped in both lists, and "length" counts what was
        // kept: three devices with one unreadable give 2. A list position may therefore differ
        // from the engine's index.
        if (collection->getDevice(i, name, guid) != 0)
            continue;
        // The last byte is forced to zero so that fromUtf8() finds an end within the buffer even
        // when the text fills it.
        name[MAX_DEVICE_ID_LENGTH - 1] = guid[MAX_DEVICE_ID_LENGTH - 1] = '\0';
        names.append(QString::fromUtf8(name));
        guids.append(QString::fromUtf8(guid));
    }
    if (!names.isEmpty()) {
        list.insert(QStringLiteral("name"), names);
        list.insert(QStringLiteral("guid"), guids);
        list.insert(QStringLiteral("length"), names.size());
    }
    collection->release();
    manager->release();
    return list;
}

// The id of the device in use is read before the loop, which compares each guid with it. "length"
// counts the matches: with three devices of different guids and the second in use, it is 1.
DeviceList AgoraRtcEngineInterface::audioDevices(bool playback)
{
    DeviceList list;
    auto *manager = query<IAudioDeviceManager>(m_engine, AudioDeviceManagerId);
    if (!manager)
        return list;
    char current[MAX_DEVICE_ID_LENGTH] = {0};
    if (playback)
        manager->getPlaybackDevice(current);
    else
        manager->getRecordingDevice(current);
    current[MAX_DEVICE_ID_LENGTH - 1] = '\0';
    IDeviceCollection *collection =
        playback ? manager->enumeratePlaybackDevices() : manager->enumerateRecordingDevices();
    if (!collection) {
        manager->release();
        return list;
    }
    QVariantList names, guids;
    const int count = collection->getCount();
    for (int i = 0; i < count; ++i) {
        char name[MAX_DEVICE_ID_LENGTH] = {0};
        char guid[MAX_DEVICE_ID_LENGTH] = {0};
        if (collection->getDevice(i, name, guid) != 0)
            continue;
        // The comparison below needs terminated texts as much as the conversion does.
        name[MAX_DEVICE_ID_LENGTH - 1] = guid[MAX_DEVICE_ID_LENGTH - 1] = '\0';
        // Only the device in use is listed.
        if (std::strcmp(guid, current) != 0)
            continue;
        names.append(QString::fromUtf8(name));
        guids.append(QString::fromUtf8(guid));
    }
    if (!names.isEmpty()) {
        list.insert(QStringLiteral("name"), names);
        list.insert(QStringLiteral("guid"), guids);
        list.insert(QStringLiteral("length"), names.size());
    }
    collection->release();
    manager->release();
    return list;
}

DeviceList AgoraRtcEngineInterface::playbackDevices()
{
    return audioDevices(true);
}

DeviceList AgoraRtcEngineInterface::recordingDevices()
{
    return audioDevices(false);
}

int AgoraRtcEngineInterface::setVideoDevice(const QString &guid)
{
    // An empty guid is turned down with -1 before the engine is asked.
    if (guid.isEmpty())
        return -1;
    auto *manager = query<IVideoDeviceManager>(m_engine, VideoDeviceManagerId);
    if (!manager)
        return -ERR_NOT_INITIALIZED;
    // The temporary UTF-8 copy lives until the end of this statement, which covers the call.
    const int result = manager->setDevice(guid.toUtf8().constData());
    manager->release();
    return result;
}

int AgoraRtcEngineInterface::setPlaybackDevice(const QString &guid)
{
    if (guid.isEmpty())
        return -1;
    auto *manager = query<IAudioDeviceManager>(m_engine, AudioDeviceManagerId);
    if (!manager)
        return -ERR_NOT_INITIALIZED;
    const int result = manager->setPlaybackDevice(guid.toUtf8().constData());
    manager->release();
    return result;
}

int AgoraRtcEngineInterface::setRecordingDevice(const QString &guid)
{
    if (guid.isEmpty())
        return -1;
    auto *manager = query<IAudioDeviceManager>(m_engine, AudioDeviceManagerId);
    if (!manager)
        return -ERR_NOT_INITIALIZED;
    const int result = manager->setRecordingDevice(guid.toUtf8().constData());
    manager->release();
    return result;
}

// A result of 0 can mean a silent device, a failed reading or no device manager; the caller cannot
// tell them apart.
int AgoraRtcEngineInterface::playbackVolume()
{
    auto *manager = query<IAudioDeviceManager>(m_engine, AudioDeviceManagerId);
    if (!manager)
        return 0;
    int volume = 0;
    if (manager->getPlaybackDeviceVolume(&volume) != 0)
        volume = 0;
    manager->release();
    return volume;
}

int AgoraRtcEngineInterface::recordingVolume()
{
    auto *manager = query<IAudioDeviceManager>(m_engine, AudioDeviceManagerId);
    if (!manager)
        return 0;
    int volume = 0;
    // Resetting to 0 drops whatever a failed call may have written.
    if (manager->getRecordingDeviceVolume(&volume) != 0)
        volume = 0;
    manager->release();
    return volume;
}

// Start and stop each fetch their own manager, and none is kept in between, so a running test is
// ended by a second call with on = false. The view matters only for the start.
void AgoraRtcEngineInterface::cameraTest(bool on, QWidget *view)
{
    auto *manager = query<IVideoDeviceManager>(m_engine, VideoDeviceManagerId);
    if (!manager)
        return;
    if (on)
        manager->startDeviceTest(static_cast<view_t>(view));
    else
        manager->stopDeviceTest();
    manager->release();
}

// The interval is used only when starting; a stop ignores it.
void AgoraRtcEngineInterface::microphoneTest(bool on, int interval)
{
    auto *manager = query<IAudioDeviceManager>(m_engine, AudioDeviceManagerId);
    if (!manager)
        return;
    if (on)
        manager->startRecordingDeviceTest(interval);
    else
        manager->stopRecordingDeviceTest();
    manager->release();
}

void AgoraRtcEngineInterface::speakerTest(bool on)
{
    auto *manager = query<IAudioDeviceManager>(m_engine, AudioDeviceManagerId);
    if (!manager)
        return;
    if (on)
        manager->startPlaybackDeviceTest("UkuleleSong.wav");
    else
        manager->stopPlaybackDeviceTest();
    manager->release();
}

// The return value tells only whether the engine took the request; quality readings have a signal
// of their own, lastmileQuality.
int AgoraRtcEngineInterface::startLastmileTest()
{
    return m_engine->enableLastmileTest();
}

int AgoraRtcEngineInterface::stopLastmileTest()
{
    return m_engine->disableLastmileTest();
}
