#pragma once

#include "lobby/pages/OutTestWidget.h"

#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QVector>
#include <QWidget>

class MessageWidget;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

// What the three classroom windows share: the frameless window with its title bar and class
// clock, the connection of the message server's and the RTC engine's signals for the time of one
// class, and every road out of a class. The lobby creates a window once per class mode and
// reuses it; each class runs connectServiceSignals .. (a leave road) .. close.
//
// Every leave road records the exit attendance before the window reports sigEndClass:
// - the confirmed leave (close button, then Sure) and closing the window: (false, 0);
// - the teacher's class end: (true, own star count);
// - another login of the account: sigOtherLogin, then the confirmed leave.
class ClassRoomBase : public QWidget
{
    Q_OBJECT

public:
    ~ClassRoomBase() override;

    // Connects the message server's and the RTC engine's signals to this window for one class.
    // Connecting again first drops the earlier connections, so each signal reaches its slot once.
    void connectServiceSignals();
    void disconnectServiceSignals();
    bool serviceSignalsConnected() const { return !m_serviceConnections.isEmpty(); }

    // Keeps the lesson and the class data's current class id (the one the exit attendance reports)
    // and puts the board back to the start of a class. Always true.
    virtual bool initBoardState(int lessonId);

    // Both in seconds since the epoch: "00:00:00" before the start, the elapsed time after it,
    // ticking every second.
    void startClassClock(int serverTime, int startTime);

    // The re-login notice, shown while the message server connection is being re-established.
    void hideReloginLabel();
    bool isReloginLabelVisible() const;

    QString clockText() const;
    int classId() const { return m_iClassId; }
    OutTestWidget *outTestWindow() const { return m_pOutTestWidget; }
    int lessonId() const { return m_iLessonId; }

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

protected:
    explicit ClassRoomBase(QWidget *parent);

    // The end-of-class notice; its Sure runs teacher_end_class.
    void showTeacherEndNotice();
    // The teacher's class-end message: leave the message server and show the notice.
    void teacherEndedClass();

    // Hooks for the rooms' own contents. The shells leave them empty.
    // The message server's and RTC engine's signals, connected for the time of a class.
    virtual void receive_rts_data(const QString &strUid, const QString &strData);
    virtual void receive_share_object_data(const QString &strKey, const QString &strType,
                                           const QString &strMes);
    virtual void update_share_object_data(const QString &strUid, const QString &strKey,
                                          const QString &strType, const QString &strMes);
    virtual void member_join(const QString &strUid, const QString &strName, const QString &strAgoraId,
                             const QString &strRole);
    virtual void member_offline(const QString &strMsg);
    virtual void room_member(const QString &strMembers);
    virtual void user_join(uint uid, int elapsed);
    virtual void user_offline(uint uid, int reason);
    virtual void first_Local_video_frame(int width, int height, int elapsed);
    virtual void first_remote_video_decoded(uint uid, int width, int height, int elapsed);
    virtual void first_remote_video_frame_drawn(uint uid, int width, int height, int elapsed);
    virtual void user_enable_video(uint uid, bool muted);
    virtual void audio_quality(uint uid, int quality, ushort delay, ushort lost);
    virtual void network_quality(uint uid, int txQuality, int rxQuality);
    virtual void audio_volume(uint uid, int volume);

    // First tick of each class's clock: the room announces itself and asks for the room state.
    virtual void firstClockTick() = 0;
    // Puts the room's own widgets back to the state between classes; confirmedLeave is true on
    // the road through the leave prompt (which also closes the rest-break pop-up).
    virtual void resetRoom(bool confirmedLeave);
    // The part of the reset that the teacher's class end does.
    virtual void resetForTeacherEnd();
    // The stars shown on the student's own tile, reported with the teacher's class end.
    virtual int ownStarCount() const;
    // The widget that shows the student's own camera, or null while the room has none.
    virtual QWidget *localVideoView() const;

    // The out-of-class test window (sixteen-seat and large rooms): opened on the teacher's request,
    // when there is none yet, on the class's test paper over the available desktop; closed (its
    // page first) when the answer has been handed in.
    void openOutTestWindow(int dpi);
    void closeOutTestWindow();

    // The camera stored in the settings, when it names one of the present cameras.
    void selectSavedCamera();
    QVBoxLayout *contentLayout() const { return m_pContentLayout; }
    int deskWidth() const { return m_iDeskWidth; }
    int deskHeight() const { return m_iDeskHeight; }

    // Whether the room listens to the engine's volume reports (the sixteen-seat and large rooms).
    bool m_bListenAudioVolume = false;

    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void runLeaveSequence(bool confirmedLeave);
    void recordExitAttendance();
    void closeLeaveDialog();
    // The dimmed overlay with one prompt of the given button set (replacing an earlier one).
    MessageWidget *openLeavePrompt(int type, const QString &content);
    void showClockFor(bool started);

    QLabel *m_pLogoLabel = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QLabel *m_pReloginLabel = nullptr;
    QPushButton *m_pMinBtn = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QLabel *m_pClockLabel = nullptr;
    QVBoxLayout *m_pContentLayout = nullptr;
    QTimer *m_pClassTimer = nullptr;
    QWidget *m_pLeaveMask = nullptr;
    MessageWidget *m_pLeaveDialog = nullptr;
    QPointer<OutTestWidget> m_pOutTestWidget;

    QVector<QMetaObject::Connection> m_serviceConnections;

    int m_iDeskWidth = 0;
    int m_iDeskHeight = 0;
    int m_iNowTime = 0;
    int m_iStartTime = 0;
    int m_iElapsed = 0;
    int m_iClassId = -1;
    int m_iLessonId = -1;
    // The first tick of this class has announced the client.
    bool m_bFirstTickDone = false;
    // The confirmed leave has run; the close that the lobby sends next must not run it again.
    bool m_bLeaveDone = false;
    // Between connectServiceSignals and the leave road that ends the class.
    bool m_bClassActive = false;
    bool m_bDragging = false;
    QPoint m_dragOffset;
};
