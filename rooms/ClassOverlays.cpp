/*
 * Puts up and takes down what a class lays over its window: the race, the countdown with its
 * notice, the ranking list and the break screen. Messages reach the first three through the rows
 * built here, while the room calls applyRest itself. Where things go is asked of the room's
 * placement callbacks at the moment of showing, with a default of its own for each one not set.
 * The race widget is kept and moved between boards; the countdown, notice and ranking are built
 * anew at each opening. The race runs on a QObject timer and the notice on a QTimer, so neither
 * cuts the other short.
 */
#include "rooms/ClassOverlays.h"

#include "activities/StatisticPanel.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "media/VideoWidget.h"
#include "platform/system/LogText.h"
#include "rooms/BoardTools.h"
#include "rooms/Discard.h"
#include "rooms/OverlayPlace.h"
#include "rooms/RoomIds.h"
#include "rooms/RoomMessage.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>
#include <QtDebug>

namespace {

constexpr int CountdownNoticeMs = 2000;
constexpr int ResponderShowMs = 2000;

} // namespace

// The notice's timer is made once and restarted for each notice. Being single-shot, it calls
// countdown_finished once per start.
ClassOverlays::ClassOverlays(QWidget *window, const QSize &desk, BoardTools *board)
    : m_window(window), m_desk(desk), m_board(board)
{
    m_pCountdownLabelTimer = new QTimer(this);
    m_pCountdownLabelTimer->setSingleShot(true);
    m_pCountdownLabelTimer->setInterval(CountdownNoticeMs);
    connect(m_pCountdownLabelTimer, &QTimer::timeout, this, &ClassOverlays::countdown_finished);
}

ClassOverlays::~ClassOverlays()
{
    // Built without parent; it may lie on a board of the window now, or on nothing.
    delete m_pResponderWidget;
}

// Any callback may be left empty: each use tests it and falls back, for instance to the window as
// the countdown's host or to an empty list of ranking rows.
void ClassOverlays::setPlacement(Placement placement)
{
    m_place = std::move(placement);
}

// --- the race ---------------------------------------------------------------------------------

RoomDispatch::Domain ClassOverlays::responderRow()
{
    // Only "result" is marked as needing content, since it reads the winner's uid; "start" and
    // "end" use nothing from the message.
    return RoomDispatch::commands(
        QStringLiteral("responder"),
        {{QStringLiteral("start"), [this](const RoomMessage &) { responderStart(); }},
         {QStringLiteral("result"), [this](const RoomMessage &m) { responderResult(m); },
          RoomDispatch::NeedsContent},
         {QStringLiteral("end"), [this](const RoomMessage &) { responderEnd(); }}});
}

// May be called again: the earlier widget is deleted first. The home is remembered because a race
// is laid over the board shown, and reset has to bring the widget back from there.
void ClassOverlays::createResponder(const QSize &size, bool squareCorners, QWidget *home)
{
    delete m_pResponderWidget;
    m_pResponderHome = home;
    m_pResponderWidget = new ResponderWidget(size.width(), size.height(), home);
    m_pResponderWidget->setFixedSize(size);
    m_pResponderWidget->setSquareCorners(squareCorners);
    m_pResponderWidget->hide();
    connect(m_pResponderWidget, &ResponderWidget::sigResponder, this, &ClassOverlays::student_answer);
}

// The four parts are switched off along with the widget, so the next showing does not start with a
// part of the last one.
void ClassOverlays::hideResponder()
{
    if (!m_pResponderWidget)
        return;
    m_pResponderWidget->hide();
    m_pResponderWidget->setWaitVisible(false);
    m_pResponderWidget->setActionVisible(false);
    m_pResponderWidget->setEndVisible(false);
    m_pResponderWidget->setResultVisible(false);
}

// The running timer is killed first, so only one is pending and its id is the one timerEvent
// knows. A new start therefore counts the full time again.
void ClassOverlays::startResponderTimer(int msec)
{
    killResponderTimer();
    m_iResponderTimerId = startTimer(msec);
}

