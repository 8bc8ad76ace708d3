/*
 * Builds one student's classroom window around a seat area and connects it to the features shared
 * with other rooms. The constructor computes the geometry, creates the test and seat parts and
 * installs hooks; the widget tree follows in buildSeatRoom, so the tile pointers stay null until
 * then. From there on, teacher commands, member changes and shared room state arrive through the
 * hooks and message rows and are passed to the seats, the stage or the tests. m_uStageUid names
 * the student on the stage, or RoomIds::None, and decides whose video stays received. joinChannel
 * fills the own tile and seat before it enters the channel, and resetRoom brings the same widgets
 * back to their starting state for the next class.
 */
#include "rooms/seats/SeatRoomBase.h"

#include "activities/OptionWidget.h"
#include "activities/PrimerTestWidget.h"
#include "app/HttpInterFace.h"
#include "app/SocketFrame.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "platform/system/LogText.h"
#include "rooms/BoardArea.h"
#include "rooms/Discard.h"
#include "rooms/HeadPickerHost.h"
#include "rooms/HeadSelecteWidget.h"
#include "rooms/MemberListReader.h"
#include "rooms/OutTestAnswer.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomInfo.h"
#include "rooms/RoomPageData.h"
#include "rooms/ShareObjectReader.h"
#include "rooms/TestStatistic.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtDebug>

SeatRoomBase::SeatRoomBase(SeatRoomMetrics::Room room, int dpi, QWidget *parent)
    : ClassRoomBase(parent), m_uStageUid(RoomIds::None), m_iDpi(dpi)
{
    // Must come before anything that is placed or sized. SeatArea below receives the address of
    // m_metrics, so the member may be reassigned but must outlive the seat area.
    m_metrics = SeatRoomMetrics::compute(room, deskWidth(), deskHeight());
    const SeatRoomMetrics &m = m_metrics;
    qDebug() << "seat room: desk" << deskWidth() << deskHeight() << "scales" << m.area.scaleX
             << m.area.scaleY;
    qDebug() << "iBoardWidth:" << m.boardWidth << m.boardHeight << m.seatAreaWidth << m.seatAreaHeight;
    if (m.sideCapped)
        qDebug() << "seat room: side column" << m.uncappedSideWidth << "capped to" << m.sideWidth;
    setContentArea(m.area);
    // Who sits where: tile i is seat i.
    roomMembers()->createSeatBook(SeatCount);
    m_bListenAudioVolume = true;
    boardTools()->setPenIconFollowsColour(false);
    // The seat rooms' title buttons are a pixel larger than the small room's.
    for (const char *name : {"ChatRoomOne_MinBtn", "ChatRoomOne_ClosedBtn"}) {
        // findChild gives null when the title bar has no push button of that name; the button is
        // then left out without an error.
        if (auto *button = chrome()->titleBar()->findChild<QPushButton *>(QString::fromLatin1(name)))
            button->setFixedSize(25, 25);
    }
    // The quick-answer overlay and the pages rest as hidden children of the window.
    roomPages()->setHome(this);
    // The class id and the two states are passed as functions, so the tests read the value of the
    // moment and not the one at construction.
    m_tests = std::make_unique<SeatTests>(SeatTests::Window{this, dpi, [this] { return classId(); },
                                                            [this] { return isClassActive(); },
                                                            [this] { return serviceSignalsConnected(); }},
                                          boardTools());
    // The own and stage tiles do not exist yet here. The functions look them up at each call;
    // passing the pointers themselves would freeze them at null.
    m_seats = std::make_unique<SeatArea>(SeatArea::Window{this, &m_metrics, [this] { return m_pOwnVideo; },
                                                          [this] { return m_pStageVideo; },
                                                          [this] { return m_uStageUid; }},
                                         mediaRights(), roomMembers());
    // Both callbacks end in virtual methods, so a derived room can react to a new picture by
    // overriding them.
    m_seats->setHooks({[this](int icon) { ownIconChanged(icon); }, [this] { headIconsChanged(); }});
    connect(m_seats->headPicker(), &HeadPickerHost::sigChosen, this,
            &SeatRoomBase::close_head_selected_widget);
    // Has to follow the creation of m_tests and m_seats: the hooks use both, and some copy the raw
    // seat area pointer at once.
    composeFeatures();
}

