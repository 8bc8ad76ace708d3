/*
 * Turns the room's media messages into changes to the RTC engine, the video tiles, the award sound
 * and the pen. The row builders tie a message domain to its handler; a handler tells the whole
 * class from one student by "mode" where the message has one, and this student from the others by
 * uid. Hooks set by the room replace a default action or add what the room does for other
 * students. The setters at the end are the defaults for the student's own microphone and camera,
 * and the last two methods work on the engine without any message.
 */
#include "rooms/MediaRights.h"

#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/VideoWidget.h"
#include "rooms/BoardTools.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomMessage.h"

#include <QMediaPlayer>

// The own tile is taken as a function and asked for at each use, so a tile built later is still
// found; null means there is none.
MediaRights::MediaRights(BoardTools *board, QMediaPlayer *awardSound, std::function<VideoWidget *()> ownVideo)
    : m_board(board), m_awardSound(awardSound), m_ownVideo(std::move(ownVideo))
{
}

RoomDispatch::Domain MediaRights::videoRow()
{
    return RoomDispatch::domain(
        QStringLiteral("video"), [this](const RoomMessage &m) { onVideo(m); }, RoomDispatch::NeedsContent);
}

RoomDispatch::Domain MediaRights::audioRow()
{
    return RoomDispatch::domain(
        QStringLiteral("audio"), [this](const RoomMessage &m) { onAudio(m); }, RoomDispatch::NeedsContent);
}

RoomDispatch::Domain MediaRights::awardRow()
{
    return RoomDispatch::commands(
        QStringLiteral("award"),
        {{QStringLiteral("six"), [this](const RoomMessage &m) { onAward(m); }, RoomDispatch::NeedsContent}});
}

RoomDispatch::Domain MediaRights::penRow()
{
    return RoomDispatch::domain(
        QStringLiteral("pen"), [this](const RoomMessage &m) { onPen(m); }, RoomDispatch::NeedsContent);
}

// Listing the two commands with empty handlers keeps them from reaching the fallback, onVideoMove.
RoomDispatch::Domain MediaRights::videoMoveRow()
{
    // A drag's start and end move nothing; every other command, or none, moves.
    return RoomDispatch::commands(QStringLiteral("video_move"),
                                  {{QStringLiteral("start"), RoomDispatch::Handler()},
                                   {QStringLiteral("end"), RoomDispatch::Handler()}},
                                  RoomDispatch::NeedsContent,
                                  [this](const RoomMessage &m) { onVideoMove(m); });
}

// Without a classVideo hook, a command for the whole class switches this student's camera only. A
// mode other than "all" or "single" changes nothing.
void MediaRights::onVideo(const RoomMessage &message)
{
    const bool open = message.isOpen();
    const QString mode = message.textValue(QStringLiteral("mode"));
    if (mode == QLatin1String("all")) {
        if (m_hooks.classVideo)
            m_hooks.classVideo(open);
        else
            setOwnVideoOn(open);
    } else if (mode == QLatin1String("single")) {
        const qint64 uid = message.idValue(QStringLiteral("uid"));
        if (RoomIds::isOwn(uid))
            setOwnVideoOn(open);
        else if (m_hooks.studentVideo)
            m_hooks.studentVideo(RoomIds::toUid(uid), open);
    }
}

void MediaRights::onAudio(const RoomMessage &message)
{
    const bool open = message.isOpen();
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    const QString mode = message.textValue(QStringLiteral("mode"));
    if (mode == QLatin1String("all")) {
        if (m_hooks.classAudio)
            m_hooks.classAudio(open);
        else
            setOwnAudioOpen(open);
        // Runs with or without the hook, which covers only the room's part. The engine's flag is
        // the reverse of the message's: open = true gives mute = false. qAsConst keeps the loop
        // from detaching the shared list.
        for (const RoomUser &user : qAsConst(HttpInterFace::instance()->enterRoomUsers))
            rtc->muteRemoteAudio(RoomIds::toUid(user.id), !open);
        return;
    }
    // Any other mode switches nobody's microphone.
    if (mode != QLatin1String("single"))
        return;
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    if (RoomIds::isOwn(uid)) {
        if (m_hooks.ownMicrophone)
            m_hooks.ownMicrophone(open);
        else
            setOwnAudioOpen(open);
    } else {
        // The engine is switched here in any case; the hook only lets the room follow, for
        // instance on that student's seat.
        rtc->muteRemoteAudio(RoomIds::toUid(uid), !open);
        if (m_hooks.studentAudio)
            m_hooks.studentAudio(RoomIds::toUid(uid), open);
    }
}

