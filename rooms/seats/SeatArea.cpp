/*
 * Keeps the sixteen seat tiles in step with the seat book, the teacher's audio switches, the
 * engine's volume reports, awards, stars and head pictures. create() has to run first, because the
 * tiles and their panel are made there; before that the loops find only null tiles and skip them.
 * The book decides which tile and place a member gets, and showSeat(), placeSeat() and freeSeat()
 * carry that over to the tiles. Later calls find a member by the uid stored on the tile, while the
 * student's own seat is addressed as index 0. A tile may leave the panel for the board, so most
 * moves depend on its on-stage flag.
 */
#include "rooms/seats/SeatArea.h"

#include "app/HttpInterFace.h"
#include "app/SocketFrame.h"
#include "app/SocketHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "rooms/HeadPickerHost.h"
#include "rooms/HeadSelecteWidget.h"
#include "rooms/MediaRights.h"
#include "rooms/MemberTable.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomPageData.h"
#include "rooms/ShareObjectReader.h"
#include "rooms/seats/SeatStage.h"

#include <QJsonDocument>
#include <QLabel>
#include <QtDebug>

namespace {

constexpr const char *PanelStyle = "QLabel{background:rgba(252,240,225,1);border-radius:10px;}";
// A volume above this is speaking.
constexpr int SpeakingVolume = 50;
// The highest picture number setHeaderIcon() accepts; the pictures count from 1.
constexpr int HeadPictureCount = 24;
// What the lottery page is told about the seat rooms.
constexpr int SeatLotteryMode = 16;

} // namespace

// The window's metrics and its three functions are used without a test, so they have to be set;
// calling an empty std::function throws. The two video functions may return null, which the
// callers check.
SeatArea::SeatArea(Window window, MediaRights *media, RoomMembers *members)
    : m_window(std::move(window)), m_media(media), m_members(members)
{
    m_pHeadPicker = new HeadPickerHost(m_window.window);
}

QLabel *SeatArea::createPanel(const char *name, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QString::fromLatin1(PanelStyle));
    label->setGeometry(geometry);
    return label;
}

void SeatArea::create(QWidget *host)
{
    const SeatRoomMetrics &m = *m_window.metrics;
    m_pPanel = createPanel("ChatRoomSixTeen_SeatArea", m.seatArea, host);
    for (int i = 0; i < SeatCount; ++i) {
        auto *tile = new StudentHeaderWidget(m.seatScale, m_pPanel);
        tile->setObjectName(QStringLiteral("ChatRoomSixTeen_Seat%1").arg(i));
        tile->move(m.seatPlace[size_t(i)]);
        // The home can differ from the first place. freeSeat() and bringSeatsHome() move the tile
        // to its home, and showSeat() and placeSeat() replace that home with the member's place.
        tile->setHomePosition(m.seatHome[size_t(i)]);
        tile->hide();
        m_seats[size_t(i)] = tile;
    }
}

StudentHeaderWidget *SeatArea::seat(int index) const
{
    return index >= 0 && index < SeatCount ? m_seats[size_t(index)] : nullptr;
}

// Compares the uid stored on the tiles and does not ask the seat book. When several tiles match,
// the lowest index wins.
int SeatArea::seatOf(uid_t uid) const
{
    for (int i = 0; i < SeatCount; ++i) {
        if (m_seats[size_t(i)] && RoomIds::matches(m_seats[size_t(i)]->uid(), uid))
            return i;
    }
    return -1;
}

// --- members on the seats -----------------------------------------------------------------------

MemberRecord SeatArea::ownMemberRecord()
{
    const HttpInterFace *data = HttpInterFace::instance();
    return MemberRecord{RoomIds::ownUid(), data->user_id, data->name};
}

QString SeatArea::ownSeatName()
{
    const HttpInterFace *data = HttpInterFace::instance();
    // The number of the last roster entry with the student's account.
    const int number =
        MemberTable::rosterNumber(data->enterRoomUsers, ownMemberRecord(), MemberTable::RosterKey::UserId);
    return MemberTable::seatName(number, data->name);
}

// Has to run before other members are seated, because the book gives tile 0 to whoever comes
// first. The own microphone, volume reports with uid 0 and the chosen head picture all go to
// seat(0).
void SeatArea::seatOwnStudent()
{
    const MemberRecord own = ownMemberRecord();
    // Seat 0 is the student's: the first free tile and place of a book that a reset emptied.
    const auto taken = m_members->seatBook().seatMember(own.agoraId);
    if (!taken || taken->seat.tile != 0) {
        qWarning() << "seat room: the own seat is not seat 0 of the book";
        return;
    }
    // A student already in the book counts as a rejoin, which leaves the voice picture and the
    // audio flag as they were.
    showSeat(taken->seat, own,
             taken->already ? RoomMembers::SeatCause::Rejoin : RoomMembers::SeatCause::Join);
}

