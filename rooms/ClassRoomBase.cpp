#include "rooms/ClassRoomBase.h"

#include "activities/AnswerHintPage.h"
#include "activities/GeneralListWidget.h"
#include "activities/HelpWidget.h"
#include "activities/OptionWidget.h"
#include "activities/QuestionHelpWidget.h"
#include "activities/ResponderWidget.h"
#include "activities/RestWgt.h"
#include "activities/StatisticPanel.h"
#include "activities/TinyTimerWidget.h"
#include "app/ClientConfig.h"
#include "app/CoursewareFolder.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardPalette.h"
#include "board/BoardView.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/dialogs/ImageResources.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/pages/OutTestWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "lobby/pages/Webkit.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/VideoWidget.h"
#include "rooms/Discard.h"
#include "rooms/RewardStripPlan.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomInfo.h"
#include "rooms/RoomPageData.h"
#include "rooms/ShareObjectReader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtDebug>

namespace {

constexpr int HintMs = 2000;
constexpr int CountdownNoticeMs = 2000;
// The pop-up offers the palette's first six colours; the seventh (white) is the eraser's.
constexpr int PenColourCount = 6;

QString penIcon(int index)
{
    return QStringLiteral(":/Image/classroom/btn_brush%1.png").arg(index + 1);
}

QString defaultPenColour()
{
    return BoardPalette::names().at(BoardPalette::DefaultIndex);
}

QFont roomFont(int pixelSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    return font;
}

QPushButton *makeTitleButton(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(24, 24);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

ClassRoomBase::ClassRoomBase(QWidget *parent) : QWidget(parent)
{
    ImageResources::init();
    qputenv("QTWEBENGINE_REMOTE_DEBUGGING", "9223");

    const QRect available = QGuiApplication::primaryScreen()
                                ? QGuiApplication::primaryScreen()->availableGeometry()
                                : QRect(0, 0, 1366, 738);
    m_iDeskWidth = available.width();
    m_iDeskHeight = available.height();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(tr("zorvanel"));
    setGeometry(0, 0, m_iDeskWidth, m_iDeskHeight);

    // First child, so everything else lies over it.
    m_pBackgroundLabel = new QLabel(this);
    m_pBackgroundLabel->setGeometry(0, 0, m_iDeskWidth, m_iDeskHeight);
    m_pBackgroundLabel->setPixmap(QPixmap(QStringLiteral(":/Image/classroom/img_bj.png"))
                                      .scaled(m_iDeskWidth, m_iDeskHeight, Qt::IgnoreAspectRatio));

    m_pTitleBar = new QWidget(this);
    m_pTitleBar->setObjectName(QStringLiteral("ChatRoomOne_TitleBar"));
    m_pTitleBar->setFixedHeight(32);
    // By name, so that the buttons keep the pictures the application style sheet gives them.
    m_pTitleBar->setAttribute(Qt::WA_StyledBackground, true);
    m_pTitleBar->setStyleSheet(
        QStringLiteral("QWidget#ChatRoomOne_TitleBar{background:rgba(255,255,255,1);}"));
    m_pLogoLabel = new QLabel(m_pTitleBar);
    m_pLogoLabel->setFixedSize(26, 26);
    m_pLogoLabel->setPixmap(QPixmap(QStringLiteral(":/Image/classroom/tavrinlogo.png")));
    m_pTitleLabel = new QLabel(tr("devuzazeVivo"), m_pTitleBar);
    m_pTitleLabel->setObjectName(QStringLiteral("ChatRoomOne_LogoText"));
    m_pTitleLabel->setFont(roomFont(14));
    m_pTitleLabel->setFixedSize(120, 26);
    m_pTitleLabel->setAlignment(Qt::AlignVCenter);
    m_pReloginLabel = new QLabel(tr("Board Relogin"), m_pTitleBar);
    m_pReloginLabel->setObjectName(QStringLiteral("ChatRoomOne_ReloginLabel"));
    m_pReloginLabel->setFont(roomFont(14));
    m_pReloginLabel->setFixedSize(120, 26);
    m_pReloginLabel->setAlignment(Qt::AlignVCenter);
    m_pReloginLabel->setStyleSheet(QStringLiteral("QLabel{color:red;}"));
    m_pReloginLabel->hide();
    m_pMinBtn = makeTitleButton("ChatRoomOne_MinBtn", m_pTitleBar);
    m_pCloseBtn = makeTitleButton("ChatRoomOne_ClosedBtn", m_pTitleBar);

    auto *titleLayout = new QHBoxLayout(m_pTitleBar);
    titleLayout->setContentsMargins(5, 0, 5, 0);
    titleLayout->addWidget(m_pLogoLabel);
    titleLayout->addSpacing(5);
    titleLayout->addWidget(m_pTitleLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(m_pReloginLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(m_pMinBtn);
    titleLayout->addWidget(m_pCloseBtn);

    m_pClockLabel = new QLabel(tr("00:00:00"), this);
    m_pClockLabel->setObjectName(QStringLiteral("ChatRoomOne_ClockLabel"));
    m_pClockLabel->setFont(roomFont(14));
    m_pClockLabel->setAlignment(Qt::AlignCenter);

    // The award row's pictures go into the bar's layout.
    m_pNoticeBar = new QWidget(this);
    m_pNoticeBar->setObjectName(QStringLiteral("ChatRoomOne_NoticeBar"));
    m_pNoticeBar->setAttribute(Qt::WA_StyledBackground, true);
    m_pNoticeLayout = new QHBoxLayout(m_pNoticeBar);
    m_pNoticeLayout->setSpacing(5);
    m_pNoticeLayout->setContentsMargins(5, 0, 5, 0);
    m_pNoticeLayout->setAlignment(Qt::AlignHCenter);
    setContentArea(ContentArea::fit(ContentArea::DesignWidth, 738, 738, 738));

    m_pHintLabel = new QLabel(this);
    m_pHintLabel->setObjectName(QStringLiteral("ChatRoomOne_HintLabel"));
    m_pHintLabel->setFont(roomFont(18));
    m_pHintLabel->setFixedSize(384, 53);
    m_pHintLabel->setAlignment(Qt::AlignCenter);
    m_pHintLabel->setStyleSheet(QStringLiteral("QLabel{width:384px;height:53px;background:rgba(0,0,0,70%);"
                                               "border-radius:7px;color:#ffffff;}"));
    m_pHintLabel->move((m_iDeskWidth - 384) / 2, (m_iDeskHeight - 53) / 2);
    m_pHintLabel->hide();
    m_pHintTimer = new QTimer(this);
    m_pHintTimer->setSingleShot(true);
    m_pHintTimer->setInterval(HintMs);

    m_pCountdownLabelTimer = new QTimer(this);
    m_pCountdownLabelTimer->setSingleShot(true);
    m_pCountdownLabelTimer->setInterval(CountdownNoticeMs);

    // The award sound, beside the program.
    m_pMediaPlayer = new QMediaPlayer(this);
    m_pMediaPlayer->setMedia(QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("rqhhs.mp3"))));
    m_pMediaPlayer->setVolume(50);
    connect(m_pMediaPlayer, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            [this](QMediaPlayer::Error) { qWarning() << "award sound:" << m_pMediaPlayer->errorString(); });

    m_pClassTimer = new QTimer(this);
    m_pClassTimer->setInterval(1000);

    connect(m_pCloseBtn, &QPushButton::clicked, this, &ClassRoomBase::close_btn_clicked);
    connect(m_pMinBtn, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(m_pClassTimer, &QTimer::timeout, this, &ClassRoomBase::timer_out);
    connect(m_pHintTimer, &QTimer::timeout, this, &ClassRoomBase::close_question_hint);
    connect(m_pCountdownLabelTimer, &QTimer::timeout, this, &ClassRoomBase::countdown_finished);
}

ClassRoomBase::~ClassRoomBase()
{
    disconnectServiceSignals();
    // Built without parent; they may lie on a board of this window now, or on nothing.
    delete m_pResponderWidget;
    delete m_pGamePage;
    delete m_pLotteryPage;
    delete m_pAnswerPage;
}

void ClassRoomBase::setContentArea(const ContentArea &area)
{
    m_area = area;
    m_pClockLabel->setFixedSize(area.x(90), area.y(34));
    m_pClockLabel->setStyleSheet(
        QStringLiteral("QLabel{background:rgba(100,196,250,1);border-radius:%1px;color:rgba(255,255,255,1);}")
            .arg(area.y(17)));
    m_pNoticeBar->setFixedSize(area.x(270), area.y(40));
    m_pNoticeBar->setStyleSheet(
        QStringLiteral("QWidget#ChatRoomOne_NoticeBar{background:rgba(100,196,250,80%);border-radius:%1px;}")
            .arg(area.y(20)));
}

void ClassRoomBase::layOutShell()
{
    auto *clockRow = new QHBoxLayout;
    clockRow->setContentsMargins(10, 9, 10, 9);
    clockRow->addWidget(m_pClockLabel);
    clockRow->addSpacing(57);
    clockRow->addWidget(m_pNoticeBar);
    clockRow->addStretch();

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    windowLayout->addWidget(m_pTitleBar);
    windowLayout->addLayout(clockRow);
    windowLayout->addStretch();
}

void ClassRoomBase::moveClockRowTo(QWidget *host)
{
    for (QWidget *w : {static_cast<QWidget *>(m_pClockLabel), m_pNoticeBar}) {
        const bool hidden = w->isHidden();
        w->setParent(host);
        w->setVisible(!hidden);
    }
}

void ClassRoomBase::connectServiceSignals()
{
    disconnectServiceSignals();
    if (!m_bClassActive && m_bResetPending)
        resetClass(true);
    // A new class begins.
    m_bFirstTickDone = false;
    m_bReloginPending = false;
    m_bClassActive = true;
    m_bResetPending = true;

    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    SocketHandler *socket = SocketHandler::instance();
    auto &c = m_serviceConnections;
    // Signals queued before a leave road began may still arrive after it: they find the class
    // over and do nothing.
    const auto whileActive = [this](auto hook) {
        return [this, hook](auto... args) {
            if (m_bClassActive)
                (this->*hook)(args...);
        };
    };
    c << connect(rtc, &AgoraRtcEngineInterface::userJoined, this, whileActive(&ClassRoomBase::user_join));
    c << connect(rtc, &AgoraRtcEngineInterface::userOffline, this, whileActive(&ClassRoomBase::user_offline));
    c << connect(rtc, &AgoraRtcEngineInterface::firstLocalVideoFrame, this,
                 whileActive(&ClassRoomBase::first_Local_video_frame));
    c << connect(rtc, &AgoraRtcEngineInterface::firstRemoteVideoDecoded, this,
                 whileActive(&ClassRoomBase::first_remote_video_decoded));
    c << connect(rtc, &AgoraRtcEngineInterface::firstRemoteVideoFrameDrawn, this,
                 whileActive(&ClassRoomBase::first_remote_video_frame_drawn));
    c << connect(rtc, &AgoraRtcEngineInterface::userMuteVideo, this,
                 whileActive(&ClassRoomBase::user_enable_video));
    c << connect(rtc, &AgoraRtcEngineInterface::audioQuality, this,
                 whileActive(&ClassRoomBase::audio_quality));
    c << connect(rtc, &AgoraRtcEngineInterface::networkQuality, this,
                 whileActive(&ClassRoomBase::network_quality));
    if (m_bListenAudioVolume)
        c << connect(rtc, &AgoraRtcEngineInterface::audioVolume, this,
                     whileActive(&ClassRoomBase::audio_volume));
    c << connect(socket, &SocketHandler::sigReceiveMessage, this,
                 whileActive(&ClassRoomBase::receive_rts_data));
    c << connect(socket, &SocketHandler::sigGetShareContent, this,
                 whileActive(&ClassRoomBase::receive_share_object_data));
    c << connect(socket, &SocketHandler::sigUpdateShareContent, this,
                 whileActive(&ClassRoomBase::update_share_object_data));
    c << connect(socket, &SocketHandler::sigUserJoin, this, whileActive(&ClassRoomBase::member_join));
    c << connect(socket, &SocketHandler::sigUserOffline, this, whileActive(&ClassRoomBase::member_offline));
    c << connect(socket, &SocketHandler::sigRoomMember, this, whileActive(&ClassRoomBase::room_member));
    c << connect(socket, &SocketHandler::sigMultispotLogin, this, whileActive(&ClassRoomBase::other_login));
    c << connect(socket, &SocketHandler::sigRelogin, this, whileActive(&ClassRoomBase::re_login));
    c << connect(socket, &SocketHandler::sigCreatConf, this, [this] {
        if (m_bClassActive && m_bReloginPending) {
            m_bReloginPending = false;
            reloginAccepted();
        }
    });
}

void ClassRoomBase::disconnectServiceSignals()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_serviceConnections))
        disconnect(connection);
    m_serviceConnections.clear();
}

