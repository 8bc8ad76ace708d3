#include "rooms/large/ChatRoomLarge.h"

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
#include "rooms/MemberListReader.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomPageData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMediaPlayer>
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
    raise();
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
    connect(answerPage(), &WebViewWidget::sigLoadFinished, this, [this](bool) {
        WebViewWidget *page = answerPage();
        if (m_screen.teacherMode == 0 && page && page->view() && page->view()->url().isLocalFile())
            page->runJavaScript(LobbyPageCalls::getSendCommond());
    });
    createScoreBadge();
}

void ChatRoomLarge::createScoreBadge()
{
    const SeatRoomMetrics &m = metrics();
    m_pScoreBadge = new QLabel(m_pClassroomPage);
    m_pScoreBadge->setObjectName(QStringLiteral("ChatRoomLarge_ScoreBadge"));
    m_pScoreBadge->setGeometry(m.scoreBadge);
    m_pScoreBadge->setStyleSheet(QStringLiteral("QLabel{background:rgba(255,255,255,0);border:none;}"));
    m_pScoreLabel = new QLabel(tr("0feng"), m_pScoreBadge);
    m_pScoreLabel->setObjectName(QStringLiteral("ChatRoomLarge_ScoreLabel"));
    m_pScoreLabel->setGeometry(20, 0, 90, 40);
    m_pScoreLabel->setAlignment(Qt::AlignCenter);
    m_pScoreLabel->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(100,196,250,0.8);border:none;border-top-left-radius:0px;"
        "border-top-right-radius: 20px;border-bottom-right-radius: 20px;border-bottom-left-radius: 0px;"
        "font-size:18px;font-family:Microsoft YaHei;font-weight:bold;color:rgba(255,255,255,1);}"));
    auto *icon = new QLabel(m_pScoreBadge);
    icon->setObjectName(QStringLiteral("ChatRoomLarge_ScoreIcon"));
    icon->setGeometry(0, 0, 40, 40);
    icon->setStyleSheet(QStringLiteral("QLabel{background:rgba(255,255,255,0);border:none;"
                                       "border-image: url(:/Image/BigClass/ic_fen_small.png);}"));
    icon->raise();
}

void ChatRoomLarge::initLocalSeat()
{
    const HttpInterFace *data = HttpInterFace::instance();
    if (m_pTeacherVideo)
        m_pTeacherVideo->setCaption(data->teacher.user_name);
    prepareOwnTile();
    seatOwnStudent();
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->setLocalCanvas(RoomIds::ownUid(), localVideoView());
    rtc->enableLocalVideo(true);
    rtc->muteLocalAudio(true);
    checkFacesOn(m_pOwnVideo ? m_pOwnVideo->imageVideo() : nullptr);
}

