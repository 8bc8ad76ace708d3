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

namespace {

constexpr const char *PanelStyle = "QLabel{background:rgba(252,240,225,1);border-radius:10px;}";
// A volume above this is speaking.
constexpr int SpeakingVolume = 50;
constexpr int HeadPictureCount = 24;
// What the lottery page is told about the seat rooms.
constexpr int SeatLotteryMode = 16;

QLabel *panelLabel(const char *name, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QString::fromLatin1(PanelStyle));
    label->setGeometry(geometry);
    return label;
}

} // namespace

SeatRoomBase::SeatRoomBase(SeatRoomMetrics::Room room, int dpi, QWidget *parent)
    : ClassRoomBase(parent), m_uStageUid(RoomIds::None), m_iDpi(dpi)
{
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
        if (auto *button = chrome()->titleBar()->findChild<QPushButton *>(QString::fromLatin1(name)))
            button->setFixedSize(25, 25);
    }
    // The quick-answer overlay and the pages rest as hidden children of the window.
    roomPages()->setHome(this);
    m_tests = std::make_unique<SeatTests>(SeatTests::Window{this, dpi, [this] { return classId(); },
                                                            [this] { return isClassActive(); },
                                                            [this] { return serviceSignalsConnected(); }},
                                          boardTools());
    m_pHeadPicker = new HeadPickerHost(this);
    connect(m_pHeadPicker, &HeadPickerHost::sigChosen, this, &SeatRoomBase::close_head_selected_widget);
    composeFeatures();
}

void SeatRoomBase::composeFeatures()
{
    boardTools()->setAreaSize([this] { return boardAreaSize(); });

    ClassOverlays::Placement place = overlays()->placement();
    place.rankingRows = [this] { return rankingRows(); };
    overlays()->setPlacement(place);

    RoomPages::Hooks pages = roomPages()->hooks();
    pages.lotteryInfo = [this](int lotteryType) { return lotteryInfo(lotteryType); };
    // The page gets every right answer with its picture and the own account.
    pages.loadedAnswers = [this] { return answerRound()->resultsForUpdate(); };
    pages.gamePageSize = [this] { return boardAreaSize(); };
    // The loaded courseware also turns the board over it to the teacher's page.
    pages.coursewareLoaded = [this] { roomState()->turnCoursewareBoard(); };
    roomPages()->setHooks(pages);
    roomPages()->setSendsUnreadableGameResult(true);

    answerRound()->setRules({true, true});
    AnswerRound::Hooks answers = answerRound()->hooks();
    answers.openCard = [this](int options, const QString &right) { openOptionWidget(options, right); };
    answerRound()->setHooks(answers);

    MediaRights::Hooks media = mediaRights()->hooks();
    media.classAudio = [this](bool open) { setClassAudio(open); };
    media.ownMicrophone = [this](bool open) { setOwnMicrophone(open); };
    media.studentAudio = [this](uid_t uid, bool open) { setSeatAudio(uid, open); };
    media.classAward = [this](int kind) { return playClassAward(kind); };
    media.studentAward = [this](qint64 uid, int kind) { return playStudentAward(uid, kind); };
    media.ownDrawing = [this](bool open) { setOwnDrawing(open); };
    media.studentPenChanged = [this] { studentPenChanged(); };
    // Whoever is on the stage.
    media.moveStudentTile = [this](qint64, const QPoint &point) {
        if (m_pStageVideo)
            m_pStageVideo->move(point);
    };
    mediaRights()->setHooks(media);

    RoomState::Hooks state = roomState()->hooks();
    state.apply = [this](ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery, const QString &uid,
                         const QString &key,
                         const QString &text) { applyShareObject(target, delivery, uid, key, text); };
    state.coursewareTurned = [this] {
        m_tests->closeTestStatistic();
        discard(helpPanel()->helpPicture());
    };
    state.coursewareBoardMode = [] { return QStringLiteral("ppt"); };
    state.memberStars = [this](uid_t member, int count) { setMemberStarCount(member, count); };
    state.ownStars = [this](int count) {
        if (m_pOwnVideo)
            m_pOwnVideo->setStarCount(count);
    };
    roomState()->setHooks(state);

    RoomMembers::Hooks members = roomMembers()->hooks();
    members.ownMember = [] { return std::optional<MemberRecord>(ownMemberRecord()); };
    members.memberAdded = [this](const MemberRecord &member) { memberAdded(member); };
    members.showSeat = [this](const SeatBook::Seat &seat, const MemberRecord &member,
                              RoomMembers::RoomMembers::SeatCause cause) { showSeat(seat, member, cause); };
    members.freeSeat = [this](int tile, uid_t former) { freeSeat(tile, former); };
    members.placeSeat = [this](const SeatBook::Seat &seat) { placeSeat(seat); };
    members.teacherLeft = [this] { teacherLeft(); };
    members.teacherJoined = [this] { teacherJoined(); };
    members.afterList = [this] { afterMemberList(); };
    members.afterJoin = [this] { afterMemberJoin(); };
    members.afterLeft = [this] { headIconsChanged(); };
    roomMembers()->setHooks(members);

    helpPanel()->setSwitch({tr("Close Audio"), tr("Open Audio"), tr("Audio alread Close"),
                            tr("Audio alread OPen"), [this](bool off) { switchOthers(off); }});
}

