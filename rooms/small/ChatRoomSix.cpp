/*
 * Runs the classroom window of a small class: builds the board area, the right column and the
 * student tiles, then turns room messages, shared objects and member changes into states and
 * places of those tiles. Messages come in through the dispatch table, shared objects through
 * applyShareObject, and seats through showSeat, freeSeat and placeSeat. A student tile has the
 * window as parent while seated and a board or the contest overlay while the teacher has it
 * elsewhere; the own tile's home is the pen box instead. The functions that bring a tile home, and
 * resetRoom at the end of a class, undo such moves.
 */
#include "rooms/small/ChatRoomSix.h"

#include "activities/AnswerHintPage.h"
#include "activities/OptionWidget.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/VideoWidget.h"
#include "platform/system/LogText.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomInfo.h"
#include "rooms/RoomMessage.h"
#include "rooms/TeamContest.h"
#include "rooms/small/SmallShareKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include <cstdlib>

// The metrics come first because initUi takes its sizes from them, and connectWidgetSignals
// follows initUi because it needs the own tile. The hooks look the widgets up only when they are
// called.
ChatRoomSix::ChatRoomSix(QWidget *parent) : ClassRoomBase(parent)
{
    setObjectName(QStringLiteral("ChatRoomSix"));
    m_metrics = SmallRoomMetrics::compute(deskWidth(), deskHeight());
    const ContentArea &area = m_metrics.area;
    qDebug() << "small-class window: desk" << deskWidth() << deskHeight() << "content" << area.width
             << area.height << "top" << area.top;
    setContentArea(area);
    roomMembers()->createSeatBook(SmallRoomMetrics::SeatCount);
    m_dice = std::make_unique<DiceGame>(boardTools());
    // Each join restarts this timer, so a burst of arrivals leads to one request for the groups,
    // 200 ms after the last: joins at 0, 100 and 150 ms ask once, at about 350 ms.
    m_pGroupRequestTimer = new QTimer(this);
    m_pGroupRequestTimer->setSingleShot(true);
    m_pGroupRequestTimer->setInterval(200);
    connect(m_pGroupRequestTimer, &QTimer::timeout, this,
            [] { SocketHandler::instance()->getShareContent(QStringLiteral("Group"), QStringLiteral("1")); });
    initUi();
    composeFeatures();
    connectWidgetSignals();
    raise();
}

// The overlay is deleted before the base class deletes the window's children; it leaves its
// parent's child list as it goes, so it is not deleted twice. Contest tiles lying on it are its
// children and go with it.
ChatRoomSix::~ChatRoomSix()
{
    // Built without parent, or laid on a board of this window for a while.
    delete m_pPkOverlay;
}

// Each set of hooks is read, changed in a few entries and written back, so that the entries not
// named here keep what they held. A new hook should follow the same steps, as a freshly made set
// would drop the others.
void ChatRoomSix::composeFeatures()
{
    boardTools()->setAreaSize([this] { return QSize(m_metrics.boardWidth, m_metrics.boardHeight); });

    ClassOverlays::Placement place = overlays()->placement();
    place.rankingRows = [this] { return rankingRows(); };
    overlays()->setPlacement(place);

    AnswerRound::Hooks answers = answerRound()->hooks();
    answers.openCard = [this](int options, const QString &right) { openOptionWidget(options, right); };
    answerRound()->setHooks(answers);

    MediaRights::Hooks media = mediaRights()->hooks();
    media.classVideo = [this](bool open) { setLocalVideoMuted(open); };
    media.studentVideo = [this](uid_t uid, bool open) { setSeatVideo(uid, open); };
    media.classAudio = [this](bool open) { setLocalAudioMuted(open); };
    media.classAward = [this](int kind) { return playClassAward(kind); };
    media.studentAward = [this](qint64 uid, int kind) { return playStudentAward(uid, kind); };
    media.moveStudentTile = [this](qint64 uid, const QPoint &point) { moveStudentTile(uid, point); };
    mediaRights()->setHooks(media);

    const QString single = QStringLiteral("1");
    roomState()->setSetup({SmallShareKeys::routes(),
                           {{QStringLiteral("classroominfo"), single},
                            {QStringLiteral("starcount"), single},
                            {QStringLiteral("Group"), single}},
                           SmallShareKeys::roomInfoWords(),
                           false});
    RoomState::Hooks state = roomState()->hooks();
    // Puts the window ahead of the general handling: applyShareObject takes the team targets
    // itself and passes the rest back to the room state.
    state.apply = [this](ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery, const QString &uid,
                         const QString &key,
                         const QString &text) { applyShareObject(target, delivery, uid, key, text); };
    state.roomInfoExtras = [this](const RoomInfo &info) { m_scoreBar->applyRoomInfo(info); };
    // The board turns to the document's page at once.
    state.coursewareOpened = [this] { roomState()->turnCoursewareBoard(); };
    state.coursewareBoardMode = [] { return QStringLiteral("ppt"); };
    state.memberStars = [this](uid_t member, int count) { setMemberStarCount(member, count); };
    state.ownStars = [this](int count) { m_pOwnVideo->setStarCount(count); };
    roomState()->setHooks(state);

    RoomMembers::Hooks members = roomMembers()->hooks();
    members.showSeat = [this](const SeatBook::Seat &seat, const MemberRecord &member,
                              RoomMembers::SeatCause cause) { showSeat(seat, member, cause); };
    members.freeSeat = [this](int tile, uid_t former) { freeSeat(tile, former); };
    members.placeSeat = [this](const SeatBook::Seat &seat) { placeSeat(seat); };
    members.teacherLeft = [this] { teacherLeft(); };
    members.afterJoin = [this] { afterMemberJoin(); };
    roomMembers()->setHooks(members);

    helpPanel()->setSwitch({tr("Close Video"), tr("Open Video"), tr("Video alread Close"),
                            tr("Video alread Open"), [this](bool off) { switchOthers(off); }});
}