QString ChatRoomLarge::ownTileName() const
{
    // The large class's own tile carries the roster number, as the own seat does.
    return ownSeatName();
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
        qDebug() << "strMes" << text.left(200);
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
            titleBar()->raise();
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
    if (d.clearBoards && boardArea()) {
        boardArea()->overlayBoard()->clearAllPages();
        boardArea()->board()->clearAllPages();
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
    if (!boardArea() || visibility == ScreenLayout::Visibility::Keep)
        return;
    switchBoardPage(visibility == ScreenLayout::Visibility::Show && boardArea()->showsCourseware());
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
    rtc->setLocalCanvas(uid, localVideoView());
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
            returnSeatFromStage(i);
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
    setPenEnabled(false);
}

void ChatRoomLarge::remoteVideoShown(uid_t uid)
{
    // The parent class's teacher: seen on the teacher tile in the large-class layout (the large
    // video shows every picture it gets).
    if (RoomIds::matches(uid, HttpInterFace::instance()->parent_class_teacher.id)) {
        if (m_pTeacherVideo && m_screen.layout == ScreenLayout::LargeClassLayout)
            m_pTeacherVideo->setVideoVisible(true);
        return;
    }
    SeatRoomBase::remoteVideoShown(uid);
}

void ChatRoomLarge::resetRoom(bool confirmedLeave)
{
    SeatRoomBase::resetRoom(confirmedLeave);
    closeLargePopups();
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
    // The totals and positions are this class's: the next class publishes into its own lists.
    m_totals.reset();
    m_iAnswersequence = 0;
    resetOwnIcon();
    headPicker()->resetOffer();
    m_pScoreLabel->setText(tr("0feng"));
    m_pLargeVideo->clearCounts();
    if (m_pTeacherVideo)
        m_pTeacherVideo->setLikeCount(0);
    clearAwardRow();
}

// --- room state ---------------------------------------------------------------------------------

void ChatRoomLarge::applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                                     const QString &uid, const QString &key, const QString &text)
{
    const auto counts = [&](OwnTotals::Kind kind) {
        qDebug().noquote() << "share object" << key << MemberListReader::logged(text);
        if (const std::optional<ShareObjectReader::CountList> list =
                ShareObjectReader::countList(key, text, delivery))
            applyCountList(kind, *list);
    };
    switch (target) {
    case ShareKeyRouter::Target::Stars:
        counts(OwnTotals::Stars);
        return;
    case ShareKeyRouter::Target::Likes:
        counts(OwnTotals::Likes);
        return;
    case ShareKeyRouter::Target::Scores:
        counts(OwnTotals::Scores);
        return;
    case ShareKeyRouter::Target::AnswerSequence:
        if (const std::optional<int> question =
                ShareObjectReader::answerSequence(text, HttpInterFace::instance()->class_id))
            m_iAnswersequence = *question;
        qDebug() << "m_iAnswersequence" << m_iAnswersequence;
        return;
    case ShareKeyRouter::Target::Screen:
        // Taken by the shared-object slots before the routing.
        return;
    default:
        SeatRoomBase::applyShareObject(target, delivery, uid, key, text);
        return;
    }
}

void ChatRoomLarge::applyCountList(OwnTotals::Kind kind, const ShareObjectReader::CountList &list)
{
    const uid_t own = RoomIds::ownUid();
    for (int position = 0; position < list.entries.size(); ++position) {
        const std::optional<ShareObjectReader::CountEntry> &entry = list.entries.at(position);
        if (!entry)
            continue;
        // The seats show stars only.
        if (kind == OwnTotals::Stars)
            setMemberStarCount(entry->id, entry->count);
        if (entry->id != own)
            continue;
        if (list.single) {
            // The single live star object leaves the own position as it was.
            m_totals.setTotal(kind, entry->count);
        } else {
            qDebug() << "own entry of list" << int(kind) << "at" << position;
            publish(kind, m_totals.listed(kind, position, entry->count, own));
        }
        showOwnTotal(kind);
    }
}

void ChatRoomLarge::publish(OwnTotals::Kind kind, const std::optional<OwnTotals::Update> &update)
{
    if (!update)
        return;
    SocketHandler *socket = SocketHandler::instance();
    switch (kind) {
    case OwnTotals::Stars:
        socket->updateShareContentBigStar(update->index, update->value);
        break;
    case OwnTotals::Likes:
        socket->updateShareContentLike(update->index, update->value);
        break;
    case OwnTotals::Scores:
        socket->updateShareContentScorecount(update->index, update->value);
        break;
    }
}

void ChatRoomLarge::showOwnTotal(OwnTotals::Kind kind)
{
    const int total = m_totals.total(kind);
    switch (kind) {
    case OwnTotals::Stars:
        if (m_pOwnVideo)
            m_pOwnVideo->setStarCount(total);
        m_pLargeVideo->setStarCount(total);
        setMemberStarCount(RoomIds::ownUid(), total);
        showRewardStrip(total);
        break;
    case OwnTotals::Likes:
        // Likes show on the teacher's tiles only.
        m_pLargeVideo->setLikeCount(total);
        if (m_pTeacherVideo)
            m_pTeacherVideo->setLikeCount(total);
        break;
    case OwnTotals::Scores:
        m_pLargeVideo->setScore(total);
        m_pScoreLabel->setText(tr("%1feng").arg(total));
        break;
    }
}

void ChatRoomLarge::addOwnStars(int stars)
{
    publish(OwnTotals::Stars, m_totals.add(OwnTotals::Stars, stars, RoomIds::ownUid()));
    showOwnTotal(OwnTotals::Stars);
}

void ChatRoomLarge::sendLikeCount(int likes)
{
    publish(OwnTotals::Likes, m_totals.add(OwnTotals::Likes, likes, RoomIds::ownUid()));
    showOwnTotal(OwnTotals::Likes);
}

