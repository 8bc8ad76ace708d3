#pragma once

#include <QString>

// One student's answer to the current answer card, as the answer-statistics page lists it.
struct AnswerRecord
{
    int time = 0;
    QString userName;
    int icon = 0;
    QString userAnswer;
    int userId = 0;
};
