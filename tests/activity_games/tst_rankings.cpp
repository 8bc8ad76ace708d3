// The star ranking list and the test statistic table: places, race ends, lines past the track,
// themes, the own-line mark, and the icons painted into the statistic's cells.

#include "activities/GeneralListWidget.h"
#include "activities/PrimerTableDelegate.h"
#include "activities/PrimerTableModel.h"
#include "activities/PrimerTestWidget.h"
#include "activities/TableModel.h"
#include "app/HttpInterFace.h"

#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

// Each row's rank is left at its default, so a place seen later comes from the list under test.
// The uids run from 100 in the given order, so the second row has uid 101, which ownLineAndClose
// relies on.
QList<RankingRow> rowsWithStars(const QList<int> &stars)
{
    QList<RankingRow> rows;
    for (int i = 0; i < stars.size(); ++i) {
        RankingRow row;
        row.name = QStringLiteral("student %1").arg(i);
        row.starCount = stars.at(i);
        row.uid = 100 + i;
        rows.append(row);
    }
    return rows;
}

// Looks a line up by its object name, numbered from 0 in the given order and not by place. The
// result is null when the list made no such line, and linesPastTheTrack uses that to show where
// the list stops.
QWidget *line(const GeneralListWidget &list, int i)
{
    return list.findChild<QWidget *>(QStringLiteral("GeneralListWidget_Line%1").arg(i));
}

// Searches direct children only, because the badge beside the token is itself a label with further
// labels inside it. The token is the first direct label and the badge the second; value(0) gives
// null instead of failing when there is none.
QLabel *tokenOf(QWidget *line)
{
    return line->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).value(0);
}

// The colour at the middle of a 24 x 24 icon drawn with its top-left corner at (x, y).
QColor iconColour(const QImage &image, int x, int y)
{
    return image.pixelColor(x + 12, y + 12);
}

// Paints the answers column (2) of a one-row model without a view. An image wider than the cell
// lets a test see paint that runs past the cell's right edge.
QImage paintCell(const QVariantList &answers, int cellWidth, int imageWidth)
{
    PrimerTableModel model;
    PrimerTableRow row;
    row.answers = answers;
    model.setRows({row});
    PrimerTableDelegate delegate;
    QImage image(imageWidth, 32, QImage::Format_ARGB32_Premultiplied);
    // Starting from transparent means alpha 0 later proves that the delegate left a pixel alone.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, cellWidth, 32);
    delegate.paint(&painter, option, model.index(0, 2));
    return image;
}

} // namespace

class TestRankings : public QObject
{
    Q_OBJECT

private slots:
    void placesAndRaceEnds_data();
    void placesAndRaceEnds();
    void linesPastTheTrack_data();
    void linesPastTheTrack();
    void themes_data();
    void themes();
    void ownLineAndClose();
    void statisticModel();
    void answerIcons();
    void answersClippedToTheCell();
    void flagIcons_data();
    void flagIcons();
    void statisticWidget();
};

void TestRankings::placesAndRaceEnds_data()
{
    // A line ends at 185 + 24 px per star, held between 185 and 617. So 5 stars end at 185 + 120 =
    // 305, 7 at 353 and 18 at 617, the end of the track.
    QTest::addColumn<QList<int>>("stars");
    QTest::addColumn<QList<int>>("ranks");
    QTest::addColumn<QList<int>>("ends");
    QTest::newRow("tie keeps seat order")
        << QList<int>{5, 3, 5} << QList<int>{1, 3, 2} << QList<int>{305, 257, 305};
    // The limits apply to the picture only: 18 and 40 stars both stop at 617, yet 40 takes first
    // place. Likewise 0 and -4 both stay at 185 but get places 3 and 4.
    QTest::newRow("past the track, none, negative")
        << QList<int>{18, 40, 0, -4} << QList<int>{2, 1, 3, 4} << QList<int>{617, 617, 185, 185};
    QTest::newRow("one line") << QList<int>{7} << QList<int>{1} << QList<int>{353};
    QTest::newRow("no lines") << QList<int>{} << QList<int>{} << QList<int>{};
}