// The order also sets the stacking: a widget that becomes the window's child later lies above
// earlier ones. The tiles are therefore created after the layout, and the help button and the hint
// label are raised at the end.
void ChatRoomSix::initUi()
{
    const SmallRoomMetrics &m = m_metrics;
    qDebug() << "iBoardWidth:" << m.boardWidth << m.boardHeight << m.videoWidth << m.videoHeight
             << m.rightWidth << m.teacherHeight << m.area.width << m.area.height;

    // The two stretches share the free width equally, which keeps the notice bar midway between
    // the clock and the trailing space.
    auto *clockRow = new QHBoxLayout;
    clockRow->setSpacing(0);
    clockRow->setContentsMargins(0, 0, 0, 0);
    clockRow->addWidget(chrome()->clockLabel());
    clockRow->addStretch();
    clockRow->addWidget(chrome()->noticeBar());
    clockRow->addStretch();
    clockRow->addSpacing(m.clockRowTrailing);

    boardTools()->createBoardArea(QSize(m.boardWidth, m.boardHeight), QSize(20, 20));

    auto *leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(0);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addSpacing(m.leftSpacing);
    leftColumn->addLayout(clockRow);
    leftColumn->addSpacing(m.leftSpacing);
    leftColumn->addWidget(boardTools()->boardArea()->stack());

    auto *bodyRow = new QHBoxLayout;
    bodyRow->setSpacing(0);
    bodyRow->setContentsMargins(m.bodyMargin, 0, m.bodyMargin, 0);
    bodyRow->addLayout(leftColumn);
    bodyRow->addSpacing(15);
    bodyRow->addLayout(buildRightColumn());
    bodyRow->addStretch();

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setSpacing(0);
    windowLayout->setContentsMargins(0, 0, 0, m.bottomMargin);
    windowLayout->addWidget(chrome()->titleBar());
    windowLayout->addSpacing(m.area.top);
    windowLayout->addLayout(bodyRow);
    windowLayout->addStretch();

    m_pVideoControlBtn = helpPanel()->createHelpButton(m.videoControlButton);

    // Laid over the page shown when a team contest starts.
    m_pPkOverlay = new QLabel;
    m_pPkOverlay->setObjectName(QStringLiteral("ChatRoomSix_PkOverlay"));
    m_pPkOverlay->setFixedSize(m.boardWidth, m.boardHeight);
    m_pPkOverlay->setStyleSheet(
        QStringLiteral("QLabel{background:rgba(0,0,0,0);border-radius:0px;border:none;}"));
    // A label without parent would open as a window of its own when shown, so it stays hidden
    // until showPkImage has laid it on a page.
    m_pPkOverlay->hide();

    overlays()->createResponder(m.responderSize(), false, nullptr);
    createTiles();

    m_pHabaoLabel = new QLabel(this);
    m_pHabaoLabel->setObjectName(QStringLiteral("ChatRoomSix_HabaoLabel"));
    m_pHabaoLabel->setPixmap(QPixmap(QStringLiteral(":/Image/classroom/img_habao.png")));
    m_pHabaoLabel->hide();

    roomPages()->createPages(m.pageSize());

    // The controls over the layout.
    m_pVideoControlBtn->raise();
    chrome()->hintLabel()->raise();
    boardTools()->penButton()->setEnabled(true);
    boardTools()->undoButton()->setEnabled(true);
}

// The returned layout has no parent; the caller's addLayout takes it over and makes its widgets
// children of the window. The score bar is created here too, and the dispatch table and the
// room-info hook rely on it.
QLayout *ChatRoomSix::buildRightColumn()
{
    const SmallRoomMetrics &m = m_metrics;
    // Placed by the layout: it is the window's child from there on.
    m_pTeacherVideo = new VideoWidget(0, m.rightWidth, m.teacherHeight);
    m_pTeacherVideo->setObjectName(QStringLiteral("ChatRoomSix_TeacherVideo"));
    m_pTeacherVideo->setFixedSize(m.rightWidth, m.teacherHeight);

    m_pPenBox = new QLabel(this);
    m_pPenBox->setObjectName(QStringLiteral("ChatRoomSix_PenBox"));
    m_pPenBox->setFixedSize(m.rightWidth, m.rightWidth);
    m_pPenBox->setStyleSheet(QStringLiteral("QLabel{background:rgba(252,240,225,1);border-radius:14px;}"));
    boardTools()->createPenTools(m_pPenBox, m.penButton, m.undoButton, m.penIconSide, -44);

    // As a child of the pen box, the own tile has its home rectangle in the pen box's coordinates,
    // not the window's. Whoever brings it home must set the parent before the geometry.
    m_pOwnVideo = new VideoWidget(1, m.rightWidth, m.teacherHeight, m_pPenBox);
    m_pOwnVideo->setObjectName(QStringLiteral("ChatRoomSix_OwnVideo"));
    m_pOwnVideo->hide();
    m_pOwnVideo->setPkTeam(QStringLiteral("red"));
    m_pOwnVideo->setNormalSize(m.boardWidth, m.boardHeight);
    m_pOwnVideo->setGeometry(m.ownHome);
    m_pOwnVideo->setHomeGeometry(m.ownHome);
    // Under the pen and undo buttons.
    m_pOwnVideo->lower();

    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, m.rightTop, 0, 0);
    column->addWidget(m_pTeacherVideo);
    column->addSpacing(m.rightSpacing);
    column->addWidget(m_pPenBox);
    column->addSpacing(m.rightSpacing);
    m_scoreBar = std::make_unique<TeamScoreBar>(m, this);
    column->addWidget(m_scoreBar->panel());
    return column;
}

