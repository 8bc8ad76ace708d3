#pragma once

#include "rooms/RoomDispatch.h"
#include "rooms/seats/SeatRoomMetrics.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <sys/types.h>

class BoardTools;
class MediaRights;
class QLabel;
class RoomMembers;
class StudentHeaderWidget;
class VideoWidget;

// The stage of a seat room: the seats the teacher drags over the board ("header_move") or calls
// onto it with voice and pen ("header_pk"), and the stage tile that shows a student the teacher
// called up with camera, voice and pen ("rostrum"). Seat 0 and the own tile are the student's.
class SeatStage : public QObject
{
    Q_OBJECT

public:
    using Seats = std::array<StudentHeaderWidget *, SeatRoomMetrics::SeatCount>;
    // What the stage moves, built by the room; stageUid is the room's record of whom the stage
    // tile shows (RoomIds::None: nobody).
    struct Parts
    {
        Seats seats{};
        QLabel *seatArea = nullptr;
        VideoWidget *stageVideo = nullptr;
        VideoWidget *ownVideo = nullptr;
        // The own tile back in its panel, at its home above the buttons.
        std::function<void()> returnOwnTile;
    };
    SeatStage(const Parts &parts, uid_t &stageUid, BoardTools *board, MediaRights *media,
              const RoomMembers *members);

    // The voice picture of a seat.
    static QString voiceIcon(bool open);

    // "header_move": a seat tile dragged over the board ("start", "move" and "end" alike; no other
    // command moves it).
    RoomDispatch::Domain headerMoveRow();
    // "header_pk": a seat tile goes onto the board with voice and pen ("up") or back ("down").
    RoomDispatch::Domain headerPkRow();
    // "rostrum": a student on the stage with camera, voice and pen ("up", "down", "reset").
    RoomDispatch::Domain rostrumRow();

    // The stage tile's student is no longer shown: picture and voice muted, the video unbound, the
    // tile hidden, that student's seats without voice.
    void clearStage();
    // A seat the teacher had called onto the board back at its home in the seat area, its audio
    // closed (the student's voice muted).
    void returnSeatFromStage(int index);
    // A seat's voice closed: its picture, flag and speaking mark.
    static void closeVoice(StudentHeaderWidget *tile);

private:
    StudentHeaderWidget *seat(int index) const;
    void onHeaderMove(const RoomMessage &message);
    void onHeaderPkUp(const RoomMessage &message);
    void onHeaderPkDown(const RoomMessage &message);
    void onRostrumUp(const RoomMessage &message);
    void onRostrumDown(const RoomMessage &message);
    void onRostrumReset();
    // A seat back in the seat area at its home, off the stage, its voice closed.
    void returnSeatHome(StudentHeaderWidget *tile);
    // Every seat of the member without voice.
    void closeSeatsVoice(uid_t uid);
    // The stage tile hidden with its badges.
    void hideStageTile();
    // The drawing right on both boards and the two buttons, with the own badges.
    void setOwnStageRights(bool on);

    Seats m_seats;
    QLabel *m_pSeatArea;
    VideoWidget *m_pStageVideo;
    VideoWidget *m_pOwnVideo;
    std::function<void()> m_returnOwnTile;
    uid_t &m_uStageUid;
    BoardTools *m_board;
    MediaRights *m_media;
    const RoomMembers *m_members;
};
