/*
 * Checks how the answer cards lay out their options, count down, submit and report, for
 * OptionWidget and for the four looks of OptionWidgetBigClass. makeCard builds and shows a card
 * with its running timers stretched to a day; the tests then call the timer slots themselves, so
 * clock, countdown and frames advance tick by tick. Plain, bar and panel cards answer on a
 * confirm. Egg and treasure send at the click and emit sigOwerAnswer only after their frames. The
 * expected JSON depends on the user set in initTestCase, which QtTest runs first.
 */
#include "CardProbe.h"

#include "activities/AnswerSubmit.h"
#include "activities/OptionWidget.h"
#include "activities/OptionWidgetBigClass.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "tools/localservice/MessageServer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Each card class gives its option buttons one shared object name, by which the tests find them;
// the confirm button has another.
const QString PlainButton = QStringLiteral("AnswerHintPage_AnswerBtn");
const QString ThemedButton = QStringLiteral("AnswerHintPageBigClass_AnswerBtn");

// The looks a card can have: the plain card and the themed card's four.
enum Look
{
    Plain,
    Egg,
    Treasure,
    Bar,
    Panel
};

// Owns one card of either class, which is deleted with this object. Exactly one of plain() and
// themed() is not null while the card exists, and the tests branch on that.
struct AnyCard
{
    std::unique_ptr<QWidget> widget;
    QString buttonName;

    OptionWidget *plain() const { return qobject_cast<OptionWidget *>(widget.get()); }
    OptionWidgetBigClass *themed() const { return qobject_cast<OptionWidgetBigClass *>(widget.get()); }
};

AnyCard makeCard(Look look, int optionCount, const QString &right, int width = 1366, int height = 738)
{
    AnyCard card;
    if (look == Plain) {
        auto *c = new OptionWidget(width, height);
        c->setOptions(optionCount, right);
        card.widget.reset(c);
        card.buttonName = PlainButton;
    } else {
        auto *c = new OptionWidgetBigClass(width, height);
        // Mode 0 is the egg, 1 the treasure, 2 the bar or the panel. The second argument is true
        // for the bar and matters only in mode 2.
        c->setAnswerMode(look == Egg ? 0 : look == Treasure ? 1 : 2, look != Panel);
        c->setOptions(optionCount, right);
        card.widget.reset(c);
        card.buttonName = ThemedButton;
    }
    // The test ticks the card's clocks by hand: the timers running since its construction must not
    // tick on their own while it is first shown, however slow the machine (a day is never reached).
    for (QTimer *timer : card.widget->findChildren<QTimer *>()) {
        // Only running timers are stretched. A timer that starts later, such as the one for the
        // frames, keeps its own interval, which deletedMidWayRunsNothing relies on.
        if (timer->isActive())
            timer->setInterval(24 * 3600 * 1000);
    }
    card.widget->show();
    QCoreApplication::processEvents();
    return card;
}

// Gives null when no button bears the letter, also for a clicked egg or mound, which has lost its
// text. A test that needs such a button must keep the pointer from before the click.
QPushButton *option(QWidget *card, const QString &name, const QString &letter)
{
    const auto buttons = card->findChildren<QPushButton *>(name);
    for (QPushButton *b : buttons)
        if (b->text() == letter)
            return b;
    return nullptr;
}

// The answer clock as its timer would run it: only while it is active.
template <class Card> void runAnswerClock(Card *card, int ticks)
{
    // The check comes before every tick, so ticks after the clock has stopped do nothing. One tick
    // adds 100 to the submitted time: 3 ticks give 300.
    for (int i = 0; i < ticks; ++i)
        if (card->isAnswerClockActive())
            card->time_out();
}

QJsonObject parse(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

} // namespace

