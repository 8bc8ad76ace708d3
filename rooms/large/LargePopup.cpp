#include "rooms/large/LargePopup.h"

#include "app/SocketHandler.h"

#include <QJsonDocument>
#include <QtDebug>

QString LargePopup::compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void LargePopup::send(const QJsonObject &message)
{
    const QString text = compact(message);
    qDebug().noquote() << "send:" << text;
    SocketHandler::instance()->sendRoomMessage(QString(), text, QString());
}
