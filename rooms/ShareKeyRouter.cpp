/*
 * Turns a key into targets by trying the rules in list order; a key that meets no rule gives an
 * empty list.
 */
#include "rooms/ShareKeyRouter.h"

namespace {

bool matches(const ShareKeyRouter::Rule &rule, const QString &key)
{
    if (rule.test == ShareKeyRouter::Rule::Equals)
        return key == rule.word;
    return key.contains(rule.word) && !(!rule.unless.isEmpty() && key.contains(rule.unless));
}

} // namespace

QVector<ShareKeyRouter::Target> ShareKeyRouter::route(const Rules &rules, const QString &key)
{
    QVector<Target> targets;
    bool chainMatched = false;
    for (const Rule &rule : rules) {
        // If chained rules A and B both match, only A's target is added, but an unchained rule
        // after them is still tested.
        if (!(rule.chained && chainMatched) && matches(rule, key)) {
            targets << rule.target;
            chainMatched = chainMatched || rule.chained;
        }
    }
    return targets;
}