void ChatRoomLarge::addOwnScore()
{
    const std::optional<int> points =
        OwnTotals::questionPoints(HttpInterFace::instance()->questionScores, m_iAnswersequence);
    if (!points)
        return;
    publish(OwnTotals::Scores, m_totals.add(OwnTotals::Scores, *points, RoomIds::ownUid()));
    showOwnTotal(OwnTotals::Scores);
}

bool ChatRoomLarge::liveBoardAsksForPage(const QString &roomInfoKey) const
{
    return roomInfoKey == QLatin1String("classroominfo");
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
        applyRest(rest, teacherVideoBack, m_pLargeVideo, QRect(0, 32, width(), height() - 32));
        return;
    }
    applyRest(rest, teacherVideoBack);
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
constexpr int PraiseTotalMs = 2000;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void sendRoomMessage(const QJsonObject &message)
{
    const QString text = compact(message);
    qDebug().noquote() << "send:" << text;
    SocketHandler::instance()->sendRoomMessage(QString(), text, QString());
}

// A pop-up of a kind that is open already goes first, without its result: its signals are cut, so
// its end can no more close, submit or reward anything.
template <typename T> void replacePopup(QPointer<T> &popup, QObject *receiver)
{
    if (popup)
        QObject::disconnect(popup, nullptr, receiver, nullptr);
    discard(popup);
}

} // namespace

RoomDispatch ChatRoomLarge::dispatchTable()
{
    using D = RoomDispatch;
    const auto row = [this](void (ChatRoomLarge::*step)(const RoomMessage &)) {
        return [this, step](const RoomMessage &message) { (this->*step)(message); };
    };
    const auto plain = [this](void (ChatRoomLarge::*step)()) {
        return [this, step](const RoomMessage &) { (this->*step)(); };
    };
    const auto themed = [this](const QString &domain, int kind, bool forgetRightAnswer) {
        return D::commands(
            domain,
            {{QStringLiteral("start"), [this, kind](const RoomMessage &m) { onThemedStart(kind, m); }},
             {QStringLiteral("end"), [this](const RoomMessage &) { onThemedEnd(); }},
             {QStringLiteral("submit"), [this](const RoomMessage &m) { clickerSubmit(m); }, D::NeedsContent},
             {QStringLiteral("close"),
              [this, forgetRightAnswer](const RoomMessage &) { onThemedClose(forgetRightAnswer); }}});
    };
    RoomDispatch table;
    table.add(QVector<D::Domain>{
        videoRow(),
        drawRemoveRow(),
        D::commands(QStringLiteral("robstar"),
                    {{QStringLiteral("start"), row(&ChatRoomLarge::onRobstarStart)},
                     {QStringLiteral("end"), plain(&ChatRoomLarge::onRobstarEnd)}}),
        themed(QStringLiteral("orb"), 1, true),
        themed(QStringLiteral("yoka"), 0, false),
        D::commands(QStringLiteral("like"), {{QStringLiteral("start"), plain(&ChatRoomLarge::onLikeStart)},
                                             {QStringLiteral("end"), plain(&ChatRoomLarge::onLikeEnd)}}),
        D::commands(QStringLiteral("redpacket"),
                    {{QStringLiteral("start"), row(&ChatRoomLarge::onRedPacketStart)}}),
        D::commands(QStringLiteral("feedback"),
                    {{QStringLiteral("start"),
                      [this](const RoomMessage &) {
                          replacePopup(m_pFeedbackWgt, this);
                          const QSize size = popupSize();
                          m_pFeedbackWgt = new FeedbackWgt(size.width(), size.height());
                          placePopup(m_pFeedbackWgt);
                          m_pFeedbackWgt->show();
                      }},
                     {QStringLiteral("end"), [this](const RoomMessage &) { discard(m_pFeedbackWgt); }}}),
        D::commands(QStringLiteral("lotterytheme"),
                    {{QStringLiteral("start"), row(&ChatRoomLarge::onLotteryThemeStart)},
                     {QStringLiteral("end"), plain(&ChatRoomLarge::onLotteryThemeEnd)}}),
        D::commands(QStringLiteral("show"), {{QStringLiteral("start"), row(&ChatRoomLarge::onShowStart)}}),
        D::domain(QStringLiteral("award"), row(&ChatRoomLarge::onAward), D::NeedsContent),
        D::domain(QStringLiteral("i-clicker"), row(&ChatRoomLarge::onClicker)),
    });
    table.add(teacherCommandRows());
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
        if (BoardView *board = currentBoard())
            popup->setParent(board);
        return;
    }
    popup->setParent(m_pLargeVideo);
    popup->move(0, TitleBarHeight);
}