void ChatRoomSix::createTiles()
{
    const SmallRoomMetrics &m = m_metrics;
    for (int i = 0; i < SmallRoomMetrics::SeatCount; ++i) {
        const QRect home = m.studentHome[size_t(i)];
        auto *tile = new VideoWidget(2, m.videoWidth, m.videoHeight, this);
        tile->setObjectName(QStringLiteral("ChatRoomSix_StudentVideo%1").arg(i));
        tile->setGeometry(home);
        tile->hide();
        tile->setNormalSize(m.boardWidth, m.boardHeight);
        tile->setSeatIndex(i);
        // This empty state is also what freeStudentTile goes back to, so a change here belongs
        // there as well.
        tile->setOccupied(false);
        tile->setHomeGeometry(home);
        tile->setVideoVisible(false);
        tile->setVoiceBadgeVisible(true);
        tile->setPenBadgeVisible(false);
        m_pStudentVideos[size_t(i)] = tile;
        // These homes are looked up by seat position, the tiles by tile index. The two agree only
        // at the start: the seat book may later give tile 4 position 2, and it then sits on the
        // third home.
        m_rectStudentHome[size_t(i)] = home;
    }
    // Read before any tile is given a name, so it holds the name a new tile starts with. The
    // resets write it back over a student's name.
    m_strSeatPlaceholder = m_pStudentVideos[0]->name();
}

void ChatRoomSix::connectWidgetSignals()
{
    connect(m_pOwnVideo, &VideoWidget::sigAnimationFinished, this, &ChatRoomSix::movie_finished);
}

// Fills the own tile from the data of the entered class, then sets the engine up and joins. The
// canvas, profiles and role are set before the join, and the channel profile in particular must
// be, as the engine does not take it inside a channel.
void ChatRoomSix::joinChannel()
{
    const HttpInterFace *data = HttpInterFace::instance();
    const QString token = data->agora_token;
    const QString channel = data->channel;
    const uid_t uid = RoomIds::ownUid();
    m_pTeacherVideo->setCaption(data->teacher.user_name);
    qDebug().noquote() << "strToken:" << LogText::of(token) << ":strRoomId " << LogText::of(channel)
                       << ":iUid " << uid;

    // The student's number in the class: the last roster entry with the student's id.
    int seatNumber = 0;
    // The loop runs on after a match: an id at indexes 2 and 5 gives number 6. An id that is not
    // in the roster leaves 0, which then stands before the name.
    for (int i = 0; i < data->enterRoomUsers.size(); ++i) {
        if (RoomIds::matches(uid, data->enterRoomUsers.at(i).id))
            seatNumber = i + 1;
    }
    m_pOwnVideo->setName(QStringLiteral("%1 %2").arg(seatNumber).arg(data->name));
    m_pOwnVideo->setDisplayMode(1);
    m_pOwnVideo->show();
    m_pOwnVideo->setUid(uid);
    m_pOwnVideo->setPenBadgeVisible(false);
    m_pOwnVideo->setOccupied(true);
    m_pOwnVideo->setVoiceBadgeVisible(true);
    m_pOwnVideo->setPkTeam(QStringLiteral("red"));

    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->setLocalCanvas(uid, m_pOwnVideo->imageVideo());
    rtc->setVideoProfile(0);
    rtc->setAudioProfile();
    rtc->disableDualStream();
    rtc->setChannelProfile(1);
    rtc->setClientRole(1);
    rtc->setRemoteDefaultVideoStreamType(0);
    // A failed join is only logged: the class goes on without media.
    const int result = rtc->joinChannel(token, channel, uid);
    if (result != 0)
        qWarning() << "small-class window: joining the RTC channel gave" << result;
    // Reached after a failed join too, so the local camera is set up whatever the result was.
    rtc->enableLocalVideo(true);
    MediaRights::selectSavedCamera();
}

// --- what the teacher switches ----------------------------------------------------------------

void ChatRoomSix::setLocalAudioMuted(bool open)
{
    // The argument is the open state, passed on as it is: true opens the student's audio, although
    // the method is named after muting.
    mediaRights()->setOwnAudioOpen(open);
}

