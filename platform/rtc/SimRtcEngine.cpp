/*
 * Plays an RTC engine inside the process, with scripted remote users, devices and reports. Public
 * calls change the state under m_mutex and then pass the consequences to two threads: syncVideo()
 * sends the video thread a full list of source plans, while events, delayed steps and timers run
 * on the callback thread. The client's handler is called there with m_mutex released, so it may
 * call the engine again. Each join and each successful leave advances m_generation, by which
 * delayed steps of an earlier channel find out that they are stale.
 */
#include "platform/rtc/SimRtcEngine.h"

#include "platform/rtc/SimAudioDeviceManager.h"
#include "platform/rtc/SimMediaEngine.h"
#include "platform/rtc/SimRtcParameter.h"
#include "platform/rtc/SimVideoDeviceManager.h"
#include "platform/rtc/SimVideoPipeline.h"

#include <QAudioDeviceInfo>
#include <QCameraInfo>
#include <QDebug>
#include <QJsonArray>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace agora {
namespace rtc {

namespace {

// The values index m_devices, m_devicesSet and m_currentDevice. SimAudioDeviceManager.cpp passes
// the same numbers for Playback and Recording, so both enums must change together.
enum DeviceKind
{
    Cameras = 0,
    Playback = 1,
    Recording = 2
};
// Returned negated, as -17, when joinChannel() is called while already in a channel.
enum
{
    ERR_JOIN_CHANNEL_REJECTED = 17
};

// Lets the log tell a null pointer from an empty string, which fromUtf8() alone would not.
QString orNull(const char *s)
{
    return s ? QString::fromUtf8(s) : QStringLiteral("null");
}

// Keeps the order of the array, which matters because the setters make the first device the
// current one. Absent fields give an empty name or id, and a device counts as readable unless the
// entry says otherwise.
QVector<SimDevice> devicesFromJson(const QJsonArray &array)
{
    QVector<SimDevice> out;
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        out.append({o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("id")).toString(),
                    o.value(QStringLiteral("readable")).toBool(true)});
    }
    return out;
}

} // namespace

SimRtcEngine::SimRtcEngine()
{
    qRegisterMetaType<SimVideoSourcePlan>();
    qRegisterMetaType<QVector<SimVideoSourcePlan>>();

    m_callbackThread = new QThread;
    m_callbackThread->setObjectName(QStringLiteral("rtc-callback"));
    // Has no parent, since Qt does not move an object with a parent to another thread. Work posted
    // with this object as context runs on the callback thread.
    m_callbackContext = new QObject;
    m_callbackContext->moveToThread(m_callbackThread);
    // The context is deleted in its own thread as that thread finishes, and the timers go with it
    // as its children.
    QObject::connect(m_callbackThread, &QThread::finished, m_callbackContext, &QObject::deleteLater);

    m_videoThread = new QThread;
    m_videoThread->setObjectName(QStringLiteral("rtc-video"));
    m_pipeline = new SimVideoPipeline;
    m_pipeline->moveToThread(m_videoThread);
    QObject::connect(m_videoThread, &QThread::finished, m_pipeline, &QObject::deleteLater);
    // The context object lives on the callback thread, so a first frame signalled on the video
    // thread is queued and reported from the callback thread like the other events.
    QObject::connect(
        m_pipeline, &SimVideoPipeline::firstFrame, m_callbackContext,
        [this](int kind, uint uid, int width, int height) { onFirstFrame(kind, uid, width, height); });

    m_callbackThread->start();
    m_videoThread->start();

    // The timers are created on the callback thread because a QTimer has to be started and stopped
    // in the thread it lives in. This is the first work posted, so later posts find the timers in
    // place.
    postToCallback([this] {
        m_networkTimer = new QTimer(m_callbackContext);
        m_volumeTimer = new QTimer(m_callbackContext);
        m_recordingTestTimer = new QTimer(m_callbackContext);
        m_lastmileTimer = new QTimer(m_callbackContext);
        QObject::connect(m_networkTimer, &QTimer::timeout, m_callbackContext, [this] { networkTick(); });
        QObject::connect(m_volumeTimer, &QTimer::timeout, m_callbackContext, [this] { volumeTick(); });
        QObject::connect(m_recordingTestTimer, &QTimer::timeout, m_callbackContext,
                         [this] { recordingTestTick(); });
        QObject::connect(m_lastmileTimer, &QTimer::timeout, m_callbackContext, [this] { lastmileTick(); });
    });
}

SimRtcEngine::~SimRtcEngine()
{
    // Renderers and timers end inside their own threads (deleteLater on finished). The callback
    // thread stops first: a callback still running (a user joining, the join completing) hands
    // the new video state to the pipeline, which must live until no callback can run.
    m_callbackThread->quit();
    // Waits until a running callback has returned. The engine must therefore not be released from
    // inside a callback, since a thread cannot wait for its own end.
    m_callbackThread->wait();
    m_videoThread->quit();
    m_videoThread->wait();
    delete m_videoThread;
    delete m_callbackThread;
}

// Gives null when the engine is null or of another class.
SimRtcEngine *SimRtcEngine::fromEngine(IRtcEngine *engine)
{
    return dynamic_cast<SimRtcEngine *>(engine);
}

// Takes m_mutex itself, so the methods here log before they lock.
void SimRtcEngine::log(const QString &call)
{
    QMutexLocker lock(&m_mutex);
    m_callLog.append(call);
}

// Queued even when the caller is already on the callback thread: fn then runs after the current
// callback has returned. Posts from one thread keep their order.
void SimRtcEngine::postToCallback(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_callbackContext, std::move(fn), Qt::QueuedConnection);
}

// The timer is started from the callback thread, whose event loop then fires it there. A negative
// delay counts as 0, and even then fn does not run inside this call.
void SimRtcEngine::postDelayed(int ms, std::function<void()> fn)
{
    QObject *context = m_callbackContext;
    postToCallback([context, ms, fn = std::move(fn)] { QTimer::singleShot(qMax(0, ms), context, fn); });
}

// Copies the pointer and gives up the lock before the caller uses it. The handler has to stay
// alive until the engine has been released.
IRtcEngineEventHandler *SimRtcEngine::handler() const
{
    QMutexLocker lock(&m_mutex);
    return m_handler;
}

// Counts from the latest joinChannel() that was accepted and gives 0 before the first. Leaving
// does not stop the clock, so leaveChannel() can still read the duration from it.
int SimRtcEngine::elapsedMs() const
{
    QMutexLocker lock(&m_mutex);
    return m_joinClock.isValid() ? int(m_joinClock.elapsed()) : 0;
}

// The handler is looked up when the event runs, not when it is posted; without one the event is
// dropped.
void SimRtcEngine::postEvent(std::function<void(IRtcEngineEventHandler *)> fn)
{
    postToCallback([this, fn = std::move(fn)] {
        if (IRtcEngineEventHandler *h = handler())
            fn(h);
    });
}

