// The video tile and the seat tile as the rooms drive them: what each operation shows, where the
// children sit at the rooms' sizes and scales, and how the award, speaking and hand-up
// animations run.

#include "media/ImageVideo.h"
#include "media/StudentHeaderWidget.h"
#include "media/VideoWidget.h"
#include "tests/TestWait.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimeLine>
#include <QTimer>

namespace {

// The search goes through children at every depth, so it also finds labels that sit inside a pill
// or badge. It gives nullptr for an unknown name, and the tests use the result unchecked, so
// renaming an object in a widget means renaming it here too.
QLabel *part(QWidget *tile, const char *name)
{
    return tile->findChild<QLabel *>(QString::fromLatin1(name));
}

// Both this and pictureAt end in ARGB32, so that comparing the two images compares pixels and not
// storage formats. A label without a picture gives a null image.
QImage shownImage(QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The default size is invalid (-1 x -1) and means unscaled. The comparisons are exact to the
// pixel, so the scaling here has to use the same aspect and smoothing modes as the widgets. A path
// that does not load gives a null image.
QImage pictureAt(const QString &path, QSize size = QSize())
{
    QPixmap picture(path);
    if (size.isValid())
        picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Timers are told apart by their interval alone, so this works only while no other timer below the
// tile has the same one. The first match is returned, nullptr when there is none.
QTimer *timerOf(QObject *tile, int interval)
{
    for (QTimer *timer : tile->findChildren<QTimer *>()) {
        if (timer->interval() == interval)
            return timer;
    }
    return nullptr;
}

// The picture set of an award kind, or empty when the kind has none.
QString awardSet(int kind)
{
    // The index is the award kind and %1 takes the frame number as a single digit: kind 0 at frame
    // 3 is thumbsup_00003.png, kind 6 at frame 3 is boom_03.png.
    static const char *const sets[] = {
        ":/Image/award/thumbsup_0000%1.png", ":/Image/award/icecream_0000%1.png",
        ":/Image/award/candy_0000%1.png",    ":/Image/award/cake_0000%1.png",
        ":/Image/award/gift_0000%1.png",     ":/Image/award/star_0000%1.png",
        ":/Image/BigClass/boom_0%1.png"};
    // Kinds outside 0 to 6 give an empty string, which awardFrames takes to mean that no frame
    // shows a picture.
    return kind >= 0 && kind <= 6 ? QString::fromLatin1(sets[kind]) : QString();
}

// The video tile or the seat tile, whose award animations work alike.
struct AwardTile
{
    // Both widgets are built whichever is tested; the flag only selects the one the methods act
    // on. The video size therefore matters only to the video tile and the scale only to the seat.
    // Neither widget is shown, so tests ask isVisibleTo(tile()) instead of isVisible().
    AwardTile(bool seat, QSize videoSize, float seatScale)
        : seat(seat), video(1, videoSize.width(), videoSize.height()), header(seatScale)
    {
    }
    // The cast gives both branches of the conditional a common type; the two widget pointers have
    // none by themselves.
    QWidget *tile() { return seat ? static_cast<QWidget *>(&header) : &video; }
    QLabel *award() { return part(tile(), seat ? "StudentHeaderWidget_Award" : "VideoWidget_Award"); }
    void play(int kind) { seat ? header.playAward(kind) : video.playAward(kind); }
    void showFrame(int frame) { seat ? header.on_frame_changed(frame) : video.on_frame_changed(frame); }
    int kind() const { return seat ? header.awardKind() : video.awardKind(); }

    bool seat;
    VideoWidget video;
    StudentHeaderWidget header;
};

} // namespace

// Each slot builds its own tiles and the class holds no data, so the tests do not depend on their
// order. A slot ending in _data fills the table for the slot of the same name, which then runs
// once per row.
class TestTiles : public QObject
{
    Q_OBJECT

private slots:
    void newVideoTile();
    void videoTileLayout_data();
    void videoTileLayout();
    void modeZeroResizeHidesTheBadges();
    void signalQuality_data();
    void signalQuality();
    void countersAndVideo();
    void pkTeam_data();
    void pkTeam();
    void awardFrames_data();
    void awardFrames();
    void awardRuns_data();
    void awardRuns();
    void awardWhileOneRuns_data();
    void awardWhileOneRuns();

    void newSeatTile();
    void seatGeometry_data();
    void seatGeometry();
    void seatNames();
    void speaking();
    void speakingWithTheHandUp();
    void handDropsAfterFiveSeconds();
};

void TestTiles::newVideoTile()
{
    // The tile has to be shown, because isVisible() is false for every child of a window that is
    // not. isHidden() looks only at the child's own state.
    VideoWidget tile(1, 200, 150);
    tile.show();
    // The largest 32-bit value stands for a tile without a user, so 0 is not the mark of an empty
    // tile.
    QCOMPARE(tile.uid(), uid_t(0xffffffffu));
    QVERIFY(!tile.isOccupied());
    QVERIFY(!tile.isAudioOpen());
    QCOMPARE(tile.seatIndex(), -1);
    QCOMPARE(QSize(tile.normalWidth(), tile.normalHeight()), QSize(200, 150));
    QCOMPARE(tile.size(), QSize(200, 150));
    QVERIFY(tile.imageVideo()->isHidden());
    QVERIFY(part(&tile, "VideoWidget_Placeholder")->isVisible());
    for (const char *hidden :
         {"VideoWidget_LikeBadge", "VideoWidget_VoiceBadge", "VideoWidget_PenBadge", "VideoWidget_Caption",
          "VideoWidget_Name", "VideoWidget_PkBadge", "VideoWidget_Award"})
        QVERIFY2(part(&tile, hidden)->isHidden(), hidden);
    QVERIFY(tile.findChild<QWidget *>("VideoWidget_StarPill")->isHidden());
    QVERIFY(part(&tile, "VideoWidget_SignalBadge")->isVisible());
    // The caption has its text from the start although it is hidden.
    QCOMPARE(part(&tile, "VideoWidget_Caption")->text(), QStringLiteral("Name"));
    QVERIFY(!tile.name().isEmpty());
    QCOMPARE(tile.pkTeam(), QString());
}

// The rectangles are in tile coordinates. The first four rows check the layout that follows from
// construction and showing, the last two the layout that setDisplayMode leaves behind.
void TestTiles::videoTileLayout_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("setMode"); // -1: only the resize when shown
    QTest::addColumn<QRect>("star");
    QTest::addColumn<QRect>("voice");
    QTest::addColumn<QRect>("pen");
    QTest::addColumn<QRect>("name");
    QTest::addColumn<bool>("pictures");

    // The rooms' tiles at scale 1.0 and 1.5.
    QTest::newRow("mode 1, 1.0") << 1 << QSize(200, 150) << -1 << QRect(145, 5, 50, 20)
                                 << QRect(170, 63, 14, 14) << QRect(170, 83, 14, 14) << QRect(60, 114, 80, 20)
                                 << true;
    // Badges keep their distance from the right edge and the name stays centred near the bottom.
    // At 300 x 225 the star pill is at 300 - 55 = 245, the voice badge at 300 - 30 = 270, and the
    // name at (300 - 80) / 2 = 110 and 225 - 36 = 189.
    QTest::newRow("mode 1, 1.5") << 1 << QSize(300, 225) << -1 << QRect(245, 5, 50, 20)
                                 << QRect(270, 63, 14, 14) << QRect(270, 83, 14, 14)
                                 << QRect(110, 189, 80, 20) << true;
    QTest::newRow("mode 2, 1.0") << 2 << QSize(120, 90) << -1 << QRect(64, 15, 41, 18) << QRect(95, 43, 8, 8)
                                 << QRect(95, 55, 8, 8) << QRect(20, 60, 80, 18) << false;
    // Mode 2 has its own distances: the pill is at 180 - 56 = 124, the dots at 180 - 25 = 155 and
    // the name at 135 - 30 = 105. The vertical places of pill and dots do not depend on the
    // height.
    QTest::newRow("mode 2, 1.5") << 2 << QSize(180, 135) << -1 << QRect(124, 15, 41, 18)
                                 << QRect(155, 43, 8, 8) << QRect(155, 55, 8, 8) << QRect(50, 105, 80, 18)
                                 << false;
    // Switching the mode does not give the same places as a resize in that mode. At 200 x 150 the
    // pill lands at (116, 25) and is 45 wide, where the resize in mode 1 puts it at (145, 5) with
    // a width of 50.
    QTest::newRow("dots to pictures")
        << 2 << QSize(200, 150) << 1 << QRect(116, 25, 45, 20) << QRect(170, 63, 14, 14)
        << QRect(170, 83, 14, 14) << QRect(60, 112, 80, 20) << true;
    // The other direction differs as well: the dots are at x 172, while the distance used by a
    // resize in mode 2 would give 200 - 25 = 175.
    QTest::newRow("pictures to dots")
        << 1 << QSize(200, 150) << 2 << QRect(144, 18, 41, 18) << QRect(172, 63, 8, 8) << QRect(172, 83, 8, 8)
        << QRect(60, 120, 80, 18) << false;
}

void TestTiles::videoTileLayout()
{
    QFETCH(int, mode);
    QFETCH(QSize, size);
    QFETCH(int, setMode);
    QFETCH(QRect, star);
    QFETCH(QRect, voice);
    QFETCH(QRect, pen);
    QFETCH(QRect, name);
    QFETCH(bool, pictures);

    VideoWidget tile(mode, size.width(), size.height());
    tile.show();
    // The embedded video surface has a display mode of its own, which must follow the tile's.
    if (setMode >= 0) {
        tile.setDisplayMode(setMode);
        QCOMPARE(tile.imageVideo()->displayMode(), setMode);
    }
    QCOMPARE(tile.findChild<QWidget *>("VideoWidget_StarPill")->geometry(), star);
    QCOMPARE(part(&tile, "VideoWidget_VoiceBadge")->geometry(), voice);
    QCOMPARE(part(&tile, "VideoWidget_PenBadge")->geometry(), pen);
    QCOMPARE(part(&tile, "VideoWidget_Name")->geometry(), name);
    // Pictures in mode 1, plain dots (no picture) in mode 2.
    QCOMPARE(!part(&tile, "VideoWidget_VoiceBadge")->pixmap(Qt::ReturnByValue).isNull(), pictures);
    QCOMPARE(!part(&tile, "VideoWidget_PenBadge")->pixmap(Qt::ReturnByValue).isNull(), pictures);
    // The name's font size goes with the mode the tile ends in, so "dots to pictures" expects 12
    // although the tile was built in mode 2.
    QCOMPARE(part(&tile, "VideoWidget_Name")->font().pixelSize(), pictures ? 12 : 10);

    // Video, placeholder, corner badges and the award follow the size.
    tile.resize(size.width() + 40, size.height() + 30);
    // For a 200 x 150 tile this is 240 x 180: the signal badge moves to x 210, the like badge to x
    // 185, and the award area becomes 200 x 140 with a margin of 20 on each side. These places are
    // the same in both modes.
    const int w = size.width() + 40, h = size.height() + 30;
    QCOMPARE(tile.imageVideo()->size(), QSize(w, h));
    QCOMPARE(part(&tile, "VideoWidget_Placeholder")->size(), QSize(w, h));
    QCOMPARE(part(&tile, "VideoWidget_SignalBadge")->geometry(), QRect(w - 30, 37, 14, 14));
    QCOMPARE(part(&tile, "VideoWidget_LikeBadge")->geometry(), QRect(w - 55, 5, 50, 20));
    QCOMPARE(part(&tile, "VideoWidget_Award")->geometry(), QRect(20, 20, w - 40, h - 40));
}

void TestTiles::modeZeroResizeHidesTheBadges()
{
    VideoWidget tile(0, 200, 150);
    // A visible widget gets its resize event at once, a hidden one only when it is next shown.
    // Without this call the checks after resize() would run before the layout did.
    tile.show();
    // The badges are switched on first, otherwise the test would pass even if the resize hid
    // nothing.
    tile.setVoiceBadgeVisible(true);
    tile.setPenBadgeVisible(true);
    part(&tile, "VideoWidget_Name")->show();
    tile.findChild<QWidget *>("VideoWidget_StarPill")->show();
    // The size must differ from the 200 x 150 of the constructor, as an unchanged size causes no
    // resize event.
    tile.resize(220, 160);
    for (const char *hidden : {"VideoWidget_VoiceBadge", "VideoWidget_PenBadge", "VideoWidget_Name"})
        QVERIFY2(part(&tile, hidden)->isHidden(), hidden);
    QVERIFY(tile.findChild<QWidget *>("VideoWidget_StarPill")->isHidden());
}

// Only 1, 2 and 3 select a picture (perfect, good, bad). The rows with 0, 4 and -1 check that
// other values leave the last picture in place instead of falling back to a default.
void TestTiles::signalQuality_data()
{
    QTest::addColumn<QList<int>>("qualities");
    QTest::addColumn<QString>("picture");

    QTest::newRow("new tile") << QList<int>{} << "perfect";
    QTest::newRow("good") << QList<int>{2} << "good";
    QTest::newRow("bad") << QList<int>{3} << "bad";
    QTest::newRow("bad, then 0 keeps it") << QList<int>{3, 0} << "bad";
    QTest::newRow("good, then 4 keeps it") << QList<int>{2, 4} << "good";
    // The 1 in the middle proves that the picture can improve again; the -1 must then keep
    // "perfect".
    QTest::newRow("bad, back to best, then -1") << QList<int>{3, 1, -1} << "perfect";
}

void TestTiles::signalQuality()
{
    QFETCH(QList<int>, qualities);
    QFETCH(QString, picture);
    // The tile is not shown here, since reading a label's pixmap does not need a visible window.
    VideoWidget tile(2, 120, 90);
    for (int quality : qualities)
        tile.setSignalQuality(quality);
    QCOMPARE(shownImage(part(&tile, "VideoWidget_SignalBadge")),
             pictureAt(QStringLiteral(":/Image/sixteen/zb_signal_%1.png").arg(picture)));
}

void TestTiles::countersAndVideo()
{
    VideoWidget tile(1, 200, 150);
    tile.show();
    tile.setStarCount(12);
    QCOMPARE(tile.starCount(), 12);
    QCOMPARE(part(&tile, "VideoWidget_StarCount")->text(), QStringLiteral("x12"));
    tile.setLikeCount(3);
    QCOMPARE(part(&tile, "VideoWidget_LikeCount")->text(), QStringLiteral("x3"));
    tile.setLikeBadgeVisible(true);
    QVERIFY(part(&tile, "VideoWidget_LikeBadge")->isVisible());

    // Video and placeholder exclude each other, so both are checked after each switch.
    tile.setVideoVisible(true);
    QVERIFY(tile.imageVideo()->isVisible());
    QVERIFY(part(&tile, "VideoWidget_Placeholder")->isHidden());
    tile.setVideoVisible(false);
    QVERIFY(tile.imageVideo()->isHidden());
    QVERIFY(part(&tile, "VideoWidget_Placeholder")->isVisible());

    tile.setVideoBlanked(true);
    QVERIFY(tile.imageVideo()->isBlanked());
    tile.setFaceCheckRunning(true);
    QVERIFY(tile.imageVideo()->isFaceCheckRunning());
    tile.setFaceCheckRunning(false);
    QVERIFY(!tile.imageVideo()->isFaceCheckRunning());

    // The full range of RTC user ids survives.
    tile.setUid(4000000000u);
    // This id is above 2147483647 and would come back negative if it passed through a signed int.
    QCOMPARE(tile.uid(), uid_t(4000000000u));
    tile.setName(QStringLiteral("Wang Fang"));
    QCOMPARE(tile.name(), QStringLiteral("Wang Fang"));
}

// Only "red" has its own picture; the "green" rows check that any other tested colour gets the
// blue one. The mode selects the larger or the smaller picture and badge.
void TestTiles::pkTeam_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("mode 1 red") << 1 << "red"
                                << "icon_pk_red" << QRect(10, 0, 39, 41);
    QTest::newRow("mode 1 blue") << 1 << "blue"
                                 << "icon_pk_blue" << QRect(10, 0, 39, 41);
    QTest::newRow("mode 1 green") << 1 << "green"
                                  << "icon_pk_blue" << QRect(10, 0, 39, 41);
    QTest::newRow("mode 2 red") << 2 << "red"
                                << "icon_pk_red2" << QRect(10, 0, 24, 27);
    QTest::newRow("mode 2 green") << 2 << "green"
                                  << "icon_pk_blue2" << QRect(10, 0, 24, 27);
}

