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
constexpr const char *VoiceOpenIcon = ":/Image/sixteen/xszb_icon_voice.png";
constexpr const char *VoiceClosedIcon = ":/Image/sixteen/xszb_icon_novoice.png";
// A volume above this is speaking.
constexpr int SpeakingVolume = 50;
constexpr int HeadPictureCount = 24;
// What the lottery page is told about the seat rooms.
constexpr int SeatLotteryMode = 16;
// Where a student called onto the stage stands on the board.
constexpr QPoint StagePlace(40, 40);

QPushButton *cornerButton(const char *name, const QRect &geometry, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(geometry);
    return button;
}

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
    createSeatBook(SeatCount);
    m_bListenAudioVolume = true;
    m_bPenIconFollowsColour = false;
    // The seat rooms' title buttons are a pixel larger than the small room's.
    for (const char *name : {"ChatRoomOne_MinBtn", "ChatRoomOne_ClosedBtn"}) {
        if (auto *button = titleBar()->findChild<QPushButton *>(QString::fromLatin1(name)))
            button->setFixedSize(25, 25);
    }
    // The quick-answer overlay and the pages rest as hidden children of the window.
    setOverlayHome(this);
    m_pHeadPicker = new HeadPickerHost(this);
    connect(m_pHeadPicker, &HeadPickerHost::sigChosen, this, &SeatRoomBase::close_head_selected_widget);
}

void SeatRoomBase::buildSeatRoom()
{
    const SeatRoomMetrics &m = m_metrics;
    placeClockRow();
    createCornerButtons();
    createBoardArea(QSize(m.boardWidth, m.boardHeight), QSize(20, 15), contentHost());
    boardArea()->stack()->setGeometry(m.boardStack);
    createSideColumn();
    createStageTile();
    createSeatArea();
    createResponder(m.responderSize(), true);
    createPages(m.pageSize());

    // The title bar and the window's controls over everything else; the pen tools wait for the
    // teacher at the class's start.
    titleBar()->raise();
    outTestButton()->raise();
    helpButton()->raise();
    hintLabel()->raise();
    penButton()->setEnabled(true);
    undoButton()->setEnabled(true);
}

void SeatRoomBase::placeClockRow()
{
    if (contentHost() != this)
        moveClockRowTo(contentHost());
    titleBar()->setGeometry(m_metrics.titleBar);
    clockLabel()->setGeometry(m_metrics.clock);
    noticeBar()->setGeometry(m_metrics.strip);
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
    createPenTools(m_pOwnPanel, m.penButton, m.undoButton, m.buttonIconSide, 0);
    m_pHandUpBtn = cornerButton("ChatRoomSixTeen_HandUpBtn", m.handUpButton, m_pOwnPanel);
    m_pHandUpBtn->setCheckable(true);

    m_pOwnVideo = new VideoWidget(1, m.sideWidth, m.tileHeight, m_pOwnPanel);
    m_pOwnVideo->setObjectName(QStringLiteral("ChatRoomSixTeen_OwnVideo"));
    m_pOwnVideo->setGeometry(m.ownTile);
    m_strTilePlaceholder = m_pOwnVideo->name();
    // The award sound stops with the own tile's award.
    connect(m_pOwnVideo, &VideoWidget::sigAnimationFinished, this, &SeatRoomBase::animation_finished);

    m_pHandUpTimer = new QTimer(this);
    m_pHandUpTimer->setObjectName(QStringLiteral("ChatRoomSixTeen_HandUpTimer"));
    connect(m_pHandUpBtn, &QPushButton::clicked, this, &SeatRoomBase::hand_up);
    connect(m_pHandUpTimer, &QTimer::timeout, this, &SeatRoomBase::hand_time_out);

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
    m_pOutTestBtn = cornerButton("ChatRoomSizTeen_OutTest", m_metrics.outTestButton, this);
    m_pOutTestBtn->hide();
    connect(m_pOutTestBtn, &QPushButton::clicked, this, &SeatRoomBase::open_out_test);
    QPushButton *audio = createHelpButton(m_metrics.audioButton);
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
    if (m_pHandUpBtn)
        m_pHandUpBtn->setEnabled(true);
    return true;
}

