#include "LargeAnswerProbe.h"

#include "media/VideoWidget.h"

#include <QTimer>

using namespace LargeAnswers;

class TestLargeAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_class.setUp()); }
    void init() { QVERIFY(m_class.nextRow()); }
    void cleanupTestCase() { m_class.tearDown(); }

    void answerRound_data();
    void answerRound();
    void teacherTileTakesTheParentTeachersPicture_data();
    void teacherTileTakesTheParentTeachersPicture();

private:
    AnswerClass m_class;
};

// The answer round of the large class, whatever the teacher sends next.
//
// Each row is one class: the teacher asks question 1 (right answer "B"); the student answers it
// right on its card (or leaves the card unanswered); then the classmate Ann answers it right. The
// result page shows: the plain card's (teacher mode 1, 3 s), or the themed one of "orb", "yoka" or
// the themed "i-clicker" (teacher mode 0, 2 s), or none. Then comes the next thing, within the
// result's time or after it has closed by itself. A next question is answered right by the
// classmate Ed (and, in one row, by the student too). Then every result page still running runs
// out, and a question still open is ended by the teacher, so that its statistics page shows.
//
// What the student ends with, from the room's answer-card steps:
// - The themed right answer's star (and its one star update) comes as its result page closes:
//   by its time, its close button, or its time running on after the page was left (the
//   question's end or close, the next start of any kind). The teacher mode at that moment
//   decides the star: after a switch to teacher mode 1 the page plays its star but adds none.
//   The plain card gives points, never a star.
// - The own right answer is listed as the card reports it, under the own account, so it comes
//   before Ann's ("B, Mia, Ann"), and only in its own question: the next question's list holds
//   its own answers ("B, Ed"), the student's own once when the student answered it too.
// - The plain result's close opens the plain statistics page once a question; the teacher's end
//   after it does nothing more. A plain open or a themed start takes a plain result still
//   showing or running: nothing of it reaches the next question. A start of either kind takes the
//   card of the other kind still open without a result, so that an answer to the question left
//   cannot be listed in the next one ("B, Ed", no star).
// - "close" empties the list and hides the statistics page; "orb" and the themed "i-clicker"
//   forget the right answer, "yoka" and the plain card keep it.
// - The teacher's return empties the answer lists and hides the statistics page; it takes the
//   plain result off the screen but its time runs on and then opens the statistics page (of the
//   emptied list); it leaves the themed result page as it is.
// - The class's end (the teacher's message, acknowledged by the student after the result's
//   time) and the student's leave take every result page without its result at once, also one
//   that the question's end left running hidden: no star, no statistics page after it; the class
//   ends with the stars it had.
// - Each student is listed once a question: a classmate's answer that comes again is not listed
//   again; an answer of the kind of the question left ("i-clicker" or "orb" after an "orb" or
//   "yoka" start) that comes late is not listed in the next question.
// - A layout or teacher mode switch leaves a result page where it is (on the board, which the
//   video layout hides, so that it runs hidden there); the teacher mode at its close decides the
//   star.
//
// "after event": the question's result page right after the next thing: "shows" (its time runs),
// "runs hidden" (forgotten by the room, its time runs), "gone", or "-" (no page was running).
void TestLargeAnswers::answerRound_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("within");
    QTest::addColumn<QString>("afterEvent");
    QTest::addColumn<QStringList>("stars");
    QTest::addColumn<QStringList>("firstList");
    QTest::addColumn<QStringList>("lastList");
    QTest::addColumn<QString>("page");

    const QStringList star{QStringLiteral(R"({"4242":1})")};
    const QStringList none;
    const QStringList own{"B", "Mia", "Ann"};
    const QStringList ann{"B", "Ann"};
    const QStringList next{"B", "Ed"};
    const QStringList emptied{"B"};
    const QStringList forgotten{""};

    // The cards whose rows this program runs: three programs share the table, each with a part of
    // its rows, so that each needs a small part of its time limit.
    const QStringList cards = QStringLiteral(LARGE_ANSWER_CARDS).split(QLatin1Char(' '));

    if (cards.contains(QLatin1String("plain"))) {
        // The plain card (teacher mode 1): its result lasts 3 s and gives no star.
        QTest::newRow("plain: own time")
            << "plain" << true << "own time" << true << "gone" << none << own << own << "statistics";
        QTest::newRow("plain: close button")
            << "plain" << true << "close button" << true << "gone" << none << own << own << "statistics";
        QTest::newRow("plain: end within")
            << "plain" << true << "end" << true << "gone" << none << own << own << "statistics";
        QTest::newRow("plain: end after")
            << "plain" << true << "end" << false << "-" << none << own << own << "statistics";
        QTest::newRow("plain: close within")
            << "plain" << true << "close" << true << "gone" << none << own << emptied << "none";
        QTest::newRow("plain: close after")
            << "plain" << true << "close" << false << "-" << none << own << emptied << "none";
        QTest::newRow("plain: plain open within")
            << "plain" << true << "plain open" << true << "gone" << none << own << next << "statistics";
        QTest::newRow("plain: plain open after")
            << "plain" << true << "plain open" << false << "-" << none << own << next << "statistics";
        QTest::newRow("plain: orb start within")
            << "plain" << true << "other start" << true << "gone" << none << own << next << "statistics wbdr";
        QTest::newRow("plain: orb start after")
            << "plain" << true << "other start" << false << "-" << none << own << next << "statistics wbdr";
        // The orb answered right in teacher mode 1: listed once, no star.
        QTest::newRow("plain: orb start within, orb answered")
            << "plain" << true << "other start, answered" << true << "gone" << none << own
            << QStringList{"B", "Ed", "Mia"} << "statistics wbdr";
        QTest::newRow("plain: teacher back within")
            << "plain" << true << "teacher back" << true << "runs hidden" << none << own << emptied
            << "statistics";
        QTest::newRow("plain: teacher back, then orb start, within")
            << "plain" << true << "teacher back, then orb start" << true << "gone" << none << own << next
            << "statistics wbdr";
        QTest::newRow("plain: teacher back after")
            << "plain" << true << "teacher back" << false << "-" << none << own << emptied << "none";
        QTest::newRow("plain: class ends within")
            << "plain" << true << "class ends" << true << "gone" << none << own << forgotten << "none";
        QTest::newRow("plain: class ends after")
            << "plain" << true << "class ends" << false << "-" << none << own << forgotten << "none";
        QTest::newRow("plain: leave within")
            << "plain" << true << "leave" << true << "gone" << none << own << forgotten << "none";
        QTest::newRow("plain: leave after")
            << "plain" << true << "leave" << false << "-" << none << own << forgotten << "none";
        // The plain card left unanswered.
        QTest::newRow("plain unanswered: end")
            << "plain" << false << "end" << true << "-" << none << ann << ann << "statistics";
        QTest::newRow("plain unanswered: close")
            << "plain" << false << "close" << true << "-" << none << ann << emptied << "none";
        QTest::newRow("plain unanswered: orb start")
            << "plain" << false << "other start" << true << "-" << none << ann << next << "statistics wbdr";
        // The student answers the card left open by the last question after the next one started:
        // the start took that card, so nothing of it reaches the next question.
        QTest::newRow("plain unanswered: orb start, then the old card")
            << "plain" << false << "other start, then the old card" << true << "-" << none << ann << next
            << "statistics wbdr";
        QTest::newRow("plain unanswered: teacher back")
            << "plain" << false << "teacher back" << true << "-" << none << ann << emptied << "statistics";
        // The teacher's end comes twice at once: the second finds nothing more to close.
        QTest::newRow("plain: end twice within")
            << "plain" << true << "end twice" << true << "gone" << none << own << own << "statistics";
        // Ann's answer to the question left comes late, after the next question of another kind
        // started: it is not listed in the next question.
        QTest::newRow("plain: orb start, then a late answer")
            << "plain" << true << "other start, late answer" << true << "gone" << none << own << next
            << "statistics wbdr";
        // Ann's answer comes a second time while the result shows: she is listed once.
        QTest::newRow("plain: Ann again within")
            << "plain" << true << "Ann again" << true << "shows" << none << own << own << "statistics";
    }

    // The themed cards (teacher mode 0): the result lasts 2 s and a right answer gives a star.
    struct Themed
    {
        const char *name;
        QString page;
        QStringList afterClose;
        const char *other;
        QString otherPage;
    };
    const QList<Themed> themed{{"orb", "statistics wbdr", forgotten, "yoka", "statistics xyzd"},
                               {"yoka", "statistics xyzd", emptied, "orb", "statistics wbdr"},
                               {"i-clicker", "statistics", forgotten, "orb", "statistics wbdr"}};
    for (const Themed &t : themed) {
        const auto row = [&t](const QString &what) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(t.name), what)));
        };
        const QString k = QString::fromLatin1(t.name);
        if (!cards.contains(k))
            continue;
        row("own time") << k << true << "own time" << true << "gone" << star << own << own << t.page;
        row("close button") << k << true << "close button" << true << "gone" << star << own << own << t.page;
        row("end within") << k << true << "end" << true << "runs hidden" << star << own << own << t.page;
        row("end after") << k << true << "end" << false << "-" << star << own << own << t.page;
        row("close within") << k << true << "close" << true << "runs hidden" << star << own << t.afterClose
                            << "none";
        row("close after") << k << true << "close" << false << "-" << star << own << t.afterClose << "none";
        row("same start within") << k << true << "same start" << true << "runs hidden" << star << own << next
                                 << t.page;
        row("same start after") << k << true << "same start" << false << "-" << star << own << next << t.page;
        row(QStringLiteral("%1 start within").arg(QLatin1String(t.other)))
            << k << true << "other start" << true << "runs hidden" << star << own << next << t.otherPage;
        row(QStringLiteral("%1 start after").arg(QLatin1String(t.other)))
            << k << true << "other start" << false << "-" << star << own << next << t.otherPage;
        // The teacher switches to teacher mode 1 for the plain card while the result shows.
        row("plain open within") << k << true << "plain open" << true << "shows" << none << own << next
                                 << "statistics";
        row("plain open after") << k << true << "plain open" << false << "-" << star << own << next
                                << "statistics";
        row("teacher back within") << k << true << "teacher back" << true << "shows" << star << own << emptied
                                   << t.page;
        row("teacher back after") << k << true << "teacher back" << false << "-" << star << own << emptied
                                  << t.page;
        row("class ends within") << k << true << "class ends" << true << "gone" << none << own << forgotten
                                 << "none";
        row("class ends after") << k << true << "class ends" << false << "-" << star << own << forgotten
                                << "none";
        row("end, then class ends within")
            << k << true << "end, then class ends" << true << "gone" << none << own << forgotten << "none";
        row("leave within") << k << true << "leave" << true << "gone" << none << own << forgotten << "none";
        row("leave after") << k << true << "leave" << false << "-" << star << own << forgotten << "none";
    }
    if (cards.contains(QLatin1String("orb"))) {
        // The teacher's message comes twice at once: a second start finds a question without its
        // answers, a second end finds nothing more to close.
        QTest::newRow("orb: same start twice within")
            << "orb" << true << "same start twice" << true << "runs hidden" << star << own << next
            << "statistics wbdr";
        QTest::newRow("orb: end twice within") << "orb" << true << "end twice" << true << "runs hidden"
                                               << star << own << own << "statistics wbdr";
        // The student leaves and enters the next class while the result shows: nothing of it comes.
        QTest::newRow("orb: leave, enter again, within")
            << "orb" << true << "leave, enter again" << true << "gone" << none << own << forgotten << "none";
        // Ann's answer to the question left comes late, after the next question of another kind
        // started: it is not listed in the next question.
        QTest::newRow("orb: yoka start, then a late answer")
            << "orb" << true << "other start, late answer" << true << "runs hidden" << star << own << next
            << "statistics xyzd";
        // Ann's answer comes a second time while the result shows: she is listed once.
        QTest::newRow("orb: Ann again within")
            << "orb" << true << "Ann again" << true << "shows" << star << own << own << "statistics wbdr";
        // The teacher turns the layout (the video layout) or the teacher mode (1) while the result
        // shows: the page stays where it is, and the mode at its close decides the star.
        QTest::newRow("orb: layout switch within")
            << "orb" << true << "layout switch" << true << "runs hidden" << star << own << own
            << "statistics wbdr";
        QTest::newRow("orb: teacher mode 1 within") << "orb" << true << "teacher mode 1" << true << "shows"
                                                    << none << own << own << "statistics wbdr";
        // The orb left unanswered.
        QTest::newRow("orb unanswered: end")
            << "orb" << false << "end" << true << "-" << none << ann << ann << "statistics wbdr";
        QTest::newRow("orb unanswered: same start")
            << "orb" << false << "same start" << true << "-" << none << ann << next << "statistics wbdr";
        QTest::newRow("orb unanswered: plain open, then the old card")
            << "orb" << false << "plain open, then the old card" << true << "-" << none << ann << next
            << "statistics";
        QTest::newRow("orb unanswered: teacher back")
            << "orb" << false << "teacher back" << true << "-" << none << ann << emptied << "statistics wbdr";
    }
}

