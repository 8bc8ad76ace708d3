#pragma once

#include <QStringList>

class QRandomGenerator;

// The pictures that stand for the student's own star total in the reward strip: one picture per
// 27 stars ("1v1" cup), then per 9 (champion cup), per 3 (a diamond in one of three colours,
// drawn anew for each picture) and one per star, largest first. The strip shows at most
// MaxPictures of them, so that no count (up to 2^31 - 1) builds more labels than fit; 0 or a
// negative total shows none.
class RewardStripPlan
{
public:
    static constexpr int MaxPictures = 20;

    // The picture paths in strip order; the diamond colours from the given generator.
    static QStringList pictures(int stars, QRandomGenerator &random);
    // The same with the process's generator.
    static QStringList pictures(int stars);
};
