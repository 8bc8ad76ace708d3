#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QTimeLine>
#include <QWidget>

// Ends whatever runs on the tile (its time lines and property animations) as if its time had
// passed: each emits its end now.
inline void finishRunning(QWidget *tile)
{
    for (QTimeLine *line : tile->findChildren<QTimeLine *>()) {
        if (line->state() == QTimeLine::Running)
            line->setCurrentTime(line->duration());
    }
    for (QPropertyAnimation *animation : tile->findChildren<QPropertyAnimation *>()) {
        if (animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->duration());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