void TestTiles::pkTeam()
{
    QFETCH(int, mode);
    QFETCH(QString, colour);
    QFETCH(QString, picture);
    QFETCH(QRect, geometry);

    VideoWidget tile(mode, 200, 150);
    tile.show();
    QLabel *badge = part(&tile, "VideoWidget_PkBadge");
    // Changing the mode places the badge but does not show it.
    tile.setDisplayMode(mode);
    QVERIFY(badge->isHidden());
    tile.setPkTeam(colour);
    // The team is kept as the text given, so "green" is returned as "green" although the blue
    // picture is shown.
    QCOMPARE(tile.pkTeam(), colour);
    QVERIFY(badge->isVisible());
    QCOMPARE(badge->geometry(), geometry);
    QCOMPARE(shownImage(badge), pictureAt(QStringLiteral(":/Image/chatroom/%1.png").arg(picture)));
}

void TestTiles::awardFrames_data()
{
    QTest::addColumn<bool>("seat");
    QTest::addColumn<int>("kind");
    for (bool seat : {false, true}) {
        // Kinds 7 to 9 have no picture set and check that such a kind clears the label rather than
        // failing. With both tiles this makes 20 rows.
        for (int kind = 0; kind <= 9; ++kind)
            QTest::addRow("%s, kind %d", seat ? "seat" : "video", kind) << seat << kind;
    }
}

