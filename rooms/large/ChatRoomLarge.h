#pragma once

#include "rooms/RoomIds.h"
#include "rooms/large/LargeActivities.h"
#include "rooms/large/LargeRewards.h"
#include "rooms/large/ScreenLayout.h"
#include "rooms/large/ThemedCards.h"
#include "rooms/seats/SeatRoomBase.h"

#include <QPointer>

class ImageVideo;
class QStackedWidget;
class VideoWidgetLarge;

// The classroom window of large classes (class mode 7): the seat room's board, side column and
// sixteen seats on a classroom page, and the teacher's large video on a second page of a
// window-sized main stack, with the title bar over both. The window opens in no RTC channel: the
// room's shared object "screen" picks one of three layouts, and each layout joins its own channel
// (the class's own as a broadcaster, or the parent class's as audience).
class ChatRoomLarge : public SeatRoomBase
{
    Q_OBJECT

public:
    // dpi: the screen's horizontal resolution, which the lobby measured at start.
    explicit ChatRoomLarge(int dpi, QWidget *parent = nullptr);

    // The student's own tile and seat and the local picture, with the microphone muted. Joins no
    // channel.
    void initLocalSeat();

    // Asks the message server for the shared object "screen", then announces the client. Once a
    // class, on the first tick of its clock; again after the connection was lost and accepted.
    void requestScreenMode();
    // What a value of the shared object "screen" does (live: a change the teacher side made, else
    // the fetched value): the layout, its page and RTC channel, the boards, seats and requests.
    void applyScreen(const QString &text, bool live);

    // The three channels; each expects the channel before to have been left. The group layout
    // joins the class's own channel (joinChannel, from the seat rooms).
    // The parent class's channel as audience: its teacher on the large video, the own camera in
    // its inset, the microphone muted.
    void joinVideoModeChannel();
    // The parent class's channel as audience: its teacher on the teacher tile, the own camera on
    // the own tile.
    void joinLargeClassChannel();
    // Every seat the teacher called onto the board goes home with its voice closed; the own tile
    // back in its panel with the microphone muted; the stage emptied; drawing off.
    void resetSeatTiles();

    // What the last "screen" value left.
    int screenMode() const { return m_screen.screenMode; }
    int teacherMode() const { return m_screen.teacherMode; }
    // ScreenLayout::Layout: 0 video, 1 large-class, 2 group layout.
    int layoutNumber() const { return m_screen.layout; }
    const ScreenLayout::State &screenState() const { return m_screen; }

    // The student's own totals, each published at the own entry of its list and shown.
    void addOwnStars(int stars) { m_rewards->addOwnStars(stars); }
    void addOwnScore() { m_rewards->addOwnScore(); }
    // The large class's own activities, answer cards, and totals and awards.
    LargeActivities *activities() const { return m_activities.get(); }
    ThemedCards *cards() const { return m_cards.get(); }
    LargeRewards *rewards() const { return m_rewards.get(); }

    // The user id of the first member with that RTC id; -1 when none has it.
    int uidOfRtcId(int rtcId) const { return roomMembers()->members().uidOfRtcId(RoomIds::toUid(rtcId)); }
    // The head pictures of the online seats, in seat order, on the large video.
    void refreshHeadIcons();

protected:
    QStackedWidget *mainStack() const { return m_pMainStack; }
    QWidget *classroomPage() const { return m_pClassroomPage; }
    VideoWidgetLarge *largeVideo() const { return m_pLargeVideo; }

    // Asks for the room's screen layout (which then decides the channel), then announces itself.
    void firstClockTick() override;
    QString ownTileName() const override;
    void receive_share_object_data(const QString &strKey, const QString &strType,
                                   const QString &strMes) override;
    void update_share_object_data(const QString &strUid, const QString &strKey, const QString &strType,
                                  const QString &strMes) override;
    void remoteVideoShown(uid_t uid) override;
    void resetRoom(bool confirmedLeave) override;
    void reloginAccepted() override;

    // Room state: the count lists and the question number are the rewards'; the rest as the seat
    // rooms have it.
    void applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                          const QString &uid, const QString &key, const QString &text) override;
    QString coursewareBoardMode() const;
    // A fetched break's end leaves the teacher's video hidden; in the video layout the large-class
    // break covers the large video below its title strip, else the board area.
    void applyRoomRest(const QString &roomInfoKey, bool rest, ShareKeyRouter::Delivery delivery);
    // The teacher's departure hides the teacher's video only while the class's teacher teaches.
    bool teacherLeaveHidesVideo() const override;
    // The teacher's coming back takes the plain card's result at once, and its time, running on,
    // still opens the statistics page.
    bool teacherJoinKeepsResultTime() const override { return true; }
    void afterMemberList() override;
    void afterMemberJoin() override;
    void headIconsChanged() override { refreshHeadIcons(); }
    void ownIconChanged(int icon) override;

    // The engine's reports, by teacher mode.
    void user_join(uint uid, int elapsed) override;
    void user_offline(uint uid, int reason) override;
    void first_Local_video_frame(int width, int height, int elapsed) override;

    // The domains of the large-class window, in the order they are tested.
    RoomDispatch dispatchTable() override;
    // Where the large-class pop-ups go: in a board layout (screen mode 1) over the board shown, with
    // the board area's size; else over the teacher's large video under the title bar, with the
    // window's size less the title bar.
    QSize popupSize() const;
    void placePopup(QWidget *popup);
    QString handUpLabelStyle() const override;
    // The ranking lies where the pop-ups do.
    QWidget *tableHost(QRect *area) const;

    // The face check judges the surface that gets the own camera's picture (the own tile, or the
    // large video's inset in the video layout), once it runs.
    void checkFacesOn(ImageVideo *surface);

    ScreenLayout::State m_screen;
    std::unique_ptr<LargeActivities> m_activities;
    std::unique_ptr<ThemedCards> m_cards;
    std::unique_ptr<LargeRewards> m_rewards;

private:
    // Gives the shared features what this room differs in.
    void composeFeatures();
    void initUi();
    void showOverlayBoard(ScreenLayout::Visibility visibility);

    QStackedWidget *m_pMainStack = nullptr;
    QWidget *m_pClassroomPage = nullptr;
    VideoWidgetLarge *m_pLargeVideo = nullptr;
    // What the large video shows as the teacher's name before a class names one.
    QString m_strLargeVideoPlaceholder;
    // The surface the own camera's picture goes to.
    ImageVideo *m_pCameraSurface = nullptr;
};
