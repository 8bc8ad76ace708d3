/*
 * Tests the lobby's widgets from outside: it finds child controls by object name, clicks them
 * while signal spies count, and renders widgets into images whose pixels are sampled. The object
 * names, fixed geometries and default texts are therefore part of what the widgets must keep. The
 * pictures are set up once in initTestCase(), which QtTest runs before the other slots. Rendering
 * goes to a QImage cleared to transparent, so an alpha of 0 means that nothing was painted there.
 */
#include "lobby/dialogs/CustomTitle.h"
#include "lobby/dialogs/DimmedBackdrop.h"
#include "lobby/dialogs/ImageResources.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/dialogs/RoundWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestLobbyWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ImageResources::init(); }

    void pictures_data();
    void pictures();

    void messageButtonSets_data();
    void messageButtonSets();
    void messageButtonsEmitOnceAndStayOpen_data();
    void messageButtonsEmitOnceAndStayOpen();
    void messageTexts();
    void messagePaintsItsBackground();

    void titleBar();
    void titlePaintsWhiteBandAfterResize();

    void roundFrame();
    void dimmedBackdrop();
};

// Searches all descendants and returns null when no button has that object name, so callers verify
// the pointer before using it.
static QPushButton *button(QWidget *box, const char *name)
{
    return box->findChild<QPushButton *>(QString::fromLatin1(name));
}

void TestLobbyWidgets::pictures_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path : {":/Image/classroom/loading_img_bj.png",
                             ":/Image/chatroom/tavrinlogo.png",
                             ":/Image/classroom/tavrinlogo.png",
                             ":/Image/classroom/init.png",
                             ":/Image/message/icon_min.png",
                             ":/Image/message/icon_min_hover.png",
                             ":/Image/message/icon_close.png",
                             ":/Image/message/icon_close_hover.png",
                             ":/Image/message/icon_max.png",
                             ":/Image/message/icon_max_hover.png",
                             ":/Image/message/max_nor.png",
                             ":/Image/message/max_hover.png",
                             ":/Image/player/img_background_title.png",
                             ":/Image/player/bkg.png",
                             ":/Image/player/icon_close.png",
                             ":/Image/player/play.png",
                             ":/Image/player/pause.png",
                             ":/Image/player/full_screen.png",
                             ":/Image/player/normal_screen.png",
                             ":/Image/sixteen/jiazai.gif"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestLobbyWidgets::pictures()
{
    QFETCH(QString, path);
    // An image is null both when the path is absent and when its data cannot be decoded, so the
    // GIF row also needs Qt's GIF plugin.
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
}

void TestLobbyWidgets::messageButtonSets_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("sure");
    QTest::addColumn<int>("sureX");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("quit");

    // A lone Sure button is centred: (358 - 116) / 2 is 121. Beside Cancel it moves to 195, which
    // leaves 47 pixels on the right, the same as Cancel has on the left. Types without a Sure
    // button leave it hidden at 121, and a type outside the known ones, such as -1, shows no
    // buttons.
    QTest::newRow("0 notice") << 0 << true << 121 << false << false;
    QTest::newRow("1 cancel and quit") << 1 << false << 121 << true << true;
    QTest::newRow("2 cancel and sure") << 2 << true << 195 << true << false;
    QTest::newRow("3 none") << 3 << false << 121 << false << false;
    QTest::newRow("-1 none") << -1 << false << 121 << false << false;
}

void TestLobbyWidgets::messageButtonSets()
{
    QFETCH(int, type);
    QFETCH(bool, sure);
    QFETCH(int, sureX);
    QFETCH(bool, cancel);
    QFETCH(bool, quit);

    MessageWidget box(type);
    // A child counts as visible only once its window is shown, so the visibility checks below
    // depend on this call.
    box.show();
    QCOMPARE(box.size(), QSize(358, 159));
    QVERIFY(box.testAttribute(Qt::WA_TranslucentBackground));

    QPushButton *sureBtn = button(&box, "MessageWidget_SureBtn");
    QPushButton *cancelBtn = button(&box, "MessageWidget_CancelBtn");
    QPushButton *quitBtn = button(&box, "MessageWidget_QuitBtn");
    // The three buttons exist for every type tested; the type decides which are hidden. That is
    // why the geometry and texts of hidden ones can be checked as well.
    QVERIFY(sureBtn && cancelBtn && quitBtn);

    QCOMPARE(sureBtn->isVisible(), sure);
    QCOMPARE(cancelBtn->isVisible(), cancel);
    QCOMPARE(quitBtn->isVisible(), quit);
    QCOMPARE(sureBtn->geometry(), QRect(sureX, 106, 116, 39));
    QCOMPARE(cancelBtn->geometry(), QRect(47, 106, 116, 39));
    QCOMPARE(quitBtn->geometry(), QRect(195, 106, 116, 39));
    QCOMPARE(sureBtn->text(), QStringLiteral("Sure"));
    QCOMPARE(cancelBtn->text(), QStringLiteral("Cancele"));
    QCOMPARE(quitBtn->text(), QStringLiteral("Quit"));
    for (QPushButton *b : {sureBtn, cancelBtn, quitBtn}) {
        QVERIFY(b->isFlat());
        // NoFocus keeps both Tab and a click from moving the keyboard focus to a button.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    }
}

void TestLobbyWidgets::messageButtonsEmitOnceAndStayOpen_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<int>("which"); // 0 sure, 1 cancel, 2 quit

    QTest::newRow("notice sure") << 0 << "MessageWidget_SureBtn" << 0;
    QTest::newRow("question quit") << 1 << "MessageWidget_QuitBtn" << 2;
    QTest::newRow("question cancel") << 1 << "MessageWidget_CancelBtn" << 1;
    QTest::newRow("leave sure") << 2 << "MessageWidget_SureBtn" << 0;
    QTest::newRow("leave cancel") << 2 << "MessageWidget_CancelBtn" << 1;
}