class TestAnswerCards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void optionLayout_data();
    void optionLayout();
    void submitBytes_data();
    void submitBytes();
    void confirmOnlyOnce_data();
    void confirmOnlyOnce();
    void submitReachesMessageServer();
    void themedClickAnimates_data();
    void themedClickAnimates();
    void countdown_data();
    void countdown();
    void countdownEndsAnimationStillReports();
    void heldOverCountdownEnd_data();
    void heldOverCountdownEnd();
    void themedLooks_data();
    void themedLooks();
    void cursorStaysOnCard();
    void smallAreas_data();
    void smallAreas();
    void eachCardAnimatesFromFirstFrame();
    void deletedFromOwnSignal();
    void deletedMidWayRunsNothing();
};

void TestAnswerCards::initTestCase()
{
    // Both values end up in the submitted JSON, user_id as the text "4711". The instance is
    // shared, so they hold for the whole run.
    HttpInterFace::instance()->user_id = 4711;
    HttpInterFace::instance()->name = QStringLiteral("Li Lei");
}

void TestAnswerCards::optionLayout_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("rows");

    // This list and the two below go by the same index. Counts below 2 or above 6 must show no
    // letters at all, even an absurd 1000000.
    const QList<int> counts{-1, 0, 1, 2, 3, 4, 5, 6, 7, 1000000};
    const QStringList twoRows{"", "", "", "AB", "ABC", "ABC|D", "ABC|DE", "ABC|DEF", "", ""};
    const QStringList oneRow{"", "", "", "AB", "ABC", "ABCD", "ABCDE", "ABCDEF", "", ""};
    const QList<QPair<int, const char *>> looks{
        {Plain, "plain"}, {Egg, "egg"}, {Treasure, "treasure"}, {Bar, "bar"}, {Panel, "panel"}};
    for (const auto &look : looks) {
        // Plain and panel break the row after three letters, the others keep one row.
        const bool two = look.first == Plain || look.first == Panel;
        for (int i = 0; i < counts.size(); ++i)
            QTest::addRow("%s %d", look.second, counts[i])
                << look.first << counts[i] << (two ? twoRows[i] : oneRow[i]);
    }
}

void TestAnswerCards::optionLayout()
{
    QFETCH(int, look);
    QFETCH(int, count);
    QFETCH(QString, rows);

    AnyCard card = makeCard(Look(look), count, QStringLiteral("A"), 1920, 1080);
    QCOMPARE(CardProbe::optionRows(card.widget.get(), card.buttonName), rows);
}

void TestAnswerCards::submitBytes_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<bool>("bRight");
    QTest::addColumn<QString>("json");

    // Three clock ticks before the first click, two after it: the time is the first click's.
    QTest::newRow("B then D, D right")
        << "D"
        << "BD" << true
        << R"({"command":"submit","content":{"icon":"3","time":300,"userAnswer":"D","userId":"4711","userName":"Li Lei"},"domain":"i-clicker","domain_id":37})";
    // Same clicks as above with B right: the last letter decides, so the first click on B counts
    // only for the time.
    QTest::newRow("B then D, B right")
        << "B"
        << "BD" << false
        << R"({"command":"submit","content":{"icon":"3","time":300,"userAnswer":"D","userId":"4711","userName":"Li Lei"},"domain":"i-clicker","domain_id":37})";
    QTest::newRow("no right answer")
        << ""
        << "A" << false
        << R"({"command":"submit","content":{"icon":"3","time":300,"userAnswer":"A","userId":"4711","userName":"Li Lei"},"domain":"i-clicker","domain_id":37})";
    // The comparison minds case: "A" does not match "a", and the right answer is reported as it
    // was given.
    QTest::newRow("lower-case right answer")
        << "a"
        << "A" << false
        << R"({"command":"submit","content":{"icon":"3","time":300,"userAnswer":"A","userId":"4711","userName":"Li Lei"},"domain":"i-clicker","domain_id":37})";
}

