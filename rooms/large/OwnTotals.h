#pragma once

#include "app/ClassData.h"

#include <QString>
#include <QVector>

#include <array>
#include <optional>
#include <sys/types.h>

// The large-class student's own running totals (stars, likes, score) and where the student's entry
// stands in each shared count list. A total goes out as {"<own RTC id>": total} at that position
// ("upd.index"); before a list has shown the position, an amount earned is held and, once a list
// gives the position, added to the listed value and sent once, so that nothing goes out at -1
// (which names no entry) and nothing earned is lost. No widgets.
class OwnTotals
{
public:
    enum Kind
    {
        Stars,
        Likes,
        Scores,
    };
    static constexpr int KindCount = 3;

    // One indexed update of a count list.
    struct Update
    {
        int index = -1;
        QString value;

        bool operator==(const Update &other) const { return index == other.index && value == other.value; }
    };

    // The own entry of a count list at position with value: the total is the listed value, plus
    // the amount held until now (then sent once).
    std::optional<Update> listed(Kind kind, int position, int value, uid_t own);
    // A value of the own entry without its position (the single live star object).
    void setTotal(Kind kind, int value) { m_total[size_t(kind)] = value; }
    // Earned amount: the new total to send, or nothing while the position is unknown (held).
    std::optional<Update> add(Kind kind, int amount, uid_t own);

    int total(Kind kind) const { return m_total[size_t(kind)]; }
    int position(Kind kind) const { return m_position[size_t(kind)]; }
    int held(Kind kind) const { return m_held[size_t(kind)]; }

    // A new class: no totals, positions or held amounts.
    void reset();

    // The value of the own entry: {"<own>": total}, compact.
    static QString entryValue(uid_t own, int total);

    // The points of the question now asked: the score of its record, else (no record, or the
    // record's score -1) the first record's; nothing when that is no positive score (an empty
    // list, a first record of -1).
    static std::optional<int> questionPoints(const QVector<QuestionScore> &scores, int question);

private:
    std::array<int, KindCount> m_total{};
    std::array<int, KindCount> m_position{{-1, -1, -1}};
    std::array<int, KindCount> m_held{};
};