void SeatRoomBase::buildSeatRoom()
{
    const SeatRoomMetrics &m = m_metrics;
    placeClockRow();
    createCornerButtons();
    boardTools()->createBoardArea(QSize(m.boardWidth, m.boardHeight), QSize(20, 15), contentHost());
    boardArea()->stack()->setGeometry(m.boardStack);
    createSideColumn();
    createStageTile();
    createSeatArea();
    m_stage = std::make_unique<SeatStage>(
        SeatStage::Parts{m_seats, m_pSeatArea, m_pStageVideo, m_pOwnVideo, [this] { returnOwnTile(); }},
        m_uStageUid, boardTools(), mediaRights(), roomMembers());
    overlays()->createResponder(m.responderSize(), true, this);
    roomPages()->createPages(m.pageSize());

    // The title bar and the window's controls over everything else; the pen tools wait for the
    // teacher at the class's start.
    chrome()->titleBar()->raise();
    outTestButton()->raise();
    helpPanel()->helpButton()->raise();
    chrome()->hintLabel()->raise();
    boardTools()->penButton()->setEnabled(true);
    boardTools()->undoButton()->setEnabled(true);
}

void SeatRoomBase::placeClockRow()
{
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

    m_pOwnPanel = panelLabel("ChatRoomSixTeen_OwnPanel", m.ownPanel, host);
    boardTools()->createPenTools(m_pOwnPanel, m.penButton, m.undoButton, m.buttonIconSide, 0);
    m_handUp = std::make_unique<HandUp>(handUpLabelStyle(), [this] {
        if (StudentHeaderWidget *own = seat(0))
            own->setHandUp(true);
    });
    m_handUp->createButton(m_pOwnPanel, m.handUpButton);

    m_pOwnVideo = new VideoWidget(1, m.sideWidth, m.tileHeight, m_pOwnPanel);
    m_pOwnVideo->setObjectName(QStringLiteral("ChatRoomSixTeen_OwnVideo"));
    m_pOwnVideo->setGeometry(m.ownTile);
    m_strTilePlaceholder = m_pOwnVideo->name();
    // The award sound stops with the own tile's award.
    connect(m_pOwnVideo, &VideoWidget::sigAnimationFinished, this, &SeatRoomBase::animation_finished);

    m_pHintPicture = panelLabel("ChatRoomSixTeen_HintPicture", m.hint, host);
    m_pHintPicture->setAlignment(Qt::AlignCenter);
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
    m_pStageVideo->setVideoVisible(false);
    m_pStageVideo->setSignalBadgeVisible(false);
    m_pStageVideo->setVoiceBadgeVisible(false);
    m_pStageVideo->setPenBadgeVisible(false);
    m_pStageVideo->hide();
}

void SeatRoomBase::createSeatArea()
{
    const SeatRoomMetrics &m = m_metrics;
    m_pSeatArea = panelLabel("ChatRoomSixTeen_SeatArea", m.seatArea, contentHost());
    for (int i = 0; i < SeatCount; ++i) {
        auto *tile = new StudentHeaderWidget(m.seatScale, m_pSeatArea);
        tile->setObjectName(QStringLiteral("ChatRoomSixTeen_Seat%1").arg(i));
        tile->move(m.seatPlace[size_t(i)]);
        tile->setHomePosition(m.seatHome[size_t(i)]);
        tile->hide();
        m_seats[size_t(i)] = tile;
    }
}

void SeatRoomBase::createCornerButtons()
{
    m_tests->createButton(m_metrics.outTestButton);
    QPushButton *audio = helpPanel()->createHelpButton(m_metrics.audioButton);
    if (contentHost() != this)
        audio->setParent(contentHost());
}