void TestAnswerCards::submitBytes()
{
    QFETCH(QString, right);
    QFETCH(QString, clicks);
    QFETCH(bool, bRight);
    QFETCH(QString, json);

    // Egg and treasure are left out because they send at the click and need no confirm;
    // themedClickAnimates covers them.
    for (Look look : {Plain, Panel, Bar}) {
        AnyCard card = makeCard(look, 4, right);
        if (card.plain())
            card.plain()->setIcon(3);
        else
            card.themed()->setIcon(3);
        // The pointer is a QWidget, which has no such signal, so the spy looks it up by its text
        // at run time.
        QSignalSpy answered(card.widget.get(), SIGNAL(sigOwerAnswer(bool, QString, QString)));

        for (int i = 0; i < clicks.size(); ++i) {
            if (card.plain())
                runAnswerClock(card.plain(), i == 0 ? 3 : 2);
            else
                runAnswerClock(card.themed(), i == 0 ? 3 : 2);
            option(card.widget.get(), card.buttonName, clicks.mid(i, 1))->click();
        }
        QCOMPARE(answered.count(), 0);
        if (card.plain())
            card.plain()->sure_btn_clicked();
        else
            card.themed()->sure_btn_clicked();

        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered[0][0].toBool(), bRight);
        QCOMPARE(answered[0][1].toString(), right);
        QCOMPARE(answered[0][2].toString(), json);
        // The comparison above has shown that this text was sent, so checking its types checks the
        // card: ids and icon are text, time and domain_id numbers.
        const QJsonObject content = parse(json).value("content").toObject();
        QVERIFY(content.value("userId").isString());
        QVERIFY(content.value("icon").isString());
        QVERIFY(content.value("time").isDouble());
        QVERIFY(parse(json).value("domain_id").isDouble());
    }
}

void TestAnswerCards::confirmOnlyOnce_data()
{
    QTest::addColumn<int>("look");
    QTest::newRow("plain") << int(Plain);
    QTest::newRow("panel") << int(Panel);
    QTest::newRow("bar") << int(Bar);
}

void TestAnswerCards::confirmOnlyOnce()
{
    QFETCH(int, look);
    AnyCard card = makeCard(Look(look), 3, "C");
    QSignalSpy answered(card.widget.get(), SIGNAL(sigOwerAnswer(bool, QString, QString)));
    auto confirm = [&] {
        if (card.plain())
            card.plain()->sure_btn_clicked();
        else
            card.themed()->sure_btn_clicked();
    };

    confirm(); // nothing chosen yet
    QCOMPARE(answered.count(), 0);

    option(card.widget.get(), card.buttonName, "C")->click();
    confirm();
    confirm();
    QCOMPARE(answered.count(), 1);
    // The confirm locks every letter, so the click on A below meets a disabled button, which
    // click() ignores.
    for (const char *letter : {"A", "B", "C"})
        QVERIFY(!option(card.widget.get(), card.buttonName, letter)->isEnabled());
    // Neither a click on another letter nor a further confirm sends again.
    option(card.widget.get(), card.buttonName, "A")->click();
    confirm();
    QCOMPARE(answered.count(), 1);
}

void TestAnswerCards::submitReachesMessageServer()
{
    MessageServer server;
    // Port 0 lets the system pick a free port, which server.port() gives back for the connection.
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    SocketHandler *socket = SocketHandler::instance();
    QSignalSpy loggedIn(socket, &SocketHandler::sigLoginSuccess);
    socket->setIdentity("room-1", "4711");
    socket->connectToServer("127.0.0.1", QString::number(server.port()));
    QVERIFY(loggedIn.wait(TestWait));

    OptionWidget card(1366, 738);
    card.setOptions(2, "B");
    // The student clicks a card that shows.
    card.show();
    QSignalSpy answered(&card, &OptionWidget::sigOwerAnswer);
    option(&card, PlainButton, "B")->click();
    card.sure_btn_clicked();
    QCOMPARE(answered.count(), 1);

    OptionWidgetBigClass egg(1366, 738);
    egg.setAnswerMode(0, true);
    egg.setOptions(2, "B");
    // Index 0 is option A, which is wrong here; it is sent all the same, at once and without a
    // confirm.
    egg.answer_btn_clicked(0);

    // The messages travel over a real socket, so the test runs the event loop until both have
    // arrived.
    QTRY_COMPARE_WITH_TIMEOUT(server.receivedOfType(SocketMsgType::SendRoomMessage).size(), 2, TestWait);
    const auto frames = server.receivedOfType(SocketMsgType::SendRoomMessage);
    QCOMPARE(frames[0].entryText(0), answered[0][2].toString());
    QCOMPARE(parse(frames[1].entryText(0)).value("domain").toString(), QStringLiteral("yoka"));
    // The SocketHandler instance outlives this test but the server does not; closing here keeps
    // later submits off a dead connection.
    socket->closeConnection();
}