// For features with hooks, the method takes a copy of the current set, replaces single entries and
// hands the copy back. Entries not named here keep what was installed before; building a fresh
// Hooks object instead would drop them.
void SeatRoomBase::composeFeatures()
{
    boardTools()->setAreaSize([this] { return boardAreaSize(); });

    // Read, changed and set back like the hooks, so that the rest of the placement survives.
    ClassOverlays::Placement place = overlays()->placement();
    place.rankingRows = [this] { return m_seats->rankingRows(); };
    overlays()->setPlacement(place);

    RoomPages::Hooks pages = roomPages()->hooks();
    pages.lotteryInfo = [this](int lotteryType) { return m_seats->lotteryInfo(lotteryType); };
    // The page gets every right answer with its picture and the own account.
    pages.loadedAnswers = [this] { return answerRound()->resultsForUpdate(); };
    pages.gamePageSize = [this] { return boardAreaSize(); };
    // The loaded courseware also turns the board over it to the teacher's page.
    pages.coursewareLoaded = [this] { roomState()->turnCoursewareBoard(); };
    roomPages()->setHooks(pages);
    roomPages()->setSendsUnreadableGameResult(true);

    answerRound()->setRules({true, true});
    AnswerRound::Hooks answers = answerRound()->hooks();
    // The round decides when a card opens; the room supplies the card itself, because it lies over
    // the seat panel.
    answers.openCard = [this](int options, const QString &right) { openOptionWidget(options, right); };
    answerRound()->setHooks(answers);

    MediaRights::Hooks media = mediaRights()->hooks();
    // The lambdas below keep this raw pointer. Replacing the object in m_seats later would leave
    // them pointing at a destroyed seat area, so between classes it is reset in place.
    SeatArea *seatArea = m_seats.get();
    media.classAudio = [seatArea](bool open) { seatArea->setClassAudio(open); };
    media.ownMicrophone = [seatArea](bool open) { seatArea->setOwnMicrophone(open); };
    media.studentAudio = [seatArea](uid_t uid, bool open) { seatArea->setSeatAudio(uid, open); };
    // Awards on the seats, the own and the stage tile; the sound plays for the whole class and
    // for the own student only.
    media.classAward = [seatArea](int kind) { return seatArea->playClassAward(kind); };
    media.studentAward = [seatArea](qint64 uid, int kind) { return seatArea->playStudentAward(uid, kind); };
    // The teacher's pen for the own student alone: the badge and both boards, the buttons stay.
    media.ownDrawing = [this](bool open) {
        // The hook may be called before the side column is built, hence the test for null; the
        // same holds for the board area below.
        if (m_pOwnVideo)
            m_pOwnVideo->setPenBadgeVisible(open);
        if (BoardArea *area = boardTools()->boardArea())
            area->setDrawEnabled(open);
    };
    media.studentPenChanged = [this] {
        // The hook carries no uid, so the badge goes off whoever stands on the stage.
        if (m_pStageVideo)
            m_pStageVideo->setPenBadgeVisible(false);
    };
    // Whoever is on the stage.
    media.moveStudentTile = [this](qint64, const QPoint &point) {
        if (m_pStageVideo)
            m_pStageVideo->move(point);
    };
    mediaRights()->setHooks(media);

    RoomState::Hooks state = roomState()->hooks();
    // Goes through the virtual applyShareObject, which lets a derived room take over single
    // targets and leave the rest to this class.
    state.apply = [this](ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery, const QString &uid,
                         const QString &key,
                         const QString &text) { applyShareObject(target, delivery, uid, key, text); };
    state.coursewareTurned = [this] {
        // The statistic and the help picture belong to the page that was shown before, so turning
        // the courseware removes both.
        m_tests->closeTestStatistic();
        discard(helpPanel()->helpPicture());
    };
    state.memberStars = [seatArea](uid_t member, int count) { seatArea->setMemberStarCount(member, count); };
    state.ownStars = [this](int count) {
        if (m_pOwnVideo)
            m_pOwnVideo->setStarCount(count);
    };
    roomState()->setHooks(state);

    RoomMembers::Hooks members = roomMembers()->hooks();
    members.ownMember = [] { return std::optional<MemberRecord>(SeatArea::ownMemberRecord()); };
    // Example: with student 7 shown on the stage, a repeated list containing 7 and 8 mutes the
    // video of 8 and leaves 7 alone. Without the stage test, the picture of 7 would stop in the
    // middle of the call-up. A hidden stage tile does not count, even if the uid still matches.
    members.memberAdded = [this](const MemberRecord &member) {
        // The seat rooms receive no other student's video, but the stage's (a member list sent
        // again leaves the student on the stage shown).
        const bool onStage = m_pStageVideo && !m_pStageVideo->isHidden() && member.agoraId == m_uStageUid;
        if (!RoomIds::isOwn(member.agoraId) && !onStage)
            AgoraRtcEngineInterface::instance()->muteRemoteVideo(member.agoraId, true);
    };
    members.showSeat = [seatArea](const SeatBook::Seat &seat, const MemberRecord &member,
                                  RoomMembers::SeatCause cause) { seatArea->showSeat(seat, member, cause); };
    // former is the uid that sat on the tile, or RoomIds::None if there was nobody; in that case
    // the tile is freed and nothing else happens. The own student is left out of the muting
    // because the own video is not a remote stream.
    members.freeSeat = [this](int tile, uid_t former) {
        if (former != RoomIds::None && !RoomIds::isOwn(former))
            AgoraRtcEngineInterface::instance()->muteRemoteVideo(former, true);
        // A student who leaves while on the stage takes the stage along; otherwise the stage would
        // go on showing someone who has no seat.
        if (former != RoomIds::None && former == m_uStageUid)
            m_stage->clearStage();
        m_seats->freeSeat(tile);
    };
    members.placeSeat = [seatArea](const SeatBook::Seat &seat) { seatArea->placeSeat(seat); };
    members.teacherLeft = [this] { teacherLeft(); };
    members.teacherJoined = [this] { teacherJoined(); };
    // Both calls reach virtual methods, so a derived room can change what is requested after a
    // list or a join.
    members.afterList = [this] { afterMemberList(); };
    members.afterJoin = [this] { afterMemberJoin(); };
    members.afterLeft = [this] { headIconsChanged(); };
    roomMembers()->setHooks(members);

    helpPanel()->setSwitch({tr("Close Audio"), tr("Open Audio"), tr("Audio alread Close"),
                            tr("Audio alread OPen"), [seatArea](bool off) { seatArea->muteOthers(off); }});
}