void TestTiles::awardFrames()
{
    QFETCH(bool, seat);
    QFETCH(int, kind);

    AwardTile tile(seat, QSize(120, 100), 1.5f);
    // The pictures are fitted into the award label. The seat's is its avatar size, 60 * 1.5 = 90;
    // the video tile's is the tile less a margin of 20 on each side, so 120 x 100 leaves 80 x 60.
    const QSize box = seat ? QSize(90, 90) : QSize(80, 60);
    tile.play(kind);
    QVERIFY(tile.award()->isVisibleTo(tile.tile()));

    // Frame 0 has no picture in any set; frames 1 to 9 show the kind's pictures fitted in.
    for (int frame = 0; frame <= 9; ++frame) {
        // The frame slot is called directly to check each picture without waiting. Playing has
        // started the time line, but this loop never returns to the event loop, so no frame of its
        // own can come in between.
        tile.showFrame(frame);
        const QString set = awardSet(kind);
        if (frame == 0 || set.isEmpty()) {
            QVERIFY2(tile.award()->pixmap(Qt::ReturnByValue).isNull(), qPrintable(QString::number(frame)));
        } else {
            const QImage expected = pictureAt(set.arg(frame), box);
            // A missing resource would give a null image, and a label left empty would then
            // compare equal to it.
            QVERIFY(!expected.isNull());
            QCOMPARE(shownImage(tile.award()), expected);
        }
    }
}

