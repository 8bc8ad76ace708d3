#include "lobby/LobbyPageCalls.h"

#include "lobby/PageEventId.h"

#include <QJsonDocument>

QString LobbyPageCalls::logout()
{
    return QStringLiteral("window.clientEventMap.logout()");
}

QString LobbyPageCalls::isEnterClassroom(int value)
{
    return QStringLiteral("window.clientEventMap.isEnterClassroom(%1)").arg(value);
}

QJsonObject LobbyPageCalls::useAnimationObject(const QString &appVersion)
{
    const QJsonObject content{{QStringLiteral("useAnimation"), false},
                              {QStringLiteral("app_version"), appVersion}};
    return QJsonObject{{QStringLiteral("event_id"), int(PageEventId::UseAnimation)},
                       {QStringLiteral("name"), QStringLiteral("useAnimation")},
                       {QStringLiteral("content"), content}};
}

QJsonObject LobbyPageCalls::classOverObject(int classId, int lessonPoints)
{
    const QJsonObject content{{QStringLiteral("class_id"), classId},
                              {QStringLiteral("lesson_points"), lessonPoints}};
    return QJsonObject{{QStringLiteral("event_id"), int(PageEventId::ClassOver)},
                       {QStringLiteral("name"), QStringLiteral("classover")},
                       {QStringLiteral("content"), content}};
}

QString LobbyPageCalls::useAnimation(const QString &appVersion)
{
    // Not QString::arg: a "%1" inside the data would be substituted again.
    return QStringLiteral("window.clientEventMap.useAnimation(") +
           scriptJson(useAnimationObject(appVersion)) + QLatin1Char(')');
}

QString LobbyPageCalls::classOver(int classId, int lessonPoints)
{
    return QStringLiteral("window.clientEventMap.classOver(") +
           scriptJson(classOverObject(classId, lessonPoints)) + QLatin1Char(')');
}

QString LobbyPageCalls::scriptJson(const QJsonObject &object)
{
    QString json = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // These can only stand inside JSON strings, where the escaped forms mean the same text.
    json.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    json.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    json.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    return json;
}
