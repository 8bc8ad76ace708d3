// The large-class games' costs, each against the bare work in the same run:
//  - a knock-star frame (30 and 120 spinning targets, small and large, on a 1920 x 1080 board)
//    against a bare QPainter drawing the same rotated pictures over the same dim layer;
//  - a cheer frame against drawing its picture, and a style sheet set per frame for reference;
//  - timer wake-ups in the seconds after each pop-up has run out against the bare page.
// A short run by default (CI); "--full" measures 10 s of wake-ups and more frames.

#include "activities/ClickPraise.h"
#include "activities/ClickPraiseStat.h"
#include "activities/FeedbackWgt.h"
#include "activities/GeneralListWidget.h"
#include "activities/KnockStarBtn.h"
#include "activities/KnockStarCountdown.h"
#include "activities/KnockStarResu.h"
#include "activities/KnockStarWgt.h"
#include "activities/PrimerTestWidget.h"
#include "activities/RedPacketWgt.h"
#include "activities/Wgt666.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPushButton>
#include <QTextStream>
#include <QTimeLine>

#include <functional>

namespace {

QTextStream out(stdout);

// The mean time of one call in milliseconds. Frame 0 runs outside the clock, then frames 1 to
// frames are timed together: 30 calls in 60,000,000 ns give 2.0. frames must be above 0, as it is
// the divisor.
double msPerFrame(int frames, const std::function<void(int)> &frame)
{
    frame(0); // warm caches
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= frames; ++i)
        frame(i);
    return clock.nsecsElapsed() / 1e6 / frames;
}

// Both timed halves take position and angle from the same formulas and draw into the same image,
// so the ratio reflects what the widgets add to the painting. The board's own timer slot is called
// only to launch targets, before timing starts.
void knockStarFrames(int targets, bool small, int frames)
{
    const QSize screen(1920, 1080);
    KnockStarWgt board(screen.width(), screen.height());
    board.setActive(small);
    board.show();
    board.setCounts(targets, 0, 0);
    QVector<KnockStarBtn *> launched;
    for (int i = 0; i < targets; ++i) {
        board.slotTimer();
        // A target launched in an earlier round can still be active in the pool, so the list is
        // checked to keep each one in it once.
        for (KnockStarBtn *target : board.pool()) {
            if (target->isActive() && !launched.contains(target))
                launched << target;
        }
    }
    QImage image(screen, QImage::Format_ARGB32_Premultiplied);
    const int edge = small ? 80 : 120;
    const int pictureEdge = small ? 70 : 100;
    // The top left corner of target i. The steps of 149 and 37 pixels scatter the targets, and
    // each frame moves them down 4 pixels until they wrap. With edge 80, target 13 in frame 5 lies
    // at x = 1937 % 1840 = 97 and y = 501 % 1080 - 10 = 491.
    auto place = [&](int i, int frame) {
        return QPoint((i * 149) % (screen.width() - edge), (i * 37 + frame * 4) % screen.height() - 10);
    };
    const double ours = msPerFrame(frames, [&](int frame) {
        for (int i = 0; i < launched.size(); ++i) {
            launched.at(i)->setRotate((frame * 6 + i * 11) % 360);
            launched.at(i)->move(place(i, frame));
        }
        // Draws the board and its children at once, within the timed call; a scheduled repaint
        // would fall outside the clock.
        board.render(&image);
    });
    // Loaded and scaled once before the clock starts, so the bare figure holds only the drawing.
    const QPixmap picture =
        QPixmap(QStringLiteral(":/Image/BigClass/star_0.png"))
            .scaled(pictureEdge, pictureEdge, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const double bare = msPerFrame(frames, [&](int frame) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 0, 0, 127));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < targets; ++i) {
            painter.save();
            // The origin moves to the middle of the target's square, since place() gives its
            // corner; the picture then turns about its own centre, as its rectangle starts at
            // minus half its edge.
            painter.translate(place(i, frame) + QPoint(edge / 2, edge / 2));
            painter.rotate((frame * 6 + i * 11) % 360);
            painter.drawPixmap(QRect(-pictureEdge / 2, -pictureEdge / 2, pictureEdge, pictureEdge), picture);
            painter.restore();
        }
    });
    out << QStringLiteral("knock-star frame, %1 %2 targets, 1920x1080: %3 ms, bare QPainter %4 ms, ratio %5")
               .arg(targets)
               .arg(small ? QStringLiteral("small") : QStringLiteral("large"))
               .arg(ours, 0, 'f', 2)
               .arg(bare, 0, 'f', 2)
               .arg(ours / bare, 0, 'f', 2)
        << Qt::endl;
}