QWidget *ChatRoomLarge::tableHost(QRect *area) const
{
    if (m_screen.screenMode == 1)
        return SeatRoomBase::tableHost(area);
    *area = QRect(QPoint(0, TitleBarHeight), popupSize());
    return m_pLargeVideo;
}

QPoint ChatRoomLarge::countdownPosition() const
{
    const QRect badge = m_pScoreBadge->geometry();
    return QPoint(badge.x() + badge.width() + 15, badge.y() - 15);
}

QString ChatRoomLarge::handUpLabelStyle() const
{
    return QStringLiteral("QLabel {color: #FFFFFF;border:none;border-radius:%1;background: rgb(0,0,0,70%);}");
}

int ChatRoomLarge::redPacketStars(int mode, int starCount, int previous)
{
    if (mode == 0)
        return qMax(0, starCount);
    if (mode == 1)
        return starCount > 0 ? std::rand() % starCount + 1 : 0;
    return previous;
}

// --- knock-star -------------------------------------------------------------------------------

void ChatRoomLarge::onRobstarStart(const RoomMessage &message)
{
    m_iKnockStars = message.intValue(QStringLiteral("starcount"));
    m_iKnockBombs = message.intValue(QStringLiteral("bombcount"));
    m_iKnockOthers = message.intValue(QStringLiteral("othercount"));
    closeKnockStar();
    const QSize size = popupSize();
    m_pKnockStarCountdown = new KnockStarCountdown(size.width(), size.height());
    placePopup(m_pKnockStarCountdown);
    m_pKnockStarCountdown->show();
    connect(m_pKnockStarCountdown, &KnockStarCountdown::sigFinished, this,
            &ChatRoomLarge::slotKnockStarCountdown);
}

void ChatRoomLarge::onRobstarEnd()
{
    closeKnockStar();
}

void ChatRoomLarge::closeKnockStar()
{
    if (m_pKnockStarCountdown)
        m_pKnockStarCountdown->stopTimer();
    replacePopup(m_pKnockStarCountdown, this);
    if (m_pKnockStarWgt)
        m_pKnockStarWgt->stopTimers();
    replacePopup(m_pKnockStarWgt, this);
    replacePopup(m_pKnockStarResu, this);
}

void ChatRoomLarge::slotKnockStarCountdown()
{
    if (m_pKnockStarCountdown)
        m_pKnockStarCountdown->stopTimer();
    replacePopup(m_pKnockStarCountdown, this);
    replacePopup(m_pKnockStarWgt, this);
    const QSize size = popupSize();
    m_pKnockStarWgt = new KnockStarWgt(size.width(), size.height());
    placePopup(m_pKnockStarWgt);
    m_pKnockStarWgt->setActive(m_screen.screenMode == 1);
    m_pKnockStarWgt->setCounts(m_iKnockStars, m_iKnockBombs, m_iKnockOthers);
    m_pKnockStarWgt->show();
    connect(m_pKnockStarWgt, &KnockStarWgt::sigClose, this, &ChatRoomLarge::slotKnockStarWgtClose);
}

void ChatRoomLarge::slotKnockStarWgtClose(int iStar, int iBoom, int iAss1, int iAss2, int iAss3)
{
    if (m_pKnockStarWgt)
        m_pKnockStarWgt->stopTimers();
    replacePopup(m_pKnockStarWgt, this);
    replacePopup(m_pKnockStarResu, this);
    const QSize size = popupSize();
    m_pKnockStarResu = new KnockStarResu(size.width(), size.height());
    placePopup(m_pKnockStarResu);
    m_pKnockStarResu->setCounts(iStar, iBoom, iAss1, iAss2, iAss3);
    m_pKnockStarResu->show();
    const HttpInterFace *data = HttpInterFace::instance();
    sendRoomMessage(QJsonObject{
        {QStringLiteral("domain"), QStringLiteral("robstar")},
        {QStringLiteral("command"), QStringLiteral("submit")},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("starcount"), iStar},
                                                {QStringLiteral("bombcount"), iBoom},
                                                {QStringLiteral("othercount"), iAss1 + iAss2 + iAss3},
                                                {QStringLiteral("userId"), QString::number(data->user_id)},
                                                {QStringLiteral("userName"), data->name}}}});
    if (m_screen.teacherMode == 0)
        addOwnStars(iStar);
}

