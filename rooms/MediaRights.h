#pragma once

#include "rooms/RoomDispatch.h"

#include <QObject>
#include <QPoint>
#include <QSize>

#include <functional>
#include <sys/types.h>

class BoardTools;
class QMediaPlayer;
class VideoWidget;

// What the teacher grants and takes in a classroom window: the camera ("video"), the microphones
// ("audio"), the drawing right ("pen"), the awards ("award") and the tiles dragged over the board
// ("video_move"), for the whole class ("mode" "all") or one student ("single" with its "uid").
// The own tile's halves are shared; what the room shows for the class or another student it
// hooks in.
class MediaRights : public QObject
{
    Q_OBJECT

public:
    // ownVideo: the student's own tile (null while the room has none); awardSound plays for an
    // award the room says is heard.
    MediaRights(BoardTools *board, QMediaPlayer *awardSound, std::function<VideoWidget *()> ownVideo);

    // The room's halves; each empty one acts on the own tile alone, or does nothing for others.
    struct Hooks
    {
        // The whole class's camera (default: the own camera).
        std::function<void(bool open)> classVideo;
        // Another student's camera.
        std::function<void(uid_t uid, bool open)> studentVideo;
        // The whole class's microphones, before the roster's voices follow (default: the own one).
        std::function<void(bool open)> classAudio;
        // The teacher switched the own microphone alone (default: the own one with its badge).
        std::function<void(bool open)> ownMicrophone;
        // Another student's voice, after the engine has been told.
        std::function<void(uid_t uid, bool open)> studentAudio;
        // The award for the whole class or one student; each returns whether the award sound
        // plays (default: the own tile's animation, and the sound).
        std::function<bool(int kind)> classAward;
        std::function<bool(qint64 uid, int kind)> studentAward;
        // The drawing right for the own student alone (default: the buttons, the boards and the
        // own badge).
        std::function<void(bool open)> ownDrawing;
        // The pen of the whole class or of another student changed.
        std::function<void()> studentPenChanged;
        // Another student's tile dragged over the board to that point.
        std::function<void(qint64 uid, const QPoint &point)> moveStudentTile;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    const Hooks &hooks() const { return m_hooks; }
    QMediaPlayer *awardSound() const { return m_awardSound; }

    // The camera stored in the settings, when it names one of the present cameras.
    static void selectSavedCamera();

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

    // The own microphone as the teacher switches it, with its badge on the own tile.
    void setOwnAudioOpen(bool open);
    // The own camera as the teacher switches it, with its picture on the own tile.
    void setOwnVideoOn(bool on);
    // Between classes: the own microphone and camera sent again, as the engine sends them before
    // any class. The engine keeps them from class to class, and the next class may be of another
    // mode: each room that starts its class muted mutes them itself.
    static void restoreOwnMedia();

private:
    void onVideo(const RoomMessage &message);
    void onAudio(const RoomMessage &message);
    void onAward(const RoomMessage &message);
    void onPen(const RoomMessage &message);
    void onVideoMove(const RoomMessage &message);

    BoardTools *m_board;
    QMediaPlayer *m_awardSound;
    std::function<VideoWidget *()> m_ownVideo;
    Hooks m_hooks;
};
