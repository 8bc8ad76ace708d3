/*
 * Turns room messages about six activities into pop-ups over the lesson. The row functions bind a
 * domain's commands to handlers; a start handler usually removes what is still open of its kind,
 * builds a new widget at the host's pop-up size and lets the host place it. The lottery differs:
 * it keeps one web page and loads it again. Results come back through widget signals or an "end"
 * command and go to the room, the student's totals or both. The QPointer members link these steps,
 * and turn null when their widget is deleted.
 */
#include "rooms/large/LargeActivities.h"

#include "app/HttpInterFace.h"
#include "board/BoardView.h"
#include "lobby/LobbyPageCalls.h"
#include "media/VideoWidget.h"
#include "media/VideoWidgetLarge.h"
#include "platform/system/LogText.h"
#include "rooms/BoardTools.h"
#include "rooms/RoomMessage.h"
#include "rooms/RoomPageData.h"
#include "rooms/RoomPages.h"
#include "rooms/large/LargePopup.h"

#include <QJsonDocument>
#include <QMediaPlayer>
#include <QTimer>
#include <QWebEngineView>
#include <QtDebug>

#include <cstdlib>

namespace {

// How long the praise total stays up before the timer in onLikeEnd removes it, in milliseconds.
constexpr int PraiseTotalMs = 2000;

} // namespace

// The host's callbacks are called later without a check, so they must be set before the object is
// built; calling an empty std::function throws.
LargeActivities::LargeActivities(Host host) : m_host(std::move(host)) {}

// The handlers capture this, so the returned row must not be used after this object is gone. The
// same holds for the other rows.
RoomDispatch::Domain LargeActivities::robstarRow()
{
    return RoomDispatch::commands(
        QStringLiteral("robstar"),
        {{QStringLiteral("start"), [this](const RoomMessage &m) { onRobstarStart(m); }},
         {QStringLiteral("end"), [this](const RoomMessage &) { onRobstarEnd(); }}});
}

RoomDispatch::Domain LargeActivities::likeRow()
{
    return RoomDispatch::commands(QStringLiteral("like"),
                                  {{QStringLiteral("start"), [this](const RoomMessage &) { onLikeStart(); }},
                                   {QStringLiteral("end"), [this](const RoomMessage &) { onLikeEnd(); }}});
}

// There is no "end" command here: the packet's own sigClose finishes it, in slotRedPacketWgtClose.
RoomDispatch::Domain LargeActivities::redPacketRow()
{
    return RoomDispatch::commands(
        QStringLiteral("redpacket"),
        {{QStringLiteral("start"), [this](const RoomMessage &m) { onRedPacketStart(m); }}});
}

RoomDispatch::Domain LargeActivities::feedbackRow()
{
    return RoomDispatch::commands(
        QStringLiteral("feedback"),
        {{QStringLiteral("start"),
          [this](const RoomMessage &) {
              // A second "start" swaps the open form for a new one, so at most one is tracked and
              // "end" can find it.
              LargePopup::replace(m_pFeedbackWgt, this);
              const QSize size = m_host.popupSize();
              m_pFeedbackWgt = new FeedbackWgt(size.width(), size.height());
              m_host.placePopup(m_pFeedbackWgt);
              m_pFeedbackWgt->show();
          }},
         {QStringLiteral("end"), [this](const RoomMessage &) { discard(m_pFeedbackWgt); }}});
}

RoomDispatch::Domain LargeActivities::lotteryThemeRow()
{
    return RoomDispatch::commands(
        QStringLiteral("lotterytheme"),
        {{QStringLiteral("start"), [this](const RoomMessage &m) { onLotteryThemeStart(m); }},
         {QStringLiteral("end"), [this](const RoomMessage &) { onLotteryThemeEnd(); }}});
}

// Cheers have no "end" command here; the next "show" or reset() takes the widget away.
RoomDispatch::Domain LargeActivities::showRow()
{
    return RoomDispatch::commands(
        QStringLiteral("show"),
        {{QStringLiteral("start"), [this](const RoomMessage &m) { onShowStart(m); }}});
}

