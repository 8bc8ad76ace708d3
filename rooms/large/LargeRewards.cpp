/*
 * Keeps the student's star, like and score totals and plays the awards. Totals change in two ways:
 * the room's shared lists arrive through applyShareObject, and the student's own gains through the
 * add functions and sendLikeCount. Both update m_totals, and showOwnTotal then redraws from it;
 * publish sends the room whatever update m_totals hands back. Awards go to the seat tiles in
 * screen mode 1 and otherwise to the large video, where a burst, an award frame and a shake follow
 * one another through signals.
 */
#include "rooms/large/LargeRewards.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "media/VideoWidget.h"
#include "media/VideoWidgetLarge.h"
#include "platform/system/LogText.h"
#include "rooms/RoomChrome.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomMessage.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QtDebug>

// The badge is built at once, so the host's badgePage and badgeGeometry must already be set.
LargeRewards::LargeRewards(Host host) : m_host(std::move(host))
{
    createScoreBadge();
}

void LargeRewards::createScoreBadge()
{
    m_pScoreBadge = new QLabel(m_host.badgePage);
    m_pScoreBadge->setObjectName(QStringLiteral("ChatRoomLarge_ScoreBadge"));
    m_pScoreBadge->setGeometry(m_host.badgeGeometry);
    m_pScoreBadge->setStyleSheet(QStringLiteral("QLabel{background:rgba(255,255,255,0);border:none;}"));
    m_pScoreLabel = new QLabel(tr("0feng"), m_pScoreBadge);
    m_pScoreLabel->setObjectName(QStringLiteral("ChatRoomLarge_ScoreLabel"));
    m_pScoreLabel->setGeometry(20, 0, 90, 40);
    m_pScoreLabel->setAlignment(Qt::AlignCenter);
    m_pScoreLabel->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(100,196,250,0.8);border:none;border-top-left-radius:0px;"
        "border-top-right-radius: 20px;border-bottom-right-radius: 20px;border-bottom-left-radius: 0px;"
        "font-size:18px;font-family:Microsoft YaHei;font-weight:bold;color:rgba(255,255,255,1);}"));
    auto *icon = new QLabel(m_pScoreBadge);
    icon->setObjectName(QStringLiteral("ChatRoomLarge_ScoreIcon"));
    icon->setGeometry(0, 0, 40, 40);
    icon->setStyleSheet(QStringLiteral("QLabel{background:rgba(255,255,255,0);border:none;"
                                       "border-image: url(:/Image/BigClass/ic_fen_small.png);}"));
    // The icon covers x 0 to 40 and the label begins at 20, so they overlap by 20 pixels; raising
    // the icon keeps it on top of the label's square left edge.
    icon->raise();
}

// Just right of the badge and a little higher: a badge at (10, 30) that is 110 wide gives (135,
// 15).
QPoint LargeRewards::countdownPosition() const
{
    const QRect badge = m_pScoreBadge->geometry();
    return QPoint(badge.x() + badge.width() + 15, badge.y() - 15);
}

void LargeRewards::reset()
{
    // The totals and positions are this class's: the next class publishes into its own lists.
    m_totals.reset();
    m_iAnswersequence = 0;
    // The displays are cleared directly, since showOwnTotal would also bring up the reward strip
    // that is cleared below.
    m_pScoreLabel->setText(tr("0feng"));
    m_host.largeVideo->clearCounts();
    if (VideoWidget *teacher = m_host.teacherVideo())
        teacher->setLikeCount(0);
    m_host.chrome->clearAwardRow();
}

// --- the own totals -----------------------------------------------------------------------------

bool LargeRewards::applyShareObject(ShareKeyRouter::Target target, ShareKeyRouter::Delivery delivery,
                                    const QString &key, const QString &text)
{
    // Text that does not read as a list changes nothing, yet the key still counts as handled, so
    // the caller looks no further.
    const auto counts = [&](OwnTotals::Kind kind) {
        qDebug().noquote() << "share object" << LogText::of(key) << LogText::of(text);
        if (const std::optional<ShareObjectReader::CountList> list =
                ShareObjectReader::countList(key, text, delivery))
            applyCountList(kind, *list);
    };
    switch (target) {
    case ShareKeyRouter::Target::Stars:
        counts(OwnTotals::Stars);
        return true;
    case ShareKeyRouter::Target::Likes:
        counts(OwnTotals::Likes);
        return true;
    case ShareKeyRouter::Target::Scores:
        counts(OwnTotals::Scores);
        return true;
    case ShareKeyRouter::Target::AnswerSequence:
        // An answer sequence that yields no number keeps the previous question number.
        if (const std::optional<int> question =
                ShareObjectReader::answerSequence(text, HttpInterFace::instance()->class_id))
            m_iAnswersequence = *question;
        qDebug() << "m_iAnswersequence" << m_iAnswersequence;
        return true;
    // False tells the caller that the key belongs to someone else.
    default:
        return false;
    }
}