// Call it once, and not from this class's constructor: createSideColumn needs handUpLabelStyle,
// which is pure virtual here and has a body only in the derived room. A second call would create a
// second set of tiles.
void SeatRoomBase::buildSeatRoom()
{
    const SeatRoomMetrics &m = m_metrics;
    placeClockRow();
    createCornerButtons();
    boardTools()->createBoardArea(QSize(m.boardWidth, m.boardHeight), QSize(20, 15), contentHost());
    // The stack belongs to the board area, so it can be placed only after createBoardArea.
    boardTools()->boardArea()->stack()->setGeometry(m.boardStack);
    createSideColumn();
    createStageTile();
    m_seats->create(contentHost());
    // The stage takes the seats, the panel and both tiles as plain pointers, so they must all have
    // been created above. m_stage is null before this line, and freeing the stage student's seat,
    // teacherLeft and teacherCommandRows rely on it.
    m_stage = std::make_unique<SeatStage>(SeatStage::Parts{m_seats->seats(), m_seats->panel(), m_pStageVideo,
                                                           m_pOwnVideo, [this] { returnOwnTile(); }},
                                          m_uStageUid, boardTools(), mediaRights(), roomMembers());
    overlays()->createResponder(m.responderSize(), true, this);
    roomPages()->createPages(m.pageSize());

    // The title bar and the window's controls over everything else; the pen tools wait for the
    // teacher at the class's start.
    chrome()->titleBar()->raise();
    // Each raise puts a widget above its siblings, so later calls win where siblings overlap.
    // Widgets created on the same parent after this point would lie on top again.
    outTestButton()->raise();
    helpPanel()->helpButton()->raise();
    chrome()->hintLabel()->raise();
    boardTools()->penButton()->setEnabled(true);
    boardTools()->undoButton()->setEnabled(true);
}