// Closes without results because replace cuts the signals to this object before discarding, so no
// closing widget can reach a slot that submits or rewards. With the red packet count back at 0, a
// packet of an unknown mode that comes next offers 0 stars, not those of an earlier one.
void LargeActivities::reset()
{
    closeKnockStar();
    LargePopup::replace(m_pClickPraise, this);
    LargePopup::replace(m_pClickPraiseStat, this);
    LargePopup::replace(m_pRedPacketWgt, this);
    LargePopup::replace(m_pFeedbackWgt, this);
    LargePopup::replace(m_pWgt666, this);
    RoomPages::emptyPage(m_pSeniorLotteryPage);
    m_iKnockStars = m_iKnockBombs = m_iKnockOthers = 0;
    m_iRedPacketStars = 0;
    m_iSeniorLotteryIndex = 0;
    m_i666Theme = 0;
}

int LargeActivities::redPacketStars(int mode, int starCount, int previous)
{
    if (mode == 0)
        return qMax(0, starCount);
    // With starCount 5 the remainder is 0 to 4, so the draw gives 1 to 5. The test for more than
    // zero also keeps the remainder from dividing by zero.
    if (mode == 1)
        return starCount > 0 ? std::rand() % starCount + 1 : 0;
    // After a packet that offered 3 stars, one with mode 2 offers 3 again, whatever its own count
    // says.
    return previous;
}

void LargeActivities::onRobstarStart(const RoomMessage &message)
{
    // The counts are stored now because the game widget that needs them is built only when the
    // countdown ends.
    m_iKnockStars = message.intValue(QStringLiteral("starcount"));
    m_iKnockBombs = message.intValue(QStringLiteral("bombcount"));
    m_iKnockOthers = message.intValue(QStringLiteral("othercount"));
    // A start during a running round drops whichever stage is open, be it countdown, game or
    // result, and submits nothing for it.
    closeKnockStar();
    const QSize size = m_host.popupSize();
    m_pKnockStarCountdown = new KnockStarCountdown(size.width(), size.height());
    m_host.placePopup(m_pKnockStarCountdown);
    m_pKnockStarCountdown->show();
    connect(m_pKnockStarCountdown, &KnockStarCountdown::sigFinished, this,
            &LargeActivities::slotKnockStarCountdown);
}

void LargeActivities::onRobstarEnd()
{
    closeKnockStar();
}

// Covers all three stages, as the caller need not know which one is open. The timers are stopped
// while the pointers still lead to the widgets, since replace discards them.
void LargeActivities::closeKnockStar()
{
    if (m_pKnockStarCountdown)
        m_pKnockStarCountdown->stopTimer();
    LargePopup::replace(m_pKnockStarCountdown, this);
    if (m_pKnockStarWgt)
        m_pKnockStarWgt->stopTimers();
    LargePopup::replace(m_pKnockStarWgt, this);
    LargePopup::replace(m_pKnockStarResu, this);
}

// Second stage of the game: the countdown gives way to the playing widget, whose sigClose leads on
// to slotKnockStarWgtClose. The size is asked for again, as the layout may have changed during the
// countdown.
void LargeActivities::slotKnockStarCountdown()
{
    if (m_pKnockStarCountdown)
        m_pKnockStarCountdown->stopTimer();
    LargePopup::replace(m_pKnockStarCountdown, this);
    LargePopup::replace(m_pKnockStarWgt, this);
    const QSize size = m_host.popupSize();
    m_pKnockStarWgt = new KnockStarWgt(size.width(), size.height());
    m_host.placePopup(m_pKnockStarWgt);
    m_pKnockStarWgt->setActive(m_host.screen().screenMode == 1);
    m_pKnockStarWgt->setCounts(m_iKnockStars, m_iKnockBombs, m_iKnockOthers);
    m_pKnockStarWgt->show();
    connect(m_pKnockStarWgt, &KnockStarWgt::sigClose, this, &LargeActivities::slotKnockStarWgtClose);
}

// Last stage: the result takes the game's place, then the hits go to the room. The three other
// kinds are shown apart but sent as one sum, so 2, 0 and 1 become an othercount of 3.
void LargeActivities::slotKnockStarWgtClose(int iStar, int iBoom, int iAss1, int iAss2, int iAss3)
{
    if (m_pKnockStarWgt)
        m_pKnockStarWgt->stopTimers();
    LargePopup::replace(m_pKnockStarWgt, this);
    LargePopup::replace(m_pKnockStarResu, this);
    const QSize size = m_host.popupSize();
    m_pKnockStarResu = new KnockStarResu(size.width(), size.height());
    m_host.placePopup(m_pKnockStarResu);
    m_pKnockStarResu->setCounts(iStar, iBoom, iAss1, iAss2, iAss3);
    m_pKnockStarResu->show();
    const HttpInterFace *data = HttpInterFace::instance();
    LargePopup::send(QJsonObject{
        {QStringLiteral("domain"), QStringLiteral("robstar")},
        {QStringLiteral("command"), QStringLiteral("submit")},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("starcount"), iStar},
                                                {QStringLiteral("bombcount"), iBoom},
                                                {QStringLiteral("othercount"), iAss1 + iAss2 + iAss3},
                                                {QStringLiteral("userId"), QString::number(data->user_id)},
                                                {QStringLiteral("userName"), data->name}}}});
    // The stars are added to the student's total in teacher mode 0 only; in other modes the result
    // is still shown and sent.
    if (m_host.screen().teacherMode == 0)
        m_host.addOwnStars(iStar);
}