StudentHeaderWidget *SeatRoomBase::seat(int index) const
{
    return index >= 0 && index < SeatCount ? m_seats[size_t(index)] : nullptr;
}

int SeatRoomBase::seatOf(uid_t uid) const
{
    for (int i = 0; i < SeatCount; ++i) {
        if (m_seats[size_t(i)] && RoomIds::matches(m_seats[size_t(i)]->uid(), uid))
            return i;
    }
    return -1;
}

bool SeatRoomBase::initBoardState(int lessonId)
{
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
    qDebug() << "strToken:" << token << ":strRoomId " << channel << ":iUid " << uid;
    prepareOwnTile();
    seatOwnStudent();

    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->setLocalCanvas(uid, m_pOwnVideo ? m_pOwnVideo->imageVideo() : nullptr);
    rtc->setVideoProfile(13);
    rtc->setAudioProfile();
    rtc->disableDualStream();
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
    selectSavedCamera();
    qDebug() << "joinChannel:" << result;
}

void SeatRoomBase::prepareOwnTile()
{
    if (!m_pOwnVideo)
        return;
    m_pOwnVideo->setName(ownTileName());
    m_pOwnVideo->setVoiceBadgeVisible(false);
    m_pOwnVideo->setPenBadgeVisible(false);
    m_pOwnVideo->show();
}

QString SeatRoomBase::ownTileName() const
{
    return HttpInterFace::instance()->name;
}

QString SeatRoomBase::ownSeatName()
{
    const HttpInterFace *data = HttpInterFace::instance();
    const MemberRecord record{RoomIds::ownUid(), data->user_id, data->name};
    // The number of the last roster entry with the student's account.
    const int number =
        MemberTable::rosterNumber(data->enterRoomUsers, record, MemberTable::RosterKey::UserId);
    return MemberTable::seatName(number, data->name);
}

void SeatRoomBase::seatOwnStudent()
{
    const MemberRecord own = ownMemberRecord();
    // Seat 0 is the student's: the first free tile and place of a book that a reset emptied.
    const auto taken = roomMembers()->seatBook().seatMember(own.agoraId);
    if (!taken || taken->seat.tile != 0) {
        qWarning() << "seat room: the own seat is not seat 0 of the book";
        return;
    }
    showSeat(taken->seat, own,
             taken->already ? RoomMembers::SeatCause::Rejoin : RoomMembers::SeatCause::Join);
}

void SeatRoomBase::returnOwnTile()
{
    if (!m_pOwnVideo || !m_pOwnPanel)
        return;
    if (m_pOwnVideo->parentWidget() != m_pOwnPanel)
        m_pOwnVideo->setParent(m_pOwnPanel);
    if (m_pOwnVideo->displayMode() != 1)
        m_pOwnVideo->setDisplayMode(1);
    m_pOwnVideo->setMinimumSize(0, 0);
    m_pOwnVideo->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pOwnVideo->setGeometry(m_metrics.ownTile);
    m_pOwnVideo->show();
}

// --- the engine's reports ---------------------------------------------------------------------

void SeatRoomBase::first_Local_video_frame(int width, int height, int elapsed)
{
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
    if (m_pTeacherVideo && RoomIds::matches(uid, HttpInterFace::instance()->teacher.id))
        m_pTeacherVideo->setVideoVisible(!muted);
}

void SeatRoomBase::network_quality(uint uid, int txQuality, int)
{
    // Only the own connection's sending side: 1 best picture, 3 worst.
    if (uid != 0 || !m_pOwnVideo)
        return;
    const int picture = txQuality == 1 || txQuality == 2 ? 1 : txQuality == 3 ? 2 : 3;
    m_pOwnVideo->setSignalQuality(picture);
}

void SeatRoomBase::audio_volume(uint uid, int volume)
{
    const bool speaking = volume > SpeakingVolume;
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

// --- what the teacher switches ----------------------------------------------------------------

void SeatRoomBase::setHeaderIcon(uid_t uid, int icon)
{
    if (icon < 1 || icon > HeadPictureCount) {
        qWarning() << "seat room: no head picture" << icon << "for" << uid;
        return;
    }
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && tile->isOnline() && RoomIds::matches(tile->uid(), uid))
            tile->setAvatar(QStringLiteral(":/Image/sixteen/%1.png").arg(icon), icon);
    }
    headIconsChanged();
}

