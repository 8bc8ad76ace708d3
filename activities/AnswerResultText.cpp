/*
 * Creates the result labels and positions them inside the picture. The owning page stores what
 * makeLabel returns in the public pointers, then calls place for each result; with a pointer still
 * null, place does nothing.
 */
#include "activities/AnswerResultText.h"

#include "lobby/dialogs/PlainText.h"

#include <QLabel>

QLabel *AnswerResultText::makeLabel(const QString &text, const QString &styleSheet, QWidget *picture)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(18);
    font.setWeight(75);
    QLabel *label = PlainText::label(picture);
    label->setFont(font);
    label->setStyleSheet(styleSheet);
    label->setText(text);
    // Hidden until place decides which labels this result needs.
    label->hide();
    return label;
}

void AnswerResultText::place(bool bRight, const QString &rightAnswer, int w, int y, int answerX,
                             Qt::Alignment hint2Alignment) const
{
    if (!isComplete())
        return;
    if (bRight) {
        // The labels are reused, so those of an earlier wrong answer have to go.
        hint1->hide();
        answer->hide();
        hint2->hide();
        right->setGeometry(0, y, w, BandHeight);
        right->setAlignment(Qt::AlignCenter);
        right->show();
        return;
    }
    right->hide();
    // With w = 400, half is 190: hint1 covers 0 to 190 and is pushed right, against the answer,
    // while hint2 starts at 210 and is 170 wide.
    const int half = (w - AnswerWidth) / 2;
    hint1->setGeometry(0, y, half, BandHeight);
    hint1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    answer->setText(rightAnswer);
    answer->setGeometry(answerX, y, AnswerWidth, BandHeight);
    answer->setAlignment(Qt::AlignCenter);
    hint2->setGeometry(half + AnswerWidth, y, half - AnswerWidth, BandHeight);
    hint2->setAlignment(hint2Alignment);
    hint1->show();
    answer->show();
    hint2->show();
}