void LargeActivities::onLikeStart()
{
    LargePopup::replace(m_pClickPraise, this);
    const QSize size = m_host.popupSize();
    auto *praise = new ClickPraise(size.width(), size.height(), m_host.window);
    if (m_host.screen().screenMode == 1) {
        // Without a current board the widget stays a child of the window it was built with.
        // setParent hides a widget, which is why show() comes after the branches.
        if (BoardView *board = m_host.board->currentBoard())
            praise->setParent(board);
        // Measured from the bottom right corner of the pop-up area: at 1000 by 700 this is (880,
        // 180), and over the large video (780, 180).
        praise->move(size.width() - 120, size.height() - 520);
    } else {
        praise->setParent(m_host.largeVideo);
        praise->move(size.width() - 220, size.height() - 520);
    }
    praise->show();
    m_pClickPraise = praise;
}

void LargeActivities::onLikeEnd()
{
    // The clicks must be read before the widget is replaced. With no praise widget open the count
    // is 0, and that 0 is still shown, sent and passed to the totals.
    int clicks = 0;
    if (m_pClickPraise)
        clicks = m_pClickPraise->clickCount();
    LargePopup::replace(m_pClickPraise, this);
    LargePopup::replace(m_pClickPraiseStat, this);
    const QSize size = m_host.popupSize();
    m_pClickPraiseStat = new ClickPraiseStat(size.width(), size.height());
    m_host.placePopup(m_pClickPraiseStat);
    m_pClickPraiseStat->show();
    m_pClickPraiseStat->setCount(clicks);
    // The timer remembers which total it was started for. If a second round replaces it within the
    // two seconds, the remembered pointer is null or differs from the member, so the newer total
    // keeps its full time.
    QPointer<ClickPraiseStat> total = m_pClickPraiseStat;
    QTimer::singleShot(PraiseTotalMs, this, [this, total] {
        if (total && total == m_pClickPraiseStat)
            discard(m_pClickPraiseStat);
    });
    const HttpInterFace *data = HttpInterFace::instance();
    LargePopup::send(QJsonObject{
        {QStringLiteral("domain"), QStringLiteral("like")},
        {QStringLiteral("command"), QStringLiteral("submit")},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("likecount"), clicks},
                                                {QStringLiteral("userId"), QString::number(data->user_id)},
                                                {QStringLiteral("userName"), data->name}}}});
    // Unlike stars, likes are counted in every teacher mode.
    m_host.sendLikeCount(clicks);
}

void LargeActivities::onRedPacketStart(const RoomMessage &message)
{
    const int mode = message.intValue(QStringLiteral("mode"));
    const int offered = message.intValue(QStringLiteral("starcount"));
    if (offered < 0)
        qWarning() << "red packet: a negative star count" << offered << "reads as 0";
    // A negative offer has become 0 here, so modes 0 and 1 both give 0 for it. The amount is fixed
    // before the packet appears, and the same number is shown and later credited.
    m_iRedPacketStars = redPacketStars(mode, qMax(0, offered), m_iRedPacketStars);
    LargePopup::replace(m_pRedPacketWgt, this);
    const QSize size = m_host.popupSize();
    m_pRedPacketWgt = new RedPacketWgt(size.width(), size.height());
    m_host.placePopup(m_pRedPacketWgt);
    m_pRedPacketWgt->show();
    m_pRedPacketWgt->setStarCount(m_iRedPacketStars);
    connect(m_pRedPacketWgt, &RedPacketWgt::sigClose, this, &LargeActivities::slotRedPacketWgtClose);
}