void TestRankings::placesAndRaceEnds()
{
    QFETCH(QList<int>, stars);
    QFETCH(QList<int>, ranks);
    QFETCH(QList<int>, ends);
    const QList<RankingRow> given = rowsWithStars(stars);
    GeneralListWidget list(0, given, nullptr);
    // The rows come back in the order given with only their places filled in; they are not sorted
    // by place. That is why one index i serves the input, the shown rows and the lines.
    const QList<RankingRow> shown = list.rows();
    QCOMPARE(shown.size(), stars.size());
    for (int i = 0; i < stars.size(); ++i) {
        QCOMPARE(shown.at(i).rank, ranks.at(i));
        QCOMPARE(shown.at(i).name, given.at(i).name);
        QCOMPARE(given.at(i).rank, 0); // the caller's copy keeps its zeros
        QWidget *l = line(list, i);
        // No event loop runs between the constructor and this check, so the running race has not
        // moved a line off its start yet.
        QCOMPARE(l->pos(), QPoint(185, 59 + 32 * i));
        // The badge shows the count as given, not the limited one: -4 stars read "x-4" although
        // the line does not move back.
        QCOMPARE(l->findChildren<QLabel *>().last()->text(), QStringLiteral("x%1").arg(stars.at(i)));
    }
    auto *race = list.findChild<QParallelAnimationGroup *>();
    QCOMPARE(race->animationCount(), stars.size());
    QCOMPARE(race->state(), stars.isEmpty() ? QAbstractAnimation::Stopped : QAbstractAnimation::Running);
    // Jumps the whole group to its end at once, so the end positions can be checked without
    // waiting for the race.
    race->setCurrentTime(GeneralListWidget::RaceMs);
    for (int i = 0; i < stars.size(); ++i)
        QCOMPARE(line(list, i)->pos(), QPoint(ends.at(i), 59 + 32 * i));
}

void TestRankings::linesPastTheTrack_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("17") << 17;
    QTest::newRow("40") << 40;
}

void TestRankings::linesPastTheTrack()
{
    QFETCH(int, lines);
    QList<int> stars;
    // The stars fall from the number of lines down to 1, so the first 16 rows given are also the
    // best 16, and the last one kept has place 16.
    for (int i = 0; i < lines; ++i)
        stars << lines - i;
    // This has to come before the list is built, since the warning is logged during construction.
    // The test also fails if the warning never comes: 17 lines must report 1 left out, 40 must
    // report 24.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("%1 lines past 16 left out").arg(lines - 16)));
    GeneralListWidget list(0, rowsWithStars(stars), nullptr);
    QCOMPARE(list.rows().size(), 16);
    QCOMPARE(list.rows().last().rank, 16);
    QCOMPARE(list.findChild<QTableView *>()->model()->rowCount(), 16);
    QVERIFY(line(list, 15));
    QVERIFY(!line(list, 16));
    QCOMPARE(list.findChild<QParallelAnimationGroup *>()->animationCount(), 16);
}

void TestRankings::themes_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QSize>("tokenSize");
    QTest::addColumn<bool>("background");
    QTest::newRow("car") << 0 << QSize(57, 32) << true;
    QTest::newRow("football") << 1 << QSize(32, 32) << true;
    QTest::newRow("horse") << 2 << QSize(43, 32) << true;
    // The invalid size stands for "no token picture", and themes() branches on it.
    QTest::newRow("unknown") << 3 << QSize() << false;
}

void TestRankings::themes()
{
    QFETCH(int, theme);
    QFETCH(QSize, tokenSize);
    QFETCH(bool, background);
    GeneralListWidget list(theme, rowsWithStars({1, 2, 3, 4}), nullptr);
    QLabel *token = tokenOf(line(list, 3));
    QLabel *badge = line(list, 3)->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).value(1);
    if (tokenSize.isValid()) {
        QCOMPARE(token->size(), tokenSize);
        QVERIFY(!token->pixmap(Qt::ReturnByValue).isNull());
        // The badge starts 5 px right of the token, so its x depends on the theme: 62 for the car,
        // 37 for the football, 48 for the horse.
        QCOMPARE(badge->pos(), QPoint(tokenSize.width() + 5, 2));
    } else {
        QVERIFY(token->pixmap(Qt::ReturnByValue).isNull());
    }
    QCOMPARE(badge->findChildren<QLabel *>().last()->text(), QStringLiteral("x4"));
    if (theme == 0) {
        const QImage car4 = QPixmap(QStringLiteral(":/Image/rewardstatistics/tj_icon_car4.png"))
                                .scaled(tokenSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .toImage();
        // Images of different formats compare as unequal even when they look the same, hence the
        // conversion first.
        QCOMPARE(token->pixmap(Qt::ReturnByValue).toImage().convertToFormat(car4.format()), car4);
        QCOMPARE(badge->pos().x(), 62);
    }
    // The background fills the pop-up; without one the parent shows through.
    QImage shot(list.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    // DrawChildren alone leaves out the widget's own window background, which could otherwise make
    // the pixel opaque for every theme. The pixel read below, at y 20, lies above the first line
    // at y 59.
    list.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(shot.pixelColor(400, 20).alpha() == 255, background);
}

void TestRankings::ownLineAndClose()
{
    // 101 is the uid of the second row, so column 0 must be true in row 1 and nowhere else. The
    // own line differs by that mark only; its text stays white like the others.
    HttpInterFace::instance()->swid = 101;
    GeneralListWidget list(1, rowsWithStars({2, 9, 4}), nullptr);
    list.show();
    QAbstractItemModel *model = list.findChild<QTableView *>()->model();
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model->index(row, 0).data().toBool(), row == 1);
        for (int column = 0; column < 3; ++column)
            QCOMPARE(model->index(row, column).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    }
    // 132 is Qt::AlignCenter: 4 for the horizontal centre plus 128 for the vertical one.
    QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).toInt(), 132);
    QVERIFY(!model->setData(model->index(0, 2), QStringLiteral("renamed")));
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("student 0"));

    QSignalSpy back(&list, &GeneralListWidget::sigReturn);
    auto *close = list.findChild<QPushButton *>();
    QCOMPARE(close->geometry(), QRect(710, 5, 40, 40));
    close->click();
    QCOMPARE(back.count(), 1);
    // The button only emits the signal; the list stays on screen until its receiver acts.
    QVERIFY(list.isVisible());
}

