/*
 * Checks the overlays laid over a class page: the flying buzzer, the dice panel, the small
 * countdown and the rest card. The buzzer tests read the animation segments and switch visibility
 * to see when the flight runs, pauses or starts over. The countdown tests call its tick slot
 * directly instead of waiting, and enter the event loop where a delayed end matters. Backdrops are
 * checked by rendering a widget on white and comparing single pixels with the shade expected for
 * the backdrop's alpha.
 */
#include "CardProbe.h"
#include "tests/TestWait.h"

#include "activities/DiceWidget.h"
#include "activities/PopupBackdrop.h"
#include "activities/ResponderWidget.h"
#include "activities/RestWgt.h"
#include "activities/TinyTimerWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QtTest>

#include <climits>

namespace {

// A page that records the presses that reach it.
class Page : public QWidget
{
public:
    // Stays at 0 as long as the widget on top keeps its presses to itself.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

QLabel *labelWithPicture(QWidget *overlay, const QString &path)
{
    // Labels are matched by pixel content, so the path must name a picture that loads. A null
    // image would equal that of a label without a pixmap.
    const QImage wanted = QPixmap(path).toImage();
    for (QLabel *label : overlay->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->pixmap(Qt::ReturnByValue).toImage() == wanted)
            return label;
    return nullptr;
}

QRect buzzerAt(int x, int y)
{
    return QRect(x, y, 99, 99);
}

} // namespace

class TestOverlays : public QObject
{
    Q_OBJECT

private slots:
    void responderSegments_data();
    void responderSegments();
    void responderChildren_data();
    void responderChildren();
    void responderStartKeepsSegment();
    void responderPausesWhileHidden();
    void responderParts();
    void responderCorners();
    void dicePanel();
    void timer_data();
    void timer();
    void timerRestart();
    void timerDeletedBeforeEnd();
    void restCard_data();
    void restCard();
};

// The second size is set after the overlay is shown, to prove that the path is worked out again on
// a resize and not just at construction.
void TestOverlays::responderSegments_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("resized"); // empty: not resized

    QTest::newRow("small-class board") << QSize(1352, 722) << QSize();
    QTest::newRow("large board") << QSize(1896, 1056) << QSize();
    QTest::newRow("resized") << QSize(1352, 722) << QSize(800, 500);
}

void TestOverlays::responderSegments()
{
    QFETCH(QSize, size);
    QFETCH(QSize, resized);

    ResponderWidget overlay(size.width(), size.height());
    overlay.resize(size);
    overlay.show();
    // A default QSize is -1 x -1 and so not valid, which marks the rows without a resize. The
    // fetched size is a local copy and can be overwritten with the new one.
    if (resized.isValid()) {
        overlay.resize(resized);
        size = resized;
    }
    const int w = size.width();
    const int h = size.height();
    struct Expect
    {
        int index;
        QRect from;
        QRect to;
        int ms;
    };
    // Subtracting 99, the buzzer's side, keeps it whole inside the right and bottom edges. On a
    // 1352 x 722 overlay segment 0 runs from (0, 361) to (335, 0), segment 1 ends at (1253, 235)
    // and segment 2 at (1163, 623). Segment 13 ends where segment 0 starts, which closes the loop.
    // Indexes left out, such as 3 and 6, are covered by the total duration and the joint check
    // below.
    const QList<Expect> expected{{0, buzzerAt(0, h / 2), buzzerAt(335, 0), 2000},
                                 {1, buzzerAt(335, 0), buzzerAt(w - 99, 235), 1800},
                                 {2, buzzerAt(w - 99, 235), buzzerAt(w - 189, h - 99), 2000},
                                 {4, buzzerAt(0, 166), buzzerAt(w - 99, h - 99), 2800},
                                 {5, buzzerAt(w - 99, h - 99), buzzerAt(w / 2, 0), 3000},
                                 {7, buzzerAt(w - 99, 150), buzzerAt(150, 0), 3000},
                                 {13, buzzerAt(w / 2, 0), buzzerAt(0, h / 2), 3000}};
    for (const Expect &e : expected) {
        QPropertyAnimation *segment = overlay.segment(e.index);
        QCOMPARE(segment->startValue().toRect(), e.from);
        QCOMPARE(segment->endValue().toRect(), e.to);
        QCOMPARE(segment->duration(), e.ms);
    }
    // A sequential group lasts as long as its segments together, so a changed time in an unlisted
    // segment shows up here.
    QCOMPARE(overlay.flight()->duration(), 37800);
    // The path is closed: each segment starts where the one before ended.
    for (int i = 1; i < ResponderWidget::SegmentCount; ++i)
        QCOMPARE(overlay.segment(i)->startValue(), overlay.segment(i - 1)->endValue());
}

