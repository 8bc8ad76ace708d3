// The knock-star game: the launch order and pace from the teacher's counts (hostile ones too),
// targets on a narrow board, the pool, hits counted once, the game's one end, the countdown and
// the result; ticks are driven through the slots.

#include "activities/KnockStarBtn.h"
#include "activities/KnockStarCountdown.h"
#include "activities/KnockStarResu.h"
#include "activities/KnockStarWgt.h"
#include "tests/TestWait.h"

#include <QLabel>
#include <QPointer>
#include <QTimeLine>
#include <QtTest>

#include <algorithm>

namespace {

// Relies on the clock being the first label findChild meets on the board. A label added ahead of
// it would make the clock checks read the wrong text.
QString clockText(const KnockStarWgt &board)
{
    return board.findChild<QLabel *>()->text();
}

// Counts the style changes of a widget: each explosion frame is one.
class StyleCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Setting a style sheet sends this event to the widget. Returning false lets the event go
        // on to the widget, so counting does not disturb the restyling.
        if (event->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

// One launch tick; the target it launched (one that was idle, or a new one), or null.
KnockStarBtn *launchOne(KnockStarWgt &board)
{
    // The states are taken before the tick, because afterwards a newly launched target looks like
    // one that was already falling.
    QVector<int> wasActive;
    for (KnockStarBtn *target : board.pool())
        wasActive << target->isActive();
    board.slotTimer();
    // Read again, as the tick may have added a target. If n targets were all busy, the new one is
    // at index n, beyond the saved states, and the size test accepts it without reading past their
    // end.
    const QVector<KnockStarBtn *> pool = board.pool();
    for (int i = 0; i < pool.size(); ++i) {
        if (pool.at(i)->isActive() && (i >= wasActive.size() || !wasActive.at(i)))
            return pool.at(i);
    }
    return nullptr;
}

} // namespace

// Each case builds its own boards, but the launch column is static in KnockStarBtn and carries on
// from case to case, so no case may assume where it starts.
class TestKnockStar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void counts_data();
    void counts();
    void launchesFollowTheSequence();
    void narrowBoard_data();
    void narrowBoard();
    void columnsContinueAcrossGames();
    void poolGrowsPastThirty();
    void hitCountedOnce();
    void bombFramesOncePerHit();
    void oneEndAtTheSixteenthTick();
    void deletedMidGame();
    void countdown();
    void result();
};

void TestKnockStar::initTestCase()
{
    // QSignalSpy can record an argument only if its type is known to Qt's meta-type system, so
    // this comes before any spy is made.
    qRegisterMetaType<EAwardBtnAtt>();
}

void TestKnockStar::counts_data()
{
    QTest::addColumn<int>("stars");
    QTest::addColumn<int>("bombs");
    QTest::addColumn<int>("others");
    QTest::addColumn<QVector<int>>("kinds"); // targets per kind 0..4; others are summed in index 2
    QTest::addColumn<int>("period");         // 0: nothing launched
    // The period is 15000 divided by the number of launches, rounded down: 1 gives 15000, 3 give
    // 5000, 1000 give 15, and 9 give 1666. Negative counts weigh as 0, so -5, 2 and 1 make three
    // launches, and a billion stars come down to 1000.
    QTest::newRow("one other") << 0 << 0 << 1 << QVector<int>{0, 0, 1} << 15000;
    QTest::newRow("none") << 0 << 0 << 0 << QVector<int>{0, 0, 0} << 0;
    QTest::newRow("negative stars") << -5 << 2 << 1 << QVector<int>{0, 2, 1} << 5000;
    QTest::newRow("a billion stars") << 1000000000 << 0 << 0 << QVector<int>{1000, 0, 0} << 15;
    QTest::newRow("all negative") << -1 << -2 << -3 << QVector<int>{0, 0, 0} << 0;
    QTest::newRow("mixed") << 3 << 2 << 4 << QVector<int>{3, 2, 4} << 1666;
}

