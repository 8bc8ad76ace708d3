/*
 * Derives the panel's content and position from class data passed in, changing neither that data
 * nor any state of its own. The queries must have filled the data first, as a missing entry just
 * leaves a default in the row.
 */
#include "rooms/TestStatistic.h"

#include "activities/StatisticPanel.h"

namespace {

// A user id text of the preview and homework lists, as the class data's int; nothing when the
// text is no decimal number.
bool sameUser(const QString &key, int userId)
{
    bool ok = false;
    // Comparing as numbers lets "007" match 7, while "7a" fails to parse and matches nobody.
    const int id = key.toInt(&ok, 10);
    return ok && id == userId;
}

} // namespace

QStringList TestStatistic::questionTexts(const ClassData &data)
{
    QStringList texts;
    texts.reserve(data.questionAccuracy.size());
    for (const QuestionAccuracy &question : data.questionAccuracy)
        texts << question.accuracy;
    return texts;
}

PrimerTableRow TestStatistic::ownRow(const ClassData &data)
{
    PrimerTableRow row;
    row.name = data.name;
    row.userId = data.user_id;
    // No break here, so a later entry of the same student overwrites the answers of an earlier
    // one.
    for (const StudentAccuracy &student : data.studentAccuracy) {
        if (student.userId == data.user_id) {
            row.testMark = 1;
            row.answers = student.questions;
        }
    }
    for (const HomeworkItem &homework : data.homeworkInfo) {
        if (sameUser(homework.key, data.user_id))
            row.homeworkDone = homework.value;
    }
    for (const PreviewItem &preview : data.previewInfo) {
        // A value of 1 clears the flag and any other sets it.
        if (sameUser(preview.key, data.user_id))
            row.previewFlag = preview.value != 1;
    }
    return row;
}

QRect TestStatistic::panelRect(const QSize &boardArea)
{
    // A 1000 x 700 area puts the corner at (120, 66); an area smaller than the panel gives
    // negative offsets.
    return QRect((boardArea.width() - StatisticPanel::Width) / 2,
                 (boardArea.height() - StatisticPanel::Height) / 2, StatisticPanel::Width,
                 StatisticPanel::Height);
}
