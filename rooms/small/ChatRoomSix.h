#pragma once

#include "rooms/ClassRoomBase.h"
#include "rooms/small/DiceGame.h"
#include "rooms/small/SmallRoomMetrics.h"
#include "rooms/small/TeamScoreBar.h"

#include <QMovie>
#include <QPointer>
#include <array>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class VideoWidget;

// The classroom window of one-to-one and one-to-six lessons (class modes 1 and 2): the board area
// on the left, the teacher's tile, the student's own tile with the pen tools and the team score
// panel on the right, and five tiles of the other students down the right edge.
class ChatRoomSix : public ClassRoomBase
{
    Q_OBJECT

public:
    explicit ChatRoomSix(QWidget *parent = nullptr);
    ~ChatRoomSix() override;

    // Shows the student's own tile and joins the class's RTC channel as the student, with the
    // camera chosen in the settings.
    void joinChannel();

    const SmallRoomMetrics &metrics() const { return m_metrics; }

    // What the teacher switches for the whole class or one student.
    // The own microphone and its badge.
    void setLocalAudioMuted(bool open);
    // The own camera, and the video of the own and the students' tiles.
    void setLocalVideoMuted(bool open);
    // The video of the tiles of one student.
    void setSeatVideo(uint uid, bool open);

    // The student switched the other students' videos off with the help panel.
    bool othersVideoClosed() const { return helpPanel()->othersOff(); }

    // The answer card of the teacher's question, over the own tile's box.
    void openOptionWidget(int optionCount, const QString &rightAnswer);
    // The picture of the team contest over the page shown, or away.
    virtual void showPkImage(bool visible);

public slots:
    void movie_finished();

protected:
    // The domains of the small-class window, in the order they are tested.
    RoomDispatch dispatchTable() override;
    // The students' tiles that show the user.
    void remoteVideoShown(uid_t uid) override;
    void resetRoom(bool confirmedLeave) override;

    // A fetched "Group": the team badges of the own and the students' tiles, which stay put.
    void applyTeamColours(const QString &text);
    // A live "Group": the contest picture with the named tiles on it, three places a team.
    void applyTeamLayout(const QString &text);

    TeamScoreBar *scoreBar() const { return m_scoreBar.get(); }
    DiceGame *dice() const { return m_dice.get(); }

    // The students' tiles, for the dispatcher and the room state.
    VideoWidget *studentVideo(int seat) const { return m_pStudentVideos.at(size_t(seat)); }

    SmallRoomMetrics m_metrics;

    QLabel *m_pPenBox = nullptr;
    std::array<VideoWidget *, SmallRoomMetrics::SeatCount> m_pStudentVideos{};
    // The five seat positions down the right edge (the tiles' homes), fixed by the layout.
    std::array<QRect, SmallRoomMetrics::SeatCount> m_rectStudentHome{};
    // The name a free tile shows.
    QString m_strSeatPlaceholder;
    QPushButton *m_pVideoControlBtn = nullptr;

    // The team score panel under the pen box, and the picture laid over the board at a contest.
    std::unique_ptr<TeamScoreBar> m_scoreBar;
    QPointer<QLabel> m_pPkOverlay;
    // Asks for the teams a little after an arrival's stars; stopped at the class's end.
    QTimer *m_pGroupRequestTimer = nullptr;

    QLabel *m_pHabaoLabel = nullptr;

    // The dice overlay of the teacher's dice game.
    std::unique_ptr<DiceGame> m_dice;

    // The six places of a team contest, three down each side of the page shown; worked out anew
    // by every "video_change" message.
    std::array<QRect, 6> m_rectPkSlots{};

protected:
    // Gives the shared features what this room differs in.
    void composeFeatures();
    // What the shared features ask of this room.
    // The own tile and every taken seat, each with a head picture drawn at random.
    QList<RankingRow> rankingRows() const;
    // Awards on the own tile and the students' taken tiles; the sound always plays.
    bool playClassAward(int kind);
    bool playStudentAward(qint64 uid, int kind);
    void moveStudentTile(qint64 uid, const QPoint &point);
    // The room's own shared objects (the teams); the rest as every room has them.
    void applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                          const QString &uid, const QString &key, const QString &text);
    void setMemberStarCount(uid_t member, int count);
    // Members and seats: the five student tiles.
    void showSeat(const SeatBook::Seat &seat, const MemberRecord &member, RoomMembers::SeatCause cause);
    void freeSeat(int tile, uid_t formerMember);
    void placeSeat(const SeatBook::Seat &seat);
    void teacherLeft();
    // The new member's stars at once, its team 200 ms later.
    void afterMemberJoin();
    // The help panel's switch: the video of the class's other students.
    void switchOthers(bool off);

private:
    // The window's own rows.
    void onVideoChange(const RoomMessage &message);
    void onRostrumUp(const RoomMessage &message);
    void onRostrumDown(const RoomMessage &message);
    void onRostrumReset();
    // The courseware's document, page and step from "open" and "turn".
    void readDocPosition(const RoomMessage &message);
    void onDocOpen(const RoomMessage &message);
    void onDocTurn(const RoomMessage &message);
    void onFunctionSwitch(bool courseware);
    // The student tiles bound to the id.
    QVector<VideoWidget *> tilesOf(qint64 uid) const;
    // The own tile back in the pen box, under the pen tools, in its small look.
    void returnOwnTileHome();
    // A student tile back at its seat.
    void returnTileHome(VideoWidget *tile);

    void initUi();
    QLayout *buildRightColumn();
    void createTiles();
    void connectWidgetSignals();
    // Puts every student tile back at its seat, free; the own tile back in the pen box.
    void resetTiles();
    // A student tile back to a fresh window's state at its own home, free.
    void freeStudentTile(int seat);
};
