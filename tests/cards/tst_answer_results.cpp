/*
 * Drives the plain and the themed answer-result pop-up through their public calls and measures the
 * widgets inside them. A test builds a page, calls showResult with right or wrong, an answer and a
 * data string, then finds the picture, labels and close button among the child widgets by pixmap,
 * text, type or geometry. The layout tests compare exact rectangles, while the closing tests
 * follow the data string from showResult to sigClose and watch the close timer start and stop. No
 * state passes between tests, because each one makes its own page.
 */
#include "CardProbe.h"

#include "activities/AnswerHintPage.h"
#include "activities/AnswerHintPageBigClass.h"
#include "activities/PopupBackdrop.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

struct Band
{
    QRect right;
    QRect hint1;
    QRect answer;
    QRect hint2;
};

// The picture label is the one label with a pixmap as large as the pop-up's picture.
QLabel *pictureOf(QWidget *page)
{
    // The search goes through the whole tree, so the parent check is what keeps out labels lying
    // on the picture. The themed page's end picture is one of those and can have a pixmap too.
    for (QLabel *label : page->findChildren<QLabel *>())
        if (!label->pixmap(Qt::ReturnByValue).isNull() && label->parentWidget() == page)
            return label;
    return nullptr;
}

// The labels on the picture: the right label, the two hints and the answer, told apart by text.
QLabel *labelWithText(QWidget *picture, const QString &text)
{
    // The text must match exactly and only direct children count. The result is null when no label
    // has the text, so check it first where the text is not certain to be there.
    for (QLabel *label : picture->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->text() == text)
            return label;
    return nullptr;
}