// Checks how many of each kind the sequence holds, not their order. The teacher's third count may
// come out as any mix of kinds 2 to 4, so those are added together.
void TestKnockStar::counts()
{
    QFETCH(int, stars);
    QFETCH(int, bombs);
    QFETCH(int, others);
    QFETCH(QVector<int>, kinds);
    QFETCH(int, period);
    KnockStarWgt board(1366, 738);
    board.setCounts(stars, bombs, others);
    const QVector<int> sequence = board.sequence();
    QCOMPARE(int(std::count(sequence.begin(), sequence.end(), 0)), kinds.at(0));
    QCOMPARE(int(std::count(sequence.begin(), sequence.end(), 1)), kinds.at(1));
    QCOMPARE(int(std::count_if(sequence.begin(), sequence.end(), [](int k) { return k >= 2 && k <= 4; })),
             kinds.at(2));
    // With the tallies above, this also rules out entries outside 0 to 4.
    QCOMPARE(sequence.size(), kinds.at(0) + kinds.at(1) + kinds.at(2));
    QCOMPARE(board.isSpawning(), period > 0);
    if (period > 0)
        QCOMPARE(board.spawnPeriod(), period);
    QCOMPARE(board.pool().size(), KnockStarWgt::PoolSize);
    // isHidden and not isVisible, because the board is not shown here and its children would be
    // invisible in any case. setCounts alone must not launch anything.
    for (KnockStarBtn *target : board.pool())
        QVERIFY(target->isHidden());
}

// On a fresh board launch i must take pool entry i, since no earlier target has finished and
// become free. That lets the test name the target before the tick and compare kinds in order.
void TestKnockStar::launchesFollowTheSequence()
{
    KnockStarWgt board(1366, 738);
    board.show();
    board.setCounts(2, 1, 2);
    const QVector<int> sequence = board.sequence();
    QVector<int> launched;
    for (int i = 0; i < sequence.size(); ++i) {
        KnockStarBtn *target = board.pool().at(i);
        board.slotTimer();
        QVERIFY(target->isVisible());
        QCOMPARE(target->isActive(), 1);
        QCOMPARE(target->size(), QSize(80, 80));
        launched << int(target->kind());
    }
    QCOMPARE(launched, sequence);
    // The sequence is out: no more launches and no more wake-ups.
    QVERIFY(!board.isSpawning());
    // A tick too many must be harmless: the number of visible targets stays at the sequence's
    // five.
    board.slotTimer();
    const QVector<KnockStarBtn *> pool = board.pool();
    QCOMPARE(int(std::count_if(pool.begin(), pool.end(), [](KnockStarBtn *b) { return b->isVisible(); })),
             sequence.size());
}

void TestKnockStar::narrowBoard_data()
{
    QTest::addColumn<bool>("small");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("maxX");
    // The bound is exclusive. Three columns share the board's width less the target's: (100 - 80)
    // / 3 is 6, so x stays below 18. A 120 px target does not fit in 100 px at all, and its bound
    // of 3 leaves one pixel per column.
    QTest::newRow("small targets") << true << 80 << 18;
    QTest::newRow("large targets") << false << 120 << 3;
}

void TestKnockStar::narrowBoard()
{
    QFETCH(bool, small);
    QFETCH(int, size);
    QFETCH(int, maxX);
    KnockStarWgt board(100, 300);
    // Despite its name this picks the target size: true gives 80 px targets and false 120 px. It
    // is set before the launches that depend on it.
    board.setActive(small);
    board.show();
    board.setCounts(6, 0, 0);
    // Six launches go round the three columns twice, so each column's bound is tried.
    for (int i = 0; i < 6; ++i) {
        KnockStarBtn *target = launchOne(board);
        QVERIFY(target);
        QCOMPARE(target->size(), QSize(size, size));
        QVERIFY2(target->x() >= 0 && target->x() < maxX, qPrintable(QString::number(target->x())));
        // Targets enter from slightly above the board's top edge.
        QCOMPARE(target->y(), -10);
    }
}

void TestKnockStar::columnsContinueAcrossGames()
{
    // The width less an 80 px target is 900, which makes each of the three columns exactly 300
    // wide and the expected range easy to state.
    const int width = 80 + 3 * 300;
    KnockStarWgt first(width, 738);
    first.show();
    first.setCounts(1, 0, 0);
    // Read before the launch, which moves it on. Earlier cases have already advanced it, so its
    // value here is not fixed.
    const int column = KnockStarBtn::nextColumn();
    KnockStarBtn *a = launchOne(first);
    QVERIFY(a->x() >= column * 300 && a->x() < (column + 1) * 300);
    KnockStarWgt second(width, 738);
    second.show();
    second.setCounts(1, 0, 0);
    // A second board carries on where the first stopped: after column 1 comes 2, and after 2 comes
    // 0.
    const int next = (column + 1) % 3;
    QCOMPARE(KnockStarBtn::nextColumn(), next);
    KnockStarBtn *b = launchOne(second);
    QVERIFY(b->x() >= next * 300 && b->x() < (next + 1) * 300);
}

