#include "rooms/seats/SeatRoomMetrics.h"
#include "rooms/seats/SpacingFit.h"

#include <QtTest>

using Room = SeatRoomMetrics::Room;
Q_DECLARE_METATYPE(Room)
Q_DECLARE_METATYPE(SpacingFit::Surplus)

class SeatRoomMetricsTest : public QObject
{
    Q_OBJECT

private slots:
    void frameAndSizes_data();
    void frameAndSizes();
    void seatGrid_data();
    void seatGrid();
    void rowAndColumnFit_data();
    void rowAndColumnFit();
    void buttons_data();
    void buttons();
    void everyControlOnTheDesktop();
    void spacingFit_data();
    void spacingFit();
};

void SeatRoomMetricsTest::frameAndSizes_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("boardW");
    QTest::addColumn<int>("boardH");
    QTest::addColumn<int>("seatAreaW");
    QTest::addColumn<int>("sideW");
    QTest::addColumn<int>("tileH");
    QTest::addColumn<int>("hintH");
    QTest::addColumn<bool>("capped");

    const Room six = Room::SixteenSeat;
    const Room large = Room::LargeClass;
    // The design size: the sixteen-seat area's float product is exactly 258, the large class's just under.
    QTest::newRow("16 1366x728") << six << 1366 << 728 << 728 << 0 << 786 << 590 << 258 << 254 << 190 << 126
                                 << false;
    QTest::newRow("L 1366x728") << large << 1366 << 728 << 728 << 0 << 786 << 590 << 257 << 254 << 190 << 126
                                << false;
    // Narrower than the design's shape: the frame keeps the shape and is centred.
    QTest::newRow("16 1920x1040") << six << 1920 << 1040 << 1023 << 8 << 1124 << 843 << 368 << 334 << 250
                                  << 230 << false;
    QTest::newRow("L 1920x1080") << large << 1920 << 1080 << 1023 << 28 << 1124 << 843 << 368 << 333 << 249
                                 << 232 << false;
    QTest::newRow("16 1280x1024") << six << 1280 << 1024 << 682 << 171 << 736 << 552 << 241 << 241 << 180
                                  << 112 << false;
    QTest::newRow("16 960x540") << six << 960 << 540 << 511 << 14 << 541 << 406 << 177 << 195 << 146 << 50
                                << false;
    // Exactly 2:1 keeps the stretched frame's side column; its hint shrinks.
    QTest::newRow("16 2160x1080") << six << 2160 << 1080 << 1080 << 0 << 1188 << 891 << 389 << 477 << 357
                                  << 27 << false;
    // Wider: the side column (857 wide, 1527 tall with a hint of -637 uncapped) is capped to fit
    // the board's 891 pixels: 369 + 14 + 493 + 14 = 890.
    QTest::newRow("16 2560x1080") << six << 2560 << 1080 << 1080 << 0 << 1188 << 891 << 389 << 493 << 369 << 0
                                  << true;
    QTest::newRow("L 2560x1080") << large << 2560 << 1080 << 1080 << 0 << 1188 << 891 << 389 << 493 << 369
                                 << 0 << true;
    QTest::newRow("16 3840x1080") << six << 3840 << 1080 << 1080 << 0 << 1188 << 891 << 389 << 493 << 369 << 0
                                  << true;
    // Just over 2:1 on a tall desktop the uncapped column still fits: nothing changes.
    QTest::newRow("16 4400x2160") << six << 4400 << 2160 << 2160 << 0 << 2418 << 1814 << 793 << 971 << 728
                                  << 55 << false;
    // The frame is never taller than the desktop, whatever the shape.
    QTest::newRow("16 1080x1920 portrait")
        << six << 1080 << 1920 << 575 << 672 << 614 << 461 << 201 << 212 << 159 << 74 << false;
    QTest::newRow("16 0x0") << six << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << false;
}

void SeatRoomMetricsTest::frameAndSizes()
{
    QFETCH(Room, room);
    QFETCH(int, w);
    QFETCH(int, h);
    const SeatRoomMetrics m = SeatRoomMetrics::compute(room, w, h);
    QCOMPARE(m.area.width, w);
    QTEST(m.area.height, "contentHeight");
    QTEST(m.area.top, "top");
    QTEST(m.boardWidth, "boardW");
    QTEST(m.boardHeight, "boardH");
    QTEST(m.seatAreaWidth, "seatAreaW");
    QCOMPARE(m.seatAreaHeight, m.boardHeight);
    QTEST(m.sideWidth, "sideW");
    QTEST(m.tileHeight, "tileH");
    QTEST(m.hintHeight, "hintH");
    QTEST(m.sideCapped, "capped");
    if (m.area.height > 0 && m.area.height <= h)
        QVERIFY(m.sideWidth <= m.uncappedSideWidth);
}