void TestOverlays::responderChildren_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("wait");
    QTest::addColumn<QRect>("result");

    // The wait picture is centred: (1352 - 394) / 2 = 479 and (722 - 134) / 2 = 294. The result
    // picture sits 20 pixels right of centre: (1352 - 316) / 2 + 20 = 538, with its top at (722 -
    // 246) / 2 = 238.
    QTest::newRow("board") << QSize(1352, 722) << QRect(479, 294, 394, 134) << QRect(538, 238, 316, 246);
    // Smaller than the pictures: they sit at negative offsets, cut by the overlay's edges.
    QTest::newRow("tiny") << QSize(300, 100) << QRect(-47, -17, 394, 134) << QRect(12, -73, 316, 246);
}

void TestOverlays::responderChildren()
{
    QFETCH(QSize, size);
    QFETCH(QRect, wait);
    QFETCH(QRect, result);

    ResponderWidget overlay(size.width(), size.height());
    overlay.setFixedSize(size);
    overlay.show();
    QCOMPARE(labelWithPicture(&overlay, ":/Image/chatroom/compete_wait.png")->geometry(), wait);
    QCOMPARE(labelWithPicture(&overlay, ":/Image/chatroom/compete_true.png")->geometry(), result);
    QCOMPARE(labelWithPicture(&overlay, ":/Image/chatroom/compete_end.png")->geometry(), result);
    // Before any flight the buzzer already waits at the start of segment 0.
    QCOMPARE(overlay.buzzer()->geometry(), buzzerAt(0, size.height() / 2));
}

// Asking for a flight that is already running must change nothing, while stopping and asking again
// must begin at segment 0.
void TestOverlays::responderStartKeepsSegment()
{
    ResponderWidget overlay(1352, 722);
    overlay.setFixedSize(1352, 722);
    overlay.show();
    overlay.setActionVisible(true);
    overlay.setAnimationRunning(true);
    QSequentialAnimationGroup *flight = overlay.flight();
    QCOMPARE(flight->state(), QAbstractAnimation::Running);
    // Segments 0 and 1 last 2000 + 1800 = 3800 ms and segment 2 ends at 5800, so 5000 is well
    // inside it. A restart would fall back to segment 0.
    flight->setCurrentTime(5000); // in the third segment
    overlay.setAnimationRunning(true);
    QCOMPARE(flight->state(), QAbstractAnimation::Running);
    QCOMPARE(flight->currentAnimation(), overlay.segment(2));
    QVERIFY(flight->currentTime() >= 5000);

    overlay.setAnimationRunning(false);
    QCOMPARE(flight->state(), QAbstractAnimation::Stopped);
    overlay.setAnimationRunning(true);
    QCOMPARE(flight->currentAnimation(), overlay.segment(0));
    // The allowance covers the time that passes between the start and this line.
    QVERIFY(flight->currentTime() < 1000);

    // Each press reports once.
    QSignalSpy pressed(&overlay, &ResponderWidget::sigResponder);
    // The click goes to the centre of the buzzer in its own coordinates, so it hits wherever the
    // flight has carried it.
    QTest::mouseClick(overlay.buzzer(), Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);
    // Pressing the buzzer must not take the keyboard focus from the widget that has it.
    QCOMPARE(overlay.buzzer()->focusPolicy(), Qt::NoFocus);
}

