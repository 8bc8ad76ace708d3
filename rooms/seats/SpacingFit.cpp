/*
 * Clamps and if need be shrinks the asked gaps, then gives the pixels still free to the ends, so
 * that any non-empty result adds up to the room.
 */
#include "rooms/seats/SpacingFit.h"

#include <QtGlobal>

QVector<int> SpacingFit::fit(const QVector<int> &asked, int room, Surplus surplus)
{
    QVector<int> gaps;
    gaps.reserve(asked.size());
    qint64 total = 0;
    for (int gap : asked) {
        gaps.append(qMax(0, gap));
        total += gaps.last();
    }
    if (gaps.isEmpty())
        return gaps;
    room = qMax(0, room);
    if (total > room) {
        qint64 used = 0;
        for (int &gap : gaps) {
            // Gaps 10, 20, 10 in room 30 become 7, 15, 7, leaving one pixel.
            gap = int(qint64(gap) * room / total);
            used += gap;
        }
        total = used;
    }
    const int rest = int(room - total);
    if (surplus == Surplus::BothEnds && gaps.size() > 1) {
        gaps.first() += rest / 2;
        gaps.last() += rest - rest / 2;
    } else {
        gaps.last() += rest;
    }
    return gaps;
}