// Here too true means open. Free tiles are set along with the others, and showSeat does not touch
// this flag, so a free tile carries the setting over to the student seated on it next, until
// something else changes it.
void ChatRoomSix::setLocalVideoMuted(bool open)
{
    for (VideoWidget *tile : m_pStudentVideos)
        tile->setVideoVisible(open);
    mediaRights()->setOwnVideoOn(open);
}

// Changes only what the tile shows; the engine's stream is left running, unlike in switchOthers. A
// uid that sits on no tile changes nothing.
void ChatRoomSix::setSeatVideo(uint uid, bool open)
{
    for (VideoWidget *tile : m_pStudentVideos) {
        if (RoomIds::matches(tile->uid(), uid))
            tile->setVideoVisible(open);
    }
}

// Blanked and visible are separate flags, and both must be set for the picture to show. No earlier
// switch by the teacher or the help panel is consulted: the last call wins.
void ChatRoomSix::remoteVideoShown(uid_t uid)
{
    for (VideoWidget *tile : m_pStudentVideos) {
        if (RoomIds::matches(tile->uid(), uid)) {
            tile->setVideoBlanked(false);
            tile->setVideoVisible(true);
        }
    }
}

// --- help panel -------------------------------------------------------------------------------

void ChatRoomSix::switchOthers(bool off)
{
    // Only the tiles of the class's members; a student who joins later shows video until the
    // switch is used again.
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    // A member who has no tile gets no call to the engine either, so that stream stays as it is.
    // qAsConst keeps the loop from detaching the shared list.
    for (const RoomUser &member : qAsConst(HttpInterFace::instance()->users)) {
        for (VideoWidget *tile : m_pStudentVideos) {
            if (!RoomIds::matches(tile->uid(), member.id))
                continue;
            // The order differs between the two ways so that the tile does not show a stream that
            // is cut: it is hidden before the muting and shown again after the unmuting.
            if (off) {
                tile->setVideoVisible(false);
                rtc->muteRemoteVideo(RoomIds::toUid(member.id), true);
            } else {
                rtc->muteRemoteVideo(RoomIds::toUid(member.id), false);
                tile->setVideoVisible(true);
            }
        }
    }
}

// Only the own tile's signal is connected to this slot, so a class award that plays on several
// tiles at once is reported a single time.
void ChatRoomSix::movie_finished()
{
    animation_finished();
}

// --- the end of a class -----------------------------------------------------------------------

void ChatRoomSix::resetRoom(bool)
{
    // Stopped first: a student who joined just before the end would otherwise set off a request
    // for the groups after the reset.
    m_pGroupRequestTimer->stop();
    m_rectPkSlots.fill(QRect());
    // Must come before the overlay is hidden and detached below. Contest tiles are children of the
    // overlay and would disappear along with it.
    resetTiles();
    m_scoreBar->reset();
    if (m_pPkOverlay) {
        m_pPkOverlay->hide();
        // Without a parent the overlay outlives the page it lay on. Clearing its picture makes
        // showPkImage scale a new one for the next contest.
        m_pPkOverlay->setParent(nullptr);
        m_pPkOverlay->clear();
    }
    m_pTeacherVideo->setVideoVisible(false);
    m_pHabaoLabel->hide();

    m_dice->reset();

    // The teacher may have muted the student; the next class starts as the engine does.
    MediaRights::restoreOwnMedia();
}

void ChatRoomSix::resetTiles()
{
    for (int i = 0; i < SmallRoomMetrics::SeatCount; ++i)
        freeStudentTile(i);

    // The own tile is reset by hand because its parent, display mode and home differ from a
    // student tile's. It also keeps a team colour, red, where a student tile has its team cleared.
    VideoWidget *own = m_pOwnVideo;
    own->hide();
    if (own->parentWidget() != m_pPenBox)
        own->setParent(m_pPenBox);
    if (own->displayMode() != 1)
        own->setDisplayMode(1);
    // The rostrum and the contest pin the size with setFixedSize. Unless both limits are lifted,
    // setGeometry could not bring the tile back to its home size.
    own->setMinimumSize(0, 0);
    own->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    own->setGeometry(m_metrics.ownHome);
    own->lower();
    own->setUid(RoomIds::None);
    own->setOccupied(false);
    own->setAudioOpen(false);
    own->setVideoVisible(false);
    own->setVideoBlanked(false);
    own->setVoiceBadgeVisible(false);
    own->setPenBadgeVisible(false);
    own->setStarCount(0);
    own->setPkTeam(QStringLiteral("red"));
    own->setName(m_strSeatPlaceholder);
}

void ChatRoomSix::freeStudentTile(int seat)
{
    VideoWidget *tile = m_pStudentVideos[size_t(seat)];
    // The home of the tile's own index, not that of the seat position it held last. A tile moved
    // up by the seat book thus starts again from its first place.
    const QRect home = m_metrics.studentHome[size_t(seat)];
    tile->hide();
    // Parent before geometry: the home rectangle is in the window's coordinates and would land
    // elsewhere on a board or on the overlay.
    if (tile->parentWidget() != this)
        tile->setParent(this);
    if (tile->displayMode() != 2)
        tile->setDisplayMode(2);
    tile->setGeometry(home);
    tile->setHomeGeometry(home);
    tile->setUid(RoomIds::None);
    tile->setOccupied(false);
    tile->setAudioOpen(false);
    tile->setVideoVisible(false);
    tile->setVideoBlanked(false);
    tile->setVoiceBadgeVisible(true);
    tile->setPenBadgeVisible(false);
    // Shown again for the next student: showSeat hides this badge for listed and rejoining members
    // and leaves it alone on a join.
    tile->setSignalBadgeVisible(true);
    tile->setStarCount(0);
    tile->clearPkTeam();
    tile->setName(m_strSeatPlaceholder);
}