// Blocks until both threads have done the work queued so far; steps still waiting on a timer are
// not included. Must not be called from either of the two threads, where a blocking queued call
// would wait for itself, nor with m_mutex held, which the queued work may need.
void SimRtcEngine::drain()
{
    // Each thread takes its work in order; the callback thread's work may hand the video thread more.
    QMetaObject::invokeMethod(
        m_callbackContext, [] {}, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        m_pipeline, [] {}, Qt::BlockingQueuedConnection);
}

// --- IRtcEngine ---------------------------------------------------------------

void SimRtcEngine::release(bool sync)
{
    log(QStringLiteral("release(%1)").arg(sync ? QStringLiteral("true") : QStringLiteral("false")));
    // The value of sync is only logged: the destructor waits for both threads in either case.
    delete this;
}

// Takes the handler and marks the engine as initialized, which most other calls require. A null
// handler is accepted and means that no events are reported.
int SimRtcEngine::initialize(const RtcEngineContext &context)
{
    log(QStringLiteral("initialize(%1, %2)")
            .arg(orNull(context.appId),
                 context.eventHandler ? QStringLiteral("handler") : QStringLiteral("null")));
    QMutexLocker lock(&m_mutex);
    // A scripted failure comes before the check of the app id and leaves the engine uninitialized.
    if (m_initializeResult != 0)
        return m_initializeResult;
    if (!context.appId || !*context.appId)
        return -ERR_INVALID_APP_ID;
    m_handler = context.eventHandler;
    m_initialized = true;
    return 0;
}

// Each success makes a new object that the caller ends with release() before the engine goes. On
// failure *inter is null, provided inter itself is not.
int SimRtcEngine::queryInterface(InterfaceId iid, void **inter)
{
    log(QStringLiteral("queryInterface(%1)").arg(int(iid)));
    if (!inter)
        return -ERR_INVALID_ARGUMENT;
    *inter = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // An interface switched off by setInterfaceAvailable() fails with the same code as an
        // engine that is not initialized.
        if (!m_initialized || m_unavailable.contains(int(iid)))
            return -ERR_NOT_INITIALIZED;
    }
    // Each pointer is cast to its interface before it is stored: the caller turns the void pointer
    // back into the interface type, and the address must be the right one for that type.
    switch (iid) {
    case AudioDeviceManagerId:
        *inter = static_cast<IAudioDeviceManager *>(new SimAudioDeviceManager(this));
        return 0;
    case VideoDeviceManagerId:
        *inter = static_cast<IVideoDeviceManager *>(new SimVideoDeviceManager(this));
        return 0;
    case ParameterInterfaceId:
        *inter = static_cast<IRtcEngineParameter *>(new SimRtcParameter(this));
        return 0;
    case MediaEngineId:
        *inter = static_cast<media::IMediaEngine *>(new SimMediaEngine(this));
        return 0;
    }
    return -ERR_INVALID_ARGUMENT;
}

int SimRtcEngine::enableVideo()
{
    log(QStringLiteral("enableVideo()"));
    {
        QMutexLocker lock(&m_mutex);
        if (!m_initialized)
            return -ERR_NOT_INITIALIZED;
        m_videoEnabled = true;
    }
    // Called after the block has released m_mutex, because syncVideo() locks it again. The other
    // setters follow the same pattern.
    syncVideo();
    return 0;
}

// Checks and records the join and returns at once; success is reported later from the callback
// thread. The state already counts as in the channel from here on, so a second call is refused
// even while the first is still waiting for its delay.
int SimRtcEngine::joinChannel(const char *token, const char *channelId, const char *info, uid_t uid)
{
    log(QStringLiteral("joinChannel(%1, %2, %3, %4)")
            .arg(orNull(token), orNull(channelId), orNull(info))
            .arg(uid));
    int generation = 0;
    QList<uid_t> scripted;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_initialized)
            return -ERR_NOT_INITIALIZED;
        if (!channelId || !*channelId)
            return -ERR_INVALID_ARGUMENT;
        if (m_joinResult != 0)
            return m_joinResult;
        if (m_inChannel)
            return -ERR_JOIN_CHANNEL_REJECTED;
        m_inChannel = true;
        // The delayed steps of this join carry the number and do nothing once it has moved on.
        generation = ++m_generation;
        m_channel = QString::fromUtf8(channelId);
        // uid 0 asks the engine to choose one.
        m_uid = uid ? uid : 100000u + uid_t(qHash(m_channel) % 100000u);
        m_joinClock.start();
        m_networkIndex = 0;
        // Picks the scripted users of this channel now but schedules them when the join completes,
        // so their joinAfterMs counts from that moment.
        for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
            if (it->isIn(m_channel))
                scripted.append(it.key());
    }
    const int delay = [this] {
        QMutexLocker lock(&m_mutex);
        return m_joinDelay;
    }();
    postDelayed(delay, [this, generation, scripted] {
        QByteArray channel;
        uid_t uid = 0;
        {
            QMutexLocker lock(&m_mutex);
            // Left, or left and joined again, during the delay. For example, the join took
            // generation 1 and the leave made it 2, so the step holding 1 ends without a report.
            if (generation != m_generation)
                return;
            // A copy that outlives the lock; the handler gets a pointer into it that is good for
            // the length of the call.
            channel = m_channel.toUtf8();
            uid = m_uid;
        }
        if (IRtcEngineEventHandler *h = handler()) {
            h->onConnectionStateChanged(CONNECTION_STATE_CONNECTING, CONNECTION_CHANGED_CONNECTING);
            h->onJoinChannelSuccess(channel.constData(), uid, elapsedMs());
            h->onConnectionStateChanged(CONNECTION_STATE_CONNECTED, CONNECTION_CHANGED_JOIN_SUCCESS);
        }
        // joinChannel() neither syncs the video nor starts the reports; both happen here, once the
        // handler has been told of the connection.
        syncVideo();
        refreshTimers();
        for (uid_t remote : scripted) {
            QMutexLocker lock(&m_mutex);
            // Copied afresh, because the user may have been changed or removed during the delay. A
            // removed uid gives a default record, and userJoinsNow() then turns it away.
            const RemoteUser user = m_users.value(remote);
            lock.unlock();
            scheduleUser(remote, generation, user.entry, user.joinAfterMs);
        }
    });
    return 0;
}

// First step of a user's course: userJoinsNow() plans the leave and userLeavesNow() plans the
// return. All of them carry generation and entry to notice that they are out of date.
void SimRtcEngine::scheduleUser(uid_t uid, int generation, int entry, int joinAfterMs)
{
    postDelayed(joinAfterMs, [this, uid, generation, entry] { userJoinsNow(uid, generation, entry); });
}