void SeatArea::showSeat(const SeatBook::Seat &place, const MemberRecord &member, RoomMembers::SeatCause cause)
{
    StudentHeaderWidget *tile = seat(place.tile);
    if (!tile)
        return;
    const int number = MemberTable::rosterNumber(HttpInterFace::instance()->enterRoomUsers, member,
                                                 MemberTable::RosterKey::UserId);
    tile->setName(MemberTable::seatName(number, member.name));
    tile->setOnline(true);
    tile->setOccupied(true);
    tile->setUid(member.agoraId);
    // The tile and its position are separate numbers: a seat with tile 5 and position 2 shows
    // m_seats[5] at seatPlace[2].
    const QPoint position = m_window.metrics->seatPlace[size_t(place.position)];
    if (cause != RoomMembers::SeatCause::Join && tile->isOnStage()) {
        // On the board the seat stays where the teacher put it, with its voice (a member list sent
        // again after a reconnection too); it goes to its home when the teacher takes it down.
        tile->setHomePosition(position);
        tile->show();
        return;
    }
    // In Qt a change of parent hides the widget, so the show() at the end is needed even for a
    // tile that was visible. The move comes after it because positions are relative to the parent.
    if (tile->parentWidget() != m_pPanel)
        tile->setParent(m_pPanel);
    tile->move(position);
    tile->setHomePosition(position);
    // A rejoin keeps the voice the teacher gave; for other causes the seat starts with its audio
    // closed.
    if (cause != RoomMembers::SeatCause::Rejoin) {
        tile->setVoiceIcon(SeatStage::voiceIcon(false));
        tile->setAudioOpen(false);
    }
    tile->show();
}

// Empties the tile only; the seat book is not changed here.
void SeatArea::freeSeat(int index)
{
    StudentHeaderWidget *tile = seat(index);
    if (!tile)
        return;
    tile->setOnline(false);
    // Without this, placeSeat() would take the empty tile for one on the board and change only its
    // home, not its position.
    tile->setOnStage(false);
    tile->setOccupied(false);
    tile->setAudioOpen(false);
    tile->setSpeaking(false);
    tile->setUid(StudentHeaderWidget::NoUid);
    if (tile->parentWidget() != m_pPanel)
        tile->setParent(m_pPanel);
    tile->move(tile->homePosition());
    tile->hide();
}

void SeatArea::placeSeat(const SeatBook::Seat &place)
{
    StudentHeaderWidget *tile = seat(place.tile);
    // An unknown tile or a position outside 0 to 15 changes nothing.
    if (!tile || place.position < 0 || place.position >= SeatCount)
        return;
    const QPoint position = m_window.metrics->seatPlace[size_t(place.position)];
    tile->setHomePosition(position);
    // A seat on the board goes to its new home when the teacher takes it down.
    if (!tile->isOnStage())
        tile->move(position);
}

// Touches only tiles flagged as on stage; seats in the panel keep their voice and place. Members
// stay bound to their tiles.
void SeatArea::bringSeatsHome(bool pageShown)
{
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !tile->isOnStage())
            continue;
        // The home is given in the panel's coordinates, so the tile changes its parent before it
        // moves. That change hides it, and the show() below brings it back.
        if (pageShown && tile->parentWidget() != m_pPanel)
            tile->setParent(m_pPanel);
        tile->setOnStage(false);
        tile->setVoiceIcon(SeatStage::voiceIcon(false));
        tile->setAudioOpen(false);
        tile->move(tile->homePosition());
        tile->show();
    }
}

void SeatArea::reset()
{
    // seatOwnStudent() needs the empty book to get tile 0 again in the next class.
    m_members->seatBook().clear();
    const SeatRoomMetrics &m = *m_window.metrics;
    for (int i = 0; i < SeatCount; ++i) {
        StudentHeaderWidget *tile = m_seats[size_t(i)];
        if (!tile)
            continue;
        tile->hide();
        // The parent comes first, as the places below are measured within the panel.
        if (tile->parentWidget() != m_pPanel)
            tile->setParent(m_pPanel);
        tile->clearSeat();
        // Where a fresh window has it: its first place, with the home the layout gives it.
        tile->move(m.seatPlace[size_t(i)]);
        tile->setHomePosition(m.seatHome[size_t(i)]);
    }
    m_pHeadPicker->closePicker();
}

// --- audio --------------------------------------------------------------------------------------

