#include "rooms/large/ChatRoomLarge.h"

#include "platform/system/LogText.h"
#include "rooms/large/LargePopup.h"
#include "rooms/large/LargeShareKeys.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "media/VideoWidgetLarge.h"
#include "rooms/Discard.h"
#include "rooms/HeadPickerHost.h"
#include "rooms/HeadSelecteWidget.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomPageData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QWebEngineView>
#include <QtDebug>

#include <cstdlib>

namespace {

const QString ScreenKey = QStringLiteral("screen");
const QString RoomStateKind = QStringLiteral("1");

void setVisibility(QWidget *widget, ScreenLayout::Visibility visibility)
{
    if (widget && visibility != ScreenLayout::Visibility::Keep)
        widget->setVisible(visibility == ScreenLayout::Visibility::Show);
}

} // namespace

ChatRoomLarge::ChatRoomLarge(int dpi, QWidget *parent)
    : SeatRoomBase(SeatRoomMetrics::Room::LargeClass, dpi, parent)
{
    setObjectName(QStringLiteral("ChatRoomLarge"));
    initUi();
    composeFeatures();
    raise();
}

void ChatRoomLarge::composeFeatures()
{
    const auto screen = [this]() -> const ScreenLayout::State & { return m_screen; };
    // The own totals, the question number and the awards, with the score badge on the classroom page.
    m_rewards = std::make_unique<LargeRewards>(LargeRewards::Host{
        m_pClassroomPage, metrics().scoreBadge, m_pLargeVideo, mediaRights()->awardSound(), chrome(),
        [this] { return m_pOwnVideo; }, [this] { return m_pTeacherVideo; }, screen,
        [this](uid_t member, int count) { seats()->setMemberStarCount(member, count); },
        [this](int kind) { return seats()->playClassAward(kind); },
        [this](qint64 uid, int kind) { return seats()->playStudentAward(uid, kind); }});
    LargeRewards *rewards = m_rewards.get();
    const auto addOwnStars = [rewards](int stars) { rewards->addOwnStars(stars); };
    const auto playOwnAward = [rewards](int kind, int burstStyle) {
        rewards->playOwnAward(kind, burstStyle);
    };
    m_cards = std::make_unique<ThemedCards>(
        ThemedCards::Host{
            this, seats()->panel(), mediaRights()->awardSound(), screen, [this] { return popupSize(); },
            [this](QWidget *popup) { placePopup(popup); }, [this] { return seats()->ownIconIndex(); },
            [rewards] { rewards->nextQuestion(); }, [rewards] { return rewards->answerSequence(); },
            [rewards](int question) { rewards->addOwnScore(question); }, addOwnStars, playOwnAward},
        boardTools(), answerRound(), roomPages());
    m_activities = std::make_unique<LargeActivities>(LargeActivities::Host{
        this, boardTools(), m_pLargeVideo, mediaRights()->awardSound(), [this] { return m_pOwnVideo; },
        screen, [this] { return popupSize(); }, [this](QWidget *popup) { placePopup(popup); }, addOwnStars,
        [rewards](int likes) { rewards->sendLikeCount(likes); }, playOwnAward});

    ClassOverlays::Placement place = overlays()->placement();
    // The countdown beside the score badge, on the classroom page.
    place.countdownHost = [this] { return m_pClassroomPage; };
    place.countdownPosition = [rewards] { return rewards->countdownPosition(); };
    // The ranking lies where the pop-ups do.
    place.tableHost = [this](QRect *area) { return tableHost(area); };
    overlays()->setPlacement(place);

    // The plain card's own right answer is listed as the card reports it, among the classmates'
    // answers in the order they came; each student once a question.
    AnswerRound::Rules rules = answerRound()->rules();
    rules.ownAnswerAtReport = true;
    rules.oneAnswerEach = true;
    answerRound()->setRules(rules);
    AnswerRound::Hooks answers = answerRound()->hooks();
    // The plain card's right answer scores the question's points.
    answers.cardResult = [rewards](bool right) {
        if (right)
            rewards->addOwnScore();
    };
    answers.showStatistics = [this] { m_cards->showAnswerStatistics(); };
    answerRound()->setHooks(answers);

    // Both room infos: the class's own board and courseware, and the large-class layout's.
    roomState()->setSetup({LargeShareKeys::routes(), {}, LargeShareKeys::roomInfoWords(), true});
    RoomState::Hooks state = roomState()->hooks();
    state.coursewareBoardMode = [this] { return coursewareBoardMode(); };
    // Only the group layout's live room info asks for the whiteboard's strokes.
    state.liveBoardAsksForPage = [](const QString &key) { return key == QLatin1String("classroominfo"); };
    state.roomRest = [this](const QString &key, bool rest, ShareKeyRouter::Delivery delivery) {
        applyRoomRest(key, rest, delivery);
    };
    roomState()->setHooks(state);
}