// --- room messages ----------------------------------------------------------------------------

RoomDispatch ChatRoomSix::dispatchTable()
{
    using D = RoomDispatch;
    // Both helpers turn a member function into a handler of the table; this one passes the message
    // on, the next drops it. They capture the window and the function by value, so the handlers
    // outlast this call.
    const auto row = [this](void (ChatRoomSix::*step)(const RoomMessage &)) {
        return [this, step](const RoomMessage &message) { (this->*step)(message); };
    };
    const auto plain = [this](void (ChatRoomSix::*step)()) {
        return [this, step](const RoomMessage &) { (this->*step)(); };
    };
    MediaRights *media = mediaRights();
    RoomPages *pages = roomPages();
    RoomDispatch table;
    // The score bar and the dice game are used while the table is built, so both must exist by
    // then. In "rostrum", "up" and "down" read a uid from the content, while "reset" takes nothing
    // from the message and is not marked as needing any.
    table.add(QVector<D::Domain>{
        media->videoRow(),
        media->audioRow(),
        media->awardRow(),
        classRow(),
        m_scoreBar->pkRow(),
        pages->lotteryRow(),
        pages->gameRow(),
        overlays()->responderRow(),
        D::domain(QStringLiteral("video_change"), row(&ChatRoomSix::onVideoChange)),
        D::commands(QStringLiteral("rostrum"),
                    {{QStringLiteral("up"), row(&ChatRoomSix::onRostrumUp), D::NeedsContent},
                     {QStringLiteral("down"), row(&ChatRoomSix::onRostrumDown), D::NeedsContent},
                     {QStringLiteral("reset"), plain(&ChatRoomSix::onRostrumReset)}},
                    D::NeedsCommand),
        media->videoMoveRow(),
        D::commands(
            QStringLiteral("doc"),
            {{QStringLiteral("open"), row(&ChatRoomSix::onDocOpen), D::NeedsContent},
             {QStringLiteral("turn"), row(&ChatRoomSix::onDocTurn), D::NeedsContent},
             // The plain board's page, whichever page shows.
             {QStringLiteral("close"),
              [this](const RoomMessage &) { boardTools()->boardArea()->board()->clearCurrentPage(); }}},
            D::NeedsCommand),
        overlays()->rewardStatisticsRow(),
        D::commands(QStringLiteral("function_switch"),
                    {{QStringLiteral("board"), [this](const RoomMessage &) { onFunctionSwitch(false); }},
                     {QStringLiteral("ppt"), [this](const RoomMessage &) { onFunctionSwitch(true); }}}),
        boardTools()->drawRemoveRow(),
        answerRound()->clickerRow(),
        overlays()->timerRow(),
        m_dice->diceRow(),
        media->penRow(),
    });
    return table;
}

// Empty when nobody with this uid is seated. The own tile is not among the results, so callers
// that may also mean the student at this computer test isOwn themselves. The list is a copy of the
// pointers, and a caller can reparent the tiles while it walks through it.
QVector<VideoWidget *> ChatRoomSix::tilesOf(qint64 uid) const
{
    QVector<VideoWidget *> tiles;
    for (VideoWidget *tile : m_pStudentVideos) {
        if (RoomIds::matches(tile->uid(), uid))
            tiles << tile;
    }
    return tiles;
}

// Free tiles are passed over, while the own tile plays in any case.
bool ChatRoomSix::playClassAward(int kind)
{
    for (VideoWidget *tile : m_pStudentVideos) {
        if (tile->isOccupied())
            tile->playAward(kind);
    }
    m_pOwnVideo->playAward(kind);
    return true;
}

// True comes back even when the uid fits neither the own student nor a tile and nothing plays.
bool ChatRoomSix::playStudentAward(qint64 uid, int kind)
{
    if (RoomIds::isOwn(uid))
        m_pOwnVideo->playAward(kind);
    for (VideoWidget *tile : tilesOf(uid))
        tile->playAward(kind);
    return true;
}

// The point counts from the tile's current parent, which is the window for a seated student and
// the board for one on the rostrum. The home rectangle is untouched, so returnTileHome still finds
// the old place.
void ChatRoomSix::moveStudentTile(qint64 uid, const QPoint &point)
{
    for (VideoWidget *tile : tilesOf(uid))
        tile->move(point);
}

