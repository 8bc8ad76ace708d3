// Two measurements of the classroom pop-ups.
//
// 1. An idle 1366 x 738 page after a lesson's pop-ups have done their work: a quick-answer
//    overlay hidden after the race's end, answer cards whose countdown ran out, a result pop-up
//    that was closed and a countdown that ended. Timer events, event-loop wake-ups and CPU over
//    the run against the bare page (they should match). A third line runs the same page with the
//    flight left looping and the answer clock left running behind the hidden pop-ups, for scale.
// 2. The buzzer's flight at 1920 x 1080: CPU per frame of the overlay against a bare widget whose
//    QPainter moves the same picture over the same veil along the same path. Each side is timed
//    only once its window is exposed and has painted, and each frame must reach the screen: a side
//    that painted fewer frames than it was asked to fails the run.
//
// Usage: bench_overlays [--seconds N] [--frames N]  (defaults: 2 s per idle run, 300 frames)

#include "activities/AnswerHintPage.h"
#include "activities/OptionWidget.h"
#include "activities/OptionWidgetBigClass.h"
#include "activities/PopupBackdrop.h"
#include "activities/ResponderWidget.h"
#include "activities/TinyTimerWidget.h"
#include "bench/BenchMode.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <functional>

namespace {

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Counts the events of one type that pass the objects it filters.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    long count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

// Shows the widget and returns once its window is exposed and it has painted (false after 10 s).
bool showAndWaitForPaint(QWidget *widget, EventCounter *counter)
{
    widget->installEventFilter(counter);
    widget->show();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QWindow *window = widget->windowHandle();
        if (window && window->isExposed() && counter->count > 0)
            return true;
    }
    return false;
}

struct Idle
{
    long timerEvents = 0;
    long wakeUps = 0;
    double cpu = 0;
};

Idle measureIdle(int seconds, EventCounter &counter)
{
    long wakeUps = 0;
    auto connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                       [&wakeUps] { ++wakeUps; });
    QCoreApplication::processEvents();
    const long timersBefore = counter.count;
    wakeUps = 0;
    const double cpuBefore = processCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    Idle idle;
    idle.cpu = processCpuSeconds() - cpuBefore;
    idle.timerEvents = counter.count - timersBefore;
    idle.wakeUps = wakeUps;
    QObject::disconnect(connection);
    return idle;
}

// The page after each pop-up has finished as the classroom window leaves it. With `leftRunning`
// the flight keeps looping and the answer clock keeps counting behind them, as they would if
// nothing stopped them.
void finishPopUps(QWidget *page, bool leftRunning)
{
    auto *overlay = new ResponderWidget(1352, 722, page);
    overlay->setFixedSize(1352, 722);
    overlay->move(7, 8);
    overlay->show();
    overlay->setActionVisible(true);
    overlay->setAnimationRunning(true);
    QCoreApplication::processEvents();
    // The race's "end", then the window's hide timer.
    overlay->hide();
    overlay->setWaitVisible(false);
    overlay->setActionVisible(false);
    overlay->setEndVisible(false);
    overlay->setResultVisible(false);
    if (leftRunning)
        overlay->flight()->start();

    auto *card = new OptionWidget(1366, 738, page);
    card->setOptions(4, QStringLiteral("B"));
    card->show();
    auto *themed = new OptionWidgetBigClass(1366, 738, page);
    themed->setAnswerMode(0, true);
    themed->setOptions(3, QStringLiteral("A"));
    themed->show();
    for (int i = 0; i < OptionWidget::CountdownSeconds + 1; ++i) {
        card->slotCountDownTimer();
        themed->slotCountDownTimer();
    }
    if (leftRunning) {
        auto *clock = new QTimer(page);
        QObject::connect(clock, &QTimer::timeout, card, &OptionWidget::time_out);
        clock->start(OptionWidget::AnswerClockMs);
        auto *themedClock = new QTimer(page);
        QObject::connect(themedClock, &QTimer::timeout, themed, &OptionWidgetBigClass::time_out);
        themedClock->start(OptionWidgetBigClass::AnswerClockMs);
    }

    auto *result = new AnswerHintPage(page, 1366);
    result->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(result, &AnswerHintPage::sigClose, result, &QWidget::close);
    result->showResult(false, QStringLiteral("B"), QStringLiteral("{}"));
    result->show();
    result->close_widget();

    auto *timer = new TinyTimerWidget(page);
    timer->setTime(1);
    timer->timer_out();
    QCoreApplication::processEvents();
}

// The overlay's veil and the buzzer picture painted by hand at a position.
class BarePainter : public QWidget
{
public:
    QPoint at;
    QPixmap buzzer = QPixmap(QStringLiteral(":/Image/chatroom/compete_action.png"));

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PopupBackdrop::veilColor());
        painter.drawRoundedRect(rect(), 15, 15);
        painter.drawPixmap(QRect(at, QSize(99, 99)), buzzer);
    }
};

