// The large-class video page: its capsules and counters, the head-picture column, the three award
// steps the room plays one after the other, and the texts and picture paths under the Chinese
// translation.

#include "FinishRunning.h"
#include "tests/TestWait.h"

#include "media/AnimationLabel.h"
#include "media/ImageVideo.h"
#include "media/VideoWidget.h"
#include "media/VideoWidgetLarge.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeLine>
#include <QTranslator>

#include <malloc.h>

namespace {

// Searches the whole subtree by object name and returns null when no label has it. Some checks use
// that null as proof that a label does not exist yet, so a misspelt name there would pass
// unnoticed, while elsewhere it would be dereferenced.
QLabel *part(QWidget *tile, const char *name)
{
    return tile->findChild<QLabel *>(QString::fromLatin1(name));
}

// QImage's equality also compares the pixel format, so both sides are brought to ARGB32 before
// they are compared.
QImage imageOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The picture a style sheet's border image names; empty when there is none.
QString borderImage(const QString &styleSheet)
{
    // The capture stops at the first closing bracket and only the first border image counts. For
    // "border-image: url(:/a.png)" it yields ":/a.png", which QPixmap can load directly.
    const auto match =
        QRegularExpression(QStringLiteral("border-image: *url\\(([^)]*)\\)")).match(styleSheet);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Holds the running animation of target at ms into it, as if that much of it had passed.
bool holdAnimationAt(QWidget *tile, QObject *target, int ms)
{
    // Only animations below the tile that are running and drive the target qualify; false means
    // there was none. The pause comes first so that the clock cannot move on from ms, while
    // setCurrentTime still writes the value for that moment into the target. A held animation does
    // not end unless something else stops or resumes it.
    for (QPropertyAnimation *animation : tile->findChildren<QPropertyAnimation *>()) {
        if (animation->targetObject() == target && animation->state() == QAbstractAnimation::Running) {
            animation->pause();
            animation->setCurrentTime(ms);
            return true;
        }
    }
    return false;
}

// Counts QObjects of every kind, not just widgets, so a leftover animation or timer raises the
// number too.
int descendants(QWidget *tile)
{
    return tile->findChildren<QObject *>().size();
}

} // namespace

// Each test builds its own tile, so no burst, flight or pulse carries over. Qt Test runs the slots
// in the order declared here. Timed steps are either waited for through their signals, with
// TestWait as the limit, or brought to their end with finishRunning. The texts are the
// untranslated ones, such as "0feng", until the last test installs a translator.
class TestVideoWidgetLarge : public QObject
{
    Q_OBJECT

private slots:
    void newTile();
    void counters();
    void iconList_data();
    void iconList();
    void foldButton();
    void burstPictures_data();
    void burstPictures();
    void burstRunsOut();
    void stepsSignalOnceEach();
    void secondBurstKeepsItsEnd();
    void flightWhileOneFlies();
    void pulseDuringAPulse();
    void chainsLeaveNothingBehind();
    void chineseTextsAndPaths();
};

void TestVideoWidgetLarge::newTile()
{
    VideoWidgetLarge tile(1366, 738);
    tile.setGeometry(0, 0, 1366, 738);
    tile.show();
    QCOMPARE(part(&tile, "VideoWidgetLarge_TeacherName")->text(), QStringLiteral("老师名字"));
    QCOMPARE(part(&tile, "VideoWidgetLarge_StudentName")->text(), QStringLiteral("学生名字"));
    QCOMPARE(part(&tile, "VideoWidgetLarge_LikeCount")->text(), QStringLiteral("x0"));
    // The first text has two zeros, unlike what the setter writes: setStarCount(7) gives "x7", not
    // "x07".
    QCOMPARE(part(&tile, "VideoWidgetLarge_StarCount")->text(), QStringLiteral("x00"));
    QCOMPARE(part(&tile, "VideoWidgetLarge_Score")->text(), QStringLiteral("0feng"));
    // The count stays empty until a list has been set; an empty list then makes it "0", as the
    // "nobody" row of iconList checks.
    QCOMPARE(part(&tile, "VideoWidgetLarge_PeopleCount")->text(), QString());
    QCOMPARE(tile.findChild<QListWidget *>()->count(), 0);
    // The comparison is pixel for pixel, so the scaling mode matters: the head picture uses
    // scaled()'s default fast mode, while the icons in the list are compared with a smooth one.
    QCOMPARE(imageOf(part(&tile, "VideoWidgetLarge_HeadPicture")->pixmap(Qt::ReturnByValue)),
             imageOf(QPixmap(":/Image/sixteen/1.png").scaled(30, 30)));
    QLabel *placeholder = part(&tile, "VideoWidgetLarge_InsetPlaceholder");
    QVERIFY(placeholder->isVisible());
    QCOMPARE(imageOf(placeholder->pixmap(Qt::ReturnByValue)),
             imageOf(QPixmap(":/Image/chatroom/student_video_icon_3.png")));

    // Where the room's layout puts them on a 1366 x 738 page.
    QCOMPARE(tile.findChild<AnimationLabel *>()->geometry(), QRect(550, 236, 266, 266));
    QVERIFY(tile.findChild<AnimationLabel *>()->isHidden());
    // The inset ends 20 pixels from the right edge, 1183 + 163 = 1346, and shares its rectangle
    // with the placeholder, so either one can take the other's place.
    QCOMPARE(tile.imageVideo()->geometry(), QRect(1183, 51, 163, 122));
    QCOMPARE(placeholder->geometry(), QRect(1183, 51, 163, 122));
    // The frame starts below a 32-pixel strip and reaches the bottom, 32 + 706 = 738. The black
    // pixel checked further down, at y = 10, lies in that strip.
    QCOMPARE(tile.videoFrame()->geometry(), QRect(0, 32, 1366, 706));
    QCOMPARE(tile.videoFrame()->displayMode(), 3);
    QCOMPARE(tile.imageVideo()->displayMode(), 1);
    QVERIFY(tile.imageVideo()->isHidden());

    // Black where no child covers the page.
    const QImage page = tile.grab().toImage();
    QCOMPARE(page.pixelColor(700, 10), QColor(0, 0, 0));

    // The switch swaps the inset video and its placeholder in both directions; the large frame
    // stays visible with the inset.
    tile.setVideoVisible(true);
    QVERIFY(tile.imageVideo()->isVisible());
    QVERIFY(placeholder->isHidden());
    QVERIFY(tile.videoFrame()->isVisible());
    tile.setVideoVisible(false);
    QVERIFY(tile.imageVideo()->isHidden());
    QVERIFY(placeholder->isVisible());
}

void TestVideoWidgetLarge::counters()
{
    VideoWidgetLarge tile(1366, 738);
    tile.setStarCount(7);
    tile.setLikeCount(7);
    tile.setScore(7);
    QCOMPARE(part(&tile, "VideoWidgetLarge_StarCount")->text(), QStringLiteral("x7"));
    QCOMPARE(part(&tile, "VideoWidgetLarge_LikeCount")->text(), QStringLiteral("x7"));
    // "feng" is the source text of the unit; under the Chinese translation the same setter gives
    // "12分" for 12.
    QCOMPARE(part(&tile, "VideoWidgetLarge_Score")->text(), QStringLiteral("7feng"));
    tile.setCaption(QStringLiteral("A rather long student name"));
    QCOMPARE(part(&tile, "VideoWidgetLarge_StudentName")->text(),
             QStringLiteral("A rather long student name"));

    QLabel *teacher = part(&tile, "VideoWidgetLarge_TeacherName");
    tile.setName(QStringLiteral("Li"));
    QCOMPARE(teacher->text(), QStringLiteral("Li"));
    const QString longName = QStringLiteral("Professor Konstantinos Papadopoulos");
    tile.setName(longName);
    // A teacher's name too long for its label is cut and ends in the ellipsis character U+2026,
    // and the cut text must fit the label's width. The student's name above is kept whole.
    QVERIFY(teacher->text().endsWith(QChar(0x2026)));
    QVERIFY(teacher->fontMetrics().horizontalAdvance(teacher->text()) <= teacher->width());
    QCOMPARE(teacher->toolTip(), QString());

    tile.setRankIcon(24);
    QCOMPARE(imageOf(part(&tile, "VideoWidgetLarge_HeadPicture")->pixmap(Qt::ReturnByValue)),
             imageOf(QPixmap(":/Image/sixteen/24.png").scaled(30, 30)));
}

void TestVideoWidgetLarge::iconList_data()
{
    QTest::addColumn<QList<int>>("pictures");
    QTest::newRow("nobody") << QList<int>{};
    QTest::newRow("three in seat order") << QList<int>{7, 2, 19};
}

void TestVideoWidgetLarge::iconList()
{
    QFETCH(QList<int>, pictures);
    VideoWidgetLarge tile(1366, 738);
    // Five icons go in first so that the second call has something to replace. A list that only
    // appended would hold eight items instead of three, or five instead of none.
    tile.setIconList({1, 2, 3, 4, 5});
    tile.setIconList(pictures);
    QCOMPARE(part(&tile, "VideoWidgetLarge_PeopleCount")->text(), QString::number(pictures.size()));
    auto *list = tile.findChild<QListWidget *>();
    QCOMPARE(list->count(), pictures.size());
    // The numbers 7, 2, 19 are in no sorted order, so this also fails if the list sorts its icons.
    for (int i = 0; i < pictures.size(); ++i) {
        QCOMPARE(list->item(i)->sizeHint(), QSize(35, 30));
        const QImage expected = imageOf(QPixmap(QStringLiteral(":/Image/sixteen/%1.png").arg(pictures[i]))
                                            .scaled(30, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        QCOMPARE(imageOf(list->item(i)->icon().pixmap(30, 30)), expected);
    }
}

// The tile has to be shown first, because isVisible() is false for a child of a hidden window
// whatever the button did.
void TestVideoWidgetLarge::foldButton()
{
    VideoWidgetLarge tile(1366, 738);
    tile.show();
    auto *list = tile.findChild<QListWidget *>();
    auto *fold = tile.findChild<QPushButton *>("VideoWidgetLarge_Fold");
    QVERIFY(list->isVisible());
    QTest::mouseClick(fold, Qt::LeftButton);
    QVERIFY(list->isHidden());
    QTest::mouseClick(fold, Qt::LeftButton);
    QVERIFY(list->isVisible());
}

// Style 0 takes its pictures by kind, with five-digit frame numbers; style 1 uses the boom
// pictures with two digits and ignores the kind, which is why kind 9 has a picture there and none
// under style 0.
void TestVideoWidgetLarge::burstPictures_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("picture"); // of frame 3; empty: the style is left as it was

    QTest::newRow("thumbs-up") << 0 << 0 << ":/Image/BigClass/awardFrame/thumbsup/thumbsup_00003.png";
    QTest::newRow("ice cream") << 0 << 1 << ":/Image/BigClass/awardFrame/icecream/icecream_00003.png";
    QTest::newRow("candy") << 0 << 2 << ":/Image/BigClass/awardFrame/candy/candy_00003.png";
    QTest::newRow("cake") << 0 << 3 << ":/Image/BigClass/awardFrame/cake/cake_00003.png";
    QTest::newRow("gift") << 0 << 4 << ":/Image/BigClass/awardFrame/gift/gift_00003.png";
    QTest::newRow("star") << 0 << 5 << ":/Image/BigClass/awardFrame/star/star_00003.png";
    QTest::newRow("no such kind") << 0 << 9 << "";
    QTest::newRow("burst style") << 1 << 9 << ":/Image/BigClass/boom_03.png";
}

void TestVideoWidgetLarge::burstPictures()
{
    QFETCH(int, style);
    QFETCH(int, kind);
    QFETCH(QString, picture);
    VideoWidgetLarge tile(1366, 738);
    auto *burst = tile.findChild<AnimationLabel *>();
    const QString before = burst->styleSheet();
    tile.setBurstStyle(style);
    tile.playBurst(kind);
    // The tile is not shown in this test, so isVisible() would be false; isVisibleTo asks whether
    // the label would appear if the tile did.
    QVERIFY(burst->isVisibleTo(&tile));
    // slotPic puts the frame up at once. No event loop runs between these calls, so a timer cannot
    // change the frame before it is compared.
    tile.slotPic(3);
    if (picture.isEmpty()) {
        QCOMPARE(burst->styleSheet(), before);
    } else {
        QCOMPARE(borderImage(burst->styleSheet()), picture);
        QVERIFY(!QPixmap(picture).isNull());
        // The label draws its picture (all nine frames exist).
        tile.resize(1366, 738);
        const QImage drawn = burst->grab().toImage();
        // The point is the middle of the 266-pixel label, so a fully transparent result means the
        // picture was not drawn.
        QVERIFY(drawn.pixelColor(133, 133).alpha() > 0);
        for (int frame = 1; frame <= 9; ++frame) {
            tile.slotPic(frame);
            QVERIFY2(!QPixmap(borderImage(burst->styleSheet())).isNull(), qPrintable(burst->styleSheet()));
        }
    }
    // A style change during the burst applies from the next frame (a kind without award
    // pictures keeps the last one).
    const QString shown = burst->styleSheet();
    // The style is flipped without another playBurst. In the "burst style" row the loop has left
    // boom_09 showing; kind 9 has no picture under style 0, so slotPic(4) must leave that sheet
    // alone. The other rows go over to boom_04, even the one with an unknown kind.
    tile.setBurstStyle(style == 1 ? 0 : 1);
    tile.slotPic(4);
    if (style == 1)
        QCOMPARE(burst->styleSheet(), shown);
    else
        QCOMPARE(borderImage(burst->styleSheet()), QStringLiteral(":/Image/BigClass/boom_04.png"));
}

// Lets a burst run in real time. At its end the label is hidden, its style sheet reads as it did
// before the start, and the signal has come once.
void TestVideoWidgetLarge::burstRunsOut()
{
    VideoWidgetLarge tile(1366, 738);
    auto *burst = tile.findChild<AnimationLabel *>();
    const QString before = burst->styleSheet();
    QSignalSpy finished(&tile, &VideoWidgetLarge::sigAniFinished);
    tile.playBurst(9);
    QVERIFY(burst->isVisibleTo(&tile));
    QVERIFY(finished.wait(TestWait));
    QVERIFY(burst->isHidden());
    QCOMPARE(burst->styleSheet(), before);
    QCOMPARE(finished.count(), 1);
}

void TestVideoWidgetLarge::stepsSignalOnceEach()
{
    // Each step the room starts ends once with its own signal; the tile starts no step by itself.
    VideoWidgetLarge tile(1366, 738);
    tile.show();
    QSignalSpy burst(&tile, &VideoWidgetLarge::sigAniFinished);
    QSignalSpy flight(&tile, &VideoWidgetLarge::sigAniReduceFinished);
    QSignalSpy pulse(&tile, &VideoWidgetLarge::sigAniShakeFinished);
    QLabel *star = part(&tile, "VideoWidgetLarge_StarIcon");
    // Read before any step has run, so that it is the true resting place to compare with after the
    // pulse.
    const QRect rest = star->geometry();

    tile.setBurstStyle(0);
    tile.playBurst(5);
    QVERIFY(burst.wait(TestWait));
    // The wait gives a wrongly chained next step time to show itself. The reward label is created
    // by playAwardFrame, so finding none afterwards proves that no flight began.
    QTest::qWait(200);
    QCOMPARE(flight.count(), 0);
    QVERIFY(!part(&tile, "VideoWidgetLarge_AwardFrame"));

    tile.playAwardFrame();
    QVERIFY(flight.wait(TestWait));
    QTest::qWait(200);
    QCOMPARE(pulse.count(), 0);
    QLabel *reward = part(&tile, "VideoWidgetLarge_AwardFrame");
    QVERIFY(reward->isHidden());
    // The flight shrinks the reward from the burst's 266-pixel square to 20 x 20 at its goal, and
    // leaves it there, hidden.
    QCOMPARE(reward->geometry(), QRect(330, 60, 20, 20));
    // playAwardFrame takes no kind; it uses the one from the last playBurst, here 5, the star.
    QCOMPARE(borderImage(reward->styleSheet()),
             QStringLiteral(":/Image/BigClass/awardFrame/star/star_00002.png"));

    tile.playShake();
    QVERIFY(pulse.wait(TestWait));
    QTest::qWait(200);
    QCOMPARE(burst.count(), 1);
    QCOMPARE(flight.count(), 1);
    QCOMPARE(pulse.count(), 1);
    QCOMPARE(star->geometry(), rest);
}

void TestVideoWidgetLarge::secondBurstKeepsItsEnd()
{
    // Starting the burst while it runs does not start it over: it ends 2,000 ms after the first
    // start, once, with the second kind's pictures from then on.
    VideoWidgetLarge tile(1366, 738);
    QSignalSpy finished(&tile, &VideoWidgetLarge::sigAniFinished);
    auto *line = tile.findChild<QTimeLine *>();
    tile.setBurstStyle(0);
    tile.playBurst(1);
    // Runs the event loop until the time line has left 0. With elapsed at 0, a burst that started
    // over could not be told from one that went on.
    QTRY_VERIFY_WITH_TIMEOUT(line->currentTime() > 0, TestWait);
    const int elapsed = line->currentTime();
    tile.playBurst(2);
    QCOMPARE(tile.awardKind(), 2);
    QVERIFY2(line->currentTime() >= elapsed, qPrintable(QString::number(line->currentTime())));
    tile.slotPic(3);
    QCOMPARE(borderImage(tile.findChild<AnimationLabel *>()->styleSheet()),
             QStringLiteral(":/Image/BigClass/awardFrame/candy/candy_00003.png"));
    QVERIFY(finished.wait(TestWait));
    // Leaves time for a second end signal, which a restarted or doubled burst would send.
    QTest::qWait(300);
    QCOMPARE(finished.count(), 1);
}

void TestVideoWidgetLarge::flightWhileOneFlies()
{
    VideoWidgetLarge tile(1366, 738);
    tile.setGeometry(0, 0, 1366, 738);
    QSignalSpy flight(&tile, &VideoWidgetLarge::sigAniReduceFinished);
    tile.playBurst(1);
    tile.playAwardFrame();
    // The first flight is held under way, so it cannot end by itself and the single signal counted
    // below has to come from the second.
    QVERIFY(holdAnimationAt(&tile, part(&tile, "VideoWidgetLarge_AwardFrame"), 300));
    tile.playBurst(6); // a kind with no reward picture
    tile.playAwardFrame();
    const auto labels = tile.findChildren<QLabel *>("VideoWidgetLarge_AwardFrame");
    QCOMPARE(labels.size(), 1);
    // Kind 1 had given the label its ice cream picture; an empty sheet shows that the old picture
    // is removed when the new kind has none. The rectangle below shows that the label is back at
    // the full-size start.
    QCOMPARE(labels[0]->styleSheet(), QString());
    QCOMPARE(labels[0]->geometry(), QRect(550, 236, 266, 266));
    QVERIFY(flight.wait(TestWait));
    QTest::qWait(300);
    QCOMPARE(flight.count(), 1);
    QVERIFY(labels[0]->isHidden());
}

void TestVideoWidgetLarge::pulseDuringAPulse()
{
    VideoWidgetLarge tile(1366, 738);
    QLabel *star = part(&tile, "VideoWidgetLarge_StarIcon");
    const QRect rest = star->geometry();
    QSignalSpy pulse(&tile, &VideoWidgetLarge::sigAniShakeFinished);
    tile.playShake();
    // At 400 ms the star is larger than at rest. A second pulse that took the current rectangle as
    // its base would then leave the star enlarged for good.
    QVERIFY(holdAnimationAt(&tile, star, 400));
    QVERIFY(star->geometry().width() > rest.width());
    // Again while enlarged: the new pulse starts from the rest rectangle and returns to it.
    tile.playShake();
    // Checked before any event is handled, so playShake itself must put the star back at once.
    QCOMPARE(star->geometry(), rest);
    QTest::qWait(500);
    QVERIFY(star->geometry().width() <= rest.width() + 6);
    // Only the new pulse ends, once.
    QTRY_COMPARE_WITH_TIMEOUT(pulse.count(), 1, TestWait);
    QTest::qWait(1000);
    QCOMPARE(pulse.count(), 1);
    QCOMPARE(star->geometry(), rest);
}

void TestVideoWidgetLarge::chainsLeaveNothingBehind()
{
    VideoWidgetLarge tile(1366, 738);
    tile.setGeometry(0, 0, 1366, 738);
    QSignalSpy pulse(&tile, &VideoWidgetLarge::sigAniShakeFinished);
    // One full award, each step brought to its end before the next begins. The remainders vary
    // style and kind independently: chain 9 plays style 1 with kind 2, chain 6 plays style 0 with
    // kind 6, which has no reward picture.
    const auto chain = [&tile](int kind) {
        tile.setBurstStyle(kind % 2);
        tile.playBurst(kind % 7);
        finishRunning(&tile);
        tile.playAwardFrame();
        finishRunning(&tile);
        tile.playShake();
        finishRunning(&tile);
    };
    // A warm-up: since 2 and 7 share no factor, the first 14 chains already meet every pair of
    // style and kind. Objects and cached pictures made on first use therefore exist before the
    // baseline is taken.
    for (int i = 0; i < 20; ++i)
        chain(i);
    const int children = descendants(&tile);
    const size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 1000; ++i)
        chain(i);
    // 20 warm-up chains and 1000 measured ones, each ending its pulse once.
    QCOMPARE(pulse.count(), 1020);
    QCOMPARE(descendants(&tile), children);
    QCOMPARE(tile.findChildren<QPropertyAnimation *>().size(), 0);
    // Both figures are made signed before subtracting, because a heap that shrank would otherwise
    // wrap round to a huge number.
    const qint64 grown = qint64(mallinfo2().uordblks) - qint64(heap);
    // The allowance is 262,144 bytes over 1000 chains, about 262 bytes each, so a leak of even one
    // small object per chain is likely to exceed it.
    QVERIFY2(grown < 256 * 1024, qPrintable(QStringLiteral("heap grew by %1 bytes").arg(grown)));
}

void TestVideoWidgetLarge::chineseTextsAndPaths()
{
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(QUILLORY_TRANSLATION)));
    // Installed before the tile is built, so that the texts set during construction are looked up
    // in Chinese as well. It applies to the whole application and is therefore taken out again at
    // the end.
    QCoreApplication::installTranslator(&chinese);

    VideoWidgetLarge tile(1366, 738);
    QCOMPARE(part(&tile, "VideoWidgetLarge_Score")->text(), QStringLiteral("0分"));
    tile.setScore(12);
    tile.setLikeCount(3);
    QCOMPARE(part(&tile, "VideoWidgetLarge_Score")->text(), QStringLiteral("12分"));
    // The translation uses the multiplication sign "×", not the letter x; the small VideoWidget
    // must do the same.
    QCOMPARE(part(&tile, "VideoWidgetLarge_LikeCount")->text(), QStringLiteral("×3"));
    VideoWidget small(1, 200, 150);
    small.setLikeCount(4);
    QCOMPARE(part(&small, "VideoWidget_LikeCount")->text(), QStringLiteral("×4"));

    // Every picture the operations name still resolves.
    tile.setRankIcon(9);
    QCOMPARE(imageOf(part(&tile, "VideoWidgetLarge_HeadPicture")->pixmap(Qt::ReturnByValue)),
             imageOf(QPixmap(":/Image/sixteen/9.png").scaled(30, 30)));
    tile.setIconList({4});
    QVERIFY(!tile.findChild<QListWidget *>()->item(0)->icon().isNull());
    auto *burst = tile.findChild<AnimationLabel *>();
    // Tries each style with kinds 0 to 5, the ones that have a reward picture; kind 6 would leave
    // the reward's sheet empty and fail the check. The steps are not waited for, since each call
    // sets its picture at once, even while an earlier burst or flight is under way.
    for (int style : {0, 1}) {
        tile.setBurstStyle(style);
        for (int kind = 0; kind <= 5; ++kind) {
            tile.playBurst(kind);
            tile.slotPic(9);
            QVERIFY2(!QPixmap(borderImage(burst->styleSheet())).isNull(), qPrintable(burst->styleSheet()));
            tile.playAwardFrame();
            const QString reward = part(&tile, "VideoWidgetLarge_AwardFrame")->styleSheet();
            QVERIFY2(!QPixmap(borderImage(reward)).isNull(), qPrintable(reward));
        }
    }
    QCoreApplication::removeTranslator(&chinese);
}

// Builds a QApplication, which widgets need. The class with Q_OBJECT is declared in this source
// file, so its moc output has to be included below or the program would not link.
QTEST_MAIN(TestVideoWidgetLarge)
#include "tst_videowidgetlarge.moc"