void ChatRoomLarge::initUi()
{
    const SeatRoomMetrics &m = metrics();
    // The main stack covers the window: the classroom page (transparent over the window's
    // background) and the teacher's large video. Its pages are at the window's corner, so the
    // metrics' window coordinates hold on them.
    m_pMainStack = new QStackedWidget(this);
    m_pMainStack->setObjectName(QStringLiteral("ChatRoomLarge_MainStack"));
    m_pMainStack->setGeometry(0, 0, m.deskWidth, m.deskHeight);
    m_pClassroomPage = new QWidget;
    m_pClassroomPage->setObjectName(QStringLiteral("ChatRoomLarge_ClassroomPage"));
    m_pLargeVideo = new VideoWidgetLarge(m.deskWidth, m.deskHeight);
    m_pLargeVideo->setObjectName(QStringLiteral("ChatRoomLarge_LargeVideo"));
    m_pLargeVideo->setGeometry(0, 0, m.deskWidth, m.deskHeight);
    m_strLargeVideoPlaceholder = m_pLargeVideo->name();
    m_pMainStack->addWidget(m_pClassroomPage);
    m_pMainStack->addWidget(m_pLargeVideo);
    m_pMainStack->setCurrentIndex(ScreenLayout::ClassroomPage);
    setContentHost(m_pClassroomPage);

    buildSeatRoom();
    // Once the statistics page has the answers, in teacher mode 0 it sends the class's command.
    connect(roomPages()->answerPage(), &WebViewWidget::sigPageReady, this, [this] {
        WebViewWidget *page = roomPages()->answerPage();
        if (m_screen.teacherMode == 0 && page && page->view() && page->view()->url().isLocalFile())
            page->runJavaScript(LobbyPageCalls::getSendCommond());
    });
}

void ChatRoomLarge::initLocalSeat()
{
    const HttpInterFace *data = HttpInterFace::instance();
    if (m_pTeacherVideo)
        m_pTeacherVideo->setCaption(data->teacher.user_name);
    prepareOwnTile();
    seats()->seatOwnStudent();
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->setLocalCanvas(RoomIds::ownUid(), (m_pOwnVideo ? m_pOwnVideo->imageVideo() : nullptr));
    rtc->enableLocalVideo(true);
    rtc->muteLocalAudio(true);
    checkFacesOn(m_pOwnVideo ? m_pOwnVideo->imageVideo() : nullptr);
}

QString ChatRoomLarge::ownTileName() const
{
    // The large class's own tile carries the roster number, as the own seat does.
    return SeatArea::ownSeatName();
}

void ChatRoomLarge::firstClockTick()
{
    requestScreenMode();
}

void ChatRoomLarge::requestScreenMode()
{
    SocketHandler::instance()->getShareContent(ScreenKey, RoomStateKind);
    SocketHandler::instance()->sendClientReady();
}

void ChatRoomLarge::reloginAccepted()
{
    // The teacher side may have changed the layout while the connection was down: without asking,
    // the student would stay in the old layout and its channel.
    qDebug() << "large class: login accepted again; asking for the screen layout";
    SocketHandler::instance()->getShareContent(ScreenKey, RoomStateKind);
}

void ChatRoomLarge::receive_share_object_data(const QString &strKey, const QString &strType,
                                              const QString &strMes)
{
    if (strKey == ScreenKey) {
        applyScreen(strMes, false);
        return;
    }
    SeatRoomBase::receive_share_object_data(strKey, strType, strMes);
}

void ChatRoomLarge::update_share_object_data(const QString &strUid, const QString &strKey,
                                             const QString &strType, const QString &strMes)
{
    if (strKey == ScreenKey) {
        applyScreen(strMes, true);
        return;
    }
    SeatRoomBase::update_share_object_data(strUid, strKey, strType, strMes);
}