bool ClassRoomBase::initBoardState(int lessonId)
{
    m_iLessonId = lessonId;
    m_iClassId = HttpInterFace::instance()->class_id;
    if (m_pBoardArea)
        m_pBoardArea->showBoardPage();
    resetPen();
    return true;
}

void ClassRoomBase::startClassClock(int serverTime, int startTime)
{
    if (serverTime <= 0) {
        // The time query failed; the clock counts from this machine's time instead of from 1970.
        qWarning() << "class clock: no server time, counting from the local clock";
        serverTime = int(QDateTime::currentSecsSinceEpoch());
    }
    m_iNowTime = serverTime;
    m_iStartTime = startTime;
    showClockFor(serverTime >= startTime);
    m_pClassTimer->start();
}

void ClassRoomBase::timer_out()
{
    m_iNowTime += 1;
    showClockFor(m_iNowTime > m_iStartTime);
    classClockTicked();
    if (!m_bFirstTickDone && m_bClassActive) {
        m_bFirstTickDone = true;
        firstClockTick();
    }
}

void ClassRoomBase::showClockFor(bool started)
{
    if (started) {
        m_iElapsed = m_iNowTime - m_iStartTime;
        m_pClockLabel->setText(ClientConfig::msecToTimeText(qint64(m_iElapsed) * 1000));
    } else {
        m_pClockLabel->setText(tr("00:00:00"));
    }
}

QString ClassRoomBase::clockText() const
{
    return m_pClockLabel->text();
}

void ClassRoomBase::re_login()
{
    m_bReloginPending = true;
    m_pReloginLabel->show();
    qDebug() << "ReLogin.........";
}

void ClassRoomBase::hideReloginLabel()
{
    if (m_pReloginLabel)
        m_pReloginLabel->hide();
}

bool ClassRoomBase::isReloginLabelVisible() const
{
    return !m_pReloginLabel->isHidden();
}

void ClassRoomBase::close_btn_clicked()
{
    // Each press builds a new prompt; an earlier one is replaced rather than left behind.
    MessageWidget *prompt = openLeavePrompt(MessageWidget::CancelSure, tr("Are you sure leave?"));
    connect(prompt, &MessageWidget::sigCancelClicked, this, &ClassRoomBase::cancel_btn_clicked);
    connect(prompt, &MessageWidget::sigSureClicked, this, &ClassRoomBase::sure_btn_clicked);
}

MessageWidget *ClassRoomBase::openLeavePrompt(int type, const QString &content)
{
    closeLeaveDialog();
    m_pLeaveMask = new QWidget(this);
    m_pLeaveMask->setObjectName(QStringLiteral("UserInfoBkg"));
    m_pLeaveMask->setGeometry(0, 0, m_iDeskWidth, m_iDeskHeight);
    m_pLeaveMask->setStyleSheet(QStringLiteral("QWidget#UserInfoBkg{background:rgba(0,0,0,50%);}"));
    m_pLeaveMask->show();

    m_pLeaveDialog = new MessageWidget(type, m_pLeaveMask);
    m_pLeaveDialog->setGeometry((m_iDeskWidth - 358) / 2, (m_iDeskHeight - 159) / 2, 358, 159);
    m_pLeaveDialog->setTitle(tr("Notice"));
    m_pLeaveDialog->setContent(content);
    m_pLeaveDialog->show();
    return m_pLeaveDialog;
}

void ClassRoomBase::cancel_btn_clicked()
{
    closeLeaveDialog();
}

void ClassRoomBase::closeLeaveDialog()
{
    if (m_pLeaveDialog && m_pLeaveMask) {
        m_pLeaveDialog->close();
        m_pLeaveMask->close();
        // The prompt may be the sender of the click being handled: delete it from the event loop.
        m_pLeaveMask->deleteLater();
        m_pLeaveDialog = nullptr;
        m_pLeaveMask = nullptr;
    }
}

void ClassRoomBase::showTeacherEndNotice()
{
    MessageWidget *notice = openLeavePrompt(MessageWidget::Notice, tr("Teacher end class!"));
    connect(notice, &MessageWidget::sigSureClicked, this, &ClassRoomBase::teacher_end_class);
}

void ClassRoomBase::sure_btn_clicked()
{
    if (!m_bClassActive) {
        // A prompt left over from a class that has already ended.
        closeLeaveDialog();
        return;
    }
    runLeaveSequence(true);
}

void ClassRoomBase::closeEvent(QCloseEvent *event)
{
    if (m_bClassActive)
        runLeaveSequence(false);
    else if (m_bResetPending)
        resetClass(false);
    event->accept();
}

void ClassRoomBase::other_login()
{
    emit sigOtherLogin();
    // The lobby may already have closed this window while handling the signal, which ran the
    // leave; then there is nothing left to leave.
    if (m_bClassActive)
        sure_btn_clicked();
}

void ClassRoomBase::runLeaveSequence(bool confirmedLeave)
{
    // First of all: the attendance call below waits in a local event loop, where another road
    // out (a close, a queued message) must find the class already over.
    m_bClassActive = false;
    disconnectServiceSignals();
    recordExitAttendance();
    resetClass(confirmedLeave);
    emit sigEndClass(false, 0);
}

void ClassRoomBase::teacher_end_class()
{
    if (!m_bClassActive) {
        closeLeaveDialog();
        return;
    }
    m_bClassActive = false;
    disconnectServiceSignals();
    // The downloaded courseware belongs to this class only.
    const QString coursewareDir = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                      .filePath(QStringLiteral("PPT"));
    HttpInterFace::removeDir(coursewareDir);
    recordExitAttendance();
    closeLeaveDialog();
    hideResponder();
    if (m_pBoardArea)
        m_pBoardArea->clearPlainBoard();
    resetForTeacherEnd();
    emit sigEndClass(true, ownStarCount());
}

void ClassRoomBase::recordExitAttendance()
{
    HttpInterFace *api = HttpInterFace::instance();
    api->bSaveExitAttendance(m_iClassId, api->mode);
}