void TestKnockStar::poolGrowsPastThirty()
{
    KnockStarWgt board(1366, 738);
    board.show();
    board.setCounts(40, 0, 0);
    QCOMPARE(board.spawnPeriod(), 375);
    // The loop does not return to the event loop, so no fall can end and free a target. The board
    // must add new ones instead of taking back one still in use.
    for (int i = 0; i < 40; ++i)
        board.slotTimer();
    QCOMPARE(board.pool().size(), 40);
    for (KnockStarBtn *target : board.pool())
        QCOMPARE(target->isActive(), 1);
}

void TestKnockStar::hitCountedOnce()
{
    KnockStarWgt board(1366, 738);
    board.show();
    board.setCounts(1, 1, 0);
    KnockStarBtn *first = launchOne(board);
    KnockStarBtn *second = launchOne(board);
    QSignalSpy firstHits(first, &KnockStarBtn::sigClicked);
    // Three tries at each target, two clicks and a direct call of its slot, must give a single
    // hit.
    for (KnockStarBtn *target : {first, second}) {
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::mouseClick(target, Qt::LeftButton);
        target->slotBtn();
    }
    QCOMPARE(firstHits.count(), 1);
    // Counted at the click, bombs too, before any effect has ended.
    QCOMPARE(board.hits(0), 1);
    QCOMPARE(board.hits(1), 1);
    QCOMPARE(board.hits(2), 0);
    // A hit target stays active while its effect plays, which keeps the next launch from taking
    // it.
    QVERIFY(first->isActive() && second->isActive());
    // After its effect each is free again and can be hit once more, still once.
    QTRY_VERIFY_WITH_TIMEOUT(!first->isActive() && !second->isActive(), TestWait);
    QVERIFY(first->isHidden() && first->isEnabled());
    // A new setCounts does not clear the hits: the two from before and this one make 3.
    board.setCounts(1, 0, 0);
    KnockStarBtn *again = launchOne(board);
    QTest::mouseClick(again, Qt::LeftButton);
    QTest::mouseClick(again, Qt::LeftButton);
    QCOMPARE(board.hits(0) + board.hits(1), 3);
    // Kinds outside 0 to 4 must be ignored, neither counted nor used as an index. The sum over all
    // five kinds shows that none of them moved.
    board.slotBtn(EAwardBtnAtt(7));
    board.slotBtn(EAwardBtnAtt(-1));
    QCOMPARE(board.hits(0) + board.hits(1) + board.hits(2) + board.hits(3) + board.hits(4), 3);
}

// The same target explodes three times, so a frame handler connected again at each hit would show
// as a growing number of style changes.
void TestKnockStar::bombFramesOncePerHit()
{
    KnockStarWgt board(1366, 738);
    board.show();
    QVector<int> perHit;
    for (int round = 0; round < 3; ++round) {
        board.setCounts(0, 1, 0);
        KnockStarBtn *bomb = launchOne(board);
        QVERIFY(bomb);
        QCOMPARE(bomb, board.pool().first());
        // Installed after the launch, so the styling done there is not counted.
        StyleCounter styles;
        bomb->installEventFilter(&styles);
        QTest::mouseClick(bomb, Qt::LeftButton);
        // The explosion, driven through its time line to the end.
        auto *frames = bomb->findChild<QTimeLine *>();
        QCOMPARE(frames->state(), QTimeLine::Running);
        // Moves the time line by hand, without waiting for real time. The last step has to land on
        // BoomMs for the explosion to end, so a length that is not a multiple of 50 would leave
        // the bomb active here.
        for (int ms = 0; ms <= KnockStarBtn::BoomMs; ms += 50)
            frames->setCurrentTime(ms);
        QVERIFY(!bomb->isActive());
        bomb->removeEventFilter(&styles);
        perHit << styles.count;
    }
    // Five frames and the reset.
    QCOMPARE(perHit.first(), 6);
    QCOMPARE(perHit.at(1), perHit.first());
    QCOMPARE(perHit.at(2), perHit.first());
    QCOMPARE(board.hits(1), 3);
}

