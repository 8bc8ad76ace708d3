#pragma once

#include <QString>
#include <Qt>

class QLabel;
class QWidget;

// Where the answer result pop-ups write their text into the result picture: on a band 40 high
// at y, either the "right" text across the whole width w, or the right answer (20 wide at
// answerX) between two hints that share the rest of the width.
class AnswerResultText
{
public:
    static constexpr int BandHeight = 40;
    static constexpr int AnswerWidth = 20;

    // One of the four labels: bold 18 px text, hidden, a child of the picture.
    static QLabel *makeLabel(const QString &text, const QString &styleSheet, QWidget *picture);

    QLabel *right = nullptr;
    QLabel *hint1 = nullptr;
    QLabel *answer = nullptr;
    QLabel *hint2 = nullptr;

    bool isComplete() const { return right && hint1 && answer && hint2; }
    void place(bool bRight, const QString &rightAnswer, int w, int y, int answerX,
               Qt::Alignment hint2Alignment) const;
};
