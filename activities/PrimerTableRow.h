#pragma once

#include <QString>
#include <QVariantList>

// One student line of the in-class test statistic.
struct PrimerTableRow
{
    int testMark = 0; // 1 when the student has an entry in the test statistics
    QString name;
    int userId = 0;
    QVariantList answers; // per question: 1 right, 0 wrong, anything else not answered
    bool homeworkDone = false;
    bool previewFlag = true; // false when the preview list holds 1 for the student
};