void cheerFrames(int rounds)
{
    const QSize page(1920, 1080);
    Wgt666 cheer(page.width(), page.height());
    cheer.show();
    cheer.setTheme(0);
    // With the time line stopped, only the slotPic() calls below choose the frame.
    cheer.findChild<QTimeLine *>()->stop();
    QLabel *label = cheer.findChild<QLabel *>();
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    // Whole rounds of the 44 pictures, so each is timed equally often: 2 rounds time calls 1 to
    // 88, and i % 44 meets every index twice.
    const int frames = 44 * rounds;
    const double ours = msPerFrame(frames, [&](int i) {
        cheer.slotPic(i % 44);
        label->render(&image);
    });
    // The pixmap is made from its resource path in every call, so fetching the picture counts as
    // part of the bare cost. Source mode overwrites the previous frame instead of blending with
    // it.
    const double bare = msPerFrame(frames, [&](int i) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(
            0, 0, QPixmap(QStringLiteral(":/Image/BigClass/666/%1.png").arg(Wgt666::frameName(0, i % 44))));
    });
    // The same frames through a style sheet set on the widget every frame.
    QWidget styled;
    styled.resize(page);
    auto *styledLabel = new QLabel(&styled);
    styledLabel->setGeometry(label->geometry());
    // Setting the sheet makes Qt parse it and restyle the widget and its label again, and that
    // work is timed along with the drawing.
    const double restyled = msPerFrame(frames, [&](int i) {
        styled.setStyleSheet(QStringLiteral("QLabel{border-image: url(:/Image/BigClass/666/%1.png);}")
                                 .arg(Wgt666::frameName(0, i % 44)));
        styledLabel->render(&image);
    });
    out << QStringLiteral(
               "cheer frame 472x265: %1 ms, bare QPainter %2 ms, ratio %3 (a style sheet per frame: %4 "
               "ms, ratio %5)")
               .arg(ours, 0, 'f', 3)
               .arg(bare, 0, 'f', 3)
               .arg(ours / bare, 0, 'f', 2)
               .arg(restyled, 0, 'f', 3)
               .arg(restyled / bare, 0, 'f', 2)
        << Qt::endl;
}

// Counts the timer events delivered on the main thread.
class WakeUps : public QObject
{
public:
    long count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++count;
        // The event is only observed; returning true would swallow it and stop the very timers
        // being counted.
        return false;
    }
};

// Runs the event loop for 300 ms uncounted, then for ms with the count started afresh. The clock
// is read only between turns of the loop, so the window may run slightly over.
long wakeUpsOver(int ms, WakeUps &counter)
{
    // What a pop-up sets off once as it ends (layouts, a last frame) settles first.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    counter.count = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return counter.count;
}

