/*
 * Turns the engine's callbacks into signals of the object behind m_engine. Warnings and errors go
 * to the debug log and raise no signal; the remaining callbacks emit one signal, with their
 * arguments passed on nearly unchanged. The handler keeps no state between calls. The audio volume
 * callback is the one that may stay silent, when it has no speaker to report.
 */
#include "media/AgoraRtcEngineInterfaceEvent.h"

#include "media/AgoraRtcEngineInterface.h"
#include "platform/system/LogText.h"

#include <QDebug>
#include <QString>

void AgoraRtcEngineInterfaceEvent::onWarning(int warn, const char *msg)
{
    // A null msg is logged as an empty text. noquote() keeps QDebug from quoting and escaping
    // strings.
    qDebug().noquote() << "onWarning:" << warn << LogText::of(QString::fromUtf8(msg ? msg : ""));
}

void AgoraRtcEngineInterfaceEvent::onError(int err, const char *msg)
{
    qDebug().noquote() << "onError:" << err << LogText::of(QString::fromUtf8(msg ? msg : ""));
}

void AgoraRtcEngineInterfaceEvent::onVideoStopped()
{
    emit m_engine->videoStopped();
}

void AgoraRtcEngineInterfaceEvent::onJoinChannelSuccess(const char *channel, uid_t uid, int elapsed)
{
    // Copied now: the engine's buffer is not ours after the callback returns.
    emit m_engine->joinedChannelSuccess(channel ? QString::fromUtf8(channel) : QString(), uid, elapsed);
}

void AgoraRtcEngineInterfaceEvent::onConnectionStateChanged(agora::rtc::CONNECTION_STATE_TYPE state,
                                                            agora::rtc::CONNECTION_CHANGED_REASON_TYPE reason)
{
    // Both enums are handed on without a cast, unlike the reason in onUserOffline. Queued delivery
    // stores copies of the arguments, so the signal's types must be known to Qt's meta-type
    // system.
    emit m_engine->connectionStateChanged(state, reason);
}

void AgoraRtcEngineInterfaceEvent::onUserJoined(uid_t uid, int elapsed)
{
    emit m_engine->userJoined(uid, elapsed);
}

void AgoraRtcEngineInterfaceEvent::onMicrophoneEnabled(bool enabled)
{
    emit m_engine->microphoneEnabled(enabled);
}

void AgoraRtcEngineInterfaceEvent::onUserMuteAudio(uid_t uid, bool muted)
{
    emit m_engine->userMuteAudio(uid, muted);
}

void AgoraRtcEngineInterfaceEvent::onLeaveChannel(const agora::rtc::RtcStats &stats)
{
    // A queued connection copies the argument while emit runs, so receivers do not depend on the
    // engine's object after the callback.
    emit m_engine->leaveChannel(stats);
}

void AgoraRtcEngineInterfaceEvent::onUserOffline(uid_t uid, agora::rtc::USER_OFFLINE_REASON_TYPE reason)
{
    // A plain int is a type that queued connections carry without registration.
    emit m_engine->userOffline(uid, int(reason));
}

void AgoraRtcEngineInterfaceEvent::onFirstLocalVideoFrame(int width, int height, int elapsed)
{
    emit m_engine->firstLocalVideoFrame(width, height, elapsed);
}

void AgoraRtcEngineInterfaceEvent::onFirstRemoteVideoDecoded(uid_t uid, int width, int height, int elapsed)
{
    emit m_engine->firstRemoteVideoDecoded(uid, width, height, elapsed);
}

void AgoraRtcEngineInterfaceEvent::onFirstRemoteVideoFrame(uid_t uid, int width, int height, int elapsed)
{
    // The signal's name differs from the callback's; firstRemoteVideoDecoded belongs to the
    // decoding callback above.
    emit m_engine->firstRemoteVideoFrameDrawn(uid, width, height, elapsed);
}

void AgoraRtcEngineInterfaceEvent::onUserEnableVideo(uid_t uid, bool enabled)
{
    emit m_engine->userEnableVideo(uid, enabled);
}

void AgoraRtcEngineInterfaceEvent::onUserMuteVideo(uid_t uid, bool muted)
{
    emit m_engine->userMuteVideo(uid, muted);
}

void AgoraRtcEngineInterfaceEvent::onUserEnableLocalVideo(uid_t uid, bool enabled)
{
    emit m_engine->userEnableLocalVideo(uid, enabled);
}

void AgoraRtcEngineInterfaceEvent::onAudioQuality(uid_t uid, int quality, unsigned short delay,
                                                  unsigned short lost)
{
    emit m_engine->audioQuality(uid, quality, delay, lost);
}

void AgoraRtcEngineInterfaceEvent::onNetworkQuality(uid_t uid, int txQuality, int rxQuality)
{
    emit m_engine->networkQuality(uid, txQuality, rxQuality);
}

void AgoraRtcEngineInterfaceEvent::onAudioVolumeIndication(const agora::rtc::AudioVolumeInfo *speakers,
                                                           unsigned int speakerNumber, int totalVolume)
{
    // A report without any speaker has no uid to give; receivers would look up a seat by garbage.
    if (!speakers || speakerNumber == 0)
        return;
    // One signal per report: the first entry's uid goes out with the volume of the whole report.
    // With speakers 7, 9 and 12 and a total of 180, receivers get (7, 180).
    emit m_engine->audioVolume(speakers[0].uid, totalVolume);
}

void AgoraRtcEngineInterfaceEvent::onLastmileQuality(int quality)
{
    qDebug() << "quality" << quality;
    emit m_engine->lastmileQuality(quality);
}
