#pragma once

#include "rooms/ClassRoomBase.h"
#include "rooms/MemberTable.h"
#include "rooms/SeatBook.h"
#include "rooms/seats/HandUp.h"
#include "rooms/seats/SeatArea.h"
#include "rooms/seats/SeatRoomMetrics.h"
#include "rooms/seats/SeatStage.h"
#include "rooms/seats/SeatTests.h"

#include <QPointer>
#include <array>
#include <memory>

class QLabel;
class QPushButton;
class StudentHeaderWidget;
class VideoWidget;

// What the two seat rooms (the sixteen-seat and the large-class window) share on top of every
// classroom window: the side column (teacher tile, own panel with the hand-up, pen and undo
// buttons and the own tile, hint picture), the seat area (SeatArea: sixteen seats without video,
// seat 0 the student's own), the stage tile that shows a student the teacher called up, the
// out-of-class test and audio buttons, and what the teacher's switches and the engine's reports
// do to them.
//
// Everything is placed from SeatRoomMetrics; the room builds its tree from the pieces below in its
// own order. The help panel's switch mutes the other students' audio here. Between classes the
// seat area, the member table, the stage, the hand-up and the tiles go back to a fresh window's
// state.
class SeatRoomBase : public ClassRoomBase
{
    Q_OBJECT

public:
    static constexpr int SeatCount = SeatRoomMetrics::SeatCount;

    const SeatRoomMetrics &metrics() const { return m_metrics; }
    int dpi() const { return m_iDpi; }

    // Also enables the hand-up button.
    bool initBoardState(int lessonId) override;

    // Hands in the out-of-class test: data is the text the test page submitted.
    void submitOutTest(const QString &data) { m_tests->submitOutTest(data); }
    // The out-of-class test and the test statistic.
    SeatTests *tests() const { return m_tests.get(); }
    OutTestWidget *outTestWindow() const { return m_tests->outTestWindow(); }

    // Joins the class's own RTC channel as a broadcaster with the microphone muted (a failed join
    // is only logged), and sets up the student's own tile and seat.
    void joinChannel();

    // The seats, their members, head pictures and audio marks.
    SeatArea *seats() const { return m_seats.get(); }

    // What the teacher and the room state switch (the seat area's, see there).
    void setHeaderIcon(uid_t uid, int icon) { m_seats->setHeaderIcon(uid, icon); }
    void setAllSeatsAudio(bool open) { m_seats->setAllSeatsAudio(open); }
    void setSeatAudio(uid_t uid, bool open) { m_seats->setSeatAudio(uid, open); }
    // The own camera.
    void setLocalVideoOn(bool on) { mediaRights()->setOwnVideoOn(on); }

    // The answer card over the seat area, with the own head picture for the answer.
    void openOptionWidget(int optionCount, const QString &rightAnswer);

public slots:
    // The head picker's choice (see SeatArea::chooseHeadPicture).
    void close_head_selected_widget(int index) { m_seats->chooseHeadPicture(index); }

protected:
    SeatRoomBase(SeatRoomMetrics::Room room, int dpi, QWidget *parent);

    // --- The seat rooms' rows of room messages ---------------------------------------------------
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
    // The out-of-class test button (hidden) and the audio button.
    void createCornerButtons();

    StudentHeaderWidget *seat(int index) const { return m_seats->seat(index); }
    VideoWidget *stageVideo() const { return m_pStageVideo; }
    QLabel *ownPanel() const { return m_pOwnPanel; }
    QPushButton *handUpButton() const { return m_handUp ? m_handUp->button() : nullptr; }
    QPushButton *outTestButton() const { return m_tests->button(); }
    HandUp *handUp() const { return m_handUp.get(); }
    // The style of the count-down over the hand-up button; %1 is half the button's width.
    virtual QString handUpLabelStyle() const = 0;

    // The own tile's name, its badges hidden, shown.
    void prepareOwnTile();
    // What the own tile shows as its name.
    virtual QString ownTileName() const;
    // The own tile back in its panel, at its home above the buttons.
    void returnOwnTile();
    // The seats on the board and the stage tile, once the room is built.
    SeatStage *stage() const { return m_stage.get(); }

    // The engine's reports.
    void first_Local_video_frame(int width, int height, int elapsed) override;
    void remoteVideoShown(uid_t uid) override;
    void user_enable_video(uint uid, bool muted) override;
    void network_quality(uint uid, int txQuality, int rxQuality) override;
    void audio_volume(uint uid, int volume) override { m_seats->markSpeaking(uid, volume); }

    QSize boardAreaSize() const { return m_metrics.pageSize(); }

    // The hand-up count-down over the button.
    void classClockTicked() override
    {
        if (m_handUp)
            m_handUp->tick();
    }
    void resetRoom(bool confirmedLeave) override;

    // --- Room state shared by the seat rooms ----------------------------------------------------
    // The out-of-class test switch, the avatar list and its live entries; the rest as every room
    // has it (boards, room info, theme, stars).
    virtual void applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                                  const QString &uid, const QString &key, const QString &text);

    // Members: the student's own record first, on seat 0 (the seat area seats them); the others'
    // video is not received, but the stage's.
    //
    // The teacher left: drawing, the own microphone and the stage end; every seat comes back.
    void teacherLeft();
    // Whether the teacher's departure hides the teacher's video.
    virtual bool teacherLeaveHidesVideo() const { return true; }
    // The teacher came (back): every running activity ends.
    void teacherJoined();
    // Whether the teacher's coming lets a shown answer result's time run on, so that its end still
    // closes the question and opens the statistics page; else its time is stopped.
    virtual bool teacherJoinKeepsResultTime() const { return false; }
    virtual void afterMemberList();
    virtual void afterMemberJoin();
    // The student's own picture was found in the avatar list or chosen (the seat area keeps it).
    virtual void ownIconChanged(int) {}
    // The seats' head pictures changed (a picture set, a seat left).
    virtual void headIconsChanged() {}

    SeatRoomMetrics m_metrics;
    uid_t m_uStageUid;

private:
    // Gives the shared features what the seat rooms differ in.
    void composeFeatures();

    void resetTiles();

    int m_iDpi;
    QWidget *m_pContentHost = nullptr;
    QLabel *m_pOwnPanel = nullptr;
    QLabel *m_pHintPicture = nullptr;
    VideoWidget *m_pStageVideo = nullptr;
    // What a free tile shows as its name.
    QString m_strTilePlaceholder;
    std::unique_ptr<SeatArea> m_seats;
    std::unique_ptr<SeatStage> m_stage;
    std::unique_ptr<SeatTests> m_tests;
    std::unique_ptr<HandUp> m_handUp;
};
