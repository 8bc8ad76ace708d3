#include "rooms/small/SmallRoomMetrics.h"

#include <QtTest>

// The small-class window's layout for desktops of several shapes, worked out by hand from the
// design of 1366 x 738: the content height, the board, the tiles and the right column.
class TestSmallMetrics : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void seatsAndTools_data();
    void seatsAndTools();
};

void TestSmallMetrics::sizes_data()
{
    QTest::addColumn<QSize>("desk");
    QTest::addColumn<QVector<int>>("expected"); // CH, T, BH, BW, VH, VW, RW, TH, PK picture height

    // The design's own shape: scale 1.
    QTest::newRow("1366x738") << QSize(1366, 738) << QVector<int>{738, 0, 600, 800, 110, 146, 234, 175, 161};
    // Narrower than the design: the height follows the width, centred.
    QTest::newRow("1280x1024") << QSize(1280, 1024)
                               << QVector<int>{691, 166, 561, 748, 102, 136, 220, 165, 148};
    QTest::newRow("1366x768") << QSize(1366, 768) << QVector<int>{737, 15, 601, 801, 110, 146, 233, 174, 166};
    // 1920 / 1040 is 1.846, just narrower than the design's 1.851.
    QTest::newRow("1920x1040") << QSize(1920, 1040)
                               << QVector<int>{1037, 1, 857, 1142, 161, 214, 315, 236, 264};
    // Wider: the full height, different scales across and down.
    QTest::newRow("1920x1020") << QSize(1920, 1020)
                               << QVector<int>{1020, 0, 842, 1122, 158, 210, 339, 254, 209};
    QTest::newRow("960x540") << QSize(960, 540) << QVector<int>{518, 11, 413, 550, 73, 97, 174, 130, 89};
    // Far wider: the right column is taller than the board, nothing is left for the PK picture.
    QTest::newRow("2560x1080") << QSize(2560, 1080)
                               << QVector<int>{1080, 0, 894, 1192, 169, 225, 821, 615, 0};
    // Too low for the design: the tiles would get a negative height and get none.
    QTest::newRow("1366x60") << QSize(1366, 60) << QVector<int>{60, 0, 21, 28, 0, 0, 1152, 864, 0};
    QTest::newRow("0x0") << QSize(0, 0) << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void TestSmallMetrics::sizes()
{
    QFETCH(QSize, desk);
    QFETCH(QVector<int>, expected);

    const SmallRoomMetrics m = SmallRoomMetrics::compute(desk.width(), desk.height());
    const QVector<int> actual{m.area.height, m.area.top,      m.boardHeight,
                              m.boardWidth,  m.videoHeight,   m.videoWidth,
                              m.rightWidth,  m.teacherHeight, m.pkPictureSize.height()};
    QCOMPARE(actual, expected);
    QCOMPARE(m.area.width, desk.width());
    QCOMPARE(m.pkBarWidth, qMax(0, m.rightWidth - 106));
    QCOMPARE(m.ownHome, QRect(0, 0, m.rightWidth, m.teacherHeight));
}

void TestSmallMetrics::seatsAndTools_data()
{
    QTest::addColumn<QSize>("desk");
    QTest::addColumn<QRect>("firstSeat");
    QTest::addColumn<int>("seatStep");
    QTest::addColumn<QRect>("penButton");
    QTest::addColumn<QRect>("undoButton");
    QTest::addColumn<int>("iconSide");
    QTest::addColumn<QRect>("videoControl");

    // Seat x = CW - 78 sx - VW; y = T + 34 + 58 sy, then VH + 13 further per seat.
    QTest::newRow("1366x738") << QSize(1366, 738) << QRect(1142, 92, 146, 110) << 123
                              << QRect(26, 178, 40, 40) << QRect(83, 178, 40, 40) << 40
                              << QRect(1248, 40, 40, 40);
    QTest::newRow("1280x1024") << QSize(1280, 1024) << QRect(1070, 254, 136, 102) << 115
                               << QRect(26, 164, 40, 40) << QRect(83, 164, 40, 40) << 40
                               << QRect(1166, 40, 40, 40);
    // The one width with the small pen tools and video-control button.
    QTest::newRow("960x540") << QSize(960, 540) << QRect(808, 85, 97, 73) << 86 << QRect(26, 134, 40, 40)
                             << QRect(83, 134, 40, 40) << 24 << QRect(875, 40, 30, 30);
    QTest::newRow("961x540") << QSize(961, 540) << QRect(809, 84, 97, 73) << 86 << QRect(26, 117, 40, 40)
                             << QRect(83, 117, 40, 40) << 40 << QRect(866, 40, 40, 40);
}

void TestSmallMetrics::seatsAndTools()
{
    QFETCH(QSize, desk);
    QFETCH(QRect, firstSeat);
    QFETCH(int, seatStep);
    QFETCH(QRect, penButton);
    QFETCH(QRect, undoButton);
    QFETCH(int, iconSide);
    QFETCH(QRect, videoControl);

    const SmallRoomMetrics m = SmallRoomMetrics::compute(desk.width(), desk.height());
    for (int i = 0; i < SmallRoomMetrics::SeatCount; ++i)
        QCOMPARE(m.studentHome[size_t(i)], firstSeat.translated(0, i * seatStep));
    QCOMPARE(m.penButton, penButton);
    QCOMPARE(m.undoButton, undoButton);
    QCOMPARE(m.penIconSide, iconSide);
    QCOMPARE(m.videoControlButton, videoControl);
}

QTEST_APPLESS_MAIN(TestSmallMetrics)
#include "tst_small_metrics.moc"
