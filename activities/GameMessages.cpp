/*
 * Builds each message as a QJsonObject, turns it into one-line text through compact(), and leaves
 * sending to a separate call. The builders touch no connection; only send() reaches the socket
 * handler.
 */
#include "activities/GameMessages.h"

#include "app/SocketHandler.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace GameMessages {

namespace {

QString compact(const QJsonObject &object)
{
    // QJsonObject orders its keys by name, so the order they are written in below does not affect
    // the text.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString likeClick()
{
    return compact({{QStringLiteral("domain"), QStringLiteral("like")},
                    {QStringLiteral("command"), QStringLiteral("click")}});
}

QString redPacketSubmit(int starCount, int userId, const QString &userName)
{
    // The user id travels as a string while the star count stays a number: 3 stars from user 42
    // give "starcount":3 and "userId":"42".
    const QJsonObject content{{QStringLiteral("starcount"), starCount},
                              {QStringLiteral("userId"), QString::number(userId)},
                              {QStringLiteral("userName"), userName}};
    return compact({{QStringLiteral("domain"), QStringLiteral("redpacket")},
                    {QStringLiteral("domain_id"), 0},
                    {QStringLiteral("command"), QStringLiteral("submit")},
                    {QStringLiteral("content"), content}});
}

QString feedbackSubmit(int choice)
{
    // Choice 2 gives {"command":"submit","content":{"index":2},"domain":"feedback"}.
    return compact({{QStringLiteral("domain"), QStringLiteral("feedback")},
                    {QStringLiteral("command"), QStringLiteral("submit")},
                    {QStringLiteral("content"), QJsonObject{{QStringLiteral("index"), choice}}}});
}

void send(const QString &text)
{
    SocketHandler::instance()->sendRoomMessage(QString(), text, QString());
}

} // namespace GameMessages