void SeatArea::setAllSeatsAudio(bool open)
{
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile)
            continue;
        tile->setVoiceIcon(SeatStage::voiceIcon(open));
        tile->setAudioOpen(open);
        // Closing the audio also takes the mark away at once. Opening it sets no mark; that waits
        // for the next loud volume report in markSpeaking().
        if (!open)
            tile->setSpeaking(false);
    }
    // The own microphone is sent exactly while the teacher has opened everyone's audio.
    m_media->setOwnAudioOpen(open);
}

// Sets the flag that markSpeaking() tests and leaves the voice picture alone. A uid on no seat
// changes nothing, the stage badge included.
void SeatArea::setSeatAudio(uid_t uid, bool open)
{
    VideoWidget *stage = m_window.stageVideo();
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !RoomIds::matches(tile->uid(), uid))
            continue;
        tile->setAudioOpen(open);
        if (!open)
            tile->setSpeaking(false);
        if (stage)
            stage->setVoiceBadgeVisible(false);
    }
}

void SeatArea::setClassAudio(bool open)
{
    setAllSeatsAudio(open);
    if (VideoWidget *stage = m_window.stageVideo())
        stage->setVoiceBadgeVisible(false);
}

void SeatArea::setOwnMicrophone(bool open)
{
    if (VideoWidget *ownTile = m_window.ownVideo())
        ownTile->setVoiceBadgeVisible(open);
    if (StudentHeaderWidget *own = seat(0)) {
        own->setVoiceIcon(SeatStage::voiceIcon(open));
        own->setAudioOpen(open);
        // Cleared when opening too, so that a mark from before the switch doesn't stay; the next
        // loud report sets it again.
        own->setSpeaking(false);
    }
    // The engine takes the opposite sense: an open microphone means mute is false.
    AgoraRtcEngineInterface::instance()->muteLocalAudio(!open);
}

void SeatArea::markSpeaking(uint uid, int volume)
{
    // Exactly 50 is still quiet; 51 is the first volume that counts as speaking.
    const bool speaking = volume > SpeakingVolume;
    // A quiet report clears the mark whatever the audio flag says, while a loud one on a closed
    // seat leaves the tile unchanged.
    const auto mark = [speaking](StudentHeaderWidget *tile) {
        if (!speaking)
            tile->setSpeaking(false);
        else if (tile->isAudioOpen())
            // Only a seat whose audio the teacher opened shows the mark, however loud.
            tile->setSpeaking(true);
    };
    // The engine reports the local speaker as 0: the own seat.
    if (uid == 0) {
        if (StudentHeaderWidget *own = seat(0))
            mark(own);
        return;
    }
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && RoomIds::matches(tile->uid(), uid))
            mark(tile);
    }
}

void SeatArea::muteOthers(bool off)
{
    // The members seated on seats 1 to 15; the own seat is never muted.
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    // A member without a seat gets no call to the engine. The tiles' audio flags and voice
    // pictures stay as they are.
    for (const MemberRecord &member : m_members->members().records()) {
        for (int i = 1; i < SeatCount; ++i) {
            const StudentHeaderWidget *tile = m_seats[size_t(i)];
            if (tile && RoomIds::matches(tile->uid(), member.agoraId))
                rtc->muteRemoteAudio(member.agoraId, off);
        }
    }
}

// --- awards and stars ---------------------------------------------------------------------------

bool SeatArea::playClassAward(int kind)
{
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && tile->isOnline())
            tile->playAward(kind);
    }
    if (VideoWidget *ownTile = m_window.ownVideo())
        ownTile->playAward(kind);
    VideoWidget *stage = m_window.stageVideo();
    // isVisibleTo() asks whether the tile would show if the window did, so a hidden or minimised
    // window doesn't suppress the award.
    if (stage && stage->isVisibleTo(m_window.window))
        stage->playAward(kind);
    // The class includes the student, so the result is fixed, whereas playStudentAward() has to
    // compare the uid.
    return true;
}

bool SeatArea::playStudentAward(qint64 uid, int kind)
{
    StudentHeaderWidget *own = seat(0);
    const bool ownAward = own && RoomIds::matches(own->uid(), uid);
    VideoWidget *ownTile = m_window.ownVideo();
    if (ownAward && ownTile)
        ownTile->playAward(kind);
    // Every seat of the student, present or not (the own seat once).
    for (StudentHeaderWidget *tile : m_seats) {
        // The own seat has to be online to play. Another tile with the same uid plays even when it
        // is offline.
        if (tile && RoomIds::matches(tile->uid(), uid) && (tile != own || own->isOnline()))
            tile->playAward(kind);
    }
    VideoWidget *stage = m_window.stageVideo();
    if (stage && stage->isVisibleTo(m_window.window) && RoomIds::matches(m_window.stageUid(), uid))
        stage->playAward(kind);
    // Depends on seat 0's uid alone, so it is true even when the own seat was offline and played
    // nothing.
    return ownAward;
}