// --- themed answer cards ----------------------------------------------------------------------

void ChatRoomLarge::onThemedStart(int kind, const RoomMessage &message)
{
    ++m_iAnswersequence;
    m_iAnswerKind = kind;
    m_listAnswers.clear();
    m_bAnswerSheetClosed = false;
    m_strRightAnswer = message.textValue(QStringLiteral("rightanswer"));
    // A card of an earlier question goes without its result.
    replacePopup(m_pThemedResult, this);
    replacePopup(m_pThemedCard, this);
    OptionWidgetBigClass *card = nullptr;
    if (kind == 2 && m_screen.screenMode == 1) {
        QLabel *panel = seatArea();
        card = new OptionWidgetBigClass(panel->width(), panel->height(), panel);
        card->setAnswerMode(2, false);
    } else {
        const QSize size = popupSize();
        card = new OptionWidgetBigClass(size.width(), size.height(), kind == 0 ? this : nullptr);
        placePopup(card);
        card->setAnswerMode(kind, true);
    }
    card->setOptions(message.intValue(QStringLiteral("optioncount")), m_strRightAnswer);
    card->setIcon(ownIconIndex());
    card->show();
    if (kind != 0)
        card->raise();
    connect(card, &OptionWidgetBigClass::sigOwerAnswer, this, &ChatRoomLarge::close_option_widget_large);
    m_pThemedCard = card;
}

void ChatRoomLarge::onThemedEnd()
{
    if (m_pThemedCard)
        m_pThemedCard->stopCountDown();
    replacePopup(m_pThemedCard, this);
    replacePopup(m_pThemedResult, this);
    openAnswerStatistics();
}

void ChatRoomLarge::onThemedClose(bool forgetRightAnswer)
{
    m_listAnswers.clear();
    replacePopup(m_pThemedResult, this);
    replacePopup(m_pThemedCard, this);
    emptyPage(answerPage());
    if (forgetRightAnswer)
        m_strRightAnswer.clear();
}

void ChatRoomLarge::close_option_widget_large(bool bRight, QString strRightAnswer, QString strData)
{
    if (bRight)
        addOwnScore();
    m_bLastAnswerRight = bRight;
    // The own answer, when it is the submit of this kind of card.
    const QString domain = m_iAnswerKind == 1   ? QStringLiteral("orb")
                           : m_iAnswerKind == 0 ? QStringLiteral("yoka")
                                                : QStringLiteral("i-clicker");
    if (const std::optional<AnswerRecord> own = AnswerRecord::fromSubmitMessage(strData, domain)) {
        if (own->userAnswer == m_strRightAnswer) {
            AnswerRecord record = *own;
            record.userId = HttpInterFace::instance()->user_id;
            m_listAnswers.append(record);
        }
    }
    feedAnswerPage();
    if (m_pThemedCard)
        m_pThemedCard->stopCountDown();
    replacePopup(m_pThemedCard, this);
    replacePopup(m_pThemedResult, this);
    const QSize size = popupSize();
    auto *result = new AnswerHintPageBigClass(size.width(), size.height());
    placePopup(result);
    result->setAnswerMode(m_iAnswerKind);
    result->showResult(bRight, strRightAnswer, strData);
    result->show();
    connect(result, &AnswerHintPageBigClass::sigClose, this, &ChatRoomLarge::close_answer_sheet_large);
    m_pThemedResult = result;
}

void ChatRoomLarge::close_answer_sheet_large(QString)
{
    replacePopup(m_pThemedResult, this);
    if (m_bLastAnswerRight) {
        playOwnAward(StarAward, 0);
        mediaPlayer()->play();
        if (m_screen.teacherMode == 0)
            addOwnStars(1);
    } else if (m_screen.screenMode == 1) {
        playOwnAward(BoomAward, 0);
    } else {
        // The boom pictures over the teacher's video.
        playOwnAward(StarAward, 1);
    }
}

