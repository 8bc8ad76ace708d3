/*
 * Converts design rectangles and font sizes to the real screen and holds a verdict on view with a
 * nested event loop. The scales start at 0, so setScreen must run before anything is placed.
 */
#include "media/GlobalValue.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

GlobalValue *GlobalValue::instance()
{
    static GlobalValue *s_instance = nullptr;
    if (!s_instance)
        s_instance = new GlobalValue;
    return s_instance;
}

void GlobalValue::setScreen(int width, int height)
{
    screenWidth = width;
    screenHeight = height;
    xScale = float(width) / float(DesignWidth);
    yScale = float(height) / float(DesignHeight);
}

QRect GlobalValue::scaledRect(const QRect &design, float xScale, float yScale)
{
    // Each value is truncated alone: at scale 1.5, x 1 with width 1 ends at 2, while a neighbour
    // at x 2 starts at 3.
    const auto scaled = [](int value, float scale) { return int(std::trunc(float(value) * scale)); };
    return QRect(scaled(design.x(), xScale), scaled(design.y(), yScale), scaled(design.width(), xScale),
                 scaled(design.height(), yScale));
}

int GlobalValue::scaledFontSize(int base, float xScale, float yScale)
{
    return int(std::trunc(std::min(xScale, yScale) * float(base)));
}

void GlobalValue::scaleGeometry(QWidget *w) const
{
    // Scaling starts from the current geometry, so a second call scales twice.
    if (w)
        w->setGeometry(scaledRect(w->geometry(), xScale, yScale));
}

void GlobalValue::place(QWidget *w, int x, int y, int width, int height) const
{
    if (!w)
        return;
    w->setGeometry(x, y, width, height);
    scaleGeometry(w);
}

void GlobalValue::waitTwoSeconds()
{
    // A loop of its own rather than a busy poll: the thread sleeps between events. A coarse
    // timer could end the wait up to 5% early.
    QEventLoop loop;
    QTimer::singleShot(waitInterval, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Excluded input is held back, not discarded, and arrives afterwards.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