void ClassOverlays::killResponderTimer()
{
    // 0 stands for no timer, which is also what startTimer returns when it fails.
    if (m_iResponderTimerId != 0)
        killTimer(m_iResponderTimerId);
    m_iResponderTimerId = 0;
}

void ClassOverlays::timerEvent(QTimerEvent *event)
{
    // Timers that are not the race's go on to the base class. The test for 0 keeps an event from
    // matching when no race timer is set.
    if (event->timerId() != m_iResponderTimerId || m_iResponderTimerId == 0) {
        QObject::timerEvent(event);
        return;
    }
    // startTimer repeats until it is killed, so this makes it fire once.
    killResponderTimer();
    hideResponder();
}

void ClassOverlays::responderStart()
{
    if (ResponderWidget *race = m_pResponderWidget) {
        race->hide();
        // The race is shown only if it could be laid over the current board; otherwise it stays
        // hidden, as the line above left it.
        if (OverlayPlace::layOver(race, m_board->currentBoard())) {
            race->show();
            race->setWaitVisible(false);
            race->setActionVisible(true);
            race->setEndVisible(false);
            race->setResultVisible(false);
            race->setAnimationRunning(true);
        }
    }
    // The race is open until the teacher's result or end.
    killResponderTimer();
}

void ClassOverlays::responderResult(const RoomMessage &message)
{
    const QString winner = winnerName(message.idValue(QStringLiteral("uid")));
    if (ResponderWidget *race = m_pResponderWidget; OverlayPlace::layOver(race, m_board->currentBoard())) {
        race->show();
        race->setWaitVisible(false);
        race->setActionVisible(false);
        race->setEndVisible(false);
        race->setResultVisible(true);
        race->setResultText(winner);
    }
    // Started whether or not the result could be laid over a board; the time-out then only hides
    // what is hidden already.
    startResponderTimer(ResponderShowMs);
}

void ClassOverlays::responderEnd()
{
    ResponderWidget *race = m_pResponderWidget;
    if (!race)
        return;
    race->hide();
    race->setWaitVisible(false);
    race->setActionVisible(false);
    race->setEndVisible(true);
    race->setResultVisible(false);
    // Replaces a timer still running from the result: a result at 0 s and an end at 1 s bring the
    // clean-up at 3 s, not at 2 s.
    startResponderTimer(ResponderShowMs);
}

// A winnerName callback of the room answers alone. Otherwise the own id is tested after the loop,
// so the own name wins over the one in the member list.
QString ClassOverlays::winnerName(qint64 uid) const
{
    if (m_place.winnerName)
        return m_place.winnerName(uid);
    // The last member of the class with that id; the student's own name for the own id; the
    // empty text for nobody.
    const HttpInterFace *data = HttpInterFace::instance();
    QString name;
    for (const RoomUser &member : data->users) {
        if (RoomIds::matches(RoomIds::toUid(member.id), uid))
            name = member.user_name;
    }
    if (RoomIds::isOwn(uid))
        name = data->name;
    return name;
}

void ClassOverlays::student_answer()
{
    // Hidden before anything is sent, so one race takes one press. The parts stay off until the
    // teacher's result shows the winner.
    hideResponder();
    const QJsonObject message{
        {QStringLiteral("domain"), QStringLiteral("responder")},
        {QStringLiteral("command"), QStringLiteral("answer")},
        {QStringLiteral("domain_id"), 22},
        {QStringLiteral("content"), QJsonObject{{QStringLiteral("uid"), HttpInterFace::instance()->swid}}}};
    SocketHandler::instance()->sendRoomMessage(
        QString(), QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)), QString());
    // Emitted after the message has been handed over, so a listener acts on an answer already on
    // its way.
    emit raceAnswered();
}

// --- the countdown ----------------------------------------------------------------------------

RoomDispatch::Domain ClassOverlays::timerRow()
{
    return RoomDispatch::commands(
        QStringLiteral("timer"), {{QStringLiteral("open"), [this](const RoomMessage &m) { timerOpen(m); }}},
        RoomDispatch::NeedsCommand, [this](const RoomMessage &) { closeCountdown(); });
}