void ClassRoomBase::resetClass(bool confirmedLeave)
{
    m_bResetPending = false;
    m_bFirstTickDone = false;
    m_bReloginPending = false;
    m_pClassTimer->stop();
    m_pClockLabel->setText(tr("00:00:00"));
    closeLeaveDialog();
    hideReloginLabel();

    killResponderTimer();
    if (m_pResponderWidget) {
        hideResponder();
        m_pResponderWidget->setAnimationRunning(false);
        // The last race's winner is no one's in the next class.
        m_pResponderWidget->setResultText(QString());
        if (m_pResponderWidget->parentWidget() != m_pOverlayHome)
            m_pResponderWidget->setParent(m_pOverlayHome);
    }
    closeCountdown();
    countdown_finished();
    m_pHintTimer->stop();
    close_question_hint();
    m_pHintLabel->clear();
    clearAwardRow();
    m_pMediaPlayer->stop();
    resetPen();
    if (m_pBoardArea)
        m_pBoardArea->reset();

    if (m_pOptionWidget)
        m_pOptionWidget->stopCountDown();
    discard(m_pOptionWidget);
    if (m_pAnswerHintPage)
        m_pAnswerHintPage->stopCloseTimer();
    discard(m_pAnswerHintPage);
    discard(m_pAnswerMask);
    discard(m_pRankingList);
    discard(m_pRankingMask);
    discard(m_pRestWgt);
    discard(m_pQuestionHelpWidget);
    discard(m_pHelpWidget);
    if (m_pHelpButton)
        m_pHelpButton->setChecked(false);
    putPageAway(m_pGamePage);
    putPageAway(m_pLotteryPage);
    putPageAway(m_pAnswerPage);

    m_strDocId.clear();
    m_iPageNum = 1;
    m_iPageCount = 0;
    m_iStepNum = 0;
    m_iStepCount = 0;
    m_iLotteryType = 0;
    m_strRightAnswer.clear();
    m_listAnswers.clear();
    m_bAnswerSheetClosed = false;
    m_iRankingTheme = 0;
    // The members of this class; the class data's list is the next class's entry's to replace.
    m_members.clear();
    m_seatBook.clear();

    resetRoom(confirmedLeave);
}

void ClassRoomBase::createBoardArea(const QSize &stackSize, const QSize &boardInset, QWidget *host)
{
    m_pBoardArea = std::make_unique<BoardArea>(host ? host : this, stackSize, boardInset);
    connect(m_pBoardArea->board(), &BoardView::sigPressed, this, &ClassRoomBase::pen_pressed);
    connect(m_pBoardArea->bridge(), &Webkit::sigSendData, this, &ClassRoomBase::ppt_data_info);
}

void ClassRoomBase::switchBoardPage(bool courseware)
{
    if (m_pBoardArea)
        m_pBoardArea->switchBoardPage(courseware);
}

void ClassRoomBase::createPenTools(QWidget *panel, const QRect &pen, const QRect &undo, int iconSide,
                                   int popupDx)
{
    m_pPenPanel = panel;
    m_iPenPopupDx = popupDx;
    const auto makeTool = [panel, iconSide](const char *name, const QRect &geometry, const QString &icon) {
        auto *button = new QPushButton(panel);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        button->setFlat(true);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(QIcon(icon));
        button->setIconSize(QSize(iconSide, iconSide));
        return button;
    };
    m_pPenBtn = makeTool("ChatRoomOne_PenBtn", pen, penIcon(BoardPalette::DefaultIndex));
    m_pUndoBtn =
        makeTool("ChatRoomOne_RevocationBtn", undo, QStringLiteral(":/Image/classroom/btn_eraser.png"));
    m_strPenColor = defaultPenColour();
    connect(m_pPenBtn, &QPushButton::clicked, this, &ClassRoomBase::selected_pen);
    connect(m_pUndoBtn, &QPushButton::clicked, this, &ClassRoomBase::undo_line);
}

void ClassRoomBase::selected_pen(bool bClicked)
{
    closePenColorPopup();
    if (!bClicked || !m_pPenBtn || !m_pPenPanel)
        return;
    auto *popup = new QWidget(this);
    popup->setObjectName(QStringLiteral("ChatRoomSixTeen_PenBkg"));
    // The pop-up owns its shadow: an effect goes with the widget it is set on.
    auto *shadow = new QGraphicsDropShadowEffect(popup);
    shadow->setBlurRadius(30);
    shadow->setColor(QColor(0, 0, 0, 130));
    shadow->setOffset(0, 0);
    popup->setGraphicsEffect(shadow);
    auto *layout = new QHBoxLayout(popup);
    layout->setContentsMargins(10, 0, 10, 5);
    for (int i = 0; i < PenColourCount; ++i) {
        auto *button = new QPushButton(popup);
        button->setObjectName(QStringLiteral("ChatRoomOne_Pen_%1").arg(i));
        button->setFixedSize(20, 20);
        button->setFlat(true);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, i] { select_pen_color(i); });
    }
    const QPoint panel = m_pPenPanel->mapTo(this, QPoint(0, 0));
    popup->setGeometry(panel.x() + m_iPenPopupDx, panel.y() + m_pPenBtn->y() - 42, 178, 42);
    popup->show();
    popup->raise();
    m_pPenColorPopup = popup;
}

void ClassRoomBase::select_pen_color(int index)
{
    if (index < 0 || index >= PenColourCount)
        return;
    const QString colour = BoardPalette::names().at(index);
    if (m_pBoardArea)
        m_pBoardArea->setPen(colour, index);
    m_strPenColor = colour;
    if (m_pPenBtn) {
        if (m_bPenIconFollowsColour)
            m_pPenBtn->setIcon(QIcon(penIcon(index)));
        m_pPenBtn->setChecked(false);
    }
    closePenColorPopup();
}

void ClassRoomBase::pen_pressed()
{
    if (!m_pPenColorPopup || !m_pPenColorPopup->isVisible())
        return;
    closePenColorPopup();
    if (m_pPenBtn)
        m_pPenBtn->setChecked(false);
}

void ClassRoomBase::closePenColorPopup()
{
    // Built anew at every opening, so each closed one goes.
    discard(m_pPenColorPopup);
}

void ClassRoomBase::undo_line()
{
    const QString ownId = QString::number(HttpInterFace::instance()->user_id);
    if (m_pBoardArea) {
        if (BoardView *board = m_pBoardArea->currentBoard())
            board->undoLastStroke(ownId);
    }
    // Sent also when no board took the undo: the others' copies of the stroke go all the same.
    QJsonObject message;
    message.insert(QStringLiteral("domain"), QStringLiteral("draw"));
    message.insert(QStringLiteral("command"), QStringLiteral("undo"));
    message.insert(QStringLiteral("domain_id"), 4);
    message.insert(QStringLiteral("user_id"), HttpInterFace::instance()->user_id);
    message.insert(QStringLiteral("content"), QString());
    SocketHandler::instance()->sendRoomMessage(
        QString(), QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)), QString());
}

void ClassRoomBase::setPenEnabled(bool enabled)
{
    setOwnPenBadgeVisible(enabled);
    if (m_pBoardArea)
        m_pBoardArea->setDrawEnabled(enabled);
    if (m_pPenBtn)
        m_pPenBtn->setEnabled(enabled);
    if (m_pUndoBtn)
        m_pUndoBtn->setEnabled(enabled);
}

void ClassRoomBase::resetPen()
{
    closePenColorPopup();
    m_strPenColor = defaultPenColour();
    if (m_pBoardArea) {
        m_pBoardArea->setPen(m_strPenColor, BoardPalette::DefaultIndex);
        m_pBoardArea->setDrawEnabled(false);
    }
    if (m_pPenBtn) {
        m_pPenBtn->setChecked(false);
        m_pPenBtn->setEnabled(false);
        m_pPenBtn->setIcon(QIcon(penIcon(BoardPalette::DefaultIndex)));
    }
    if (m_pUndoBtn) {
        m_pUndoBtn->setChecked(false);
        m_pUndoBtn->setEnabled(false);
    }
}

void ClassRoomBase::putPageAway(WebViewWidget *page)
{
    if (!page)
        return;
    page->hide();
    if (page->parentWidget() != m_pOverlayHome)
        page->setParent(m_pOverlayHome);
    // A page that still runs (a game with its sounds) stops with the class.
    if (page->view() && !page->view()->url().isEmpty() &&
        page->view()->url() != QUrl(QStringLiteral("about:blank")))
        page->loadUrl(QStringLiteral("about:blank"));
}

QPushButton *ClassRoomBase::createHelpButton(const QRect &geometry)
{
    m_pHelpButton = new QPushButton(this);
    m_pHelpButton->setObjectName(QStringLiteral("ChatRoomSizTeen_ControlOtherAudio"));
    m_pHelpButton->setFlat(true);
    m_pHelpButton->setFocusPolicy(Qt::NoFocus);
    m_pHelpButton->setCheckable(true);
    m_pHelpButton->setGeometry(geometry);
    connect(m_pHelpButton, &QPushButton::clicked, this, &ClassRoomBase::toggleHelpPanel);
    return m_pHelpButton;
}

void ClassRoomBase::toggleHelpPanel(bool checked)
{
    if (!m_pHelpButton)
        return;
    if (!checked) {
        discard(m_pQuestionHelpWidget);
        return;
    }
    // The list comes over a blocking request, in which the class may end: then no panel.
    HttpInterFace::instance()->bGetQuestionList();
    if (!isClassActive() || !m_pHelpButton->isChecked()) {
        m_pHelpButton->setChecked(false);
        return;
    }
    discard(m_pQuestionHelpWidget);
    m_pQuestionHelpWidget = new QuestionHelpWidget(this);
    // The reports name the class they come from.
    m_pQuestionHelpWidget->setClassId(classId());
    m_pQuestionHelpWidget->move(m_pHelpButton->x() - 135, int(m_pHelpButton->y() + 40 * m_area.scaleY));
    const OthersSwitch texts = othersSwitchTexts();
    if (othersSwitchedOff())
        m_pQuestionHelpWidget->setSwitchButton(texts.openLabel, true);
    else
        m_pQuestionHelpWidget->setSwitchButton(texts.closeLabel, false);
    m_pQuestionHelpWidget->show();
    m_pQuestionHelpWidget->raise();
    connect(m_pQuestionHelpWidget, &QuestionHelpWidget::sigReturn, this, &ClassRoomBase::close_help_widget);
}