void TestAnswerCards::themedClickAnimates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("frames");
    QTest::addColumn<bool>("bRight");

    QTest::newRow("egg, right") << 0 << "B"
                                << "B"
                                << "yoka"
                                << "zadan_right" << true;
    QTest::newRow("egg, wrong") << 0 << "B"
                                << "C"
                                << "yoka"
                                << "zadan_wrong" << false;
    QTest::newRow("treasure, right") << 1 << "A"
                                     << "A"
                                     << "orb"
                                     << "wabao_right" << true;
    QTest::newRow("treasure, wrong") << 1 << "A"
                                     << "C"
                                     << "orb"
                                     << "wabao_wrong" << false;
}

void TestAnswerCards::themedClickAnimates()
{
    QFETCH(int, mode);
    QFETCH(QString, right);
    QFETCH(QString, clicked);
    QFETCH(QString, domain);
    QFETCH(QString, frames);
    QFETCH(bool, bRight);

    AnyCard card = makeCard(mode == 0 ? Egg : Treasure, 3, right);
    OptionWidgetBigClass *c = card.themed();
    c->setIcon(9);
    QSignalSpy answered(c, &OptionWidgetBigClass::sigOwerAnswer);
    runAnswerClock(c, 4);
    QPushButton *target = option(c, ThemedButton, clicked);
    target->click();

    // Sent at the click: the themed domain, no "domain_id".
    const QString expected =
        QStringLiteral(
            R"({"command":"submit","content":{"icon":"9","time":400,"userAnswer":"%1","userId":"4711","userName":"Li Lei"},"domain":"%2"})")
            .arg(clicked, domain);
    QVERIFY(c->isFrameTimerActive());
    QVERIFY(!c->isAnswerClockActive());
    // Every option is disabled; only the clicked one loses its letter.
    QCOMPARE(CardProbe::optionRows(c, ThemedButton), QString("ABC").replace(clicked, "?"));
    for (QPushButton *b : c->findChildren<QPushButton *>(ThemedButton))
        QVERIFY(!b->isEnabled());
    // A second click (by any road) sends nothing more.
    c->answer_btn_clicked(0);

    for (int frame = 1; frame <= 8; ++frame) {
        // No event loop runs here, so only these calls advance the frames. Ticks 1 to 8 each show
        // an image, the third for instance zadan_right_03.png, and the ninth stops the timer and
        // reports.
        c->slotPicTimer();
        QVERIFY2(target->styleSheet().contains(QStringLiteral("%1_0%2.png").arg(frames).arg(frame)),
                 qPrintable(target->styleSheet()));
        QCOMPARE(answered.count(), 0);
    }
    c->slotPicTimer();
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered[0][0].toBool(), bRight);
    QCOMPARE(answered[0][1].toString(), right);
    QCOMPARE(answered[0][2].toString(), expected);
    QVERIFY(!c->isFrameTimerActive());
}

void TestAnswerCards::countdown_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QString>("format");
    // These formats apply from the first tick on; before it each look shows "15s". The seconds are
    // not padded, so the plain card shows "00:9s" at 9.
    QTest::newRow("plain") << int(Plain) << "00:%1s";
    QTest::newRow("egg") << int(Egg) << "%1s";
    QTest::newRow("panel") << int(Panel) << "%1s";
}