// Runs on the callback thread. back marks a return after a leave: that time no further leave is
// planned, so the user stays. With leave times of 5000 and 2000, a user leaves 5 s after joining,
// is back 2 s later and remains.
void SimRtcEngine::userJoinsNow(uid_t uid, int generation, int entry, bool back)
{
    int leaveAfter = -1;
    USER_OFFLINE_REASON_TYPE reason = USER_OFFLINE_QUIT;
    {
        QMutexLocker lock(&m_mutex);
        // Drops a step whose channel was left, whose user was removed, or whose user is already
        // present. A user removed and added again has a new entry number, so steps planned for the
        // old one fail here too.
        if (generation != m_generation || !m_inChannel || !m_users.contains(uid) ||
            m_users[uid].entry != entry || m_users[uid].present || !m_users[uid].isIn(m_channel))
            return;
        RemoteUser &user = m_users[uid];
        user.present = true;
        // Each arrival gets a new number, which the video plan carries as its session, so a
        // returning user's plan differs from the earlier one.
        user.session = ++m_remoteSessions;
        leaveAfter = back ? -1 : user.leaveTimes(m_channel).first;
        reason = user.reason;
    }
    // The handler hears of the user before the sync, so a view it binds during the call is already
    // in the plans that follow.
    if (IRtcEngineEventHandler *h = handler())
        h->onUserJoined(uid, elapsedMs());
    syncVideo();
    // A negative time means that no leave is planned.
    if (leaveAfter >= 0)
        postDelayed(leaveAfter, [this, uid, generation, entry, reason] {
            userLeavesNow(uid, generation, entry, reason);
        });
}

// Counterpart of userJoinsNow(), with the same checks against stale steps. A user who has already
// gone is left alone, so one departure is not reported twice.
void SimRtcEngine::userLeavesNow(uid_t uid, int generation, int entry, USER_OFFLINE_REASON_TYPE reason)
{
    int rejoinAfter = -1;
    {
        QMutexLocker lock(&m_mutex);
        if (generation != m_generation || !m_users.contains(uid) || m_users[uid].entry != entry ||
            !m_users[uid].present)
            return;
        m_users[uid].present = false;
        rejoinAfter = m_users[uid].leaveTimes(m_channel).second;
    }
    // The reverse of joining: the plan that stops the user's video is posted before the handler is
    // told.
    syncVideo();
    if (IRtcEngineEventHandler *h = handler())
        h->onUserOffline(uid, reason);
    // The final true marks the return, which keeps the user from leaving a second time.
    if (rejoinAfter >= 0)
        postDelayed(rejoinAfter,
                    [this, uid, generation, entry] { userJoinsNow(uid, generation, entry, true); });
}

// Ends the channel and cancels the pending steps. Leaving when not in a channel returns 0 without
// an event, but still clears the mutes and remote views.
int SimRtcEngine::leaveChannel()
{
    log(QStringLiteral("leaveChannel()"));
    bool wasIn = false;
    int result = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_initialized)
            return -ERR_NOT_INITIALIZED;
        result = m_leaveResult;
        // A scripted failure leaves the channel, its users and the generation untouched.
        if (result != 0)
            return result;
        // Also true while the join is still waiting for its delay, so leaving then reports
        // onLeaveChannel although no join success was reported.
        wasIn = m_inChannel;
        m_inChannel = false;
        // Makes the pending join, arrivals and departures of this channel stale; no timer has to
        // be tracked down.
        ++m_generation;
        for (RemoteUser &user : m_users)
            user.present = false;
        // As in the vendor's engine, what the client asked about the channel's users holds for
        // that channel: the next one starts receiving everyone, with no user's picture bound to a
        // view. What the engine does with its own camera and microphone stays.
        m_mutedVideoPeers.clear();
        m_mutedAudioPeers.clear();
        m_remoteViews.clear();
    }
    syncVideo();
    refreshTimers();
    if (wasIn) {
        RtcStats stats;
        // Whole seconds, rounded down: 12999 ms gives 12.
        stats.duration = unsigned(elapsedMs() / 1000);
        // stats is captured by value because the event runs after this method has returned.
        postEvent([stats](IRtcEngineEventHandler *h) {
            h->onLeaveChannel(stats);
            h->onConnectionStateChanged(CONNECTION_STATE_DISCONNECTED, CONNECTION_CHANGED_LEAVE_CHANNEL);
        });
    }
    return 0;
}

int SimRtcEngine::startPreview()
{
    log(QStringLiteral("startPreview()"));
    {
        QMutexLocker lock(&m_mutex);
        if (!m_initialized)
            return -ERR_NOT_INITIALIZED;
        // Lets the local source run outside a channel; it still needs a local view, enableVideo()
        // and the capture parameters.
        m_previewing = true;
    }
    syncVideo();
    return 0;
}

int SimRtcEngine::stopPreview()
{
    log(QStringLiteral("stopPreview()"));
    int result = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_initialized)
            return -ERR_NOT_INITIALIZED;
        m_previewing = false;
        // The preview stops even when a failure is scripted; unlike in leaveChannel(), the result
        // only changes what the caller sees.
        result = m_stopPreviewResult;
    }
    syncVideo();
    return result;
}

// Checks the value and keeps nothing: the profile has no effect on the simulation. The same goes
// for the client role and the audio profile.
int SimRtcEngine::setChannelProfile(int profile)
{
    log(QStringLiteral("setChannelProfile(%1)").arg(profile));
    QMutexLocker lock(&m_mutex);
    if (!m_initialized)
        return -ERR_NOT_INITIALIZED;
    return (profile == 0 || profile == 1 || profile == 2) ? 0 : -ERR_INVALID_ARGUMENT;
}

int SimRtcEngine::setClientRole(int role)
{
    log(QStringLiteral("setClientRole(%1)").arg(role));
    QMutexLocker lock(&m_mutex);
    if (!m_initialized)
        return -ERR_NOT_INITIALIZED;
    return (role == CLIENT_ROLE_BROADCASTER || role == CLIENT_ROLE_AUDIENCE) ? 0 : -ERR_INVALID_ARGUMENT;
}

int SimRtcEngine::setAudioProfile(int profile, int scenario)
{
    log(QStringLiteral("setAudioProfile(%1, %2)").arg(profile).arg(scenario));
    QMutexLocker lock(&m_mutex);
    return m_initialized ? 0 : -ERR_NOT_INITIALIZED;
}

