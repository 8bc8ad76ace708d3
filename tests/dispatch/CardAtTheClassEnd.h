#pragma once

#include "activities/AnswerHintPage.h"
#include "activities/OptionWidget.h"
#include "lobby/dialogs/MessageWidget.h"
#include "tests/TestWait.h"
#include "tests/rooms/CardButtons.h"

#include <QPointer>
#include <QtTest>

// The student's answer card when the teacher ends the class, in a room whose answer card is the
// plain one. The teacher has asked a question of four options, right answer "B"; then, by `when`:
//   "open"      the card is up, nothing chosen, when the end comes;
//   "held"      she chose "B" and holds the confirm down when the end comes, letting go in the
//               same turn;
//   "answered"  she answered "B" and the result pop-up shows when the end comes.
// The end takes the card and its result pop-up with it: an answer that can no longer reach the
// teacher shows no result and is not listed, and only the end notice stays. `send` delivers a
// message of the teacher's (domain, command, content); `settle` lets posted deletions happen.
template <typename Room, typename Send, typename Settle>
void checkCardAtTheClassEnd(Room *room, const QString &when, int ownUserId, Send send, Settle settle)
{
    send(QStringLiteral("i-clicker"), QStringLiteral("open"),
         QStringLiteral(R"({"optioncount":4,"rightanswer":"B"})"));
    QPointer<OptionWidget> card = room->m_pOptionWidget.data();
    QVERIFY(card && card->isVisible());
    const auto classEnds = [&send] { send(QStringLiteral("class"), QStringLiteral("end"), QString()); };
    if (when == QLatin1String("open")) {
        classEnds();
    } else {
        QVERIFY(studentClicks(optionOf(card, QStringLiteral("B"))));
        if (when == QLatin1String("held")) {
            QVERIFY(studentHoldsDown(confirmOf(card), classEnds));
        } else {
            QVERIFY(studentClicks(confirmOf(card)));
            QTRY_VERIFY(room->m_pAnswerHintPage && room->m_pAnswerHintPage->isVisible());
            classEnds();
        }
    }
    // Whatever the released button could start has had its turn.
    settle();
    QVERIFY(!card);
    QVERIFY(room->template findChildren<AnswerHintPage *>().isEmpty());
    QVERIFY(!room->m_pAnswerMask);
    for (const auto &answer : qAsConst(room->m_listAnswers))
        QVERIFY(answer.userId != ownUserId);
    const QList<MessageWidget *> notices = room->template findChildren<MessageWidget *>();
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first()->isVisible());
}

inline void addCardAtTheClassEndRows()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("card open") << "open";
    QTest::newRow("confirm held down across the end") << "held";
    QTest::newRow("answered, result showing") << "answered";
}