void ChatRoomSix::onVideoChange(const RoomMessage &message)
{
    const int width = m_metrics.videoWidth;
    const int height = m_metrics.videoHeight;
    const int pageWidth = boardTools()->shownPage() ? boardTools()->shownPage()->width() : 0;
    // The slots are worked out for every such message, even one without a command, since
    // applyTeamLayout places tiles by them. Even slots form the left column, odd ones the right.
    // With a page 1000 wide and tiles of 200 by 150, slot 3 gets x = 1000 - 60 - 200 = 740 and y =
    // 80 + 1 * 160 = 240.
    for (int i = 0; i < int(m_rectPkSlots.size()); ++i) {
        const int x = i % 2 == 0 ? 60 : pageWidth - 60 - width;
        m_rectPkSlots[size_t(i)] = QRect(x, 80 + i / 2 * (height + 10), width, height);
    }
    if (!message.hasCommand)
        return;
    if (message.command == QLatin1String("start")) {
        showPkImage(true);
    } else if (message.command == QLatin1String("end")) {
        // The tiles go home before the overlay is hidden, because as its children they would
        // vanish with it.
        returnOwnTileHome();
        // returnTileHome shows the tile it is given, so the free ones, which must stay hidden, are
        // left out.
        for (VideoWidget *tile : m_pStudentVideos) {
            if (tile->isOccupied())
                returnTileHome(tile);
        }
        showPkImage(false);
    }
}

void ChatRoomSix::returnOwnTileHome()
{
    VideoWidget *own = m_pOwnVideo;
    if (own->parentWidget() != m_pPenBox)
        own->setParent(m_pPenBox);
    own->setDisplayMode(1);
    // Replaces the fixed size the tile was given on the rostrum or in the contest; setGeometry
    // alone would be held to the old limits.
    own->setFixedSize(m_metrics.ownHome.size());
    own->setGeometry(m_metrics.ownHome);
    // Under the pen and undo buttons, as built.
    own->lower();
    // Needed after a change of parent, as setParent hides the widget.
    own->show();
}

// Sets the parent first, since the home is in the window's coordinates, and shows the tile last,
// since setParent hides it. The home is read from the tile, so a seat change made while the
// student was on the board takes effect here.
void ChatRoomSix::returnTileHome(VideoWidget *tile)
{
    if (tile->parentWidget() != this)
        tile->setParent(this);
    tile->setGeometry(tile->homeGeometry());
    tile->show();
}

void ChatRoomSix::onRostrumUp(const RoomMessage &message)
{
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    BoardView *board = boardTools()->currentBoard();
    if (RoomIds::isOwn(uid)) {
        VideoWidget *own = m_pOwnVideo;
        own->setParent(board);
        // The own tile is built to the right column's measures; on the board it takes the size of
        // a student tile.
        own->setFixedSize(m_pStudentVideos[0]->size());
        own->move(40, 40);
        own->setDisplayMode(2);
        own->setAudioOpen(true);
        own->show();
    }
    for (VideoWidget *tile : tilesOf(uid)) {
        // More than a display state: showSeat and placeSeat take open audio as a sign that the
        // student is on the board and leave the tile where it is.
        tile->setAudioOpen(true);
        tile->setParent(board);
        tile->show();
        tile->move(40, 40);
    }
}

void ChatRoomSix::onRostrumDown(const RoomMessage &message)
{
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    for (VideoWidget *tile : tilesOf(uid)) {
        tile->setAudioOpen(false);
        returnTileHome(tile);
    }
    if (RoomIds::isOwn(uid)) {
        m_pOwnVideo->setAudioOpen(false);
        returnOwnTileHome();
    }
}

void ChatRoomSix::onRostrumReset()
{
    // Going through the members instead of the tiles keeps free tiles from being shown by
    // returnTileHome. The own tile is brought home in any case, whether or not it was up.
    for (const RoomUser &member : qAsConst(HttpInterFace::instance()->users)) {
        for (VideoWidget *tile : tilesOf(member.id)) {
            tile->setAudioOpen(false);
            returnTileHome(tile);
        }
    }
    m_pOwnVideo->setAudioOpen(false);
    returnOwnTileHome();
}

// Writes into the position the room pages hold, not into a copy. Handlers must call it before they
// jump to a slide or turn the overlay board, which would otherwise go by the previous message.
void ChatRoomSix::readDocPosition(const RoomMessage &message)
{
    RoomPages::Position &position = roomPages()->courseware();
    position.docId = message.textValue(QStringLiteral("docId"));
    position.pageNum = message.intValue(QStringLiteral("page_num"));
    position.pageCount = message.intValue(QStringLiteral("page_count"));
    position.stepNum = message.intValue(QStringLiteral("step_num"));
    position.stepCount = message.intValue(QStringLiteral("step_count"));
}

void ChatRoomSix::onDocOpen(const RoomMessage &message)
{
    readDocPosition(message);
    roomPages()->jumpCoursewareSlide();
    boardTools()->boardArea()->overlayBoard()->switchPage(roomPages()->courseware().pageNum);
    roomPages()->hidePagesForCourseware();
}

void ChatRoomSix::onDocTurn(const RoomMessage &message)
{
    RoomPages *pages = roomPages();
    const RoomPages::Position &position = pages->courseware();
    // Has to be a copy: position refers to the very object readDocPosition overwrites, and a
    // reference to its docId would compare equal to itself every time.
    const QString previous = position.docId;
    readDocPosition(message);
    qDebug().noquote() << "doc:" << LogText::of(position.docId) << position.pageNum << position.pageCount
                       << position.stepNum << position.stepCount;
    // A turn from page 3 to page 4 of the same document only jumps; the document is loaded when
    // its id changes.
    if (position.docId != previous)
        pages->loadCourseware(position.docId);
    // A page that is loading asks again once loaded (ppt_data_info).
    pages->jumpCoursewareSlide();
    boardTools()->boardArea()->overlayBoard()->switchPage(position.pageNum);
}