void SeatRoomBase::placeClockRow()
{
    // The row changes its parent before it is placed, because setGeometry counts from the parent's
    // corner.
    if (contentHost() != this)
        chrome()->moveClockRowTo(contentHost());
    chrome()->titleBar()->setGeometry(m_metrics.titleBar);
    chrome()->clockLabel()->setGeometry(m_metrics.clock);
    chrome()->noticeBar()->setGeometry(m_metrics.strip);
}

void SeatRoomBase::createSideColumn()
{
    const SeatRoomMetrics &m = m_metrics;
    QWidget *host = contentHost();
    m_pTeacherVideo = new VideoWidget(0, m.sideWidth, m.tileHeight, host);
    m_pTeacherVideo->setObjectName(QStringLiteral("ChatRoomSixTeen_TeacherVideo"));
    m_pTeacherVideo->setFixedSize(m.teacherTile.size());
    m_pTeacherVideo->setGeometry(m.teacherTile);

    // Created before the buttons and the own tile, which are its children; their rectangles in the
    // metrics count from the panel's corner, not from the window's.
    m_pOwnPanel = SeatArea::createPanel("ChatRoomSixTeen_OwnPanel", m.ownPanel, host);
    boardTools()->createPenTools(m_pOwnPanel, m.penButton, m.undoButton, m.buttonIconSide, 0);
    // Seat 0 is looked up when the callback runs, since buildSeatRoom creates the seats after this
    // column. Until then there is no own seat to mark.
    m_handUp = std::make_unique<HandUp>(handUpLabelStyle(), [this] {
        if (StudentHeaderWidget *own = seat(0))
            own->setHandUp(true);
    });
    m_handUp->createButton(m_pOwnPanel, m.handUpButton);

    m_pOwnVideo = new VideoWidget(1, m.sideWidth, m.tileHeight, m_pOwnPanel);
    m_pOwnVideo->setObjectName(QStringLiteral("ChatRoomSixTeen_OwnVideo"));
    m_pOwnVideo->setGeometry(m.ownTile);
    // Keeps the name a new tile carries, before prepareOwnTile writes the student's name over it.
    // resetTiles puts it back on the own and the stage tile.
    m_strTilePlaceholder = m_pOwnVideo->name();
    // The award sound stops with the own tile's award.
    connect(m_pOwnVideo, &VideoWidget::sigAnimationFinished, this, &SeatRoomBase::animation_finished);

    m_pHintPicture = SeatArea::createPanel("ChatRoomSixTeen_HintPicture", m.hint, host);
    m_pHintPicture->setAlignment(Qt::AlignCenter);
    // The picture is 20 pixels narrower than the column: a width of 200 gives 180. qMax keeps the
    // width from going negative on a column narrower than 20.
    if (m.hintHeight > 0) {
        m_pHintPicture->setPixmap(QPixmap(QStringLiteral(":/Image/sixteen/img_tishi.png"))
                                      .scaled(qMax(0, m.sideWidth - 20), m.hintHeight, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation));
    } else {
        // No room under the own panel on this desktop.
        m_pHintPicture->hide();
    }
}

void SeatRoomBase::createStageTile()
{
    const SeatRoomMetrics &m = m_metrics;
    m_pStageVideo = new VideoWidget(1, m.sideWidth, m.tileHeight, this);
    m_pStageVideo->setObjectName(QStringLiteral("ChatRoomSixTeen_StageVideo"));
    m_pStageVideo->setFixedSize(m.sideWidth, m.tileHeight);
    m_pStageVideo->setNormalSize(m.pageSize().width(), m.pageSize().height());
    // Starts without a picture; remoteVideoShown turns it on when the first remote frame arrives.
    m_pStageVideo->setVideoVisible(false);
    m_pStageVideo->setSignalBadgeVisible(false);
    m_pStageVideo->setVoiceBadgeVisible(false);
    m_pStageVideo->setPenBadgeVisible(false);
    m_pStageVideo->hide();
}

void SeatRoomBase::createCornerButtons()
{
    m_tests->createButton(m_metrics.outTestButton);
    QPushButton *audio = helpPanel()->createHelpButton(m_metrics.audioButton);
    if (contentHost() != this)
        audio->setParent(contentHost());
}

bool SeatRoomBase::initBoardState(int lessonId)
{
    // The base sets up the board first. Its return value is not used: a seat room reports true in
    // any case.
    ClassRoomBase::initBoardState(lessonId);
    if (m_handUp)
        m_handUp->button()->setEnabled(true);
    return true;
}