void LargeRewards::applyCountList(OwnTotals::Kind kind, const ShareObjectReader::CountList &list)
{
    const uid_t own = RoomIds::ownUid();
    // The position is the index an update is published at, so empty entries are skipped but still
    // counted: in a list of empty, another student, own, the own entry is at 2.
    for (int position = 0; position < list.entries.size(); ++position) {
        const std::optional<ShareObjectReader::CountEntry> &entry = list.entries.at(position);
        if (!entry)
            continue;
        // The seats show stars only.
        if (kind == OwnTotals::Stars)
            m_host.setMemberStarCount(entry->id, entry->count);
        if (entry->id != own)
            continue;
        if (list.single) {
            // The single live star object leaves the own position as it was.
            m_totals.setTotal(kind, entry->count);
        } else {
            qDebug() << "own entry of list" << int(kind) << "at" << position;
            // m_totals decides whether the list's own entry needs correcting; an update it returns
            // is published at once.
            publish(kind, m_totals.listed(kind, position, entry->count, own));
        }
        // For stars this sets the own seat a second time, so that it ends with the total m_totals
        // holds and not with the raw count from the list.
        showOwnTotal(kind);
    }
}

void LargeRewards::publish(OwnTotals::Kind kind, const std::optional<OwnTotals::Update> &update)
{
    // No update means there is nothing to send. Callers still redraw, so a total can show locally
    // before it is published.
    if (!update)
        return;
    SocketHandler *socket = SocketHandler::instance();
    switch (kind) {
    case OwnTotals::Stars:
        socket->updateShareContentBigStar(update->index, update->value);
        break;
    case OwnTotals::Likes:
        socket->updateShareContentLike(update->index, update->value);
        break;
    case OwnTotals::Scores:
        socket->updateShareContentScorecount(update->index, update->value);
        break;
    }
}

// Draws from m_totals alone, so it must run after the total has changed. The own tile and the
// teacher's tile may be absent, while the large video and the chrome are expected to exist.
void LargeRewards::showOwnTotal(OwnTotals::Kind kind)
{
    const int total = m_totals.total(kind);
    VideoWidget *teacher = m_host.teacherVideo();
    switch (kind) {
    case OwnTotals::Stars:
        if (VideoWidget *own = m_host.ownVideo())
            own->setStarCount(total);
        m_host.largeVideo->setStarCount(total);
        m_host.setMemberStarCount(RoomIds::ownUid(), total);
        m_host.chrome->showRewardStrip(total);
        break;
    case OwnTotals::Likes:
        // Likes show on the teacher's tiles only.
        m_host.largeVideo->setLikeCount(total);
        if (teacher)
            teacher->setLikeCount(total);
        break;
    case OwnTotals::Scores:
        m_host.largeVideo->setScore(total);
        m_pScoreLabel->setText(tr("%1feng").arg(total));
        break;
    }
}

// The new total shows at once, without waiting for the shared list to come back from the room.
void LargeRewards::addOwnStars(int stars)
{
    publish(OwnTotals::Stars, m_totals.add(OwnTotals::Stars, stars, RoomIds::ownUid()));
    showOwnTotal(OwnTotals::Stars);
}

void LargeRewards::sendLikeCount(int likes)
{
    publish(OwnTotals::Likes, m_totals.add(OwnTotals::Likes, likes, RoomIds::ownUid()));
    showOwnTotal(OwnTotals::Likes);
}

void LargeRewards::addOwnScore(int question)
{
    // A question without points leaves the score as it is, and nothing is published or redrawn.
    const std::optional<int> points =
        OwnTotals::questionPoints(HttpInterFace::instance()->questionScores, question);
    if (!points)
        return;
    publish(OwnTotals::Scores, m_totals.add(OwnTotals::Scores, *points, RoomIds::ownUid()));
    showOwnTotal(OwnTotals::Scores);
}

// --- awards -------------------------------------------------------------------------------------