void SeatRoomBase::submitOutTest(const QString &data)
{
    if (!isClassActive()) {
        // The answer belongs to the window whose class runs; the test window stays open.
        qWarning() << "submitOutTest: no class in this window; the answer is not sent here";
        return;
    }
    const QString message = OutTestAnswer::message(data);
    SocketHandler::instance()->sendRoomMessage(QString(), message, QString());
    qDebug() << "submitOutTest:" << message;
    closeOutTestWindow();
}

void SeatRoomBase::open_out_test()
{
    openOutTestWindow(m_iDpi);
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
    rtc->setLocalCanvas(uid, localVideoView());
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
    const std::optional<MemberRecord> own = ownMemberRecord();
    // Seat 0 is the student's: the first free tile and place of a book that a reset emptied.
    const auto taken = seatBook().seatMember(own->agoraId);
    if (!taken || taken->seat.tile != 0) {
        qWarning() << "seat room: the own seat is not seat 0 of the book";
        return;
    }
    showSeat(taken->seat, *own, taken->already ? SeatCause::Rejoin : SeatCause::Join);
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

void SeatRoomBase::returnSeatFromStage(int index)
{
    StudentHeaderWidget *tile = seat(index);
    if (!tile)
        return;
    if (tile->parentWidget() != m_pSeatArea)
        tile->setParent(m_pSeatArea);
    tile->setOnStage(false);
    tile->setVoiceIcon(QString::fromLatin1(VoiceClosedIcon));
    tile->setAudioOpen(false);
    tile->move(tile->homePosition());
    tile->setSpeaking(false);
    tile->show();
    if (tile->uid() != StudentHeaderWidget::NoUid)
        AgoraRtcEngineInterface::instance()->muteRemoteAudio(tile->uid(), true);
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
        tile->setVoiceIcon(QString::fromLatin1(open ? VoiceOpenIcon : VoiceClosedIcon));
        tile->setAudioOpen(open);
        if (!open)
            tile->setSpeaking(false);
    }
    // The own microphone is sent exactly while the teacher has opened everyone's audio.
    setOwnAudioOpen(open);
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

ClassRoomBase::OthersSwitch SeatRoomBase::othersSwitchTexts() const
{
    return {tr("Close Audio"), tr("Open Audio"), tr("Audio alread Close"), tr("Audio alread OPen")};
}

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
    m_bOthersAudioMuted = off;
}

// --- hand-up count-down -----------------------------------------------------------------------

void SeatRoomBase::classClockTicked()
{
    if (!m_pHandUpBtn)
        return;
    if (m_iHandUpSeconds >= 1 && m_pHandUpBtn->isChecked()) {
        --m_iHandUpSeconds;
        if (m_pHandUpLabel) {
            m_pHandUpLabel->setGeometry(0, 0, m_pHandUpBtn->width(), m_pHandUpBtn->height());
            m_pHandUpLabel->show();
            m_pHandUpLabel->setText(QString::number(m_iHandUpSeconds) + tr("s"));
        }
    } else {
        discard(m_pHandUpLabel);
    }
}

// --- between classes --------------------------------------------------------------------------

void SeatRoomBase::resetRoom(bool)
{
    resetSeats();
    resetTiles();
    resetHandUp();
    ++m_iTestStatisticRequest;
    closeTestStatistic();
    m_bOthersAudioMuted = false;
    m_pHeadPicker->closePicker();
    if (m_pOutTestBtn)
        m_pOutTestBtn->hide();
    // The microphone waits for the teacher in the next class; a camera the teacher turned off is
    // on again.
    restoreOwnMedia(true);
}