QPushButton *closeButton(QWidget *picture)
{
    return picture->findChild<QPushButton *>();
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data, which supplies its rows. Renaming one of a pair without the other leaves the test without
// its data.
class TestAnswerResults : public QObject
{
    Q_OBJECT

private slots:
    void plainGeometry_data();
    void plainGeometry();
    void themedModes_data();
    void themedModes();
    void themedModeSetLate();
    void closing_data();
    void closing();
    void showAgainRestarts();
    void deletedFromOwnSignal();
    void themedBackdrop();
};

void TestAnswerResults::plainGeometry_data()
{
    QTest::addColumn<int>("desktop");
    QTest::addColumn<bool>("bRight");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("band1"); // right label, or hint 1
    QTest::addColumn<QRect>("answer");
    QTest::addColumn<QRect>("hint2");
    QTest::addColumn<int>("hint2Align");

    const int leftAligned = int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("1366 right") << 1366 << true << QSize(316, 246) << QRect(0, 196, 316, 40) << QRect()
                                << QRect() << 0;
    // The half width is (316 - 20) / 2 = 148. Hint 1 fills 0 to 148, the answer takes the next 20
    // pixels, and hint 2 starts at 168 with a width of 148 - 20 = 128. The top is 246 - 50 = 196.
    QTest::newRow("1366 wrong") << 1366 << false << QSize(316, 246) << QRect(0, 196, 148, 40)
                                << QRect(148, 196, 20, 40) << QRect(168, 196, 128, 40) << leftAligned;
    // Together with the 1920 rows this pins the width at which the large picture takes over: 1919
    // must still give the small one.
    QTest::newRow("1919 wrong") << 1919 << false << QSize(316, 246) << QRect(0, 196, 148, 40)
                                << QRect(148, 196, 20, 40) << QRect(168, 196, 128, 40) << leftAligned;
    QTest::newRow("1920 right") << 1920 << true << QSize(456, 354) << QRect(0, 284, 456, 40) << QRect()
                                << QRect() << 0;
    // The half width is now (456 - 20) / 2 = 218, but the answer starts at (456 - 30) / 2 = 213.
    // It therefore overlaps hint 1 by 5 pixels and ends at 233, 5 pixels before hint 2. The top is
    // 354 - 70 = 284.
    QTest::newRow("1920 wrong") << 1920 << false << QSize(456, 354) << QRect(0, 284, 218, 40)
                                << QRect(213, 284, 20, 40) << QRect(238, 284, 198, 40)
                                << int(Qt::AlignCenter);
}

void TestAnswerResults::plainGeometry()
{
    QFETCH(int, desktop);
    QFETCH(bool, bRight);
    QFETCH(QSize, picture);
    QFETCH(QRect, band1);
    QFETCH(QRect, answer);
    QFETCH(QRect, hint2);
    QFETCH(int, hint2Align);

    AnswerHintPage page(nullptr, desktop);
    QCOMPARE(page.resultData(), QString());
    page.showResult(bRight, "C", "{}");
    QLabel *pic = pictureOf(&page);
    QVERIFY(pic);
    QCOMPARE(pic->size(), picture);
    QCOMPARE(closeButton(pic)->geometry(), QRect(picture.width() - 40, 0, 40, 40));
    // The page is never shown here, so isVisible would be false for everything in it. isVisibleTo
    // asks whether the widget would appear if the page did.
    QVERIFY(closeButton(pic)->isVisibleTo(&page));

    QLabel *right = labelWithText(pic, "da dui la!");
    QLabel *h1 = labelWithText(pic, "HintLabel1");
    QLabel *ans = labelWithText(pic, "C");
    QLabel *h2 = labelWithText(pic, "HintLabel2");
    if (bRight) {
        QCOMPARE(right->geometry(), band1);
        QVERIFY(right->isVisibleTo(pic));
        QVERIFY(!h1->isVisibleTo(pic));
        QVERIFY(!h2->isVisibleTo(pic));
    } else {
        QVERIFY(!right->isVisibleTo(pic));
        QCOMPARE(h1->geometry(), band1);
        // Alignments are compared as int because the expected value travels through an int data
        // column.
        QCOMPARE(int(h1->alignment()), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(ans);
        QCOMPARE(ans->geometry(), answer);
        QCOMPARE(h2->geometry(), hint2);
        QCOMPARE(int(h2->alignment()), hint2Align);
        QVERIFY(h1->isVisibleTo(pic) && ans->isVisibleTo(pic) && h2->isVisibleTo(pic));
    }
}

void TestAnswerResults::themedModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("bRight");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("end"); // the end picture shown, "-" for none, "" for an empty one

    QTest::newRow("egg right") << 0 << true << QSize(314, 245) << ":/Image/BigClass/zd_right_end.png";
    QTest::newRow("egg wrong") << 0 << false << QSize(314, 245) << ":/Image/BigClass/zd_wrong_end.png";
    QTest::newRow("treasure right") << 1 << true << QSize(314, 245)
                                    << ":/Image/BigClass/img_wabao_right_end.png";
    QTest::newRow("treasure wrong") << 1 << false << QSize(314, 245)
                                    << ":/Image/BigClass/img_wabao_wrong_end.png";
    QTest::newRow("plain right") << 2 << true << QSize(456, 354) << "-";
    QTest::newRow("plain wrong") << 2 << false << QSize(456, 354) << "-";
    // A mode outside 0 to 2 keeps the themed picture size and still shows the end label, only
    // without a pixmap.
    QTest::newRow("unknown mode") << 3 << false << QSize(314, 245) << "";
}

void TestAnswerResults::themedModes()
{
    QFETCH(int, mode);
    QFETCH(bool, bRight);
    QFETCH(QSize, picture);
    QFETCH(QString, end);

    // The width stays at 1366 in every row, so the 456 x 354 picture of mode 2 comes from the mode
    // and not from a wide desktop.
    AnswerHintPageBigClass page(1366, 738);
    page.setAnswerMode(mode);
    page.showResult(bRight, "B", "{\"a\":1}");
    QLabel *pic = pictureOf(&page);
    QVERIFY(pic);
    QCOMPARE(pic->size(), picture);
    QCOMPARE(closeButton(pic)->geometry(), QRect(picture.width() - 40, 0, 40, 40));

    // The end picture is looked up by its fixed place, since it has no pixmap to search for in the
    // unknown mode.
    QLabel *endPicture = nullptr;
    for (QLabel *label : pic->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->geometry() == QRect(90, 50, 133, 133))
            endPicture = label;
    QVERIFY(endPicture);
    if (end == "-") {
        QVERIFY(!endPicture->isVisibleTo(&page));
    } else {
        QVERIFY(endPicture->isVisibleTo(&page));
        const bool hasPixmap = !endPicture->pixmap(Qt::ReturnByValue).isNull();
        // This also catches a picture that fails to load: the path is not empty, yet the label's
        // pixmap would be null.
        QCOMPARE(hasPixmap, !end.isEmpty());
        if (hasPixmap)
            QCOMPARE(endPicture->pixmap(Qt::ReturnByValue).toImage(), QPixmap(end).toImage());
    }

    const int y = picture.height() - 70;
    if (bRight) {
        QCOMPARE(labelWithText(pic, "da dui la!")->geometry(), QRect(0, y, picture.width(), 40));
    } else {
        // For the 314 wide picture, half is 147, the answer starts at 142 and hint 2 covers 167 to
        // 294. For 456 the numbers are those of the plain page's large layout.
        const int half = (picture.width() - 20) / 2;
        QCOMPARE(labelWithText(pic, "HintLabel1")->geometry(), QRect(0, y, half, 40));
        QCOMPARE(labelWithText(pic, "B")->geometry(), QRect((picture.width() - 30) / 2, y, 20, 40));
        QCOMPARE(labelWithText(pic, "HintLabel2")->geometry(), QRect(half + 20, y, half - 20, 40));
        QCOMPARE(int(labelWithText(pic, "HintLabel2")->alignment()), int(Qt::AlignCenter));
    }
}

// The mode may change after the result is already up, and the end picture must then disappear
// without another showResult.
void TestAnswerResults::themedModeSetLate()
{
    AnswerHintPageBigClass page(1366, 738);
    page.showResult(true, "A", "x");
    page.setAnswerMode(2);
    for (QLabel *label : page.findChildren<QLabel *>())
        if (label->geometry() == QRect(90, 50, 133, 133))
            QVERIFY(!label->isVisibleTo(&page));
}

void TestAnswerResults::closing_data()
{
    QTest::addColumn<bool>("themed");
    QTest::addColumn<int>("interval");
    QTest::newRow("plain") << false << 3000;
    QTest::newRow("themed") << true << 2000;
}

void TestAnswerResults::closing()
{
    QFETCH(bool, themed);
    QFETCH(int, interval);
    std::unique_ptr<QWidget> page;
    if (themed)
        page.reset(new AnswerHintPageBigClass(1366, 738));
    else
        page.reset(new AnswerHintPage(nullptr, 1366));
    // QWidget has no showResult, so the cast picks the concrete page. The themed flag must be the
    // same one that chose the type above.
    auto show = [&](const QString &data) {
        if (themed)
            static_cast<AnswerHintPageBigClass *>(page.get())->showResult(false, "A", data);
        else
            static_cast<AnswerHintPage *>(page.get())->showResult(false, "A", data);
    };
    QTimer *closeTimer = page->findChild<QTimer *>();
    // The spy uses the string form of the signal because the pointer's static type is QWidget,
    // which does not declare sigClose. The name is resolved at run time for both pages.
    QSignalSpy closed(page.get(), SIGNAL(sigClose(QString)));
    QVERIFY(!closeTimer->isActive());

    // The timer closes once.
    show("first");
    QVERIFY(closeTimer->isActive());
    QCOMPARE(closeTimer->interval(), interval);
    // Calling the slot by name stands in for waiting 2 or 3 seconds. The page lives in this
    // thread, so the call runs at once and the signal is already counted on the next line.
    QVERIFY(QMetaObject::invokeMethod(page.get(), "close_time_out"));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed[0][0].toString(), QStringLiteral("first"));
    QVERIFY(!closeTimer->isActive());

    // The button closes once and the timer does not follow.
    show("second");
    closeButton(pictureOf(page.get()))->click();
    QCOMPARE(closed.count(), 2);
    QCOMPARE(closed[1][0].toString(), QStringLiteral("second"));
    QVERIFY(!closeTimer->isActive());
}