// The animation and the sound are decided separately: a hook's return value says whether the sound
// plays, and without a hook it does. So an award to another student in a room without studentAward
// shows nothing on the own tile but is still heard.
void MediaRights::onAward(const RoomMessage &message)
{
    const std::optional<int> kind = message.awardKind();
    if (!kind)
        return;
    VideoWidget *own = m_ownVideo();
    bool sound = true;
    // Unlike the other handlers, any mode but "all" is taken as an award to one student.
    if (message.textValue(QStringLiteral("mode")) == QLatin1String("all")) {
        if (m_hooks.classAward)
            sound = m_hooks.classAward(*kind);
        else if (own)
            own->playAward(*kind);
    } else {
        const qint64 uid = message.idValue(QStringLiteral("uid"));
        if (m_hooks.studentAward)
            sound = m_hooks.studentAward(uid, *kind);
        else if (RoomIds::isOwn(uid) && own)
            own->playAward(*kind);
    }
    if (sound)
        m_awardSound->play();
}

void MediaRights::onPen(const RoomMessage &message)
{
    const bool open = message.isOpen();
    const QString mode = message.textValue(QStringLiteral("mode"));
    if (mode == QLatin1String("all")) {
        // The board is switched before the hook runs, so the room already finds the new pen state
        // there.
        m_board->setPenEnabled(open);
        if (m_hooks.studentPenChanged)
            m_hooks.studentPenChanged();
    } else if (mode == QLatin1String("single")) {
        if (RoomIds::isOwn(message.idValue(QStringLiteral("uid")))) {
            if (m_hooks.ownDrawing)
                m_hooks.ownDrawing(open);
            else
                m_board->setPenEnabled(open);
        } else if (m_hooks.studentPenChanged) {
            // Another student's pen leaves this board's pen alone; the room is only told that
            // something changed.
            m_hooks.studentPenChanged();
        }
    }
}

void MediaRights::onVideoMove(const RoomMessage &message)
{
    // Read for each message, so the point is scaled to the board's present size.
    const QSize area = m_board->areaSize();
    const std::optional<QPoint> point = message.boardPoint(area.width(), area.height());
    if (!point)
        return;
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    VideoWidget *own = m_ownVideo();
    // Ownership is tested again in the second branch, so that a missing own tile does not send the
    // own uid to moveStudentTile.
    if (RoomIds::isOwn(uid) && own)
        own->move(*point);
    else if (!RoomIds::isOwn(uid) && m_hooks.moveStudentTile)
        m_hooks.moveStudentTile(uid, *point);
}

// The badge and the engine change together; without a tile the microphone is still switched.
void MediaRights::setOwnAudioOpen(bool open)
{
    if (VideoWidget *own = m_ownVideo())
        own->setVoiceBadgeVisible(open);
    AgoraRtcEngineInterface::instance()->muteLocalAudio(!open);
}

void MediaRights::setOwnVideoOn(bool on)
{
    if (VideoWidget *own = m_ownVideo())
        own->setVideoVisible(on);
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    // Both calls are needed: the first starts or stops the camera, the second the sending of its
    // picture. Off gives enableLocalVideo(false) and muteLocalVideo(true).
    rtc->enableLocalVideo(on);
    rtc->muteLocalVideo(!on);
}

// Lifts the two mutes only; the tile, its badge and the enableLocalVideo setting stay as they are.
void MediaRights::restoreOwnMedia()
{
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->muteLocalAudio(false);
    rtc->muteLocalVideo(false);
}

void MediaRights::selectSavedCamera()
{
    const QVariantMap devices = AgoraRtcEngineInterface::instance()->videoDevices();
    const QStringList guids = devices.value(QStringLiteral("guid")).toStringList();
    const QString stored =
        ClientConfig::instance()->readSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex"));
    // Must come before the conversion: an empty text would turn into 0 and select the first
    // camera.
    if (stored.isEmpty())
        return;
    // A text that is no number counts as 0.
    const int index = stored.toInt();
    // A stored 2 with only two cameras present is out of range, and the engine keeps the device it
    // has.
    if (index >= 0 && index < guids.size())
        AgoraRtcEngineInterface::instance()->setVideoDevice(guids.at(index));
}
