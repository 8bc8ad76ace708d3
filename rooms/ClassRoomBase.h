#pragma once

#include "activities/AnswerHintPage.h"
#include "activities/GeneralListWidget.h"
#include "activities/HelpWidget.h"
#include "activities/OptionWidget.h"
#include "activities/QuestionHelpWidget.h"
#include "activities/RankingRow.h"
#include "activities/ResponderWidget.h"
#include "activities/RestWgt.h"
#include "activities/TinyTimerWidget.h"
#include "lobby/pages/OutTestWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "rooms/AnswerRecord.h"
#include "rooms/BoardArea.h"
#include "rooms/ContentArea.h"
#include "rooms/MemberListReader.h"
#include "rooms/MemberTable.h"
#include "rooms/RoomDispatch.h"
#include "rooms/SeatBook.h"
#include "rooms/ShareKeyRouter.h"

#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QSize>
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
class QVBoxLayout;
class RoomInfo;
class VideoWidget;

// What the three classroom windows share: the frameless window with its title bar, class clock
// and notice bar, the connection of the message server's and the RTC engine's signals for the
// time of one class, every road out of a class, and the pop-ups and pages that every room opens
// on the teacher's messages. The lobby creates a window once per class mode and reuses it; each
// class runs connectServiceSignals .. (a leave road) .. close.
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

    // The re-login notice, shown while the message server connection is being re-established.
    void hideReloginLabel();
    bool isReloginLabelVisible() const;

    QString clockText() const;

    // The answer card of the teacher's question, where the room lays it; none in the shells.
    virtual void openOptionWidget(int optionCount, const QString &rightAnswer);
    int classId() const { return m_iClassId; }
    OutTestWidget *outTestWindow() const { return m_pOutTestWidget; }
    int lessonId() const { return m_iLessonId; }
    // The theme the star ranking opens with.
    int rankingTheme() const { return m_iRankingTheme; }
    const ContentArea &contentArea() const { return m_area; }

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
    // The teacher's countdown reached zero: a notice shows for two seconds (and its card goes,
    // unless the room keeps it).
    void tiny_timer_out();
    void countdown_finished();
    // The centred hint's two seconds are over.
    void close_question_hint();
    // An award animation ended: the award sound stops.
    void animation_finished();
    // The pen button opens (checked) or closes the colour pop-up.
    void selected_pen(bool bClicked);
    // Colour i of the pop-up (0 black .. 5 purple) for both boards.
    void select_pen_color(int index);
    // A press on the plain board closes the colour pop-up.
    void pen_pressed();
    // Undoes the student's last stroke on the board shown and tells the room.
    void undo_line();
    // The help button opens (checked) or closes the help panel.
    void toggleHelpPanel(bool checked);
    // The help panel's choice: 1 the others off, 2 on, 3 the help picture, 0 a report sent.
    void close_help_widget(int iControl);
    void close_help_content();
    // The student pressed the race's buzzer: the overlay goes and the room hears the answer.
    void student_answer();
    // The answer card reported the student's answer: the card goes and the result pop-up shows
    // over the page shown, one at a time.
    void close_option_widget(bool bRight, QString strRightAnswer, QString strData);
    void close_answer_sheet(QString strData) { closeAnswerSheet(strData); }

    // What the pages report. The courseware player asks for the teacher's slide once loaded.
    virtual void ppt_data_info(const QString &data);
    // The game box's result goes to the room as the student's.
    void game_data_info(const QString &strData);
    void game_load_finished(bool bFinish);
    // The lottery page has loaded: it gets the class's members and shows (not after a close).
    void lottery_url_load_finish(bool bFinish);
    void lottery_data_info(const QString &strData);
    // The answer statistics page has loaded: it gets the answers known so far.
    void answer_url_load_finish(bool bFinish);
    // The answer statistics page asks to be closed.
    void answer_info_data(const QString &strData);