void TestTiles::awardRuns_data()
{
    QTest::addColumn<bool>("seat");
    QTest::addColumn<int>("kind");
    QTest::newRow("video, burst") << false << 6;
    // A kind without pictures still runs its full time, hides the label and reports its end, so
    // whoever waits for the signal is not left waiting.
    QTest::newRow("video, no such kind") << false << 9;
    QTest::newRow("seat, star") << true << 5;
    QTest::newRow("seat, no such kind") << true << 7;
}

void TestTiles::awardRuns()
{
    QFETCH(bool, seat);
    QFETCH(int, kind);
    AwardTile tile(seat, QSize(200, 150), 1.0f);
    QSignalSpy finished(&tile.video, &VideoWidget::sigAnimationFinished);
    QElapsedTimer clock;
    clock.start();
    tile.play(kind);
    QVERIFY(tile.award()->isVisibleTo(tile.tile()));
    // The wait runs the event loop, which the time line needs to advance. The lower limit below
    // catches an animation that is cut short.
    QTRY_VERIFY_WITH_TIMEOUT(!tile.award()->isVisibleTo(tile.tile()), TestWait);
    QVERIFY(clock.elapsed() >= 2200);
    // The spy watches the video tile in every row, so its count says something only when that tile
    // is the one playing.
    if (!seat)
        QCOMPARE(finished.count(), 1);
}