void ChatRoomLarge::playOwnAward(int kind, int burstStyle)
{
    if (kind < 0 || kind >= AwardKinds) {
        qWarning() << "award: no animation" << kind;
        return;
    }
    if (m_screen.screenMode == 1) {
        if (m_pOwnVideo)
            m_pOwnVideo->playAward(kind);
    } else if (burstStyle == 0) {
        playRewardBurst(kind);
    } else {
        m_pLargeVideo->setBurstStyle(burstStyle);
        m_pLargeVideo->playBurst(kind);
    }
}

void ChatRoomLarge::playRewardBurst(int kind)
{
    m_pLargeVideo->setBurstStyle(0);
    m_pLargeVideo->playBurst(kind);
    // One chain at a time: a burst started while one runs ends with it.
    connect(m_pLargeVideo, &VideoWidgetLarge::sigAniFinished, this, &ChatRoomLarge::slotAniFinished,
            Qt::UniqueConnection);
}

void ChatRoomLarge::slotAniFinished()
{
    disconnect(m_pLargeVideo, &VideoWidgetLarge::sigAniFinished, this, &ChatRoomLarge::slotAniFinished);
    qDebug() << "ChatRoomLarge::slotAniLarge()";
    m_pLargeVideo->playAwardFrame();
    connect(m_pLargeVideo, &VideoWidgetLarge::sigAniReduceFinished, this,
            &ChatRoomLarge::slotAniReduceFinished, Qt::UniqueConnection);
}

void ChatRoomLarge::slotAniReduceFinished()
{
    disconnect(m_pLargeVideo, &VideoWidgetLarge::sigAniReduceFinished, this,
               &ChatRoomLarge::slotAniReduceFinished);
    qDebug() << "ChatRoomLarge::slotAniReduceFinished()";
    m_pLargeVideo->playShake();
    connect(m_pLargeVideo, &VideoWidgetLarge::sigAniShakeFinished, this, &ChatRoomLarge::slotAniShakeFinished,
            Qt::UniqueConnection);
}

void ChatRoomLarge::slotAniShakeFinished()
{
    disconnect(m_pLargeVideo, &VideoWidgetLarge::sigAniShakeFinished, this,
               &ChatRoomLarge::slotAniShakeFinished);
    qDebug() << "ChatRoomLarge::slotAniShakeFinished()";
}

void ChatRoomLarge::lottery_data_info_bigClass(const QString &data)
{
    qDebug().noquote() << "lottery_data_info" << RoomMessage::logged(data);
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    const QJsonObject event = document.object();
    if (!event.contains(QLatin1String("event_id")) ||
        RoomMessage::intOf(event, QStringLiteral("event_id")) != 3001)
        return;
    const int giftIndex = RoomMessage::intOf(RoomMessage::objectOf(event, QStringLiteral("content")),
                                             QStringLiteral("giftIndex"));
    qDebug() << "giftIndex" << giftIndex;
    const HttpInterFace *info = HttpInterFace::instance();
    sendRoomMessage(QJsonObject{
        {QStringLiteral("domain"), QStringLiteral("lotterytheme")},
        {QStringLiteral("command"), QStringLiteral("submit")},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("userId"), QString::number(info->user_id)},
                                                {QStringLiteral("userName"), info->name}}}});
    if (m_pSeniorLotteryPage)
        m_pSeniorLotteryPage->hide();
    // A prize the animations do not know plays nothing; the star stays.
    playOwnAward(giftIndex, 0);
    mediaPlayer()->play();
    if (m_screen.teacherMode == 0)
        addOwnStars(1);
}

void ChatRoomLarge::openAnswerStatistics()
{
    WebViewWidget *page = answerPage();
    if (!page)
        return;
    QString address = RoomPageData::AnswerStatisticsPage;
    if (m_iAnswerKind == 1)
        address += QStringLiteral("?type=wbdr");
    else if (m_iAnswerKind == 0)
        address += QStringLiteral("?type=xyzd");
    placePopup(page);
    page->setFixedSize(popupSize());
    if (m_screen.screenMode == 1)
        page->move(0, 0);
    page->loadUrl(RoomPageData::pageUrl(address));
    page->show();
    page->raise();
}