void LargeActivities::slotRedPacketWgtClose()
{
    // Replacing first cuts the connection, so a repeated sigClose from this packet cannot credit
    // its stars twice.
    LargePopup::replace(m_pRedPacketWgt, this);
    if (m_host.screen().screenMode == 1) {
        if (VideoWidget *own = m_host.ownVideo())
            own->playAward(StarAward);
    } else if (m_host.largeVideo) {
        m_host.largeVideo->playShake();
    }
    m_host.awardSound->play();
    if (m_host.screen().teacherMode == 0)
        m_host.addOwnStars(m_iRedPacketStars);
}

void LargeActivities::onLotteryThemeStart(const RoomMessage &message)
{
    // Stored before the page loads, because the page-ready handler reads it only later. A reused
    // page therefore gets the index of the latest start.
    m_iSeniorLotteryIndex = message.intValue(QStringLiteral("currentindex"));
    // The page and its two connections are made once and kept. Connecting on every start would
    // make one prize report run the slot several times.
    if (!m_pSeniorLotteryPage) {
        const QSize size = m_host.popupSize();
        m_pSeniorLotteryPage = new WebViewWidget(size.width(), size.height(), m_host.window);
        m_pSeniorLotteryPage->setObjectName(QStringLiteral("ChatRoomLarge_SeniorLottery"));
        connect(m_pSeniorLotteryPage, &WebViewWidget::sigWebData, this,
                &LargeActivities::lottery_data_info_bigClass);
        connect(m_pSeniorLotteryPage, &WebViewWidget::sigPageReady, this, [this] {
            WebViewWidget *page = m_pSeniorLotteryPage;
            // The lottery data goes to a local page only; when any other address reports ready,
            // the script is not run.
            if (page && page->view() && page->view()->url().isLocalFile())
                page->runJavaScript(LobbyPageCalls::getSeniorLotteryInfo(
                    LargePopup::compact(QJsonObject{{QStringLiteral("type"), m_iSeniorLotteryIndex}})));
        });
    }
    WebViewWidget *page = m_pSeniorLotteryPage;
    // A kept page may date from another layout, so size and place are set afresh on each start.
    page->setFixedSize(m_host.popupSize());
    m_host.placePopup(page);
    page->show();
    page->raise();
    page->loadUrl(RoomPageData::pageUrl(QStringLiteral("lottery/index.html#/seniorLottery")));
}

void LargeActivities::onLotteryThemeEnd()
{
    RoomPages::emptyPage(m_pSeniorLotteryPage);
}

void LargeActivities::onShowStart(const RoomMessage &message)
{
    m_i666Theme = message.intValue(QStringLiteral("currentindex"));
    qDebug() << "m_i666Theme" << m_i666Theme;
    LargePopup::replace(m_pWgt666, this);
    const QSize size = m_host.popupSize();
    m_pWgt666 = new Wgt666(size.width(), size.height());
    m_host.placePopup(m_pWgt666);
    m_pWgt666->setTheme(m_i666Theme);
    m_pWgt666->show();
    m_host.awardSound->play();
}

void LargeActivities::lottery_data_info_bigClass(const QString &data)
{
    qDebug().noquote() << "lottery_data_info" << LogText::of(data);
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
    const QJsonObject event = document.object();
    // Other events end here. So does text that is not JSON, since it parses to an empty object
    // without an event_id.
    if (!event.contains(QLatin1String("event_id")) ||
        RoomMessage::intOf(event, QStringLiteral("event_id")) != 3001)
        return;
    const int giftIndex = RoomMessage::intOf(RoomMessage::objectOf(event, QStringLiteral("content")),
                                             QStringLiteral("giftIndex"));
    qDebug() << "giftIndex" << giftIndex;
    const HttpInterFace *info = HttpInterFace::instance();
    // The room learns who drew, but not the prize: giftIndex is used for the local animation
    // alone.
    LargePopup::send(QJsonObject{
        {QStringLiteral("domain"), QStringLiteral("lotterytheme")},
        {QStringLiteral("command"), QStringLiteral("submit")},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("userId"), QString::number(info->user_id)},
                                                {QStringLiteral("userName"), info->name}}}});
    if (m_pSeniorLotteryPage)
        m_pSeniorLotteryPage->hide();
    // A prize the animations do not know plays nothing; the star stays.
    m_host.playOwnAward(giftIndex, 0);
    m_host.awardSound->play();
    // The draw is worth one star whatever the prize, in teacher mode 0 only.
    if (m_host.screen().teacherMode == 0)
        m_host.addOwnStars(1);
}
