#include "rooms/ClassRoomBase.h"

#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "lobby/dialogs/ImageResources.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/pages/OutTestWidget.h"
#include "media/AgoraRtcEngineInterface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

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

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("ChatRoomOne_TitleBar"));
    titleBar->setFixedHeight(32);
    // By name, so that the buttons keep the pictures the application style sheet gives them.
    titleBar->setAttribute(Qt::WA_StyledBackground, true);
    titleBar->setStyleSheet(QStringLiteral("QWidget#ChatRoomOne_TitleBar{background:rgba(255,255,255,1);}"));
    m_pLogoLabel = new QLabel(titleBar);
    m_pLogoLabel->setFixedSize(26, 26);
    m_pLogoLabel->setPixmap(QPixmap(QStringLiteral(":/Image/classroom/tavrinlogo.png")));
    m_pTitleLabel = new QLabel(tr("devuzazeVivo"), titleBar);
    m_pTitleLabel->setObjectName(QStringLiteral("ChatRoomOne_LogoText"));
    m_pTitleLabel->setFont(roomFont(14));
    m_pTitleLabel->setFixedSize(120, 26);
    m_pTitleLabel->setAlignment(Qt::AlignVCenter);
    m_pReloginLabel = new QLabel(tr("Board Relogin"), titleBar);
    m_pReloginLabel->setObjectName(QStringLiteral("ChatRoomOne_ReloginLabel"));
    m_pReloginLabel->setFont(roomFont(14));
    m_pReloginLabel->setFixedSize(120, 26);
    m_pReloginLabel->setAlignment(Qt::AlignVCenter);
    m_pReloginLabel->setStyleSheet(QStringLiteral("QLabel{color:red;}"));
    m_pReloginLabel->hide();
    m_pMinBtn = makeTitleButton("ChatRoomOne_MinBtn", titleBar);
    m_pCloseBtn = makeTitleButton("ChatRoomOne_ClosedBtn", titleBar);

    auto *titleLayout = new QHBoxLayout(titleBar);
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
    m_pClockLabel->setFixedSize(90, 34);
    m_pClockLabel->setAlignment(Qt::AlignCenter);
    m_pClockLabel->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(100,196,250,1);border-radius:17px;color:rgba(255,255,255,1);}"));

    auto *clockRow = new QHBoxLayout;
    clockRow->setContentsMargins(10, 9, 10, 9);
    clockRow->addWidget(m_pClockLabel);
    clockRow->addStretch();

    // The rooms' own boards, tiles and pages go here.
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("ChatRoomOne_Content"));
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pContentLayout = new QVBoxLayout(content);
    m_pContentLayout->setContentsMargins(0, 0, 0, 0);

    auto *windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    windowLayout->addWidget(titleBar);
    windowLayout->addLayout(clockRow);
    windowLayout->addWidget(content, 1);

    m_pClassTimer = new QTimer(this);
    m_pClassTimer->setInterval(1000);

    connect(m_pCloseBtn, &QPushButton::clicked, this, &ClassRoomBase::close_btn_clicked);
    connect(m_pMinBtn, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(m_pClassTimer, &QTimer::timeout, this, &ClassRoomBase::timer_out);
}

ClassRoomBase::~ClassRoomBase()
{
    disconnectServiceSignals();
}

void ClassRoomBase::connectServiceSignals()
{
    disconnectServiceSignals();
    // A new class begins: nothing of the last one may swallow this class's leave.
    m_bLeaveDone = false;
    m_bFirstTickDone = false;
    m_bClassActive = true;

    AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
    SocketHandler *socket = SocketHandler::instance();
    auto &c = m_serviceConnections;
    c << connect(rtc, &AgoraRtcEngineInterface::userJoined, this, &ClassRoomBase::user_join);
    c << connect(rtc, &AgoraRtcEngineInterface::userOffline, this, &ClassRoomBase::user_offline);
    c << connect(rtc, &AgoraRtcEngineInterface::firstLocalVideoFrame, this,
                 &ClassRoomBase::first_Local_video_frame);
    c << connect(rtc, &AgoraRtcEngineInterface::firstRemoteVideoDecoded, this,
                 &ClassRoomBase::first_remote_video_decoded);
    c << connect(rtc, &AgoraRtcEngineInterface::firstRemoteVideoFrameDrawn, this,
                 &ClassRoomBase::first_remote_video_frame_drawn);
    c << connect(rtc, &AgoraRtcEngineInterface::userMuteVideo, this, &ClassRoomBase::user_enable_video);
    c << connect(rtc, &AgoraRtcEngineInterface::audioQuality, this, &ClassRoomBase::audio_quality);
    c << connect(rtc, &AgoraRtcEngineInterface::networkQuality, this, &ClassRoomBase::network_quality);
    if (m_bListenAudioVolume)
        c << connect(rtc, &AgoraRtcEngineInterface::audioVolume, this, &ClassRoomBase::audio_volume);
    c << connect(socket, &SocketHandler::sigReceiveMessage, this, &ClassRoomBase::receive_rts_data);
    c << connect(socket, &SocketHandler::sigGetShareContent, this, &ClassRoomBase::receive_share_object_data);
    c << connect(socket, &SocketHandler::sigUpdateShareContent, this,
                 &ClassRoomBase::update_share_object_data);
    c << connect(socket, &SocketHandler::sigUserJoin, this, &ClassRoomBase::member_join);
    c << connect(socket, &SocketHandler::sigUserOffline, this, &ClassRoomBase::member_offline);
    c << connect(socket, &SocketHandler::sigRoomMember, this, &ClassRoomBase::room_member);
    c << connect(socket, &SocketHandler::sigMultispotLogin, this, &ClassRoomBase::other_login);
    c << connect(socket, &SocketHandler::sigRelogin, this, &ClassRoomBase::re_login);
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
    return true;
}

