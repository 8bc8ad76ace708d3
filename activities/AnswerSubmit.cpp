/*
 * Turns a student's answer into compact JSON text. fromStudent copies the account data out of the
 * shared store, so the store has to be filled before it is called and later changes there do not
 * reach the copy. The two public JSON methods differ only in the domain and in whether domain_id
 * is present.
 */
#include "activities/AnswerSubmit.h"

#include "app/HttpInterFace.h"

#include <QJsonDocument>
#include <QJsonObject>

AnswerSubmit AnswerSubmit::fromStudent(const QString &answer, int timeMs, int icon)
{
    const HttpInterFace *store = HttpInterFace::instance();
    AnswerSubmit submit;
    submit.answer = answer;
    submit.userId = store->user_id;
    submit.timeMs = timeMs;
    submit.userName = store->name;
    submit.icon = icon;
    return submit;
}

QString AnswerSubmit::clickerJson() const
{
    return json(QStringLiteral("i-clicker"), true);
}

QString AnswerSubmit::themedJson(int mode) const
{
    // Only mode 1 gives orb; 0, 2 and anything else give yoka.
    return json(mode == 1 ? QStringLiteral("orb") : QStringLiteral("yoka"), false);
}

QString AnswerSubmit::json(const QString &domain, bool withDomainId) const
{
    // Ids and icon numbers travel as decimal strings, times as numbers.
    QJsonObject content;
    content.insert(QStringLiteral("userAnswer"), answer);
    content.insert(QStringLiteral("userId"), QString::number(userId));
    content.insert(QStringLiteral("time"), timeMs);
    content.insert(QStringLiteral("userName"), userName);
    content.insert(QStringLiteral("icon"), QString::number(icon));

    QJsonObject message;
    message.insert(QStringLiteral("domain"), domain);
    message.insert(QStringLiteral("command"), QStringLiteral("submit"));
    if (withDomainId)
        message.insert(QStringLiteral("domain_id"), ClickerDomainId);
    message.insert(QStringLiteral("content"), content);
    // QJsonObject keeps its keys sorted, so the order of the inserts above does not affect the
    // text: command, content, domain, domain_id.
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}
