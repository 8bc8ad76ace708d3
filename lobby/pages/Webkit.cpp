/*
 * Turns each Send call from a page into sigSendData, unchanged.
 */
#include "lobby/pages/Webkit.h"

Webkit::Webkit(QObject *parent) : QObject(parent) {}

void Webkit::Send(const QString &data)
{
    emit sigSendData(data);
}