void ClassRoomBase::close_help_widget(int iControl)
{
    const OthersSwitch texts = othersSwitchTexts();
    QString hint;
    switch (iControl) {
    case 1:
    case 2: {
        const bool off = iControl == 1;
        switchOthers(off);
        if (m_pQuestionHelpWidget)
            m_pQuestionHelpWidget->setSwitchButton(off ? texts.openLabel : texts.closeLabel, off);
        hint = off ? texts.closedHint : texts.openedHint;
        break;
    }
    case 3:
        close_help_content();
        m_pHelpWidget = new HelpWidget(this);
        m_pHelpWidget->move(0, 30);
        m_pHelpWidget->loadPicture();
        if (m_pHelpWidget) {
            m_pHelpWidget->show();
            m_pHelpWidget->raise();
            connect(m_pHelpWidget, &HelpWidget::sigClosed, this, &ClassRoomBase::close_help_content);
        }
        break;
    default:
        hint = tr("question alread");
        break;
    }
    if (iControl != 3)
        showHint(hint);
    // The panel emitted this: it goes from the event loop.
    discard(m_pQuestionHelpWidget);
    if (m_pHelpButton)
        m_pHelpButton->setChecked(false);
}

void ClassRoomBase::close_help_content()
{
    discard(m_pHelpWidget);
}

ClassRoomBase::OthersSwitch ClassRoomBase::othersSwitchTexts() const
{
    return {};
}

bool ClassRoomBase::othersSwitchedOff() const
{
    return false;
}

void ClassRoomBase::switchOthers(bool) {}

void ClassRoomBase::clearAwardRow()
{
    for (QLabel *label : qAsConst(m_listAwardLabels)) {
        m_pNoticeLayout->removeWidget(label);
        delete label;
    }
    m_listAwardLabels.clear();
}

void ClassRoomBase::showHint(const QString &text)
{
    m_pHintLabel->setText(text);
    m_pHintLabel->show();
    m_pHintLabel->raise();
    m_pHintTimer->start();
}

void ClassRoomBase::close_question_hint()
{
    m_pHintLabel->hide();
}

void ClassRoomBase::animation_finished()
{
    m_pMediaPlayer->stop();
}

void ClassRoomBase::createResponder(const QSize &size, bool squareCorners)
{
    delete m_pResponderWidget;
    m_pResponderWidget = new ResponderWidget(size.width(), size.height(), m_pOverlayHome);
    m_pResponderWidget->setFixedSize(size);
    m_pResponderWidget->setSquareCorners(squareCorners);
    m_pResponderWidget->hide();
    connect(m_pResponderWidget, &ResponderWidget::sigResponder, this, &ClassRoomBase::student_answer);
}

void ClassRoomBase::hideResponder()
{
    if (!m_pResponderWidget)
        return;
    m_pResponderWidget->hide();
    m_pResponderWidget->setWaitVisible(false);
    m_pResponderWidget->setActionVisible(false);
    m_pResponderWidget->setEndVisible(false);
    m_pResponderWidget->setResultVisible(false);
}

void ClassRoomBase::startResponderTimer(int msec)
{
    killResponderTimer();
    m_iResponderTimerId = startTimer(msec);
}

void ClassRoomBase::killResponderTimer()
{
    if (m_iResponderTimerId != 0)
        killTimer(m_iResponderTimerId);
    m_iResponderTimerId = 0;
}

void ClassRoomBase::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_iResponderTimerId || m_iResponderTimerId == 0) {
        QWidget::timerEvent(event);
        return;
    }
    killResponderTimer();
    hideResponder();
}

void ClassRoomBase::createPages(const QSize &size)
{
    for (QPointer<WebViewWidget> *page : {&m_pGamePage, &m_pLotteryPage, &m_pAnswerPage}) {
        delete *page;
        *page = new WebViewWidget(size.width(), size.height(), m_pOverlayHome);
        (*page)->setFixedSize(size);
        (*page)->hide();
    }
    connect(m_pGamePage, &WebViewWidget::sigWebData, this, &ClassRoomBase::game_data_info);
    connect(m_pGamePage, &WebViewWidget::sigLoadFinished, this, &ClassRoomBase::game_load_finished);
    connect(m_pLotteryPage, &WebViewWidget::sigLoadFinished, this, &ClassRoomBase::lottery_url_load_finish);
    connect(m_pLotteryPage, &WebViewWidget::sigWebData, this, &ClassRoomBase::lottery_data_info);
    connect(m_pAnswerPage, &WebViewWidget::sigLoadFinished, this, &ClassRoomBase::answer_url_load_finish);
    connect(m_pAnswerPage, &WebViewWidget::sigWebData, this, &ClassRoomBase::answer_info_data);
}

void ClassRoomBase::closeCountdown()
{
    if (m_pTinyTimerWidget)
        m_pTinyTimerWidget->stopTimer();
    discard(m_pTinyTimerWidget);
}

void ClassRoomBase::tiny_timer_out()
{
    if (!m_bCountdownStaysAtZero)
        closeCountdown();
    countdown_finished();
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("ChatRoomOne_CountdownLabel"));
    label->setGeometry((m_iDeskWidth - 192) / 2, (m_iDeskHeight - 72) / 2, 192, 72);
    label->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(0,0,0,50%);border-radius:10px;border:none;font-size:24px;"
        "font-family:MicrosoftYaHei;font-weight:400;color:rgba(255,255,255,1);line-height:48px;}"));
    label->setText(tr("Countdown is finished"));
    label->setAlignment(Qt::AlignCenter);
    label->show();
    label->raise();
    m_pCountdownLabel = label;
    m_pCountdownLabelTimer->start();
}

void ClassRoomBase::countdown_finished()
{
    m_pCountdownLabelTimer->stop();
    discard(m_pCountdownLabel);
}

void ClassRoomBase::openOutTestWindow(int dpi)
{
    if (m_pOutTestWidget)
        return;
    const HttpInterFace *data = HttpInterFace::instance();
    m_pOutTestWidget = new OutTestWidget(dpi, nullptr);
    m_pOutTestWidget->open(data->paper_id_out_lesson, data->class_id);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 738);
    m_pOutTestWidget->setGeometry(0, 0, desk.width(), desk.height());
    m_pOutTestWidget->show();
}

void ClassRoomBase::closeOutTestWindow()
{
    OutTestWidget *window = m_pOutTestWidget;
    m_pOutTestWidget = nullptr;
    if (!window)
        return;
    window->closePage();
    window->close();
    window->deleteLater();
}

void ClassRoomBase::selectSavedCamera()
{
    const QVariantMap devices = AgoraRtcEngineInterface::instance()->videoDevices();
    const QStringList guids = devices.value(QStringLiteral("guid")).toStringList();
    const QString stored =
        ClientConfig::instance()->readSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex"));
    if (stored.isEmpty())
        return;
    // A text that is no number counts as 0.
    const int index = stored.toInt();
    if (index >= 0 && index < guids.size())
        AgoraRtcEngineInterface::instance()->setVideoDevice(guids.at(index));
}

void ClassRoomBase::mousePressEvent(QMouseEvent *event)
{
    if (event->pos().y() > 0 && event->pos().y() < 30) {
        m_bDragging = true;
        m_dragOffset = event->globalPos() - pos();
    }
    QWidget::mousePressEvent(event);
}