void TestAnswerCards::countdown()
{
    QFETCH(int, look);
    QFETCH(QString, format);

    AnyCard card = makeCard(Look(look), 4, "A");
    QWidget *w = card.widget.get();
    QSignalSpy answered(w, SIGNAL(sigOwerAnswer(bool, QString, QString)));
    auto tick = [&] {
        if (card.plain())
            card.plain()->slotCountDownTimer();
        else
            card.themed()->slotCountDownTimer();
    };
    auto text = [&] { return card.plain() ? card.plain()->countDownText() : card.themed()->countDownText(); };
    auto clockActive = [&] {
        return card.plain() ? card.plain()->isAnswerClockActive() : card.themed()->isAnswerClockActive();
    };
    auto countActive = [&] {
        return card.plain() ? card.plain()->isCountDownActive() : card.themed()->isCountDownActive();
    };

    QCOMPARE(text(), QStringLiteral("15s"));
    QVERIFY(countActive());
    QVERIFY(clockActive());
    // The first tick shows 15 again, not 14, so the numbers 15 to 1 take 15 ticks and the card
    // hides on the 16th.
    for (int second = 15; second >= 1; --second) {
        tick();
        QCOMPARE(text(), format.arg(second));
        QVERIFY(w->isVisible());
    }
    tick(); // the 16th
    QVERIFY(!w->isVisible());
    // Hiding puts the text back to 15, now in the look's own format; both clocks have stopped and
    // no answer has been reported.
    QCOMPARE(text(), format.arg(15));
    QVERIFY(!countActive());
    QVERIFY(!clockActive());
    QCOMPARE(answered.count(), 0);
}

void TestAnswerCards::countdownEndsAnimationStillReports()
{
    AnyCard card = makeCard(Egg, 2, "A");
    OptionWidgetBigClass *c = card.themed();
    QSignalSpy answered(c, &OptionWidgetBigClass::sigOwerAnswer);
    c->answer_btn_clicked(0);
    // Three frames before the countdown ends and six after make the nine ticks an animation needs.
    // The answer went out at the click, so hiding the card must not stop the frames that lead to
    // the report.
    for (int i = 0; i < 3; ++i)
        c->slotPicTimer();
    for (int i = 0; i < 16; ++i)
        c->slotCountDownTimer();
    QVERIFY(!c->isVisible());
    QVERIFY(c->isFrameTimerActive());
    for (int i = 0; i < 6; ++i)
        c->slotPicTimer();
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered[0][0].toBool(), true);
}

// The student presses the button that answers (the confirm of a card whose letter she chose, or
// the egg or mound) and lets go; the card's 15 seconds run out in between or not. The press and
// the release come through the window, which gives the release to the button pressed, also when
// its card has hidden itself since: a card that has hidden itself takes no answer (nothing sent,
// nothing reported, no frames), one still shown takes it.
void TestAnswerCards::heldOverCountdownEnd_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<bool>("runsOut");
    const QList<QPair<Look, const char *>> looks{
        {Plain, "plain"}, {Egg, "egg"}, {Treasure, "treasure"}, {Bar, "bar"}, {Panel, "panel"}};
    for (const auto &look : looks) {
        QTest::newRow(qPrintable(QStringLiteral("%1, let go in time").arg(QLatin1String(look.second))))
            << int(look.first) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, let go after its time").arg(QLatin1String(look.second))))
            << int(look.first) << true;
    }
}