// Where the buzzer is at time t of the overlay's path.
QPoint pathAt(const ResponderWidget &overlay, int t)
{
    t %= overlay.flight()->duration();
    for (int i = 0; i < ResponderWidget::SegmentCount; ++i) {
        QPropertyAnimation *segment = overlay.segment(i);
        if (t < segment->duration()) {
            const QPoint a = segment->startValue().toRect().topLeft();
            const QPoint b = segment->endValue().toRect().topLeft();
            const double f = double(t) / segment->duration();
            return QPoint(int(a.x() + (b.x() - a.x()) * f), int(a.y() + (b.y() - a.y()) * f));
        }
        t -= segment->duration();
    }
    return QPoint();
}

// CPU per frame of the steps after 20 warm-up ones, and in *painted how many of the timed steps
// painted the widget.
double perFrame(int frames, const EventCounter &counter, long *painted, const std::function<void(int)> &step)
{
    for (int i = 0; i < 20; ++i)
        step(i);
    const long paintsBefore = counter.count;
    const double start = threadCpuSeconds();
    for (int i = 20; i < 20 + frames; ++i)
        step(i);
    const double perFrame = (threadCpuSeconds() - start) / frames;
    *painted = counter.count - paintsBefore;
    return perFrame;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    int seconds = 2;
    int frames = 300;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds"))
            seconds = qMax(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--frames"))
            frames = qMax(10, args[i + 1].toInt());
    }
    // Every timer event delivered on the main thread.
    EventCounter counter(QEvent::Timer);
    app.installEventFilter(&counter);

    auto report = [](const char *name, const Idle &idle, const Idle &bare) {
        std::printf("%-34s %6ld timer events %6ld wake-ups %7.3f s CPU  (x%.2f of the bare page's CPU)\n",
                    name, idle.timerEvents, idle.wakeUps, idle.cpu, bare.cpu > 0 ? idle.cpu / bare.cpu : 0.0);
    };
    std::printf("Idle 1366 x 738 page, %d s each:\n", seconds);
    Idle bare;
    {
        QWidget page;
        page.resize(1366, 738);
        page.show();
        bare = measureIdle(seconds, counter);
    }
    report("bare page", bare, bare);
    {
        QWidget page;
        page.resize(1366, 738);
        page.show();
        finishPopUps(&page, false);
        report("page after its pop-ups", measureIdle(seconds, counter), bare);
    }
    {
        QWidget page;
        page.resize(1366, 738);
        page.show();
        finishPopUps(&page, true);
        report("same, flight and clocks left on", measureIdle(seconds, counter), bare);
    }

    std::printf("Buzzer flight at 1920 x 1080, %d frames 16 ms apart:\n", frames);
    ResponderWidget overlay(1920, 1080);
    overlay.setFixedSize(1920, 1080);
    EventCounter overlayPaints(QEvent::Paint);
    if (!showAndWaitForPaint(&overlay, &overlayPaints)) {
        std::fprintf(stderr, "bench_overlays: the overlay's window was never exposed\n");
        return 1;
    }
    overlay.setActionVisible(true);
    overlay.setAnimationRunning(true);
    overlay.flight()->pause();
    long overlayFrames = 0;
    const double flight = perFrame(frames, overlayPaints, &overlayFrames, [&overlay](int i) {
        overlay.flight()->setCurrentTime(i * 16);
        QCoreApplication::processEvents();
    });
    overlay.hide();

    BarePainter painter;
    painter.setFixedSize(1920, 1080);
    EventCounter barePaints(QEvent::Paint);
    if (!showAndWaitForPaint(&painter, &barePaints)) {
        std::fprintf(stderr, "bench_overlays: the bare painter's window was never exposed\n");
        return 1;
    }
    long bareFrames = 0;
    const double barePainter = perFrame(frames, barePaints, &bareFrames, [&painter, &overlay](int i) {
        const QRect old(painter.at, QSize(99, 99));
        painter.at = pathAt(overlay, i * 16);
        painter.update(old.united(QRect(painter.at, QSize(99, 99))));
        QCoreApplication::processEvents();
    });
    std::printf("%-34s %8.1f us CPU per frame, %ld of %d frames painted\n", "overlay", flight * 1e6,
                overlayFrames, frames);
    std::printf("%-34s %8.1f us CPU per frame, %ld of %d frames painted\n", "bare QPainter",
                barePainter * 1e6, bareFrames, frames);
    std::printf("%-34s %8.2f\n", "ratio overlay / bare", barePainter > 0 ? flight / barePainter : 0.0);
    if (overlayFrames < frames || bareFrames < frames) {
        std::fprintf(stderr, "bench_overlays: a side painted fewer frames than it was asked to; the ratio "
                             "compares unlike work\n");
        return BenchFiguresDoNotHold;
    }
    return 0;
}