// Width, height and frame rate shape the local and the camera test picture; the other fields are
// logged and stored without further effect. A refused configuration leaves the previous one in
// force.
int SimRtcEngine::setVideoEncoderConfiguration(const VideoEncoderConfiguration &c)
{
    log(QStringLiteral("setVideoEncoderConfiguration(%1, %2, %3, %4, %5, %6, %7, %8)")
            .arg(c.width)
            .arg(c.height)
            .arg(c.frameRate)
            .arg(c.minFrameRate)
            .arg(c.bitrate)
            .arg(c.minBitrate)
            .arg(c.orientationMode)
            .arg(c.degradationPreference));
    {
        QMutexLocker lock(&m_mutex);
        if (!m_initialized)
            return -ERR_NOT_INITIALIZED;
        if (c.width <= 0 || c.height <= 0 || c.width > 4096 || c.height > 4096 || c.frameRate <= 0)
            return -ERR_INVALID_ARGUMENT;
        m_encoder = c;
    }
    syncVideo();
    return 0;
}

int SimRtcEngine::setupLocalVideo(const VideoCanvas &canvas)
{
    log(QStringLiteral("setupLocalVideo(%1, %2, %3, \"%4\")")
            .arg(canvas.uid)
            .arg(canvas.view ? QStringLiteral("view") : QStringLiteral("null"))
            .arg(canvas.renderMode)
            .arg(QString::fromUtf8(canvas.channelId)));
    {
        QMutexLocker lock(&m_mutex);
        if (!m_initialized)
            return -ERR_NOT_INITIALIZED;
        // A null view drops the local source from the next plans. The render mode and channel id
        // are only logged.
        m_localView = canvas.view;
        // With 0 here, syncVideo() uses the uid of the channel instead.
        m_localCanvasUid = canvas.uid;
    }
    syncVideo();
    return 0;
}

// Keeps one view per uid; binding again replaces it. The view may be bound before the user
// arrives: its plan stays inactive until the user is present.
int SimRtcEngine::setupRemoteVideo(const VideoCanvas &canvas)
{
    log(QStringLiteral("setupRemoteVideo(%1, %2, %3, \"%4\")")
            .arg(canvas.uid)
            .arg(canvas.view ? QStringLiteral("view") : QStringLiteral("null"))
            .arg(canvas.renderMode)
            .arg(QString::fromUtf8(canvas.channelId)));
    {
        QMutexLocker lock(&m_mutex);
        if (!m_initialized)
            return -ERR_NOT_INITIALIZED;
        if (canvas.view)
            m_remoteViews.insert(canvas.uid, canvas.view);
        else
            m_remoteViews.remove(canvas.uid);
    }
    syncVideo();
    return 0;
}

// Does not need a channel. Each start reads the scripted qualities from the beginning again.
int SimRtcEngine::enableLastmileTest()
{
    log(QStringLiteral("enableLastmileTest()"));
    {
        QMutexLocker lock(&m_mutex);
        if (!m_initialized)
            return -ERR_NOT_INITIALIZED;
        m_lastmileRunning = true;
        m_lastmileIndex = 0;
    }
    refreshTimers();
    return 0;
}

int SimRtcEngine::disableLastmileTest()
{
    log(QStringLiteral("disableLastmileTest()"));
    {
        QMutexLocker lock(&m_mutex);
        if (!m_initialized)
            return -ERR_NOT_INITIALIZED;
        m_lastmileRunning = false;
    }
    refreshTimers();
    return 0;
}

// --- Parameters ---------------------------------------------------------------

int SimRtcEngine::applyParameters(const QJsonObject &values)
{
    // Collected over the whole object, so several video keys cause one sync after the loop.
    bool videoChanged = false;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = values.begin(); it != values.end(); ++it) {
            const QString key = it.key();
            // Every key is kept, known or not. syncVideo() and volumeTick() read their switches
            // from this map.
            m_parameters.insert(key, it.value().toVariant());
            if (key == QLatin1String("che.audio.volume_indication")) {
                const QJsonObject o = it.value().toObject();
                // An absent or negative interval becomes 0, which turns the volume reports off.
                m_volumeInterval = qMax(0, o.value(QStringLiteral("interval")).toInt());
            } else if (key == QLatin1String("rtc.video.mute_peer") ||
                       key == QLatin1String("rtc.audio.mute_peer")) {
                const QJsonObject o = it.value().toObject();
                // Read as a double because a uid may exceed the range of int: toInt() would turn
                // 3000000000 into 0.
                const uid_t peer = uid_t(o.value(QStringLiteral("uid")).toDouble());
                // One branch serves both keys; the reference picks the set to change.
                QSet<uid_t> &muted =
                    key.contains(QLatin1String("video")) ? m_mutedVideoPeers : m_mutedAudioPeers;
                if (o.value(QStringLiteral("mute")).toBool())
                    muted.insert(peer);
                else
                    muted.remove(peer);
                videoChanged = true;
            } else if (key.startsWith(QLatin1String("rtc.video.")) ||
                       key.startsWith(QLatin1String("che.video."))) {
                // Switches such as rtc.video.capture need no handling of their own, since
                // syncVideo() looks them up in m_parameters.
                videoChanged = true;
            }
        }
    }
    if (videoChanged)
        syncVideo();
    refreshTimers();
    return 0;
}

QVariantMap SimRtcEngine::parameters() const
{
    QMutexLocker lock(&m_mutex);
    return m_parameters;
}

// --- Devices ------------------------------------------------------------------

void SimRtcEngine::ensureDefaultDevices()
{
    // Caller holds m_mutex. One virtual device of each kind, then what Qt Multimedia sees.
    if (!m_devicesSet[Cameras]) {
        // A list set by a script raises the flag as well, so even an empty scripted list is not
        // filled with defaults.
        m_devicesSet[Cameras] = true;
        m_devices[Cameras] = {
            {QStringLiteral("Quillory Virtual Camera"), QStringLiteral("quillory-virtual-camera")}};
        const auto cameras = QCameraInfo::availableCameras();
        for (const QCameraInfo &info : cameras)
            m_devices[Cameras].append({info.description(), info.deviceName()});
        // The virtual device comes first and is therefore the default, whatever hardware is
        // present.
        m_currentDevice[Cameras] = m_devices[Cameras].first().id;
    }
    // Indexed by kind. The entries at 0 are fillers, since the loop starts at Playback.
    const QAudio::Mode modes[3] = {QAudio::AudioOutput, QAudio::AudioOutput, QAudio::AudioInput};
    const QString names[3] = {QString(), QStringLiteral("Quillory Virtual Speaker"),
                              QStringLiteral("Quillory Virtual Microphone")};
    const QString ids[3] = {QString(), QStringLiteral("quillory-virtual-speaker"),
                            QStringLiteral("quillory-virtual-microphone")};
    for (int kind = Playback; kind <= Recording; ++kind) {
        if (m_devicesSet[kind])
            continue;
        m_devicesSet[kind] = true;
        m_devices[kind] = {{names[kind], ids[kind]}};
        const auto infos = QAudioDeviceInfo::availableDevices(modes[kind]);
        for (const QAudioDeviceInfo &info : infos)
            m_devices[kind].append({info.deviceName(), QStringLiteral("qt:") + info.deviceName()});
        m_currentDevice[kind] = m_devices[kind].first().id;
    }
}

