/*
 * Replays short scripts of steps on a fresh OwnTotals and checks what each step returned, then the
 * total and position left at the end. A script mixes lists, a single live value, awards and
 * resets, so each row fixes how an award behaves before and after a position is known. A second
 * table checks how questionPoints picks the points for a question from a list of records.
 */
#include "rooms/large/OwnTotals.h"

#include <QtTest>

// Test columns and QFETCH go through the meta-type system, so the list type has to be declared.
Q_DECLARE_METATYPE(QVector<QuestionScore>)

namespace {

const uid_t kOwn = 7;

// No update becomes "-", so every step leaves one entry and the lists compare position by
// position.
QString sent(const std::optional<OwnTotals::Update> &update)
{
    return update ? QStringLiteral("%1 %2").arg(update->index).arg(update->value) : QStringLiteral("-");
}

} // namespace

// The large-class student's own totals: what goes out, at which position, and when.
class TestOwnTotals : public QObject
{
    Q_OBJECT

private slots:
    void updates_data();
    void updates();
    void questionPoints_data();
    void questionPoints();
};

void TestOwnTotals::updates_data()
{
    // Steps: "L<position>:<value>" a list shows the own entry, "S<value>" the single live object,
    // "+<amount>" an award, "R" a new class. Each step's update ("-" for none), then the total.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("position");

    QTest::newRow("two awards: two full totals")
        << "L1:5 +1 +2" << QStringList{"-", R"(1 {"7":6})", R"(1 {"7":8})"} << 8 << 1;
    // Awards 1 and 2 wait as 3; the list then says 5 at position 3, so 5 + 3 = 8 goes out once.
    QTest::newRow("an award before the position: held, then once at the listed position")
        << "+1 +2 L3:5 +1" << QStringList{"-", "-", R"(3 {"7":8})", R"(3 {"7":9})"} << 9 << 3;
    QTest::newRow("a list again: its value holds, nothing sent")
        << "L1:5 +1 L0:6" << QStringList{"-", R"(1 {"7":6})", "-"} << 6 << 0;
    QTest::newRow("the single object keeps the position")
        << "L2:5 S7 +1" << QStringList{"-", "-", R"(2 {"7":8})"} << 8 << 2;
    // The single value 4 does not clear the held 2: the list's 4 plus 2 gives 6.
    QTest::newRow("the single object before a list: still held")
        << "+2 S4 L1:4" << QStringList{"-", "-", R"(1 {"7":6})"} << 6 << 1;
    // A second class with the list in another order: nothing of the first goes into the old place.
    QTest::newRow("a second class") << "L4:9 +1 R +1 L0:2"
                                    << QStringList{"-", R"(4 {"7":10})", "-", "-", R"(0 {"7":3})"} << 3 << 0;
}

void TestOwnTotals::updates()
{
    QFETCH(QString, steps);
    // This local hides the helper of the same name, which is why the calls below write ::sent.
    QFETCH(QStringList, sent);
    QFETCH(int, total);
    QFETCH(int, position);

    OwnTotals totals;
    QStringList out;
    for (const QString &step : steps.split(QLatin1Char(' '))) {
        const QChar what = step.at(0);
        if (what == QLatin1Char('L')) {
            const QStringList parts = step.mid(1).split(QLatin1Char(':'));
            out << ::sent(totals.listed(OwnTotals::Stars, parts.at(0).toInt(), parts.at(1).toInt(), kOwn));
        } else if (what == QLatin1Char('S')) {
            totals.setTotal(OwnTotals::Stars, step.mid(1).toInt());
            out << QStringLiteral("-");
        } else if (what == QLatin1Char('+')) {
            out << ::sent(totals.add(OwnTotals::Stars, step.mid(1).toInt(), kOwn));
        } else {
            totals.reset();
            out << QStringLiteral("-");
        }
    }
    QCOMPARE(out, sent);
    QCOMPARE(totals.total(OwnTotals::Stars), total);
    QCOMPARE(totals.position(OwnTotals::Stars), position);
    // The kinds keep their own positions.
    QCOMPARE(totals.position(OwnTotals::Likes), -1);
    // Only Stars was fed, so the other kinds must still have no position, shown as -1, and a total
    // of 0.
    QCOMPARE(totals.total(OwnTotals::Scores), 0);
}

void TestOwnTotals::questionPoints_data()
{
    QTest::addColumn<QVector<QuestionScore>>("scores");
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("points"); // -1: none

    const QVector<QuestionScore> scores{{1, 10}, {2, 20}, {3, -1}};
    QTest::newRow("the question's record") << scores << 2 << 20;
    QTest::newRow("no record: the first record's") << scores << 9 << 10;
    QTest::newRow("a record of -1: the first record's") << scores << 3 << 10;
    QTest::newRow("an empty list: none") << QVector<QuestionScore>{} << 1 << -1;
    // Question 7 has no record, and the fallback looks at the first record only: {2, 5} is not
    // tried.
    QTest::newRow("a first record of -1: none") << QVector<QuestionScore>{{1, -1}, {2, 5}} << 7 << -1;
    QTest::newRow("a record of 0: none") << QVector<QuestionScore>{{1, 0}} << 1 << -1;
}

void TestOwnTotals::questionPoints()
{
    QFETCH(QVector<QuestionScore>, scores);
    QFETCH(int, question);
    QFETCH(int, points);

    const std::optional<int> got = OwnTotals::questionPoints(scores, question);
    QCOMPARE(got ? *got : -1, points);
}

// Runs on a core application without a GUI. The class is defined in this source file, so its moc
// output is included below.
QTEST_GUILESS_MAIN(TestOwnTotals)
#include "tst_own_totals.moc"