void SeatRoomBase::resetSeats()
{
    seatBook().clear();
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

void SeatRoomBase::resetHandUp()
{
    if (m_pHandUpTimer)
        m_pHandUpTimer->stop();
    discard(m_pHandUpLabel);
    m_iHandUpSeconds = HandUpSeconds;
    if (m_pHandUpBtn) {
        m_pHandUpBtn->setChecked(false);
        m_pHandUpBtn->setEnabled(true);
    }
}

// --- the seat rooms' rows ---------------------------------------------------------------------

RoomDispatch::Domain SeatRoomBase::headerMoveRow()
{
    const RoomDispatch::Handler move = [this](const RoomMessage &m) { onHeaderMove(m); };
    return RoomDispatch::commands(
        QStringLiteral("header_move"),
        {{QStringLiteral("start"), move}, {QStringLiteral("move"), move}, {QStringLiteral("end"), move}},
        RoomDispatch::NeedsCommand);
}

RoomDispatch::Domain SeatRoomBase::headerPkRow()
{
    return RoomDispatch::commands(
        QStringLiteral("header_pk"),
        {{QStringLiteral("up"), [this](const RoomMessage &m) { onHeaderPkUp(m); },
          RoomDispatch::NeedsContent},
         {QStringLiteral("down"), [this](const RoomMessage &m) { onHeaderPkDown(m); },
          RoomDispatch::NeedsContent}},
        RoomDispatch::NeedsCommand);
}

RoomDispatch::Domain SeatRoomBase::rostrumRow()
{
    return RoomDispatch::commands(
        QStringLiteral("rostrum"),
        {{QStringLiteral("up"), [this](const RoomMessage &m) { onRostrumUp(m); }, RoomDispatch::NeedsContent},
         {QStringLiteral("down"), [this](const RoomMessage &m) { onRostrumDown(m); },
          RoomDispatch::NeedsContent},
         {QStringLiteral("reset"), [this](const RoomMessage &) { onRostrumReset(); }}},
        RoomDispatch::NeedsCommand);
}

RoomDispatch::Domain SeatRoomBase::outTestRow()
{
    return RoomDispatch::commands(
        QStringLiteral("out_test"),
        {{QStringLiteral("open"), [this](const RoomMessage &) { onOutTestOpen(); }}});
}

RoomDispatch::Domain SeatRoomBase::testStatisticRow()
{
    return RoomDispatch::commands(
        QStringLiteral("in_test_statistic"),
        {{QStringLiteral("open"), [this](const RoomMessage &) { onTestStatisticOpen(); }},
         {QStringLiteral("close"), [this](const RoomMessage &) {
              ++m_iTestStatisticRequest;
              closeTestStatistic();
          }}});
}

QVector<RoomDispatch::Domain> SeatRoomBase::teacherCommandRows()
{
    return {audioRow(), classRow(),   responderRow(), headerMoveRow(), headerPkRow(),
            timerRow(), rostrumRow(), videoMoveRow(), lotteryRow(),    rewardStatisticsRow()};
}

QVector<RoomDispatch::Domain> SeatRoomBase::closingRows()
{
    return {outTestRow(), testStatisticRow(), gameRow(), penRow()};
}

void SeatRoomBase::onHeaderMove(const RoomMessage &message)
{
    const QSize area = boardAreaSize();
    const std::optional<QPoint> point = message.boardPoint(area.width(), area.height());
    if (!point)
        return;
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && RoomIds::matches(tile->uid(), uid))
            tile->move(*point);
    }
}

void SeatRoomBase::onHeaderPkUp(const RoomMessage &message)
{
    const QSize area = boardAreaSize();
    const std::optional<QPoint> point = message.boardPoint(area.width(), area.height());
    if (!point)
        return;
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !RoomIds::matches(tile->uid(), uid))
            continue;
        if (BoardView *board = currentBoard(); board && tile->parentWidget() != board)
            tile->setParent(board);
        tile->setOnStage(true);
        tile->setVoiceIcon(QString::fromLatin1(VoiceOpenIcon));
        tile->setAudioOpen(true);
        tile->move(*point);
        tile->show();
        tile->raise();
        rtc->muteRemoteAudio(RoomIds::toUid(uid), false);
    }
    if (RoomIds::isOwn(uid))
        setOwnStageRights(true);
}