void ChatRoomLarge::applyScreen(const QString &text, bool live)
{
    if (live && !text.isEmpty())
        qDebug().noquote() << "strMes" << LogText::of(text);
    const ScreenLayout::Decision d = ScreenLayout::decide(text, m_screen);
    if (!d.applies)
        return;
    m_screen = d.state;
    showOverlayBoard(d.overlayBoard);
    if (d.resetSeats)
        resetSeatTiles();
    if (d.join != ScreenLayout::Join::None) {
        m_pMainStack->setCurrentIndex(d.state.page);
        if (d.raiseTitleBar)
            chrome()->titleBar()->raise();
        if (d.leaveChannel)
            AgoraRtcEngineInterface::instance()->exitChannel();
        switch (d.join) {
        case ScreenLayout::Join::Group:
            joinChannel();
            checkFacesOn(m_pOwnVideo ? m_pOwnVideo->imageVideo() : nullptr);
            break;
        case ScreenLayout::Join::VideoMode:
            joinVideoModeChannel();
            break;
        case ScreenLayout::Join::LargeClass:
            joinLargeClassChannel();
            break;
        case ScreenLayout::Join::None:
            break;
        }
    }
    if (d.clearBoards && boardTools()->boardArea()) {
        boardTools()->boardArea()->overlayBoard()->clearAllPages();
        boardTools()->boardArea()->board()->clearAllPages();
    }
    setVisibility(outTestButton(), d.outTestButton);
    if (m_pTeacherVideo) {
        if (d.teacherLikeBadge != ScreenLayout::Visibility::Keep)
            m_pTeacherVideo->setLikeBadgeVisible(d.teacherLikeBadge == ScreenLayout::Visibility::Show);
        if (d.captionTeacher)
            m_pTeacherVideo->setCaption(HttpInterFace::instance()->teacher.user_name);
        if (d.hideTeacherVideo)
            m_pTeacherVideo->setVideoVisible(false);
    }
    for (const QString &key : d.requests)
        SocketHandler::instance()->getShareContent(key, RoomStateKind);
}

void ChatRoomLarge::showOverlayBoard(ScreenLayout::Visibility visibility)
{
    // The overlay board belongs over the courseware page: a layout with boards shows it there
    // when the courseware is up, never over the plain board.
    if (!boardTools()->boardArea() || visibility == ScreenLayout::Visibility::Keep)
        return;
    boardTools()->switchBoardPage(visibility == ScreenLayout::Visibility::Show &&
                                  boardTools()->boardArea()->showsCourseware());
}

void ChatRoomLarge::joinVideoModeChannel()
{
    const HttpInterFace *data = HttpInterFace::instance();
    const uid_t uid = RoomIds::ownUid();
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    m_pLargeVideo->setName(data->parent_class_teacher.user_name);
    rtc->setRemoteCanvas(RoomIds::toUid(data->parent_class_teacher.id), m_pLargeVideo->videoFrame());
    rtc->setChannelProfile(1);
    rtc->setClientRole(2);
    const int result = rtc->joinChannel(data->parent_class_agora_token, data->parent_class_room_channel, uid);
    rtc->setLocalCanvas(uid, m_pLargeVideo->imageVideo());
    checkFacesOn(m_pLargeVideo->imageVideo());
    rtc->enableLocalVideo(true);
    rtc->muteLocalAudio(true);
    qDebug() << "joinVideoModeChannel:" << result;
}

void ChatRoomLarge::joinLargeClassChannel()
{
    const HttpInterFace *data = HttpInterFace::instance();
    const uid_t uid = RoomIds::ownUid();
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    if (m_pTeacherVideo) {
        m_pTeacherVideo->setCaption(data->parent_class_teacher.user_name);
        rtc->setRemoteCanvas(RoomIds::toUid(data->parent_class_teacher.id), m_pTeacherVideo->imageVideo());
    }
    rtc->setChannelProfile(1);
    rtc->setClientRole(2);
    const int result = rtc->joinChannel(data->parent_class_agora_token, data->parent_class_room_channel, uid);
    // The own camera goes to the own tile: after the video layout it would stay on the hidden inset.
    rtc->setLocalCanvas(uid, (m_pOwnVideo ? m_pOwnVideo->imageVideo() : nullptr));
    checkFacesOn(m_pOwnVideo ? m_pOwnVideo->imageVideo() : nullptr);
    rtc->enableLocalVideo(true);
    qDebug() << "joinLargeClassChannel:" << result;
}

void ChatRoomLarge::checkFacesOn(ImageVideo *surface)
{
    m_pCameraSurface = surface;
    ImageVideo *own = m_pOwnVideo ? m_pOwnVideo->imageVideo() : nullptr;
    ImageVideo *inset = m_pLargeVideo->imageVideo();
    ImageVideo *other = surface == inset ? own : inset;
    // Until the first own picture no check runs; then one, where the picture goes, and the misses
    // in a row go with it.
    if (!surface || !other || !other->isFaceCheckRunning())
        return;
    surface->setMissCount(other->missCount());
    other->setFaceCheckRunning(false);
    surface->setFaceCheckRunning(true);
}

