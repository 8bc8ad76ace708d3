/*
 * Turns a pop-up's JSON object into one-line text, logs it and hands it to the socket handler as a
 * room message.
 */
#include "rooms/large/LargePopup.h"

#include "app/SocketHandler.h"
#include "platform/system/LogText.h"

#include <QJsonDocument>
#include <QtDebug>

QString LargePopup::compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void LargePopup::send(const QJsonObject &message)
{
    const QString text = compact(message);
    qDebug().noquote() << "send:" << LogText::of(text, LogText::MessageLength);
    SocketHandler::instance()->sendRoomMessage(QString(), text, QString());
}
