#pragma once

#include "rooms/ClassRoomBase.h"
#include "rooms/MemberTable.h"
#include "rooms/SeatBook.h"
#include "rooms/seats/SeatRoomMetrics.h"

#include <QPointer>
#include <array>

class PrimerTestWidget;
class HeadPickerHost;
class QLabel;
class QPushButton;
class QTimer;
class StudentHeaderWidget;
class VideoWidget;

// What the two seat rooms (the sixteen-seat and the large-class window) share on top of every
// classroom window: the side column (teacher tile, own panel with the hand-up, pen and undo
// buttons and the own tile, hint picture), sixteen seats without video (seat 0 the student's own),
// the stage tile that shows a student the teacher called up, the out-of-class test and audio
// buttons, and what the teacher's switches and the engine's reports do to them.
//
// Everything is placed from SeatRoomMetrics; the room builds its tree from the pieces below in its
// own order. The help panel's switch mutes the other students' audio here. Between classes the
// seats, the seat book, the member table, the stage, the hand-up and the tiles go back to a fresh
// window's state.
class SeatRoomBase : public ClassRoomBase
{
    Q_OBJECT

public:
    static constexpr int SeatCount = SeatRoomMetrics::SeatCount;
    static constexpr int HandUpSeconds = 60;

    const SeatRoomMetrics &metrics() const { return m_metrics; }
    int dpi() const { return m_iDpi; }

    // Also enables the hand-up button.
    bool initBoardState(int lessonId) override;

    // Hands in the out-of-class test: data is the text the test page submitted.
    void submitOutTest(const QString &data);

    // Joins the class's own RTC channel as a broadcaster with the microphone muted (a failed join
    // is only logged), and sets up the student's own tile and seat.
    void joinChannel();

    // What the teacher and the room state switch.
    // A head picture (1 to 24) on every seat of that member that is online.
    void setHeaderIcon(uid_t uid, int icon);
    // Everybody's audio: every seat's voice picture and flag, the own badge and microphone.
    void setAllSeatsAudio(bool open);
    // One other student's audio flag on that member's seats; the stage tile's voice badge goes.
    void setSeatAudio(uid_t uid, bool open);
    // The own camera.
    void setLocalVideoOn(bool on) { setOwnVideoOn(on); }

    bool othersAudioMuted() const { return m_bOthersAudioMuted; }

    // The answer card over the seat area, with the own head picture for the answer.
    void openOptionWidget(int optionCount, const QString &rightAnswer) override;
    // The avatar list ("header", fetched): every listed head picture on its member's seats, the
    // student's own number kept; the first list without the student's picture (or the empty
    // text) offers the picker.
    void vParseHeaderIconData(const QString &data);
    // The student's own head-picture number (1 to 24).
    int ownIconIndex() const { return m_iIconIndex; }
    HeadPickerHost *headPicker() const { return m_pHeadPicker; }

public slots:
    // The out-of-class test button opens the test window (one at a time).
    void open_out_test();
    // The student raises a hand: the room hears it, the own seat shows it and the button waits
    // for a minute, counting down over itself.
    void hand_up();
    void hand_time_out();
    // The test statistic panel's close button.
    void close_test_statistic();
    // The picker's choice: sent as the student's entry of "header", shown on the own seat; the
    // picker goes.
    void close_head_selected_widget(int index);

protected:
    SeatRoomBase(SeatRoomMetrics::Room room, int dpi, QWidget *parent);

    // --- The seat rooms' rows of room messages ---------------------------------------------------
    // "header_move": a seat tile dragged over the board ("start", "move" and "end" alike; no other
    // command moves it).
    RoomDispatch::Domain headerMoveRow();
    // "header_pk": a seat tile goes onto the board with voice and pen ("up") or back ("down").
    RoomDispatch::Domain headerPkRow();
    // "rostrum": a student on the stage with camera, voice and pen ("up", "down", "reset").
    RoomDispatch::Domain rostrumRow();
    // "out_test" "open": the out-of-class test button and window.
    RoomDispatch::Domain outTestRow();
    // "in_test_statistic": the class's test statistic panel over the board ("open", "close").
    RoomDispatch::Domain testStatisticRow();
    // The teacher's commands both seat rooms test in one run, in this order: "audio", "class",
    // "responder", "header_move", "header_pk", "timer", "rostrum", "video_move", "lottery",
    // "reward_statistics".
    QVector<RoomDispatch::Domain> teacherCommandRows();
    // And the last ones: "out_test", "in_test_statistic", "game", "pen".
    QVector<RoomDispatch::Domain> closingRows();

