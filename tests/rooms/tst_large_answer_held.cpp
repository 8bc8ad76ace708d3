#include "LargeAnswerProbe.h"

using namespace LargeAnswers;

class TestLargeAnswerHeld : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_class.setUp()); }
    void init() { QVERIFY(m_class.nextRow()); }
    void cleanupTestCase() { m_class.tearDown(); }

    void heldOverTheTeacher_data();
    void heldOverTheTeacher();

private:
    AnswerClass m_class;
};

// The button held down: the student presses the card's button (the confirm of a plain card whose
// letter she chose, the egg or mound of a smash-egg or dig-treasure card), the teacher's next
// message comes while she holds it, and she lets go in the same event turn, before a closed card
// has gone from the event loop. The press and the release come through the window, as the window
// system delivers them: the release goes to the button pressed, also when its card has been hidden
// since.
//
// Each row is one class: the teacher asks question 1 (right answer "B", 10 points), the classmate
// Ann answers it right, the student (Mia) chooses "B" on a plain card and presses its confirm, or
// presses the "B" egg or mound.
//
//   card held (teacher mode)     | end   | close | next question | class ends | teacher back
//   -----------------------------+-------+-------+---------------+------------+-------------
//   plain (1)                    | gone  | gone  | gone          | gone       | gone
//   themed plain "i-clicker" (0) | gone  | gone  | gone          | gone       | shows
//   dig-treasure "orb" (0)       | gone  | gone  | gone          | gone       | shows
//   smash-egg "yoka" (0)         | gone  | gone  | gone          | gone       | shows
//
// "gone": the room has closed or hidden the card before the release ("end" hides and forgets a
// themed card, "close" and a next question close it, the class's end takes every card, and the
// teacher's return closes the plain card of teacher mode 1). A card that is gone takes no answer:
// nothing is sent for it (no submit, no points, no star), no result page shows, and the question's
// list holds the classmate only ("B, Ann" after the end; "close" empties the list, and "orb" and
// the themed "i-clicker" forget the right answer there, "yoka" and the plain card keep it; a next
// question lists none yet; the class's end forgets everything); the card of a next question stays
// open.
// "shows": the teacher's return leaves a themed card to the student: the release is her click, and
// the card answers as it does: its submit, its result page (at once for the themed plain card,
// after its eight frames for the egg and the mound), the points of question 1, the star when the
// result closes (teacher mode 0), and her answer listed after the list the return emptied
// ("B, Mia").
void TestLargeAnswerHeld::heldOverTheTeacher_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("stars");
    QTest::addColumn<QStringList>("scores");
    QTest::addColumn<QStringList>("lastList");

    const QStringList none;
    const QStringList star{QStringLiteral(R"({"4242":1})")};
    const QStringList points{QStringLiteral(R"({"4242":10})")};
    const QStringList ann{"B", "Ann"};
    const QStringList emptied{"B"};
    const QStringList forgotten{""};
    const auto row = [](const char *kind, const char *next, const char *result, const QStringList &sent,
                        const QStringList &stars, const QStringList &scores, const QStringList &lastList) {
        QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(kind), QLatin1String(next))))
            << QString::fromLatin1(kind) << QString::fromLatin1(next) << QString::fromLatin1(result) << sent
            << stars << scores << lastList;
    };
    struct Card
    {
        const char *kind;
        QStringList afterClose;
        const char *resultShown;
    };
    for (const Card &c :
         {Card{"plain", emptied, "none"}, Card{"i-clicker", forgotten, "themed plain"},
          Card{"orb", forgotten, "themed dig-treasure"}, Card{"yoka", emptied, "themed smash-egg"}}) {
        row(c.kind, "end", "none", none, none, none, ann);
        row(c.kind, "close", "none", none, none, none, c.afterClose);
        row(c.kind, "next question", "none", none, none, none, emptied);
        row(c.kind, "class ends", "none", none, none, none, forgotten);
        if (QLatin1String(c.kind) == QLatin1String("plain"))
            row(c.kind, "teacher back", "none", none, none, none, emptied);
        else
            row(c.kind, "teacher back", c.resultShown, {QString::fromLatin1(c.kind)}, star, points,
                {"B", "Mia"});
    }
}

