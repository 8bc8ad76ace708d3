#pragma once

#include "board/BoardView.h"
#include "media/VideoWidget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QStringList>
#include <QWebEngineView>
#include <QWidget>

// A window's widgets as lines of text, for comparing a window with another or with itself at
// another time.
namespace WidgetSnapshot {

inline bool inLayout(const QLayout *layout, QWidget *widget)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || inLayout(item->layout(), widget))
            return true;
    }
    return false;
}

// One line per widget: where it hangs, whether it shows, where, and what it says or holds.
// Lines are sorted, so that the order of a parent's children (which re-parenting changes) does not
// count; the inside of web views is left out. Places count where they are seen: for what shows, and
// for the hidden widgets that a room places itself (a layout places the others when they show, a
// tile its badges).
inline QString describe(QWidget *widget, QWidget *window)
{
    QStringList path;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        path.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                               : w->objectName());
        if (w == window)
            break;
    }
    QWidget *parent = widget->parentWidget();
    const bool visible = widget->isVisibleTo(window) || widget == window;
    const bool placedByRoom = widget->isHidden() &&
                              (!parent || parent == window || parent->isVisibleTo(window)) &&
                              !(parent && inLayout(parent->layout(), widget));
    QStringList fields{path.join(QLatin1Char('/')),
                       widget->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"),
                       widget->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")};
    if (visible || placedByRoom) {
        fields << QStringLiteral("%1,%2 %3x%4")
                      .arg(widget->x())
                      .arg(widget->y())
                      .arg(widget->width())
                      .arg(widget->height());
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        fields << label->text();
        if (visible)
            fields << (label->pixmap() && !label->pixmap()->isNull() ? QStringLiteral("picture") : QString());
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        fields << button->text()
               << (button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    if (auto *stack = qobject_cast<QStackedWidget *>(widget))
        fields << QString::number(stack->currentIndex());
    if (auto *tile = qobject_cast<VideoWidget *>(widget)) {
        fields << QString::number(tile->uid()) << QString::number(tile->isOccupied())
               << QString::number(tile->isAudioOpen()) << QString::number(tile->starCount()) << tile->pkTeam()
               << QString::number(tile->displayMode()) << QString::number(tile->seatIndex()) << tile->name()
               << QStringLiteral("%1,%2").arg(tile->homeGeometry().x()).arg(tile->homeGeometry().y());
    }
    if (auto *board = qobject_cast<BoardView *>(widget)) {
        int items = 0;
        for (const BoardPage &page : board->pages())
            items += page.size();
        fields << QString::number(board->drawEnabled()) << board->boardMode()
               << QString::number(board->currentPage()) << board->penColour()
               << QString::number(board->penColourIndex()) << QString::number(board->pages().size())
               << QString::number(items);
    }
    return fields.join(QLatin1Char('|'));
}

inline void collect(QWidget *widget, QWidget *window, QStringList *lines)
{
    *lines << describe(widget, window);
    if (qobject_cast<QWebEngineView *>(widget))
        return;
    for (QObject *child : widget->children()) {
        if (auto *w = qobject_cast<QWidget *>(child))
            collect(w, window, lines);
    }
}

// Every widget of the window, sorted.
inline QStringList of(QWidget *window)
{
    QStringList lines;
    collect(window, window, &lines);
    lines.sort();
    return lines;
}

} // namespace WidgetSnapshot