void ClassRoomBase::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDragging && event->buttons() != Qt::NoButton) {
        const QPoint target = event->globalPos() - m_dragOffset;
        if (target.manhattanLength() > QApplication::startDragDistance()) {
            move(target);
            m_dragOffset = event->globalPos() - pos();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void ClassRoomBase::mouseReleaseEvent(QMouseEvent *event)
{
    m_bDragging = false;
    QWidget::mouseReleaseEvent(event);
}

// The rooms' contents are built on these; the shells have none yet.
void ClassRoomBase::teacherEndedClass()
{
    // The class is over on the server: leave the room now, the student only acknowledges.
    SocketHandler *socket = SocketHandler::instance();
    socket->sendLeaveRoom();
    socket->closeConnection();
    disconnectServiceSignals();
    showTeacherEndNotice();
}
void ClassRoomBase::first_Local_video_frame(int, int, int)
{
    if (!m_pOwnVideo)
        return;
    m_pOwnVideo->setVideoVisible(true);
    m_pOwnVideo->setVideoBlanked(false);
}

void ClassRoomBase::first_remote_video_decoded(uint, int, int, int) {}

void ClassRoomBase::first_remote_video_frame_drawn(uint uid, int, int, int)
{
    qDebug() << "uid:" << uid;
    if (RoomIds::matches(uid, HttpInterFace::instance()->teacher.id)) {
        if (m_pTeacherVideo)
            m_pTeacherVideo->setVideoVisible(true);
        return;
    }
    remoteVideoShown(uid);
}

void ClassRoomBase::remoteVideoShown(uid_t) {}
void ClassRoomBase::user_enable_video(uint, bool) {}
void ClassRoomBase::audio_quality(uint, int, ushort, ushort) {}
void ClassRoomBase::network_quality(uint, int, int) {}
void ClassRoomBase::audio_volume(uint, int) {}
void ClassRoomBase::resetRoom(bool) {}
void ClassRoomBase::reloginAccepted() {}
void ClassRoomBase::classClockTicked() {}

void ClassRoomBase::resetForTeacherEnd()
{
    if (m_pTeacherVideo)
        m_pTeacherVideo->setVideoVisible(false);
}

int ClassRoomBase::ownStarCount() const
{
    return m_pOwnVideo ? m_pOwnVideo->starCount() : 0;
}

QWidget *ClassRoomBase::localVideoView() const
{
    return m_pOwnVideo ? m_pOwnVideo->imageVideo() : nullptr;
}

void ClassRoomBase::setOwnPenBadgeVisible(bool visible)
{
    if (m_pOwnVideo)
        m_pOwnVideo->setPenBadgeVisible(visible);
}

void ClassRoomBase::setOwnAudioOpen(bool open)
{
    if (m_pOwnVideo)
        m_pOwnVideo->setVoiceBadgeVisible(open);
    AgoraRtcEngineInterface::instance()->muteLocalAudio(!open);
}

void ClassRoomBase::setOwnVideoOn(bool on)
{
    if (m_pOwnVideo)
        m_pOwnVideo->setVideoVisible(on);
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->enableLocalVideo(on);
    rtc->muteLocalVideo(!on);
}

void ClassRoomBase::restoreOwnMedia(bool microphoneMuted)
{
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    rtc->muteLocalAudio(microphoneMuted);
    rtc->muteLocalVideo(false);
}

// --- room messages ----------------------------------------------------------------------------

namespace {

constexpr int ResponderShowMs = 2000;

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Lays an overlay over the board shown (on top of what lies there). False when the room has no
// board: the overlay then stays where it is.
bool layOver(QWidget *overlay, BoardView *board)
{
    if (!overlay || !board)
        return false;
    if (overlay->parentWidget() != board)
        overlay->setParent(board);
    overlay->raise();
    return true;
}

} // namespace

void ClassRoomBase::receive_rts_data(const QString &strUid, const QString &strData)
{
    if (BoardView *board = currentBoard())
        board->applyDrawCommand(strUid, strData);
    const std::optional<RoomMessage> message = RoomMessage::parse(strData);
    if (!message)
        return;
    if (!m_pDispatch)
        m_pDispatch = std::make_unique<RoomDispatch>(dispatchTable());
    m_pDispatch->dispatch(*message);
}

RoomDispatch ClassRoomBase::dispatchTable()
{
    RoomDispatch table;
    table.add(classRow());
    return table;
}

RoomDispatch::Domain ClassRoomBase::classRow()
{
    return RoomDispatch::domain(QStringLiteral("class"),
                                [this](const RoomMessage &) { teacherEndedClass(); });
}

RoomDispatch::Domain ClassRoomBase::responderRow()
{
    return RoomDispatch::commands(
        QStringLiteral("responder"),
        {{QStringLiteral("start"), [this](const RoomMessage &m) { responderStart(m); }},
         {QStringLiteral("result"), [this](const RoomMessage &m) { responderResult(m); },
          RoomDispatch::NeedsContent},
         {QStringLiteral("end"), [this](const RoomMessage &m) { responderEnd(m); }}});
}

RoomDispatch::Domain ClassRoomBase::timerRow()
{
    return RoomDispatch::commands(
        QStringLiteral("timer"), {{QStringLiteral("open"), [this](const RoomMessage &m) { timerOpen(m); }}},
        RoomDispatch::NeedsCommand, [this](const RoomMessage &) { closeCountdown(); });
}

RoomDispatch::Domain ClassRoomBase::lotteryRow()
{
    return RoomDispatch::commands(
        QStringLiteral("lottery"),
        {{QStringLiteral("open"), [this](const RoomMessage &m) { lotteryOpen(m); }},
         {QStringLiteral("start"), [this](const RoomMessage &m) { lotteryStart(m); },
          RoomDispatch::NeedsContent},
         {QStringLiteral("close"), [this](const RoomMessage &m) { lotteryClose(m); }}});
}

RoomDispatch::Domain ClassRoomBase::gameRow()
{
    return RoomDispatch::commands(
        QStringLiteral("game"),
        {{QStringLiteral("open"), [this](const RoomMessage &m) { gameOpen(m); }, RoomDispatch::NeedsContent},
         {QStringLiteral("start"), [this](const RoomMessage &m) { gameStart(m); }},
         {QStringLiteral("close"), [this](const RoomMessage &m) { gameClose(m); }},
         // The students' own results, relayed to everybody.
         {QStringLiteral("submit"), RoomDispatch::Handler()}});
}

RoomDispatch::Domain ClassRoomBase::rewardStatisticsRow()
{
    return RoomDispatch::commands(
        QStringLiteral("reward_statistics"),
        {{QStringLiteral("open"), [this](const RoomMessage &m) { rankingOpen(m); }},
         {QStringLiteral("close"), [this](const RoomMessage &) { closeRankingList(); }}});
}

RoomDispatch::Domain ClassRoomBase::drawRemoveRow()
{
    return RoomDispatch::domain(QStringLiteral("drawremove"),
                                [this](const RoomMessage &m) { drawRemove(m); });
}

RoomDispatch::Domain ClassRoomBase::videoRow()
{
    return RoomDispatch::domain(
        QStringLiteral("video"), [this](const RoomMessage &m) { onVideo(m); }, RoomDispatch::NeedsContent);
}

RoomDispatch::Domain ClassRoomBase::audioRow()
{
    return RoomDispatch::domain(
        QStringLiteral("audio"), [this](const RoomMessage &m) { onAudio(m); }, RoomDispatch::NeedsContent);
}

RoomDispatch::Domain ClassRoomBase::awardRow()
{
    return RoomDispatch::commands(
        QStringLiteral("award"),
        {{QStringLiteral("six"), [this](const RoomMessage &m) { onAward(m); }, RoomDispatch::NeedsContent}});
}

RoomDispatch::Domain ClassRoomBase::penRow()
{
    return RoomDispatch::domain(
        QStringLiteral("pen"), [this](const RoomMessage &m) { onPen(m); }, RoomDispatch::NeedsContent);
}

RoomDispatch::Domain ClassRoomBase::videoMoveRow()
{
    // A drag's start and end move nothing; every other command, or none, moves.
    return RoomDispatch::commands(QStringLiteral("video_move"),
                                  {{QStringLiteral("start"), RoomDispatch::Handler()},
                                   {QStringLiteral("end"), RoomDispatch::Handler()}},
                                  RoomDispatch::NeedsContent,
                                  [this](const RoomMessage &m) { onVideoMove(m); });
}

RoomDispatch::Domain ClassRoomBase::clickerRow()
{
    return RoomDispatch::commands(
        QStringLiteral("i-clicker"),
        {{QStringLiteral("open"), [this](const RoomMessage &m) { clickerOpen(m); }},
         {QStringLiteral("submit"), [this](const RoomMessage &m) { clickerSubmit(m); },
          RoomDispatch::NeedsContent},
         {QStringLiteral("end"), [this](const RoomMessage &) { clickerEnd(); }},
         {QStringLiteral("close"), [this](const RoomMessage &) { clickerClose(); }}},
        RoomDispatch::NeedsCommand);
}

void ClassRoomBase::onVideo(const RoomMessage &message)
{
    const bool open = message.isOpen();
    const QString mode = message.textValue(QStringLiteral("mode"));
    if (mode == QLatin1String("all")) {
        setClassVideo(open);
    } else if (mode == QLatin1String("single")) {
        const qint64 uid = message.idValue(QStringLiteral("uid"));
        if (RoomIds::isOwn(uid))
            setOwnVideoOn(open);
        else
            setStudentVideo(RoomIds::toUid(uid), open);
    }
}

void ClassRoomBase::onAudio(const RoomMessage &message)
{
    const bool open = message.isOpen();
    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    const QString mode = message.textValue(QStringLiteral("mode"));
    if (mode == QLatin1String("all")) {
        setClassAudio(open);
        for (const RoomUser &user : qAsConst(HttpInterFace::instance()->enterRoomUsers))
            rtc->muteRemoteAudio(RoomIds::toUid(user.id), !open);
        return;
    }
    // Any other mode switches nobody's microphone.
    if (mode != QLatin1String("single"))
        return;
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    if (RoomIds::isOwn(uid)) {
        setOwnMicrophone(open);
    } else {
        rtc->muteRemoteAudio(RoomIds::toUid(uid), !open);
        setStudentAudio(RoomIds::toUid(uid), open);
    }
}

void ClassRoomBase::onAward(const RoomMessage &message)
{
    const std::optional<int> kind = message.awardKind();
    if (!kind)
        return;
    const bool sound = message.textValue(QStringLiteral("mode")) == QLatin1String("all")
                           ? playClassAward(*kind)
                           : playStudentAward(message.idValue(QStringLiteral("uid")), *kind);
    if (sound)
        m_pMediaPlayer->play();
}

void ClassRoomBase::onPen(const RoomMessage &message)
{
    const bool open = message.isOpen();
    const QString mode = message.textValue(QStringLiteral("mode"));
    if (mode == QLatin1String("all")) {
        setPenEnabled(open);
        studentPenChanged();
    } else if (mode == QLatin1String("single")) {
        if (RoomIds::isOwn(message.idValue(QStringLiteral("uid"))))
            setOwnDrawing(open);
        else
            studentPenChanged();
    }
}

void ClassRoomBase::onVideoMove(const RoomMessage &message)
{
    const QSize area = boardAreaSize();
    const std::optional<QPoint> point = message.boardPoint(area.width(), area.height());
    if (!point)
        return;
    const qint64 uid = message.idValue(QStringLiteral("uid"));
    if (RoomIds::isOwn(uid) && m_pOwnVideo)
        m_pOwnVideo->move(*point);
    else if (!RoomIds::isOwn(uid))
        moveStudentTile(uid, *point);
}

void ClassRoomBase::setClassVideo(bool open)
{
    setOwnVideoOn(open);
}

void ClassRoomBase::setStudentVideo(uid_t, bool) {}

void ClassRoomBase::setClassAudio(bool open)
{
    setOwnAudioOpen(open);
}

void ClassRoomBase::setOwnMicrophone(bool open)
{
    setOwnAudioOpen(open);
}

void ClassRoomBase::setStudentAudio(uid_t, bool) {}

bool ClassRoomBase::playClassAward(int kind)
{
    if (m_pOwnVideo)
        m_pOwnVideo->playAward(kind);
    return true;
}

bool ClassRoomBase::playStudentAward(qint64 uid, int kind)
{
    if (RoomIds::isOwn(uid) && m_pOwnVideo)
        m_pOwnVideo->playAward(kind);
    return true;
}

void ClassRoomBase::setOwnDrawing(bool open)
{
    setPenEnabled(open);
}

void ClassRoomBase::studentPenChanged() {}

QSize ClassRoomBase::boardAreaSize() const
{
    const QWidget *page = shownPage();
    return page ? page->size() : QSize();
}

void ClassRoomBase::moveStudentTile(qint64, const QPoint &) {}

QSize ClassRoomBase::gamePageSize() const
{
    const BoardView *board = currentBoard();
    return board ? board->size() : QSize();
}

ClassRoomBase::AnswerRules ClassRoomBase::answerRules() const
{
    return {};
}

bool ClassRoomBase::sendsUnreadableGameResult() const
{
    return false;
}

void ClassRoomBase::openOptionWidget(int, const QString &) {}

void ClassRoomBase::clickerOpen(const RoomMessage &message)
{
    m_listAnswers.clear();
    closeAnswerResult();
    closeOptionWidget();
    if (m_pAnswerPage)
        m_pAnswerPage->hide();
    if (!message.hasContent)
        return;
    m_bAnswerSheetClosed = false;
    openOptionWidget(message.intValue(QStringLiteral("optioncount")),
                     message.textValue(QStringLiteral("rightanswer")));
}

void ClassRoomBase::clickerSubmit(const RoomMessage &message)
{
    const AnswerRecord answer = AnswerRecord::fromContent(message.content);
    if (!answerRules().rightAnswersOnly || answer.userAnswer == m_strRightAnswer)
        m_listAnswers.append(answer);
    feedAnswerPage();
}

void ClassRoomBase::clickerEnd()
{
    if (m_pOptionWidget)
        m_pOptionWidget->stopCountDown();
    closeOptionWidget();
    closeAnswerSheet(m_pAnswerHintPage ? m_pAnswerHintPage->resultData() : QString());
}

void ClassRoomBase::clickerClose()
{
    m_listAnswers.clear();
    emptyPage(m_pAnswerPage);
    closeAnswerResult();
    closeOptionWidget();
}

void ClassRoomBase::close_option_widget(bool bRight, QString strRightAnswer, QString strData)
{
    qDebug().noquote() << "close_option_widget:" << bRight << RoomMessage::logged(strRightAnswer)
                       << RoomMessage::logged(strData);
    answerCardResult(bRight);
    closeOptionWidget();
    // One result pop-up at a time.
    if (m_pAnswerHintPage)
        return;
    if (AnswerHintPage *hint = openAnswerResult(bRight, strRightAnswer, strData))
        connect(hint, &AnswerHintPage::sigClose, this, &ClassRoomBase::close_answer_sheet);
}

void ClassRoomBase::closeAnswerSheet(const QString &strData)
{
    const AnswerRules rules = answerRules();
    if (rules.closeOnce) {
        if (m_bAnswerSheetClosed)
            return;
        m_bAnswerSheetClosed = true;
    }
    closeAnswerResult();
    if (const std::optional<AnswerRecord> own = AnswerRecord::fromSubmitMessage(strData)) {
        if (!rules.rightAnswersOnly || own->userAnswer == m_strRightAnswer)
            m_listAnswers.append(*own);
    }
    showAnswerStatistics();
}

BoardView *ClassRoomBase::currentBoard() const
{
    return m_pBoardArea ? m_pBoardArea->currentBoard() : nullptr;
}

QWidget *ClassRoomBase::shownPage() const
{
    return m_pBoardArea ? m_pBoardArea->shownPage() : nullptr;
}

void ClassRoomBase::responderStart(const RoomMessage &)
{
    if (ResponderWidget *race = m_pResponderWidget) {
        race->hide();
        if (layOver(race, currentBoard())) {
            race->show();
            race->setWaitVisible(false);
            race->setActionVisible(true);
            race->setEndVisible(false);
            race->setResultVisible(false);
            race->setAnimationRunning(true);
        }
    }
    // The race is open until the teacher's result or end.
    killResponderTimer();
}

void ClassRoomBase::responderResult(const RoomMessage &message)
{
    const QString winner = responderWinnerName(message.idValue(QStringLiteral("uid")));
    if (ResponderWidget *race = m_pResponderWidget; layOver(race, currentBoard())) {
        race->show();
        race->setWaitVisible(false);
        race->setActionVisible(false);
        race->setEndVisible(false);
        race->setResultVisible(true);
        race->setResultText(winner);
    }
    startResponderTimer(ResponderShowMs);
}

void ClassRoomBase::responderEnd(const RoomMessage &)
{
    ResponderWidget *race = m_pResponderWidget;
    if (!race)
        return;
    race->hide();
    race->setWaitVisible(false);
    race->setActionVisible(false);
    race->setEndVisible(true);
    race->setResultVisible(false);
    startResponderTimer(ResponderShowMs);
}

QString ClassRoomBase::responderWinnerName(qint64 uid) const
{
    const HttpInterFace *data = HttpInterFace::instance();
    QString name;
    for (const RoomUser &member : data->users) {
        if (RoomIds::matches(RoomIds::toUid(member.id), uid))
            name = member.user_name;
    }
    if (RoomIds::isOwn(uid))
        name = data->name;
    return name;
}

void ClassRoomBase::student_answer()
{
    hideResponder();
    const QJsonObject message{
        {QStringLiteral("domain"), QStringLiteral("responder")},
        {QStringLiteral("command"), QStringLiteral("answer")},
        {QStringLiteral("domain_id"), 22},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("uid"), HttpInterFace::instance()->swid}}}};
    SocketHandler::instance()->sendRoomMessage(QString(), compactJson(message), QString());
}