void SeatRoomBase::joinChannel()
{
    const HttpInterFace *data = HttpInterFace::instance();
    const QString token = data->agora_token;
    const QString channel = data->channel;
    const uid_t uid = RoomIds::ownUid();
    if (m_pTeacherVideo)
        m_pTeacherVideo->setCaption(data->teacher.user_name);
    qDebug().noquote() << "strToken:" << LogText::of(token) << ":strRoomId " << LogText::of(channel)
                       << ":iUid " << uid;
    // The own tile and seat are ready before the join, so reports that follow from it find them in
    // place.
    prepareOwnTile();
    m_seats->seatOwnStudent();

    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->setLocalCanvas(uid, m_pOwnVideo ? m_pOwnVideo->imageVideo() : nullptr);
    rtc->setVideoProfile(13);
    rtc->setAudioProfile();
    rtc->disableDualStream();
    // The profile belongs to the settings that must be made before joinChannel; the engine does
    // not switch it inside a channel.
    rtc->setChannelProfile(1);
    rtc->enableWebInterop();
    rtc->setClientRole(1);
    rtc->setRemoteDefaultVideoStreamType(0);
    rtc->setVolumeIndication(500, 3);
    // A failed join is only logged: the class goes on without media.
    const int result = rtc->joinChannel(token, channel, uid);
    rtc->enableLocalVideo(true);
    // The student starts muted; the teacher opens the microphone.
    rtc->muteLocalAudio(true);
    MediaRights::selectSavedCamera();
    qDebug() << "joinChannel:" << result;
}

void SeatRoomBase::prepareOwnTile()
{
    if (!m_pOwnVideo)
        return;
    // The name comes from a virtual method, so a derived room can show something other than the
    // account's name.
    m_pOwnVideo->setName(ownTileName());
    m_pOwnVideo->setVoiceBadgeVisible(false);
    m_pOwnVideo->setPenBadgeVisible(false);
    m_pOwnVideo->show();
}

QString SeatRoomBase::ownTileName() const
{
    return HttpInterFace::instance()->name;
}

// Safe to repeat: a tile that is already at home keeps its parent and mode and is simply placed
// and shown again. Without the tile or its panel nothing happens.
void SeatRoomBase::returnOwnTile()
{
    if (!m_pOwnVideo || !m_pOwnPanel)
        return;
    // Qt hides a widget when its parent changes, which is why the method ends with show().
    if (m_pOwnVideo->parentWidget() != m_pOwnPanel)
        m_pOwnVideo->setParent(m_pOwnPanel);
    if (m_pOwnVideo->displayMode() != 1)
        m_pOwnVideo->setDisplayMode(1);
    // The limits are lifted before the tile is placed because setGeometry respects them: a tile
    // fixed at 400 pixels would stay 400 wide in a home of 200.
    m_pOwnVideo->setMinimumSize(0, 0);
    m_pOwnVideo->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pOwnVideo->setGeometry(m_metrics.ownTile);
    m_pOwnVideo->show();
}

// --- the engine's reports ---------------------------------------------------------------------

void SeatRoomBase::first_Local_video_frame(int width, int height, int elapsed)
{
    // The check started here runs across frames until resetTiles stops it between classes.
    ClassRoomBase::first_Local_video_frame(width, height, elapsed);
    // The periodic face check of the own picture starts with its first frame.
    if (m_pOwnVideo)
        m_pOwnVideo->setFaceCheckRunning(true);
}

void SeatRoomBase::remoteVideoShown(uid_t)
{
    // The students' video is muted in the seat rooms: any other first picture is the stage's.
    if (m_pStageVideo)
        m_pStageVideo->setVideoVisible(true);
}

void SeatRoomBase::user_enable_video(uint uid, bool muted)
{
    // Reports about other users are dropped here, so a student's camera switch does not touch the
    // teacher tile.
    if (m_pTeacherVideo && RoomIds::matches(uid, HttpInterFace::instance()->teacher.id))
        m_pTeacherVideo->setVideoVisible(!muted);
}