// The first tick still shows 15s, so tick n shows 16 - n: tick 2 gives 14s and tick 15 gives 1s.
// The sixteenth ends the game. With no targets to launch, the clock runs all the same.
void TestKnockStar::oneEndAtTheSixteenthTick()
{
    KnockStarWgt board(1366, 738);
    board.setCounts(0, 0, 0);
    QSignalSpy end(&board, &KnockStarWgt::sigClose);
    QCOMPARE(clockText(board), QStringLiteral("15s"));
    board.slotLabTimer();
    QCOMPARE(clockText(board), QStringLiteral("15s"));
    for (int tick = 2; tick <= 15; ++tick) {
        board.slotLabTimer();
        QCOMPARE(clockText(board), QStringLiteral("%1s").arg(16 - tick));
    }
    QCOMPARE(end.count(), 0);
    board.slotLabTimer();
    QCOMPARE(end.count(), 1);
    // The end signal carries the hits of the five kinds, here all 0.
    QCOMPARE(end.first(), (QVariantList{0, 0, 0, 0, 0}));
    for (int tick = 0; tick < 20; ++tick)
        board.slotLabTimer();
    QCOMPARE(end.count(), 1);
    QVERIFY(!board.isSpawning());
}

void TestKnockStar::deletedMidGame()
{
    // Taken before the board exists, so a widget the game made outside the board would show up as
    // a difference later.
    const int widgetsBefore = QApplication::allWidgets().size();
    auto *board = new KnockStarWgt(1366, 738);
    board->show();
    board->setCounts(2, 1, 1);
    QSignalSpy closed(board, &KnockStarWgt::sigClose);
    // Guarded pointers turn null when their target is destroyed, so they can still be checked
    // after the board is deleted.
    QVector<QPointer<KnockStarBtn>> targets;
    for (int i = 0; i < 4; ++i)
        targets << launchOne(*board);
    // Pending star resets, a running explosion and a falling target, then the board goes.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(targets.at(i), Qt::LeftButton);
    delete board;
    // Every target, with its animations and timers, went with the board; nothing of the game is
    // left on the screen.
    for (const QPointer<KnockStarBtn> &target : targets)
        QVERIFY(target.isNull());
    QCOMPARE(QApplication::allWidgets().size(), widgetsBefore);
    // Past the resets' and the explosion's second: nothing of the game runs on and the game never
    // reports an end.
    QTest::qWait(KnockStarBtn::PlusMs + 300);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(QApplication::allWidgets().size(), widgetsBefore);
}

void TestKnockStar::countdown()
{
    KnockStarCountdown countdown(1366, 738);
    countdown.show();
    QSignalSpy finished(&countdown, &KnockStarCountdown::sigFinished);
    QList<QLabel *> labels = countdown.findChildren<QLabel *>();
    // Depends on the order in which the labels were made: the picture is the first and the number
    // the last.
    QLabel *number = labels.last();
    QCOMPARE(number->text(), QStringLiteral("3"));
    countdown.slotTimer();
    QCOMPARE(number->text(), QStringLiteral("2"));
    countdown.slotTimer();
    QCOMPARE(number->text(), QStringLiteral("1"));
    QCOMPARE(finished.count(), 0);
    // The third tick reports the end and hides the countdown instead of showing 0.
    countdown.slotTimer();
    QCOMPARE(finished.count(), 1);
    QVERIFY(countdown.isHidden());
    // The picture is centred: (1366 - 550) / 2 is 408 and (738 - 480) / 2 is 129.
    QCOMPARE(labels.first()->geometry(), QRect(408, 129, 550, 480));
}

void TestKnockStar::result()
{
    KnockStarResu result(1366, 738);
    result.show();
    result.setCounts(3, 1, 0, 2, 7);
    QStringList counts;
    for (QLabel *label : result.findChildren<QLabel *>()) {
        // The count labels are told from the others by their size, so resizing them would leave
        // this list empty. Their order follows the order of setCounts' arguments.
        if (label->size() == QSize(74, 50))
            counts << label->text();
    }
    QCOMPARE(counts, (QStringList{"3", "1", "0", "2", "7"}));
    QVERIFY(result.isVisible());
    // The window hides by its own timer, so this waits in real time, with two seconds to spare.
    QTRY_VERIFY_WITH_TIMEOUT(result.isHidden(), KnockStarResu::ShowMs + 2000);
}

QTEST_MAIN(TestKnockStar)
#include "tst_knockstar.moc"