void TestAnswerCards::heldOverCountdownEnd()
{
    QFETCH(int, look);
    QFETCH(bool, runsOut);

    // The card over a window, as a classroom lays it.
    QWidget window;
    window.resize(1366, 738);
    OptionWidget *plain = nullptr;
    OptionWidgetBigClass *themed = nullptr;
    if (look == Plain) {
        plain = new OptionWidget(1366, 738, &window);
        plain->setOptions(4, "B");
    } else {
        themed = new OptionWidgetBigClass(1366, 738, &window);
        themed->setAnswerMode(look == Egg ? 0 : look == Treasure ? 1 : 2, look != Panel);
        themed->setOptions(4, "B");
    }
    QWidget *card = plain ? static_cast<QWidget *>(plain) : themed;
    // The test ticks the countdown by hand.
    for (QTimer *timer : card->findChildren<QTimer *>()) {
        // makeCard is no use here because the card needs the window as its parent, so its timers
        // are stretched in place.
        if (timer->isActive())
            timer->setInterval(24 * 3600 * 1000);
    }
    window.show();
    // The press and release below go through windowHandle(), which is null until the native window
    // exists, so the window is shown first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy answered(card, SIGNAL(sigOwerAnswer(bool, QString, QString)));

    const QString name = plain ? PlainButton : ThemedButton;
    QPushButton *held = option(card, name, "B");
    QVERIFY(held);
    const bool clickAnswers = look == Egg || look == Treasure;
    if (!clickAnswers) {
        QTest::mouseClick(held, Qt::LeftButton, Qt::NoModifier, held->rect().center());
        held = nullptr;
        // With B chosen, what remains is the confirm, taken as the card's push button whose name
        // is not that of the options.
        for (QPushButton *button : card->findChildren<QPushButton *>()) {
            if (button->objectName() != name)
                held = button;
        }
        QVERIFY(held);
    }
    QVERIFY(held->isVisible());
    const QPoint at = held->mapTo(&window, held->rect().center());
    // Makes sure that nothing lies over the button, as the press goes to the window and finds its
    // target by position.
    QCOMPARE(window.childAt(at), static_cast<QWidget *>(held));

    QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    if (runsOut) {
        // Sixteen ticks, one more than the seconds shown, hide the card while the button is held
        // down.
        for (int i = 0; i < 16; ++i) {
            if (plain)
                plain->slotCountDownTimer();
            else
                themed->slotCountDownTimer();
        }
        QVERIFY(!card->isVisible());
    }
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);

    if (clickAnswers) {
        // The egg or mound sends at the click and plays its frames before it reports.
        QCOMPARE(themed->isFrameTimerActive(), !runsOut);
        QCOMPARE(themed->chosenAnswer(), runsOut ? QString() : QStringLiteral("B"));
    } else {
        QCOMPARE(answered.count(), runsOut ? 0 : 1);
    }
}

void TestAnswerCards::themedLooks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<QRect>("prompt");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("padding");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("veil");

    // At 1920 x 1080: strip height 280, option side 233, treasure padding 93.
    QTest::newRow("egg") << 0 << true << QRect(0, 800, 1920, 280) << 233 << "" << false
                         << int(Qt::BitmapCursor) << false;
    // The strip is as wide as the card and ends at its bottom: 1080 - 280 = 800.
    QTest::newRow("egg, bar flag ignored")
        << 0 << false << QRect(0, 800, 1920, 280) << 233 << "" << false << int(Qt::BitmapCursor) << false;
    QTest::newRow("treasure") << 1 << true << QRect(0, 800, 1920, 280) << 233 << "padding-top:93px" << false
                              << int(Qt::BitmapCursor) << false;
    // The bar keeps 100 free at each side and 10 below: 1920 - 200 = 1720 and 1080 - 100 - 10 =
    // 970.
    QTest::newRow("plain bar") << 2 << true << QRect(100, 970, 1720, 100) << 52 << "" << true
                               << int(Qt::ArrowCursor) << false;
    // The 250 x 260 panel is centred: (1920 - 250) / 2 = 835 and (1080 - 260) / 2 = 410.
    QTest::newRow("plain panel") << 2 << false << QRect(835, 410, 250, 260) << 52 << "" << true
                                 << int(Qt::ArrowCursor) << true;
}

