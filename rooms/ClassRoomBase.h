#pragma once

#include "rooms/AnswerRound.h"
#include "rooms/BoardTools.h"
#include "rooms/ClassOverlays.h"
#include "rooms/ContentArea.h"
#include "rooms/HelpPanel.h"
#include "rooms/MediaRights.h"
#include "rooms/RoomChrome.h"
#include "rooms/RoomDispatch.h"
#include "rooms/RoomMembers.h"
#include "rooms/RoomPages.h"
#include "rooms/RoomState.h"

#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <memory>
#include <sys/types.h>

class BoardView;
class MessageWidget;
class QHBoxLayout;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QTimer;
class QWebEngineView;
class VideoWidget;

// What every classroom window's lifecycle needs: the frameless window with its title bar, class
// clock, award row and notice bar, the connection of the message server's and the RTC engine's
// signals for the time of one class, every road out of a class, and the features a room composes
// (the board and pen, the pages, the overlays, the answer round, the room state, the members, the
// media rights and the help panel), each built here and configured by the room. The lobby creates
// a window once per class mode and reuses it; each class runs connectServiceSignals .. (a leave
// road) .. close.
//
// A class is active from connectServiceSignals until the first leave road. Every road records the
// exit attendance and reports sigEndClass once per class, then puts the window back as it was
// built (resetClass):
// - the confirmed leave (close button, then Sure) and closing the window: (false, 0);
// - the teacher's class end: (true, own star count); the close that follows only resets;
// - another login of the account: sigOtherLogin, then the confirmed leave.
// Once a road has begun, nothing of the class reaches the window any more: neither the service
// signals nor a second leave (the attendance call blocks in a local event loop).
class ClassRoomBase : public QWidget
{
    Q_OBJECT

public:
    ~ClassRoomBase() override;

    // Connects the message server's and the RTC engine's signals to this window for one class.
    // Connecting again first drops the earlier connections, so each signal reaches its slot once.
    // A class that ended without its reset (the teacher's end, the window not closed) is reset
    // here first.
    void connectServiceSignals();
    void disconnectServiceSignals();
    bool serviceSignalsConnected() const { return !m_serviceConnections.isEmpty(); }
    bool isClassActive() const { return m_bClassActive; }

    // Keeps the lesson and the class data's current class id (the one the exit attendance reports)
    // and puts the board back to the start of a class. Always true.
    virtual bool initBoardState(int lessonId);

    // Both in seconds since the epoch: "00:00:00" before the start, the elapsed time after it,
    // ticking every second. A server time of 0 or less (the time query failed) is replaced by
    // this machine's clock.
    void startClassClock(int serverTime, int startTime);

    // The class clock's one-second timer; each timeout is a tick (timer_out).
    QTimer *classClock() const { return m_pClassTimer; }

    // The re-login notice, shown while the message server connection is being re-established.
    void hideReloginLabel() { m_chrome->hideReloginLabel(); }

    int classId() const { return m_iClassId; }
    int lessonId() const { return m_iLessonId; }
    const ContentArea &contentArea() const { return m_area; }

    // The features the room composes.
    // The background, title bar, clock row, award row, hint and leave prompt.
    RoomChrome *chrome() const { return m_chrome.get(); }
    BoardTools *boardTools() const { return m_board.get(); }
    RoomPages *roomPages() const { return m_pages.get(); }
    ClassOverlays *overlays() const { return m_overlays.get(); }
    AnswerRound *answerRound() const { return m_answers.get(); }
    RoomState *roomState() const { return m_state.get(); }
    RoomMembers *roomMembers() const { return m_members.get(); }
    MediaRights *mediaRights() const { return m_media.get(); }
    HelpPanel *helpPanel() const { return m_help.get(); }

signals:
    void sigEndClass(bool bStatus, int iPoint);
    void sigOtherLogin();

public slots:
    // The leave confirmation: a backdrop with a Sure/Cancel prompt.
    void close_btn_clicked();
    void cancel_btn_clicked();
    void sure_btn_clicked();
    // The teacher ended the class and the student acknowledged it.
    void teacher_end_class();
    void other_login();
    void re_login();
    void timer_out();
    // An award animation ended: the award sound stops.
    void animation_finished();

protected:
    explicit ClassRoomBase(QWidget *parent);

    // Sizes what the rooms share by the room's content area: the clock label and the notice bar.
    void setContentArea(const ContentArea &area);

