/*
 * Carries out the teacher's stage commands by moving existing tiles between their home parent and
 * the current board, while keeping voice, video and pen rights in step. The row methods hand the
 * handlers to the room's dispatcher. "header_pk" puts the student's own seat tile on the board,
 * whereas "rostrum" shows the student in a separate stage tile, or in the own video tile for the
 * own user. The rostrum handlers share the stage uid, which belongs to the room and records who
 * was called up last.
 */
#include "rooms/seats/SeatStage.h"

#include "board/BoardView.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "rooms/BoardTools.h"
#include "rooms/MediaRights.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomMembers.h"
#include "rooms/RoomMessage.h"

#include <QLabel>

namespace {

// Where a student called onto the stage stands on the board.
constexpr QPoint StagePlace(40, 40);

} // namespace

// The stage uid is kept as a reference, so writes here are seen by the room at once and the
// variable must outlive this object. The seats are held as a copy of the pointer array.
SeatStage::SeatStage(const Parts &parts, uid_t &stageUid, BoardTools *board, MediaRights *media,
                     const RoomMembers *members)
    : m_seats(parts.seats), m_pSeatArea(parts.seatArea), m_pStageVideo(parts.stageVideo),
      m_pOwnVideo(parts.ownVideo), m_returnOwnTile(parts.returnOwnTile), m_uStageUid(stageUid),
      m_board(board), m_media(media), m_members(members)
{
}

QString SeatStage::voiceIcon(bool open)
{
    return open ? QStringLiteral(":/Image/sixteen/xszb_icon_voice.png")
                : QStringLiteral(":/Image/sixteen/xszb_icon_novoice.png");
}

// Null stands both for an index out of range and for an empty slot, so callers test only the
// pointer.
StudentHeaderWidget *SeatStage::seat(int index) const
{
    return index >= 0 && index < int(m_seats.size()) ? m_seats[size_t(index)] : nullptr;
}

RoomDispatch::Domain SeatStage::headerMoveRow()
{
    // The handler captures this, so the stage must outlive the returned row; the same goes for the
    // other two rows.
    const RoomDispatch::Handler move = [this](const RoomMessage &m) { onHeaderMove(m); };
    return RoomDispatch::commands(
        QStringLiteral("header_move"),
        {{QStringLiteral("start"), move}, {QStringLiteral("move"), move}, {QStringLiteral("end"), move}},
        RoomDispatch::NeedsCommand);
}

RoomDispatch::Domain SeatStage::headerPkRow()
{
    return RoomDispatch::commands(
        QStringLiteral("header_pk"),
        {{QStringLiteral("up"), [this](const RoomMessage &m) { onHeaderPkUp(m); },
          RoomDispatch::NeedsContent},
         {QStringLiteral("down"), [this](const RoomMessage &m) { onHeaderPkDown(m); },
          RoomDispatch::NeedsContent}},
        RoomDispatch::NeedsCommand);
}

RoomDispatch::Domain SeatStage::rostrumRow()
{
    return RoomDispatch::commands(
        QStringLiteral("rostrum"),
        {{QStringLiteral("up"), [this](const RoomMessage &m) { onRostrumUp(m); }, RoomDispatch::NeedsContent},
         {QStringLiteral("down"), [this](const RoomMessage &m) { onRostrumDown(m); },
          RoomDispatch::NeedsContent},
         {QStringLiteral("reset"), [this](const RoomMessage &) { onRostrumReset(); }}},
        RoomDispatch::NeedsCommand);
}

void SeatStage::onHeaderMove(const RoomMessage &message)
{
    // The message's point is converted with the current board area size. Without a usable point
    // the command is dropped. Only the position changes here: parent, stage flag and voice stay as
    // they are.
    const QSize area = m_board->areaSize();
    const std::optional<QPoint> point = message.boardPoint(area.width(), area.height());
    if (!point)
        return;
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && RoomIds::matches(tile->uid(), uid))
            tile->move(*point);
    }
}

void SeatStage::onHeaderPkUp(const RoomMessage &message)
{
    const QSize area = m_board->areaSize();
    // A missing point drops the whole command, including the voice and pen rights below.
    const std::optional<QPoint> point = message.boardPoint(area.width(), area.height());
    if (!point)
        return;
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !RoomIds::matches(tile->uid(), uid))
            continue;
        // Reparented only when needed, because setParent() hides a widget and resets its position.
        // That is also why move(), show() and raise() come afterwards. With no current board the
        // tile keeps its parent.
        if (BoardView *board = m_board->currentBoard(); board && tile->parentWidget() != board)
            tile->setParent(board);
        tile->setOnStage(true);
        tile->setVoiceIcon(voiceIcon(true));
        tile->setAudioOpen(true);
        tile->move(*point);
        tile->show();
        tile->raise();
        rtc->muteRemoteAudio(RoomIds::toUid(uid), false);
    }
    // Outside the loop, so the own rights are granted once and do not depend on a seat tile having
    // matched.
    if (RoomIds::isOwn(uid))
        setOwnStageRights(true);
}