void TestTiles::awardWhileOneRuns_data()
{
    QTest::addColumn<bool>("seat");
    QTest::newRow("video") << false;
    QTest::newRow("seat") << true;
}

void TestTiles::awardWhileOneRuns()
{
    QFETCH(bool, seat);
    AwardTile tile(seat, QSize(200, 150), 1.0f);
    QTimeLine *timeLine = tile.tile()->findChild<QTimeLine *>();
    QSignalSpy finished(&tile.video, &VideoWidget::sigAnimationFinished);
    QSignalSpy frames(timeLine, &QTimeLine::frameChanged);

    tile.play(0);
    // The first award has to be well under way: after a restart the current time would drop below
    // the value noted next.
    QTRY_VERIFY_WITH_TIMEOUT(timeLine->currentFrame() >= 3, TestWait);
    const int before = timeLine->currentTime();
    tile.play(2);
    // Not restarted: the time line goes on, the next frames show the new kind.
    QVERIFY(timeLine->currentTime() >= before);
    QCOMPARE(tile.kind(), 2);
    // Frames already recorded belong to the first award. Clearing them makes the wait below end on
    // a frame drawn after the change of kind.
    frames.clear();
    QVERIFY(frames.wait(TestWait));
    const int frame = frames.last().at(0).toInt();
    // The fitting areas at these sizes are 60 * 1.0 for the seat and 200 - 40 by 150 - 40 for the
    // video tile.
    const QSize box = seat ? QSize(60, 60) : QSize(160, 110);
    QCOMPARE(shownImage(tile.award()), pictureAt(awardSet(2).arg(frame), box));
    QTRY_VERIFY_WITH_TIMEOUT(!tile.award()->isVisibleTo(tile.tile()), TestWait);
    if (!seat) {
        // The label may be hidden before the signal is sent, so the count is waited for and not
        // read at once.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestWait);
        QTest::qWait(300); // and only once
        QCOMPARE(finished.count(), 1);
    }
}