protected:
    explicit ClassRoomBase(QWidget *parent);

    // Sizes what the rooms share by the room's content area: the clock label and the notice bar.
    void setContentArea(const ContentArea &area);
    // The title bar, the clock row and nothing else, for a room that lays out no contents yet.
    void layOutShell();
    // The class clock and the award strip on a page of the room's own (a window-sized page at the
    // window's corner, so the rooms' window coordinates hold on it) instead of the window.
    void moveClockRowTo(QWidget *host);

    // The end-of-class notice; its Sure runs teacher_end_class.
    void showTeacherEndNotice();
    // The teacher's class-end message: leave the message server and show the notice.
    void teacherEndedClass();

    // A room message: the board shown sees every one first (strokes undone or cleared; strUid is
    // the sender as the frame names it), then the room's table acts on it. Text that is no room
    // message goes no further (logged).
    virtual void receive_rts_data(const QString &strUid, const QString &strData);

    // The room's domains in the order it tests them, built once, at the first message. The shell
    // rooms know the teacher's class end only.
    virtual RoomDispatch dispatchTable();
    // Rows that every room shares, for the rooms' tables.
    // "class": the teacher ended the class.
    RoomDispatch::Domain classRow();
    // "responder": the quick-answer race over the board shown ("start", "result", "end").
    RoomDispatch::Domain responderRow();
    // "timer": the teacher's countdown ("open"; every other command closes it).
    RoomDispatch::Domain timerRow();
    // "lottery": the lottery page ("open", "start", "close").
    RoomDispatch::Domain lotteryRow();
    // "game": the game box ("open" feeds it, "start", "close"; "submit" is the students' own).
    RoomDispatch::Domain gameRow();
    // "reward_statistics": the star ranking over the board shown ("open", "close").
    RoomDispatch::Domain rewardStatisticsRow();
    // "drawremove": the teacher's eraser takes the item under the point off the board shown.
    RoomDispatch::Domain drawRemoveRow();
    // The rows whose own halves every room shares; what a room does for the class or for another
    // student it adds through the hooks below. "open" gives the right, any other command (or
    // none) takes it; "mode" "all" is the whole class, "single" the student "uid".
    // "video": the camera.
    RoomDispatch::Domain videoRow();
    // "audio": the microphones; for the whole class every member of the roster is heard or not.
    // "single" means one student; any other mode does nothing.
    RoomDispatch::Domain audioRow();
    // "award" "six": the animation of "award_index" for the whole class or one student.
    RoomDispatch::Domain awardRow();
    // "pen": the drawing right.
    RoomDispatch::Domain penRow();
    // "video_move": the own tile or another student's dragged over the board (a drag's "start"
    // and "end" move nothing).
    RoomDispatch::Domain videoMoveRow();
    // "i-clicker": the answer round ("open", "submit", "end", "close").
    RoomDispatch::Domain clickerRow();

    // What the shared rows ask of the room.
    // The race winner: the last member of the class with that id; the student's own name for the
    // own id; the empty text for nobody.
    virtual QString responderWinnerName(qint64 uid) const;
    // Where the countdown's card goes: beside the notice bar, on the window (by default).
    virtual QPoint countdownPosition() const;
    virtual QWidget *countdownHost() const;
    // The lines of the star ranking; the shells have no seats.
    virtual QList<RankingRow> rankingRows() const;
    // What the lottery page gets once loaded: the class's roster and the lottery's kind.
    virtual QJsonObject lotteryInfo() const;
    // What the answer statistics page gets once loaded.
    virtual QJsonObject answerResultsForLoadedPage() const;

    // What the shared media rows ask of the room. The defaults act on the own tile alone.
    // The whole class's camera; the own camera by default.
    virtual void setClassVideo(bool open);
    // Another student's camera; nothing by default.
    virtual void setStudentVideo(uid_t uid, bool open);
    // The whole class's microphones (the roster's voices follow); the own one by default.
    virtual void setClassAudio(bool open);
    // The teacher switched the own microphone alone.
    virtual void setOwnMicrophone(bool open);
    // Another student's voice, after the engine has been told; nothing by default.
    virtual void setStudentAudio(uid_t uid, bool open);
    // The award for the whole class or for one student; each returns whether the award sound
    // plays (by default always).
    virtual bool playClassAward(int kind);
    virtual bool playStudentAward(qint64 uid, int kind);
    // The drawing right the teacher gave or took from the own student alone: the buttons, the
    // boards and the own badge by default.
    virtual void setOwnDrawing(bool open);
    // The pen of the whole class or of another student changed; nothing by default.
    virtual void studentPenChanged();
    // The size that "left" and "top" fractions of a dragged tile are taken of.
    virtual QSize boardAreaSize() const;
    // The game box's size over the board: the board's own by default.
    virtual QSize gamePageSize() const;
    // Another student's tile dragged over the board to that point; nothing by default.
    virtual void moveStudentTile(qint64 uid, const QPoint &point);

    // The steps of the answer round's row, for rooms that choose between cards.
    void clickerOpen(const RoomMessage &message);
    void clickerSubmit(const RoomMessage &message);
    void clickerEnd();
    void clickerClose();
    // Where the ranking lies and its dim layer's place: the board shown, over the board area (null
    // without a board). The list is centred on the whiteboard when that holds it, else in the layer.
    virtual QWidget *tableHost(QRect *area) const;

    // The answer round.
    struct AnswerRules
    {
        // Only answers equal to the right answer are listed; else every answer is.
        bool rightAnswersOnly = false;
        // A question is closed once: a second close (the teacher's end after the pop-up closed
        // by itself) does nothing, so the own answer is never listed twice.
        bool closeOnce = false;
    };
    virtual AnswerRules answerRules() const;
    // Whether a game result that is no JSON object still goes to the room, as an empty object.
    virtual bool sendsUnreadableGameResult() const;

    // The board of the page shown, or null while the room has no board area.
    BoardView *currentBoard() const;
    // The page the board area shows, or null.
    QWidget *shownPage() const;

    // The courseware page: the player of that document, when its id is one plain folder name
    // (else logged and nothing loaded). Returns whether it loads.
    bool loadCourseware(const QString &docId);
    // Brings the courseware player to the page and step of m_iPageNum and m_iStepNum.
    void jumpCoursewareSlide();
    // The teacher turns to the courseware: the game, lottery and answer pages are put aside and the
    // ranking closes.
    void hidePagesForCourseware();
    // The ranking with its dim layer, if open.
    void closeRankingList();

    // The answer card and its results.
    void closeOptionWidget();
    // The result pop-up closed, or the teacher ended the question: the own answer (strData, the
    // card's "submit" message, or empty) joins the class's answers and the statistics page opens.
    void closeAnswerSheet(const QString &strData);
    // The result pop-up on its dim layer over the page shown, sized to that page (an earlier one
    // goes first); null when the room has no board.
    AnswerHintPage *openAnswerResult(bool bRight, const QString &rightAnswer, const QString &data);
    // The result pop-up and its dim layer go together.
    void closeAnswerResult();
    // The answer statistics page over the page shown, loaded anew and shown.
    virtual void showAnswerStatistics();
    // The own answer on the answer card was right or wrong; nothing by default.
    virtual void answerCardResult(bool right);
    // Another student answered: the statistics page, when it shows, gets the whole list.
    void feedAnswerPage();
    // Hides a page and empties it, when it holds one.
    static void emptyPage(WebViewWidget *page);

    // Hooks for the rooms' own contents. The shells leave them empty.
    // The message server's and RTC engine's signals, connected for the time of a class.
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

    // First tick of each class's clock: the room announces itself (client ready) and asks for the
    // room state (requestShareObjects).
    virtual void firstClockTick();
    // Every tick of the class clock, after the clock shows it and before the first tick's work.
    virtual void classClockTicked();
    // Puts the room's own widgets back to the state of a freshly built window. The base has
    // already put back what it holds; confirmedLeave is true on the road through the leave prompt.
    virtual void resetRoom(bool confirmedLeave);
    // The part of the reset that the teacher's class end does at once, before reporting the
    // class's end; the close that follows runs the whole reset.
    virtual void resetForTeacherEnd();
    // The stars shown on the student's own tile, reported with the teacher's class end.
    virtual int ownStarCount() const;
    // The widget that shows the student's own camera, or null while the room has none.
    virtual QWidget *localVideoView() const;
    // The message server accepted the login again after the connection was lost during the class:
    // what changed meanwhile was not heard.
    virtual void reloginAccepted();

    // The teacher's tile and the student's own tile, built by the room (null in the shells).
    VideoWidget *teacherVideo() const { return m_pTeacherVideo; }
    VideoWidget *ownVideo() const { return m_pOwnVideo; }
    // The first picture of a remote user who is not the teacher; the room shows it where it binds
    // that user.
    virtual void remoteVideoShown(uid_t uid);
    // The own microphone as the teacher switches it, with its badge on the own tile.
    void setOwnAudioOpen(bool open);
    // The own camera as the teacher switches it, with its picture on the own tile.
    void setOwnVideoOn(bool on);
    // Between classes: a camera the teacher turned off is on again for the next class, and the
    // microphone is as the room starts a class.
    static void restoreOwnMedia(bool microphoneMuted);

    // The out-of-class test window (sixteen-seat and large rooms): opened on the teacher's request,
    // when there is none yet, on the class's test paper over the available desktop; closed (its
    // page first) when the answer has been handed in.
    void openOutTestWindow(int dpi);
    void closeOutTestWindow();

    // The camera stored in the settings, when it names one of the present cameras.
    void selectSavedCamera();
    int deskWidth() const { return m_iDeskWidth; }
    int deskHeight() const { return m_iDeskHeight; }

    QWidget *titleBar() const { return m_pTitleBar; }
    QLabel *clockLabel() const { return m_pClockLabel; }
    // The blue bar beside the clock; the award row fills its layout.
    QWidget *noticeBar() const { return m_pNoticeBar; }
    QHBoxLayout *noticeLayout() const { return m_pNoticeLayout; }
    // Empties the award row.
    void clearAwardRow();

    // The centred hint: shows text for two seconds (a new hint restarts the two seconds).
    void showHint(const QString &text);
    QLabel *hintLabel() const { return m_pHintLabel; }
    QMediaPlayer *mediaPlayer() const { return m_pMediaPlayer; }

    // Where the quick-answer overlay and the game, lottery and answer pages rest while no board
    // holds them: nowhere (built without parent) unless the room names a home, before building
    // them. A home keeps them hidden children of the window.
    void setOverlayHome(QWidget *home) { m_pOverlayHome = home; }
    QWidget *overlayHome() const { return m_pOverlayHome; }

    // The quick-answer overlay, built once at its home (the dispatcher lays it over the page
    // shown), and its time-out: after the timer started here the overlay hides itself.
    void createResponder(const QSize &size, bool squareCorners);
    ResponderWidget *responder() const { return m_pResponderWidget; }
    // Hides the overlay and its waiting, buzzer, end and result parts.
    void hideResponder();
    // Starts the time-out, replacing one that runs.
    void startResponderTimer(int msec);
    void killResponderTimer();
    int responderTimerId() const { return m_iResponderTimerId; }

    // The game, lottery and answer-statistics pages, built once at the overlays' home, hidden.
    void createPages(const QSize &size);
    WebViewWidget *gamePage() const { return m_pGamePage; }
    WebViewWidget *lotteryPage() const { return m_pLotteryPage; }
    WebViewWidget *answerPage() const { return m_pAnswerPage; }

    // Closes the teacher's countdown card, if one is open.
    void closeCountdown();

    // The board area, built once by the room (which lays out its stack). Its widgets are children
    // of host (the window when null): a window-sized page at the window's corner.
    void createBoardArea(const QSize &stackSize, const QSize &boardInset, QWidget *host = nullptr);
    BoardArea *boardArea() const { return m_pBoardArea.get(); }
    // true: the courseware page with its board over it; false: that board put away.
    void switchBoardPage(bool courseware);

    // The pen and undo buttons on the room's own panel; the colour pop-up opens popupDx from the
    // panel's left edge, just above the pen button.
    void createPenTools(QWidget *panel, const QRect &pen, const QRect &undo, int iconSide, int popupDx);
    QPushButton *penButton() const { return m_pPenBtn; }
    QPushButton *undoButton() const { return m_pUndoBtn; }
    QWidget *penColorPopup() const { return m_pPenColorPopup; }
    QString penColor() const { return m_strPenColor; }
    // The drawing right: both boards, the two buttons and the own tile's pen badge.
    void setPenEnabled(bool enabled);
    // The own tile's pen badge; the room that has one shows or hides it.
    virtual void setOwnPenBadgeVisible(bool visible);

    // --- Room state: the shared objects of the message server ------------------------------------
    // What the first tick asks for, each (key, kind), in this order; the base asks for nothing.
    virtual QVector<QPair<QString, QString>> shareObjectRequests() const;
    // Asks the message server for them, without waiting for the replies.
    void requestShareObjects();
    // How the room tells the keys of shared objects apart (ShareKeyRouter).
    virtual ShareKeyRouter::Room shareKeyRoom() const;
    // One handler that a key reaches, with the value's text (uid: the writer of a live change).
    // The base applies the boards' pages and strokes, the ranking theme, the star counts and the
    // room info; a room handles its own targets and hands the rest on.
    virtual void applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                                  const QString &uid, const QString &key, const QString &text);

    // A fetched room info: the page the teacher shows (with its courseware), the room's own
    // members (applyRoomInfoExtras), then the break. A text that is no JSON does nothing; a JSON
    // value that is no object asks for the whiteboard's page.
    void applyFetchedRoomInfo(const QString &key, const QString &text);
    // A live room info: only the break (rooms that follow page changes there override this).
    virtual void applyLiveRoomInfo(const QString &key, const QString &text);
    // The room info's members that only some rooms read (the team score bar), between the page
    // and the break.
    virtual void applyRoomInfoExtras(const RoomInfo &info);
    // The room info named a courseware document, which is loading now; the small room turns its
    // board to the document's page at once, the others wait for the page's report.
    virtual void coursewareOpened();
    // The board over the courseware on the page m_iPageNum, its strokes asked for when it holds
    // none yet.
    virtual void turnCoursewareBoard();
    // The whiteboard page: the board shown in the mode of its key, its strokes asked for under
    // boardKey (the room info's own board key).
    void showRoomBoard(const QString &boardKey);
    // The break a room info of that key brings (fetched or live); the base applies it as applyRest,
    // the pop-up of the board area's size.
    virtual void applyRoomRest(const QString &roomInfoKey, bool rest, ShareKeyRouter::Delivery delivery);
    // The break: the pen goes whatever rest is; the teacher's video gives way to the tile's
    // picture during it (and comes back at its end when teacherVideoBack); one pop-up while it
    // lasts, closed when it ends, over host at place (default: over the whole page shown).
    void applyRest(bool rest, bool teacherVideoBack = true, QWidget *host = nullptr,
                   const QRect &place = QRect());
    // The ranking list's theme of a "theme" value.
    void applyTheme(const QString &text);
    // A "starcount" object: each student's count on the room's tiles (setMemberStarCount) and,
    // for the student at this client, on the own tile and in the award row.
    void applyStarCounts(const QString &text);
    virtual void setMemberStarCount(uid_t member, int count);
    virtual void setOwnStarCount(int count);
    // The award row beside the clock: the pictures of the own star total, largest first.
    void showRewardStrip(int stars);
    int rewardStripSize() const { return m_listAwardLabels.size(); }

    // --- Members and seats ------------------------------------------------------------------
    // The room's tiles: seats of the seat book, each taken and freed with a seat position.
    void createSeatBook(int seats);
    SeatBook &seatBook() { return m_seatBook; }
    const SeatBook &seatBook() const { return m_seatBook; }
    const MemberTable &members() const { return m_members; }
    // Who a member list does not seat: the teacher and the student at this client.
    virtual MemberListReader::Exclusions memberExclusions() const;
    // The student at this client as the first member of every member list, for the rooms that
    // seat the student among the others (on the first tile); none in the base.
    virtual std::optional<MemberRecord> ownMemberRecord() const;
    // A member the table did not know yet: each member of a member list, and a new arrival.
    virtual void memberAdded(const MemberRecord &member);
    // Why a member takes a tile.
    enum class SeatCause
    {
        List,
        Join,
        // An arrival of a member who already holds the tile.
        Rejoin,
    };
    // The room shows the member on the tile that the seat book gave it.
    virtual void showSeat(const SeatBook::Seat &seat, const MemberRecord &member, SeatCause cause);
    // The tile is free again: its member (formerMember) has left or is no longer listed.
    virtual void freeSeat(int tile, uid_t formerMember);
    // After a departure: the tile's seat position is now seat.position.
    virtual void placeSeat(const SeatBook::Seat &seat);
    // The teacher left the room ("T" and the teacher's user id).
    virtual void teacherLeft();
    // The teacher came (back) into the room.
    virtual void teacherJoined();
    // After a member list, after an arrival of a student and after a departure (seats re-packed).
    virtual void afterMemberList();
    virtual void afterMemberJoin();
    virtual void afterMemberLeft();
    // The class data's member list follows the table, for the pages and pop-ups that read it.
    void publishMembers() const;
    // The button that opens the help panel: the small room's video control, the seat rooms' audio
    // button. Checkable; built once by the room.
    QPushButton *createHelpButton(const QRect &geometry);
    QPushButton *helpButton() const { return m_pHelpButton; }
    // What the help panel's switch turns off for the other students: the small room their video,
    // the seat rooms their audio. The room keeps whether they are off; it lasts for the class.
    struct OthersSwitch
    {
        QString closeLabel; // the switch while the others are on
        QString openLabel;  // the switch while they are off
        QString closedHint;
        QString openedHint;
    };
    virtual OthersSwitch othersSwitchTexts() const;
    virtual bool othersSwitchedOff() const;
    virtual void switchOthers(bool off);

    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Whether the room listens to the engine's volume reports (the sixteen-seat and large rooms).
    bool m_bListenAudioVolume = false;
    // Whether the countdown's card stays at zero until the teacher's next "timer" (the sixteen-seat
    // room); else it goes when it reaches zero.
    bool m_bCountdownStaysAtZero = false;
    // Whether the pen button shows the colour chosen (the small room); else it keeps its one icon.
    bool m_bPenIconFollowsColour = true;

    VideoWidget *m_pTeacherVideo = nullptr;
    VideoWidget *m_pOwnVideo = nullptr;

    // Pop-ups of one class, each closed and forgotten by the reset (or the next opening).
    QPointer<TinyTimerWidget> m_pTinyTimerWidget;
    QPointer<OptionWidget> m_pOptionWidget;
    // The answer result pop-up and the dim layer under it live and die together.
    QPointer<AnswerHintPage> m_pAnswerHintPage;
    QPointer<QWidget> m_pAnswerMask;
    QPointer<GeneralListWidget> m_pRankingList;
    QPointer<QWidget> m_pRankingMask;
    QPointer<RestWgt> m_pRestWgt;
    // The help panel of the video or audio button, and the help picture it opens.
    QPointer<QuestionHelpWidget> m_pQuestionHelpWidget;
    QPointer<HelpWidget> m_pHelpWidget;

    // The courseware shown, the lottery and the answer card's results.
    QString m_strDocId;
    int m_iPageNum = 1;
    int m_iPageCount = 0;
    int m_iStepNum = 0;
    int m_iStepCount = 0;
    int m_iLotteryType = 0;
    QString m_strRightAnswer;
    QList<AnswerRecord> m_listAnswers;
    int m_iRankingTheme = 0;
    // The current question has been closed (rooms that close a question once).
    bool m_bAnswerSheetClosed = false;