void ClassOverlays::timerOpen(const RoomMessage &message)
{
    // The old card and the old notice go before the content check, so an "open" without content
    // just clears both.
    closeCountdown();
    countdown_finished();
    if (!message.hasContent)
        return;
    const int seconds = message.intValue(QStringLiteral("timer_data"));
    auto *card = new TinyTimerWidget(m_place.countdownHost ? m_place.countdownHost() : m_window);
    card->move(m_place.countdownPosition ? m_place.countdownPosition() : QPoint());
    card->show();
    card->raise();
    connect(card, &TinyTimerWidget::sigTimerOut, this, &ClassOverlays::tiny_timer_out);
    // The signal is connected and the card stored before setTime, so that a time-out finds its
    // slot and closeCountdown finds the card however short the time is.
    m_pTinyTimerWidget = card;
    card->setTime(seconds);
}

void ClassOverlays::closeCountdown()
{
    // Stopped before it is discarded, so a card that is being taken away does not report its
    // time-out and bring up the notice.
    if (m_pTinyTimerWidget)
        m_pTinyTimerWidget->stopTimer();
    discard(m_pTinyTimerWidget);
}

// The card goes or stays at zero as the room chose. In either case an earlier notice is removed
// first, so only one label stands and its two seconds count from now.
void ClassOverlays::tiny_timer_out()
{
    if (!m_bCountdownStaysAtZero)
        closeCountdown();
    countdown_finished();
    auto *label = new QLabel(m_window);
    label->setObjectName(QStringLiteral("ChatRoomOne_CountdownLabel"));
    // Centred on the desk size given at construction, not on the window's present size: a desk of
    // 1280 by 720 puts the label at (544, 324).
    label->setGeometry((m_desk.width() - 192) / 2, (m_desk.height() - 72) / 2, 192, 72);
    label->setStyleSheet(QStringLiteral(
        "QLabel{background:rgba(0,0,0,50%);border-radius:10px;border:none;font-size:24px;"
        "font-family:MicrosoftYaHei;font-weight:400;color:rgba(255,255,255,1);line-height:48px;}"));
    label->setText(tr("Countdown is finished"));
    label->setAlignment(Qt::AlignCenter);
    label->show();
    label->raise();
    m_pCountdownLabel = label;
    m_pCountdownLabelTimer->start();
}

// Takes the notice away; it does not touch the countdown card. It also runs before a new countdown
// or notice and from reset, so it has to work with no label up and the timer idle.
void ClassOverlays::countdown_finished()
{
    m_pCountdownLabelTimer->stop();
    discard(m_pCountdownLabel);
}

// --- the ranking ------------------------------------------------------------------------------

RoomDispatch::Domain ClassOverlays::rewardStatisticsRow()
{
    return RoomDispatch::commands(
        QStringLiteral("reward_statistics"),
        {{QStringLiteral("open"), [this](const RoomMessage &m) { rankingOpen(m); }},
         {QStringLiteral("close"), [this](const RoomMessage &) { closeRankingList(); }}});
}

void ClassOverlays::rankingOpen(const RoomMessage &message)
{
    m_iRankingTheme = message.intValue(QStringLiteral("iCurrentIndex"));
    closeRankingList();
    // Without the callback the list is opened with no rows.
    const QList<RankingRow> rows = m_place.rankingRows ? m_place.rankingRows() : QList<RankingRow>();
    qDebug().noquote() << "ranking of" << LogText::of(HttpInterFace::instance()->name) << ":" << rows.size()
                       << "lines";
    QRect area;
    // Either way of finding the host also fills in the area, in the host's own coordinates. With
    // no host nothing opens, though the earlier list has already gone.
    QWidget *host = m_place.tableHost ? m_place.tableHost(&area) : boardHost(&area);
    if (!host)
        return;
    auto *mask = new QWidget(host);
    mask->setGeometry(area);
    mask->setFixedSize(area.size());
    mask->setStyleSheet(QStringLiteral("QWidget{background:rgba(0,0,0,50%);}"));
    mask->show();
    mask->raise();
    auto *list = new GeneralListWidget(m_iRankingTheme, rows, mask);
    // Centred on the whiteboard page when it holds the list, else in the dim layer.
    const BoardArea *boards = m_board->boardArea();
    // The two sizes differ when the room sets an area size of its own: on a board 780 wide with an
    // area of 800, the list's middle lies at 390 and not at 400.
    const QSize frame = boards && host == boards->board() ? host->size() : area.size();
    list->setGeometry((frame.width() - StatisticPanel::Width) / 2,
                      (frame.height() - StatisticPanel::Height) / 2, StatisticPanel::Width,
                      StatisticPanel::Height);
    list->show();
    connect(list, &GeneralListWidget::sigReturn, this, &ClassOverlays::closeRankingList);
    m_pRankingMask = mask;
    m_pRankingList = list;
}