void TestRankings::statisticModel()
{
    PrimerTableRow first;
    first.testMark = 1;
    first.name = QStringLiteral("Ann");
    first.userId = 5;
    first.answers = {1, 0};
    first.homeworkDone = true;
    // Left at its defaults to pin them down: mark 0, homework false, but the preview column true.
    PrimerTableRow blank;
    PrimerTableModel model;
    model.setRows({first, blank});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 5);
    const QStringList headers{QString(), QStringLiteral("name"), QStringLiteral("primer test"),
                              QStringLiteral("has dowork"), QStringLiteral("has look prepare")};
    for (int column = 0; column < 5; ++column)
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), headers.at(column));
    QCOMPARE(model.index(0, 0).data().toInt(), 1);
    QCOMPARE(model.index(1, 0).data().toInt(), 0);
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Ann"));
    QCOMPARE(model.index(0, 2).data().toList(), (QVariantList{1, 0}));
    QCOMPARE(model.index(0, 3).data().toBool(), true);
    QCOMPARE(model.index(1, 3).data().toBool(), false);
    QCOMPARE(model.index(1, 4).data().toBool(), true);
    QCOMPARE(model.index(1, 1).data(Qt::TextAlignmentRole).toInt(), 132);
    // The answers column gives no alignment; its content is a list that the delegate paints as
    // icons.
    QVERIFY(!model.index(1, 2).data(Qt::TextAlignmentRole).isValid());
    QVERIFY(!model.index(5, 0).data().isValid());
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("Bob")));
}

void TestRankings::answerIcons()
{
    // 1 counts as right whether it is an integer or a double, and 0 as wrong. Another number, a
    // null and an invalid value all get the "none" icon.
    const QVariantList answers{1, 1.0, 0, 2, QVariant::fromValue(nullptr), QVariant()};
    const QImage image = paintCell(answers, 400, 400);
    const QImage right(QStringLiteral(":/Image/primertestgeneral/tj_icon_truth.png"));
    const QImage wrong(QStringLiteral(":/Image/primertestgeneral/tj_icon_wrong.png"));
    const QImage none(QStringLiteral(":/Image/primertestgeneral/tj_icon_none.png"));
    const QList<QImage> expected{right, right, wrong, none, none, none};
    for (int i = 0; i < answers.size(); ++i) {
        // Icons start 5 px in and repeat every 57 px, 24 for the icon and 33 for the gap. The
        // sixth covers x 290 to 314, well inside the 400 px cell.
        const int x = 5 + 57 * i;
        QCOMPARE(iconColour(image, x, 4), expected.at(i).pixelColor(12, 12));
        // Nothing between two icons.
        QCOMPARE(image.pixelColor(x + 40, 16).alpha(), 0);
    }
    // Text that is not a number must not be read as 0, which would count as a wrong answer.
    QCOMPARE(PrimerTableDelegate::answerOf(QVariant(QStringLiteral("x"))), PrimerTableDelegate::Answer::None);
    // The orange right border.
    QCOMPARE(image.pixelColor(399, 16), QColor(255, 149, 11));
    // An empty answer list leaves only the border.
    const QImage empty = paintCell({}, 270, 270);
    // (17, 16) would be the middle of a first icon: 5 + 12 across and 4 + 12 down.
    QCOMPARE(empty.pixelColor(17, 16).alpha(), 0);
    QCOMPARE(empty.pixelColor(269, 16), QColor(255, 149, 11));
}

