/*
 * Turns the answer messages of a room into records and the records into the object that the
 * statistics page receives. A submit text is parsed and checked before fromContent reads its
 * fields, and both result builders share one helper that keeps the answers in list order.
 */
#include "rooms/AnswerRecord.h"

#include "platform/system/LogText.h"
#include "rooms/RoomMessage.h"

#include <QJsonArray>
#include <QtDebug>

namespace {

QJsonObject results(const QList<AnswerRecord> &answers, const QString &rightAnswer, bool iconsAsOne)
{
    QJsonArray list;
    for (const AnswerRecord &answer : answers)
        list.append(answer.toJson(iconsAsOne));
    // An empty list of answers still gives both keys, with "list" as an empty array.
    return QJsonObject{{QStringLiteral("list"), list}, {QStringLiteral("rightAnswer"), rightAnswer}};
}

} // namespace

AnswerRecord AnswerRecord::fromContent(const QJsonObject &content)
{
    AnswerRecord record;
    record.userAnswer = RoomMessage::textOf(content, QStringLiteral("userAnswer"));
    record.userId = RoomMessage::textIntOf(content, QStringLiteral("userId"));
    record.time = RoomMessage::intOf(content, QStringLiteral("time"));
    record.userName = RoomMessage::textOf(content, QStringLiteral("userName"));
    record.icon = RoomMessage::textIntOf(content, QStringLiteral("icon"));
    return record;
}

std::optional<AnswerRecord> AnswerRecord::fromSubmitMessage(const QString &text, const QString &domain)
{
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<RoomMessage> message = RoomMessage::parse(text);
    if (!message)
        return std::nullopt;
    // The content check matters because fromContent would turn a missing content into a record of
    // zeros and empty texts, which would look like a real answer.
    if (message->domain != domain || message->command != QLatin1String("submit") || !message->hasContent) {
        qWarning().noquote() << "answer: no" << domain
                             << "submit with content; not listed:" << LogText::of(text);
        return std::nullopt;
    }
    return fromContent(message->content);
}

QJsonObject AnswerRecord::toJson(bool iconAsOne) const
{
    // The user id arrives as text and leaves as a number: "42" becomes 42. With iconAsOne an icon
    // of 7 is written as 1, while the record keeps its 7.
    return QJsonObject{{QStringLiteral("userId"), userId},
                       {QStringLiteral("time"), time},
                       {QStringLiteral("userAnswer"), userAnswer},
                       {QStringLiteral("userName"), userName},
                       {QStringLiteral("icon"), iconAsOne ? 1 : icon}};
}

QJsonObject AnswerRecord::resultsForUpdate(const QList<AnswerRecord> &answers, const QString &rightAnswer,
                                           int ownUserId)
{
    QJsonObject object = results(answers, rightAnswer, false);
    // This user id stands beside "list" and is separate from the ids inside its elements.
    object.insert(QStringLiteral("userId"), ownUserId);
    return object;
}

QJsonObject AnswerRecord::resultsForLoadedPage(const QList<AnswerRecord> &answers, const QString &rightAnswer)
{
    return results(answers, rightAnswer, true);
}