void TestLobbyWidgets::messageButtonsEmitOnceAndStayOpen()
{
    QFETCH(int, type);
    QFETCH(QString, buttonName);
    QFETCH(int, which);

    MessageWidget box(type);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy sure(&box, &MessageWidget::sigSureClicked);
    QSignalSpy cancel(&box, &MessageWidget::sigCancelClicked);
    QSignalSpy quit(&box, &MessageWidget::sigQuitClicked);

    QPushButton *target = box.findChild<QPushButton *>(buttonName);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);

    // All three counts are compared, so a button wired to a second signal, or emitting twice,
    // fails as well.
    QCOMPARE(sure.count(), which == 0 ? 1 : 0);
    QCOMPARE(cancel.count(), which == 1 ? 1 : 0);
    QCOMPARE(quit.count(), which == 2 ? 1 : 0);
    // A click just emits; closing the box is left to whoever receives the signal.
    QVERIFY(box.isVisible());
}

void TestLobbyWidgets::messageTexts()
{
    MessageWidget box(0);
    auto *title = box.findChild<QLabel *>(QStringLiteral("MessageWidget_Title"));
    auto *content = box.findChild<QLabel *>(QStringLiteral("MessageWidget_Content"));
    QVERIFY(title && content);
    QCOMPARE(title->text(), QStringLiteral("Prompt"));
    QVERIFY(content->text().isEmpty());
    QCOMPARE(content->geometry(), QRect(5, 60, 348, 40));
    QVERIFY(content->wordWrap());

    box.setTitle(QStringLiteral("Notice"));
    box.setContent(QStringLiteral("Are you sure leave?"));
    QCOMPARE(title->text(), QStringLiteral("Notice"));
    QCOMPARE(content->text(), QStringLiteral("Are you sure leave?"));

    // A long text wraps inside the label and never grows it.
    box.setContent(
        QString(400, QLatin1Char('w')).replace(QLatin1String("wwwwwwww"), QLatin1String("wwwwwww ")));
    // The replacement turns 400 letters into fifty groups of seven and a space. Without the
    // spaces, word wrapping would have no place to break the line.
    QCOMPARE(content->geometry(), QRect(5, 60, 348, 40));
}

void TestLobbyWidgets::messagePaintsItsBackground()
{
    // Type 3 shows no buttons, and the content is still empty, so the sampled points show the
    // background itself. The box need not be shown, since render() also works on a hidden widget.
    MessageWidget box(3);
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    box.render(&image);
    // The picture's body is white; its top band is orange.
    QCOMPARE(QColor(image.pixel(179, 80)), QColor(Qt::white));
    const QColor band = image.pixel(179, 5);
    // Thresholds instead of an exact colour let the shade of the picture vary slightly.
    QVERIFY2(band.red() > 200 && band.blue() < 100, qPrintable(band.name()));
}