// Sets the mode on the board that belongs to the chosen page: the overlay board for the
// courseware, the plain board otherwise. Only the way to the plain board asks the server for
// strokes.
void ChatRoomSix::onFunctionSwitch(bool courseware)
{
    boardTools()->switchBoardPage(courseware);
    if (courseware) {
        boardTools()->boardArea()->overlayBoard()->setBoardMode(QStringLiteral("ppt"));
    } else {
        boardTools()->boardArea()->showBoardPage();
        boardTools()->boardArea()->board()->setBoardMode(QStringLiteral("board"));
        // The strokes drawn there before the student came (the room showed the courseware then)
        // reach the student only so; the board keeps each item once when the page comes again.
        SocketHandler::instance()->getShareContent(QStringLiteral("board"), QStringLiteral("n"));
    }
}

void ChatRoomSix::openOptionWidget(int optionCount, const QString &rightAnswer)
{
    answerRound()->rightAnswer() = rightAnswer;
    // One card at a time: a card still open from an earlier question is closed before the new one
    // is made.
    answerRound()->closeOptionWidget();
    // As large as the pen box, the card covers the own tile and the pen buttons until it closes.
    // They are its siblings there, which is why it is raised after being shown.
    auto *card = new OptionWidget(m_metrics.rightWidth, m_metrics.rightWidth, m_pPenBox);
    card->setOptions(optionCount, rightAnswer);
    card->setIcon(1);
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->move(0, 0);
    card->show();
    card->raise();
    answerRound()->setCard(card);
}

// The own row comes first, then the occupied tiles in tile order; nothing is sorted by stars here.
// The names carry the roster number, as the tiles were named that way.
QList<RankingRow> ChatRoomSix::rankingRows() const
{
    const auto line = [](const VideoWidget *tile) {
        RankingRow row;
        row.name = tile->name();
        // Picks one of six pictures at random on each call: a random value of 13 gives 13 % 6 + 1
        // = 2. The same student may therefore get another picture the next time.
        row.avatar = QPixmap(QStringLiteral(":/Image/sixteen/%1.png").arg(std::rand() % 6 + 1));
        row.starCount = tile->starCount();
        row.uid = int(tile->uid());
        return row;
    };
    QList<RankingRow> rows{line(m_pOwnVideo)};
    for (const VideoWidget *tile : m_pStudentVideos) {
        if (tile->isOccupied())
            rows << line(tile);
    }
    return rows;
}

// --- room state: stars, teams, the score bar ------------------------------------------------

void ChatRoomSix::applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                                   const QString &uid, const QString &key, const QString &text)
{
    switch (target) {
    case ShareKeyRouter::Target::TeamColours:
        applyTeamColours(text);
        return;
    case ShareKeyRouter::Target::TeamLayout:
        applyTeamLayout(text);
        return;
    default:
        // Calls applyShared and not the apply hook, which leads back to this method and would
        // never end.
        roomState()->applyShared(target, delivery, uid, key, text);
        return;
    }
}

void ChatRoomSix::setMemberStarCount(uid_t member, int count)
{
    for (VideoWidget *tile : m_pStudentVideos) {
        if (RoomIds::matches(tile->uid(), member))
            tile->setStarCount(count);
    }
}

namespace {

QString teamWord(bool red)
{
    return red ? QStringLiteral("red") : QStringLiteral("blue");
}

} // namespace

// Only colours and display modes change; no tile is moved. A student missing from the groups keeps
// the former colour, and a text without any groups changes nothing.
void ChatRoomSix::applyTeamColours(const QString &text)
{
    const QVector<TeamContest::Member> groups = TeamContest::readGroups(text);
    for (const TeamContest::Member &member : groups) {
        if (RoomIds::isOwn(member.id)) {
            m_pOwnVideo->setPkTeam(teamWord(member.red));
            m_pOwnVideo->setDisplayMode(1);
        }
    }
    for (const TeamContest::Member &member : groups) {
        for (VideoWidget *tile : m_pStudentVideos) {
            if (RoomIds::matches(tile->uid(), member.id)) {
                tile->setDisplayMode(2);
                tile->setPkTeam(teamWord(member.red));
            }
        }
    }
}

void ChatRoomSix::applyTeamLayout(const QString &text)
{
    showPkImage(true);
    const QVector<TeamContest::Member> groups = TeamContest::readGroups(text);
    QVector<uid_t> tileIds;
    // Free tiles are listed too, so that an index in this list is also the tile's index.
    // contestPlaces hands that index back as the first of each pair.
    for (VideoWidget *tile : m_pStudentVideos)
        tileIds.append(tile->uid());
    const TeamContest::Places places = TeamContest::contestPlaces(groups, RoomIds::ownUid(), true, tileIds);
    // Places a tile in a slot worked out by the last "video_change"; after resetRoom the slots are
    // empty until the next one. The place must be a valid slot index, as it is not checked here.
    const auto placeTile = [this](VideoWidget *tile, int place) {
        tile->setParent(m_pPkOverlay);
        tile->move(m_rectPkSlots[size_t(place)].topLeft());
        // Matches the columns of the slots: place 2 is even, so it is red and on the left; place 3
        // is blue and on the right.
        tile->setPkTeam(teamWord(place % 2 == 0));
        tile->setDisplayMode(2);
        tile->show();
    };
    if (places.own) {
        // Brought to a student tile's size, for which the slots are spaced. returnOwnTileHome and
        // resetTiles undo it.
        m_pOwnVideo->setFixedSize(m_metrics.videoWidth, m_metrics.videoHeight);
        placeTile(m_pOwnVideo, *places.own);
    }
    for (const auto &tilePlace : places.tiles)
        placeTile(m_pStudentVideos[size_t(tilePlace.first)], tilePlace.second);
}

