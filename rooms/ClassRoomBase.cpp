#include "rooms/ClassRoomBase.h"

#include "app/ClientConfig.h"
#include "app/CoursewareFolder.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/dialogs/ImageResources.h"
#include "lobby/dialogs/MessageWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "media/VideoWidget.h"
#include "platform/system/FreeMemory.h"
#include "rooms/PageRelease.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomMessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QtDebug>

namespace {
// After a class, how long the browser side takes to let go of the class's closed pages and windows.
constexpr int LateReleaseMs = 3000;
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

    // The background, title bar, clock row and hint: the window's first children.
    m_chrome = std::make_unique<RoomChrome>(this, QSize(m_iDeskWidth, m_iDeskHeight));

    // The award sound, beside the program.
    m_pMediaPlayer = new QMediaPlayer(this);
    m_pMediaPlayer->setMedia(QUrl::fromLocalFile(QDir::current().filePath(QStringLiteral("rqhhs.mp3"))));
    m_pMediaPlayer->setVolume(50);
    connect(m_pMediaPlayer, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
            [this](QMediaPlayer::Error) { qWarning() << "award sound:" << m_pMediaPlayer->errorString(); });

    m_pClassTimer = new QTimer(this);
    m_pClassTimer->setInterval(1000);

    connect(m_chrome->closeButton(), &QPushButton::clicked, this, &ClassRoomBase::close_btn_clicked);
    connect(m_chrome->minButton(), &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(m_pClassTimer, &QTimer::timeout, this, &ClassRoomBase::timer_out);

    // The features every room composes; the room gives each what differs.
    m_board = std::make_unique<BoardTools>(this);
    m_board->setOwnPenBadge([this](bool visible) {
        if (m_pOwnVideo)
            m_pOwnVideo->setPenBadgeVisible(visible);
    });
    m_pages = std::make_unique<RoomPages>(m_board.get());
    connect(m_board.get(), &BoardTools::coursewareReport, m_pages.get(), &RoomPages::ppt_data_info);
    m_overlays = std::make_unique<ClassOverlays>(this, QSize(m_iDeskWidth, m_iDeskHeight), m_board.get());
    m_overlays->setPlacement({{},
                              [this] { return static_cast<QWidget *>(this); },
                              [this] {
                                  // Beside the notice bar.
                                  const QRect bar = m_chrome->noticeBar()->geometry();
                                  return QPoint(bar.x() + bar.width() + 15, bar.y() - 10);
                              },
                              {},
                              {},
                              [this] { return m_pTeacherVideo; }});
    m_pages->setHooks({{}, {}, {}, {}, [this] { m_overlays->closeRankingList(); }});
    m_answers = std::make_unique<AnswerRound>(m_board.get(), m_pages.get());
    m_pages->setHooks({{},
                       [this] { return m_answers->resultsForLoadedPage(); },
                       {},
                       {},
                       [this] { m_overlays->closeRankingList(); }});
    m_state = std::make_unique<RoomState>(m_board.get(), m_pages.get(), m_overlays.get());
    RoomState::Hooks stateHooks;
    stateHooks.rewardStrip = [this](int stars) { m_chrome->showRewardStrip(stars); };
    m_state->setHooks(stateHooks);
    m_members = std::make_unique<RoomMembers>();
    m_media = std::make_unique<MediaRights>(m_board.get(), m_pMediaPlayer, [this] { return m_pOwnVideo; });
    m_help = std::make_unique<HelpPanel>(HelpPanel::Window{
        this, [this] { return m_area.scaleY; }, [this] { return m_iClassId; },
        [this] { return m_bClassActive; }, [this](const QString &text) { m_chrome->showHint(text); }});
}

ClassRoomBase::~ClassRoomBase()
{
    disconnectServiceSignals();
    // The overlays and pages built without parent go first, then the board area.
    m_overlays.reset();
    m_pages.reset();
    m_board.reset();
}

bool ClassRoomBase::initBoardState(int lessonId)
{
    m_iLessonId = lessonId;
    m_iClassId = HttpInterFace::instance()->class_id;
    if (BoardArea *area = m_board->boardArea())
        area->showBoardPage();
    m_board->resetPen();
    return true;
}

void ClassRoomBase::teacher_end_class()
{
    if (!m_bClassActive) {
        m_chrome->closePrompt();
        return;
    }
    m_bClassActive = false;
    disconnectServiceSignals();
    // The downloaded courseware belongs to this class only.
    HttpInterFace::removeDir(CoursewareFolder::rootDir());
    HttpInterFace::instance()->bSaveExitAttendance(m_iClassId, HttpInterFace::instance()->mode);
    m_chrome->closePrompt();
    m_overlays->hideResponder();
    if (BoardArea *area = m_board->boardArea())
        area->clearPlainBoard();
    // The rest of the reset waits for the close that follows.
    if (m_pTeacherVideo)
        m_pTeacherVideo->setVideoVisible(false);
    // The stars shown on the student's own tile.
    emit sigEndClass(true, m_pOwnVideo ? m_pOwnVideo->starCount() : 0);
}

void ClassRoomBase::resetClass(bool confirmedLeave)
{
    m_bResetPending = false;
    m_bFirstTickDone = false;
    m_bReloginPending = false;
    m_pClassTimer->stop();
    m_chrome->closePrompt();
    m_chrome->reset();

    m_overlays->reset();
    m_pMediaPlayer->stop();
    m_board->reset();
    m_answers->reset();
    m_help->reset();
    m_pages->reset();
    m_members->clear();

    resetRoom(confirmedLeave);
}

void ClassRoomBase::receive_rts_data(const QString &strUid, const QString &strData)
{
    if (BoardView *board = m_board->currentBoard())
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
    return RoomDispatch::domain(QStringLiteral("class"), [this](const RoomMessage &) {
        // The class is over on the server: leave the room now, the student only acknowledges.
        SocketHandler *socket = SocketHandler::instance();
        socket->sendLeaveRoom();
        socket->closeConnection();
        disconnectServiceSignals();
        // The answer card and its result page go with the class, also a card whose button is held
        // down now: its answer could no longer reach the teacher and must not show as given.
        m_answers->reset();
        MessageWidget *notice = m_chrome->openPrompt(MessageWidget::Notice, tr("Teacher end class!"));
        connect(notice, &MessageWidget::sigSureClicked, this, &ClassRoomBase::teacher_end_class);
    });
}

void ClassRoomBase::firstClockTick()
{
    SocketHandler::instance()->sendClientReady();
    m_state->requestShareObjects();
}

void ClassRoomBase::receive_share_object_data(const QString &strKey, const QString &strType,
                                              const QString &strMes)
{
    m_state->receive_share_object_data(strKey, strType, strMes);
}

void ClassRoomBase::update_share_object_data(const QString &strUid, const QString &strKey,
                                             const QString &strType, const QString &strMes)
{
    m_state->update_share_object_data(strUid, strKey, strType, strMes);
}

void ClassRoomBase::remoteVideoShown(uid_t) {}
void ClassRoomBase::user_enable_video(uint, bool) {}
void ClassRoomBase::network_quality(uint, int, int) {}
void ClassRoomBase::audio_volume(uint, int) {}
void ClassRoomBase::resetRoom(bool) {}
void ClassRoomBase::reloginAccepted() {}
void ClassRoomBase::classClockTicked() {}

void ClassRoomBase::setContentArea(const ContentArea &area)
{
    m_area = area;
    m_chrome->sizeTo(area);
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
    c << connect(rtc, &AgoraRtcEngineInterface::firstRemoteVideoFrameDrawn, this,
                 whileActive(&ClassRoomBase::first_remote_video_frame_drawn));
    c << connect(rtc, &AgoraRtcEngineInterface::userMuteVideo, this,
                 whileActive(&ClassRoomBase::user_enable_video));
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
    RoomMembers *members = m_members.get();
    const auto whileActiveMembers = [this, members](auto hook) {
        return [this, members, hook](auto... args) {
            if (m_bClassActive)
                (members->*hook)(args...);
        };
    };
    c << connect(socket, &SocketHandler::sigUserJoin, this, whileActiveMembers(&RoomMembers::member_join));
    c << connect(socket, &SocketHandler::sigUserOffline, this,
                 whileActiveMembers(&RoomMembers::member_offline));
    c << connect(socket, &SocketHandler::sigRoomMember, this, whileActiveMembers(&RoomMembers::room_member));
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

void ClassRoomBase::startClassClock(int serverTime, int startTime)
{
    if (serverTime <= 0) {
        // The time query failed; the clock counts from this machine's time instead of from 1970.
        qWarning() << "class clock: no server time, counting from the local clock";
        serverTime = int(QDateTime::currentSecsSinceEpoch());
    }
    m_iNowTime = serverTime;
    m_iStartTime = startTime;
    m_chrome->showClassTime(serverTime >= startTime, m_iNowTime - m_iStartTime);
    m_pClassTimer->start();
}

void ClassRoomBase::timer_out()
{
    m_iNowTime += 1;
    m_chrome->showClassTime(m_iNowTime > m_iStartTime, m_iNowTime - m_iStartTime);
    classClockTicked();
    if (!m_bFirstTickDone && m_bClassActive) {
        m_bFirstTickDone = true;
        firstClockTick();
    }
}

void ClassRoomBase::re_login()
{
    m_bReloginPending = true;
    m_chrome->showRelogin();
    qDebug() << "ReLogin.........";
}

void ClassRoomBase::close_btn_clicked()
{
    // Each press builds a new prompt; an earlier one is replaced rather than left behind.
    MessageWidget *prompt = m_chrome->openPrompt(MessageWidget::CancelSure, tr("Are you sure leave?"));
    connect(prompt, &MessageWidget::sigCancelClicked, this, &ClassRoomBase::cancel_btn_clicked);
    connect(prompt, &MessageWidget::sigSureClicked, this, &ClassRoomBase::sure_btn_clicked);
}

void ClassRoomBase::cancel_btn_clicked()
{
    m_chrome->closePrompt();
}

void ClassRoomBase::sure_btn_clicked()
{
    if (!m_bClassActive) {
        // A prompt left over from a class that has already ended.
        m_chrome->closePrompt();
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

void ClassRoomBase::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_bClassActive || event->spontaneous())
        return;
    // Closed after its class: its pages wait for the next class without a renderer each, and the
    // window without its native window and the drawing buffers that come with it; showing the
    // window for the next class makes them anew.
    PageRelease::release(m_pages->pageViews(this));
    QTimer::singleShot(0, this, [this] {
        if (!isHidden() || m_bClassActive)
            return;
        destroy();
        FreeMemory::returnToSystem();
    });
    // The browser side lets go of the class's pages, and of a test window closed with its class,
    // only after they are gone: what they free comes later and goes back to the system too.
    QTimer::singleShot(LateReleaseMs, this, [this] {
        if (isHidden() && !m_bClassActive)
            FreeMemory::returnToSystem();
    });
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
    HttpInterFace::instance()->bSaveExitAttendance(m_iClassId, HttpInterFace::instance()->mode);
    resetClass(confirmedLeave);
    emit sigEndClass(false, 0);
}

void ClassRoomBase::animation_finished()
{
    m_pMediaPlayer->stop();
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

void ClassRoomBase::first_Local_video_frame(int, int, int)
{
    if (!m_pOwnVideo)
        return;
    m_pOwnVideo->setVideoVisible(true);
    m_pOwnVideo->setVideoBlanked(false);
}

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
