#pragma once

#include "activities/ClickPraise.h"
#include "activities/ClickPraiseStat.h"
#include "activities/FeedbackWgt.h"
#include "activities/KnockStarCountdown.h"
#include "activities/KnockStarResu.h"
#include "activities/KnockStarWgt.h"
#include "activities/RedPacketWgt.h"
#include "activities/Wgt666.h"
#include "lobby/pages/WebViewWidget.h"
#include "rooms/RoomDispatch.h"
#include "rooms/large/ScreenLayout.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

class BoardTools;
class QMediaPlayer;
class VideoWidget;
class VideoWidgetLarge;

// The large class's own activities, each a pop-up where the room lays its pop-ups: the knock-star
// game ("robstar"), the praise ("like"), the red packet ("redpacket"), the feedback ("feedback"),
// the senior lottery ("lotterytheme") and the cheers ("show"). What they win goes to the room.
class LargeActivities : public QObject
{
    Q_OBJECT

public:
    static constexpr int StarAward = 5;
    static constexpr int BoomAward = 6;

    // What the activities ask of the room.
    struct Host
    {
        QWidget *window = nullptr;
        BoardTools *board = nullptr;
        VideoWidgetLarge *largeVideo = nullptr;
        QMediaPlayer *awardSound = nullptr;
        std::function<VideoWidget *()> ownVideo;
        // The layout the last "screen" value left.
        std::function<const ScreenLayout::State &()> screen;
        // Where the pop-ups go and their size.
        std::function<QSize()> popupSize;
        std::function<void(QWidget *)> placePopup;
        // The student's own totals.
        std::function<void(int stars)> addOwnStars;
        std::function<void(int likes)> sendLikeCount;
        // The award animation of kind on the own tile or over the teacher's video.
        std::function<void(int kind, int burstStyle)> playOwnAward;
    };
    explicit LargeActivities(Host host);

    // What a red packet offers: mode 0 the stars named, mode 1 one to that many at random (none
    // when there are none to draw from), any other mode what the last packet offered.
    static int redPacketStars(int mode, int starCount, int previous);

    // The rows, in the order the room tests them.
    RoomDispatch::Domain robstarRow();
    RoomDispatch::Domain likeRow();
    RoomDispatch::Domain redPacketRow();
    RoomDispatch::Domain feedbackRow();
    RoomDispatch::Domain lotteryThemeRow();
    RoomDispatch::Domain showRow();

    // Every pop-up of this class closed without a result; the counts forgotten.
    void reset();

    QPointer<ClickPraise> &clickPraise() { return m_pClickPraise; }
    QPointer<ClickPraiseStat> &clickPraiseStat() { return m_pClickPraiseStat; }
    QPointer<FeedbackWgt> &feedback() { return m_pFeedbackWgt; }
    QPointer<KnockStarCountdown> &knockStarCountdown() { return m_pKnockStarCountdown; }
    QPointer<KnockStarWgt> &knockStar() { return m_pKnockStarWgt; }
    QPointer<KnockStarResu> &knockStarResult() { return m_pKnockStarResu; }
    QPointer<RedPacketWgt> &redPacket() { return m_pRedPacketWgt; }
    QPointer<Wgt666> &cheers() { return m_pWgt666; }
    int &redPacketStarsOffered() { return m_iRedPacketStars; }

public slots:
    // The knock-star countdown ended: the game with the kept counts.
    void slotKnockStarCountdown();
    // The knock-star game is over: the result, the room hears the hits, the stars are the student's.
    void slotKnockStarWgtClose(int iStar, int iBoom, int iAss1, int iAss2, int iAss3);
    // The red packet was opened (or timed out): its stars are the student's.
    void slotRedPacketWgtClose();
    // The senior lottery page reports the prize (event 3001): the room hears it, the prize plays.
    void lottery_data_info_bigClass(const QString &data);

private:
    void onRobstarStart(const RoomMessage &message);
    void onRobstarEnd();
    void closeKnockStar();
    void onLikeStart();
    void onLikeEnd();
    void onRedPacketStart(const RoomMessage &message);
    void onLotteryThemeStart(const RoomMessage &message);
    void onLotteryThemeEnd();
    void onShowStart(const RoomMessage &message);

    Host m_host;
    int m_iKnockStars = 0;
    int m_iKnockBombs = 0;
    int m_iKnockOthers = 0;
    int m_iRedPacketStars = 0;
    int m_iSeniorLotteryIndex = 0;
    int m_i666Theme = 0;
    QPointer<KnockStarCountdown> m_pKnockStarCountdown;
    QPointer<KnockStarWgt> m_pKnockStarWgt;
    QPointer<KnockStarResu> m_pKnockStarResu;
    QPointer<ClickPraise> m_pClickPraise;
    QPointer<ClickPraiseStat> m_pClickPraiseStat;
    QPointer<RedPacketWgt> m_pRedPacketWgt;
    QPointer<FeedbackWgt> m_pFeedbackWgt;
    QPointer<Wgt666> m_pWgt666;
    QPointer<WebViewWidget> m_pSeniorLotteryPage;
};