// Measures the page alone first, then with one pop-up at a time on the same page, so that wake-ups
// beyond the bare figure point to that pop-up. The pop-ups are driven to their end by calling
// their slots or moving their animations, which saves waiting for them in real time.
void idleWakeUps(int ms)
{
    WakeUps counter;
    qApp->installEventFilter(&counter);
    QWidget page;
    page.resize(1366, 738);
    page.show();
    const long bare = wakeUpsOver(ms, counter);
    out << QStringLiteral("wake-ups over %1 s, bare page: %2").arg(ms / 1000.0).arg(bare) << Qt::endl;

    // Each pop-up run out as a lesson would leave it, still owned by the page.
    const QList<QPair<QString, std::function<QWidget *()>>> popups{
        {QStringLiteral("ranking list after its race"),
         [&] {
             QList<RankingRow> rows;
             for (int i = 0; i < 16; ++i)
                 rows.append(RankingRow{0, QPixmap(), QStringLiteral("s%1").arg(i), i, i});
             auto *list = new GeneralListWidget(0, rows, &page);
             // Jumps the whole group to the end of the race in one step.
             list->findChild<QParallelAnimationGroup *>()->setCurrentTime(GeneralListWidget::RaceMs);
             return list;
         }},
        {QStringLiteral("test statistic"),
         [&] { return new PrimerTestWidget({PrimerTableRow()}, {}, &page); }},
        {QStringLiteral("knock-star countdown, finished"),
         [&] {
             auto *countdown = new KnockStarCountdown(1366, 738, &page);
             // Each direct call stands for one tick of the countdown's timer.
             for (int i = 0; i < 3; ++i)
                 countdown->slotTimer();
             return countdown;
         }},
        {QStringLiteral("knock-star board after the game"),
         [&] {
             auto *board = new KnockStarWgt(1366, 738, &page);
             board->setCounts(5, 2, 3);
             for (int i = 0; i < 16; ++i)
                 board->slotLabTimer();
             return board;
         }},
        {QStringLiteral("knock-star result, hidden"),
         [&] {
             auto *result = new KnockStarResu(1366, 738, &page);
             result->show();
             result->setCounts(1, 2, 3, 4, 5);
             result->hide();
             return result;
         }},
        {QStringLiteral("like button, hidden unclicked"),
         [&] {
             auto *praise = new ClickPraise(1366, 738, &page);
             praise->show();
             praise->hide();
             return praise;
         }},
        {QStringLiteral("like total"),
         [&] {
             auto *total = new ClickPraiseStat(1366, 738, &page);
             total->setCount(30);
             return total;
         }},
        {QStringLiteral("red packet, cornered"),
         [&] {
             auto *packet = new RedPacketWgt(1366, 738, &page);
             for (int i = 0; i < 26; ++i)
                 packet->slotTimer();
             return packet;
         }},
        {QStringLiteral("feedback, timed out"),
         [&] {
             auto *feedback = new FeedbackWgt(1366, 738, &page);
             // The number of ticks follows the class's own constant, so a changed time limit still
             // runs out here.
             for (int i = 0; i < FeedbackWgt::Seconds; ++i)
                 feedback->slotTimer();
             return feedback;
         }},
        {QStringLiteral("cheer, played"),
         [&] {
             auto *cheer = new Wgt666(1366, 738, &page);
             cheer->setTheme(2);
             cheer->findChild<QTimeLine *>()->setCurrentTime(Wgt666::PlayMs);
             return cheer;
         }},
    };
    for (const auto &popup : popups) {
        // The list holds functions, not widgets: a pop-up is first built here, when its turn
        // comes, and cannot disturb the measurements before it.
        QWidget *widget = popup.second();
        const long count = wakeUpsOver(ms, counter);
        out << QStringLiteral("wake-ups over %1 s after %2: %3 (bare page %4)")
                   .arg(ms / 1000.0)
                   .arg(popup.first)
                   .arg(count)
                   .arg(bare)
            << Qt::endl;
        // Deleted before the next one is built, or its remaining timers would be counted against
        // that one too. Deletion also takes it off the page's list of children, so the page does
        // not delete it again.
        delete widget;
    }
    qApp->removeEventFilter(&counter);
}

} // namespace

// The application object comes first because widgets and pixmaps need it. The figures are only
// printed: a poor ratio does not change the exit code.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool full = app.arguments().contains(QStringLiteral("--full"));
    const int frames = full ? 200 : 30;
    for (bool small : {true, false}) {
        for (int targets : {30, 120})
            knockStarFrames(targets, small, frames);
    }
    cheerFrames(full ? 10 : 2);
    // Eleven windows are measured, the bare page and ten pop-ups, each after 300 ms of settling:
    // about 6.6 s in the short run and 113 s in the full one.
    idleWakeUps(full ? 10000 : 300);
    return 0;
}