void TestTiles::newSeatTile()
{
    StudentHeaderWidget seat(1.0f);
    QCOMPARE(seat.uid(), uid_t(0xffffffffu));
    QVERIFY(!seat.isOccupied());
    QVERIFY(!seat.isOnline());
    QVERIFY(!seat.isOnStage());
    QVERIFY(!seat.isAudioOpen());
    QVERIFY(!seat.isHandUp());
    QCOMPARE(seat.homePosition(), QPoint(0, 0));
    QCOMPARE(seat.starCount(), 0);
    QCOMPARE(seat.avatarIndex(), 0);
    QVERIFY(seat.avatar().isNull());
    // The label starts with the text "00" while the count is 0. A count that is set is shown
    // without padding, so 5 becomes "5".
    QCOMPARE(part(&seat, "StudentHeaderWidget_StarCount")->text(), QStringLiteral("00"));
    QVERIFY(!part(&seat, "StudentHeaderWidget_Name")->text().isEmpty());
    for (const char *hidden :
         {"StudentHeaderWidget_Voice", "StudentHeaderWidget_Overlay", "StudentHeaderWidget_Award"})
        QVERIFY2(part(&seat, hidden)->isHidden(), hidden);

    seat.setStarCount(5);
    QCOMPARE(part(&seat, "StudentHeaderWidget_StarCount")->text(), QStringLiteral("5"));
    seat.setUid(4000000000u);
    QCOMPARE(seat.uid(), uid_t(4000000000u));
    seat.setAvatar(QStringLiteral(":/Image/sixteen/13.png"), 13);
    QCOMPARE(seat.avatarIndex(), 13);
    // The avatar is kept at its original size and only the label's copy is scaled to 60 x 60, so
    // the original stays available to callers.
    QCOMPARE(seat.avatar().size(), QPixmap(QStringLiteral(":/Image/sixteen/13.png")).size());
    QCOMPARE(part(&seat, "StudentHeaderWidget_Avatar")->pixmap(Qt::ReturnByValue).size(), QSize(60, 60));
}

void TestTiles::seatGeometry_data()
{
    QTest::addColumn<float>("scale");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("avatar");
    QTest::addColumn<QRect>("name");
    QTest::addColumn<int>("nameRadius");
    QTest::addColumn<QRect>("stars");
    QTest::addColumn<int>("starRadius");
    QTest::addColumn<QRect>("voice");
    QTest::addColumn<int>("overlayRadius");

    QTest::newRow("1.0") << 1.0f << QSize(61, 94) << QRect(0, 0, 60, 60) << QRect(0, 78, 61, 16) << 8
                         << QRect(5, 57, 50, 18) << 9 << QRect(49, 52, 14, 14) << 30;
    // Most values are the ones at 1.0 times the scale with the fraction dropped: the width is 61 *
    // 1.5 = 91.5, so 91, and the star radius 9 * 1.5 = 13.5, so 13. The x of the star badge and of
    // the voice badge go up instead: 7.5 gives 8 and 73.5 gives 74.
    QTest::newRow("1.5") << 1.5f << QSize(91, 141) << QRect(0, 0, 90, 90) << QRect(0, 117, 91, 24) << 12
                         << QRect(8, 85, 75, 27) << 13 << QRect(74, 78, 21, 21) << 45;
    // A scale with other fractions: the height 94 * 1.25 = 117.5 becomes 117 and the overlay
    // radius 30 * 1.25 = 37.5 becomes 37.
    QTest::newRow("1.25") << 1.25f << QSize(76, 117) << QRect(0, 0, 75, 75) << QRect(0, 97, 76, 20) << 10
                          << QRect(6, 71, 62, 22) << 11 << QRect(61, 65, 17, 17) << 37;
}