void SeatRoomBase::setAllSeatsAudio(bool open)
{
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile)
            continue;
        tile->setVoiceIcon(SeatStage::voiceIcon(open));
        tile->setAudioOpen(open);
        if (!open)
            tile->setSpeaking(false);
    }
    // The own microphone is sent exactly while the teacher has opened everyone's audio.
    mediaRights()->setOwnAudioOpen(open);
}

void SeatRoomBase::setSeatAudio(uid_t uid, bool open)
{
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !RoomIds::matches(tile->uid(), uid))
            continue;
        tile->setAudioOpen(open);
        if (!open)
            tile->setSpeaking(false);
        if (m_pStageVideo)
            m_pStageVideo->setVoiceBadgeVisible(false);
    }
}

// --- help panel -------------------------------------------------------------------------------

void SeatRoomBase::switchOthers(bool off)
{
    // The members seated on seats 1 to 15; the own seat is never muted.
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    for (const MemberRecord &member : members().records()) {
        for (int i = 1; i < SeatCount; ++i) {
            const StudentHeaderWidget *tile = m_seats[size_t(i)];
            if (tile && RoomIds::matches(tile->uid(), member.agoraId))
                rtc->muteRemoteAudio(member.agoraId, off);
        }
    }
}

// --- hand-up count-down -----------------------------------------------------------------------

// --- between classes --------------------------------------------------------------------------

void SeatRoomBase::resetRoom(bool)
{
    resetSeats();
    resetTiles();
    if (m_handUp)
        m_handUp->reset();
    m_tests->reset();
    m_pHeadPicker->closePicker();
    // The microphone waits for the teacher in the next class; a camera the teacher turned off is
    // on again.
    MediaRights::restoreOwnMedia(true);
}

void SeatRoomBase::resetSeats()
{
    roomMembers()->seatBook().clear();
    for (int i = 0; i < SeatCount; ++i) {
        StudentHeaderWidget *tile = m_seats[size_t(i)];
        if (!tile)
            continue;
        tile->hide();
        if (tile->parentWidget() != m_pSeatArea)
            tile->setParent(m_pSeatArea);
        tile->clearSeat();
        // Where a fresh window has it: its first place, with the home the layout gives it.
        tile->move(m_metrics.seatPlace[size_t(i)]);
        tile->setHomePosition(m_metrics.seatHome[size_t(i)]);
    }
}

void SeatRoomBase::resetTiles()
{
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    if (m_uStageUid != RoomIds::None)
        rtc->setRemoteCanvas(m_uStageUid, nullptr);
    m_uStageUid = RoomIds::None;
    if (m_pStageVideo) {
        m_pStageVideo->hide();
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
        returnOwnTile();
        m_pOwnVideo->setFaceCheckRunning(false);
        m_pOwnVideo->setVideoVisible(false);
        m_pOwnVideo->setVideoBlanked(false);
        m_pOwnVideo->setVoiceBadgeVisible(false);
        m_pOwnVideo->setPenBadgeVisible(false);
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
    return {mediaRights()->audioRow(),  classRow(),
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

void SeatRoomBase::setClassAudio(bool open)
{
    setAllSeatsAudio(open);
    if (m_pStageVideo)
        m_pStageVideo->setVoiceBadgeVisible(false);
}

void SeatRoomBase::setOwnMicrophone(bool open)
{
    if (m_pOwnVideo)
        m_pOwnVideo->setVoiceBadgeVisible(open);
    if (StudentHeaderWidget *own = seat(0)) {
        own->setVoiceIcon(SeatStage::voiceIcon(open));
        own->setAudioOpen(open);
        own->setSpeaking(false);
    }
    AgoraRtcEngineInterface::instance()->muteLocalAudio(!open);
}

bool SeatRoomBase::playClassAward(int kind)
{
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && tile->isOnline())
            tile->playAward(kind);
    }
    if (m_pOwnVideo)
        m_pOwnVideo->playAward(kind);
    if (m_pStageVideo && m_pStageVideo->isVisibleTo(this))
        m_pStageVideo->playAward(kind);
    return true;
}

bool SeatRoomBase::playStudentAward(qint64 uid, int kind)
{
    StudentHeaderWidget *own = seat(0);
    const bool ownAward = own && RoomIds::matches(own->uid(), uid);
    if (ownAward && m_pOwnVideo)
        m_pOwnVideo->playAward(kind);
    // Every seat of the student, present or not (the own seat once).
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && RoomIds::matches(tile->uid(), uid) && (tile != own || own->isOnline()))
            tile->playAward(kind);
    }
    if (m_pStageVideo && m_pStageVideo->isVisibleTo(this) && RoomIds::matches(m_uStageUid, uid))
        m_pStageVideo->playAward(kind);
    return ownAward;
}

