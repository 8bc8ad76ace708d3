/*
 * Drives the picture picker and its host by simulated clicks and list texts, then checks what they
 * report. The first three tests use a bare HeadSelecteWidget and cover its preset choice, a choice
 * by click and the rule that one button stays checked. The offer test feeds scripted lists to a
 * HeadPickerHost and compares one answer per step. The last test closes the picker from inside the
 * host's signal and flushes posted deletions before it expects the widget to be gone.
 */
#include "tst_head_picker.h"

#include "rooms/HeadPickerHost.h"
#include "rooms/HeadSelecteWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Adds up the checked flags as 0 or 1, so a result other than 1 shows a lost or a doubled choice.
int checkedCount(const HeadSelecteWidget &picker)
{
    int checked = 0;
    for (int k = 0; k < HeadSelecteWidget::Pictures; ++k)
        checked += picker.headButton(k)->isChecked();
    return checked;
}

QImage previewImage(const HeadSelecteWidget &picker)
{
    // Qt::ReturnByValue picks the overload that returns a pixmap instead of a pointer; as an image
    // it can be compared pixel by pixel.
    return picker.previewLabel()->pixmap(Qt::ReturnByValue).toImage();
}

QImage picture(int number)
{
    // Size and smoothing have to match the picker's own scaling exactly, because the tests compare
    // the images for equality.
    return QPixmap(HeadSelecteWidget::picturePath(number))
        .scaled(76, 76, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .toImage();
}

// {"uid","icon"} entries as the avatar list holds them: a JSON array of JSON texts.
QString avatars(const QVector<QPair<int, int>> &entries)
{
    QStringList texts;
    // Each entry is itself a JSON string, hence the escaped inner quotes: {12, 5} becomes
    // "{\"uid\":\"12\",\"icon\":\"5\"}".
    for (const auto &entry : entries)
        texts << QStringLiteral(R"("{\"uid\":\"%1\",\"icon\":\"%2\"}")").arg(entry.first).arg(entry.second);
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

void TestHeadPicker::confirmAtOnce()
{
    HeadSelecteWidget picker;
    QCOMPARE(picker.size(), QSize(598, 507));
    QSignalSpy closed(&picker, &HeadSelecteWidget::sigClosed);
    QTest::mouseClick(picker.sureButton(), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toInt(), 1);
    // Two null images would compare equal, so a picture that fails to load has to be caught before
    // the comparison.
    QVERIFY(!picture(1).isNull());
    QCOMPARE(previewImage(picker), picture(1));
}

void TestHeadPicker::chooseThirteen()
{
    HeadSelecteWidget picker;
    // Shown first, so that any layout has run before the button positions are compared.
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy closed(&picker, &HeadSelecteWidget::sigClosed);
    // Row 2, column 0 of the six-wide grid.
    QPushButton *thirteen = picker.headButton(12);
    QCOMPARE(thirteen->y() > picker.headButton(6)->y(), true);
    QCOMPARE(thirteen->x(), picker.headButton(0)->x());
    QTest::mouseClick(thirteen, Qt::LeftButton);
    // Buttons count from 0 and pictures from 1, so button 12 stands for number 13.
    QCOMPARE(picker.selectedNumber(), 13);
    QCOMPARE(previewImage(picker), picture(13));
    QTest::mouseClick(picker.sureButton(), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toInt(), 13);
}

void TestHeadPicker::oneChecked()
{
    HeadSelecteWidget picker;
    QCOMPARE(checkedCount(picker), 1);
    QVERIFY(picker.headButton(0)->isChecked());
    // 23 comes twice in a row: clicking the button that is already checked must not uncheck it.
    for (int k : {5, 23, 23, 0, 17}) {
        QTest::mouseClick(picker.headButton(k), Qt::LeftButton);
        QCOMPARE(checkedCount(picker), 1);
        QVERIFY(picker.headButton(k)->isChecked());
        QCOMPARE(picker.selectedNumber(), k + 1);
    }
    // A number out of range changes nothing.
    picker.select_header(24);
    picker.select_header(-1);
    // The last click was on button 17, so number 18 has to survive both calls.
    QCOMPARE(picker.selectedNumber(), 18);
    QCOMPARE(checkedCount(picker), 1);
}

void TestHeadPicker::offers_data()
{
    QTest::addColumn<QStringList>("lists");
    // For each list: "open" when it opened the picker, "own N" when it held the own picture,
    // "-" otherwise; "close" closes an open picker first; "reset" offers again; "other" hands
    // the next list to another student.
    QTest::addColumn<QStringList>("expected");

    // The steps run as user 7 until "other" switches to 8, so the first list carries the own
    // picture 13 and the second does not.
    const QString own = avatars({{12, 5}, {7, 13}});
    const QString others = avatars({{12, 5}});
    QTest::newRow("empty twice") << QStringList{"", "close", ""} << QStringList{"open", "-", "-"};
    // Finding the own picture settles the offer as well: the later list without it opens nothing.
    QTest::newRow("own present") << QStringList{own, others} << QStringList{"own 13", "-"};
    // An offer already made does not keep a later list from reporting the own picture.
    QTest::newRow("own missing") << QStringList{others, own} << QStringList{"open", "own 13"};
    QTest::newRow("empty list") << QStringList{"[]"} << QStringList{"open"};
    // A value that is no list offers nothing and keeps the offer for a later list.
    QTest::newRow("no list first") << QStringList{"{}", "x", ""} << QStringList{"-", "-", "open"};
    QTest::newRow("next class") << QStringList{"", "close", "reset", ""}
                                << QStringList{"open", "-", "-", "open"};
    QTest::newRow("another student") << QStringList{others, "close", "other", others}
                                     << QStringList{"open", "-", "-", "open"};
    // Offered again while the picker is still open: one picker.
    QTest::newRow("still open") << QStringList{"", "reset", ""} << QStringList{"open", "-", "-"};
}

void TestHeadPicker::offers()
{
    QFETCH(QStringList, lists);
    QFETCH(QStringList, expected);

    QWidget window;
    window.resize(1366, 768);
    HeadPickerHost host(&window);
    uid_t ownUid = 7;
    QStringList answers;
    for (const QString &list : lists) {
        // The control words are taken out before parsing. Each still adds a "-", so answers and
        // steps stay paired one to one.
        if (list == QLatin1String("close")) {
            host.closePicker();
            answers << QStringLiteral("-");
            continue;
        }
        if (list == QLatin1String("reset") || list == QLatin1String("other")) {
            if (list == QLatin1String("reset"))
                host.resetOffer();
            else
                ownUid = 8;
            answers << QStringLiteral("-");
            continue;
        }
        const HeadPickerHost::Applied applied = host.vParseHeaderIconData(list, ownUid);
        if (applied.pickerOpened)
            answers << QStringLiteral("open");
        else if (applied.ownIcon)
            answers << QStringLiteral("own %1").arg(*applied.ownIcon);
        else
            answers << QStringLiteral("-");
    }
    // A closed picker may still wait for its deferred deletion, and no event loop runs here, so
    // the deletions are carried out before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window.findChildren<HeadSelecteWidget *>().size(), host.isPickerOpen() ? 1 : 0);
    QCOMPARE(answers, expected);
}

void TestHeadPicker::closedFromItsOwnSignal()
{
    QWidget window;
    window.resize(1366, 768);
    HeadPickerHost host(&window);
    QVERIFY(host.vParseHeaderIconData(QString(), 7).pickerOpened);
    QWidget *backdrop = host.backdrop();
    QCOMPARE(backdrop->objectName(), QStringLiteral("UserInfoBkg"));
    QCOMPARE(backdrop->geometry(), QRect(0, 0, 1366, 768));
    // Centred in the window: x is 768 / 2 = 384, and y is 261 / 2 = 130 by integer division.
    QCOMPARE(host.picker()->geometry(), QRect((1366 - 598) / 2, (768 - 507) / 2, 598, 507));

    // A QPointer turns null when the widget is deleted, which lets the checks below tell closed
    // from deleted.
    QPointer<HeadSelecteWidget> picker = host.picker();
    QTest::mouseClick(picker->headButton(12), Qt::LeftButton);
    int chosen = 0;
    // The window's receiver closes the picker while the picker is still emitting.
    connect(&host, &HeadPickerHost::sigChosen, &host, [&](int icon) {
        chosen = icon;
        host.closePicker();
    });
    // The receiver runs inside this call, so the choice is stored and the picker closed by the
    // time it returns.
    QTest::mouseClick(picker->sureButton(), Qt::LeftButton);
    QCOMPARE(chosen, 13);
    QVERIFY(!host.isPickerOpen());
    // Closed but still alive: a deletion during the emit would pull the object from under its own
    // running code.
    QVERIFY(picker);
    // The window itself is never shown, so isVisible() would be false in either case;
    // isVisibleTo() asks about the picker's own hidden state.
    QVERIFY(!picker->isVisibleTo(&window));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!picker);
}

// Widgets need the QApplication that this main function creates.
QTEST_MAIN(TestHeadPicker)
