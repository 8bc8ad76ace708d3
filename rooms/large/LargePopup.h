#pragma once

#include "rooms/Discard.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

// What the large-class window's pop-ups share: the messages they send the room and the way a
// pop-up of a kind that is open already goes.
class LargePopup
{
public:
    static QString compact(const QJsonObject &object);
    // Sends the message to the room (logged).
    static void send(const QJsonObject &message);
    // A pop-up of a kind that is open already goes first, without its result: its signals to
    // receiver are cut, so its end can no more close, submit or reward anything.
    template <typename T> static void replace(QPointer<T> &popup, QObject *receiver)
    {
        if (popup)
            QObject::disconnect(popup, nullptr, receiver, nullptr);
        discard(popup);
    }
};