void SeatRoomMetricsTest::seatGrid_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QSize>("seatSize");
    QTest::addColumn<int>("columnGap");
    QTest::addColumn<int>("rowGap");
    QTest::addColumn<QVector<int>>("columnsX"); // seats 0, 1, 2
    QTest::addColumn<QVector<int>>("rowsY");    // seats 0, 3, 6, 9, 12, 15
    QTest::addColumn<QVector<int>>("homesX");   // seats 3, 4, 5 (second row)

    QTest::newRow("16 1366x728") << Room::SixteenSeat << 1366 << 728 << QSize(61, 94) << 21 << 3
                                 << QVector<int>{16, 98, 180} << QVector<int>{5, 97, 194, 291, 388, 485}
                                 << QVector<int>{6, 88, 170};
    QTest::newRow("16 1920x1040") << Room::SixteenSeat << 1920 << 1040 << QSize(87, 134) << 37 << 5
                                  << QVector<int>{16, 140, 264} << QVector<int>{5, 139, 278, 417, 556, 695}
                                  << QVector<int>{6, 130, 254};
    QTest::newRow("16 960x540") << Room::SixteenSeat << 960 << 540 << QSize(41, 64) << 11 << 2
                                << QVector<int>{16, 68, 120} << QVector<int>{5, 66, 132, 198, 264, 330}
                                << QVector<int>{6, 58, 110};
    // The large class steps by 82.5 across and 97.2 down; its second row's homes sit 10 to the left.
    // Its seat tile truncates 61 x 0.9999999 itself.
    QTest::newRow("L 1366x728") << Room::LargeClass << 1366 << 728 << QSize(60, 93) << 22 << 4
                                << QVector<int>{16, 98, 180} << QVector<int>{5, 97, 194, 291, 388, 486}
                                << QVector<int>{6, 88, 170};
}

void SeatRoomMetricsTest::seatGrid()
{
    QFETCH(Room, room);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QVector<int>, columnsX);
    QFETCH(QVector<int>, rowsY);
    QFETCH(QVector<int>, homesX);
    const SeatRoomMetrics m = SeatRoomMetrics::compute(room, w, h);
    QTEST(m.seatSize, "seatSize");
    QTEST(m.seatColumnGap, "columnGap");
    QTEST(m.seatRowGap, "rowGap");
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(m.seatPlace[size_t(c)].x(), columnsX[c]);
        QCOMPARE(m.seatHome[size_t(c)], QPoint(columnsX[c], 10));
        QCOMPARE(m.seatHome[size_t(3 + c)], QPoint(homesX[c], rowsY[1]));
    }
    for (int r = 0; r < 6; ++r) {
        QCOMPARE(m.seatPlace[size_t(r * 3)].y(), rowsY[r]);
        if (r >= 2)
            QCOMPARE(m.seatHome[size_t(r * 3)], m.seatPlace[size_t(r * 3)]);
    }
    // Seat 15 sits alone in the last row, first column.
    QCOMPARE(m.seatPlace[15], QPoint(columnsX[0], rowsY[5]));
}

void SeatRoomMetricsTest::rowAndColumnFit_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QVector<int>>("across"); // left, board to side, side to seats, right
    QTest::addColumn<QVector<int>>("down");   // top, above clock, below clock, below row, bottom, side top

    // The design asks 18+20+70+10+18 = 136 across where 68 (69 in the large class) are left: every
    // gap halves. Down it asks 733 of 728: the gaps shrink by 66/71, the rest goes to the bottom.
    QTest::newRow("16 1366x728") << Room::SixteenSeat << 1366 << 728 << QVector<int>{9, 45, 5, 9}
                                 << QVector<int>{0, 8, 8, 4, 46, 55};
    QTest::newRow("L 1366x728") << Room::LargeClass << 1366 << 728 << QVector<int>{9, 45, 5, 10}
                                << QVector<int>{0, 8, 8, 4, 46, 56};
    // A desktop with room above and below keeps the design's gaps down.
    QTest::newRow("L 1920x1080") << Room::LargeClass << 1920 << 1080 << QVector<int>{12, 63, 7, 13}
                                 << QVector<int>{28, 12, 12, 7, 89, 81};
    // Capped: the inner gaps stay as the stretched frame asks, the margins take the rest.
    QTest::newRow("16 3840x1080") << Room::SixteenSeat << 3840 << 1080 << QVector<int>{745, 252, 28, 745}
                                  << QVector<int>{0, 12, 12, 6, 68, 83};
}