void SeatArea::setMemberStarCount(uid_t member, int count)
{
    // Every seat of the member, wherever it sits: the count follows the student, not the place.
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && RoomIds::matches(tile->uid(), member))
            tile->setStarCount(count);
    }
    const uid_t onStage = m_window.stageUid();
    VideoWidget *stage = m_window.stageVideo();
    // An empty stage reports None and is ruled out first, so a call for None can't put a count on
    // the stage tile.
    if (stage && onStage != RoomIds::None && onStage == member)
        stage->setStarCount(count);
}

QList<RankingRow> SeatArea::rankingRows() const
{
    // Rows follow the tile order, with the own seat first when it is online; nothing is sorted by
    // stars here.
    QList<RankingRow> rows;
    for (const StudentHeaderWidget *tile : m_seats) {
        if (!tile || !tile->isOnline())
            continue;
        RankingRow row;
        row.avatar = tile->avatar();
        row.name = tile->name();
        row.starCount = tile->starCount();
        row.uid = int(tile->uid());
        rows << row;
    }
    return rows;
}

QJsonObject SeatArea::lotteryInfo(int lotteryType) const
{
    const QVector<RoomUser> &roster = HttpInterFace::instance()->enterRoomUsers;
    // Runs parallel to the roster, one number for each user in the same order. With three users of
    // whom the second has no seat, it may hold 4, 0, 7; the 0 keeps the later numbers with their
    // users.
    QVector<int> avatars;
    avatars.reserve(roster.size());
    for (const RoomUser &user : roster) {
        const int index = seatOf(RoomIds::toUid(user.id));
        avatars << (index >= 0 ? m_seats[size_t(index)]->avatarIndex() : 0);
    }
    return RoomPageData::lotteryInfo(roster, lotteryType, SeatLotteryMode, avatars);
}

// --- head pictures ------------------------------------------------------------------------------

void SeatArea::setHeaderIcon(uid_t uid, int icon)
{
    // 0 and 25 are refused before a resource path is built from them; 24 still gives
    // ":/Image/sixteen/24.png".
    if (icon < 1 || icon > HeadPictureCount) {
        qWarning() << "seat room: no head picture" << icon << "for" << uid;
        return;
    }
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && tile->isOnline() && RoomIds::matches(tile->uid(), uid))
            tile->setAvatar(QStringLiteral(":/Image/sixteen/%1.png").arg(icon), icon);
    }
    // Reported for each accepted number, even when no online seat matched the uid.
    headIconsChanged();
}

void SeatArea::vParseHeaderIconData(const QString &data)
{
    // The picker host reads the list and returns the icons along with the student's own number, if
    // it found one. The loop updates the seats, the own one included; the own number is then
    // stored separately.
    const HeadPickerHost::Applied applied = m_pHeadPicker->vParseHeaderIconData(data, RoomIds::ownUid());
    for (const ShareObjectReader::HeaderIcon &icon : applied.icons)
        setHeaderIcon(icon.uid, icon.icon);
    // Without an own number in the list, m_iIconIndex keeps its value and the hook is not called.
    if (applied.ownIcon)
        ownIconChanged(*applied.ownIcon);
}

void SeatArea::chooseHeadPicture(int index)
{
    if (index < ShareObjectReader::FirstIcon || index > ShareObjectReader::LastIcon) {
        qWarning() << "head picture: no picture" << index << ", nothing sent";
        m_pHeadPicker->closePicker();
        return;
    }
    QJsonObject entry;
    // Both the uid and the number are sent as JSON strings, not as numbers.
    entry.insert(QStringLiteral("uid"), QString::number(RoomIds::ownUid()));
    entry.insert(QStringLiteral("icon"), QString::number(index));
    SocketHandler::instance()->updateShareContent(
        QStringLiteral("header"), ShareKind::List,
        QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
    // Shown at once, without waiting for the list to come back, and also when the own seat is not
    // online.
    if (StudentHeaderWidget *own = seat(0))
        own->setAvatar(HeadSelecteWidget::picturePath(index), index);
    m_pHeadPicker->closePicker();
    // The own number is stored before the seats' change is reported, so a headIconsChanged hook
    // that reads ownIconIndex() gets the new one.
    ownIconChanged(index);
    headIconsChanged();
}

void SeatArea::ownIconChanged(int icon)
{
    m_iIconIndex = icon;
    // Hooks are optional, and the test avoids the exception an empty std::function throws. The
    // number is already stored, so the hook may read it back.
    if (m_hooks.ownIconChanged)
        m_hooks.ownIconChanged(icon);
}

void SeatArea::headIconsChanged()
{
    if (m_hooks.headIconsChanged)
        m_hooks.headIconsChanged();
}