void ClassRoomBase::timerOpen(const RoomMessage &message)
{
    closeCountdown();
    countdown_finished();
    if (!message.hasContent)
        return;
    const int seconds = message.intValue(QStringLiteral("timer_data"));
    auto *card = new TinyTimerWidget(countdownHost());
    card->move(countdownPosition());
    card->show();
    card->raise();
    connect(card, &TinyTimerWidget::sigTimerOut, this, &ClassRoomBase::tiny_timer_out);
    m_pTinyTimerWidget = card;
    card->setTime(seconds);
}

QPoint ClassRoomBase::countdownPosition() const
{
    const QRect bar = m_pNoticeBar->geometry();
    return QPoint(bar.x() + bar.width() + 15, bar.y() - 10);
}

QWidget *ClassRoomBase::countdownHost() const
{
    return const_cast<ClassRoomBase *>(this);
}

void ClassRoomBase::lotteryOpen(const RoomMessage &message)
{
    WebViewWidget *page = m_pLotteryPage;
    if (!page)
        return;
    if (!page->isHidden())
        page->hide();
    layOver(page, currentBoard());
    if (message.hasContent)
        m_iLotteryType = message.lotteryType();
    // Shown once loaded (lottery_url_load_finish).
    page->loadUrl(RoomPageData::pageUrl(RoomPageData::LotteryPage));
}

void ClassRoomBase::lotteryStart(const RoomMessage &message)
{
    if (m_pLotteryPage)
        m_pLotteryPage->runJavaScript(LobbyPageCalls::studentAutoPlay(compactJson(message.lotteryDraw())));
}

void ClassRoomBase::lotteryClose(const RoomMessage &)
{
    WebViewWidget *page = m_pLotteryPage;
    if (!page || page->isHidden())
        return;
    // The blank page's load is no lottery to show (lottery_url_load_finish looks at the page).
    page->loadUrl(QStringLiteral("about:blank"));
    page->hide();
}

void ClassRoomBase::lottery_url_load_finish(bool)
{
    WebViewWidget *page = m_pLotteryPage;
    // An emptied view (a close, the end of a class), or a page on no board, shows nothing. What the
    // view holds decides, not which load this is: a lottery opened again right after a close may
    // finish loading before or after the blank page.
    if (!page || !showsWebAppPage(page) || !page->parentWidget())
        return;
    const QString data = compactJson(lotteryInfo());
    qDebug().noquote() << "Data:" << RoomMessage::logged(data);
    page->runJavaScript(LobbyPageCalls::getLotteryInfo(data));
    page->show();
    page->raise();
}

QJsonObject ClassRoomBase::lotteryInfo() const
{
    return RoomPageData::lotteryInfo(HttpInterFace::instance()->enterRoomUsers, m_iLotteryType);
}

void ClassRoomBase::lottery_data_info(const QString &) {}

void ClassRoomBase::gameOpen(const RoomMessage &message)
{
    if (m_pGamePage)
        m_pGamePage->runJavaScript(
            LobbyPageCalls::getResponse(compactJson(message.objectValue(QStringLiteral("game_data")))));
}

void ClassRoomBase::gameStart(const RoomMessage &)
{
    WebViewWidget *page = m_pGamePage;
    BoardView *board = currentBoard();
    if (!page || !board)
        return;
    page->hide();
    layOver(page, board);
    page->setFixedSize(gamePageSize());
    page->move(0, 0);
    page->loadUrl(RoomPageData::pageUrl(RoomPageData::GamePage));
    page->show();
}

void ClassRoomBase::gameClose(const RoomMessage &)
{
    emptyPage(m_pGamePage);
}

void ClassRoomBase::game_data_info(const QString &strData)
{
    qDebug().noquote() << "game_data_info:" << RoomMessage::logged(strData);
    const HttpInterFace *data = HttpInterFace::instance();
    const std::optional<QString> message =
        RoomPageData::gameResultMessage(strData, data->user_id, data->name, sendsUnreadableGameResult());
    if (!message)
        return;
    qDebug().noquote() << "game result:" << RoomMessage::logged(*message);
    SocketHandler::instance()->sendRoomMessage(QString(), *message, QString());
}

void ClassRoomBase::game_load_finished(bool) {}

