#pragma once

#include <QStringList>

class QObject;
class QWidget;

// What a classroom window shows and holds, for comparing a window that ran classes with a fresh
// one: one line per widget (where it hangs, shown or hidden, enabled, its place where that is
// seen, texts, checked state and the seat values of tiles and seats), sorted, so that the order of
// a parent's children (which re-parenting changes) does not count. The inside of web views is
// left out.
namespace RoomSnapshot {

// The window's widgets and every widget given (those the window keeps without parent or lends
// out), each line of these prefixed with its parent's object name.
QStringList widgets(QWidget *window, const QList<QWidget *> &owned = {});

// Every object the window holds (class and object name paths), but the browser's own inside its
// views, sorted.
QStringList objects(QObject *window);

// Lets deferred deletions and short timers run.
void settle();

} // namespace RoomSnapshot