    // A room message: the board shown sees every one first (strokes undone or cleared; strUid is
    // the sender as the frame names it), then the room's table acts on it. Text that is no room
    // message goes no further (logged).
    virtual void receive_rts_data(const QString &strUid, const QString &strData);
    // The room's domains in the order it tests them, built once, at the first message. The shell
    // rooms know the teacher's class end only.
    virtual RoomDispatch dispatchTable();
    // "class": the teacher ended the class: leave the message server and show the notice.
    RoomDispatch::Domain classRow();

    // The message server's shared objects (the room state by default) and the RTC engine's
    // reports, connected for the time of a class.
    virtual void receive_share_object_data(const QString &strKey, const QString &strType,
                                           const QString &strMes);
    virtual void update_share_object_data(const QString &strUid, const QString &strKey,
                                          const QString &strType, const QString &strMes);
    virtual void user_join(uint uid, int elapsed);
    virtual void user_offline(uint uid, int reason);
    virtual void first_Local_video_frame(int width, int height, int elapsed);
    virtual void first_remote_video_frame_drawn(uint uid, int width, int height, int elapsed);
    virtual void user_enable_video(uint uid, bool muted);
    virtual void network_quality(uint uid, int txQuality, int rxQuality);
    virtual void audio_volume(uint uid, int volume);
    // The first picture of a remote user who is not the teacher; the room shows it where it binds
    // that user.
    virtual void remoteVideoShown(uid_t uid);

    // First tick of each class's clock: the room announces itself (client ready) and asks for the
    // room state.
    virtual void firstClockTick();
    // Every tick of the class clock, after the clock shows it and before the first tick's work.
    virtual void classClockTicked();
    // Puts the room's own widgets back to the state of a freshly built window. The base has
    // already put back what it holds; confirmedLeave is true on the road through the leave prompt.
    virtual void resetRoom(bool confirmedLeave);
    // The message server accepted the login again after the connection was lost during the class:
    // what changed meanwhile was not heard.
    virtual void reloginAccepted();

    // The teacher's tile and the student's own tile, built by the room (null in the shells).
    VideoWidget *teacherVideo() const { return m_pTeacherVideo; }
    VideoWidget *ownVideo() const { return m_pOwnVideo; }

    int deskWidth() const { return m_iDeskWidth; }
    int deskHeight() const { return m_iDeskHeight; }

    void closeEvent(QCloseEvent *event) override;
    // Hidden after its class (not minimised), the window's page views let go of their renderers.
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Whether the room listens to the engine's volume reports (the sixteen-seat and large rooms).
    bool m_bListenAudioVolume = false;

    VideoWidget *m_pTeacherVideo = nullptr;
    VideoWidget *m_pOwnVideo = nullptr;

private:
    // Ends the class: exit attendance, the whole reset, sigEndClass(false, 0).
    void runLeaveSequence(bool confirmedLeave);
    // Puts everything of the class back to a fresh window's state; the room's part through
    // resetRoom.
    void resetClass(bool confirmedLeave);

    QMediaPlayer *m_pMediaPlayer = nullptr;
    QTimer *m_pClassTimer = nullptr;

    std::unique_ptr<RoomChrome> m_chrome;
    std::unique_ptr<BoardTools> m_board;
    std::unique_ptr<RoomPages> m_pages;
    std::unique_ptr<ClassOverlays> m_overlays;
    std::unique_ptr<AnswerRound> m_answers;
    std::unique_ptr<RoomState> m_state;
    std::unique_ptr<RoomMembers> m_members;
    std::unique_ptr<MediaRights> m_media;
    std::unique_ptr<HelpPanel> m_help;

    QVector<QMetaObject::Connection> m_serviceConnections;
    std::unique_ptr<RoomDispatch> m_pDispatch;

    ContentArea m_area;
    int m_iDeskWidth = 0;
    int m_iDeskHeight = 0;
    int m_iNowTime = 0;
    int m_iStartTime = 0;
    int m_iClassId = -1;
    int m_iLessonId = -1;
    // The first tick of this class has announced the client.
    bool m_bFirstTickDone = false;
    // Between connectServiceSignals and the first leave road of the class.
    bool m_bClassActive = false;
    // A class has run since the window's last reset.
    bool m_bResetPending = false;
    // The connection was lost during the class and has not been accepted again yet.
    bool m_bReloginPending = false;
    bool m_bDragging = false;
    QPoint m_dragOffset;
};