void TestRankings::answersClippedToTheCell()
{
    QVariantList answers;
    for (int i = 0; i < 8; ++i)
        answers << 1;
    // Unclipped, the eighth icon would reach x 428. The 600 px image leaves room for it to show up
    // if clipping were lost.
    const QImage image = paintCell(answers, 250, 600);
    // The fifth icon (x 233 to 257) is cut at the cell's edge; nothing lies past it.
    QVERIFY(image.pixelColor(240, 16).alpha() > 0);
    for (int x = 250; x < 600; ++x)
        QCOMPARE(image.pixelColor(x, 16).alpha(), 0);
}

void TestRankings::flagIcons_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("width");
    QTest::newRow("no homework") << 3 << false << ":/Image/primertestgeneral/ti_ic_workdis.png" << 23;
    QTest::newRow("homework") << 3 << true << ":/Image/primertestgeneral/ti_ic_worknor.png" << 23;
    QTest::newRow("previewed") << 4 << true << ":/Image/primertestgeneral/ti_ic_playnor.png" << 24;
    QTest::newRow("not previewed") << 4 << false << ":/Image/primertestgeneral/ti_ic_playdis.png" << 24;
}

void TestRankings::flagIcons()
{
    QFETCH(int, column);
    QFETCH(bool, flag);
    QFETCH(QString, picture);
    QFETCH(int, width);
    PrimerTableRow row;
    row.homeworkDone = flag;
    // Both flags get the same value, so the column alone decides which picture is painted.
    row.previewFlag = flag;
    PrimerTableModel model;
    model.setRows({row});
    PrimerTableDelegate delegate;
    QImage image(90, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        delegate.paint(&painter, option, model.index(0, column));
    }
    const QImage expected(picture);
    // A picture that failed to load has size 0 x 0 and stops the test here, before two empty
    // images could be compared.
    QCOMPARE(expected.size(), QSize(width, 24));
    // Whole-number division puts both widths at x 33: (90 - 23) / 2 and (90 - 24) / 2.
    const int x = (90 - width) / 2;
    QCOMPARE(image.copy(x, 4, width, 24), expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QCOMPARE(image.pixelColor(89, 0), QColor(255, 149, 11));
}

void TestRankings::statisticWidget()
{
    PrimerTableRow row;
    row.name = QStringLiteral("Ann");
    PrimerTestWidget panel({row}, {QStringLiteral("50%"), QStringLiteral("75%")}, nullptr);
    QCOMPARE(panel.size(), QSize(760, 568));
    QCOMPARE(panel.objectName(), QStringLiteral("PrimerTestWidget"));
    // QTableWidget is a QTableView too, so an unrestricted search could also match the summary
    // table looked up below.
    auto *table = panel.findChild<QTableView *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(table->geometry(), QRect(0, 39, 620, 530));
    QCOMPARE(table->model()->rowCount(), 1);
    // The widths add up to 618, 2 px less than the table. The paint tests above use the same 270
    // and 90 px cells.
    const int widths[] = {33, 135, 270, 90, 90};
    for (int column = 0; column < 5; ++column)
        QCOMPARE(table->columnWidth(column), widths[column]);
    auto *summary = panel.findChild<QTableWidget *>();
    QVERIFY(summary->isHidden());
    QCOMPARE(summary->rowCount(), 2);
    // The first summary column numbers the given percentages from 1, so row 1 reads "2" beside the
    // second text.
    QCOMPARE(summary->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(summary->item(1, 1)->text(), QStringLiteral("75%"));
    QCOMPARE(summary->item(1, 1)->foreground().color(), QColor(255, 0, 0));
    bool hiddenTotal = false;
    for (QLabel *label : panel.findChildren<QLabel *>())
        hiddenTotal |= label->text() == QStringLiteral("accuracy total") && label->isHidden();
    QVERIFY(hiddenTotal);

    panel.show();
    QSignalSpy closed(&panel, &PrimerTestWidget::sigCloseBtn);
    panel.findChild<QPushButton *>()->click();
    QCOMPARE(closed.count(), 1);
    QVERIFY(panel.isVisible());
}

// Supplies the main() with the application object that widgets and pixmaps need. The moc include
// after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRankings)
#include "tst_rankings.moc"