void SeatStage::onHeaderPkDown(const RoomMessage &message)
{
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !RoomIds::matches(tile->uid(), uid))
            continue;
        // Takes the tile off the board and closes its voice marks; the remote audio is muted
        // separately because returnSeatHome() does not touch the media engine.
        returnSeatHome(tile);
        rtc->muteRemoteAudio(RoomIds::toUid(uid), true);
    }
    if (RoomIds::isOwn(uid)) {
        if (StudentHeaderWidget *own = seat(0))
            own->setSpeaking(false);
        setOwnStageRights(false);
    }
}

// The parent is changed before the move because the home position is in seat-area coordinates, and
// show() comes last because reparenting hides the tile.
void SeatStage::returnSeatHome(StudentHeaderWidget *tile)
{
    if (tile->parentWidget() != m_pSeatArea)
        tile->setParent(m_pSeatArea);
    tile->setOnStage(false);
    closeVoice(tile);
    tile->move(tile->homePosition());
    tile->show();
}

void SeatStage::closeVoice(StudentHeaderWidget *tile)
{
    tile->setSpeaking(false);
    tile->setAudioOpen(false);
    tile->setVoiceIcon(voiceIcon(false));
}

void SeatStage::closeSeatsVoice(uid_t uid)
{
    // Runs through all seats without stopping at the first match, so several tiles with the same
    // uid are all closed.
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && RoomIds::matches(tile->uid(), uid))
            closeVoice(tile);
    }
}

void SeatStage::hideStageTile()
{
    if (!m_pStageVideo)
        return;
    m_pStageVideo->setVoiceBadgeVisible(false);
    m_pStageVideo->setPenBadgeVisible(false);
    m_pStageVideo->hide();
}

// Pen and microphone are switched together so that the two rights cannot drift apart on the
// header_pk and rostrum paths.
void SeatStage::setOwnStageRights(bool on)
{
    m_board->setPenEnabled(on);
    m_media->setOwnAudioOpen(on);
}

void SeatStage::onRostrumUp(const RoomMessage &message)
{
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    // One student at a time: whoever stood there before loses the stage's picture and voice.
    if (m_uStageUid != RoomIds::None && !RoomIds::matches(m_uStageUid, uid) && !RoomIds::isOwn(m_uStageUid))
        clearStage();
    // Must follow clearStage(), which needs the old uid to mute that student and then resets the
    // record to None.
    m_uStageUid = RoomIds::toUid(uid);
    BoardView *board = m_board->currentBoard();
    // The own user appears in the own video tile, so no remote canvas or member lookup is needed
    // and the branch returns early.
    if (RoomIds::isOwn(uid)) {
        if (m_pOwnVideo) {
            if (board && m_pOwnVideo->parentWidget() != board)
                m_pOwnVideo->setParent(board);
            m_pOwnVideo->show();
            m_pOwnVideo->raise();
            m_pOwnVideo->move(StagePlace);
        }
        setOwnStageRights(true);
        if (StudentHeaderWidget *own = seat(0)) {
            own->setVoiceIcon(voiceIcon(true));
            own->setAudioOpen(true);
        }
        return;
    }
    // The member list supplies the name. A uid that is not in it leaves the stage tile untouched,
    // although the record above is already set and the seats below are still marked.
    for (const MemberRecord &member : m_members->members().records()) {
        if (!RoomIds::matches(member.agoraId, uid) || !m_pStageVideo)
            continue;
        // The stream is bound to the tile's picture before its video is unmuted.
        rtc->setRemoteCanvas(m_uStageUid, m_pStageVideo->imageVideo());
        if (board && m_pStageVideo->parentWidget() != board)
            m_pStageVideo->setParent(board);
        rtc->muteRemoteVideo(m_uStageUid, false);
        m_pStageVideo->setUid(m_uStageUid);
        m_pStageVideo->setName(member.name);
        m_pStageVideo->setVoiceBadgeVisible(false);
        m_pStageVideo->setPenBadgeVisible(false);
        m_pStageVideo->show();
        m_pStageVideo->raise();
        m_pStageVideo->move(StagePlace);
        rtc->muteRemoteAudio(m_uStageUid, false);
    }
    // The student's seat stays where it is and only shows an open voice; its star count is copied
    // to the stage tile.
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !RoomIds::matches(tile->uid(), uid))
            continue;
        tile->setAudioOpen(true);
        tile->setVoiceIcon(voiceIcon(true));
        if (m_pStageVideo)
            m_pStageVideo->setStarCount(tile->starCount());
    }
}