void ChatRoomLarge::resetSeatTiles()
{
    for (int i = 0; i < SeatCount; ++i) {
        if (seat(i) && seat(i)->isOnStage())
            stage()->returnSeatFromStage(i);
    }
    if (m_pOwnVideo) {
        AgoraRtcEngineInterface::instance()->muteLocalAudio(true);
        returnOwnTile();
        m_pOwnVideo->setVoiceBadgeVisible(false);
        m_pOwnVideo->setPenBadgeVisible(false);
    }
    if (m_uStageUid != RoomIds::None) {
        AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
        rtc->muteRemoteVideo(m_uStageUid, true);
        rtc->setRemoteCanvas(m_uStageUid, nullptr);
        m_uStageUid = RoomIds::None;
    }
    if (VideoWidget *stage = stageVideo()) {
        stage->setVoiceBadgeVisible(false);
        stage->setPenBadgeVisible(false);
        stage->hide();
    }
    boardTools()->setPenEnabled(false);
}

void ChatRoomLarge::remoteVideoShown(uid_t uid)
{
    // The parent class's teacher is the teacher tile's in every layout, as the class's own teacher
    // is (the large video shows every picture it gets).
    if (RoomIds::matches(uid, HttpInterFace::instance()->parent_class_teacher.id)) {
        if (m_pTeacherVideo)
            m_pTeacherVideo->setVideoVisible(true);
        return;
    }
    SeatRoomBase::remoteVideoShown(uid);
}

void ChatRoomLarge::resetRoom(bool confirmedLeave)
{
    SeatRoomBase::resetRoom(confirmedLeave);
    // The pop-ups of this class go without a result.
    m_cards->reset();
    m_activities->reset();
    // The next class starts as a fresh window does: no layout chosen yet, the classroom page, the
    // teacher tile without the like badge, no names from this class.
    m_screen = ScreenLayout::State();
    m_pMainStack->setCurrentIndex(ScreenLayout::ClassroomPage);
    if (m_pTeacherVideo) {
        m_pTeacherVideo->setLikeBadgeVisible(false);
        m_pTeacherVideo->setCaption(QString());
    }
    m_pLargeVideo->setName(m_strLargeVideoPlaceholder);
    m_pLargeVideo->setVideoVisible(false);
    seats()->resetOwnIcon();
    seats()->headPicker()->resetOffer();
    m_rewards->reset();
}

// --- room state ---------------------------------------------------------------------------------

void ChatRoomLarge::applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                                     const QString &uid, const QString &key, const QString &text)
{
    // "screen" is taken by the shared-object slots before the routing.
    if (target == ShareKeyRouter::Target::Screen || m_rewards->applyShareObject(target, delivery, key, text))
        return;
    SeatRoomBase::applyShareObject(target, delivery, uid, key, text);
}

QString ChatRoomLarge::coursewareBoardMode() const
{
    return m_screen.layout == ScreenLayout::LargeClassLayout ? QStringLiteral("largeppt")
                                                             : QStringLiteral("ppt");
}

void ChatRoomLarge::applyRoomRest(const QString &roomInfoKey, bool rest, ShareKeyRouter::Delivery delivery)
{
    const bool teacherVideoBack = delivery == ShareKeyRouter::Delivery::Live;
    if (rest && roomInfoKey == QLatin1String("largeclassroominfo") && m_screen.screenMode != 1) {
        // The video layout: the break covers the large video under its title strip.
        overlays()->applyRest(rest, teacherVideoBack, m_pLargeVideo, QRect(0, 32, width(), height() - 32));
        return;
    }
    // A board layout: the break covers the board area, over the board shown.
    overlays()->applyRest(rest, teacherVideoBack, nullptr, QRect(QPoint(0, 0), boardAreaSize()));
}

bool ChatRoomLarge::teacherLeaveHidesVideo() const
{
    return m_screen.teacherMode == 1;
}

void ChatRoomLarge::afterMemberList()
{
    const HttpInterFace *data = HttpInterFace::instance();
    m_pLargeVideo->setName(data->parent_class_teacher.user_name);
    m_pLargeVideo->setCaption(data->name);
    const QString list = QStringLiteral("n");
    SocketHandler *socket = SocketHandler::instance();
    socket->getShareContent(QStringLiteral("starcount"), list);
    socket->getShareContent(QStringLiteral("likecount"), list);
    socket->getShareContent(QStringLiteral("header"), list);
    socket->getShareContent(QStringLiteral("scorecount"), list);
    socket->getShareContent(QStringLiteral("answersequence"), QStringLiteral("1"));
}

