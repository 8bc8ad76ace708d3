#pragma once

#include "rooms/RoomIds.h"
#include "rooms/ShareObjectReader.h"
#include "rooms/large/LargeActivities.h"
#include "rooms/large/OwnTotals.h"
#include "rooms/large/ScreenLayout.h"
#include "rooms/large/ThemedCards.h"
#include "rooms/seats/SeatRoomBase.h"

#include <QPointer>

class ImageVideo;
class QLabel;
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
    // Stars won (the tiles, the large video, the own seats and the reward strip).
    virtual void addOwnStars(int stars);
    // Likes given in a praise (the large video and the teacher tile).
    void sendLikeCount(int likes);
    // A right answer: the points of the question now asked (the large video and the score badge).
    virtual void addOwnScore();
    const OwnTotals &ownTotals() const { return m_totals; }
    // The large class's own activities.
    LargeActivities *activities() const { return m_activities.get(); }
    ThemedCards *cards() const { return m_cards.get(); }
    // The number of the question now asked ("answersequence"; each answer card adds one).
    int answerSequence() const { return m_iAnswersequence; }
    void setAnswerSequence(int question) { m_iAnswersequence = question; }

    // The user id of the first member with that RTC id; -1 when none has it.
    int uidOfRtcId(int rtcId) const { return roomMembers()->members().uidOfRtcId(RoomIds::toUid(rtcId)); }
    // The head pictures of the online seats, in seat order, on the large video.
    void refreshHeadIcons();

    // The award animations: 0 thumbs-up .. 6 boom.
    static constexpr int AwardKinds = 7;
    static constexpr int StarAward = LargeActivities::StarAward;
    static constexpr int BoomAward = LargeActivities::BoomAward;
    // What a red packet offers: mode 0 the stars named, mode 1 one to that many at random (none
    // when there are none to draw from), any other mode what the last packet offered.
    static int redPacketStars(int mode, int starCount, int previous)
    {
        return LargeActivities::redPacketStars(mode, starCount, previous);
    }

public slots:
    // The audio button opens (checked) or closes the help panel.
    void show_audio_hint(bool bChecked) { helpPanel()->toggleHelpPanel(bChecked); }
    // The knock-star countdown ended: the game with the kept counts.
    void slotKnockStarCountdown() { m_activities->slotKnockStarCountdown(); }
    // The knock-star game is over: the result, the room hears the hits, the stars are the student's.
    void slotKnockStarWgtClose(int iStar, int iBoom, int iAss1, int iAss2, int iAss3)
    {
        m_activities->slotKnockStarWgtClose(iStar, iBoom, iAss1, iAss2, iAss3);
    }
    // The red packet was opened (or timed out): its stars are the student's.
    void slotRedPacketWgtClose() { m_activities->slotRedPacketWgtClose(); }
    // The themed card reported the student's answer: its result page over the card's place.
    void close_option_widget_large(bool bRight, QString strRightAnswer, QString strData)
    {
        m_cards->close_option_widget_large(bRight, strRightAnswer, strData);
    }
    // The themed result page closed: the star (and a star more in teacher mode 0) or the boom.
    void close_answer_sheet_large(QString strData) { m_cards->close_answer_sheet_large(strData); }
    // The senior lottery page reports the prize (event 3001): the room hears it, the prize plays.
    void lottery_data_info_bigClass(const QString &data) { m_activities->lottery_data_info_bigClass(data); }
    // A reward's steps on the teacher's large video, each started when the one before ends: the
    // burst, then the reward flying into the star counter, then the star's pulse. Each step's
    // slot lets go of the signal that called it.
    void slotAniFinished();
    void slotAniReduceFinished();
    void slotAniShakeFinished();

protected:
    QStackedWidget *mainStack() const { return m_pMainStack; }
    QWidget *classroomPage() const { return m_pClassroomPage; }
    VideoWidgetLarge *largeVideo() const { return m_pLargeVideo; }
    QLabel *scoreBadge() const { return m_pScoreBadge; }
    QLabel *scoreLabel() const { return m_pScoreLabel; }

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

    // Room state: the count lists and the question number; the rest as the seat rooms have it.
    void applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                          const QString &uid, const QString &key, const QString &text) override;
    // Only the group layout's live room info asks for the whiteboard's strokes.
    bool liveBoardAsksForPage(const QString &roomInfoKey) const;
    QString coursewareBoardMode() const;
    // A fetched break's end leaves the teacher's video hidden; in the video layout the large-class
    // break covers the large video below its title strip.
    void applyRoomRest(const QString &roomInfoKey, bool rest, ShareKeyRouter::Delivery delivery);
    // The teacher's departure hides the teacher's video only while the class's teacher teaches.
    bool teacherLeaveHidesVideo() const override;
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
    // The countdown beside the score badge, on the classroom page.
    QPoint countdownPosition() const;
    QString handUpLabelStyle() const override;
    // The plain card's right answer scores the question's points.
    void answerCardResult(bool right);
    // The ranking lies where the pop-ups do.
    QWidget *tableHost(QRect *area) const;

    // The award animation of kind on the own tile (board layout) or as a burst of that style over
    // the teacher's video (a reward, style 0, goes on with its other steps); an unknown kind plays
    // nothing (logged).
    void playOwnAward(int kind, int burstStyle);
    // The burst of a reward over the teacher's video, followed by its other steps.
    void playRewardBurst(int kind);
    // The face check judges the surface that gets the own camera's picture (the own tile, or the
    // large video's inset in the video layout), once it runs.
    void checkFacesOn(ImageVideo *surface);

    ScreenLayout::State m_screen;
    std::unique_ptr<LargeActivities> m_activities;
    std::unique_ptr<ThemedCards> m_cards;

private:
    // Gives the shared features what this room differs in.
    void composeFeatures();
    void initUi();
    void createScoreBadge();
    void showOverlayBoard(ScreenLayout::Visibility visibility);
    // One count list's entries (each at its position): the seats, and for the student's own entry
    // the total, its position and what was held.
    void applyCountList(OwnTotals::Kind kind, const ShareObjectReader::CountList &list);
    void publish(OwnTotals::Kind kind, const std::optional<OwnTotals::Update> &update);
    void showOwnTotal(OwnTotals::Kind kind);
    // The large-class rows.
    void onAward(const RoomMessage &message);
    // The pop-ups of this class closed without a result.
    void closeLargePopups();

    QStackedWidget *m_pMainStack = nullptr;
    QWidget *m_pClassroomPage = nullptr;
    VideoWidgetLarge *m_pLargeVideo = nullptr;
    QLabel *m_pScoreBadge = nullptr;
    QLabel *m_pScoreLabel = nullptr;
    // What the large video shows as the teacher's name before a class names one.
    QString m_strLargeVideoPlaceholder;
    OwnTotals m_totals;
    int m_iAnswersequence = 0;
    // The surface the own camera's picture goes to.
    ImageVideo *m_pCameraSurface = nullptr;
};