void TestLobbyWidgets::titleBar()
{
    CustomTitle title;
    // The width fixes the position expected of the close button: QRect::right() is the last column
    // inside the rectangle, so a 5-pixel margin puts it at 794, not 795.
    title.resize(800, 30);
    title.show();
    QVERIFY(QTest::qWaitForWindowExposed(&title));

    QCOMPARE(title.title(), QStringLiteral("dizirediz"));
    title.setTitle(QStringLiteral("dizirediz V1.2.3"));
    QCOMPARE(title.title(), QStringLiteral("dizirediz V1.2.3"));

    QPushButton *minBtn = button(&title, "MinBtn");
    QPushButton *maxBtn = button(&title, "MaxBtn");
    QPushButton *closeBtn = button(&title, "CloseBtn");
    QVERIFY(minBtn && maxBtn && closeBtn);
    QVERIFY(minBtn->isVisible());
    QVERIFY(closeBtn->isVisible());
    QVERIFY(!maxBtn->isVisible());
    QVERIFY(maxBtn->isCheckable());
    QCOMPARE(closeBtn->size(), QSize(20, 20));
    // Close sits at the right edge inside the 5-pixel margin, minimise two pixels left of it
    // (the hidden maximise button takes no room).
    QCOMPARE(closeBtn->geometry().right(), 800 - 5 - 1);

    QSignalSpy minSpy(&title, &CustomTitle::sigMinBtn);
    QSignalSpy maxSpy(&title, &CustomTitle::sigMaxBtn);
    QSignalSpy closeSpy(&title, &CustomTitle::sigCloseBtn);
    QTest::mouseClick(minBtn, Qt::LeftButton);
    QTest::mouseClick(closeBtn, Qt::LeftButton);
    QCOMPARE(minSpy.count(), 1);
    QCOMPARE(closeSpy.count(), 1);
    // Neither of the other two clicks may reach the maximise signal.
    QCOMPARE(maxSpy.count(), 0);

    // Only a caller that shows the maximise button gets its signal, with the checked state.
    maxBtn->show();
    QTest::mouseClick(maxBtn, Qt::LeftButton);
    QCOMPARE(maxSpy.count(), 1);
    // The button is checkable and starts unchecked, so its first click reports true; another click
    // would report false.
    QCOMPARE(maxSpy.at(0).at(0).toBool(), true);
}

void TestLobbyWidgets::titlePaintsWhiteBandAfterResize()
{
    CustomTitle title;
    // The transparent style keeps a style background from filling the area, so the white found
    // below must come from the widget's own painting.
    title.setStyleSheet(QStringLiteral("CustomTitle{background: transparent;}"));
    // The second, much larger width catches a band that keeps its earlier width: the sample at
    // column 1198 would then not be white.
    for (int width : {300, 1200}) {
        // A height of 40 leaves ten rows under the band. Row 29 is the band's last row, and row 35
        // must stay clear.
        title.resize(width, 40);
        QImage image(title.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        title.render(&image);
        // White across the whole width in the top 30 rows, nothing below.
        QCOMPARE(QColor(image.pixel(width - 2, 15)), QColor(Qt::white));
        QCOMPARE(QColor(image.pixel(width / 2, 29)), QColor(Qt::white));
        QCOMPARE(qAlpha(image.pixel(width / 2, 35)), 0);
    }
}

void TestLobbyWidgets::roundFrame()
{
    RoundWidget frame;
    frame.resize(800, 500);
    frame.setTitle(QStringLiteral("playback"));
    QCOMPARE(frame.title(), QStringLiteral("playback"));
    QVERIFY(frame.testAttribute(Qt::WA_TranslucentBackground));
    auto *panel = frame.findChild<QWidget *>(QStringLiteral("RoundWidget_Panel"));
    QVERIFY(panel);
    // In an 800 by 500 frame this leaves 20 pixels on the left, 45 above, 35 on the right and 25
    // below. The right side is wider by the 15 pixels that the background picture does not cover.
    QCOMPARE(panel->geometry(), QRect(20, 45, 745, 430));

    QImage image(frame.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    frame.render(&image);
    // The background picture ends 15 pixels short of the right edge.
    QVERIFY(qAlpha(image.pixel(790, 250)) == 0);
    // Column 790 above lies in the uncovered strip from 785 to 799. Column 10 is left of the
    // panel, so its opacity comes from the frame's background and not from the panel.
    QVERIFY(qAlpha(image.pixel(10, 250)) == 255);
}

// Painting on a widget belongs inside its paintEvent(), so this minimal widget gives
// DimmedBackdrop::paint() a valid place to be called from.
class BackdropDialog : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { DimmedBackdrop::paint(this); }
};

void TestLobbyWidgets::dimmedBackdrop()
{
    BackdropDialog dialog;
    dialog.resize(120, 80);
    QImage image(dialog.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out DrawWindowBackground, which is among the default flags. With
    // it the palette's background would be filled in first and the alpha would no longer be 50.
    dialog.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Two opposite corners and the centre show that the whole area is covered; (119, 79) is the
    // last pixel of a 120 by 80 widget.
    for (const QPoint &p : {QPoint(0, 0), QPoint(119, 79), QPoint(60, 40)}) {
        // fromRgba() keeps the alpha, whereas constructing a QColor directly from the pixel would
        // make it opaque.
        const QColor c = QColor::fromRgba(image.pixel(p));
        QCOMPARE(c.alpha(), 50);
        // At alpha 50, blending through 8-bit premultiplied values loses precision: 30 * 50 / 255
        // rounds to 6, which converts back to about 31. The tolerance of 2 allows for that.
        QVERIFY(qAbs(c.red() - 30) <= 2 && qAbs(c.green() - 30) <= 2 && qAbs(c.blue() - 46) <= 2);
    }
}

QTEST_MAIN(TestLobbyWidgets)
#include "tst_lobby_widgets.moc"