void ChatRoomLarge::afterMemberJoin()
{
    SocketHandler *socket = SocketHandler::instance();
    socket->getShareContent(QStringLiteral("starcount"), QStringLiteral("n"));
    socket->getShareContent(QStringLiteral("header"), QStringLiteral("n"));
}

void ChatRoomLarge::refreshHeadIcons()
{
    QList<int> pictures;
    for (int i = 0; i < SeatCount; ++i) {
        if (seat(i) && seat(i)->isOnline())
            pictures.append(seat(i)->avatarIndex());
    }
    m_pLargeVideo->setIconList(pictures);
}

void ChatRoomLarge::ownIconChanged(int icon)
{
    SeatRoomBase::ownIconChanged(icon);
    m_pLargeVideo->setRankIcon(icon);
}

// --- the engine's reports -----------------------------------------------------------------------

void ChatRoomLarge::user_join(uint uid, int)
{
    qDebug() << "user_join:" << uid;
    // The class's teacher is bound only while it teaches (teacher mode 1).
    if (m_pTeacherVideo && m_screen.teacherMode == 1 &&
        RoomIds::matches(uid, HttpInterFace::instance()->teacher.id))
        AgoraRtcEngineInterface::instance()->setRemoteCanvas(uid, m_pTeacherVideo->imageVideo());
}

void ChatRoomLarge::user_offline(uint uid, int reason)
{
    qDebug() << "user_offline:" << uid << reason;
    const HttpInterFace *data = HttpInterFace::instance();
    const int teaching = m_screen.teacherMode == 1 ? data->teacher.id : data->parent_class_teacher.id;
    if (m_pTeacherVideo && RoomIds::matches(uid, teaching))
        m_pTeacherVideo->setVideoVisible(false);
}

void ChatRoomLarge::first_Local_video_frame(int width, int height, int elapsed)
{
    // The check starts on the own tile; in the video layout the picture goes to the inset.
    SeatRoomBase::first_Local_video_frame(width, height, elapsed);
    checkFacesOn(m_pCameraSurface);
    m_pLargeVideo->setVideoVisible(true);
}

// --- room messages ----------------------------------------------------------------------------

namespace {

constexpr int TitleBarHeight = SeatRoomMetrics::TitleBarHeight;

} // namespace

RoomDispatch ChatRoomLarge::dispatchTable()
{
    RoomDispatch table;
    table.add(QVector<RoomDispatch::Domain>{
        mediaRights()->videoRow(),
        boardTools()->drawRemoveRow(),
        m_activities->robstarRow(),
        m_cards->themedRow(QStringLiteral("orb"), 1, true),
        m_cards->themedRow(QStringLiteral("yoka"), 0, false),
        m_activities->likeRow(),
        m_activities->redPacketRow(),
        m_activities->feedbackRow(),
        m_activities->lotteryThemeRow(),
        m_activities->showRow(),
        m_rewards->awardRow(),
        m_cards->clickerRow(),
    });
    // The teacher's end of the class takes the themed cards and their results first, also a card
    // still playing the answer it sent, and the large class's games and pop-ups (knock-star, red
    // packet, the senior lottery, praise, feedback): nothing of them reaches a class that has ended.
    // The plain card goes with the end itself, as in every room.
    QVector<RoomDispatch::Domain> commands = teacherCommandRows();
    for (RoomDispatch::Domain &row : commands) {
        if (row.name != QLatin1String("class"))
            continue;
        const RoomDispatch::Handler classEnds = row.handler;
        row.handler = [this, classEnds](const RoomMessage &message) {
            m_cards->reset();
            m_activities->reset();
            classEnds(message);
        };
    }
    table.add(commands);
    table.add(closingRows());
    return table;
}

QSize ChatRoomLarge::popupSize() const
{
    if (m_screen.screenMode == 1)
        return boardAreaSize();
    return QSize(metrics().deskWidth, metrics().deskHeight - TitleBarHeight);
}

void ChatRoomLarge::placePopup(QWidget *popup)
{
    if (!popup)
        return;
    if (m_screen.screenMode == 1) {
        if (BoardView *board = boardTools()->currentBoard())
            popup->setParent(board);
        return;
    }
    popup->setParent(m_pLargeVideo);
    popup->move(0, TitleBarHeight);
}

QWidget *ChatRoomLarge::tableHost(QRect *area) const
{
    if (m_screen.screenMode == 1)
        return overlays()->boardHost(area);
    *area = QRect(QPoint(0, TitleBarHeight), popupSize());
    return m_pLargeVideo;
}

QString ChatRoomLarge::handUpLabelStyle() const
{
    return QStringLiteral("QLabel {color: #FFFFFF;border:none;border-radius:%1;background: rgb(0,0,0,70%);}");
}