void ClassRoomBase::startClassClock(int serverTime, int startTime)
{
    m_iNowTime = serverTime;
    m_iStartTime = startTime;
    showClockFor(serverTime >= startTime);
    m_pClassTimer->start();
}

void ClassRoomBase::timer_out()
{
    m_iNowTime += 1;
    showClockFor(m_iNowTime > m_iStartTime);
    if (!m_bFirstTickDone) {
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
    m_bLeaveDone = true;
    m_bFirstTickDone = false;
    runLeaveSequence(true);
}

void ClassRoomBase::closeEvent(QCloseEvent *event)
{
    m_bFirstTickDone = false;
    if (m_bLeaveDone) {
        m_bLeaveDone = false;
        event->accept();
        return;
    }
    runLeaveSequence(false);
    event->accept();
}

void ClassRoomBase::other_login()
{
    emit sigOtherLogin();
    // The lobby may already have closed this window while handling the signal, which ran the
    // leave; leaving a second time would also leave the has-left mark set and swallow the
    // closing of the next class in this window.
    if (m_bClassActive)
        sure_btn_clicked();
}

void ClassRoomBase::runLeaveSequence(bool confirmedLeave)
{
    m_bClassActive = false;
    recordExitAttendance();
    resetRoom(confirmedLeave);
    closeLeaveDialog();
    hideReloginLabel();
    disconnectServiceSignals();
    m_pClassTimer->stop();
    emit sigEndClass(false, 0);
}

void ClassRoomBase::teacher_end_class()
{
    m_bClassActive = false;
    // The downloaded courseware belongs to this class only.
    const QString coursewareDir = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                      .filePath(QStringLiteral("PPT"));
    HttpInterFace::removeDir(coursewareDir);
    recordExitAttendance();
    resetForTeacherEnd();
    closeLeaveDialog();
    disconnectServiceSignals();
    emit sigEndClass(true, ownStarCount());
}

void ClassRoomBase::recordExitAttendance()
{
    HttpInterFace *api = HttpInterFace::instance();
    api->bSaveExitAttendance(m_iClassId, api->mode);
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
void ClassRoomBase::receive_rts_data(const QString &, const QString &strData)
{
    const QJsonObject message = QJsonDocument::fromJson(strData.toUtf8()).object();
    if (message.value(QStringLiteral("domain")).toString() == QLatin1String("class"))
        teacherEndedClass();
}

void ClassRoomBase::teacherEndedClass()
{
    // The class is over on the server: leave the room now, the student only acknowledges.
    SocketHandler *socket = SocketHandler::instance();
    socket->sendLeaveRoom();
    socket->closeConnection();
    disconnectServiceSignals();
    showTeacherEndNotice();
}
void ClassRoomBase::receive_share_object_data(const QString &, const QString &, const QString &) {}
void ClassRoomBase::update_share_object_data(const QString &, const QString &, const QString &,
                                             const QString &)
{
}
void ClassRoomBase::member_join(const QString &, const QString &, const QString &, const QString &) {}
void ClassRoomBase::member_offline(const QString &) {}
void ClassRoomBase::room_member(const QString &) {}
void ClassRoomBase::user_join(uint, int) {}
void ClassRoomBase::user_offline(uint uid, int reason)
{
    qDebug() << "user_offline:" << uid << reason;
}
void ClassRoomBase::first_Local_video_frame(int, int, int) {}
void ClassRoomBase::first_remote_video_decoded(uint, int, int, int) {}
void ClassRoomBase::first_remote_video_frame_drawn(uint, int, int, int) {}
void ClassRoomBase::user_enable_video(uint, bool) {}
void ClassRoomBase::audio_quality(uint, int, ushort, ushort) {}
void ClassRoomBase::network_quality(uint, int, int) {}
void ClassRoomBase::audio_volume(uint, int) {}
void ClassRoomBase::resetRoom(bool) {}
void ClassRoomBase::resetForTeacherEnd() {}
int ClassRoomBase::ownStarCount() const
{
    return 0;
}
QWidget *ClassRoomBase::localVideoView() const
{
    return nullptr;
}