void TestTiles::seatGeometry()
{
    QFETCH(float, scale);
    QFETCH(QSize, size);
    QFETCH(QRect, avatar);
    QFETCH(QRect, name);
    QFETCH(int, nameRadius);
    QFETCH(QRect, stars);
    QFETCH(int, starRadius);
    QFETCH(QRect, voice);
    QFETCH(int, overlayRadius);

    StudentHeaderWidget seat(scale);
    QCOMPARE(seat.size(), size);
    // Equal minimum and maximum sizes mean that a layout cannot stretch or shrink the seat.
    QCOMPARE(seat.minimumSize(), size);
    QCOMPARE(seat.maximumSize(), size);
    QCOMPARE(part(&seat, "StudentHeaderWidget_Avatar")->geometry(), avatar);
    QCOMPARE(part(&seat, "StudentHeaderWidget_Name")->geometry(), name);
    // The corner radius can be read only from the style sheet text. The colon and "px;" around the
    // number keep 8 from matching 18 or 80.
    QVERIFY(part(&seat, "StudentHeaderWidget_Name")
                ->styleSheet()
                .contains(QStringLiteral("border-radius:%1px;").arg(nameRadius)));
    QCOMPARE(part(&seat, "StudentHeaderWidget_StarBadge")->geometry(), stars);
    QVERIFY(part(&seat, "StudentHeaderWidget_StarBadge")
                ->styleSheet()
                .contains(QStringLiteral("border-radius:%1px;").arg(starRadius)));
    QCOMPARE(part(&seat, "StudentHeaderWidget_Voice")->geometry(), voice);
    QCOMPARE(part(&seat, "StudentHeaderWidget_Voice")->pixmap(Qt::ReturnByValue).size(), voice.size());
    seat.setSpeaking(true);
    QVERIFY(part(&seat, "StudentHeaderWidget_Overlay")
                ->styleSheet()
                .contains(QStringLiteral("border-radius:%1px;").arg(overlayRadius)));
    QCOMPARE(part(&seat, "StudentHeaderWidget_StarCount")->font().pixelSize(), int(12 * scale));
}

