#include "LargeAnswerProbe.h"

using namespace LargeAnswers;

class TestLargeAnswerFlight : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_class.setUp()); }
    void init() { QVERIFY(m_class.nextRow()); }
    void cleanupTestCase() { m_class.tearDown(); }

    void answerInFlight_data();
    void answerInFlight();

private:
    AnswerClass m_class;
};

// The answer on its way: the student has clicked her card, and the teacher's next message comes
// before the card has reported the answer to the room.
//
// Each row is one class: the teacher asks question 1 (right answer "B"), the classmate Ann answers
// it right, and the student clicks "B" on her card. On the smash-egg ("yoka") and dig-treasure
// ("orb") cards the click sends the answer at once and plays eight frames, 100 ms apart, before the
// card reports it (900 ms); on the plain cards (the plain card of teacher mode 1, the themed plain
// card of "i-clicker" in teacher mode 0) the letter only chooses, and the confirm sends and reports
// at once. Within that time comes the next thing; then the card's own frames and timers run, and
// the student confirms a plain card if she still can (it shows and nothing covers it). A next
// question is answered right by the classmate Ed. Then every result page runs out and a question
// still open is ended by the teacher.
//
// States: the card "plays" (its answer sent, the report to come) or "chose" (a letter chosen, the
// answer not sent). Events: the question's end; its close; a start of the same kind; a start of
// another kind; a switch of the teacher mode followed by an "i-clicker" open (the themed cards
// switch to teacher mode 1 and its plain card, the plain card to teacher mode 0 and the themed
// plain card); the teacher leaving and coming back; the class's end; the student's leave. The
// report that never comes: a card taken before its report gives nothing at all.
//
// What the student ends with, from the room's answer-card steps:
// - A card that plays its answer reports it whatever the teacher sends next: the question's end
//   and close hide and forget the card, a start or open of any kind forgets it and opens a new
//   card, the teacher's return leaves it alone. Its report gives its result page, the points of
//   its own question (10, question 1) and, when its result closes in teacher mode 0, the star; in
//   teacher mode 1 the result plays but adds no star.
// - Its report closes its own card, never the card of a question asked since, which stays open;
//   its result page has its own pictures (dig-treasure, smash-egg), also after a start of the
//   other kind; its answer is listed only while its question is still the one asked, and then as the card
//   reports it (after Ann): "B, Ann, Mia" after the end. "close" empties the list, and "orb" and
//   "i-clicker" forget the right answer there, so nothing is listed ("yoka" keeps it: "B, Mia");
//   the teacher's return empties the list before the report ("B, Mia"). A question asked since
//   lists only its own answers ("B, Ed").
// - A plain card's chosen letter is no answer: the end and close close the card, a start or open
//   of any kind takes it, the teacher's return closes the plain card of teacher mode 1; nothing is
//   sent, listed, shown or scored. The themed plain card is not the teacher's return's: the student
//   confirms it after, and it counts as answered then.
// - The class's end takes every card and result page at once, a card that plays its answer too:
//   nothing is shown, scored or starred in the class that has ended, and the class ends with no
//   star; the student's leave likewise.
void TestLargeAnswerFlight::answerInFlight_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("stars");
    QTest::addColumn<QStringList>("scores");
    QTest::addColumn<QStringList>("lastList");
    QTest::addColumn<QString>("page");

    const QStringList star{QStringLiteral(R"({"4242":1})")};
    const QStringList points{QStringLiteral(R"({"4242":10})")};
    const QStringList none;
    const QStringList ended{"B", "Ann", "Mia"};
    const QStringList ann{"B", "Ann"};
    const QStringList next{"B", "Ed"};
    const QStringList own{"B", "Mia"};
    const QStringList emptied{"B"};
    const QStringList forgotten{""};
    // One row: the card, the state it is in, the next thing; the result page shown after it, the
    // student's answers sent, her star and score totals sent, the last question's list and page.
    const auto row = [](const QString &kind, const char *state, const char *next, const char *result,
                        const QStringList &sent, const QStringList &stars, const QStringList &scores,
                        const QStringList &lastList, const char *page) {
        QTest::newRow(
            qPrintable(QStringLiteral("%1 %2: %3").arg(kind, QLatin1String(state), QLatin1String(next))))
            << kind << QString::fromLatin1(next) << QString::fromLatin1(result) << sent << stars << scores
            << lastList << QString::fromLatin1(page);
    };

    // The smash-egg and dig-treasure cards play the answer they sent.
    struct Themed
    {
        const char *name;
        const char *result;
        const char *page;
        QStringList afterClose;
        const char *otherPage;
    };
    for (const Themed &t :
         {Themed{"orb", "themed dig-treasure", "statistics wbdr", forgotten, "statistics xyzd"},
          Themed{"yoka", "themed smash-egg", "statistics xyzd", own, "statistics wbdr"}}) {
        const QString k = QString::fromLatin1(t.name);
        const QStringList sent{k};
        row(k, "plays", "end", t.result, sent, star, points, ended, t.page);
        row(k, "plays", "close", t.result, sent, star, points, t.afterClose, "none");
        row(k, "plays", "same start", t.result, sent, star, points, next, t.page);
        // Its own pictures, not those of the question asked since.
        row(k, "plays", "other start", t.result, sent, star, points, next, t.otherPage);
        // Teacher mode 1: the result plays, no star.
        row(k, "plays", "mode switch, open", t.result, sent, none, points, next, "statistics");
        row(k, "plays", "teacher back", t.result, sent, star, points, own, t.page);
        row(k, "plays", "class ends", "none", sent, none, none, forgotten, "none");
        row(k, "plays", "leave", "none", sent, none, none, forgotten, "none");
    }
    // The themed plain card ("i-clicker", teacher mode 0) with a letter chosen ("other start" is an
    // "orb" start). The teacher's return leaves it to the student, who confirms it then.
    const QString clicker = QStringLiteral("i-clicker");
    row(clicker, "chose", "end", "none", none, none, none, ann, "statistics");
    row(clicker, "chose", "close", "none", none, none, none, forgotten, "none");
    row(clicker, "chose", "same start", "none", none, none, none, next, "statistics");
    row(clicker, "chose", "other start", "none", none, none, none, next, "statistics wbdr");
    row(clicker, "chose", "mode switch, open", "none", none, none, none, next, "statistics");
    row(clicker, "chose", "teacher back", "themed plain", {clicker}, star, points, own, "statistics");
    row(clicker, "chose", "class ends", "none", none, none, none, forgotten, "none");
    row(clicker, "chose", "leave", "none", none, none, none, forgotten, "none");
    // The plain card (teacher mode 1) with a letter chosen: the teacher's end closes it before the
    // confirm, as in a lesson where the card came late and the teacher ended the round. "same
    // start" is the next plain open, "other start" an "orb" start.
    const QString plain = QStringLiteral("plain");
    row(plain, "chose", "end", "none", none, none, none, ann, "statistics");
    row(plain, "chose", "close", "none", none, none, none, emptied, "none");
    row(plain, "chose", "same start", "none", none, none, none, next, "statistics");
    row(plain, "chose", "other start", "none", none, none, none, next, "statistics wbdr");
    row(plain, "chose", "mode switch, open", "none", none, none, none, next, "statistics");
    row(plain, "chose", "teacher back", "none", none, none, none, emptied, "statistics");
    row(plain, "chose", "class ends", "none", none, none, none, forgotten, "none");
    row(plain, "chose", "leave", "none", none, none, none, forgotten, "none");
}

