#include "rooms/small/ChatRoomSix.h"

#include "activities/AnswerHintPage.h"
#include "activities/OptionWidget.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/dialogs/PlainText.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/VideoWidget.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomInfo.h"
#include "rooms/RoomMessage.h"
#include "rooms/TeamContest.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include <cstdlib>

namespace {

constexpr const char *PkPartRedStyle = "QWidget#ChatRoomSix_RedBkg{background:rgba(255,76,1,1);"
                                       "border-top-left-radius:8px;border-bottom-left-radius:8px;}";
constexpr const char *PkPartBlueStyle = "QWidget#ChatRoomSix_BlueBkg{background:rgba(1,168,255,1);"
                                        "border-top-right-radius:8px;border-bottom-right-radius:8px;}";

QWidget *styledWidget(const char *name, const char *style, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(QString::fromLatin1(style));
    return widget;
}

QLabel *scoreLabel(QWidget *bar, const QRect &geometry)
{
    QLabel *label = PlainText::label(bar, QStringLiteral("0"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(12);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel{background:rgba(0,0,0,0);color: #ffffff;}"));
    label->setGeometry(geometry);
    return label;
}

QLabel *iconLabel(const QString &picture, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(40, 40);
    label->setPixmap(QPixmap(picture));
    return label;
}

} // namespace

ChatRoomSix::ChatRoomSix(QWidget *parent) : ClassRoomBase(parent)
{
    setObjectName(QStringLiteral("ChatRoomSix"));
    m_metrics = SmallRoomMetrics::compute(deskWidth(), deskHeight());
    const ContentArea &area = m_metrics.area;
    qDebug() << "small-class window: desk" << deskWidth() << deskHeight() << "content" << area.width
             << area.height << "top" << area.top;
    setContentArea(area);
    createSeatBook(SmallRoomMetrics::SeatCount);
    m_pGroupRequestTimer = new QTimer(this);
    m_pGroupRequestTimer->setSingleShot(true);
    m_pGroupRequestTimer->setInterval(200);
    connect(m_pGroupRequestTimer, &QTimer::timeout, this,
            [] { SocketHandler::instance()->getShareContent(QStringLiteral("Group"), QStringLiteral("1")); });
    initUi();
    connectWidgetSignals();
    raise();
}

ChatRoomSix::~ChatRoomSix()
{
    // Built without parent, or laid on a board of this window for a while.
    delete m_pPkOverlay;
    delete m_pDiceMovie;
}

void ChatRoomSix::initUi()
{
    const SmallRoomMetrics &m = m_metrics;
    qDebug() << "iBoardWidth:" << m.boardWidth << m.boardHeight << m.videoWidth << m.videoHeight
             << m.rightWidth << m.teacherHeight << m.area.width << m.area.height;

    auto *clockRow = new QHBoxLayout;
    clockRow->setSpacing(0);
    clockRow->setContentsMargins(0, 0, 0, 0);
    clockRow->addWidget(clockLabel());
    clockRow->addStretch();
    clockRow->addWidget(noticeBar());
    clockRow->addStretch();
    clockRow->addSpacing(m.clockRowTrailing);

    createBoardArea(QSize(m.boardWidth, m.boardHeight), QSize(20, 20));

    auto *leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(0);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addSpacing(m.leftSpacing);
    leftColumn->addLayout(clockRow);
    leftColumn->addSpacing(m.leftSpacing);
    leftColumn->addWidget(boardArea()->stack());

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
    windowLayout->addWidget(titleBar());
    windowLayout->addSpacing(m.area.top);
    windowLayout->addLayout(bodyRow);
    windowLayout->addStretch();

    m_pVideoControlBtn = createHelpButton(m.videoControlButton);

    // Laid over the page shown when a team contest starts.
    m_pPkOverlay = new QLabel;
    m_pPkOverlay->setObjectName(QStringLiteral("ChatRoomSix_PkOverlay"));
    m_pPkOverlay->setFixedSize(m.boardWidth, m.boardHeight);
    m_pPkOverlay->setStyleSheet(
        QStringLiteral("QLabel{background:rgba(0,0,0,0);border-radius:0px;border:none;}"));
    m_pPkOverlay->hide();

    createResponder(m.responderSize(), false);
    createTiles();

    m_pHabaoLabel = new QLabel(this);
    m_pHabaoLabel->setObjectName(QStringLiteral("ChatRoomSix_HabaoLabel"));
    m_pHabaoLabel->setPixmap(QPixmap(QStringLiteral(":/Image/classroom/img_habao.png")));
    m_pHabaoLabel->hide();

    createPages(m.pageSize());

    // The controls over the layout.
    m_pVideoControlBtn->raise();
    hintLabel()->raise();
    penButton()->setEnabled(true);
    undoButton()->setEnabled(true);
}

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
    createPenTools(m_pPenBox, m.penButton, m.undoButton, m.penIconSide, -44);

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
    column->addWidget(buildPkPanel());
    return column;
}

QWidget *ChatRoomSix::buildPkPanel()
{
    const SmallRoomMetrics &m = m_metrics;
    m_pPkBar = styledWidget("ChatRoomSix_PKBkg",
                            "QWidget#ChatRoomSix_PKBkg{background:rgba(255,255,255,1);"
                            "border-radius:10px;}",
                            this);
    m_pPkBar->setFixedSize(m.pkBarWidth, 20);
    m_pRedPart = styledWidget("ChatRoomSix_RedBkg", PkPartRedStyle, m_pPkBar);
    m_pBluePart = styledWidget("ChatRoomSix_BlueBkg", PkPartBlueStyle, m_pPkBar);
    auto *barLayout = new QHBoxLayout(m_pPkBar);
    barLayout->setSpacing(0);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->addWidget(m_pRedPart);
    barLayout->addWidget(m_pBluePart);
    m_pRedScoreLabel = scoreLabel(m_pPkBar, QRect(8, 1, 20, 16));
    m_pRedScoreLabel->setObjectName(QStringLiteral("ChatRoomSix_RedScore"));
    m_pBlueScoreLabel = scoreLabel(m_pPkBar, QRect(m.pkBarWidth - 30, 1, 20, 16));
    m_pBlueScoreLabel->setObjectName(QStringLiteral("ChatRoomSix_BlueScore"));

    m_pPkPanel = new QLabel(this);
    m_pPkPanel->setObjectName(QStringLiteral("ChatRoomSix_PkPanel"));
    m_pPkPanel->setStyleSheet(QStringLiteral("QLabel{background:rgba(252,240,225,1);border-radius:10px;}"));
    if (!m.pkPictureSize.isEmpty()) {
        m_pPkPanel->setPixmap(QPixmap(QStringLiteral(":/Image/classroom/img_pk.png"))
                                  .scaled(m.pkPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    m_pPkPanel->setAlignment(Qt::AlignCenter);
    m_pPkPanel->setFixedWidth(m.rightWidth);
    m_pRedIcon = iconLabel(QStringLiteral(":/Image/classroom/btn-red.png"), m_pPkPanel);
    m_pBlueIcon = iconLabel(QStringLiteral(":/Image/classroom/btn-blue.png"), m_pPkPanel);

    auto *row = new QHBoxLayout(m_pPkPanel);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(7);
    row->addWidget(m_pRedIcon);
    row->addSpacing(3);
    row->addWidget(m_pPkBar);
    row->addSpacing(3);
    row->addWidget(m_pBlueIcon);
    row->addSpacing(7);
    return m_pPkPanel;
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
        tile->setOccupied(false);
        tile->setHomeGeometry(home);
        tile->setVideoVisible(false);
        tile->setVoiceBadgeVisible(true);
        tile->setPenBadgeVisible(false);
        m_pStudentVideos[size_t(i)] = tile;
        m_rectStudentHome[size_t(i)] = home;
    }
    m_strSeatPlaceholder = m_pStudentVideos[0]->name();
}

void ChatRoomSix::connectWidgetSignals()
{
    connect(m_pOwnVideo, &VideoWidget::sigAnimationFinished, this, &ChatRoomSix::movie_finished);
}

void ChatRoomSix::joinChannel()
{
    const HttpInterFace *data = HttpInterFace::instance();
    const QString token = data->agora_token;
    const QString channel = data->channel;
    const uid_t uid = RoomIds::ownUid();
    m_pTeacherVideo->setCaption(data->teacher.user_name);
    qDebug() << "strToken:" << token << ":strRoomId " << channel << ":iUid " << uid;

    // The student's number in the class: the last roster entry with the student's id.
    int seatNumber = 0;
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
    rtc->enableLocalVideo(true);
    selectSavedCamera();
}

// --- what the teacher switches ----------------------------------------------------------------

void ChatRoomSix::setLocalAudioMuted(bool open)
{
    setOwnAudioOpen(open);
}

void ChatRoomSix::setLocalVideoMuted(bool open)
{
    for (VideoWidget *tile : m_pStudentVideos)
        tile->setVideoVisible(open);
    setOwnVideoOn(open);
}

void ChatRoomSix::setSeatVideo(uint uid, bool open)
{
    for (VideoWidget *tile : m_pStudentVideos) {
        if (RoomIds::matches(tile->uid(), uid))
            tile->setVideoVisible(open);
    }
}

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

ClassRoomBase::OthersSwitch ChatRoomSix::othersSwitchTexts() const
{
    return {tr("Close Video"), tr("Open Video"), tr("Video alread Close"), tr("Video alread Open")};
}

void ChatRoomSix::switchOthers(bool off)
{
    // Only the tiles of the class's members; a student who joins later shows video until the
    // switch is used again.
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    for (const RoomUser &member : qAsConst(HttpInterFace::instance()->users)) {
        for (VideoWidget *tile : m_pStudentVideos) {
            if (!RoomIds::matches(tile->uid(), member.id))
                continue;
            if (off) {
                tile->setVideoVisible(false);
                rtc->muteRemoteVideo(RoomIds::toUid(member.id), true);
            } else {
                rtc->muteRemoteVideo(RoomIds::toUid(member.id), false);
                tile->setVideoVisible(true);
            }
        }
    }
    m_bOthersVideoClosed = off;
}

void ChatRoomSix::close_starcount_widget()
{
    closeRankingList();
}

void ChatRoomSix::movie_finished()
{
    animation_finished();
}

// --- the end of a class -----------------------------------------------------------------------

void ChatRoomSix::resetRoom(bool)
{
    m_pGroupRequestTimer->stop();
    m_rectPkSlots.fill(QRect());
    resetTiles();
    resetPkBar();
    m_pTeacherVideo->setVideoVisible(false);
    // A new channel starts with everybody's video on.
    m_bOthersVideoClosed = false;
    m_pHabaoLabel->hide();

    if (m_pDiceMovie)
        m_pDiceMovie->stop();
    delete m_pDiceMovie;
    if (m_pDiceWidget) {
        m_pDiceWidget->hide();
        m_pDiceWidget->deleteLater();
    }
    m_pDiceWidget = nullptr;
    m_pDiceGifLabel = nullptr;
    m_pDiceResultLabel = nullptr;

    // The teacher may have muted the student; the next class starts as the engine does.
    restoreOwnMedia(false);
}

void ChatRoomSix::resetTiles()
{
    for (int i = 0; i < SmallRoomMetrics::SeatCount; ++i)
        freeStudentTile(i);

    VideoWidget *own = m_pOwnVideo;
    own->hide();
    if (own->parentWidget() != m_pPenBox)
        own->setParent(m_pPenBox);
    if (own->displayMode() != 1)
        own->setDisplayMode(1);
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
    const QRect home = m_metrics.studentHome[size_t(seat)];
    tile->hide();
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
    tile->setSignalBadgeVisible(true);
    tile->setStarCount(0);
    tile->clearPkTeam();
    tile->setName(m_strSeatPlaceholder);
}

void ChatRoomSix::resetPkBar()
{
    for (QWidget *part : {m_pRedPart, m_pBluePart}) {
        part->setMinimumWidth(0);
        part->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_pRedPart->setStyleSheet(QString::fromLatin1(PkPartRedStyle));
    m_pBluePart->setStyleSheet(QString::fromLatin1(PkPartBlueStyle));
    m_pRedScoreLabel->setText(QStringLiteral("0"));
    m_pBlueScoreLabel->setText(QStringLiteral("0"));
    if (m_pPkOverlay) {
        m_pPkOverlay->hide();
        m_pPkOverlay->setParent(nullptr);
        m_pPkOverlay->clear();
    }
}

// --- room messages ----------------------------------------------------------------------------

namespace {

constexpr const char *PkRedFullStyle =
    "QWidget{background:rgba(255,76,1,1);border-top-left-radius: 8px;border-top-right-radius: 8px;"
    "border-bottom-left-radius: 8px;border-bottom-right-radius: 8px}";
constexpr const char *PkRedPartStyle =
    "QWidget{background:rgba(255,76,1,1);border-top-left-radius: 8px;border-top-right-radius: 0px;"
    "border-bottom-left-radius: 8px;border-bottom-right-radius: 0px}";
constexpr const char *PkBlueFullStyle =
    "QWidget{background:rgba(1,168,255,1);border-top-left-radius: 8px;border-top-right-radius: 8px;"
    "border-bottom-left-radius: 8px;border-bottom-right-radius: 8px}";
constexpr const char *PkBluePartStyle =
    "QWidget{background:rgba(1,168,255,1);border-top-left-radius: 0px;border-top-right-radius: 8px;"
    "border-bottom-left-radius: 0px;border-bottom-right-radius: 8px}";

// The dice's rolling picture and its faces.
constexpr int DiceRollSide = 226;
constexpr int DiceFaceWidth = 143;
constexpr int DiceFaceHeight = 164;
constexpr const char *DiceLabelStyle = "QLabel{border:none;background: #00000000;}";

} // namespace

RoomDispatch ChatRoomSix::dispatchTable()
{
    using D = RoomDispatch;
    const auto row = [this](void (ChatRoomSix::*step)(const RoomMessage &)) {
        return [this, step](const RoomMessage &message) { (this->*step)(message); };
    };
    const auto plain = [this](void (ChatRoomSix::*step)()) {
        return [this, step](const RoomMessage &) { (this->*step)(); };
    };
    RoomDispatch table;
    table.add(QVector<D::Domain>{
        videoRow(),
        audioRow(),
        awardRow(),
        classRow(),
        D::domain(QStringLiteral("pk"), row(&ChatRoomSix::onPk), D::NeedsContent),
        lotteryRow(),
        gameRow(),
        responderRow(),
        D::domain(QStringLiteral("video_change"), row(&ChatRoomSix::onVideoChange)),
        D::commands(QStringLiteral("rostrum"),
                    {{QStringLiteral("up"), row(&ChatRoomSix::onRostrumUp), D::NeedsContent},
                     {QStringLiteral("down"), row(&ChatRoomSix::onRostrumDown), D::NeedsContent},
                     {QStringLiteral("reset"), plain(&ChatRoomSix::onRostrumReset)}},
                    D::NeedsCommand),
        videoMoveRow(),
        D::commands(QStringLiteral("doc"),
                    {{QStringLiteral("open"), row(&ChatRoomSix::onDocOpen), D::NeedsContent},
                     {QStringLiteral("turn"), row(&ChatRoomSix::onDocTurn), D::NeedsContent},
                     // The plain board's page, whichever page shows.
                     {QStringLiteral("close"),
                      [this](const RoomMessage &) { boardArea()->board()->clearCurrentPage(); }}},
                    D::NeedsCommand),
        rewardStatisticsRow(),
        D::commands(QStringLiteral("function_switch"),
                    {{QStringLiteral("board"), [this](const RoomMessage &) { onFunctionSwitch(false); }},
                     {QStringLiteral("ppt"), [this](const RoomMessage &) { onFunctionSwitch(true); }}}),
        drawRemoveRow(),
        clickerRow(),
        timerRow(),
        D::commands(QStringLiteral("dice"),
                    {{QStringLiteral("open"), plain(&ChatRoomSix::onDiceOpen)},
                     {QStringLiteral("start"), plain(&ChatRoomSix::onDiceStart)},
                     {QStringLiteral("stop"), row(&ChatRoomSix::onDiceStop), D::NeedsContent},
                     {QStringLiteral("close"), plain(&ChatRoomSix::onDiceClose)}},
                    D::NeedsCommand),
        penRow(),
    });
    return table;
}

QVector<VideoWidget *> ChatRoomSix::tilesOf(qint64 uid) const
{
    QVector<VideoWidget *> tiles;
    for (VideoWidget *tile : m_pStudentVideos) {
        if (RoomIds::matches(tile->uid(), uid))
            tiles << tile;
    }
    return tiles;
}

void ChatRoomSix::setClassVideo(bool open)
{
    setLocalVideoMuted(open);
}

void ChatRoomSix::setStudentVideo(uid_t uid, bool open)
{
    setSeatVideo(uid, open);
}

void ChatRoomSix::setClassAudio(bool open)
{
    setLocalAudioMuted(open);
}

bool ChatRoomSix::playClassAward(int kind)
{
    for (VideoWidget *tile : m_pStudentVideos) {
        if (tile->isOccupied())
            tile->playAward(kind);
    }
    return ClassRoomBase::playClassAward(kind);
}

bool ChatRoomSix::playStudentAward(qint64 uid, int kind)
{
    ClassRoomBase::playStudentAward(uid, kind);
    for (VideoWidget *tile : tilesOf(uid))
        tile->playAward(kind);
    return true;
}

QSize ChatRoomSix::boardAreaSize() const
{
    return QSize(m_metrics.boardWidth, m_metrics.boardHeight);
}

void ChatRoomSix::moveStudentTile(qint64 uid, const QPoint &point)
{
    for (VideoWidget *tile : tilesOf(uid))
        tile->move(point);
}

void ChatRoomSix::onPk(const RoomMessage &message)
{
    const int bar = m_metrics.pkBarWidth;
    if (message.content.contains(QLatin1String("ratio"))) {
        if (const auto shares = RoomMessage::pkShares(message.textValue(QStringLiteral("ratio"))))
            setPkPartWidths(RoomMessage::pkPartWidth(shares->first, bar),
                            RoomMessage::pkPartWidth(shares->second, bar));
    }
    if (message.content.contains(QLatin1String("score"))) {
        if (const auto scores = RoomMessage::splitPair(message.textValue(QStringLiteral("score"))))
            setPkScore(scores->first, scores->second);
    }
}

void ChatRoomSix::setPkPartWidths(int redWidth, int blueWidth)
{
    const int bar = m_metrics.pkBarWidth;
    m_pBluePart->setFixedWidth(blueWidth);
    m_pBluePart->setStyleSheet(QString::fromLatin1(blueWidth >= bar ? PkBlueFullStyle : PkBluePartStyle));
    m_pRedPart->setFixedWidth(redWidth);
    m_pRedPart->setStyleSheet(QString::fromLatin1(redWidth >= bar ? PkRedFullStyle : PkRedPartStyle));
}

void ChatRoomSix::setPkScore(const QString &red, const QString &blue)
{
    m_pBlueScoreLabel->setText(blue);
    m_pRedScoreLabel->setText(red);
}

void ChatRoomSix::onVideoChange(const RoomMessage &message)
{
    const int width = m_metrics.videoWidth;
    const int height = m_metrics.videoHeight;
    const int pageWidth = shownPage() ? shownPage()->width() : 0;
    for (int i = 0; i < int(m_rectPkSlots.size()); ++i) {
        const int x = i % 2 == 0 ? 60 : pageWidth - 60 - width;
        m_rectPkSlots[size_t(i)] = QRect(x, 80 + i / 2 * (height + 10), width, height);
    }
    if (!message.hasCommand)
        return;
    if (message.command == QLatin1String("start")) {
        showPkImage(true);
    } else if (message.command == QLatin1String("end")) {
        returnOwnTileHome();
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
    own->setFixedSize(m_metrics.ownHome.size());
    own->setGeometry(m_metrics.ownHome);
    // Under the pen and undo buttons, as built.
    own->lower();
    own->show();
}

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
    BoardView *board = currentBoard();
    if (RoomIds::isOwn(uid)) {
        VideoWidget *own = m_pOwnVideo;
        own->setParent(board);
        own->setFixedSize(m_pStudentVideos[0]->size());
        own->move(40, 40);
        own->setDisplayMode(2);
        own->setAudioOpen(true);
        own->show();
    }
    for (VideoWidget *tile : tilesOf(uid)) {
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
    for (const RoomUser &member : qAsConst(HttpInterFace::instance()->users)) {
        for (VideoWidget *tile : tilesOf(member.id)) {
            tile->setAudioOpen(false);
            returnTileHome(tile);
        }
    }
    m_pOwnVideo->setAudioOpen(false);
    returnOwnTileHome();
}

void ChatRoomSix::readDocPosition(const RoomMessage &message)
{
    m_strDocId = message.textValue(QStringLiteral("docId"));
    m_iPageNum = message.intValue(QStringLiteral("page_num"));
    m_iPageCount = message.intValue(QStringLiteral("page_count"));
    m_iStepNum = message.intValue(QStringLiteral("step_num"));
    m_iStepCount = message.intValue(QStringLiteral("step_count"));
}

void ChatRoomSix::onDocOpen(const RoomMessage &message)
{
    readDocPosition(message);
    jumpCoursewareSlide();
    boardArea()->overlayBoard()->switchPage(m_iPageNum);
    hidePagesForCourseware();
}

void ChatRoomSix::onDocTurn(const RoomMessage &message)
{
    const QString previous = m_strDocId;
    readDocPosition(message);
    qDebug().noquote() << "doc:" << RoomMessage::logged(m_strDocId) << m_iPageNum << m_iPageCount
                       << m_iStepNum << m_iStepCount;
    if (m_strDocId != previous)
        loadCourseware(m_strDocId);
    // A page that is loading asks again once loaded (ppt_data_info).
    jumpCoursewareSlide();
    boardArea()->overlayBoard()->switchPage(m_iPageNum);
}

void ChatRoomSix::onFunctionSwitch(bool courseware)
{
    switchBoardPage(courseware);
    if (courseware) {
        boardArea()->overlayBoard()->setBoardMode(QStringLiteral("ppt"));
    } else {
        boardArea()->showBoardPage();
        boardArea()->board()->setBoardMode(QStringLiteral("board"));
        // The strokes drawn there before the student came (the room showed the courseware then)
        // reach the student only so; the board keeps each item once when the page comes again.
        SocketHandler::instance()->getShareContent(QStringLiteral("board"), QStringLiteral("n"));
    }
}

void ChatRoomSix::openOptionWidget(int optionCount, const QString &rightAnswer)
{
    m_strRightAnswer = rightAnswer;
    closeOptionWidget();
    auto *card = new OptionWidget(m_metrics.rightWidth, m_metrics.rightWidth, m_pPenBox);
    card->setOptions(optionCount, rightAnswer);
    card->setIcon(1);
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->move(0, 0);
    card->show();
    card->raise();
    connect(card, &OptionWidget::sigOwerAnswer, this, &ClassRoomBase::close_option_widget);
    m_pOptionWidget = card;
}

void ChatRoomSix::onDiceOpen()
{
    if (m_pDiceWidget) {
        if (m_pDiceMovie) {
            m_pDiceMovie->stop();
            m_pDiceMovie->start();
        }
        return;
    }
    QWidget *page = shownPage();
    BoardView *board = currentBoard();
    const bool courseware = boardArea()->showsCourseware();
    auto *dice = new DiceWidget(board);
    dice->setFixedSize(page->width() + (courseware ? 4 : 2), page->height() + (courseware ? 0 : 2));
    dice->show();
    dice->raise();
    auto *rolling = new QLabel(dice);
    rolling->setStyleSheet(QString::fromLatin1(DiceLabelStyle));
    rolling->setGeometry((page->width() - DiceRollSide) / 2, (page->height() - DiceRollSide) / 2,
                         DiceRollSide, DiceRollSide);
    rolling->show();
    auto *face = new QLabel(dice);
    face->setStyleSheet(QString::fromLatin1(DiceLabelStyle));
    face->setGeometry((page->width() - DiceFaceWidth) / 2, (page->height() - DiceFaceHeight) / 2,
                      DiceFaceWidth, DiceFaceHeight);
    face->hide();
    // The animation goes with the panel.
    auto *movie = new QMovie(QStringLiteral(":/Image/chatroom/dice.gif"), QByteArray(), dice);
    rolling->setMovie(movie);
    m_pDiceWidget = dice;
    m_pDiceGifLabel = rolling;
    m_pDiceResultLabel = face;
    m_pDiceMovie = movie;
    movie->start();
}

void ChatRoomSix::onDiceStart()
{
    if (m_pDiceGifLabel)
        m_pDiceGifLabel->show();
    if (m_pDiceResultLabel)
        m_pDiceResultLabel->hide();
    if (m_pDiceMovie)
        m_pDiceMovie->start();
}

void ChatRoomSix::onDiceStop(const RoomMessage &message)
{
    const std::optional<int> face = message.diceFace();
    if (!face)
        return;
    if (m_pDiceMovie)
        m_pDiceMovie->stop();
    if (m_pDiceGifLabel)
        m_pDiceGifLabel->hide();
    if (m_pDiceResultLabel) {
        m_pDiceResultLabel->setPixmap(QPixmap(QStringLiteral(":/Image/chatroom/dice%1.png").arg(*face + 1)));
        m_pDiceResultLabel->show();
    }
}

void ChatRoomSix::onDiceClose()
{
    if (m_pDiceMovie)
        m_pDiceMovie->stop();
    DiceWidget *dice = m_pDiceWidget;
    m_pDiceWidget = nullptr;
    m_pDiceGifLabel = nullptr;
    m_pDiceResultLabel = nullptr;
    m_pDiceMovie = nullptr;
    // Its labels and animation go with it.
    if (dice) {
        dice->hide();
        dice->deleteLater();
    }
}

QList<RankingRow> ChatRoomSix::rankingRows() const
{
    const auto line = [](const VideoWidget *tile) {
        RankingRow row;
        row.name = tile->name();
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

QVector<QPair<QString, QString>> ChatRoomSix::shareObjectRequests() const
{
    return {{QStringLiteral("classroominfo"), QStringLiteral("1")},
            {QStringLiteral("starcount"), QStringLiteral("1")},
            {QStringLiteral("Group"), QStringLiteral("1")}};
}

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
        ClassRoomBase::applyShareObject(target, delivery, uid, key, text);
        return;
    }
}

void ChatRoomSix::applyRoomInfoExtras(const RoomInfo &info)
{
    if (info.ratio) {
        if (const auto shares = TeamContest::ratioShares(*info.ratio)) {
            setPkPartWidths(TeamContest::ratioPartWidth(shares->first, m_metrics.pkBarWidth),
                            TeamContest::ratioPartWidth(shares->second, m_metrics.pkBarWidth));
        }
    }
    if (info.score) {
        if (const auto scores = TeamContest::scoreTexts(*info.score))
            setPkScore(scores->first, scores->second);
    }
}

void ChatRoomSix::coursewareOpened()
{
    turnCoursewareBoard();
}

void ChatRoomSix::setMemberStarCount(uid_t member, int count)
{
    for (VideoWidget *tile : m_pStudentVideos) {
        if (RoomIds::matches(tile->uid(), member))
            tile->setStarCount(count);
    }
}

void ChatRoomSix::setOwnStarCount(int count)
{
    m_pOwnVideo->setStarCount(count);
}

namespace {

QString teamWord(bool red)
{
    return red ? QStringLiteral("red") : QStringLiteral("blue");
}

} // namespace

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
    for (VideoWidget *tile : m_pStudentVideos)
        tileIds.append(tile->uid());
    const TeamContest::Places places = TeamContest::contestPlaces(groups, RoomIds::ownUid(), true, tileIds);
    const auto placeTile = [this](VideoWidget *tile, int place) {
        tile->setParent(m_pPkOverlay);
        tile->move(m_rectPkSlots[size_t(place)].topLeft());
        tile->setPkTeam(teamWord(place % 2 == 0));
        tile->setDisplayMode(2);
        tile->show();
    };
    if (places.own) {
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
    QWidget *page = boardArea()->currentBoard();
    if (m_pPkOverlay->parentWidget() != page)
        m_pPkOverlay->setParent(page);
    const QSize size(m_metrics.boardWidth, m_metrics.boardHeight);
    // Scaled once per class: the picture and the board keep their sizes.
    if (!m_pPkOverlay->pixmap() || m_pPkOverlay->pixmap()->size() != size) {
        m_pPkOverlay->setPixmap(QPixmap(QStringLiteral(":/Image/chatroom/zb_img_pk.png"))
                                    .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    m_pPkOverlay->setVisible(visible);
    if (visible)
        m_pPkOverlay->raise();
}

// --- members and seats ------------------------------------------------------------------------

void ChatRoomSix::showSeat(const SeatBook::Seat &seat, const MemberRecord &member, SeatCause cause)
{
    VideoWidget *tile = m_pStudentVideos[size_t(seat.tile)];
    const int number = MemberTable::rosterNumber(HttpInterFace::instance()->enterRoomUsers, member,
                                                 MemberTable::RosterKey::RtcId);
    // An arrival missing from the roster is number 0; a member list leaves such a tile's name as it
    // was.
    if (cause != SeatCause::List || number > 0)
        tile->setName(QStringLiteral("%1 %2").arg(number).arg(member.name));
    // A listed student on the board (or in the contest) stays where the teacher put it.
    const bool inPlace = cause == SeatCause::List && (tile->isAudioOpen() || tile->parentWidget() != this);
    if (cause != SeatCause::Rejoin)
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
    tile->setVoiceBadgeVisible(cause == SeatCause::Join);
    if (cause != SeatCause::Join)
        tile->setSignalBadgeVisible(false);
    AgoraRtcEngineInterface::instance()->setRemoteCanvas(member.agoraId, tile->imageVideo());
}

void ChatRoomSix::freeSeat(int tile, uid_t formerMember)
{
    freeStudentTile(tile);
    // The member's video goes with the tile, unless the member sits on another tile now.
    if (formerMember != SeatBook::NoMember && seatBook().tileOf(formerMember) < 0)
        AgoraRtcEngineInterface::instance()->setRemoteCanvas(formerMember, nullptr);
}

void ChatRoomSix::placeSeat(const SeatBook::Seat &seat)
{
    VideoWidget *tile = m_pStudentVideos[size_t(seat.tile)];
    const QRect home = m_rectStudentHome[size_t(seat.position)];
    tile->setHomeGeometry(home);
    // A student on the board goes to the new home when taken down.
    if (!tile->isAudioOpen() && tile->parentWidget() == this)
        tile->setGeometry(home);
}

void ChatRoomSix::teacherLeft()
{
    m_pTeacherVideo->setVideoVisible(false);
    setPenEnabled(false);
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->muteLocalAudio(false);
    rtc->muteLocalVideo(false);
}

void ChatRoomSix::afterMemberJoin()
{
    SocketHandler::instance()->getShareContent(QStringLiteral("starcount"), QStringLiteral("1"));
    m_pGroupRequestTimer->start();
}