// Returns a copy, so the caller can go through it without the lock. An unknown kind gives an empty
// list.
QVector<SimDevice> SimRtcEngine::devices(int kind)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultDevices();
    return (kind >= 0 && kind < 3) ? m_devices[kind] : QVector<SimDevice>();
}

// Does not fill the default lists, so the id stays empty until devices(), selectDevice() or a
// setter has run. SimAudioDeviceManager::current() calls devices() first for this reason.
QString SimRtcEngine::currentDevice(int kind) const
{
    QMutexLocker lock(&m_mutex);
    return (kind >= 0 && kind < 3) ? m_currentDevice[kind] : QString();
}

// The id must equal that of a listed device; otherwise the current device stays. Whether the
// device is marked readable plays no part.
int SimRtcEngine::selectDevice(int kind, const QString &id)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultDevices();
    if (kind < 0 || kind >= 3)
        return -ERR_INVALID_ARGUMENT;
    for (const SimDevice &device : qAsConst(m_devices[kind])) {
        if (device.id == id) {
            m_currentDevice[kind] = id;
            return 0;
        }
    }
    return -ERR_INVALID_ARGUMENT;
}

// Any kind other than Playback gives the recording volume.
int SimRtcEngine::deviceVolume(int kind) const
{
    QMutexLocker lock(&m_mutex);
    return kind == Playback ? m_playbackVolume : m_recordingVolume;
}

// Replaces the list and selects its first device, even if the earlier choice is also in the new
// list. An empty list leaves no current device.
void SimRtcEngine::setVideoDevices(const QVector<SimDevice> &devices)
{
    QMutexLocker lock(&m_mutex);
    m_devicesSet[Cameras] = true;
    m_devices[Cameras] = devices;
    m_currentDevice[Cameras] = devices.isEmpty() ? QString() : devices.first().id;
}

// Works as setVideoDevices() does; after an empty list getPlaybackDevice() returns -ERR_FAILED.
void SimRtcEngine::setPlaybackDevices(const QVector<SimDevice> &devices)
{
    QMutexLocker lock(&m_mutex);
    m_devicesSet[Playback] = true;
    m_devices[Playback] = devices;
    m_currentDevice[Playback] = devices.isEmpty() ? QString() : devices.first().id;
}

void SimRtcEngine::setRecordingDevices(const QVector<SimDevice> &devices)
{
    QMutexLocker lock(&m_mutex);
    m_devicesSet[Recording] = true;
    m_devices[Recording] = devices;
    m_currentDevice[Recording] = devices.isEmpty() ? QString() : devices.first().id;
}

// Stored as given, with no range check, and returned unchanged by deviceVolume().
void SimRtcEngine::setDeviceVolumes(int playback, int recording)
{
    QMutexLocker lock(&m_mutex);
    m_playbackVolume = playback;
    m_recordingVolume = recording;
}

// Shows the test picture in the view independently of enableVideo() and of any channel. Starting
// again moves the test to the new view.
int SimRtcEngine::startCameraTest(view_t view)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!view)
            return -ERR_INVALID_ARGUMENT;
        m_cameraTestView = view;
        // A new number for each start, so a restart in the same view still gives a different plan.
        ++m_cameraTestSession;
    }
    syncVideo();
    return 0;
}

int SimRtcEngine::stopCameraTest()
{
    {
        QMutexLocker lock(&m_mutex);
        m_cameraTestView = nullptr;
    }
    syncVideo();
    return 0;
}

// An interval below 10 ms is refused and leaves a running test as it is.
int SimRtcEngine::startRecordingTest(int interval)
{
    {
        QMutexLocker lock(&m_mutex);
        if (interval < 10)
            return -ERR_INVALID_ARGUMENT;
        m_recordingTestInterval = interval;
    }
    refreshTimers();
    return 0;
}

int SimRtcEngine::stopRecordingTest()
{
    {
        QMutexLocker lock(&m_mutex);
        // 0 stands for no test; refreshTimers() then stops the timer.
        m_recordingTestInterval = 0;
    }
    refreshTimers();
    return 0;
}

int SimRtcEngine::startPlaybackTest(const QString &file)
{
    QMutexLocker lock(&m_mutex);
    if (file.isEmpty())
        return -ERR_INVALID_ARGUMENT;
    // Nothing is played here: there is no speaker, only the call is recorded.
    m_playbackTestRunning = true;
    return 0;
}

int SimRtcEngine::stopPlaybackTest()
{
    QMutexLocker lock(&m_mutex);
    m_playbackTestRunning = false;
    return 0;
}

// --- Video --------------------------------------------------------------------

void SimRtcEngine::setRenderFactory(media::IExternalVideoRenderFactory *factory)
{
    {
        QMutexLocker lock(&m_mutex);
        m_renderFactory = factory;
    }
    // A local copy lets the lambda capture the pipeline and not the engine.
    SimVideoPipeline *pipeline = m_pipeline;
    QMetaObject::invokeMethod(
        pipeline, [pipeline, factory] { pipeline->setFactory(factory); }, Qt::QueuedConnection);
    // The factory and the plans go through the same queue, so the pipeline has the new factory
    // before it gets these plans.
    syncVideo();
}

// Describes all video sources anew from the current state and posts the list to the video thread.
// Callers need not work out what changed, but must not hold m_mutex, and may be on any thread.
void SimRtcEngine::syncVideo()
{
    QVector<SimVideoSourcePlan> plans;
    {
        QMutexLocker lock(&m_mutex);
        // A switch that was not set counts as on.
        const auto flag = [this](const char *key) {
            return m_parameters.value(QLatin1String(key), true).toBool();
        };
        const bool localOn = m_videoEnabled && flag("rtc.video.capture") && flag("che.video.local.capture") &&
                             flag("che.video.local.render");
        // A bound view gets a plan even when nothing is to be shown; active tells the pipeline
        // which case it is.
        if (m_localView) {
            SimVideoSourcePlan plan;
            plan.kind = SimVideoSourcePlan::Local;
            plan.uid = m_localCanvasUid ? m_localCanvasUid : m_uid;
            plan.view = m_localView;
            plan.width = m_encoder.width;
            plan.height = m_encoder.height;
            plan.fps = m_encoder.frameRate;
            // The local picture needs its switches on and either a channel or a running preview.
            plan.active = localOn && (m_inChannel || m_previewing);
            // The generation changes with each join and leave, so the local plan differs from one
            // channel to the next.
            plan.session = m_generation;
            plans.append(plan);
        }
        if (m_cameraTestView) {
            SimVideoSourcePlan plan;
            plan.kind = SimVideoSourcePlan::CameraTest;
            plan.uid = 0;
            plan.view = m_cameraTestView;
            plan.width = m_encoder.width;
            plan.height = m_encoder.height;
            plan.fps = m_encoder.frameRate;
            plan.active = true;
            plan.session = m_cameraTestSession;
            plans.append(plan);
        }
        for (auto it = m_remoteViews.cbegin(); it != m_remoteViews.cend(); ++it) {
            // A view may be bound to a uid that is not scripted; value() then gives a default
            // record, and the contains() test below keeps the plan inactive.
            const RemoteUser user = m_users.value(it.key());
            const bool peerMuted = m_mutedVideoPeers.contains(it.key());
            SimVideoSourcePlan plan;
            plan.kind = SimVideoSourcePlan::Remote;
            plan.uid = it.key();
            plan.view = it.value();
            plan.width = user.width;
            plan.height = user.height;
            plan.fps = user.fps;
            plan.rotation = user.rotation;
            // Muting can come from either side: videoMuted is the remote user's own choice,
            // peerMuted is the client's.
            plan.active = m_videoEnabled && m_inChannel && m_users.contains(it.key()) && user.present &&
                          !user.videoMuted && !peerMuted;
            plan.session = user.session;
            plans.append(plan);
        }
        // Posted under the lock: main and callback thread both sync, and the newest state must land last.
        SimVideoPipeline *pipeline = m_pipeline;
        QMetaObject::invokeMethod(
            pipeline, [pipeline, plans] { pipeline->apply(plans); }, Qt::QueuedConnection);
    }
}