void SeatRoomBase::network_quality(uint uid, int txQuality, int)
{
    // Only the own connection's sending side: 1 best picture, 3 worst.
    if (uid != 0 || !m_pOwnVideo)
        return;
    // Qualities 1 and 2 give picture 1, and 3 gives picture 2. Everything else gives picture 3,
    // which includes 0 as well as 4 and above.
    const int picture = txQuality == 1 || txQuality == 2 ? 1 : txQuality == 3 ? 2 : 3;
    m_pOwnVideo->setSignalQuality(picture);
}

// --- between classes --------------------------------------------------------------------------

void SeatRoomBase::resetRoom(bool)
{
    // The parameter is ignored: the room is cleared in the same way whether or not the leave was
    // confirmed. The hand-up is tested for null because it comes with the side column, while the
    // seats and tests exist from the constructor on.
    m_seats->reset();
    resetTiles();
    if (m_handUp)
        m_handUp->reset();
    m_tests->reset();
    // A microphone or camera the teacher muted is not left muted for the next class, which may be
    // a small class, where the microphone is open from the start; the seat rooms' own join mutes
    // the microphone again.
    MediaRights::restoreOwnMedia();
}

void SeatRoomBase::resetTiles()
{
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    // The canvas is released while the uid is still known. Once m_uStageUid is cleared, the engine
    // could no longer be told whose picture to detach.
    if (m_uStageUid != RoomIds::None)
        rtc->setRemoteCanvas(m_uStageUid, nullptr);
    m_uStageUid = RoomIds::None;
    if (m_pStageVideo) {
        m_pStageVideo->hide();
        // During a call-up the tile may sit in another parent. It is hidden first and then
        // returned to the window, so the move is not seen.
        if (m_pStageVideo->parentWidget() != this)
            m_pStageVideo->setParent(this);
        m_pStageVideo->move(0, 0);
        m_pStageVideo->setVideoVisible(false);
        m_pStageVideo->setVideoBlanked(false);
        m_pStageVideo->setVoiceBadgeVisible(false);
        m_pStageVideo->setPenBadgeVisible(false);
        m_pStageVideo->setUid(RoomIds::None);
        m_pStageVideo->setStarCount(0);
        m_pStageVideo->setName(m_strTilePlaceholder);
    }

    if (m_pOwnVideo) {
        // Comes first, since the tile may still be away from its panel. It also shows the tile, so
        // between classes the own tile stays visible, without a picture and with the placeholder
        // name.
        returnOwnTile();
        m_pOwnVideo->setFaceCheckRunning(false);
        m_pOwnVideo->setVideoVisible(false);
        m_pOwnVideo->setVideoBlanked(false);
        m_pOwnVideo->setVoiceBadgeVisible(false);
        m_pOwnVideo->setPenBadgeVisible(false);
        // 1 is the best picture, so the last class's poor connection is not carried over.
        m_pOwnVideo->setSignalQuality(1);
        m_pOwnVideo->setUid(RoomIds::None);
        m_pOwnVideo->setStarCount(0);
        m_pOwnVideo->setName(m_strTilePlaceholder);
    }
    if (m_pTeacherVideo)
        m_pTeacherVideo->setVideoVisible(false);
}

// --- the seat rooms' rows ---------------------------------------------------------------------

QVector<RoomDispatch::Domain> SeatRoomBase::teacherCommandRows()
{
    ClassOverlays *activities = overlays();
    // The teacher's end also reaches the out-of-class test, after the end notice is up.
    RoomDispatch::Domain classEnd = classRow();
    // The capture copies the shared handler before the assignment replaces it. Calling
    // classEnd.handler inside the lambda instead would not keep the original, and the shared end
    // of the class would be lost.
    classEnd.handler = [this, end = classEnd.handler](const RoomMessage &message) {
        end(message);
        m_tests->classEnded();
    };
    return {mediaRights()->audioRow(),  classEnd,
            activities->responderRow(), m_stage->headerMoveRow(),
            m_stage->headerPkRow(),     activities->timerRow(),
            m_stage->rostrumRow(),      mediaRights()->videoMoveRow(),
            roomPages()->lotteryRow(),  activities->rewardStatisticsRow()};
}

QVector<RoomDispatch::Domain> SeatRoomBase::closingRows()
{
    return {m_tests->outTestRow(), m_tests->testStatisticRow(), roomPages()->gameRow(),
            mediaRights()->penRow()};
}

// --- what the shared rows ask of a seat room ----------------------------------------------------

