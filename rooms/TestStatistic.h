#pragma once

#include "activities/PrimerTableRow.h"
#include "app/ClassData.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>

// What the in-class test statistic panel shows, from the class data that the statistic, preview
// and homework queries filled. No widgets: the seat rooms build the panel from these.
class TestStatistic
{
public:
    // The accuracy text of every question, in the order the statistic lists them.
    static QStringList questionTexts(const ClassData &data);
    // The student's own line: its test entry (the last one of its user id), homework and preview
    // values. A student found nowhere keeps a fresh row's values.
    static PrimerTableRow ownRow(const ClassData &data);
    // The panel (760 x 568) centred on a board area of that size.
    static QRect panelRect(const QSize &boardArea);
};