void TestAnswerCards::themedLooks()
{
    QFETCH(int, mode);
    QFETCH(bool, bar);
    QFETCH(QRect, prompt);
    QFETCH(int, side);
    QFETCH(QString, padding);
    QFETCH(bool, confirm);
    QFETCH(int, cursor);
    QFETCH(bool, veil);

    OptionWidgetBigClass card(1920, 1080);
    QCOMPARE(card.stripHeight(), 280);
    QCOMPARE(card.optionSide(), 233);
    card.setAnswerMode(mode, bar);
    card.setOptions(3, "A");
    card.show();
    QCoreApplication::processEvents();

    auto *promptLabel = card.findChild<QLabel *>("OptionWidgetBigClass_PromptLabel");
    QCOMPARE(promptLabel->geometry(), prompt);
    QPushButton *a = option(&card, ThemedButton, "A");
    QPushButton *c = option(&card, ThemedButton, "C");
    QCOMPARE(a->size(), QSize(side, side));
    if (!padding.isEmpty())
        QVERIFY(a->styleSheet().contains(padding));
    if (mode != 2) {
        // One row centred in the strip, 3 pixels apart.
        QCOMPARE(option(&card, ThemedButton, "B")->x() - (a->x() + side), 3);
        // Three sides of 233 and two gaps of 3 take 705 of 1920; the 1215 left over cannot be
        // halved evenly, so the margins may differ by 1.
        QVERIFY(qAbs(a->x() - (prompt.width() - (c->x() + side))) <= 1);
    }
    bool confirmShown = false;
    for (QPushButton *b : promptLabel->findChildren<QPushButton *>())
        if (b->objectName() != ThemedButton && b->isVisibleTo(&card))
            confirmShown = true;
    QCOMPARE(confirmShown, confirm);
    QCOMPARE(int(card.cursor().shape()), cursor);

    // The veil darkens the whole card as two layers of alpha 40 would; otherwise the page shows.
    const QImage image = CardProbe::renderOnWhite(&card);
    // 215 is 255 - 40, what one layer lets through. In whole numbers this gives 181; painting may
    // round at each layer, hence the tolerance of 1.
    const int twoLayers = 255 * 215 * 215 / (255 * 255);
    // The pixel lies outside every prompt rectangle in the table, so it shows the veil or the bare
    // page.
    const int shade = qRed(image.pixel(40, 40));
    if (veil)
        QVERIFY2(qAbs(shade - twoLayers) <= 1, qPrintable(QString::number(shade)));
    else
        QCOMPARE(shade, 255);
}

void TestAnswerCards::cursorStaysOnCard()
{
    QWidget board;
    board.resize(1366, 738);
    board.setCursor(Qt::CrossCursor); // the pen
    board.show();
    // The three cards share one board, so a cursor left behind by one would show up at the next.
    for (int mode : {0, 1, 2}) {
        auto *card = new OptionWidgetBigClass(1366, 738, &board);
        card->setAnswerMode(mode, true);
        card->setOptions(2, "A");
        card->show();
        // Enter and leave are sent by hand so the test does not depend on where the real pointer
        // is. They must set no application-wide cursor, as it could outlive the card and hide the
        // pen's.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(card, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(card, &leave);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        delete card;
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(board.cursor().shape(), Qt::CrossCursor);
    }
}

void TestAnswerCards::smallAreas_data()
{
    QTest::addColumn<int>("look");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QRect>("panel");

    // The panel keeps its size and sits at a negative offset, cut by the card's edges.
    QTest::newRow("plain 200 x 150") << int(Plain) << QSize(200, 150) << QRect(-25, -55, 250, 260);
    // One pixel to spare in each direction: 1 / 2 is 0 in whole numbers, so the panel sits at the
    // corner.
    QTest::newRow("plain 251 x 261") << int(Plain) << QSize(251, 261) << QRect(0, 0, 250, 260);
    QTest::newRow("panel 200 x 150") << int(Panel) << QSize(200, 150) << QRect(-25, -55, 250, 260);
    // Narrower than its margins, the bar has no width left.
    QTest::newRow("bar 150 x 90") << int(Bar) << QSize(150, 90) << QRect(100, -20, 0, 100);
}