void SeatRoomBase::setOwnDrawing(bool open)
{
    if (m_pOwnVideo)
        m_pOwnVideo->setPenBadgeVisible(open);
    if (BoardArea *area = boardArea())
        area->setDrawEnabled(open);
}

void SeatRoomBase::studentPenChanged()
{
    if (m_pStageVideo)
        m_pStageVideo->setPenBadgeVisible(false);
}

QList<RankingRow> SeatRoomBase::rankingRows() const
{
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

QJsonObject SeatRoomBase::lotteryInfo(int lotteryType) const
{
    const QVector<RoomUser> &roster = HttpInterFace::instance()->enterRoomUsers;
    QVector<int> avatars;
    avatars.reserve(roster.size());
    for (const RoomUser &user : roster) {
        const int index = seatOf(RoomIds::toUid(user.id));
        avatars << (index >= 0 ? m_seats[size_t(index)]->avatarIndex() : 0);
    }
    return RoomPageData::lotteryInfo(roster, lotteryType, SeatLotteryMode, avatars);
}

void SeatRoomBase::openOptionWidget(int optionCount, const QString &rightAnswer)
{
    answerRound()->sheetClosed() = false;
    answerRound()->rightAnswer() = rightAnswer;
    answerRound()->closeOptionWidget();
    if (!m_pSeatArea)
        return;
    auto *card = new OptionWidget(m_pSeatArea->width(), m_pSeatArea->height(), m_pSeatArea);
    card->setOptions(optionCount, rightAnswer);
    card->setIcon(m_iIconIndex);
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->show();
    card->raise();
    answerRound()->setCard(card);
}

// --- room state -------------------------------------------------------------------------------

void SeatRoomBase::applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                                    const QString &uid, const QString &key, const QString &text)
{
    const bool fetched = delivery == ShareKeyRouter::Delivery::Fetched;
    switch (target) {
    case ShareKeyRouter::Target::OutTest:
        m_tests->applyStatus(text);
        return;
    case ShareKeyRouter::Target::Header:
        if (fetched) {
            vParseHeaderIconData(text);
        } else if (const std::optional<ShareObjectReader::HeaderIcon> icon =
                       ShareObjectReader::headerEntry(text)) {
            setHeaderIcon(icon->uid, icon->icon);
        }
        return;
    default:
        roomState()->applyShared(target, delivery, uid, key, text);
        // The page a room info shows comes up under an open picker.
        if (target == ShareKeyRouter::Target::RoomInfo)
            m_pHeadPicker->raisePicker();
        return;
    }
}

void SeatRoomBase::setMemberStarCount(uid_t member, int count)
{
    // Every seat of the member, wherever it sits: the count follows the student, not the place.
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && RoomIds::matches(tile->uid(), member))
            tile->setStarCount(count);
    }
    if (m_pStageVideo && m_uStageUid != RoomIds::None && m_uStageUid == member)
        m_pStageVideo->setStarCount(count);
}

// --- head pictures ----------------------------------------------------------------------------

void SeatRoomBase::vParseHeaderIconData(const QString &data)
{
    const HeadPickerHost::Applied applied = m_pHeadPicker->vParseHeaderIconData(data, RoomIds::ownUid());
    for (const ShareObjectReader::HeaderIcon &icon : applied.icons)
        setHeaderIcon(icon.uid, icon.icon);
    if (applied.ownIcon)
        ownIconChanged(*applied.ownIcon);
}

void SeatRoomBase::ownIconChanged(int icon)
{
    m_iIconIndex = icon;
}

