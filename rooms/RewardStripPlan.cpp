/*
 * Breaks a star total into the largest tiers first and lists one picture path for each unit, up to
 * the strip's limit.
 */
#include "rooms/RewardStripPlan.h"

#include <QRandomGenerator>

QStringList RewardStripPlan::pictures(int stars, QRandomGenerator &random)
{
    QStringList paths;
    if (stars <= 0)
        return paths;
    struct Tier
    {
        int worth;
        const char *picture;
    };
    static const Tier tiers[] = {
        {27, ":/Image/chatroom/1v1.png"},
        {9, ":/Image/chatroom/Reward_ChampionCup.png"},
        {3, ":/Image/chatroom/Reward_Diamond%1.png"},
        {1, ":/Image/chatroom/Reward_Star.png"},
    };
    int rest = stars;
    for (const Tier &tier : tiers) {
        // 50 stars give 1 picture of 27 (rest 23), 2 of 9 (rest 5), 1 of 3 (rest 2) and 2 of 1.
        // With 600 stars the first tier alone wants 22, is cut to 20 and leaves the later tiers no
        // room.
        const int count = qMin(rest / tier.worth, MaxPictures - int(paths.size()));
        rest -= rest / tier.worth * tier.worth;
        const QString picture = QString::fromLatin1(tier.picture);
        for (int i = 0; i < count; ++i)
            paths.append(tier.worth == 3 ? picture.arg(random.bounded(3)) : picture);
    }
    return paths;
}

QStringList RewardStripPlan::pictures(int stars)
{
    return pictures(stars, *QRandomGenerator::global());
}