// The flight moves only while it is wanted and the buzzer, the overlay and the page are all
// visible. Hiding any of them pauses it and keeps its position; withdrawing the wish stops it.
void TestOverlays::responderPausesWhileHidden()
{
    QWidget page;
    page.resize(1366, 738);
    auto *overlay = new ResponderWidget(1352, 722, &page);
    overlay->setFixedSize(1352, 722);
    page.show();
    QSequentialAnimationGroup *flight = overlay->flight();

    // Teacher's "start": shown, buzzer shown, flight wanted.
    overlay->show();
    overlay->setActionVisible(true);
    overlay->setAnimationRunning(true);
    QCOMPARE(flight->state(), QAbstractAnimation::Running);
    flight->setCurrentTime(7000);

    // "end": the overlay is hidden while the flight is still wanted.
    overlay->hide();
    QCOMPARE(flight->state(), QAbstractAnimation::Paused);
    const int stoppedAt = flight->currentTime();
    // The wait runs the event loop, so a flight that was still running would move on and fail the
    // next check.
    QTest::qWait(100);
    QCOMPARE(flight->currentTime(), stoppedAt);

    // Shown again: on from where it stopped.
    overlay->show();
    QCOMPARE(flight->state(), QAbstractAnimation::Running);
    QVERIFY(flight->currentTime() >= stoppedAt && flight->currentTime() < stoppedAt + 1000);

    // The buzzer alone hidden, and the whole page hidden, pause it too.
    overlay->setActionVisible(false);
    QCOMPARE(flight->state(), QAbstractAnimation::Paused);
    overlay->setActionVisible(true);
    QCOMPARE(flight->state(), QAbstractAnimation::Running);
    page.hide();
    QCOMPARE(flight->state(), QAbstractAnimation::Paused);
    page.show();
    QCOMPARE(flight->state(), QAbstractAnimation::Running);

    // Not wanted: a shown overlay stays still.
    overlay->setAnimationRunning(false);
    overlay->hide();
    overlay->show();
    // Stopped, not Paused: with no wish stored, showing the overlay has nothing to resume.
    QCOMPARE(flight->state(), QAbstractAnimation::Stopped);
}

void TestOverlays::responderParts()
{
    ResponderWidget overlay(1352, 722);
    overlay.setFixedSize(1352, 722);
    overlay.show();
    QLabel *result = labelWithPicture(&overlay, ":/Image/chatroom/compete_true.png");
    const auto texts = result->findChildren<QLabel *>();
    QCOMPARE(texts.size(), 3);

    overlay.setResultText(QStringLiteral("Han Meimei"));
    overlay.setResultVisible(true);
    QVERIFY(result->isVisible());
    bool named = false;
    for (QLabel *label : texts) {
        QVERIFY(label->isVisible());
        // The name may be in any of the three labels; the test only asks that one of them carries
        // it.
        named = named || label->text() == QStringLiteral("Han Meimei");
    }
    QVERIFY(named);
    overlay.setResultVisible(false);
    for (QLabel *label : texts)
        QVERIFY(!label->isVisibleTo(&overlay));

    overlay.setWaitVisible(true);
    // The wait and end pictures are switched independently: showing one does not hide the other.
    overlay.setEndVisible(true);
    QVERIFY(labelWithPicture(&overlay, ":/Image/chatroom/compete_wait.png")->isVisible());
    QVERIFY(labelWithPicture(&overlay, ":/Image/chatroom/compete_end.png")->isVisible());
}

void TestOverlays::responderCorners()
{
    ResponderWidget overlay(400, 300);
    overlay.setFixedSize(400, 300);
    const int veil = CardProbe::shadeOnWhite(PopupBackdrop::veilColor().alpha());
    QImage image = CardProbe::renderOnWhite(&overlay);
    QCOMPARE(qRed(image.pixel(0, 0)), 255); // rounded off
    QVERIFY(qAbs(qRed(image.pixel(200, 20)) - veil) <= 1);
    overlay.setSquareCorners(true);
    // The earlier image is a snapshot, so the overlay has to be rendered again after the corners
    // change.
    image = CardProbe::renderOnWhite(&overlay);
    QVERIFY(qAbs(qRed(image.pixel(0, 0)) - veil) <= 1);
}