void ClassRoomBase::rankingOpen(const RoomMessage &message)
{
    m_iRankingTheme = message.intValue(QStringLiteral("iCurrentIndex"));
    closeRankingList();
    const QList<RankingRow> rows = rankingRows();
    qDebug().noquote() << "ranking of" << HttpInterFace::instance()->name << ":" << rows.size() << "lines";
    QRect area;
    QWidget *host = tableHost(&area);
    if (!host)
        return;
    auto *mask = new QWidget(host);
    mask->setGeometry(area);
    mask->setFixedSize(area.size());
    mask->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,50%);}"));
    mask->show();
    mask->raise();
    auto *list = new GeneralListWidget(m_iRankingTheme, rows, mask);
    // Centred on the whiteboard page when it holds the list, else in the dim layer.
    const QSize frame = m_pBoardArea && host == m_pBoardArea->board() ? host->size() : area.size();
    list->setGeometry((frame.width() - StatisticPanel::Width) / 2,
                      (frame.height() - StatisticPanel::Height) / 2, StatisticPanel::Width,
                      StatisticPanel::Height);
    list->show();
    connect(list, &GeneralListWidget::sigReturn, this, &ClassRoomBase::closeRankingList);
    m_pRankingMask = mask;
    m_pRankingList = list;
}

QWidget *ClassRoomBase::tableHost(QRect *area) const
{
    BoardView *board = currentBoard();
    if (board)
        *area = QRect(QPoint(0, 0), boardAreaSize());
    return board;
}

QList<RankingRow> ClassRoomBase::rankingRows() const
{
    return {};
}

void ClassRoomBase::closeRankingList()
{
    discard(m_pRankingList);
    discard(m_pRankingMask);
}

void ClassRoomBase::drawRemove(const RoomMessage &message)
{
    BoardView *board = currentBoard();
    if (!board)
        return;
    if (const std::optional<QPointF> point = message.drawRemovePoint())
        board->removeItemAt(QString::number(HttpInterFace::instance()->user_id), *point);
}

// --- pages ------------------------------------------------------------------------------------

bool ClassRoomBase::showsWebAppPage(const WebViewWidget *page)
{
    return page->view() && page->view()->url().isLocalFile();
}

void ClassRoomBase::emptyPage(WebViewWidget *page)
{
    if (!page)
        return;
    if (showsWebAppPage(page))
        page->loadUrl(QStringLiteral("about:blank"));
    page->hide();
}

bool ClassRoomBase::loadCourseware(const QString &docId)
{
    QWebEngineView *view = m_pBoardArea ? m_pBoardArea->coursewareView() : nullptr;
    if (!view)
        return false;
    const QUrl url = CoursewareFolder::playerUrl(docId);
    if (url.isEmpty()) {
        qWarning().noquote() << "courseware: the document id" << RoomMessage::logged(docId)
                             << "is no folder name; nothing loaded";
        return false;
    }
    qDebug().noquote() << "courseware:" << url.toLocalFile();
    view->load(url);
    return true;
}

void ClassRoomBase::jumpCoursewareSlide()
{
    if (QWebEngineView *view = m_pBoardArea ? m_pBoardArea->coursewareView() : nullptr)
        view->page()->runJavaScript(LobbyPageCalls::jumpSlide(m_iPageNum, m_iStepNum));
}

void ClassRoomBase::ppt_data_info(const QString &data)
{
    qDebug().noquote() << "ppt_data_info:" << m_iPageNum << RoomMessage::logged(data);
    if (!RoomPageData::isLoadedReport(data))
        return;
    qDebug() << "courseware loaded";
    jumpCoursewareSlide();
}

void ClassRoomBase::hidePagesForCourseware()
{
    if (m_pGamePage)
        m_pGamePage->hide();
    if (m_pLotteryPage)
        m_pLotteryPage->hide();
    if (m_pAnswerPage)
        m_pAnswerPage->hide();
    closeRankingList();
}

void ClassRoomBase::closeOptionWidget()
{
    discard(m_pOptionWidget);
}

AnswerHintPage *ClassRoomBase::openAnswerResult(bool bRight, const QString &rightAnswer, const QString &data)
{
    QWidget *page = shownPage();
    BoardView *board = currentBoard();
    if (!page || !board)
        return nullptr;
    closeAnswerResult();
    auto *mask = new QWidget(board);
    mask->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,50%);}"));
    mask->setGeometry(0, 0, page->width(), page->height());
    mask->show();
    auto *hint = new AnswerHintPage(mask);
    hint->setFixedSize(page->size());
    hint->showResult(bRight, rightAnswer, data);
    hint->show();
    m_pAnswerMask = mask;
    m_pAnswerHintPage = hint;
    return hint;
}

void ClassRoomBase::closeAnswerResult()
{
    if (m_pAnswerHintPage)
        m_pAnswerHintPage->stopCloseTimer();
    discard(m_pAnswerHintPage);
    discard(m_pAnswerMask);
}

void ClassRoomBase::showAnswerStatistics()
{
    WebViewWidget *page = m_pAnswerPage;
    if (!page || !layOver(page, currentBoard()))
        return;
    page->loadUrl(RoomPageData::pageUrl(RoomPageData::AnswerStatisticsPage));
    page->show();
}

void ClassRoomBase::answerCardResult(bool) {}

void ClassRoomBase::feedAnswerPage()
{
    const QString data = compactJson(
        AnswerRecord::resultsForUpdate(m_listAnswers, m_strRightAnswer, HttpInterFace::instance()->user_id));
    qDebug().noquote() << "Data:" << RoomMessage::logged(data);
    if (m_pAnswerPage && !m_pAnswerPage->isHidden())
        m_pAnswerPage->runJavaScript(LobbyPageCalls::getAnserResult(data));
}

void ClassRoomBase::answer_url_load_finish(bool)
{
    WebViewWidget *page = m_pAnswerPage;
    if (!page || !showsWebAppPage(page))
        return;
    const QString data = compactJson(answerResultsForLoadedPage());
    qDebug().noquote() << "Data:" << RoomMessage::logged(data);
    page->runJavaScript(LobbyPageCalls::getAnserResult(data));
}

QJsonObject ClassRoomBase::answerResultsForLoadedPage() const
{
    return AnswerRecord::resultsForLoadedPage(m_listAnswers, m_strRightAnswer);
}

void ClassRoomBase::answer_info_data(const QString &strData)
{
    if (m_pAnswerPage && RoomPageData::closesAnswerPage(strData))
        m_pAnswerPage->hide();
}

// --- Room state -------------------------------------------------------------------------------

void ClassRoomBase::firstClockTick()
{
    SocketHandler::instance()->sendClientReady();
    requestShareObjects();
}

QVector<QPair<QString, QString>> ClassRoomBase::shareObjectRequests() const
{
    return {};
}

void ClassRoomBase::requestShareObjects()
{
    SocketHandler *socket = SocketHandler::instance();
    const QVector<QPair<QString, QString>> requests = shareObjectRequests();
    for (const auto &request : requests)
        socket->getShareContent(request.first, request.second);
}

ShareKeyRouter::Room ClassRoomBase::shareKeyRoom() const
{
    return ShareKeyRouter::Room::Small;
}

void ClassRoomBase::receive_share_object_data(const QString &strKey, const QString &, const QString &strData)
{
    const QVector<ShareKeyRouter::Target> targets =
        ShareKeyRouter::route(shareKeyRoom(), ShareKeyRouter::Delivery::Fetched, strKey);
    for (const ShareKeyRouter::Target target : targets)
        applyShareObject(target, ShareKeyRouter::Delivery::Fetched, QString(), strKey, strData);
}

void ClassRoomBase::update_share_object_data(const QString &strUid, const QString &strKey, const QString &,
                                             const QString &strMes)
{
    const QVector<ShareKeyRouter::Target> targets =
        ShareKeyRouter::route(shareKeyRoom(), ShareKeyRouter::Delivery::Live, strKey);
    for (const ShareKeyRouter::Target target : targets)
        applyShareObject(target, ShareKeyRouter::Delivery::Live, strUid, strKey, strMes);
}

void ClassRoomBase::applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                                     const QString &uid, const QString &key, const QString &text)
{
    const bool fetched = delivery == ShareKeyRouter::Delivery::Fetched;
    switch (target) {
    case ShareKeyRouter::Target::CoursewareBoard:
    case ShareKeyRouter::Target::PlainBoard: {
        if (!m_pBoardArea)
            return;
        BoardView *board = target == ShareKeyRouter::Target::CoursewareBoard ? m_pBoardArea->overlayBoard()
                                                                             : m_pBoardArea->board();
        if (fetched)
            board->loadPage(key, text);
        else
            board->applyDrawMessage(uid, text);
        return;
    }
    case ShareKeyRouter::Target::RoomInfo:
        if (fetched)
            applyFetchedRoomInfo(key, text);
        else
            applyLiveRoomInfo(key, text);
        return;
    case ShareKeyRouter::Target::Stars:
        applyStarCounts(text);
        return;
    case ShareKeyRouter::Target::Theme:
        applyTheme(text);
        return;
    default:
        qDebug() << "shared object" << MemberListReader::logged(key) << "has no handler in this room";
        return;
    }
}

void ClassRoomBase::applyFetchedRoomInfo(const QString &key, const QString &text)
{
    qDebug().noquote() << "classroominfo MSG" << MemberListReader::logged(text);
    const std::optional<RoomInfo::Words> words = RoomInfo::wordsFor(key);
    if (!words)
        return;
    const std::optional<RoomInfo> info = RoomInfo::read(text, ShareKeyRouter::Delivery::Fetched, *words);
    if (!info)
        return;
    if (!info->isObject) {
        SocketHandler::instance()->getShareContent(words->boardKey, QStringLiteral("n"));
        return;
    }
    if (info->page == RoomInfo::Page::Board) {
        showRoomBoard(words->boardKey);
    } else if (info->page == RoomInfo::Page::Courseware) {
        switchBoardPage(true);
        if (m_pBoardArea)
            m_pBoardArea->overlayBoard()->setBoardMode(words->coursewareWord);
        if (info->hasContent) {
            m_iPageNum = info->pageNum;
            m_iPageCount = info->pageCount;
            if (loadCourseware(info->docId)) {
                m_strDocId = info->docId;
                coursewareOpened();
            } else {
                // No player will report itself loaded: the board turns to the page now, so that
                // the teacher's strokes there still show.
                turnCoursewareBoard();
            }
        }
    }
    applyRoomInfoExtras(*info);
    if (info->rest)
        applyRoomRest(key, *info->rest, ShareKeyRouter::Delivery::Fetched);
}

