#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One student's answer to the current question, as an "i-clicker" (or themed) "submit" room
// message carries it: ids and icon numbers as decimal texts, the time as a number.
struct AnswerRecord
{
    int time = 0;
    QString userName;
    int icon = 0;
    QString userAnswer;
    int userId = 0;

    // From the "content" of a "submit" message; missing or mistyped keys read as 0 or "".
    static AnswerRecord fromContent(const QJsonObject &content);
    // The student's own answer from the text that the answer card sent: a record only for a
    // "submit" of that domain with a content object. The empty text (no answer) gives nothing
    // without a log line; any other text that is no such message gives nothing, logged.
    static std::optional<AnswerRecord> fromSubmitMessage(const QString &text,
                                                         const QString &domain = QStringLiteral("i-clicker"));

    // One element of the answer-statistics page's list.
    QJsonObject toJson(bool iconAsOne = false) const;

    // What the answer-statistics page receives: {"list": [...], "rightAnswer": ...}. The update
    // that follows another student's answer adds "userId" (the student's own account id); the
    // one that follows the page's loading shows every icon as 1.
    static QJsonObject resultsForUpdate(const QList<AnswerRecord> &answers, const QString &rightAnswer,
                                        int ownUserId);
    static QJsonObject resultsForLoadedPage(const QList<AnswerRecord> &answers, const QString &rightAnswer);
};