void SeatRoomBase::onHeaderPkDown(const RoomMessage &message)
{
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !RoomIds::matches(tile->uid(), uid))
            continue;
        returnSeatHome(tile);
        rtc->muteRemoteAudio(RoomIds::toUid(uid), true);
    }
    if (RoomIds::isOwn(uid)) {
        if (StudentHeaderWidget *own = seat(0))
            own->setSpeaking(false);
        setOwnStageRights(false);
    }
}

void SeatRoomBase::returnSeatHome(StudentHeaderWidget *tile)
{
    if (tile->parentWidget() != m_pSeatArea)
        tile->setParent(m_pSeatArea);
    tile->setOnStage(false);
    closeVoice(tile);
    tile->move(tile->homePosition());
    tile->show();
}

void SeatRoomBase::closeVoice(StudentHeaderWidget *tile)
{
    tile->setSpeaking(false);
    tile->setAudioOpen(false);
    tile->setVoiceIcon(QString::fromLatin1(VoiceClosedIcon));
}

void SeatRoomBase::closeSeatsVoice(uid_t uid)
{
    for (StudentHeaderWidget *tile : m_seats) {
        if (tile && RoomIds::matches(tile->uid(), uid))
            closeVoice(tile);
    }
}

void SeatRoomBase::hideStageTile()
{
    if (!m_pStageVideo)
        return;
    m_pStageVideo->setVoiceBadgeVisible(false);
    m_pStageVideo->setPenBadgeVisible(false);
    m_pStageVideo->hide();
}

void SeatRoomBase::setOwnStageRights(bool on)
{
    setPenEnabled(on);
    setOwnAudioOpen(on);
}

void SeatRoomBase::onRostrumUp(const RoomMessage &message)
{
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    // One student at a time: whoever stood there before loses the stage's picture and voice.
    if (m_uStageUid != RoomIds::None && !RoomIds::matches(m_uStageUid, uid) && !RoomIds::isOwn(m_uStageUid))
        clearStage();
    m_uStageUid = RoomIds::toUid(uid);
    BoardView *board = currentBoard();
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
            own->setVoiceIcon(QString::fromLatin1(VoiceOpenIcon));
            own->setAudioOpen(true);
        }
        return;
    }
    for (const MemberRecord &member : members().records()) {
        if (!RoomIds::matches(member.agoraId, uid) || !m_pStageVideo)
            continue;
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
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !RoomIds::matches(tile->uid(), uid))
            continue;
        tile->setAudioOpen(true);
        tile->setVoiceIcon(QString::fromLatin1(VoiceOpenIcon));
        if (m_pStageVideo)
            m_pStageVideo->setStarCount(tile->starCount());
    }
}

void SeatRoomBase::clearStage()
{
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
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

void SeatRoomBase::onRostrumDown(const RoomMessage &message)
{
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    if (RoomIds::isOwn(uid)) {
        if (!m_pOwnVideo)
            return;
        returnOwnTile();
        setOwnStageRights(false);
        if (StudentHeaderWidget *own = seat(0))
            closeVoice(own);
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
    if (!RoomIds::isOwn(m_uStageUid))
        m_uStageUid = RoomIds::None;
}

void SeatRoomBase::onRostrumReset()
{
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !tile->isOnStage())
            continue;
        returnSeatHome(tile);
        rtc->muteRemoteAudio(tile->uid(), true);
    }
    if (m_pOwnVideo) {
        rtc->muteLocalAudio(true);
        // Back at its home in the panel: left where it stood on the board, it would cover the
        // hand-up, pen and undo buttons.
        returnOwnTile();
        m_pOwnVideo->setVoiceBadgeVisible(false);
        m_pOwnVideo->setPenBadgeVisible(false);
        // The microphone is off: the own seat no longer shows an open voice.
        if (StudentHeaderWidget *own = seat(0))
            closeVoice(own);
    }
    if (m_uStageUid != RoomIds::None && !RoomIds::isOwn(m_uStageUid)) {
        rtc->muteRemoteVideo(m_uStageUid, true);
        rtc->setRemoteCanvas(m_uStageUid, nullptr);
    }
    m_uStageUid = RoomIds::None;
    hideStageTile();
    setPenEnabled(false);
}