void TestLargeAnswers::answerRound()
{
    QFETCH(QString, kind);
    QFETCH(bool, answered);
    QFETCH(QString, next);
    QFETCH(bool, within);
    QFETCH(QString, afterEvent);
    QFETCH(QStringList, stars);
    QFETCH(QStringList, firstList);
    QFETCH(QStringList, lastList);
    QFETCH(QString, page);

    AnswersLarge *room = m_class.room();
    const bool plain = kind == QLatin1String("plain");
    enter(room, plain ? kGroup : kLarge);
    // The class's star list holds the student second, with no star yet.
    room->fetched(QStringLiteral("starcount"), QStringLiteral(R"(["{\"201\":9}","{\"4242\":0}"])"));
    QVERIFY(connectionSettled(m_class.server()));
    m_class.server().clearReceived();
    Kind current = kindOf(kind);
    const QString question = QStringLiteral(R"({"optioncount":4,"rightanswer":"B"})");

    teacherSends(current.domain, current.start, question);
    QPointer<QWidget> result;
    // The result's time is the page's own timer; on a crowded machine the test's steps up to the
    // next thing, and the next thing's way through the message server, can take longer than it.
    // A row whose next thing comes within that time stretches the timer's time from the result's
    // start until the next thing has been handled, and then gives it its own time again, as if the
    // steps had taken no time. The room sees a result whose time runs all along.
    QPointer<QTimer> heldTime;
    int ownTime = 0;
    const auto releaseHeldTime = [&] {
        if (heldTime && heldTime->isActive())
            heldTime->start(ownTime);
        heldTime = nullptr;
    };
    if (answered) {
        result = room->answersRight(plain);
        QVERIFY(result && result->isVisible());
        if (within) {
            heldTime = result->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(heldTime && heldTime->isActive());
            ownTime = heldTime->interval();
            heldTime->start(100 * TestWait);
        }
    }
    teacherSends(current.domain, QStringLiteral("submit"), answerOf(QStringLiteral("Ann"), 11));
    QCOMPARE(room->statisticsList(), firstList);

    const QPointer<AnswerHintPage> plainResult = qobject_cast<AnswerHintPage *>(result.data());
    const QPointer<AnswerHintPageBigClass> themedResult =
        qobject_cast<AnswerHintPageBigClass *>(result.data());
    const auto running = [&] {
        return plainResult    ? plainResult->isCloseTimerActive()
               : themedResult ? themedResult->isCloseTimerActive()
                              : false;
    };
    if (result && !within) {
        QVERIFY(room->resultsRunOut());
        QVERIFY(!result || !running());
        // A statistics page that the result's close opened has loaded before the next thing.
        QTRY_VERIFY_WITH_TIMEOUT(!room->answerPage()->isLoading(), TestWait);
    }
    const bool runningBefore = result && running();

    bool questionOpen = true;
    bool classOver = false;
    bool classMessage = false;
    QSignalSpy classEnds(room, &ClassRoomBase::sigEndClass);
    const auto nextQuestion = [&](const Kind &kindAsked) {
        current = kindAsked;
        teacherSends(current.domain, current.start, question);
        teacherSends(current.domain, QStringLiteral("submit"), answerOf(QStringLiteral("Ed"), 12));
    };
    if (next == QLatin1String("own time")) {
        // The page's own 3 s (plain) or 2 s (themed).
        releaseHeldTime();
        QVERIFY(QTest::qWaitFor([&] { return !running(); }, TestWait));
    } else if (next == QLatin1String("close button")) {
        QPushButton *button = result->findChild<QPushButton *>();
        QVERIFY(button);
        button->click();
    } else if (next.startsWith(QLatin1String("end")) && !next.endsWith(QLatin1String("class ends"))) {
        teacherSends(current.domain, QStringLiteral("end"));
        if (next.endsWith(QLatin1String("twice")))
            teacherSends(current.domain, QStringLiteral("end"));
        questionOpen = false;
    } else if (next == QLatin1String("close")) {
        teacherSends(current.domain, QStringLiteral("close"));
        questionOpen = false;
    } else if (next.startsWith(QLatin1String("same start"))) {
        if (next.endsWith(QLatin1String("twice")))
            teacherSends(current.domain, current.start, question);
        nextQuestion(current);
    } else if (next.startsWith(QLatin1String("other start"))) {
        const QPointer<OptionWidget> leftCard = room->m_pOptionWidget.data();
        const QString leftDomain = current.domain;
        nextQuestion(kindOf(kind == QLatin1String("orb") ? QStringLiteral("yoka") : QStringLiteral("orb")));
        if (next.endsWith(QLatin1String("answered"))) {
            QVERIFY(room->themedCard());
            QVERIFY(room->answersRight(false));
        } else if (next.endsWith(QLatin1String("late answer"))) {
            teacherSends(leftDomain, QStringLiteral("submit"), answerOf(QStringLiteral("Ann"), 11));
        } else if (next.endsWith(QLatin1String("old card"))) {
            // The student answers the card of the question left, if she still can.
            settle();
            if (studentClicks(optionOf(leftCard, QStringLiteral("B"))))
                studentClicks(confirmOf(leftCard));
        }
    } else if (next.startsWith(QLatin1String("plain open"))) {
        const QPointer<OptionWidgetBigClass> leftCard = room->themedCard().data();
        if (!plain)
            room->applyScreen(kGroup, true);
        nextQuestion(kindOf(QStringLiteral("plain")));
        QVERIFY(room->m_pOptionWidget);
        if (next.endsWith(QLatin1String("old card"))) {
            settle();
            studentClicks(optionOf(leftCard, QStringLiteral("B")));
            QTRY_VERIFY_WITH_TIMEOUT(!playsItsAnswer(leftCard), TestWait);
        }
    } else if (next.startsWith(QLatin1String("teacher back"))) {
        room->member_offline(QStringLiteral("T900"));
        room->member_join(QStringLiteral("900"), QStringLiteral("Ms Lee"), QString::number(kTeacherId),
                          QStringLiteral("TEACHER"));
        if (next.endsWith(QLatin1String("orb start")))
            nextQuestion(kindOf(QStringLiteral("orb")));
    } else if (next == QLatin1String("Ann again")) {
        teacherSends(current.domain, QStringLiteral("submit"), answerOf(QStringLiteral("Ann"), 11));
    } else if (next == QLatin1String("layout switch")) {
        room->applyScreen(kVideo, true);
    } else if (next == QLatin1String("teacher mode 1")) {
        room->applyScreen(kGroup, true);
    } else if (next.endsWith(QLatin1String("class ends"))) {
        if (next.startsWith(QLatin1String("end")))
            teacherSends(current.domain, QStringLiteral("end"));
        // The teacher ends the class: the room leaves the message server at once. The student
        // acknowledges it below, once a result's time would be over, and the lobby closes the
        // window.
        m_class.classEndsOnServer();
        told(QStringLiteral(R"({"domain":"class"})"));
        classOver = true;
        classMessage = true;
    } else if (next.startsWith(QLatin1String("leave"))) {
        // The student's leave, confirmed; the lobby closes the window.
        room->sure_btn_clicked();
        room->close();
        classOver = true;
        if (next.endsWith(QLatin1String("enter again")))
            enter(room, kLarge);
    } else {
        QFAIL("unknown next");
    }
    settle();
    releaseHeldTime();

    QString state = QStringLiteral("-");
    if (runningBefore) {
        if (!result || !running())
            state = QStringLiteral("gone");
        else
            state = result->isVisible() ? QStringLiteral("shows") : QStringLiteral("runs hidden");
    }
    QCOMPARE(state, afterEvent);

    QVERIFY(room->resultsRunOut());
    if (classMessage) {
        // The class ends with the stars it had when the teacher ended it.
        room->teacher_end_class();
        QCOMPARE(classEnds.size(), 1);
        QCOMPARE(classEnds.first().at(1).toInt(), stars.size());
        room->close();
        QVERIFY(m_class.connectAgain());
    }
    if (questionOpen && !classOver)
        teacherSends(current.domain, QStringLiteral("end"));
    settle();
    QCOMPARE(m_class.sentSinceLastLook().stars, stars);
    QCOMPARE(room->statisticsList(), lastList);
    QTRY_COMPARE_WITH_TIMEOUT(room->statisticsPage(), page, TestWait);
    room->close();
}

void TestLargeAnswers::teacherTileTakesTheParentTeachersPicture_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("video layout") << kVideo;
    QTest::newRow("large-class layout") << kLarge;
    QTest::newRow("group layout") << kGroup;
}

// The teacher tile shows the first picture of the class's teacher or of the parent class's
// teacher, whichever layout the class is in.
void TestLargeAnswers::teacherTileTakesTheParentTeachersPicture()
{
    QFETCH(QString, screen);
    AnswersLarge *room = m_class.room();
    enter(room, screen);
    VideoWidget *tile = room->teacherVideo();
    QVERIFY(tile);
    const auto shown = [tile] {
        return !tile->findChild<QWidget *>(QStringLiteral("VideoWidget_Video"))->isHidden();
    };
    for (int teacher : {kParentTeacherId, kTeacherId}) {
        tile->setVideoVisible(false);
        room->first_remote_video_frame_drawn(teacher, 320, 240, 0);
        QVERIFY2(shown(), qPrintable(QString::number(teacher)));
    }
    room->close();
}

QTEST_MAIN(TestLargeAnswers)
#include "tst_large_answers.moc"