// Runs on the callback thread. The first frame of a camera test matches neither branch and is not
// reported.
void SimRtcEngine::onFirstFrame(int kind, uint uid, int width, int height)
{
    IRtcEngineEventHandler *h = handler();
    if (!h)
        return;
    if (kind == SimVideoSourcePlan::Local) {
        h->onFirstLocalVideoFrame(width, height, elapsedMs());
    } else if (kind == SimVideoSourcePlan::Remote) {
        h->onFirstRemoteVideoDecoded(uid, width, height, elapsedMs());
        h->onFirstRemoteVideoFrame(uid, width, height, elapsedMs());
    }
}

// Asks the pipeline directly from the caller's thread, without m_mutex and without waiting for
// queued video work.
quint64 SimRtcEngine::deliveredFrames() const
{
    return m_pipeline->deliveredFrames();
}

quint64 SimRtcEngine::videoGenerationNanos() const
{
    return m_pipeline->generationNanos();
}

quint64 SimRtcEngine::videoRenderNanos() const
{
    return m_pipeline->renderNanos();
}

// --- Periodic reports ----------------------------------------------------------

void SimRtcEngine::refreshTimers()
{
    // The state is read when the posted work runs, not when it is posted, so of several refreshes
    // the last one sees the newest values.
    postToCallback([this] {
        if (!m_networkTimer)
            return;
        QMutexLocker lock(&m_mutex);
        const int quality = m_qualityInterval;
        // Holding the reports stops the network and volume timers; the recording and last-mile
        // tests keep going.
        const bool network = m_inChannel && !m_reportsHeld;
        const int volume = network ? m_volumeInterval : 0;
        const int recording = m_recordingTestInterval;
        const bool lastmile = m_lastmileRunning;
        lock.unlock();
        // A timer already running at the right interval is left alone. Restarting it on each
        // refresh would put off its next tick: refreshes every 500 ms would keep a 2000 ms timer
        // from firing at all.
        const auto set = [](QTimer *timer, bool on, int interval) {
            if (!on)
                timer->stop();
            else if (!timer->isActive() || timer->interval() != interval)
                timer->start(interval);
        };
        set(m_networkTimer, network, quality);
        set(m_volumeTimer, volume > 0, volume);
        set(m_recordingTestTimer, recording > 0, recording);
        set(m_lastmileTimer, lastmile, quality);
    });
}

void SimRtcEngine::networkTick()
{
    // The quality reported in both directions while no sequence is set.
    QPair<int, int> q(1, 1);
    QList<uid_t> remotes;
    {
        QMutexLocker lock(&m_mutex);
        // A tick can still come between leaving the channel and the posted refresh that stops the
        // timer.
        if (!m_inChannel || m_reportsHeld)
            return;
        if (!m_networkSequence.isEmpty()) {
            // The last entry repeats once the sequence is used up: three entries are read as 0, 1,
            // 2, 2 and so on. joinChannel() goes back to the first.
            q = m_networkSequence.at(qMin(m_networkIndex, m_networkSequence.size() - 1));
            ++m_networkIndex;
        }
        for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
            if (it->present)
                remotes.append(it.key());
    }
    IRtcEngineEventHandler *h = handler();
    if (!h)
        return;
    // The local user comes first, as uid 0; the present remote users get the same pair.
    h->onNetworkQuality(0, q.first, q.second);
    for (uid_t uid : qAsConst(remotes)) {
        h->onNetworkQuality(uid, q.first, q.second);
        // Audio quality reuses the receive value, with a fixed delay of 20 and no loss.
        h->onAudioQuality(uid, q.second, 20, 0);
    }
}

// A made-up but repeatable level from 0 to 255. For uid 7 at tick 10 it is 230 + 287 = 517, modulo
// 256 = 5. The unsigned arithmetic keeps the result from going negative on overflow.
int SimRtcEngine::volumeAt(uid_t uid, int tick)
{
    return int((unsigned(tick) * 23u + uid * 41u) % 256u);
}

void SimRtcEngine::volumeTick()
{
    QVector<AudioVolumeInfo> speakers;
    int tick = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_inChannel || m_reportsHeld)
            return;
        // The recording test advances the same counter, so the two reports share one run of
        // levels.
        tick = m_volumeTick++;
        const bool muted = m_parameters.value(QStringLiteral("rtc.audio.mute_me")).toBool();
        // The local speaker is listed even when muted, with volume 0, so the list is not empty;
        // muted remote users are left out of it.
        speakers.append({0, unsigned(muted ? 0 : volumeAt(0, tick))});
        for (auto it = m_users.cbegin(); it != m_users.cend(); ++it)
            if (it->present && !it->audioMuted && !m_mutedAudioPeers.contains(it.key()))
                speakers.append({it.key(), unsigned(volumeAt(it.key(), tick))});
    }
    // The loudest speaker first, as the vendor's engine orders them; the local speaker on a tie.
    std::stable_sort(speakers.begin(), speakers.end(),
                     [](const AudioVolumeInfo &a, const AudioVolumeInfo &b) { return a.volume > b.volume; });
    // The total is the loudest volume, not a sum. At tick 1 the local speaker has 23 and uid 1 has
    // 64: uid 1 is listed first and the total is 64.
    const int total = int(speakers.first().volume);
    if (IRtcEngineEventHandler *h = handler())
        h->onAudioVolumeIndication(speakers.constData(), unsigned(speakers.size()), total);
}