void TestTiles::seatNames()
{
    StudentHeaderWidget seat(1.0f);
    QLabel *label = part(&seat, "StudentHeaderWidget_Name");
    const QString longName = QStringLiteral("Konstantinos Papadopoulos-Alexandrou");
    seat.setName(longName);
    QCOMPARE(seat.name(), longName);
    QVERIFY(label->text() != longName);
    // 0x2026 is the single ellipsis character, not three dots.
    QVERIFY(label->text().endsWith(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    QCOMPARE(label->toolTip(), longName);

    // The seat is reused by a student with a short name: no tool tip of the previous student.
    seat.setName(QStringLiteral("Li"));
    QCOMPARE(label->text(), QStringLiteral("Li"));
    QCOMPARE(label->toolTip(), QString());

    // At the limit of 75 pixels: exactly 75 is shown whole, 76 is elided.
    const QFontMetrics metrics(label->font());
    for (int limit : {75, 76}) {
        QString name;
        // Text widths depend on the font, so a name of the wanted width is searched for among wide
        // and narrow letters. Both loops stop at the first match, and an empty name afterwards
        // means that none of the combinations fits.
        for (int wide = 0; wide < 20 && name.isEmpty(); ++wide) {
            for (int narrow = 0; narrow < 40 && name.isEmpty(); ++narrow) {
                const QString candidate = QString(wide, QLatin1Char('a')) + QString(narrow, QLatin1Char('i'));
                if (metrics.horizontalAdvance(candidate) == limit)
                    name = candidate;
            }
        }
        if (name.isEmpty())
            QSKIP("no name of that exact width in this font");
        seat.setName(name);
        // One line covers both sides of the limit: at 75 the texts must be equal, at 76 they must
        // differ.
        QCOMPARE(label->text() == name, limit == 75);
        QCOMPARE(label->toolTip(), limit == 75 ? QString() : name);
    }
}

void TestTiles::speaking()
{
    StudentHeaderWidget seat(1.0f);
    QLabel *overlay = part(&seat, "StudentHeaderWidget_Overlay");
    QTimer *level = timerOf(&seat, StudentHeaderWidget::VoiceLevelMs);
    QVERIFY(level);
    seat.setSpeaking(true);
    QVERIFY(overlay->isVisibleTo(&seat));
    QVERIFY(level->isActive());
    QVERIFY(overlay->styleSheet().contains(QStringLiteral("rgba(119,255,39,1)")));
    // Speaking starts with the third picture, so the first tick goes to the second one and not to
    // the first.
    QCOMPARE(shownImage(overlay), pictureAt(QStringLiteral(":/Image/sixteen/lszb_icon_voice3.png")));
    // The three levels take turns.
    for (int tick = 1; tick <= 4; ++tick) {
        // The slot is called directly, and nothing here returns to the event loop, so the running
        // timer adds no ticks of its own. The formula gives pictures 2, 3, 1 and 2 for ticks 1 to
        // 4.
        seat.timer_out();
        QCOMPARE(shownImage(overlay),
                 pictureAt(QStringLiteral(":/Image/sixteen/lszb_icon_voice%1.png").arg(tick % 3 + 1)));
    }
    seat.setSpeaking(false);
    QVERIFY(overlay->isHidden());
    QVERIFY(!level->isActive());
}

void TestTiles::speakingWithTheHandUp()
{
    StudentHeaderWidget seat(1.0f);
    QLabel *overlay = part(&seat, "StudentHeaderWidget_Overlay");
    QTimer *level = timerOf(&seat, StudentHeaderWidget::VoiceLevelMs);
    seat.setSpeaking(true);
    seat.setHandUp(true);
    // The hand and the voice levels share one overlay. A level timer still running would replace
    // the hand with a voice picture at its next tick.
    QVERIFY(!level->isActive());
    const QString handStyle = overlay->styleSheet();
    QVERIFY(handStyle.contains(QStringLiteral("rgba(255,203,85,1)")));
    const QImage hand = pictureAt(QStringLiteral(":/Image/sixteen/lszb_icon_uphands.png"));
    QCOMPARE(shownImage(overlay), hand);
    // Speaking reports while the hand is up change nothing.
    for (bool on : {true, false, true}) {
        // A report of false must not hide the hand, and one of true must not start the level timer
        // again.
        seat.setSpeaking(on);
        QVERIFY(!level->isActive());
        QCOMPARE(overlay->styleSheet(), handStyle);
        QCOMPARE(shownImage(overlay), hand);
        QVERIFY(overlay->isVisibleTo(&seat));
    }
}

void TestTiles::handDropsAfterFiveSeconds()
{
    StudentHeaderWidget seat(1.0f);
    QLabel *overlay = part(&seat, "StudentHeaderWidget_Overlay");
    // The clock starts before the hand goes up, so the measured time cannot be shorter than the
    // time the hand was up.
    QElapsedTimer clock;
    clock.start();
    seat.setHandUp(true);
    QVERIFY(seat.isHandUp());
    QTRY_VERIFY_WITH_TIMEOUT(!seat.isHandUp(), TestWait);
    // A coarse timer may fire up to 5 % early.
    QVERIFY(clock.elapsed() >= 4700);
    QVERIFY(overlay->isHidden());
    // Down by itself; the overlay stays hidden until the next speaking report.
    QTest::qWait(700);
    QVERIFY(overlay->isHidden());
    seat.setSpeaking(true);
    QVERIFY(overlay->isVisibleTo(&seat));
    // The voice levels begin with the third picture again, with nothing left of the hand.
    QCOMPARE(shownImage(overlay), pictureAt(QStringLiteral(":/Image/sixteen/lszb_icon_voice3.png")));
}

// The tiles are widgets and need a full application object, which this main function creates. The
// moc output is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestTiles)
#include "tst_tiles.moc"