    // The whole tree of a seat room from the pieces below, on the content host, with the window's
    // controls over everything else and the pen tools enabled (a class's set-up disables them).
    void buildSeatRoom();

    // --- The pieces of the tree, each placed at its home from the metrics ---------------------
    // Where the pieces below go (the window unless the room names a window-sized page at the
    // window's corner, whose coordinates are then the window's). The out-of-class test button
    // and the stage tile stay on the window.
    void setContentHost(QWidget *host) { m_pContentHost = host; }
    QWidget *contentHost() const
    {
        return m_pContentHost ? m_pContentHost : const_cast<SeatRoomBase *>(this);
    }
    // The title bar, the class clock and the reward strip.
    void placeClockRow();
    // The teacher tile, the own panel with its buttons and the own tile, the hand-up timer and the
    // hint picture.
    void createSideColumn();
    // The stage tile: a hidden child of the window until the teacher calls a student up.
    void createStageTile();
    // The seat area with its sixteen seats, hidden, each at its first place with its home.
    void createSeatArea();
    // The out-of-class test button (hidden) and the audio button.
    void createCornerButtons();

    StudentHeaderWidget *seat(int index) const;
    // The first seat bound to the member; -1 when none is.
    int seatOf(uid_t uid) const;
    VideoWidget *stageVideo() const { return m_pStageVideo; }
    QLabel *ownPanel() const { return m_pOwnPanel; }
    QLabel *seatArea() const { return m_pSeatArea; }
    QPushButton *handUpButton() const { return m_pHandUpBtn; }
    QPushButton *outTestButton() const { return m_pOutTestBtn; }
    QTimer *handUpTimer() const { return m_pHandUpTimer; }
    // The style of the count-down over the hand-up button; %1 is half the button's width.
    virtual QString handUpLabelStyle() const = 0;

    // The student's own seat: seat 0 with the number on the class's roster and the name.
    void seatOwnStudent();
    // The own tile's name, its badges hidden, shown.
    void prepareOwnTile();
    // What the own tile shows as its name.
    virtual QString ownTileName() const;
    // The number on the class's roster and the name, as the own seat shows them.
    static QString ownSeatName();
    // The own tile back in its panel, at its home above the buttons.
    void returnOwnTile();
    // A seat the teacher had called onto the board back at its home in the seat area, its audio
    // closed (the student's voice muted).
    void returnSeatFromStage(int index);
    // Whom the stage tile shows (RoomIds::None: nobody).
    uid_t stageUid() const { return m_uStageUid; }

    // The engine's reports.
    void first_Local_video_frame(int width, int height, int elapsed) override;
    void remoteVideoShown(uid_t uid) override;
    void user_enable_video(uint uid, bool muted) override;
    void network_quality(uint uid, int txQuality, int rxQuality) override;
    void audio_volume(uint uid, int volume) override;

    OthersSwitch othersSwitchTexts() const override;
    bool othersSwitchedOff() const override { return m_bOthersAudioMuted; }
    void switchOthers(bool off) override;

    // What the shared rows ask of a seat room.
    void setClassAudio(bool open) override;
    void setOwnMicrophone(bool open) override;
    void setStudentAudio(uid_t uid, bool open) override;
    // Awards on the seats of present members, the own and the stage tile; the sound plays for the
    // whole class and for the own student only.
    bool playClassAward(int kind) override;
    bool playStudentAward(qint64 uid, int kind) override;
    // The teacher's pen for the own student alone: the badge and both boards, the buttons stay.
    void setOwnDrawing(bool open) override;
    void studentPenChanged() override;
    QSize boardAreaSize() const override { return m_metrics.pageSize(); }
    // The board area, the size the game page was built with.
    QSize gamePageSize() const override { return boardAreaSize(); }
    // Whoever is on the stage.
    void moveStudentTile(qint64 uid, const QPoint &point) override;
    // The present members' seats.
    QList<RankingRow> rankingRows() const override;
    // The roster with the head pictures of the members' seats; the seat rooms' "mode" 16.
    QJsonObject lotteryInfo() const override;
    // The page gets every right answer with its picture and the own account.
    QJsonObject answerResultsForLoadedPage() const override;
    AnswerRules answerRules() const override;
    bool sendsUnreadableGameResult() const override { return true; }
    // The test statistic panel with its dim layer, when open.
    void closeTestStatistic();

    // The hand-up count-down over the button.
    void classClockTicked() override;
    void resetRoom(bool confirmedLeave) override;