RoomDispatch::Domain LargeRewards::awardRow()
{
    // The row names no commands; the handler tells the cases apart by the content's "mode".
    return RoomDispatch::domain(
        QStringLiteral("award"), [this](const RoomMessage &m) { onAward(m); }, RoomDispatch::NeedsContent);
}

// In screen mode 1 the award plays on the tiles, for the class or for the one student named. In
// the other layouts a class award plays over the large video, and an award to a single student
// shows nothing here. A kind outside 0 to AwardKinds - 1 has no animation, but a class award can
// still bring its star.
void LargeRewards::onAward(const RoomMessage &message)
{
    const QString mode = message.textValue(QStringLiteral("mode"));
    const int kind = message.intValue(QStringLiteral("award_index"));
    const bool known = kind >= 0 && kind < AwardKinds;
    if (!known)
        qWarning() << "award: no animation" << kind << "; the star stays";
    const bool all = mode == QLatin1String("all");
    const ScreenLayout::State &screen = m_host.screen();
    if (screen.screenMode == 1) {
        if (known) {
            // The sound follows what the play function returns, so an award that reports false
            // stays silent.
            const bool sound = all ? m_host.playClassAward(kind)
                                   : m_host.playStudentAward(message.idValue(QStringLiteral("uid")), kind);
            if (sound)
                m_host.awardSound->play();
        }
    } else if (all) {
        if (known)
            playRewardBurst(kind);
        m_host.awardSound->play();
    }
    // The whole class's award is a star each while the teacher does not give them by hand.
    if (all && screen.teacherMode == 0)
        addOwnStars(1);
}

void LargeRewards::playOwnAward(int kind, int burstStyle)
{
    // Lottery prizes arrive here with whatever number the page sent, so the range is checked
    // before any animation is chosen.
    if (kind < 0 || kind >= AwardKinds) {
        qWarning() << "award: no animation" << kind;
        return;
    }
    if (m_host.screen().screenMode == 1) {
        if (VideoWidget *own = m_host.ownVideo())
            own->playAward(kind);
    } else if (burstStyle == 0) {
        // Style 0 starts the full chain of burst, frame and shake; other styles play a single
        // burst and connect no follow-up.
        playRewardBurst(kind);
    } else {
        m_host.largeVideo->setBurstStyle(burstStyle);
        m_host.largeVideo->playBurst(kind);
    }
}

void LargeRewards::playRewardBurst(int kind)
{
    VideoWidgetLarge *video = m_host.largeVideo;
    // Sets the style back, as playOwnAward may have left another one on the video.
    video->setBurstStyle(0);
    video->playBurst(kind);
    // One chain at a time: a burst started while one runs ends with it.
    connect(video, &VideoWidgetLarge::sigAniFinished, this, &LargeRewards::slotAniFinished,
            Qt::UniqueConnection);
}

// First link of the chain. Disconnecting itself keeps a later burst of another style, which ends
// with the same signal, from starting the award frame. The next link is connected after
// playAwardFrame, so its signal has to come after that call returns.
void LargeRewards::slotAniFinished()
{
    VideoWidgetLarge *video = m_host.largeVideo;
    disconnect(video, &VideoWidgetLarge::sigAniFinished, this, &LargeRewards::slotAniFinished);
    qDebug() << "ChatRoomLarge::slotAniLarge()";
    video->playAwardFrame();
    connect(video, &VideoWidgetLarge::sigAniReduceFinished, this, &LargeRewards::slotAniReduceFinished,
            Qt::UniqueConnection);
}

// Second link: once the award frame has shrunk the shake starts, with the same disconnect and
// connect steps as before.
void LargeRewards::slotAniReduceFinished()
{
    VideoWidgetLarge *video = m_host.largeVideo;
    disconnect(video, &VideoWidgetLarge::sigAniReduceFinished, this, &LargeRewards::slotAniReduceFinished);
    qDebug() << "ChatRoomLarge::slotAniReduceFinished()";
    video->playShake();
    connect(video, &VideoWidgetLarge::sigAniShakeFinished, this, &LargeRewards::slotAniShakeFinished,
            Qt::UniqueConnection);
}

// End of the chain: with this connection gone, a shake played by the red packet does not come back
// here.
void LargeRewards::slotAniShakeFinished()
{
    disconnect(m_host.largeVideo, &VideoWidgetLarge::sigAniShakeFinished, this,
               &LargeRewards::slotAniShakeFinished);
    qDebug() << "ChatRoomLarge::slotAniShakeFinished()";
}