void SeatStage::clearStage()
{
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    // Kept in a local because the uid is still needed for the seats before the record is cleared.
    // For None or the own uid the remote calls are skipped, but the tile is hidden all the same.
    const uid_t previous = m_uStageUid;
    if (previous != RoomIds::None && !RoomIds::isOwn(previous)) {
        rtc->muteRemoteAudio(previous, true);
        rtc->muteRemoteVideo(previous, true);
        rtc->setRemoteCanvas(previous, nullptr);
    }
    hideStageTile();
    if (m_pStageVideo)
        m_pStageVideo->setVideoVisible(false);
    closeSeatsVoice(previous);
    m_uStageUid = RoomIds::None;
}

void SeatStage::onRostrumDown(const RoomMessage &message)
{
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    if (RoomIds::isOwn(uid)) {
        if (!m_pOwnVideo)
            return;
        // Puts the own tile back in its panel through the room's callback, as this class does not
        // know that place.
        m_returnOwnTile();
        setOwnStageRights(false);
        if (StudentHeaderWidget *own = seat(0))
            closeVoice(own);
        // The record is cleared only if it names the own user, so another student recorded there
        // is kept.
        if (RoomIds::isOwn(m_uStageUid))
            m_uStageUid = RoomIds::None;
        return;
    }
    rtc->muteRemoteAudio(RoomIds::toUid(uid), true);
    rtc->muteRemoteVideo(RoomIds::toUid(uid), true);
    // The stage shows whom the last "up" named, whichever student this names.
    if (m_uStageUid != RoomIds::None && !RoomIds::isOwn(m_uStageUid))
        rtc->setRemoteCanvas(m_uStageUid, nullptr);
    hideStageTile();
    closeSeatsVoice(RoomIds::toUid(uid));
    // The mirror case: a "down" for someone else leaves the own user's record in place.
    if (!RoomIds::isOwn(m_uStageUid))
        m_uStageUid = RoomIds::None;
}

void SeatStage::onRostrumReset()
{
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    for (StudentHeaderWidget *tile : m_seats) {
        // Only seats carrying the stage flag are sent home. "header_pk" sets that flag; a
        // "rostrum" call does not.
        if (!tile || !tile->isOnStage())
            continue;
        returnSeatHome(tile);
        rtc->muteRemoteAudio(tile->uid(), true);
    }
    if (m_pOwnVideo) {
        rtc->muteLocalAudio(true);
        // Back at its home in the panel: left where it stood on the board, it would cover the
        // hand-up, pen and undo buttons.
        m_returnOwnTile();
        m_pOwnVideo->setVoiceBadgeVisible(false);
        m_pOwnVideo->setPenBadgeVisible(false);
        // The microphone is off: the own seat no longer shows an open voice.
        if (StudentHeaderWidget *own = seat(0))
            closeVoice(own);
    }
    // Has to run before the record is cleared below, since it still needs the uid to unbind the
    // canvas.
    if (m_uStageUid != RoomIds::None && !RoomIds::isOwn(m_uStageUid)) {
        rtc->muteRemoteVideo(m_uStageUid, true);
        rtc->setRemoteCanvas(m_uStageUid, nullptr);
    }
    m_uStageUid = RoomIds::None;
    hideStageTile();
    // Withdrawn whether or not there is an own video tile.
    m_board->setPenEnabled(false);
}

// Returns a single seat by index, whether or not it is flagged as on stage. Unlike
// returnSeatHome() it also mutes the student's remote audio.
void SeatStage::returnSeatFromStage(int index)
{
    StudentHeaderWidget *tile = seat(index);
    if (!tile)
        return;
    if (tile->parentWidget() != m_pSeatArea)
        tile->setParent(m_pSeatArea);
    tile->setOnStage(false);
    tile->setVoiceIcon(voiceIcon(false));
    tile->setAudioOpen(false);
    tile->move(tile->homePosition());
    tile->setSpeaking(false);
    tile->show();
    // A free seat has no student to mute, so the media engine is left alone.
    if (tile->uid() != StudentHeaderWidget::NoUid)
        AgoraRtcEngineInterface::instance()->muteRemoteAudio(tile->uid(), true);
}