// A second showResult must work on a page whose timer was stopped by hand: it starts the timer
// again, replaces the data and swaps the right label for the answer.
void TestAnswerResults::showAgainRestarts()
{
    AnswerHintPage page(nullptr, 1366);
    page.showResult(true, "A", "one");
    QTimer *closeTimer = page.findChild<QTimer *>();
    page.stopCloseTimer();
    QVERIFY(!closeTimer->isActive());
    page.showResult(false, "D", "two");
    QVERIFY(closeTimer->isActive());
    QCOMPARE(page.resultData(), QStringLiteral("two"));
    QLabel *pic = pictureOf(&page);
    QVERIFY(!labelWithText(pic, "da dui la!")->isVisibleTo(pic));
    QVERIFY(labelWithText(pic, "D")->isVisibleTo(pic));
}

// A receiver may delete the page while sigClose is still being emitted. The connection is direct,
// so the page is gone when emit returns and its code must not touch members after that. The plain
// page is closed by its button and the themed one by its timer slot.
void TestAnswerResults::deletedFromOwnSignal()
{
    auto *plain = new AnswerHintPage(nullptr, 1366);
    QPointer<QWidget> plainGuard(plain);
    connect(plain, &AnswerHintPage::sigClose, this, [plain] { delete plain; });
    plain->showResult(true, "A", "x");
    closeButton(pictureOf(plain))->click();
    QVERIFY(plainGuard.isNull());

    auto *themed = new AnswerHintPageBigClass(800, 600);
    QPointer<QWidget> themedGuard(themed);
    connect(themed, &AnswerHintPageBigClass::sigClose, this, [themed] { delete themed; });
    themed->showResult(true, "A", "x");
    themed->close_time_out();
    QVERIFY(themedGuard.isNull());
}

void TestAnswerResults::themedBackdrop()
{
    AnswerHintPageBigClass page(1366, 738);
    page.setAnswerMode(0);
    page.showResult(true, "A", "x");
    page.show();
    QCoreApplication::processEvents();
    const QImage image = CardProbe::renderOnWhite(&page);
    const int dimmed = CardProbe::shadeOnWhite(PopupBackdrop::color().alpha());
    // The points are the first pixel, the last pixel of a 1366 x 738 page and one near the left
    // edge. The backdrop is black, so red alone gives the shade, and 1 is allowed for rounding.
    for (const QPoint &p : {QPoint(0, 0), QPoint(1365, 737), QPoint(10, 400)})
        QVERIFY(qAbs(qRed(image.pixel(p)) - dimmed) <= 1);
}

QTEST_MAIN(TestAnswerResults)
#include "tst_answer_results.moc"