// Reports the local level alone, in or out of a channel; neither the mute parameter nor held
// reports affect it.
void SimRtcEngine::recordingTestTick()
{
    int tick = 0;
    {
        QMutexLocker lock(&m_mutex);
        tick = m_volumeTick++;
    }
    const AudioVolumeInfo self{0, unsigned(volumeAt(0, tick))};
    if (IRtcEngineEventHandler *h = handler())
        h->onAudioVolumeIndication(&self, 1, int(self.volume));
}

void SimRtcEngine::lastmileTick()
{
    int quality = 1;
    {
        QMutexLocker lock(&m_mutex);
        // Catches a tick that comes after the test was disabled but before its timer is stopped.
        if (!m_lastmileRunning)
            return;
        // As with the network sequence, the last entry repeats; with no sequence the quality stays
        // 1.
        if (!m_lastmileSequence.isEmpty())
            quality = m_lastmileSequence.at(qMin(m_lastmileIndex, m_lastmileSequence.size() - 1));
        ++m_lastmileIndex;
    }
    if (IRtcEngineEventHandler *h = handler())
        h->onLastmileQuality(quality);
}

// --- Scripting ----------------------------------------------------------------

void SimRtcEngine::setInitializeResult(int result)
{
    QMutexLocker lock(&m_mutex);
    m_initializeResult = result;
}

// The value is returned to the caller unchanged, so a failure is given as the negative code. 0
// lets joins succeed again.
void SimRtcEngine::setJoinResult(int result)
{
    QMutexLocker lock(&m_mutex);
    m_joinResult = result;
}

void SimRtcEngine::setLeaveResult(int result)
{
    QMutexLocker lock(&m_mutex);
    m_leaveResult = result;
}

void SimRtcEngine::setStopPreviewResult(int result)
{
    QMutexLocker lock(&m_mutex);
    m_stopPreviewResult = result;
}

// Applies to joins made after this call; a join already waiting keeps its delay.
void SimRtcEngine::setJoinDelay(int ms)
{
    QMutexLocker lock(&m_mutex);
    m_joinDelay = qMax(0, ms);
}

void SimRtcEngine::setInterfaceAvailable(InterfaceId iid, bool available)
{
    QMutexLocker lock(&m_mutex);
    if (available)
        m_unavailable.remove(int(iid));
    else
        m_unavailable.insert(int(iid));
}

// Adds a user or updates the one with this uid. In a channel the user's time to join counts from
// this call, otherwise from the completion of the next join. A user already present stays so, with
// the new settings stored.
void SimRtcEngine::addRemoteUser(uid_t uid, int joinAfterMs, int leaveAfterMs,
                                 USER_OFFLINE_REASON_TYPE reason, const QStringList &channels)
{
    int generation = -1;
    int entry = 0;
    {
        QMutexLocker lock(&m_mutex);
        RemoteUser &user = m_users[uid];
        // 0 marks a record not yet added; entries count from 1. An update keeps its number, so
        // steps already planned for the user remain valid.
        if (user.entry == 0)
            user.entry = ++m_remoteEntries;
        entry = user.entry;
        user.joinAfterMs = qMax(0, joinAfterMs);
        user.leaveAfterMs = leaveAfterMs;
        user.reason = reason;
        user.channels = channels;
        // Repeating the call before the user has arrived plans a second arrival; the first to run
        // makes the user present and the other is then dropped.
        if (m_inChannel && !user.present && user.isIn(m_channel))
            generation = m_generation;
    }
    if (generation >= 0)
        scheduleUser(uid, generation, entry, joinAfterMs);
}

// The time is read when the user leaves, so it can still be set for a user who is already present.
// A negative value means no return.
void SimRtcEngine::setRemoteRejoin(uid_t uid, int rejoinAfterMs)
{
    QMutexLocker lock(&m_mutex);
    m_users[uid].rejoinAfterMs = rejoinAfterMs;
}

// Sets the times for one named channel; a second call for the same channel replaces them.
void SimRtcEngine::setRemoteLeaveIn(uid_t uid, const QString &channel, int leaveAfterMs, int rejoinAfterMs)
{
    QMutexLocker lock(&m_mutex);
    m_users[uid].leaveIn.insert(channel, qMakePair(leaveAfterMs, rejoinAfterMs));
}

// Values outside the limits are moved to the nearest one: 500 frames per second becomes 120. The
// sync applies the format to a view already bound.
void SimRtcEngine::setRemoteVideoFormat(uid_t uid, int width, int height, int fps)
{
    {
        QMutexLocker lock(&m_mutex);
        RemoteUser &user = m_users[uid];
        user.width = qBound(2, width, 4096);
        user.height = qBound(2, height, 4096);
        user.fps = qBound(1, fps, 120);
    }
    syncVideo();
}

void SimRtcEngine::setRemoteVideoRotation(uid_t uid, int rotation)
{
    {
        QMutexLocker lock(&m_mutex);
        m_users[uid].rotation = rotation;
    }
    syncVideo();
}

// With the record gone, steps still planned for the user find no match and end. The user is
// reported offline only if present at the time.
void SimRtcEngine::removeRemoteUser(uid_t uid, USER_OFFLINE_REASON_TYPE reason)
{
    bool wasPresent = false;
    {
        QMutexLocker lock(&m_mutex);
        // Uses value() because operator[] would create a record for an unknown uid.
        wasPresent = m_users.value(uid).present;
        m_users.remove(uid);
    }
    syncVideo();
    if (wasPresent)
        postEvent([uid, reason](IRtcEngineEventHandler *h) { h->onUserOffline(uid, reason); });
}

// Does nothing for an unknown uid. For an absent user the state is kept for the next arrival, but
// no event is sent.
void SimRtcEngine::setRemoteVideoMuted(uid_t uid, bool muted)
{
    bool report = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_users.contains(uid))
            return;
        m_users[uid].videoMuted = muted;
        report = m_users[uid].present;
    }
    syncVideo();
    if (report)
        postEvent([uid, muted](IRtcEngineEventHandler *h) { h->onUserMuteVideo(uid, muted); });
}

// Needs no video sync: volumeTick() reads the flag and leaves the user out of the speaker list.
void SimRtcEngine::setRemoteAudioMuted(uid_t uid, bool muted)
{
    bool report = false;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_users.contains(uid))
            return;
        m_users[uid].audioMuted = muted;
        report = m_users[uid].present;
    }
    if (report)
        postEvent([uid, muted](IRtcEngineEventHandler *h) { h->onUserMuteAudio(uid, muted); });
}

// Starts from the first pair again, also in the middle of a channel.
void SimRtcEngine::setNetworkQualitySequence(const QVector<QPair<int, int>> &txRx)
{
    QMutexLocker lock(&m_mutex);
    m_networkSequence = txRx;
    m_networkIndex = 0;
}

