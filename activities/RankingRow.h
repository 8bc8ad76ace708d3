#pragma once

#include <QPixmap>
#include <QString>

// One seat line of the star ranking list. The rooms pass rank 0; the list writes the place.
struct RankingRow
{
    int rank = 0;
    QPixmap avatar;
    QString name;
    int starCount = 0;
    int uid = 0; // the own line when it equals the own swid
};

// The rooms' name for a ranking line.
using GeneralListRow = RankingRow;