void SeatRoomMetricsTest::rowAndColumnFit()
{
    QFETCH(Room, room);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QVector<int>, across);
    QFETCH(QVector<int>, down);
    const SeatRoomMetrics m = SeatRoomMetrics::compute(room, w, h);
    QCOMPARE((QVector<int>{m.leftMargin, m.boardToSide, m.sideToSeats, m.rightMargin}), across);
    QCOMPARE((QVector<int>{m.topGap, m.aboveClock, m.belowClock, m.belowRow, m.bottomMargin, m.sideTop}),
             down);
    // The row fills the desktop's width exactly and the window's column its height at most.
    QCOMPARE(m.seatArea.right() + 1 + m.rightMargin, w);
    QVERIFY(qMax(m.boardStack.bottom(), m.seatArea.bottom()) + 1 + m.belowRow + m.bottomMargin <= h);
    QCOMPARE(m.boardStack.left(), m.leftMargin);
}

void SeatRoomMetricsTest::buttons_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<bool>("small");
    QTest::addColumn<QRect>("handUp"); // in the own panel
    QTest::addColumn<QRect>("audio");  // in the window
    QTest::addColumn<QRect>("outTest");

    QTest::newRow("16 1366x728") << Room::SixteenSeat << 1366 << 728 << false << QRect(26, 204, 40, 40)
                                 << QRect(1308, 40, 40, 40) << QRect(1258, 40, 40, 40);
    QTest::newRow("16 960x540") << Room::SixteenSeat << 960 << 540 << true << QRect(26, 155, 24, 24)
                                << QRect(917, 37, 30, 30) << QRect(857, 37, 40, 40);
    QTest::newRow("L 960x540") << Room::LargeClass << 960 << 540 << true << QRect(26, 154, 24, 24)
                               << QRect(917, 37, 30, 30) << QRect(857, 37, 40, 40);
    QTest::newRow("L 1920x1080") << Room::LargeClass << 1920 << 1080 << false << QRect(26, 283, 40, 40)
                                 << QRect(1854, 43, 40, 40) << QRect(1804, 43, 40, 40);
    // A panel too narrow for the large buttons (123 + 40 > 151) gets the small ones.
    QTest::newRow("16 640x480") << Room::SixteenSeat << 640 << 480 << true << QRect(26, 111, 24, 24)
                                << QRect(601, 35, 30, 30) << QRect(541, 35, 40, 40);
}

void SeatRoomMetricsTest::buttons()
{
    QFETCH(Room, room);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QRect, handUp);
    const SeatRoomMetrics m = SeatRoomMetrics::compute(room, w, h);
    QTEST(m.smallButtons, "small");
    QCOMPARE(m.handUpButton, handUp);
    QCOMPARE(m.penButton, handUp.translated(73 - 26, 0));
    QCOMPARE(m.undoButton, handUp.translated(123 - 26, 0));
    QCOMPARE(m.buttonIconSide, handUp.width());
    QTEST(m.audioButton, "audio");
    QTEST(m.outTestButton, "outTest");
}

