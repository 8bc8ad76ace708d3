/*
 * Turns a window into sorted lines of text that two snapshots can be compared by. For widgets,
 * collect() walks the tree from a root and describe() writes the line of each widget it meets;
 * objects() lists plain QObjects by their path instead. Nothing is kept between calls. Run
 * settle() before a snapshot, since an object waiting for its deferred deletion is still a child
 * and would be listed.
 */
#include "RoomSnapshot.h"

#include "board/BoardView.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QTest>
#include <QWebEngineView>

namespace {

// Searches nested layouts too. An item that holds a widget or a spacer has no layout, and the null
// passed on then ends the loop at once with false.
bool inLayout(const QLayout *layout, QWidget *widget)
{
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || inLayout(item->layout(), widget))
            return true;
    }
    return false;
}

// QRect(10, 20, 300, 40) gives "10,20 300x40".
QString rect(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Places count where they are seen: for what shows, and for the hidden widgets that a room places
// itself (a layout places the others when they show).
QString describe(QWidget *widget, QWidget *window)
{
    // The path runs from the root down to the widget, both included, with the class name standing
    // in for an empty object name.
    QStringList path;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        path.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                               : w->objectName());
        if (w == window)
            break;
    }
    QWidget *parent = widget->parentWidget();
    // isVisibleTo() also works for a window that is not on screen. The root is named apart so that
    // it gives its place even when hidden itself.
    const bool visible = widget->isVisibleTo(window) || widget == window;
    const bool placedByRoom = widget->isHidden() &&
                              (!parent || parent == window || parent->isVisibleTo(window)) &&
                              !(parent && inLayout(parent->layout(), widget));
    // This is the widget's own flag: a child in a hidden panel can read "shown" and yet give no
    // place.
    QStringList fields{path.join(QLatin1Char('/')),
                       widget->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"),
                       widget->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")};
    if (visible || placedByRoom)
        fields << rect(widget->geometry());
    // The casts below are not exclusive and match subclasses too; each one that fits adds its
    // fields in this order.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        fields << label->text() << label->toolTip();
        if (visible)
            fields << (!label->pixmap(Qt::ReturnByValue).isNull() ? QStringLiteral("picture") : QString());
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
               << rect(tile->homeGeometry());
    }
    if (auto *seat = qobject_cast<StudentHeaderWidget *>(widget)) {
        fields << QString::number(seat->uid()) << QString::number(seat->isOccupied())
               << QString::number(seat->isOnline()) << QString::number(seat->isOnStage())
               << QString::number(seat->isAudioOpen()) << QString::number(seat->isHandUp())
               << QString::number(seat->starCount()) << seat->name() << QString::number(seat->avatarIndex())
               << QString::number(seat->avatar().isNull())
               << QStringLiteral("home %1,%2").arg(seat->homePosition().x()).arg(seat->homePosition().y());
    }
    if (auto *board = qobject_cast<BoardView *>(widget)) {
        // Items are counted over all pages: three pages with 2, 0 and 3 items give 3 pages and 5
        // items. What the items are is not compared.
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

void collect(QWidget *widget, QWidget *window, QStringList *lines)
{
    *lines << describe(widget, window);
    // The view's own line is already written; only its children are skipped.
    if (qobject_cast<QWebEngineView *>(widget))
        return;
    for (QObject *child : widget->children()) {
        if (auto *w = qobject_cast<QWidget *>(child))
            collect(w, window, lines);
    }
}

} // namespace

QStringList RoomSnapshot::widgets(QWidget *window, const QList<QWidget *> &owned)
{
    QStringList lines;
    collect(window, window, &lines);
    // Entries must be null or alive, as a live one is read. A null entry keeps a line of its own,
    // so a lost widget shows up as a difference.
    for (QWidget *w : owned) {
        if (!w) {
            lines << QStringLiteral("owned: gone");
            continue;
        }
        QStringList own;
        // The widget is its own root here, so its path does not change with the place it is lent
        // to. One that hangs in the window at the time is also listed by the walk above.
        collect(w, w, &own);
        const QString parent = w->parentWidget() ? w->parentWidget()->objectName() : QString();
        // Both values go in with one arg() call, so a "%1" within a widget's text is not taken for
        // a placeholder.
        for (const QString &line : qAsConst(own))
            lines << QStringLiteral("owned by '%1': %2").arg(parent, line);
    }
    lines.sort();
    return lines;
}

QStringList RoomSnapshot::objects(QObject *window)
{
    QStringList names;
    for (QObject *o : window->findChildren<QObject *>()) {
        QStringList path;
        // The window is left out of the path: an unnamed label in a panel reads
        // "QWidget:panel/QLabel:". Equal paths are kept, so one object too many still changes the
        // list.
        for (QObject *p = o; p && p != window; p = p->parent())
            path.prepend(QString::fromLatin1(p->metaObject()->className()) + QLatin1Char(':') +
                         p->objectName());
        if (!o->parent() || !qobject_cast<QWebEngineView *>(o->parent()))
            names << path.join(QLatin1Char('/'));
    }
    names.sort();
    return names;
}

void RoomSnapshot::settle()
{
    QTest::qWait(20);
    // Comes after the wait so that deletions requested by the timers that ran are carried out too.
    // The type is given explicitly because ordinary event processing can hold deferred deletions
    // back; the null receiver means all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