// The area is written only when there is a board, so a caller has to test the returned host before
// using it.
QWidget *ClassOverlays::boardHost(QRect *area) const
{
    BoardView *board = m_board->currentBoard();
    if (board)
        *area = QRect(QPoint(0, 0), m_board->areaSize());
    return board;
}

// The list is a child of the layer, so it goes first and the layer after it.
void ClassOverlays::closeRankingList()
{
    discard(m_pRankingList);
    discard(m_pRankingMask);
}

// --- the break --------------------------------------------------------------------------------

void ClassOverlays::applyRest(bool rest, bool teacherVideoBack, QWidget *host, const QRect &place)
{
    // Drawing is taken away at the end of a break as well as at its start; having it back needs a
    // separate setPenEnabled(true).
    m_board->setPenEnabled(false);
    VideoWidget *teacher = m_place.teacherVideo ? m_place.teacherVideo() : nullptr;
    // A break hides the teacher's video in any case, but its end shows the video again only when
    // teacherVideoBack is set.
    if (teacher && (rest || teacherVideoBack))
        teacher->setVideoVisible(!rest);
    if (!rest) {
        discard(m_pRestWgt);
        return;
    }
    BoardArea *boards = m_board->boardArea();
    // The caller's host comes first, then the board shown, then the window for a room without a
    // board area. A place that is not valid, such as a default QRect, means the whole of that
    // page.
    QWidget *page = host ? host : boards ? boards->currentBoard() : m_window;
    const QRect geometry = place.isValid() ? place : QRect(QPoint(0, 0), page->size());
    // One pop-up for one break: a second "rest" only brings the shown one over the page shown.
    if (m_pRestWgt && m_pRestWgt->size() != geometry.size())
        discard(m_pRestWgt);
    if (!m_pRestWgt) {
        // The widget gets its size at construction, so one of another size was discarded above and
        // is built again here rather than resized.
        m_pRestWgt = new RestWgt(geometry.width(), geometry.height());
        m_pRestWgt->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Reparented only when the page has changed, because setParent hides a widget; the show below
    // brings it back in that case.
    if (m_pRestWgt->parentWidget() != page)
        m_pRestWgt->setParent(page);
    m_pRestWgt->move(geometry.topLeft());
    m_pRestWgt->show();
    m_pRestWgt->raise();
}

// --- between classes --------------------------------------------------------------------------

void ClassOverlays::reset()
{
    // Killed first, so a clean-up still pending from the last race does not hide one in the next
    // class.
    killResponderTimer();
    if (m_pResponderWidget) {
        hideResponder();
        m_pResponderWidget->setAnimationRunning(false);
        // The last race's winner is no one's in the next class.
        m_pResponderWidget->setResultText(QString());
        // A race laid over a board became that board's child; taken home, it no longer depends on
        // the board.
        if (m_pResponderWidget->parentWidget() != m_pResponderHome)
            m_pResponderWidget->setParent(m_pResponderHome);
    }
    closeCountdown();
    countdown_finished();
    discard(m_pRankingList);
    discard(m_pRankingMask);
    discard(m_pRestWgt);
    m_iRankingTheme = 0;
}