void TestLargeAnswerFlight::answerInFlight()
{
    QFETCH(QString, kind);
    QFETCH(QString, next);
    QFETCH(QString, result);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, stars);
    QFETCH(QStringList, scores);
    QFETCH(QStringList, lastList);
    QFETCH(QString, page);

    AnswersLarge *room = m_class.room();
    const bool plain = kind == QLatin1String("plain");
    enter(room, plain ? kGroup : kLarge);
    // The class's star and score lists hold the student second, with nothing yet.
    room->fetched(QStringLiteral("starcount"), QStringLiteral(R"(["{\"201\":9}","{\"4242\":0}"])"));
    room->fetched(QStringLiteral("scorecount"), QStringLiteral(R"(["{\"201\":5}","{\"4242\":0}"])"));
    QVERIFY(connectionSettled(m_class.server()));
    m_class.server().clearReceived();
    Kind current = kindOf(kind);
    const QString question = QStringLiteral(R"({"optioncount":4,"rightanswer":"B"})");
    teacherSends(current.domain, current.start, question);
    teacherSends(current.domain, QStringLiteral("submit"), answerOf(QStringLiteral("Ann"), 11));

    // The click. Nothing of the event loop runs before the teacher's next message: it comes
    // within the card's frames.
    const QPointer<QWidget> card = plain ? static_cast<QWidget *>(room->m_pOptionWidget.data())
                                         : static_cast<QWidget *>(room->themedCard().data());
    QVERIFY(card);
    QVERIFY(studentClicks(optionOf(card, QStringLiteral("B"))));
    const bool sendsOnClick = !plain && kind != QLatin1String("i-clicker");
    QCOMPARE(playsItsAnswer(card), sendsOnClick);

    bool questionOpen = true;
    bool classOver = false;
    QPointer<QWidget> newCard;
    const auto nextQuestion = [&](const Kind &kindAsked, bool plainCard) {
        current = kindAsked;
        teacherSends(current.domain, current.start, question);
        newCard = plainCard ? static_cast<QWidget *>(room->m_pOptionWidget.data())
                            : static_cast<QWidget *>(room->themedCard().data());
        teacherSends(current.domain, QStringLiteral("submit"), answerOf(QStringLiteral("Ed"), 12));
    };
    QSignalSpy classEnds(room, &ClassRoomBase::sigEndClass);
    if (next == QLatin1String("end")) {
        teacherSends(current.domain, QStringLiteral("end"));
        questionOpen = false;
    } else if (next == QLatin1String("close")) {
        teacherSends(current.domain, QStringLiteral("close"));
        questionOpen = false;
    } else if (next == QLatin1String("same start")) {
        nextQuestion(current, plain);
    } else if (next == QLatin1String("other start")) {
        nextQuestion(kindOf(kind == QLatin1String("orb") ? QStringLiteral("yoka") : QStringLiteral("orb")),
                     false);
    } else if (next == QLatin1String("mode switch, open")) {
        room->applyScreen(plain ? kLarge : kGroup, true);
        nextQuestion(kindOf(QStringLiteral("i-clicker")), !plain);
    } else if (next == QLatin1String("teacher back")) {
        room->member_offline(QStringLiteral("T900"));
        room->member_join(QStringLiteral("900"), QStringLiteral("Ms Lee"), QString::number(kTeacherId),
                          QStringLiteral("TEACHER"));
    } else if (next == QLatin1String("class ends")) {
        // The teacher's end leaves the message server; the student acknowledges it later.
        m_class.classEndsOnServer();
        told(QStringLiteral(R"({"domain":"class"})"));
        classOver = true;
    } else if (next == QLatin1String("leave")) {
        // The student's leave, confirmed; the lobby closes the window.
        room->sure_btn_clicked();
        room->close();
        classOver = true;
    } else {
        QFAIL("unknown next");
    }
    const bool newQuestion = !newCard.isNull();
    if (newQuestion)
        QVERIFY(newCard->isVisible());

    // The card's own time: its frames play to their end, or the student confirms the letter she
    // chose, if she still can.
    bool answered = sendsOnClick;
    if (!sendsOnClick && studentClicks(confirmOf(card))) {
        qDebug("the student confirmed after the teacher's message");
        answered = true;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!playsItsAnswer(card), TestWait);
    settle();
    // A card that sent the answer is closed once it has reported, whoever left it.
    if (answered)
        QVERIFY(!card || !card->isVisible());
    QString shown = QStringLiteral("none");
    const QStringList themes{QStringLiteral("smash-egg"), QStringLiteral("dig-treasure"),
                             QStringLiteral("plain")};
    for (AnswerHintPageBigClass *resultPage : room->findChildren<AnswerHintPageBigClass *>()) {
        if (resultPage->isCloseTimerActive())
            shown = QStringLiteral("themed ") + themes.value(resultPage->answerMode());
    }
    for (AnswerHintPage *resultPage : room->findChildren<AnswerHintPage *>())
        shown = resultPage->isCloseTimerActive() ? QStringLiteral("plain") : shown;
    QCOMPARE(shown, result);
    // A late report closes its own card, never the card of the question asked since.
    if (newQuestion)
        QVERIFY2(newCard && newCard->isVisible(), "the card of the question asked since is closed");

    QVERIFY(room->resultsRunOut());
    if (next == QLatin1String("class ends")) {
        // Nothing was added after the class's end (a frame sent then could not reach the server:
        // the room's own totals show it), and the class ends with the stars it had.
        QCOMPARE(room->rewards()->totals().total(OwnTotals::Stars), 0);
        QCOMPARE(room->rewards()->totals().total(OwnTotals::Scores), 0);
        room->teacher_end_class();
        QCOMPARE(classEnds.size(), 1);
        QCOMPARE(classEnds.first().at(1).toInt(), 0);
        room->close();
        QVERIFY(m_class.connectAgain());
    }
    if (questionOpen && !classOver)
        teacherSends(current.domain, QStringLiteral("end"));
    settle();
    const AnswerClass::Sent after = m_class.sentSinceLastLook();
    QCOMPARE(after.submits, sent);
    QCOMPARE(after.stars, stars);
    QCOMPARE(after.scores, scores);
    QCOMPARE(room->statisticsList(), lastList);
    QTRY_COMPARE_WITH_TIMEOUT(room->statisticsPage(), page, TestWait);
    room->close();
}

QTEST_MAIN(TestLargeAnswerFlight)
#include "tst_large_answer_flight.moc"