void ChatRoomLarge::showAnswerStatistics()
{
    // A question of the video layout left it over the teacher's video with the window's size.
    WebViewWidget *page = answerPage();
    if (page && currentBoard()) {
        page->setFixedSize(boardAreaSize());
        page->move(0, 0);
    }
    SeatRoomBase::showAnswerStatistics();
}

void ChatRoomLarge::answerCardResult(bool right)
{
    if (right)
        addOwnScore();
}

void ChatRoomLarge::onClicker(const RoomMessage &message)
{
    if (m_screen.teacherMode == 1) {
        // The plain card over the seat area, as the seat rooms have it.
        if (!message.hasCommand)
            return;
        if (message.command == QLatin1String("open")) {
            ++m_iAnswersequence;
            clickerOpen(message);
        } else if (message.command == QLatin1String("end")) {
            clickerEnd();
        } else if (message.command == QLatin1String("close")) {
            clickerClose();
        } else if (message.command == QLatin1String("submit") && message.hasContent) {
            clickerSubmit(message);
        }
        return;
    }
    if (message.command == QLatin1String("open"))
        onThemedStart(2, message);
    else if (message.command == QLatin1String("end"))
        onThemedEnd();
    else if (message.command == QLatin1String("close"))
        onThemedClose(true);
    else if (message.command == QLatin1String("submit") && message.hasContent)
        clickerSubmit(message);
}

// --- praise, red packet, senior lottery, cheers, awards -----------------------------------------

void ChatRoomLarge::onLikeStart()
{
    replacePopup(m_pClickPraise, this);
    const QSize size = popupSize();
    auto *praise = new ClickPraise(size.width(), size.height(), this);
    if (m_screen.screenMode == 1) {
        if (BoardView *board = currentBoard())
            praise->setParent(board);
        praise->move(size.width() - 120, size.height() - 520);
    } else {
        praise->setParent(m_pLargeVideo);
        praise->move(size.width() - 220, size.height() - 520);
    }
    praise->show();
    m_pClickPraise = praise;
}

void ChatRoomLarge::onLikeEnd()
{
    int clicks = 0;
    if (m_pClickPraise)
        clicks = m_pClickPraise->clickCount();
    replacePopup(m_pClickPraise, this);
    replacePopup(m_pClickPraiseStat, this);
    const QSize size = popupSize();
    m_pClickPraiseStat = new ClickPraiseStat(size.width(), size.height());
    placePopup(m_pClickPraiseStat);
    m_pClickPraiseStat->show();
    m_pClickPraiseStat->setCount(clicks);
    QPointer<ClickPraiseStat> total = m_pClickPraiseStat;
    QTimer::singleShot(PraiseTotalMs, this, [this, total] {
        if (total && total == m_pClickPraiseStat)
            discard(m_pClickPraiseStat);
    });
    const HttpInterFace *data = HttpInterFace::instance();
    sendRoomMessage(QJsonObject{
        {QStringLiteral("domain"), QStringLiteral("like")},
        {QStringLiteral("command"), QStringLiteral("submit")},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("likecount"), clicks},
                                                {QStringLiteral("userId"), QString::number(data->user_id)},
                                                {QStringLiteral("userName"), data->name}}}});
    sendLikeCount(clicks);
}

void ChatRoomLarge::onRedPacketStart(const RoomMessage &message)
{
    const int mode = message.intValue(QStringLiteral("mode"));
    const int offered = message.intValue(QStringLiteral("starcount"));
    if (offered < 0)
        qWarning() << "red packet: a negative star count" << offered << "reads as 0";
    m_iRedPacketStars = redPacketStars(mode, qMax(0, offered), m_iRedPacketStars);
    replacePopup(m_pRedPacketWgt, this);
    const QSize size = popupSize();
    m_pRedPacketWgt = new RedPacketWgt(size.width(), size.height());
    placePopup(m_pRedPacketWgt);
    m_pRedPacketWgt->show();
    m_pRedPacketWgt->setStarCount(m_iRedPacketStars);
    connect(m_pRedPacketWgt, &RedPacketWgt::sigClose, this, &ChatRoomLarge::slotRedPacketWgtClose);
}