void ChatRoomSix::showPkImage(bool visible)
{
    if (!m_pPkOverlay)
        return;
    // The page may have changed between courseware and board since the last call, so the overlay
    // moves to the one in use now. setParent hides it, and the visible state is therefore set
    // afterwards.
    QWidget *page = boardTools()->boardArea()->currentBoard();
    if (m_pPkOverlay->parentWidget() != page)
        m_pPkOverlay->setParent(page);
    const QSize size(m_metrics.boardWidth, m_metrics.boardHeight);
    // Scaled once per class: the picture and the board keep their sizes.
    if (!m_pPkOverlay->pixmap() || m_pPkOverlay->pixmap()->size() != size) {
        // Ignoring the aspect ratio makes the result exactly the wanted size. A picture that kept
        // its ratio could fail the size test above and be scaled again on each call.
        m_pPkOverlay->setPixmap(QPixmap(QStringLiteral(":/Image/chatroom/zb_img_pk.png"))
                                    .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    m_pPkOverlay->setVisible(visible);
    if (visible)
        m_pPkOverlay->raise();
}

// --- members and seats ------------------------------------------------------------------------

void ChatRoomSix::showSeat(const SeatBook::Seat &seat, const MemberRecord &member,
                           RoomMembers::SeatCause cause)
{
    // The seat's tile names the widget and its position the home that widget goes to, and the two
    // can differ.
    VideoWidget *tile = m_pStudentVideos[size_t(seat.tile)];
    const int number = MemberTable::rosterNumber(HttpInterFace::instance()->enterRoomUsers, member,
                                                 MemberTable::RosterKey::RtcId);
    // An arrival missing from the roster is number 0; a member list leaves such a tile's name as it
    // was.
    if (cause != RoomMembers::SeatCause::List || number > 0)
        tile->setName(QStringLiteral("%1 %2").arg(number).arg(member.name));
    // A listed student on the board (or in the contest) stays where the teacher put it.
    const bool inPlace =
        cause == RoomMembers::SeatCause::List && (tile->isAudioOpen() || tile->parentWidget() != this);
    // A student who comes back keeps the home the tile already has.
    if (cause != RoomMembers::SeatCause::Rejoin)
        tile->setHomeGeometry(m_rectStudentHome[size_t(seat.position)]);
    if (!inPlace) {
        if (tile->parentWidget() != this)
            tile->setParent(this);
        tile->setGeometry(tile->homeGeometry());
    }
    tile->setUid(member.agoraId);
    tile->setOccupied(true);
    tile->show();
    tile->setPenBadgeVisible(false);
    tile->setVoiceBadgeVisible(cause == RoomMembers::SeatCause::Join);
    if (cause != RoomMembers::SeatCause::Join)
        tile->setSignalBadgeVisible(false);
    // Done for a tile left in place as well: the uid was just written anew, and the member's video
    // must be drawn on this tile.
    AgoraRtcEngineInterface::instance()->setRemoteCanvas(member.agoraId, tile->imageVideo());
}

void ChatRoomSix::freeSeat(int tile, uid_t formerMember)
{
    // Wipes the tile's uid, which is why the former member comes as an argument. The seat book
    // must be up to date by now: for a member moved from tile 2 to tile 4 it answers 4, and the
    // video stays.
    freeStudentTile(tile);
    // The member's video goes with the tile, unless the member sits on another tile now.
    if (formerMember != SeatBook::NoMember && roomMembers()->seatBook().tileOf(formerMember) < 0)
        AgoraRtcEngineInterface::instance()->setRemoteCanvas(formerMember, nullptr);
}

void ChatRoomSix::placeSeat(const SeatBook::Seat &seat)
{
    VideoWidget *tile = m_pStudentVideos[size_t(seat.tile)];
    const QRect home = m_rectStudentHome[size_t(seat.position)];
    // Stored even when the tile is not moved now, since returnTileHome reads it later.
    tile->setHomeGeometry(home);
    // A student on the board goes to the new home when taken down.
    if (!tile->isAudioOpen() && tile->parentWidget() == this)
        tile->setGeometry(home);
}

void ChatRoomSix::teacherLeft()
{
    m_pTeacherVideo->setVideoVisible(false);
    boardTools()->setPenEnabled(false);
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    // False lifts a mute: with the teacher gone nobody could open the student's sound and picture
    // again. The own tile's flags are not changed here.
    rtc->muteLocalAudio(false);
    rtc->muteLocalVideo(false);
}

void ChatRoomSix::afterMemberJoin()
{
    // A freed tile has its stars set to 0, so the counts are fetched again for the newcomer. This
    // request goes out at once for each join, while the one for the groups waits for the timer.
    SocketHandler::instance()->getShareContent(QStringLiteral("starcount"), QStringLiteral("1"));
    m_pGroupRequestTimer->start();
}