// For the 150 x 90 bar the width would be 150 - 200 = -50 and is held at 0; its top edge is 90 -
// 110 = -20.
void TestAnswerCards::smallAreas()
{
    QFETCH(int, look);
    QFETCH(QSize, area);
    QFETCH(QRect, panel);

    AnyCard card = makeCard(Look(look), 4, "A", area.width(), area.height());
    QCOMPARE(card.widget->size(), area);
    QLabel *shown = nullptr;
    // The panel is found by its expected size or, on a themed card, by its name. On a plain card
    // only the position is left for the comparison to check.
    for (QLabel *label : card.widget->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->size() == panel.size() || label->objectName() == "OptionWidgetBigClass_PromptLabel")
            shown = label;
    QVERIFY(shown);
    QCOMPARE(shown->geometry(), panel);
}

void TestAnswerCards::eachCardAnimatesFromFirstFrame()
{
    {
        AnyCard first = makeCard(Egg, 2, "A");
        first.themed()->answer_btn_clicked(0);
        for (int i = 0; i < 5; ++i)
            first.themed()->slotPicTimer();
        // Five frames were shown, 01 to 05, so the next is 6 when this card is deleted. The second
        // card must start from 1 again: the count belongs to the card.
        QCOMPARE(first.themed()->nextFrame(), 6);
    } // closed mid-animation

    AnyCard next = makeCard(Egg, 2, "A");
    QCOMPARE(next.themed()->nextFrame(), 1);
    next.themed()->answer_btn_clicked(1);
    next.themed()->slotPicTimer();
    QVERIFY(option(next.widget.get(), ThemedButton, "A")->styleSheet().isEmpty() == false);
    QPushButton *clicked = nullptr;
    // B has lost its letter, so it is found by its empty text. It was the wrong answer, hence the
    // zadan_wrong frames.
    for (QPushButton *b : next.widget->findChildren<QPushButton *>(ThemedButton))
        if (b->text().isEmpty())
            clicked = b;
    QVERIFY(clicked);
    QVERIFY(clicked->styleSheet().contains("zadan_wrong_01.png"));
}

void TestAnswerCards::deletedFromOwnSignal()
{
    // The window deletes the card in its slot, straight away: the card must not touch itself
    // after reporting.
    {
        auto *card = new OptionWidget(800, 600);
        card->setOptions(2, "A");
        QPointer<OptionWidget> guard(card);
        // The slot runs inside the card's own emit, so the card is gone when control returns to
        // the method that reported. guard turns null with the deletion.
        connect(card, &OptionWidget::sigOwerAnswer, this, [card] { delete card; });
        card->answer_btn_clicked(0);
        card->sure_btn_clicked();
        QVERIFY(guard.isNull());
    }
    {
        auto *card = new OptionWidgetBigClass(800, 600);
        card->setAnswerMode(0, true);
        card->setOptions(2, "A");
        QPointer<OptionWidgetBigClass> guard(card);
        connect(card, &OptionWidgetBigClass::sigOwerAnswer, this, [card] { delete card; });
        card->answer_btn_clicked(0);
        // The ninth tick reports and so deletes the card; guard is checked before each call so
        // that a card gone early is not called again.
        for (int i = 0; i < 9 && guard; ++i)
            card->slotPicTimer();
        QVERIFY(guard.isNull());
    }
}

void TestAnswerCards::deletedMidWayRunsNothing()
{
    // Cards closed mid-countdown and mid-animation leave no timer behind that could call them.
    int reports = 0;
    // The connection needs a receiver that outlives the cards, so that a late report would still
    // be counted.
    QObject window;
    for (Look look : {Plain, Egg, Panel}) {
        AnyCard card = makeCard(look, 2, "A");
        if (card.themed()) {
            connect(card.themed(), &OptionWidgetBigClass::sigOwerAnswer, &window, [&reports] { ++reports; });
            card.themed()->answer_btn_clicked(0); // the animation is under way
        }
        card.widget.reset();
    }
    // qWait runs the event loop, so a timer left over would fire. The egg's and panel's frame
    // timers started after makeCard and have their real interval.
    QTest::qWait(1200); // longer than any of the cards' timer intervals
    QCOMPARE(reports, 0);
}

// Widgets need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestAnswerCards)
#include "tst_answer_cards.moc"