void ChatRoomLarge::slotRedPacketWgtClose()
{
    replacePopup(m_pRedPacketWgt, this);
    if (m_screen.screenMode == 1) {
        if (m_pOwnVideo)
            m_pOwnVideo->playAward(StarAward);
    } else if (m_pLargeVideo) {
        m_pLargeVideo->playShake();
    }
    mediaPlayer()->play();
    if (m_screen.teacherMode == 0)
        addOwnStars(m_iRedPacketStars);
}

void ChatRoomLarge::onLotteryThemeStart(const RoomMessage &message)
{
    m_iSeniorLotteryIndex = message.intValue(QStringLiteral("currentindex"));
    if (!m_pSeniorLotteryPage) {
        const QSize size = popupSize();
        m_pSeniorLotteryPage = new WebViewWidget(size.width(), size.height(), this);
        m_pSeniorLotteryPage->setObjectName(QStringLiteral("ChatRoomLarge_SeniorLottery"));
        connect(m_pSeniorLotteryPage, &WebViewWidget::sigWebData, this,
                &ChatRoomLarge::lottery_data_info_bigClass);
        connect(m_pSeniorLotteryPage, &WebViewWidget::sigLoadFinished, this, [this](bool) {
            WebViewWidget *page = m_pSeniorLotteryPage;
            if (page && page->view() && page->view()->url().isLocalFile())
                page->runJavaScript(LobbyPageCalls::getSeniorLotteryInfo(
                    compact(QJsonObject{{QStringLiteral("type"), m_iSeniorLotteryIndex}})));
        });
    }
    WebViewWidget *page = m_pSeniorLotteryPage;
    page->setFixedSize(popupSize());
    placePopup(page);
    page->show();
    page->raise();
    page->loadUrl(RoomPageData::pageUrl(QStringLiteral("lottery/index.html#/seniorLottery")));
}

void ChatRoomLarge::onLotteryThemeEnd()
{
    emptyPage(m_pSeniorLotteryPage);
}

void ChatRoomLarge::onShowStart(const RoomMessage &message)
{
    m_i666Theme = message.intValue(QStringLiteral("currentindex"));
    qDebug() << "m_i666Theme" << m_i666Theme;
    replacePopup(m_pWgt666, this);
    const QSize size = popupSize();
    m_pWgt666 = new Wgt666(size.width(), size.height());
    placePopup(m_pWgt666);
    m_pWgt666->setTheme(m_i666Theme);
    m_pWgt666->show();
    mediaPlayer()->play();
}

void ChatRoomLarge::onAward(const RoomMessage &message)
{
    const QString mode = message.textValue(QStringLiteral("mode"));
    const int kind = message.intValue(QStringLiteral("award_index"));
    const bool known = kind >= 0 && kind < AwardKinds;
    if (!known)
        qWarning() << "award: no animation" << kind << "; the star stays";
    const bool all = mode == QLatin1String("all");
    if (m_screen.screenMode == 1) {
        if (known) {
            const bool sound =
                all ? playClassAward(kind) : playStudentAward(message.idValue(QStringLiteral("uid")), kind);
            if (sound)
                mediaPlayer()->play();
        }
    } else if (all) {
        if (known)
            playRewardBurst(kind);
        mediaPlayer()->play();
    }
    // The whole class's award is a star each while the teacher does not give them by hand.
    if (all && m_screen.teacherMode == 0)
        addOwnStars(1);
}

void ChatRoomLarge::closeLargePopups()
{
    m_bLastAnswerRight = false;
    closeKnockStar();
    if (m_pThemedCard)
        m_pThemedCard->stopCountDown();
    replacePopup(m_pThemedCard, this);
    replacePopup(m_pThemedResult, this);
    replacePopup(m_pClickPraise, this);
    replacePopup(m_pClickPraiseStat, this);
    replacePopup(m_pRedPacketWgt, this);
    replacePopup(m_pFeedbackWgt, this);
    replacePopup(m_pWgt666, this);
    emptyPage(m_pSeniorLotteryPage);
    m_iAnswerKind = 0;
    m_iAnswersequence = 0;
    m_iKnockStars = m_iKnockBombs = m_iKnockOthers = 0;
    m_iRedPacketStars = 0;
    m_iSeniorLotteryIndex = 0;
    m_i666Theme = 0;
}
