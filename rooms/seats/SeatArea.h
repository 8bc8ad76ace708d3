#pragma once

#include "activities/RankingRow.h"
#include "rooms/MemberRecord.h"
#include "rooms/RoomMembers.h"
#include "rooms/SeatBook.h"
#include "rooms/seats/SeatRoomMetrics.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRect>

#include <array>
#include <functional>
#include <sys/types.h>

class HeadPickerHost;
class MediaRights;
class QLabel;
class QWidget;
class StudentHeaderWidget;
class VideoWidget;

// The seat area of a seat room: the sixteen seats without video (seat 0 the student's own), who
// sits on them, their head pictures with the picker that offers the student's own, and the marks
// the teacher's audio switches and the engine's volume reports put on them.
class SeatArea : public QObject
{
    Q_OBJECT

public:
    static constexpr int SeatCount = SeatRoomMetrics::SeatCount;
    using Seats = std::array<StudentHeaderWidget *, SeatCount>;

    // What the seats need of their window: the window itself (the picker covers it), the
    // layout, the own tile and the stage tile with whom it shows.
    struct Window
    {
        QWidget *window = nullptr;
        const SeatRoomMetrics *metrics = nullptr;
        std::function<VideoWidget *()> ownVideo;
        std::function<VideoWidget *()> stageVideo;
        std::function<uid_t()> stageUid;
    };
    // What the room does when the head pictures change.
    struct Hooks
    {
        // The student's own picture was found in the avatar list or chosen.
        std::function<void(int icon)> ownIconChanged;
        // The seats' head pictures changed (a picture set, a seat left).
        std::function<void()> headIconsChanged;
    };
    SeatArea(Window window, MediaRights *media, RoomMembers *members);

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // A rounded panel of the seat rooms' columns.
    static QLabel *createPanel(const char *name, const QRect &geometry, QWidget *parent);
    // The seat area with its sixteen seats, hidden, each at its first place with its home.
    void create(QWidget *host);

    const Seats &seats() const { return m_seats; }
    QLabel *panel() const { return m_pPanel; }
    StudentHeaderWidget *seat(int index) const;
    // The first seat bound to the member; -1 when none is.
    int seatOf(uid_t uid) const;

    // --- members on the seats ------------------------------------------------------------------
    // The student's own record.
    static MemberRecord ownMemberRecord();
    // The number on the class's roster and the name, as the own seat shows them.
    static QString ownSeatName();
    // The student's own seat: seat 0 with the number on the class's roster and the name.
    void seatOwnStudent();
    void showSeat(const SeatBook::Seat &seat, const MemberRecord &member, RoomMembers::SeatCause cause);
    // The seat emptied and hidden at its home.
    void freeSeat(int tile);
    void placeSeat(const SeatBook::Seat &seat);
    // The teacher left: every seat on the board comes back home without voice (into the seat
    // area when a page is shown).
    void bringSeatsHome(bool pageShown);
    // Every seat back where a fresh window has it; the book emptied, the picker closed.
    void reset();

    // --- audio ----------------------------------------------------------------------------------
    // Everybody's audio: every seat's voice picture and flag, the own microphone.
    void setAllSeatsAudio(bool open);
    // One other student's audio flag on that member's seats; the stage tile's voice badge goes.
    void setSeatAudio(uid_t uid, bool open);
    // The class's audio: every seat, the stage tile's voice badge hidden.
    void setClassAudio(bool open);
    // The own microphone: the own tile's badge, seat 0's voice and the engine.
    void setOwnMicrophone(bool open);
    // A volume report (uid 0: the own student): the speaking mark on that member's seats.
    void markSpeaking(uint uid, int volume);
    // The other students' audio muted or back (the own seat never).
    void muteOthers(bool off);

    // --- awards and stars -----------------------------------------------------------------------
    // Awards on the seats of present members, the own and the stage tile.
    bool playClassAward(int kind);
    // Every seat of the student; true when the student is the own one.
    bool playStudentAward(qint64 uid, int kind);
    // A star count on every seat of that member and on the stage tile while it shows the member.
    void setMemberStarCount(uid_t member, int count);
    // The present members' seats.
    QList<RankingRow> rankingRows() const;
    // The roster with the head pictures of the members' seats.
    QJsonObject lotteryInfo(int lotteryType) const;

    // --- head pictures --------------------------------------------------------------------------
    // A head picture (1 to 24) on every seat of that member that is online.
    void setHeaderIcon(uid_t uid, int icon);
    // The avatar list ("header", fetched): every listed head picture on its member's seats, the
    // student's own number kept; the first list without the student's picture (or the empty
    // text) offers the picker.
    void vParseHeaderIconData(const QString &data);
    // The picker's choice: sent as the student's entry of "header", shown on the own seat; the
    // picker goes.
    void chooseHeadPicture(int index);
    // The student's own head-picture number (1 to 24).
    int ownIconIndex() const { return m_iIconIndex; }
    // A new class starts with the first picture number.
    void resetOwnIcon() { m_iIconIndex = 1; }
    HeadPickerHost *headPicker() const { return m_pHeadPicker; }

private:
    void ownIconChanged(int icon);
    void headIconsChanged();

    Window m_window;
    MediaRights *m_media;
    RoomMembers *m_members;
    Hooks m_hooks;
    Seats m_seats{};
    QLabel *m_pPanel = nullptr;
    HeadPickerHost *m_pHeadPicker = nullptr;
    int m_iIconIndex = 1;
};