void SeatRoomBase::onOutTestOpen()
{
    if (m_pOutTestBtn)
        m_pOutTestBtn->show();
    openOutTestWindow(m_iDpi);
}

void SeatRoomBase::onTestStatisticOpen()
{
    closeTestStatistic();
    const int request = ++m_iTestStatisticRequest;
    // The three queries wait for their answers; room messages and leave roads may run meanwhile.
    HttpInterFace *http = HttpInterFace::instance();
    const int classId = this->classId();
    http->bGetStudentPreviewInfo(classId);
    http->bGetStudentLastHomeworkInfo(classId);
    http->bGetTestEndInfo(http->paper_id_enter_lesson, classId);
    if (request != m_iTestStatisticRequest || !isClassActive() || !serviceSignalsConnected()) {
        qWarning() << "test statistic: closed or class over while it was fetched; no panel";
        return;
    }
    BoardView *board = currentBoard();
    if (m_pTestStatistic || !board)
        return;
    const QSize area = boardAreaSize();
    auto *mask = new QWidget(board);
    mask->setObjectName(QStringLiteral("SeatRoom_TestStatisticMask"));
    mask->setAttribute(Qt::WA_DeleteOnClose);
    mask->setFixedSize(area);
    mask->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,50%);}"));
    mask->show();
    mask->raise();
    auto *panel =
        new PrimerTestWidget({TestStatistic::ownRow(*http)}, TestStatistic::questionTexts(*http), mask);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->move(TestStatistic::panelRect(area).topLeft());
    panel->show();
    connect(panel, &PrimerTestWidget::sigCloseBtn, this, &SeatRoomBase::close_test_statistic);
    m_pTestStatisticMask = mask;
    m_pTestStatistic = panel;
}

void SeatRoomBase::closeTestStatistic()
{
    discard(m_pTestStatistic);
    discard(m_pTestStatisticMask);
}

void SeatRoomBase::close_test_statistic()
{
    closeTestStatistic();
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
        own->setVoiceIcon(QString::fromLatin1(open ? VoiceOpenIcon : VoiceClosedIcon));
        own->setAudioOpen(open);
        own->setSpeaking(false);
    }
    AgoraRtcEngineInterface::instance()->muteLocalAudio(!open);
}

void SeatRoomBase::setStudentAudio(uid_t uid, bool open)
{
    setSeatAudio(uid, open);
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
    setOwnPenBadgeVisible(open);
    if (BoardArea *area = boardArea())
        area->setDrawEnabled(open);
}

void SeatRoomBase::studentPenChanged()
{
    if (m_pStageVideo)
        m_pStageVideo->setPenBadgeVisible(false);
}