void TestOverlays::dicePanel()
{
    Page page;
    page.resize(800, 600);
    auto *dice = new DiceWidget(&page);
    dice->setGeometry(100, 100, 400, 300);
    page.show();

    // Qt passes a mouse press that a widget does not accept on to its parent. A count of 0
    // therefore means the panel took it, and the later press beside the panel proves that the
    // counter works.
    QTest::mousePress(dice, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QTest::mouseRelease(dice, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QCOMPARE(page.presses, 0);
    QTest::mousePress(&page, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(page.presses, 1);

    const QImage image = CardProbe::renderOnWhite(dice);
    QCOMPARE(qRed(image.pixel(0, 0)), 255); // corner radius 14
    // One layer of alpha 40 leaves 215 of 255, and a second leaves 215 * 215 / 255, about 181.
    const int veil = CardProbe::shadeOnWhite(PopupBackdrop::veilColor().alpha());
    QVERIFY(qAbs(qRed(image.pixel(200, 150)) - veil) <= 1);
    // With a radius of 14 the straight top edge starts at x = 14, so the veil is already full
    // there.
    QVERIFY(qAbs(qRed(image.pixel(14, 0)) - veil) <= 1);
    // Two layers of black at alpha 40 over white.
    QVERIFY(qAbs(veil - 255 * 215 * 215 / (255 * 255)) <= 1);
}

// Below an hour the four digits are minutes and seconds; from an hour up they are hours and
// minutes. That is why 3600 shows 0100 and one tick later 5959.
void TestOverlays::timer_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("shown"); // at the start, then after each tick
    QTest::addColumn<int>("ticksToEnd");    // -1: does not end within the ticks shown

    QTest::newRow("90 s") << 90 << QStringList{"0130", "0129", "0128"} << 90;
    QTest::newRow("1 s") << 1 << QStringList{"0001"} << 1;
    QTest::newRow("an hour") << 3600 << QStringList{"0100", "5959"} << 3600;
    QTest::newRow("zero") << 0 << QStringList{"0000"} << 0;
    QTest::newRow("negative") << -5 << QStringList{"0000"} << 0;
    // 2147483647 s is 24855 days, 3:14:07; days are dropped, hours and minutes show.
    QTest::newRow("INT_MAX") << INT_MAX << QStringList{"0314", "0314"} << -1;
}

void TestOverlays::timer()
{
    QFETCH(int, seconds);
    QFETCH(QStringList, shown);
    QFETCH(int, ticksToEnd);

    TinyTimerWidget timer;
    QCOMPARE(timer.size(), QSize(140, 64));
    QSignalSpy out(&timer, &TinyTimerWidget::sigTimerOut);
    timer.setTime(seconds);
    // Zero and negative times count as running too, because their end is still to be reported.
    QVERIFY(timer.isCounting());
    QCOMPARE(timer.digits(), shown.first());
    for (int i = 1; i < shown.size(); ++i) {
        // One direct call is one elapsed second.
        timer.timer_out();
        QCOMPARE(timer.digits(), shown[i]);
    }
    if (ticksToEnd < 0) {
        QCOMPARE(out.count(), 0);
        QVERIFY(timer.isCounting());
        return;
    }
    if (ticksToEnd == 0) {
        // Ends from the event loop, once.
        QCOMPARE(out.count(), 0);
        // The end of an empty countdown is not sent from inside setTime, so the count is 0 until
        // the event loop runs.
        QTRY_COMPARE_WITH_TIMEOUT(out.count(), 1, TestWait);
    } else {
        // Makes up the ticks to one before the end. For 90 seconds two ticks are done above, 87
        // follow here and the last comes after the check. No event loop runs meanwhile, so the
        // real timer adds none.
        for (int i = shown.size() - 1; i < ticksToEnd - 1; ++i)
            timer.timer_out();
        QCOMPARE(out.count(), 0);
        timer.timer_out();
        QCOMPARE(out.count(), 1);
    }
    QCOMPARE(timer.digits(), QStringLiteral("0000"));
    QVERIFY(!timer.isCounting());
    // A tick that arrives after the end must neither report again nor take the digits below zero.
    timer.timer_out(); // a late tick
    QCOMPARE(out.count(), 1);
    QCOMPARE(timer.digits(), QStringLiteral("0000"));

    for (QLineEdit *box : timer.findChildren<QLineEdit *>())
        QVERIFY(box->isReadOnly());
}

void TestOverlays::timerRestart()
{
    TinyTimerWidget timer;
    timer.setTime(30);
    timer.timer_out();
    QTimer *tick = timer.findChild<QTimer *>();
    timer.setTime(75);
    QCOMPARE(timer.digits(), QStringLiteral("0115"));
    // The new count must begin with nearly a full second, not with the remainder of an old tick.
    QVERIFY(tick->remainingTime() > 900);
    timer.stopTimer();
    QVERIFY(!timer.isCounting());
}

// An end that is still pending must be lost when the timer is deleted or stopped, or the window
// would hear from a countdown it has already given up.
void TestOverlays::timerDeletedBeforeEnd()
{
    int ends = 0;
    QObject window;
    auto *timer = new TinyTimerWidget;
    connect(timer, &TinyTimerWidget::sigTimerOut, &window, [&ends] { ++ends; });
    timer->setTime(0); // its end is pending
    delete timer;
    auto *stopped = new TinyTimerWidget;
    connect(stopped, &TinyTimerWidget::sigTimerOut, &window, [&ends] { ++ends; });
    stopped->setTime(-1);
    stopped->stopTimer(); // the window stops it before it closes it
    // Gives a leftover end the chance to arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(ends, 0);
    delete stopped;
}

void TestOverlays::restCard_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("card");
    // Centred: (1366 - 420) / 2 = 473 and (738 - 280) / 2 = 229. A smaller area gives negative
    // offsets, and in the odd area the half pixel is dropped to 0.
    QTest::newRow("1366 x 738") << QSize(1366, 738) << QRect(473, 229, 420, 280);
    QTest::newRow("smaller than the card") << QSize(300, 200) << QRect(-60, -40, 420, 280);
    QTest::newRow("odd area") << QSize(421, 281) << QRect(0, 0, 420, 280);
}

void TestOverlays::restCard()
{
    QFETCH(QSize, area);
    QFETCH(QRect, card);

    QCOMPARE(PopupBackdrop::color(), QColor(0, 0, 0, 127));
    RestWgt rest(area.width(), area.height());
    QCOMPARE(rest.size(), area);
    QCOMPARE(rest.card()->geometry(), card);
    rest.show();

    const int dimmed = CardProbe::shadeOnWhite(127);
    // Returns a bool because QVERIFY leaves with a plain return, which a lambda with a result
    // cannot do.
    auto outsideCard = [&](const QImage &image) {
        // Corners of the area outside the card, when there are any.
        for (const QPoint &p : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1)}) {
            // In the 300 x 200 area the card covers both corners and nothing is compared. In the
            // 421 x 281 area the last pixel, (420, 280), lies just outside the card and is
            // checked.
            if (rest.card()->geometry().contains(p))
                continue;
            if (qAbs(qRed(image.pixel(p)) - dimmed) > 1)
                return false;
        }
        return true;
    };
    QVERIFY(outsideCard(CardProbe::renderOnWhite(&rest)));
    // After a resize the backdrop still covers everything.
    rest.resize(area.width() + 200, area.height() + 100);
    const QImage grown = CardProbe::renderOnWhite(&rest);
    // The growth of 200 x 100 puts the last pixel beyond the old area, so a backdrop that kept its
    // first size would leave it white.
    QVERIFY(qAbs(qRed(grown.pixel(grown.width() - 1, grown.height() - 1)) - dimmed) <= 1);
    QVERIFY(outsideCard(grown));
}

QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
