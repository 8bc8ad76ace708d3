#pragma once

#include "activities/GeneralListWidget.h"
#include "activities/RankingRow.h"
#include "activities/ResponderWidget.h"
#include "activities/RestWgt.h"
#include "activities/TinyTimerWidget.h"
#include "rooms/RoomDispatch.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>

class BoardTools;
class QLabel;
class QTimer;
class VideoWidget;

// The activities that the teacher lays over a classroom window: the quick-answer race, the
// countdown card with its notice, the star ranking on its dim layer, and the break's pop-up.
// Each is one widget at a time, closed by the class's reset.
class ClassOverlays : public QObject
{
    Q_OBJECT

public:
    // window: the classroom window of that desktop size (the countdown's notice is centred on it).
    ClassOverlays(QWidget *window, const QSize &desk, BoardTools *board);
    ~ClassOverlays() override;

    // Where the room lays them and what it tells them.
    struct Placement
    {
        // The race winner's name for the id (default: the last member with it, the own name).
        std::function<QString(qint64 uid)> winnerName;
        // The countdown card's parent and place.
        std::function<QWidget *()> countdownHost;
        std::function<QPoint()> countdownPosition;
        // The lines of the star ranking (none by default).
        std::function<QList<RankingRow>()> rankingRows;
        // Where the ranking lies and its dim layer's place (default: the board shown, over the
        // board area; null without a board).
        std::function<QWidget *(QRect *area)> tableHost;
        // The teacher's tile, which gives way to its picture during a break.
        std::function<VideoWidget *()> teacherVideo;
    };
    void setPlacement(Placement placement);
    const Placement &placement() const { return m_place; }
    // Whether the countdown's card stays at zero until the teacher's next "timer"; else it goes
    // when it reaches zero.
    void setCountdownStaysAtZero(bool stays) { m_bCountdownStaysAtZero = stays; }

    // "responder": the quick-answer race over the board shown ("start", "result", "end").
    RoomDispatch::Domain responderRow();
    // "timer": the teacher's countdown ("open"; every other command closes it).
    RoomDispatch::Domain timerRow();
    // "reward_statistics": the star ranking over the board shown ("open", "close").
    RoomDispatch::Domain rewardStatisticsRow();

    // The race overlay, built once at its home (the dispatcher lays it over the page shown), and
    // its time-out: after the timer started here the overlay hides itself.
    void createResponder(const QSize &size, bool squareCorners, QWidget *home);
    ResponderWidget *responder() const { return m_pResponderWidget; }
    // Hides the overlay and its waiting, buzzer, end and result parts.
    void hideResponder();
    // Starts the time-out, replacing one that runs.
    void startResponderTimer(int msec);
    void killResponderTimer();
    int responderTimerId() const { return m_iResponderTimerId; }

    // The countdown card, if one is open, and its closing.
    QPointer<TinyTimerWidget> &countdownCard() { return m_pTinyTimerWidget; }
    void closeCountdown();

    // The ranking with its dim layer, and its theme ("theme", or the teacher's last opening).
    QPointer<GeneralListWidget> &rankingList() { return m_pRankingList; }
    QPointer<QWidget> &rankingMask() { return m_pRankingMask; }
    void closeRankingList();
    // The ranking's place by default: the board shown, over the board area (null without a board).
    QWidget *boardHost(QRect *area) const;
    int &rankingTheme() { return m_iRankingTheme; }
    int rankingTheme() const { return m_iRankingTheme; }

    // The break: the pen goes whatever rest is; the teacher's video gives way to the tile's
    // picture during it (and comes back at its end when teacherVideoBack); one pop-up while it
    // lasts, closed when it ends, over host at place (default: over the whole page shown).
    void applyRest(bool rest, bool teacherVideoBack = true, QWidget *host = nullptr,
                   const QRect &place = QRect());
    QPointer<RestWgt> &restPopup() { return m_pRestWgt; }

    // Every overlay of the class closed; the race back at its home, without a winner.
    void reset();

signals:
    // The student pressed the race's buzzer.
    void raceAnswered();

public slots:
    // The student pressed the race's buzzer: the overlay goes and the room hears the answer.
    void student_answer();
    // The teacher's countdown reached zero: a notice shows for two seconds (and its card goes,
    // unless the room keeps it).
    void tiny_timer_out();
    void countdown_finished();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void responderStart();
    void responderResult(const RoomMessage &message);
    void responderEnd();
    void timerOpen(const RoomMessage &message);
    void rankingOpen(const RoomMessage &message);
    QString winnerName(qint64 uid) const;

    QWidget *m_window;
    QSize m_desk;
    BoardTools *m_board;
    Placement m_place;
    bool m_bCountdownStaysAtZero = false;
    QWidget *m_pResponderHome = nullptr;
    QPointer<ResponderWidget> m_pResponderWidget;
    int m_iResponderTimerId = 0;
    QPointer<TinyTimerWidget> m_pTinyTimerWidget;
    QPointer<QLabel> m_pCountdownLabel;
    QTimer *m_pCountdownLabelTimer = nullptr;
    QPointer<GeneralListWidget> m_pRankingList;
    QPointer<QWidget> m_pRankingMask;
    int m_iRankingTheme = 0;
    QPointer<RestWgt> m_pRestWgt;
};