void ClassRoomBase::applyLiveRoomInfo(const QString &key, const QString &text)
{
    const std::optional<RoomInfo::Words> words = RoomInfo::wordsFor(key);
    if (!words)
        return;
    const std::optional<RoomInfo> info = RoomInfo::read(text, ShareKeyRouter::Delivery::Live, *words);
    if (info && info->rest)
        applyRoomRest(key, *info->rest, ShareKeyRouter::Delivery::Live);
}

void ClassRoomBase::applyRoomRest(const QString &, bool rest, ShareKeyRouter::Delivery)
{
    applyRest(rest, true, nullptr, QRect(QPoint(0, 0), boardAreaSize()));
}

void ClassRoomBase::applyRoomInfoExtras(const RoomInfo &) {}

void ClassRoomBase::coursewareOpened() {}

void ClassRoomBase::turnCoursewareBoard()
{
    if (!m_pBoardArea)
        return;
    m_pBoardArea->overlayBoard()->setBoardMode(QStringLiteral("ppt"));
    m_pBoardArea->overlayBoard()->switchPage(m_iPageNum);
}

void ClassRoomBase::showRoomBoard(const QString &boardKey)
{
    if (m_pBoardArea) {
        m_pBoardArea->showBoardPage();
        m_pBoardArea->board()->setBoardMode(boardKey);
    }
    SocketHandler::instance()->getShareContent(boardKey, QStringLiteral("n"));
}

void ClassRoomBase::applyRest(bool rest, bool teacherVideoBack, QWidget *host, const QRect &place)
{
    setPenEnabled(false);
    if (m_pTeacherVideo && (rest || teacherVideoBack))
        m_pTeacherVideo->setVideoVisible(!rest);
    if (!rest) {
        discard(m_pRestWgt);
        return;
    }
    QWidget *page = host ? host : m_pBoardArea ? m_pBoardArea->currentBoard() : static_cast<QWidget *>(this);
    const QRect geometry = place.isValid() ? place : QRect(QPoint(0, 0), page->size());
    // One pop-up for one break: a second "rest" only brings the shown one over the page shown.
    if (m_pRestWgt && m_pRestWgt->size() != geometry.size())
        discard(m_pRestWgt);
    if (!m_pRestWgt) {
        m_pRestWgt = new RestWgt(geometry.width(), geometry.height());
        m_pRestWgt->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (m_pRestWgt->parentWidget() != page)
        m_pRestWgt->setParent(page);
    m_pRestWgt->move(geometry.topLeft());
    m_pRestWgt->show();
    m_pRestWgt->raise();
}

void ClassRoomBase::applyTheme(const QString &text)
{
    if (const std::optional<int> theme = ShareObjectReader::theme(text))
        m_iRankingTheme = *theme;
}

void ClassRoomBase::applyStarCounts(const QString &text)
{
    const QVector<ShareObjectReader::CountEntry> entries = ShareObjectReader::countObject(text);
    for (const ShareObjectReader::CountEntry &entry : entries) {
        setMemberStarCount(entry.id, entry.count);
        if (RoomIds::isOwn(entry.id)) {
            setOwnStarCount(entry.count);
            showRewardStrip(entry.count);
        }
    }
}

void ClassRoomBase::setMemberStarCount(uid_t, int) {}

void ClassRoomBase::setOwnStarCount(int) {}

void ClassRoomBase::showRewardStrip(int stars)
{
    clearAwardRow();
    const QStringList pictures = RewardStripPlan::pictures(stars);
    for (const QString &picture : pictures) {
        auto *label = new QLabel(m_pNoticeBar);
        label->setStyleSheet(QStringLiteral("QLabel{background:rgba(255,255,255,0);}"));
        label->setPixmap(QPixmap(picture));
        m_pNoticeLayout->addWidget(label);
        m_listAwardLabels.append(label);
    }
}

// --- Members and seats ------------------------------------------------------------------------

void ClassRoomBase::createSeatBook(int seats)
{
    m_seatBook = SeatBook(seats);
}

MemberListReader::Exclusions ClassRoomBase::memberExclusions() const
{
    const HttpInterFace *data = HttpInterFace::instance();
    return {data->teacher.user_id, data->user_id, RoomIds::ownUid()};
}

void ClassRoomBase::room_member(const QString &strMembers)
{
    qDebug().noquote() << "strMember:" << MemberListReader::logged(strMembers);
    std::optional<QVector<MemberRecord>> list = MemberListReader::readList(strMembers, memberExclusions());
    if (!list) {
        // The members and seats stay as they were; the room's state is asked for all the same.
        afterMemberList();
        return;
    }
    if (const std::optional<MemberRecord> own = ownMemberRecord())
        list->prepend(*own);
    m_members.replace(*list);
    publishMembers();
    for (const MemberRecord &member : qAsConst(*list))
        memberAdded(member);
    QVector<uid_t> ids;
    ids.reserve(list->size());
    for (const MemberRecord &member : *list)
        ids.append(member.agoraId);
    const QVector<uid_t> before = [this] {
        QVector<uid_t> held;
        for (int tile = 0; tile < m_seatBook.size(); ++tile)
            held.append(m_seatBook.memberAt(tile));
        return held;
    }();
    const SeatBook::ListResult result = m_seatBook.seatList(ids);
    for (const int tile : result.freedTiles)
        freeSeat(tile, before.at(tile));
    for (const SeatBook::Seat &seat : result.seated) {
        // Every seated member is in the list, once.
        for (const MemberRecord &member : *list) {
            if (member.agoraId == seat.agoraId) {
                showSeat(seat, member, SeatCause::List);
                break;
            }
        }
    }
    afterMemberList();
}

void ClassRoomBase::member_join(const QString &strUid, const QString &strName, const QString &strAgoraId,
                                const QString &strRole)
{
    qDebug().noquote() << "strUid" << MemberListReader::logged(strUid) << MemberListReader::logged(strName)
                       << MemberListReader::logged(strAgoraId) << MemberListReader::logged(strRole);
    if (strRole == QLatin1String("TEACHER")) {
        teacherJoined();
        return;
    }
    if (strRole != QLatin1String("STUDENT"))
        return;
    const std::optional<MemberRecord> member = MemberListReader::readJoin(strUid, strName, strAgoraId);
    if (!member)
        return;
    const MemberListReader::Exclusions exclusions = memberExclusions();
    if (member->uid == exclusions.teacherUserId || member->uid == exclusions.ownUserId ||
        member->agoraId == exclusions.ownAgoraId) {
        qDebug() << "member join: the teacher or this student, not seated:" << member->uid;
        return;
    }
    if (const std::optional<SeatBook::Join> join = m_seatBook.seatMember(member->agoraId))
        showSeat(join->seat, *member, join->already ? SeatCause::Rejoin : SeatCause::Join);
    if (m_members.addIfNew(*member)) {
        publishMembers();
        memberAdded(*member);
    }
    afterMemberJoin();
}

void ClassRoomBase::member_offline(const QString &strMsg)
{
    qDebug().noquote() << "member_offline:" << MemberListReader::logged(strMsg);
    const MemberListReader::Leave leave =
        MemberListReader::readLeave(strMsg, HttpInterFace::instance()->teacher.user_id);
    if (leave.kind == MemberListReader::Leave::Teacher) {
        teacherLeft();
    } else if (leave.kind == MemberListReader::Leave::Student) {
        const std::optional<uid_t> agoraId = m_members.agoraIdOfUser(leave.userId);
        if (!agoraId) {
            qWarning() << "member left: user" << leave.userId << "is no member of this room";
        } else {
            const QVector<int> freed = m_seatBook.release(*agoraId);
            for (const int tile : freed)
                freeSeat(tile, *agoraId);
            if (m_members.removeByAgoraId(*agoraId) > 0)
                publishMembers();
        }
    }
    const QVector<SeatBook::Seat> seats = m_seatBook.repack();
    for (const SeatBook::Seat &seat : seats)
        placeSeat(seat);
    afterMemberLeft();
}

void ClassRoomBase::user_join(uint uid, int)
{
    qDebug() << "user_join:" << uid;
    if (m_pTeacherVideo && RoomIds::matches(uid, HttpInterFace::instance()->teacher.id))
        AgoraRtcEngineInterface::instance()->setRemoteCanvas(uid, m_pTeacherVideo->imageVideo());
}

void ClassRoomBase::user_offline(uint uid, int reason)
{
    qDebug() << "user_offline:" << uid << reason;
}

void ClassRoomBase::publishMembers() const
{
    HttpInterFace::instance()->users = m_members.toRoomUsers();
}

std::optional<MemberRecord> ClassRoomBase::ownMemberRecord() const
{
    return std::nullopt;
}

void ClassRoomBase::memberAdded(const MemberRecord &) {}
void ClassRoomBase::showSeat(const SeatBook::Seat &, const MemberRecord &, SeatCause) {}
void ClassRoomBase::freeSeat(int, uid_t) {}
void ClassRoomBase::placeSeat(const SeatBook::Seat &) {}
void ClassRoomBase::teacherLeft() {}
void ClassRoomBase::teacherJoined() {}
void ClassRoomBase::afterMemberList() {}
void ClassRoomBase::afterMemberJoin() {}
void ClassRoomBase::afterMemberLeft() {}