// Across desktops of every common shape and many odd ones, both rooms: every control and seat lies
// on the desktop, the seats inside their area, the buttons inside the own panel, the board, side
// column and seat area side by side without overlapping; up to 2:1 the side column is the
// stretched frame's, wider it fits the board's height.
void SeatRoomMetricsTest::everyControlOnTheDesktop()
{
    QVector<QSize> desks{{960, 540},   {1024, 768},  {1280, 720},  {1280, 1024}, {1366, 728},  {1366, 768},
                         {1440, 900},  {1536, 864},  {1600, 900},  {1920, 1040}, {1920, 1080}, {1920, 1200},
                         {2560, 1080}, {2560, 1440}, {3440, 1440}, {3840, 1080}, {3840, 1600}, {3840, 2160},
                         {5120, 1440}, {1080, 1920}, {800, 600},   {640, 480}};
    for (int h = 600; h <= 2200; h += 37)
        for (int w = 800; w <= 4 * h && w <= 6000; w += 53)
            desks.append({w, h});
    int checked = 0;
    for (Room room : {Room::SixteenSeat, Room::LargeClass}) {
        for (const QSize &desk : qAsConst(desks)) {
            const SeatRoomMetrics m = SeatRoomMetrics::compute(room, desk.width(), desk.height());
            const QRect screen(QPoint(0, 0), desk);
            const QString where =
                QStringLiteral("%1 %2x%3").arg(int(room)).arg(desk.width()).arg(desk.height());
            const auto controls = m.controls();
            for (const auto &control : controls) {
                QVERIFY2(!control.second.isEmpty() && screen.contains(control.second),
                         qPrintable(where + QStringLiteral(": ") + control.first));
            }
            const QRect panel(QPoint(0, 0), m.ownPanel.size());
            for (const QRect &button : {m.handUpButton, m.penButton, m.undoButton})
                QVERIFY2(panel.contains(button), qPrintable(where));
            for (int i = 0; i < SeatRoomMetrics::SeatCount; ++i) {
                QVERIFY2(m.seatArea.contains(m.seatRect(i)), qPrintable(where + QStringLiteral(" seat")));
                QVERIFY2(m.seatArea.contains(QRect(m.seatArea.topLeft() + m.seatHome[size_t(i)], m.seatSize)),
                         qPrintable(where + QStringLiteral(" home")));
            }
            QVERIFY2(m.boardStack.right() < m.teacherTile.left() && m.teacherTile.right() < m.seatArea.left(),
                     qPrintable(where));
            QVERIFY2(m.clock.right() < m.strip.left() && m.strip.right() < m.seatArea.left(),
                     qPrintable(where));
            if (desk.width() <= 2 * desk.height()) {
                QCOMPARE(m.sideWidth, m.uncappedSideWidth);
            } else {
                QVERIFY2(m.hint.bottom() <= m.seatArea.bottom(), qPrintable(where));
            }
            ++checked;
        }
    }
    QVERIFY(checked > 0);
}

void SeatRoomMetricsTest::spacingFit_data()
{
    QTest::addColumn<QVector<int>>("asked");
    QTest::addColumn<int>("room");
    QTest::addColumn<SpacingFit::Surplus>("surplus");
    QTest::addColumn<QVector<int>>("expected");

    const auto both = SpacingFit::Surplus::BothEnds;
    const auto last = SpacingFit::Surplus::LastEnd;
    QTest::newRow("halved") << QVector<int>{18, 20, 70, 10, 18} << 68 << both
                            << QVector<int>{9, 10, 35, 5, 9};
    QTest::newRow("truncation rest to both ends")
        << QVector<int>{18, 20, 70, 10, 18} << 69 << both << QVector<int>{9, 10, 35, 5, 10};
    QTest::newRow("truncation rest to the last")
        << QVector<int>{0, 9, 9, 5, 48} << 66 << last << QVector<int>{0, 8, 8, 4, 46};
    QTest::newRow("fits: surplus to both ends")
        << QVector<int>{10, 20, 10} << 60 << both << QVector<int>{20, 20, 20};
    QTest::newRow("fits: odd surplus") << QVector<int>{10, 20, 10} << 41 << both << QVector<int>{10, 20, 11};
    QTest::newRow("fits: surplus to the last")
        << QVector<int>{3, 4, 5} << 20 << last << QVector<int>{3, 4, 13};
    QTest::newRow("exact") << QVector<int>{3, 4, 5} << 12 << both << QVector<int>{3, 4, 5};
    QTest::newRow("no room") << QVector<int>{3, 4, 5} << -7 << both << QVector<int>{0, 0, 0};
    QTest::newRow("negative asked") << QVector<int>{-3, 4, 5} << 9 << last << QVector<int>{0, 4, 5};
    QTest::newRow("one gap") << QVector<int>{8} << 5 << both << QVector<int>{5};
    QTest::newRow("none") << QVector<int>{} << 5 << both << QVector<int>{};
    QTest::newRow("large values") << QVector<int>{1 << 30, 1 << 30} << (1 << 30) << both
                                  << QVector<int>{1 << 29, 1 << 29};
}

void SeatRoomMetricsTest::spacingFit()
{
    QFETCH(QVector<int>, asked);
    QFETCH(int, room);
    QFETCH(SpacingFit::Surplus, surplus);
    QTEST(SpacingFit::fit(asked, room, surplus), "expected");
}

QTEST_APPLESS_MAIN(SeatRoomMetricsTest)
#include "tst_seatroommetrics.moc"
