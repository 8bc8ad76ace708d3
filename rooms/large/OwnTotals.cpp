/*
 * Keeps three running totals, each with its list position and an amount still held, in arrays
 * indexed by Kind. Earnings enter through add() and list values through listed(); either returns
 * an Update for the caller to send, or nothing. An Update carries the whole new total, not the
 * difference.
 */
#include "rooms/large/OwnTotals.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

// With 2 held, a listed value of 5 at position 4 gives a total of 7, sent at index 4.
std::optional<OwnTotals::Update> OwnTotals::listed(Kind kind, int position, int value, uid_t own)
{
    const size_t k = size_t(kind);
    m_position[k] = position;
    m_total[k] = value;
    if (m_held[k] == 0)
        return std::nullopt;
    // What was earned before the list came goes on top of what the list holds.
    m_total[k] += m_held[k];
    // Cleared so that the next list does not add the same amount again.
    m_held[k] = 0;
    return Update{position, entryValue(own, m_total[k])};
}

std::optional<OwnTotals::Update> OwnTotals::add(Kind kind, int amount, uid_t own)
{
    const size_t k = size_t(kind);
    m_total[k] += amount;
    if (m_position[k] < 0) {
        m_held[k] += amount;
        qDebug() << "own totals: no position in the list yet, held" << m_held[k];
        return std::nullopt;
    }
    return Update{m_position[k], entryValue(own, m_total[k])};
}

void OwnTotals::reset()
{
    m_total.fill(0);
    // -1 marks an unknown position, since 0 is a real index.
    m_position.fill(-1);
    m_held.fill(0);
}

QString OwnTotals::entryValue(uid_t own, int total)
{
    const QJsonObject entry{{QString::number(own), total}};
    return QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

std::optional<int> OwnTotals::questionPoints(const QVector<QuestionScore> &scores, int question)
{
    qDebug() << "m_iAnswersequence" << question << "scores" << scores.size();
    if (scores.isEmpty()) {
        qWarning() << "own totals: no question scores, no points for question" << question;
        return std::nullopt;
    }
    // The fallback score. With records 1:5, 2:-1 and 3:2, question 2 gives 5, question 3 gives 2
    // and question 9 gives 5. A record of 0 does not fall back: it gives no points.
    int points = scores.first().question_score;
    for (const QuestionScore &score : scores) {
        if (score.question_num == question) {
            if (score.question_score != -1)
                points = score.question_score;
            break;
        }
    }
    if (points <= 0) {
        qWarning() << "own totals: question" << question << "scores" << points << ", no points";
        return std::nullopt;
    }
    return points;
}