    // --- Room state shared by the seat rooms ----------------------------------------------------
    // The out-of-class test switch, the avatar list and its live entries; the rest goes to the
    // base (boards, room info, theme, stars).
    void applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                          const QString &uid, const QString &key, const QString &text) override;
    // A live room info follows the teacher: the break first, then the page; a new document loads,
    // the same one turns to the page and step and puts the activities' pages aside.
    void applyLiveRoomInfo(const QString &key, const QString &text) override;
    // Whether a live room info that shows the whiteboard asks for its strokes.
    virtual bool liveBoardAsksForPage(const QString &roomInfoKey) const;
    // The loaded courseware also turns the board over it to the teacher's page.
    void ppt_data_info(const QString &data) override;
    // The mode of the board over the courseware.
    virtual QString coursewareBoardMode() const;
    // In that mode.
    void turnCoursewareBoard() override;
    // A star count on every seat of that member and on the stage tile while it shows the member.
    void setMemberStarCount(uid_t member, int count) override;
    void setOwnStarCount(int count) override;

    // Members: the student's own record first, on seat 0; the others' video is not received.
    std::optional<MemberRecord> ownMemberRecord() const override;
    void memberAdded(const MemberRecord &member) override;
    void showSeat(const SeatBook::Seat &seat, const MemberRecord &member, SeatCause cause) override;
    void freeSeat(int tile, uid_t formerMember) override;
    void placeSeat(const SeatBook::Seat &seat) override;
    // The teacher left: drawing, the own microphone and the stage end; every seat comes back.
    void teacherLeft() override;
    // Whether the teacher's departure hides the teacher's video.
    virtual bool teacherLeaveHidesVideo() const { return true; }
    // The teacher came (back): every running activity ends.
    void teacherJoined() override;
    void afterMemberList() override;
    void afterMemberJoin() override;
    void afterMemberLeft() override { headIconsChanged(); }
    // The student's own picture was found in the avatar list or chosen.
    virtual void ownIconChanged(int icon);
    // A new class starts with the first picture number.
    void resetOwnIcon() { m_iIconIndex = 1; }
    // The seats' head pictures changed (a picture set, a seat left).
    virtual void headIconsChanged() {}
    // The stage tile's student is no longer shown: picture and voice muted, the video unbound, the
    // tile hidden, that student's seats without voice.
    void clearStage();

    SeatRoomMetrics m_metrics;
    uid_t m_uStageUid;
    // The seconds the raised hand has left, and the label that counts them over the button.
    int m_iHandUpSeconds = HandUpSeconds;
    QPointer<QLabel> m_pHandUpLabel;
    // The test statistic panel on its own dim layer (the ranking has another).
    QPointer<PrimerTestWidget> m_pTestStatistic;
    QPointer<QWidget> m_pTestStatisticMask;

private:
    void onHeaderMove(const RoomMessage &message);
    void onHeaderPkUp(const RoomMessage &message);
    void onHeaderPkDown(const RoomMessage &message);
    void onRostrumUp(const RoomMessage &message);
    void onRostrumDown(const RoomMessage &message);
    void onRostrumReset();
    void onOutTestOpen();
    void onTestStatisticOpen();
    // A seat back in the seat area at its home, off the stage, its voice closed.
    void returnSeatHome(StudentHeaderWidget *tile);
    // A seat's voice closed: its picture, flag and speaking mark; for every seat of the member.
    static void closeVoice(StudentHeaderWidget *tile);
    void closeSeatsVoice(uid_t uid);
    // The stage tile hidden with its badges.
    void hideStageTile();
    // The drawing right on both boards and the two buttons, with the own badges.
    void setOwnStageRights(bool on);

    void resetSeats();
    void resetTiles();
    void resetHandUp();

    int m_iDpi;
    QWidget *m_pContentHost = nullptr;
    std::array<StudentHeaderWidget *, SeatCount> m_seats{};
    QLabel *m_pOwnPanel = nullptr;
    QLabel *m_pHintPicture = nullptr;
    QLabel *m_pSeatArea = nullptr;
    VideoWidget *m_pStageVideo = nullptr;
    QPushButton *m_pHandUpBtn = nullptr;
    QTimer *m_pHandUpTimer = nullptr;
    QPushButton *m_pOutTestBtn = nullptr;
    // What a free tile shows as its name.
    QString m_strTilePlaceholder;
    bool m_bOthersAudioMuted = false;
    // Counts the test statistic's openings and what cancels one (a close, the class's end): a
    // panel is built only for the latest opening, in a running class.
    int m_iTestStatisticRequest = 0;
    HeadPickerHost *m_pHeadPicker = nullptr;
    int m_iIconIndex = 1;
};
