/*
 * Collects named points in time on one process-wide clock and turns them into a line of step
 * durations. Nothing is recorded before begin has started the timer or after finish has closed the
 * list. Each mark holds the time since begin, and the summary takes differences to get the length
 * of each step.
 */
#include "app/StartupPhases.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QVector>
#include <QtDebug>

namespace {

struct Phase
{
    // Only the pointer is kept, so the text must live until the last summary.
    const char *name;
    qint64 endMs;
};

struct Clock
{
    QElapsedTimer timer;
    qint64 startEpochMs = 0;
    QVector<Phase> phases;
    bool finished = false;
};

Clock &phaseClock()
{
    static Clock c;
    return c;
}

} // namespace

void StartupPhases::begin()
{
    Clock &c = phaseClock();
    c.timer.start();
    c.startEpochMs = QDateTime::currentMSecsSinceEpoch();
    c.phases.clear();
    c.finished = false;
}

void StartupPhases::mark(const char *phase)
{
    Clock &c = phaseClock();
    if (!c.timer.isValid() || c.finished)
        return;
    c.phases.append({phase, c.timer.elapsed()});
}

void StartupPhases::finish(const char *phase)
{
    Clock &c = phaseClock();
    if (!c.timer.isValid() || c.finished)
        return;
    // Comes before the flag is set, since mark ignores calls on a finished clock.
    mark(phase);
    c.finished = true;
    qDebug().noquote() << summary();
}

QString StartupPhases::summary()
{
    const Clock &c = phaseClock();
    QString text = QStringLiteral("start-up phases (ms):");
    qint64 previous = 0;
    for (int i = 0; i < c.phases.size(); ++i) {
        const Phase &phase = c.phases.at(i);
        text += QStringLiteral("%1 %2 %3")
                    .arg(i == 0 ? QStringLiteral("") : QStringLiteral(","), QLatin1String(phase.name))
                    .arg(phase.endMs - previous);
        // Marks at 21 and 25 ms print as 21 and 4, with a total of 25.
        previous = phase.endMs;
    }
    text += QStringLiteral("; total %1; main entered at %2").arg(previous).arg(c.startEpochMs);
    return text;
}