void SimRtcEngine::setLastmileQualitySequence(const QVector<int> &qualities)
{
    QMutexLocker lock(&m_mutex);
    m_lastmileSequence = qualities;
    m_lastmileIndex = 0;
}

// Sets the pace of both the network and the last-mile reports. Values below 10 ms are raised to
// 10, and a running timer restarts at the new interval.
void SimRtcEngine::setQualityInterval(int ms)
{
    {
        QMutexLocker lock(&m_mutex);
        m_qualityInterval = qMax(10, ms);
    }
    refreshTimers();
}

// Once this returns with held set, no network or volume report is under way or will start until it
// is called again with false. Because of drain(), it must not be called from a callback.
void SimRtcEngine::setReportsHeld(bool held)
{
    {
        QMutexLocker lock(&m_mutex);
        m_reportsHeld = held;
    }
    refreshTimers();
    drain();
}

// Applies the script through the same setters that code can call directly. A setting whose key is
// absent keeps its value, and bad entries are skipped or replaced by defaults, so one mistake does
// not stop the rest.
void SimRtcEngine::loadScript(const QJsonObject &script)
{
    if (script.contains(QStringLiteral("joinResult")))
        setJoinResult(script.value(QStringLiteral("joinResult")).toInt());
    if (script.contains(QStringLiteral("joinDelayMs")))
        setJoinDelay(script.value(QStringLiteral("joinDelayMs")).toInt());
    if (script.contains(QStringLiteral("qualityIntervalMs"))) {
        // A bad interval would flood the client with reports: keep the one in force.
        const QJsonValue interval = script.value(QStringLiteral("qualityIntervalMs"));
        // setQualityInterval() still applies its own minimum, so a scripted 5 is accepted and
        // becomes 10.
        if (interval.isDouble() && interval.toDouble() >= 1 && interval.toDouble() <= 3600000)
            setQualityInterval(interval.toInt());
        else
            qWarning() << "rtc script: qualityIntervalMs is not a number of milliseconds; kept";
    }
    const QJsonArray users = script.value(QStringLiteral("remoteUsers")).toArray();
    for (const QJsonValue &v : users) {
        const QJsonObject o = v.toObject();
        // The default of -1 makes an absent or non-numeric uid fail the range check below, whose
        // upper end is the largest 32-bit value.
        const double uidValue = o.value(QStringLiteral("uid")).toDouble(-1);
        if (uidValue < 0 || uidValue > 4294967295.0) {
            qWarning() << "rtc script: remote user without a valid uid skipped";
            continue;
        }
        const uid_t uid = uid_t(uidValue);
        // Both spellings are accepted and added together: the list under "channels" and the single
        // name under "channel".
        QStringList channels;
        for (const QJsonValue &name : o.value(QStringLiteral("channels")).toArray())
            if (name.isString() && !name.toString().isEmpty())
                channels.append(name.toString());
        const QJsonValue channel = o.value(QStringLiteral("channel"));
        if (channel.isString() && !channel.toString().isEmpty())
            channels.append(channel.toString());
        if (channels.isEmpty() &&
            (o.contains(QStringLiteral("channels")) || o.contains(QStringLiteral("channel"))))
            qWarning() << "rtc script: remote user names no valid channel; in every channel";
        // Absent times mean joining at once and not leaving.
        addRemoteUser(uid, o.value(QStringLiteral("joinAfterMs")).toInt(0),
                      o.value(QStringLiteral("leaveAfterMs")).toInt(-1), USER_OFFLINE_QUIT, channels);
        setRemoteRejoin(uid, o.value(QStringLiteral("rejoinAfterMs")).toInt(-1));
        const QJsonObject leaveIn = o.value(QStringLiteral("leaveIn")).toObject();
        for (auto it = leaveIn.begin(); it != leaveIn.end(); ++it) {
            // Holds the leave and the rejoin time in that order. [5000, 2000] leaves after 5 s and
            // returns 2 s later; with [5000] the second is -1 and the user stays away.
            const QJsonArray times = it.value().toArray();
            setRemoteLeaveIn(uid, it.key(), times.at(0).toInt(-1), times.at(1).toInt(-1));
        }
        setRemoteVideoFormat(uid, o.value(QStringLiteral("width")).toInt(240),
                             o.value(QStringLiteral("height")).toInt(180),
                             o.value(QStringLiteral("fps")).toInt(15));
    }
    if (script.contains(QStringLiteral("networkQuality"))) {
        QVector<QPair<int, int>> seq;
        for (const QJsonValue &v : script.value(QStringLiteral("networkQuality")).toArray()) {
            // An entry that is not an array, or is too short, gives 1 for the values it lacks.
            const QJsonArray pair = v.toArray();
            seq.append({pair.at(0).toInt(1), pair.at(1).toInt(1)});
        }
        setNetworkQualitySequence(seq);
    }
    if (script.contains(QStringLiteral("lastmileQuality"))) {
        QVector<int> seq;
        for (const QJsonValue &v : script.value(QStringLiteral("lastmileQuality")).toArray())
            seq.append(v.toInt(1));
        setLastmileQualitySequence(seq);
    }
    // A key that is present replaces the default devices even when its list is empty, which is how
    // a script describes a machine without cameras.
    if (script.contains(QStringLiteral("videoDevices")))
        setVideoDevices(devicesFromJson(script.value(QStringLiteral("videoDevices")).toArray()));
    if (script.contains(QStringLiteral("playbackDevices")))
        setPlaybackDevices(devicesFromJson(script.value(QStringLiteral("playbackDevices")).toArray()));
    if (script.contains(QStringLiteral("recordingDevices")))
        setRecordingDevices(devicesFromJson(script.value(QStringLiteral("recordingDevices")).toArray()));
}

// --- Queries ------------------------------------------------------------------

QStringList SimRtcEngine::callLog() const
{
    QMutexLocker lock(&m_mutex);
    return m_callLog;
}

// Empties the log without touching the engine's state, so calls made from here on can be looked at
// alone.
void SimRtcEngine::clearCallLog()
{
    QMutexLocker lock(&m_mutex);
    m_callLog.clear();
}

// True from the accepted joinChannel() call on, before the success is reported.
bool SimRtcEngine::isInChannel() const
{
    QMutexLocker lock(&m_mutex);
    return m_inChannel;
}

// Leaving does not clear the name, so this gives the latest channel joined, or an empty string
// before the first.
QString SimRtcEngine::channelId() const
{
    QMutexLocker lock(&m_mutex);
    return m_channel;
}

// After a join with uid 0 this is the number the engine chose; like the channel name, it is kept
// after leaving.
uid_t SimRtcEngine::localUid() const
{
    QMutexLocker lock(&m_mutex);
    return m_uid;
}

} // namespace rtc
} // namespace agora