private:
    // Ends the class: exit attendance, the whole reset, sigEndClass(false, 0).
    void runLeaveSequence(bool confirmedLeave);
    // Puts everything of the class back to a fresh window's state; the room's part through
    // resetRoom.
    void resetClass(bool confirmedLeave);
    void recordExitAttendance();
    void closeLeaveDialog();
    // The dimmed overlay with one prompt of the given button set (replacing an earlier one).
    MessageWidget *openLeavePrompt(int type, const QString &content);
    void showClockFor(bool started);
    // The default pen on both boards and the button, drawing off, the colour pop-up closed.
    void resetPen();
    void closePenColorPopup();
    // Hides a page, takes it off the board it was laid on and empties it.
    void putPageAway(WebViewWidget *page);
    // Whether a load that finished brought a page of the web application (not an emptied view).
    static bool showsWebAppPage(const WebViewWidget *page);

    // The shared rows' steps.
    void responderStart(const RoomMessage &message);
    void responderResult(const RoomMessage &message);
    void responderEnd(const RoomMessage &message);
    void timerOpen(const RoomMessage &message);
    void lotteryOpen(const RoomMessage &message);
    void lotteryStart(const RoomMessage &message);
    void lotteryClose(const RoomMessage &message);
    void gameOpen(const RoomMessage &message);
    void gameStart(const RoomMessage &message);
    void gameClose(const RoomMessage &message);
    void rankingOpen(const RoomMessage &message);
    void drawRemove(const RoomMessage &message);
    void onVideo(const RoomMessage &message);
    void onAudio(const RoomMessage &message);
    void onAward(const RoomMessage &message);
    void onPen(const RoomMessage &message);
    void onVideoMove(const RoomMessage &message);

    QWidget *m_pTitleBar = nullptr;
    QLabel *m_pLogoLabel = nullptr;
    QLabel *m_pTitleLabel = nullptr;
    QLabel *m_pReloginLabel = nullptr;
    QPushButton *m_pMinBtn = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    QLabel *m_pBackgroundLabel = nullptr;
    QLabel *m_pClockLabel = nullptr;
    QWidget *m_pNoticeBar = nullptr;
    QHBoxLayout *m_pNoticeLayout = nullptr;
    QVector<QLabel *> m_listAwardLabels;
    QLabel *m_pHintLabel = nullptr;
    QTimer *m_pHintTimer = nullptr;
    QMediaPlayer *m_pMediaPlayer = nullptr;
    QTimer *m_pClassTimer = nullptr;
    QWidget *m_pLeaveMask = nullptr;
    MessageWidget *m_pLeaveDialog = nullptr;
    QPointer<QLabel> m_pCountdownLabel;
    QTimer *m_pCountdownLabelTimer = nullptr;
    QWidget *m_pOverlayHome = nullptr;
    QPointer<ResponderWidget> m_pResponderWidget;
    QPointer<WebViewWidget> m_pGamePage;
    QPointer<WebViewWidget> m_pLotteryPage;
    QPointer<WebViewWidget> m_pAnswerPage;
    QPointer<OutTestWidget> m_pOutTestWidget;
    std::unique_ptr<BoardArea> m_pBoardArea;
    QWidget *m_pPenPanel = nullptr;
    QPushButton *m_pPenBtn = nullptr;
    QPushButton *m_pUndoBtn = nullptr;
    QPointer<QWidget> m_pPenColorPopup;
    QPushButton *m_pHelpButton = nullptr;
    QString m_strPenColor;
    int m_iPenPopupDx = 0;

    QVector<QMetaObject::Connection> m_serviceConnections;
    std::unique_ptr<RoomDispatch> m_pDispatch;

    ContentArea m_area;
    int m_iDeskWidth = 0;
    int m_iDeskHeight = 0;
    int m_iNowTime = 0;
    int m_iStartTime = 0;
    int m_iElapsed = 0;
    int m_iClassId = -1;
    int m_iLessonId = -1;
    int m_iResponderTimerId = 0;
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

    MemberTable m_members;
    SeatBook m_seatBook{0};
};