void SeatRoomBase::openOptionWidget(int optionCount, const QString &rightAnswer)
{
    // The round's state is set before the panel is tested, so the right answer is recorded even
    // when no card can be shown.
    answerRound()->sheetClosed() = false;
    answerRound()->rightAnswer() = rightAnswer;
    // A card still open from an earlier question goes first, so two cards do not lie over each
    // other.
    answerRound()->closeOptionWidget();
    QLabel *area = m_seats->panel();
    if (!area)
        return;
    // The card takes the panel's size at this moment and is its child, so it covers the seats and
    // leaves the board free. With WA_DeleteOnClose, closing it also destroys it.
    auto *card = new OptionWidget(area->width(), area->height(), area);
    card->setOptions(optionCount, rightAnswer);
    card->setIcon(m_seats->ownIconIndex());
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->show();
    card->raise();
    answerRound()->setCard(card);
}

// --- room state -------------------------------------------------------------------------------

void SeatRoomBase::applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                                    const QString &uid, const QString &key, const QString &text)
{
    // A fetched avatar text holds the whole list, while a live one holds a single entry. The flag
    // picks the matching parser below.
    const bool fetched = delivery == ShareKeyRouter::Delivery::Fetched;
    switch (target) {
    case ShareKeyRouter::Target::OutTest:
        m_tests->applyStatus(text);
        return;
    case ShareKeyRouter::Target::Header:
        if (fetched) {
            m_seats->vParseHeaderIconData(text);
        } else if (const std::optional<ShareObjectReader::HeaderIcon> icon =
                       ShareObjectReader::headerEntry(text)) {
            // Reached only when the entry could be read; an unreadable live entry changes no
            // picture.
            m_seats->setHeaderIcon(icon->uid, icon->icon);
        }
        return;
    default:
        // Covers the targets without a case of their own. A derived room that overrides this
        // method must pass them on here, or boards, theme and stars stop following the room state.
        roomState()->applyShared(target, delivery, uid, key, text);
        // The page a room info shows comes up under an open picker.
        if (target == ShareKeyRouter::Target::RoomInfo)
            m_seats->headPicker()->raisePicker();
        return;
    }
}

// --- members and seats ------------------------------------------------------------------------

void SeatRoomBase::teacherLeft()
{
    if (m_pTeacherVideo && teacherLeaveHidesVideo())
        m_pTeacherVideo->setVideoVisible(false);
    boardTools()->setPenEnabled(false);
    AgoraRtcEngineInterface::instance()->muteLocalAudio(true);
    // The seats go home before the own tile and the stage are dealt with. The argument tells the
    // seat area whether the board is showing a page at this moment.
    m_seats->bringSeatsHome(boardTools()->shownPage() != nullptr);
    if (m_pOwnVideo) {
        // The teacher may have moved the own tile away; with the teacher gone nobody would send it
        // back, so it returns here and loses its voice and pen badges.
        returnOwnTile();
        m_pOwnVideo->setVoiceBadgeVisible(false);
        m_pOwnVideo->setPenBadgeVisible(false);
    }
    m_stage->clearStage();
    m_tests->closeTestStatistic();
    overlays()->closeRankingList();
}

void SeatRoomBase::teacherJoined()
{
    // The teacher starts afresh: every activity that was running ends.
    answerRound()->answers().clear();
    // Forgetting lets a shown result run to its end, closing stops it now. The derived room
    // chooses through the virtual method, and the default is to close.
    if (teacherJoinKeepsResultTime())
        answerRound()->forgetAnswerResult();
    else
        answerRound()->closeAnswerResult();
    roomPages()->hidePagesForCourseware();
    m_tests->closeTestStatistic();
    answerRound()->closeOptionWidget();
    overlays()->closeCountdown();
    overlays()->countdown_finished();
}

void SeatRoomBase::afterMemberList()
{
    // Asks for star counts and head pictures once the members are known. Nothing is returned here:
    // the contents come back as shared room state.
    SocketHandler *socket = SocketHandler::instance();
    socket->getShareContent(QStringLiteral("starcount"), QStringLiteral("1"));
    socket->getShareContent(QStringLiteral("header"), QStringLiteral("n"));
}

void SeatRoomBase::afterMemberJoin()
{
    // The requests name no member, so a single join asks for both contents again as a whole, not
    // just for the newcomer's part.
    afterMemberList();
}