void SeatRoomBase::moveStudentTile(qint64, const QPoint &point)
{
    if (m_pStageVideo)
        m_pStageVideo->move(point);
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

QJsonObject SeatRoomBase::lotteryInfo() const
{
    const QVector<RoomUser> &roster = HttpInterFace::instance()->enterRoomUsers;
    QVector<int> avatars;
    avatars.reserve(roster.size());
    for (const RoomUser &user : roster) {
        const int index = seatOf(RoomIds::toUid(user.id));
        avatars << (index >= 0 ? m_seats[size_t(index)]->avatarIndex() : 0);
    }
    return RoomPageData::lotteryInfo(roster, m_iLotteryType, SeatLotteryMode, avatars);
}

QJsonObject SeatRoomBase::answerResultsForLoadedPage() const
{
    return AnswerRecord::resultsForUpdate(m_listAnswers, m_strRightAnswer,
                                          HttpInterFace::instance()->user_id);
}

ClassRoomBase::AnswerRules SeatRoomBase::answerRules() const
{
    AnswerRules rules;
    rules.rightAnswersOnly = true;
    rules.closeOnce = true;
    return rules;
}

void SeatRoomBase::openOptionWidget(int optionCount, const QString &rightAnswer)
{
    m_bAnswerSheetClosed = false;
    m_strRightAnswer = rightAnswer;
    closeOptionWidget();
    if (!m_pSeatArea)
        return;
    auto *card = new OptionWidget(m_pSeatArea->width(), m_pSeatArea->height(), m_pSeatArea);
    card->setOptions(optionCount, rightAnswer);
    card->setIcon(m_iIconIndex);
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->show();
    card->raise();
    connect(card, &OptionWidget::sigOwerAnswer, this, &ClassRoomBase::close_option_widget);
    m_pOptionWidget = card;
}

// --- the student's own actions -----------------------------------------------------------------

void SeatRoomBase::hand_up()
{
    QPushButton *button = m_pHandUpBtn;
    if (!button)
        return;
    discard(m_pHandUpLabel);
    auto *label = new QLabel(button);
    label->setObjectName(QStringLiteral("ChatRoomSixTeen_HandUpLabel"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(16);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(handUpLabelStyle().arg(button->width() / 2));
    label->setGeometry(0, 0, button->width(), button->height());
    label->hide();
    m_pHandUpLabel = label;

    const QJsonObject message{
        {QStringLiteral("domain"), QStringLiteral("handup")},
        {QStringLiteral("content"),
         QJsonObject{{QStringLiteral("uid"), QString::number(HttpInterFace::instance()->swid)}}}};
    SocketHandler::instance()->sendRoomMessage(
        QString(), QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)), QString());
    if (StudentHeaderWidget *own = seat(0))
        own->setHandUp(true);
    button->setEnabled(false);
    m_pHandUpTimer->start(HandUpSeconds * 1000);
    m_iHandUpSeconds = HandUpSeconds;
    label->setText(QString::number(m_iHandUpSeconds) + tr("s"));
}

void SeatRoomBase::hand_time_out()
{
    if (m_pHandUpBtn) {
        m_pHandUpBtn->setChecked(false);
        m_pHandUpBtn->setEnabled(true);
    }
    if (m_pHandUpTimer)
        m_pHandUpTimer->stop();
}

// --- room state -------------------------------------------------------------------------------

void SeatRoomBase::applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                                    const QString &uid, const QString &key, const QString &text)
{
    const bool fetched = delivery == ShareKeyRouter::Delivery::Fetched;
    switch (target) {
    case ShareKeyRouter::Target::OutTest:
        if (const std::optional<bool> status = ShareObjectReader::outTestStatus(text)) {
            qDebug() << "out_test status:" << *status;
            // A false status leaves the button as it is.
            if (*status && m_pOutTestBtn)
                m_pOutTestBtn->show();
        }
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
        ClassRoomBase::applyShareObject(target, delivery, uid, key, text);
        // The page a room info shows comes up under an open picker.
        if (target == ShareKeyRouter::Target::RoomInfo)
            m_pHeadPicker->raisePicker();
        return;
    }
}

void SeatRoomBase::applyLiveRoomInfo(const QString &key, const QString &text)
{
    qDebug().noquote() << "classroominfo strMes:" << MemberListReader::logged(text);
    const std::optional<RoomInfo::Words> words = RoomInfo::wordsFor(key);
    if (!words)
        return;
    const std::optional<RoomInfo> info = RoomInfo::read(text, ShareKeyRouter::Delivery::Live, *words);
    if (!info || !info->isObject)
        return;
    if (info->rest)
        applyRoomRest(key, *info->rest, ShareKeyRouter::Delivery::Live);
    BoardArea *area = boardArea();
    if (info->page == RoomInfo::Page::Board) {
        switchBoardPage(false);
        if (area) {
            area->showBoardPage();
            area->board()->setBoardMode(words->boardKey);
        }
        if (liveBoardAsksForPage(key))
            SocketHandler::instance()->getShareContent(words->boardKey, QStringLiteral("n"));
        return;
    }
    if (info->page != RoomInfo::Page::Courseware)
        return;
    switchBoardPage(true);
    if (area)
        area->overlayBoard()->setBoardMode(words->coursewareWord);
    if (!info->hasContent)
        return;
    const bool changed = info->docId != m_strDocId;
    qDebug().noquote() << "strDocId" << MemberListReader::logged(info->docId);
    m_iPageNum = info->pageNum;
    m_iPageCount = info->pageCount;
    m_iStepNum = info->stepNum;
    m_iStepCount = info->stepCount;
    if (changed) {
        // The page reports itself loaded and then turns to the teacher's slide; without a player
        // the board turns at once.
        if (loadCourseware(info->docId))
            m_strDocId = info->docId;
        else
            turnCoursewareBoard();
        return;
    }
    jumpCoursewareSlide();
    hidePagesForCourseware();
    closeTestStatistic();
    if (area) {
        area->overlayBoard()->setBoardMode(words->coursewareWord);
        area->overlayBoard()->switchPage(m_iPageNum);
    }
    discard(m_pHelpWidget);
}

