#include "lobby/LobbyPageCalls.h"

#include "lobby/PageEventId.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// JSON text can hold these only inside strings, where the escaped forms mean the same text.
QString escapedForScript(QString json)
{
    json.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    json.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    json.replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    return json;
}

// A call on a classroom page's "clientEventMap". A view whose document has none (an empty view, a
// courseware player still loading) loses the call, as it would lose any call it cannot take, but
// without an uncaught error in the log; the courseware player asks for its slide once loaded. The
// name is looked up as the call's own text looks it up, so that a page object made as a top-level
// let or const, which is no property of the window, takes the call too.
QString classroomPageCall(const QString &call)
{
    return QStringLiteral("if (typeof clientEventMap !== \"undefined\" && clientEventMap) clientEventMap.") +
           call;
}

QString pageCall(const char *function, const QString &text)
{
    return classroomPageCall(QLatin1String(function) + QLatin1Char('(') + LobbyPageCalls::scriptString(text) +
                             QLatin1Char(')'));
}

} // namespace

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
    return escapedForScript(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

QString LobbyPageCalls::scriptString(const QString &text)
{
    // ["..."] without its brackets: the text as one JSON string.
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return escapedForScript(array.mid(1, array.size() - 2));
}

QString LobbyPageCalls::getAnserResult(const QString &json)
{
    return pageCall("getAnserResult", json);
}

QString LobbyPageCalls::getLotteryInfo(const QString &json)
{
    return pageCall("getLotteryInfo", json);
}

QString LobbyPageCalls::getSeniorLotteryInfo(const QString &json)
{
    return pageCall("getSeniorLotteryInfo", json);
}

QString LobbyPageCalls::studentAutoPlay(const QString &json)
{
    return pageCall("studentAutoPlay", json);
}

QString LobbyPageCalls::getResponse(const QString &json)
{
    return pageCall("getResponse", json);
}

QString LobbyPageCalls::getSendCommond()
{
    return classroomPageCall(QStringLiteral("getSendCommond()"));
}

QString LobbyPageCalls::jumpSlide(int pageNum, int stepNum)
{
    return classroomPageCall(QStringLiteral("jumpSlide(%1,%2)").arg(pageNum).arg(stepNum));
}
