/*
 * Wraps a test page's answer in the room's submit message. The answer is parsed and inserted as an
 * object, not pasted in as text, so broken input cannot spoil the message around it.
 */
#include "rooms/OutTestAnswer.h"

#include "platform/system/LogText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

QString OutTestAnswer::message(const QString &pageData)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(pageData.toUtf8(), &error);
    QJsonObject data;
    // Both tests are needed: "[1]" parses without an error but is no object, so it is sent as
    // empty data.
    if (error.error == QJsonParseError::NoError && document.isObject())
        data = document.object();
    else
        qWarning().noquote() << "out-of-class test: the page's answer is no JSON object:"
                             << LogText::of(pageData);

    QJsonObject content;
    content.insert(QStringLiteral("data"), data);
    QJsonObject message;
    message.insert(QStringLiteral("domain"), QStringLiteral("out_test"));
    message.insert(QStringLiteral("command"), QStringLiteral("submit"));
    message.insert(QStringLiteral("domain_id"), 37);
    message.insert(QStringLiteral("content"), content);
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}