bool SeatRoomBase::liveBoardAsksForPage(const QString &) const
{
    return true;
}

QString SeatRoomBase::coursewareBoardMode() const
{
    return QStringLiteral("ppt");
}

void SeatRoomBase::ppt_data_info(const QString &data)
{
    ClassRoomBase::ppt_data_info(data);
    if (RoomPageData::isLoadedReport(data))
        turnCoursewareBoard();
}

void SeatRoomBase::turnCoursewareBoard()
{
    if (BoardArea *area = boardArea()) {
        area->overlayBoard()->setBoardMode(coursewareBoardMode());
        area->overlayBoard()->switchPage(m_iPageNum);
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

void SeatRoomBase::setOwnStarCount(int count)
{
    if (m_pOwnVideo)
        m_pOwnVideo->setStarCount(count);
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

std::optional<MemberRecord> SeatRoomBase::ownMemberRecord() const
{
    const HttpInterFace *data = HttpInterFace::instance();
    return MemberRecord{RoomIds::ownUid(), data->user_id, data->name};
}

void SeatRoomBase::showSeat(const SeatBook::Seat &place, const MemberRecord &member, SeatCause cause)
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
    if (cause != SeatCause::Join && tile->isOnStage()) {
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
    if (cause != SeatCause::Rejoin) {
        tile->setVoiceIcon(QString::fromLatin1(VoiceClosedIcon));
        tile->setAudioOpen(false);
    }
    tile->show();
}

void SeatRoomBase::freeSeat(int index, uid_t formerMember)
{
    if (formerMember != RoomIds::None && !RoomIds::isOwn(formerMember))
        AgoraRtcEngineInterface::instance()->muteRemoteVideo(formerMember, true);
    if (formerMember != RoomIds::None && formerMember == m_uStageUid)
        clearStage();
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
    setPenEnabled(false);
    AgoraRtcEngineInterface::instance()->muteLocalAudio(true);
    const bool pageShown = shownPage() != nullptr;
    for (StudentHeaderWidget *tile : m_seats) {
        if (!tile || !tile->isOnStage())
            continue;
        if (pageShown && tile->parentWidget() != m_pSeatArea)
            tile->setParent(m_pSeatArea);
        tile->setOnStage(false);
        tile->setVoiceIcon(QString::fromLatin1(VoiceClosedIcon));
        tile->setAudioOpen(false);
        tile->move(tile->homePosition());
        tile->show();
    }
    if (m_pOwnVideo) {
        returnOwnTile();
        m_pOwnVideo->setVoiceBadgeVisible(false);
        m_pOwnVideo->setPenBadgeVisible(false);
    }
    clearStage();
    closeTestStatistic();
    closeRankingList();
}

void SeatRoomBase::teacherJoined()
{
    // The teacher starts afresh: every activity that was running ends.
    m_listAnswers.clear();
    closeAnswerResult();
    hidePagesForCourseware();
    closeTestStatistic();
    closeOptionWidget();
    closeCountdown();
    countdown_finished();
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