void SeatRoomBase::close_head_selected_widget(int index)
{
    if (index < ShareObjectReader::FirstIcon || index > ShareObjectReader::LastIcon) {
        qWarning() << "head picture: no picture" << index << ", nothing sent";
        m_pHeadPicker->closePicker();
        return;
    }
    QJsonObject entry;
    entry.insert(QStringLiteral("uid"), QString::number(RoomIds::ownUid()));
    entry.insert(QStringLiteral("icon"), QString::number(index));
    SocketHandler::instance()->updateShareContent(
        QStringLiteral("header"), ShareKind::List,
        QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
    if (StudentHeaderWidget *own = seat(0))
        own->setAvatar(HeadSelecteWidget::picturePath(index), index);
    m_pHeadPicker->closePicker();
    ownIconChanged(index);
    headIconsChanged();
}

// --- members and seats ------------------------------------------------------------------------

void SeatRoomBase::memberAdded(const MemberRecord &member)
{
    // The seat rooms receive no other student's video, but the stage's (a member list sent again
    // leaves the student on the stage shown).
    const bool onStage = m_pStageVideo && !m_pStageVideo->isHidden() && member.agoraId == m_uStageUid;
    if (!RoomIds::isOwn(member.agoraId) && !onStage)
        AgoraRtcEngineInterface::instance()->muteRemoteVideo(member.agoraId, true);
}

MemberRecord SeatRoomBase::ownMemberRecord()
{
    const HttpInterFace *data = HttpInterFace::instance();
    return MemberRecord{RoomIds::ownUid(), data->user_id, data->name};
}

void SeatRoomBase::showSeat(const SeatBook::Seat &place, const MemberRecord &member,
                            RoomMembers::SeatCause cause)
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
    const QPoint position = m_metrics.seatPlace[size_t(place.position)];
    if (cause != RoomMembers::SeatCause::Join && tile->isOnStage()) {
        // On the board the seat stays where the teacher put it, with its voice (a member list sent
        // again after a reconnection too); it goes to its home when the teacher takes it down.
        tile->setHomePosition(position);
        tile->show();
        return;
    }
    if (tile->parentWidget() != m_pSeatArea)
        tile->setParent(m_pSeatArea);
    tile->move(position);
    tile->setHomePosition(position);
    if (cause != RoomMembers::SeatCause::Rejoin) {
        tile->setVoiceIcon(SeatStage::voiceIcon(false));
        tile->setAudioOpen(false);
    }
    tile->show();
}

void SeatRoomBase::freeSeat(int index, uid_t formerMember)
{
    if (formerMember != RoomIds::None && !RoomIds::isOwn(formerMember))
        AgoraRtcEngineInterface::instance()->muteRemoteVideo(formerMember, true);
    if (formerMember != RoomIds::None && formerMember == m_uStageUid)
        m_stage->clearStage();
    StudentHeaderWidget *tile = seat(index);
    if (!tile)
        return;
    tile->setOnline(false);
    tile->setOnStage(false);
    tile->setOccupied(false);
    tile->setAudioOpen(false);
    tile->setSpeaking(false);
    tile->setUid(StudentHeaderWidget::NoUid);
    if (tile->parentWidget() != m_pSeatArea)
        tile->setParent(m_pSeatArea);
    tile->move(tile->homePosition());
    tile->hide();
}

void SeatRoomBase::placeSeat(const SeatBook::Seat &place)
{
    StudentHeaderWidget *tile = seat(place.tile);
    if (!tile || place.position < 0 || place.position >= SeatCount)
        return;
    const QPoint position = m_metrics.seatPlace[size_t(place.position)];
    tile->setHomePosition(position);
    // A seat on the board goes to its new home when the teacher takes it down.
    if (!tile->isOnStage())
        tile->move(position);
}

void SeatRoomBase::teacherLeft()
{
    if (m_pTeacherVideo && teacherLeaveHidesVideo())
        m_pTeacherVideo->setVideoVisible(false);
    boardTools()->setPenEnabled(false);
    AgoraRtcEngineInterface::instance()->muteLocalAudio(true);
    const bool pageShown = boardTools()->shownPage() != nullptr;
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !tile->isOnStage())
            continue;
        if (pageShown && tile->parentWidget() != m_pSeatArea)
            tile->setParent(m_pSeatArea);
        tile->setOnStage(false);
        tile->setVoiceIcon(SeatStage::voiceIcon(false));
        tile->setAudioOpen(false);
        tile->move(tile->homePosition());
        tile->show();
    }
    if (m_pOwnVideo) {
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
    answerRound()->closeAnswerResult();
    roomPages()->hidePagesForCourseware();
    m_tests->closeTestStatistic();
    answerRound()->closeOptionWidget();
    overlays()->closeCountdown();
    overlays()->countdown_finished();
}

void SeatRoomBase::afterMemberList()
{
    SocketHandler *socket = SocketHandler::instance();
    socket->getShareContent(QStringLiteral("starcount"), QStringLiteral("1"));
    socket->getShareContent(QStringLiteral("header"), QStringLiteral("n"));
}

void SeatRoomBase::afterMemberJoin()
{
    afterMemberList();
}