void TestLargeAnswerHeld::heldOverTheTeacher()
{
    QFETCH(QString, kind);
    QFETCH(QString, next);
    QFETCH(QString, result);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, stars);
    QFETCH(QStringList, scores);
    QFETCH(QStringList, lastList);

    AnswersLarge *room = m_class.room();
    const bool plain = kind == QLatin1String("plain");
    enter(room, plain ? kGroup : kLarge);
    // The class's star and score lists hold the student second, with nothing yet.
    room->fetched(QStringLiteral("starcount"), QStringLiteral(R"(["{\"201\":9}","{\"4242\":0}"])"));
    room->fetched(QStringLiteral("scorecount"), QStringLiteral(R"(["{\"201\":5}","{\"4242\":0}"])"));
    QVERIFY(connectionSettled(m_class.server()));
    m_class.server().clearReceived();
    const Kind current = kindOf(kind);
    const QString question = QStringLiteral(R"({"optioncount":4,"rightanswer":"B"})");
    teacherSends(current.domain, current.start, question);
    teacherSends(current.domain, QStringLiteral("submit"), answerOf(QStringLiteral("Ann"), 11));

    const QPointer<QWidget> card = plain ? static_cast<QWidget *>(room->m_pOptionWidget.data())
                                         : static_cast<QWidget *>(room->themedCard().data());
    QVERIFY(card);
    QPushButton *held = optionOf(card, QStringLiteral("B"));
    if (plain || kind == QLatin1String("i-clicker")) {
        // The letter first; the confirm is the button held.
        QVERIFY(studentClicks(held));
        held = confirmOf(card);
    }
    QVERIFY(held && held->isVisible() && held->isEnabled());
    QWindow *window = room->windowHandle();
    QVERIFY(window);
    const QPoint at = held->mapTo(room, held->rect().center());
    QCOMPARE(room->childAt(at), static_cast<QWidget *>(held));

    QSignalSpy classEnds(room, &ClassRoomBase::sigEndClass);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    QPointer<QWidget> newCard;
    if (next == QLatin1String("end") || next == QLatin1String("close")) {
        teacherSends(current.domain, next);
    } else if (next == QLatin1String("next question")) {
        teacherSends(current.domain, current.start, question);
        newCard = plain ? static_cast<QWidget *>(room->m_pOptionWidget.data())
                        : static_cast<QWidget *>(room->themedCard().data());
        QVERIFY(newCard && newCard != card);
    } else if (next == QLatin1String("class ends")) {
        // The teacher's end leaves the message server; the student acknowledges it later.
        m_class.classEndsOnServer();
        told(QStringLiteral(R"({"domain":"class"})"));
    } else if (next == QLatin1String("teacher back")) {
        room->member_offline(QStringLiteral("T900"));
        room->member_join(QStringLiteral("900"), QStringLiteral("Ms Lee"), QString::number(kTeacherId),
                          QStringLiteral("TEACHER"));
    } else {
        QFAIL("unknown next");
    }
    // Let go, in the same turn: a closed card has not gone yet.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);

    const auto shown = [room] {
        QString page = QStringLiteral("none");
        const QStringList themes{QStringLiteral("smash-egg"), QStringLiteral("dig-treasure"),
                                 QStringLiteral("plain")};
        for (AnswerHintPageBigClass *resultPage : room->findChildren<AnswerHintPageBigClass *>()) {
            if (resultPage->isVisible())
                page = QStringLiteral("themed ") + themes.value(resultPage->answerMode());
        }
        for (AnswerHintPage *resultPage : room->findChildren<AnswerHintPage *>())
            page = resultPage->isVisible() ? QStringLiteral("plain") : page;
        return page;
    };
    if (result == QLatin1String("none")) {
        // Whatever the released card could do has had its time: its frames, its report.
        QTest::qWait(1200);
        settle();
        QCOMPARE(shown(), result);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(shown(), result, TestWait);
    }
    if (newCard)
        QVERIFY2(newCard && newCard->isVisible(), "the card of the question asked since is closed");
    QCOMPARE(room->statisticsList(), lastList);
    QCOMPARE(room->rewards()->totals().total(OwnTotals::Scores), scores.isEmpty() ? 0 : 10);
    // A result page gives its star when its time is up.
    QVERIFY(room->resultsRunOut());
    QCOMPARE(room->rewards()->totals().total(OwnTotals::Stars), stars.isEmpty() ? 0 : 1);

    if (next == QLatin1String("class ends")) {
        // The class ends with no star.
        room->teacher_end_class();
        QCOMPARE(classEnds.size(), 1);
        QCOMPARE(classEnds.first().at(1).toInt(), 0);
        room->close();
        QVERIFY(m_class.connectAgain());
    }
    settle();
    const AnswerClass::Sent after = m_class.sentSinceLastLook();
    QCOMPARE(after.submits, sent);
    QCOMPARE(after.stars, stars);
    QCOMPARE(after.scores, scores);
    room->close();
}

QTEST_MAIN(TestLargeAnswerHeld)
#include "tst_large_answer_held.moc"
