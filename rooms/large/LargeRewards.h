#pragma once

#include "rooms/RoomDispatch.h"
#include "rooms/ShareKeyRouter.h"
#include "rooms/ShareObjectReader.h"
#include "rooms/large/OwnTotals.h"
#include "rooms/large/ScreenLayout.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>
#include <sys/types.h>

class QLabel;
class QMediaPlayer;
class RoomChrome;
class VideoWidget;
class VideoWidgetLarge;

// The large class's rewards: the student's own totals (stars, likes, score), each published at the
// own entry of its shared count list ("starcount", "likecount", "scorecount") and shown on the
// tiles, the teacher's large video, the seats, the reward strip and the score badge; the number of
// the question now asked ("answersequence"); the "award" row; and the award chain on the teacher's
// large video (the burst, the award frame flying into the star counter, the star's pulse).
class LargeRewards : public QObject
{
    Q_OBJECT

public:
    // The award animations: 0 thumbs-up .. 6 boom.
    static constexpr int AwardKinds = 7;

    // What the rewards ask of the room.
    struct Host
    {
        // The page the score badge lies on, and where.
        QWidget *badgePage = nullptr;
        QRect badgeGeometry;
        VideoWidgetLarge *largeVideo = nullptr;
        QMediaPlayer *awardSound = nullptr;
        // The reward strip and the award row.
        RoomChrome *chrome = nullptr;
        std::function<VideoWidget *()> ownVideo;
        std::function<VideoWidget *()> teacherVideo;
        // The layout the last "screen" value left.
        std::function<const ScreenLayout::State &()> screen;
        // The star count on a member's seat.
        std::function<void(uid_t member, int count)> setMemberStarCount;
        // An award on the whole class's seats or on one student's; true when its sound is to play.
        std::function<bool(int kind)> playClassAward;
        std::function<bool(qint64 uid, int kind)> playStudentAward;
    };
    explicit LargeRewards(Host host);

    // Stars won (the tiles, the large video, the own seats and the reward strip).
    void addOwnStars(int stars);
    // Likes given in a praise (the large video and the teacher tile).
    void sendLikeCount(int likes);
    // A right answer: the points of the question now asked (the large video and the score badge).
    void addOwnScore() { addOwnScore(m_iAnswersequence); }
    // A right answer to that question, which may have been left for the next one while the card
    // played its answer: that question's points.
    void addOwnScore(int question);
    const OwnTotals &totals() const { return m_totals; }

    // The number of the question now asked; each answer card adds one.
    int answerSequence() const { return m_iAnswersequence; }
    void setAnswerSequence(int question) { m_iAnswersequence = question; }
    void nextQuestion() { ++m_iAnswersequence; }

    // The count lists and the question number among the room's shared objects; false for any
    // other target.
    bool applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                          const QString &key, const QString &text);

    // "award": the award on the seats (board layout) or the reward over the teacher's video.
    RoomDispatch::Domain awardRow();
    // The award animation of kind on the own tile (board layout) or as a burst of that style over
    // the teacher's video (a reward, style 0, goes on with its other steps); an unknown kind plays
    // nothing (logged).
    void playOwnAward(int kind, int burstStyle);

    QLabel *scoreBadge() const { return m_pScoreBadge; }
    // Beside the score badge: where the countdown goes.
    QPoint countdownPosition() const;

    // A new class: no totals, positions or question number; the counts shown back at nothing.
    void reset();

public slots:
    // A reward's steps on the teacher's large video, each started when the one before ends: the
    // burst, then the reward flying into the star counter, then the star's pulse. Each step's
    // slot lets go of the signal that called it.
    void slotAniFinished();
    void slotAniReduceFinished();
    void slotAniShakeFinished();

private:
    void createScoreBadge();
    // One count list's entries (each at its position): the seats, and for the student's own entry
    // the total, its position and what was held.
    void applyCountList(OwnTotals::Kind kind, const ShareObjectReader::CountList &list);
    void publish(OwnTotals::Kind kind, const std::optional<OwnTotals::Update> &update);
    void showOwnTotal(OwnTotals::Kind kind);
    void onAward(const RoomMessage &message);
    // The burst of a reward over the teacher's video, followed by its other steps.
    void playRewardBurst(int kind);

    Host m_host;
    QLabel *m_pScoreBadge = nullptr;
    QLabel *m_pScoreLabel = nullptr;
    OwnTotals m_totals;
    int m_iAnswersequence = 0;
};
