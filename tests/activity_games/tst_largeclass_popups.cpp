// The large-class pop-ups that talk to the room themselves or play on their own: likes, the like
// total, the red packet, the lesson feedback and the cheer animation. Room messages go through
// the client's classroom connection to a message server started here; ticks are driven through
// the slots.

#include "activities/ClickPraise.h"
#include "activities/ClickPraiseStat.h"
#include "activities/FeedbackCustom.h"
#include "activities/FeedbackWgt.h"
#include "activities/GameMessages.h"
#include "activities/RedPacketWgt.h"
#include "activities/Wgt666.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "tests/TestWait.h"
#include "tools/localservice/MessageServer.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimeLine>
#include <QtTest>

namespace {

// The animations are children of the pop-up, not of the label or button they move, so they are
// found by their target. An animation deleted at its end drops out of the result, which lets an
// empty list mean that it has run.
QList<QPropertyAnimation *> animationsOn(QObject *owner, QObject *target)
{
    QList<QPropertyAnimation *> found;
    for (QPropertyAnimation *animation : owner->findChildren<QPropertyAnimation *>()) {
        if (animation->targetObject() == target)
            found << animation;
    }
    return found;
}

} // namespace

// The message server and the client's connection are shared by the cases. A case must therefore
// account for each message it causes, and what it counts starts afresh in init.
class TestLargeClassPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void messageTexts();
    void likes();
    void unclickedPulseStopsWhenHidden();
    void likeTotalStaysUntilClosed();
    void redPacketOpened();
    void redPacketCornered();
    void redPacketFramesContinue();
    void feedbackChoice_data();
    void feedbackChoice();
    void feedbackTimesOut();
    void cheerFrames_data();
    void cheerFrames();
    void cheerThemes_data();
    void cheerThemes();
    void deletedWithTimersPending();

private:
    QStringList sentTexts() const;
    // Waits until the server has as many room messages as expected, then a little longer so
    // that one too many would show.
    void expectSent(int count);

    MessageServer m_server;
};

void TestLargeClassPopups::initTestCase()
{
    // The server listens first because its port is needed to connect.
    QVERIFY(m_server.listen());
    SocketHandler *socket = SocketHandler::instance();
    // The spy is made before connecting so the login cannot be missed. Waiting for it means that
    // later sends find a connection that is ready.
    QSignalSpy login(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
    QTRY_COMPARE_WITH_TIMEOUT(login.count(), 1, TestWait);
    HttpInterFace::instance()->user_id = 77;
    // The quotes in the name check that it is escaped when it goes into a message.
    HttpInterFace::instance()->name = QStringLiteral("Ann \"A\"");
}

// Runs before each test function and each data row, so sentTexts holds what the current one has
// sent.
void TestLargeClassPopups::init()
{
    m_server.clearReceived();
}

QStringList TestLargeClassPopups::sentTexts() const
{
    QStringList texts;
    // Frames of other types, such as those of the login, are left out. Of each room message the
    // first entry is taken as its text.
    for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::SendRoomMessage))
        texts << frame.entryText(0);
    return texts;
}

// For a count of 0 the first check passes at once, and it is the pause that gives an unwanted
// message time to arrive.
void TestLargeClassPopups::expectSent(int count)
{
    QTRY_COMPARE_WITH_TIMEOUT(sentTexts().size(), count, TestWait);
    QTest::qWait(100);
    QCOMPARE(sentTexts().size(), count);
}

// The texts are compared character by character, so the order of the keys counts as well as the
// values. The star count is sent as a number but the user id as a string.
void TestLargeClassPopups::messageTexts()
{
    QCOMPARE(GameMessages::likeClick(), QStringLiteral("{\"command\":\"click\",\"domain\":\"like\"}"));
    QCOMPARE(GameMessages::redPacketSubmit(3, 1234, QStringLiteral("Bo")),
             QStringLiteral(
                 "{\"command\":\"submit\",\"content\":{\"starcount\":3,\"userId\":\"1234\",\"userName\":"
                 "\"Bo\"},\"domain\":\"redpacket\",\"domain_id\":0}"));
    QCOMPARE(GameMessages::feedbackSubmit(2),
             QStringLiteral("{\"command\":\"submit\",\"content\":{\"index\":2},\"domain\":\"feedback\"}"));
}

void TestLargeClassPopups::likes()
{
    ClickPraise praise(1366, 738);
    praise.show();
    QCOMPARE(praise.size(), QSize(100, 500));
    QSignalSpy clicks(&praise, &ClickPraise::sigClicked);
    auto *button = praise.findChild<QPushButton *>();
    QLabel *count = nullptr;
    // The "+N" label is known by its starting text, so it has to be found before the first click
    // changes it.
    for (QLabel *label : praise.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->text() == QStringLiteral("+0"))
            count = label;
    }
    QVERIFY(count);
    QCOMPARE(praise.clickCount(), 0);

    // Ten clicks count as ten in the pop-up and in its signal, yet a single like message reaches
    // the room.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QCOMPARE(clicks.count(), 10);
    QCOMPARE(praise.clickCount(), 10);
    QCOMPARE(count->text(), QStringLiteral("+10"));
    QVERIFY(count->isVisible());
    expectSent(1);
    QCOMPARE(sentTexts().first(), GameMessages::likeClick());

    // The first press stopped the pulse for good; the button rests in place.
    QPropertyAnimation *pulse = animationsOn(&praise, button).value(0);
    QVERIFY(pulse);
    QCOMPARE(pulse->state(), QAbstractAnimation::Stopped);
    // The pulse changes the button's geometry, so stopping it has to put the button back: 74 wide
    // in a 100 wide pop-up gives x = 13.
    QCOMPARE(button->geometry(), QRect(13, 400, 74, 80));

    // Ten pictures in flight, one "+N" growth left at most, and none once it has run.
    QList<QLabel *> floating;
    for (QLabel *label : praise.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label != count)
            floating << label;
    }
    // One picture per click. expectSent has already let at least 100 ms pass, so this also needs a
    // flight to last longer than that.
    QCOMPARE(floating.size(), 10);
    QVERIFY(animationsOn(&praise, count).size() <= 1);
    QTRY_COMPARE_WITH_TIMEOUT(animationsOn(&praise, count).size(), 0, TestWait);
    // After growing, the label must be back at its resting place and font size, or quick clicks
    // would leave it displaced.
    QCOMPARE(count->geometry(), QRect(10, 290, 80, 80));
    QCOMPARE(count->font().pixelSize(), 40);

    // Each flight is moved straight to its end to save waiting. The pictures may be removed a
    // little later by the event loop, so the check after the loop retries until the "+N" label is
    // the one left.
    for (QLabel *label : floating) {
        QPropertyAnimation *flight = animationsOn(&praise, label).value(0);
        QVERIFY(flight);
        flight->setCurrentTime(ClickPraise::FloatMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(praise.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).size(), 1,
                              TestWait);

    // The "+N" goes when the hide timer fires after the last click.
    praise.slotTimer();
    QVERIFY(count->isHidden());
}

// The pulse follows visibility: it exists but rests before the first show, runs while shown, and
// stops on hiding. Showing again restarts it as long as nothing was clicked, so a hidden pop-up
// keeps no animation going.
void TestLargeClassPopups::unclickedPulseStopsWhenHidden()
{
    ClickPraise praise(1366, 738);
    QPropertyAnimation *pulse = animationsOn(&praise, praise.findChild<QPushButton *>()).value(0);
    QCOMPARE(pulse->state(), QAbstractAnimation::Stopped);
    praise.show();
    QCOMPARE(pulse->state(), QAbstractAnimation::Running);
    praise.hide();
    QCOMPARE(pulse->state(), QAbstractAnimation::Stopped);
    praise.show();
    QCOMPARE(pulse->state(), QAbstractAnimation::Running);
    QCOMPARE(praise.clickCount(), 0);
    expectSent(0);
}

void TestLargeClassPopups::likeTotalStaysUntilClosed()
{
    ClickPraiseStat total(1366, 738);
    total.show();
    total.setCount(12);
    bool shown = false;
    for (QLabel *label : total.findChildren<QLabel *>())
        shown |= label->text() == QStringLiteral("12");
    QVERIFY(shown);
    // Gives a timed close the chance to happen; the total must still be there after 2.3 seconds.
    QTest::qWait(2300);
    QVERIFY(total.isVisible());
    // The dim layer covers the whole pop-up.
    const QImage picture = total.grab().toImage();
    QCOMPARE(picture.pixelColor(2, 2).alpha(), 255);
}

void TestLargeClassPopups::redPacketOpened()
{
    RedPacketWgt packet(1366, 738);
    packet.show();
    packet.setStarCount(8);
    QSignalSpy closed(&packet, &RedPacketWgt::sigClose);
    QSignalSpy cornered(&packet, &RedPacketWgt::sigNoClick);
    auto *button = packet.findChild<QPushButton *>();
    // Centred, with halves rounded down: (1366 - 285) / 2 gives 540 and (738 - 289) / 2 gives 224.
    // The opened picture is larger and centred again, at (1366 - 334) / 2 = 516 and (738 - 360) /
    // 2 = 189.
    QCOMPARE(button->geometry(), QRect(540, 224, 285, 289));
    for (int tick = 0; tick < 10; ++tick)
        packet.slotTimer();
    // Started before the click so that the measured time cannot come out short. The 100 ms allowed
    // below OpenMs covers timers that fire a little early.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button, Qt::LeftButton);
    // The second click falls on a packet already opened and must send nothing more.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->geometry(), QRect(516, 189, 334, 360));
    expectSent(1);
    QCOMPARE(sentTexts().first(), GameMessages::redPacketSubmit(8, 77, QStringLiteral("Ann \"A\"")));
    // Spelled out in full besides the comparison above, which builds its expected text with the
    // same helper and so would not notice a mistake in it.
    QCOMPARE(sentTexts().first(),
             QStringLiteral("{\"command\":\"submit\",\"content\":{\"starcount\":8,\"userId\":"
                            "\"77\",\"userName\":\"Ann \\\"A\\\"\"},\"domain\":\"redpacket\","
                            "\"domain_id\":0}"));
    // A later star count changes the text, not what was sent.
    packet.setStarCount(20);
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, TestWait);
    QVERIFY(clock.elapsed() >= RedPacketWgt::OpenMs - 100);
    QVERIFY(packet.isHidden());
    QCOMPARE(cornered.count(), 0);
    QCOMPARE(sentTexts().size(), 1);
}

// An unopened packet stays at full size for 25 ticks; the next one shrinks it into the lower left
// corner and reports it. There it keeps 20 px from the left and, as 738 - 91 + 71 is 718, 20 px
// from the bottom.
void TestLargeClassPopups::redPacketCornered()
{
    RedPacketWgt packet(1366, 738);
    packet.show();
    QSignalSpy cornered(&packet, &RedPacketWgt::sigNoClick);
    auto *button = packet.findChild<QPushButton *>();
    for (int tick = 1; tick <= 25; ++tick)
        packet.slotTimer();
    QCOMPARE(cornered.count(), 0);
    QCOMPARE(button->size(), QSize(285, 289));
    packet.slotTimer();
    QCOMPARE(cornered.count(), 1);
    QCOMPARE(button->geometry(), QRect(20, 738 - 91, 63, 71));
    // Still clickable there.
    QTest::mouseClick(button, Qt::LeftButton);
    expectSent(1);
    QCOMPARE(button->size(), QSize(334, 360));
}

void TestLargeClassPopups::redPacketFramesContinue()
{
    RedPacketWgt first(1366, 738);
    // The frame number is static and shared by all packets, so it is read here and not assumed.
    const int start = RedPacketWgt::nextFrame();
    first.slotTimer();
    first.slotTimer();
    // Frames run 1, 2, 3 and round again, and this is two steps on from the start: 1 leads to 3,
    // and 3 leads through 1 to 2.
    const int expected = (start + 1) % 3 + 1;
    QCOMPARE(RedPacketWgt::nextFrame(), expected);
    RedPacketWgt second(1366, 738);
    second.slotTimer();
    QVERIFY(second.findChild<QPushButton *>()->styleSheet().contains(
        QStringLiteral("red_img%1.png").arg(expected)));
}

// Cards are numbered from 0, but the choice reported and sent counts from 1.
void TestLargeClassPopups::feedbackChoice_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("choice");
    QTest::newRow("first card") << 0 << 1;
    QTest::newRow("second card") << 1 << 2;
}

void TestLargeClassPopups::feedbackChoice()
{
    QFETCH(int, card);
    QFETCH(int, choice);
    FeedbackWgt feedback(1366, 738);
    feedback.show();
    QSignalSpy chosen(&feedback, &FeedbackWgt::sigFinished);
    QSignalSpy closed(&feedback, &FeedbackWgt::sigClose);
    const QList<FeedbackCustom *> cards = feedback.findChildren<FeedbackCustom *>();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards.at(card)->index(), card);
    QTest::mouseClick(cards.at(card), Qt::LeftButton);
    // The choice is already made, so a second click must neither report nor send again.
    QTest::mouseClick(cards.at(card), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), choice);
    QVERIFY(feedback.isHidden());
    expectSent(1);
    QCOMPARE(sentTexts().first(), GameMessages::feedbackSubmit(choice));
    // The countdown stopped with the choice.
    for (int tick = 0; tick < 20; ++tick)
        QTest::qWait(0);
    QCOMPARE(closed.count(), 0);
}

void TestLargeClassPopups::feedbackTimesOut()
{
    FeedbackWgt feedback(1366, 738);
    feedback.show();
    QSignalSpy closed(&feedback, &FeedbackWgt::sigClose);
    // Found by its starting text, so before the first tick. After it, tick n shows 15 - n: the
    // fourteenth gives 1s and the fifteenth closes the pop-up.
    QLabel *clock = nullptr;
    for (QLabel *label : feedback.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->text() == QStringLiteral("15s"))
            clock = label;
    }
    QVERIFY(clock);
    for (int tick = 1; tick <= 14; ++tick) {
        feedback.slotTimer();
        QCOMPARE(clock->text(), QStringLiteral("%1s").arg(15 - tick));
    }
    QVERIFY(feedback.isVisible());
    feedback.slotTimer();
    QCOMPARE(closed.count(), 1);
    QVERIFY(feedback.isHidden());
    // Running out of time is not an answer, so the room hears nothing.
    expectSent(0);
}

void TestLargeClassPopups::cheerFrames_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("name");
    // Frames 9 and 10 straddle the step to two digits, where the padding to five digits must lose
    // a zero. Themes outside 0 to 2 have no name.
    QTest::newRow("nine") << 0 << 9 << "666_00009";
    QTest::newRow("ten") << 0 << 10 << "666_00010";
    QTest::newRow("bang last") << 1 << 52 << "bang_00052";
    QTest::newRow("jiayou first") << 2 << 0 << "jiayou_00000";
    QTest::newRow("unknown theme") << 3 << 5 << "";
    QTest::newRow("negative theme") << -1 << 5 << "";
}

void TestLargeClassPopups::cheerFrames()
{
    QFETCH(int, theme);
    QFETCH(int, frame);
    QFETCH(QString, name);
    QCOMPARE(Wgt666::frameName(theme, frame), name);
    Wgt666 cheer(1366, 738);
    cheer.setTheme(theme);
    // The frame is set directly, with the pop-up not shown and its time line not followed.
    cheer.slotPic(frame);
    const QPixmap shown = cheer.findChild<QLabel *>()->pixmap(Qt::ReturnByValue);
    if (name.isEmpty()) {
        // A theme without pictures leaves the label empty instead of showing another theme's
        // frame.
        QVERIFY(shown.isNull());
        return;
    }
    const QImage expected(QStringLiteral(":/Image/BigClass/666/%1.png").arg(name));
    // Also proves that the expected picture was loaded; a missing resource would give an empty
    // image.
    QCOMPARE(expected.size(), QSize(472, 265));
    // A pixmap may hold its pixels in another format than the file, so both sides are converted to
    // one format before they are compared.
    QCOMPARE(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
             expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestLargeClassPopups::cheerThemes_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("lastFrame");
    QTest::newRow("666") << 0 << 43;
    QTest::newRow("bang") << 1 << 52;
    QTest::newRow("jiayou") << 2 << 46;
    // For an unknown theme -1 stands for no frames at all, and the test then skips the frame
    // checks.
    QTest::newRow("unknown") << 3 << -1;
}

void TestLargeClassPopups::cheerThemes()
{
    QFETCH(int, theme);
    QFETCH(int, lastFrame);
    Wgt666 cheer(1366, 738);
    cheer.show();
    // Centred, rounded down: (1366 - 472) / 2 is 447 and (738 - 265) / 2 is 236.
    QCOMPARE(cheer.findChild<QLabel *>()->geometry(), QRect(447, 236, 472, 265));
    // Choosing the theme is what starts the play. An unknown one runs for the same time, so it
    // still hides at the end and cannot stay on screen.
    cheer.setTheme(theme);
    auto *play = cheer.findChild<QTimeLine *>();
    QCOMPARE(play->state(), QTimeLine::Running);
    QCOMPARE(play->duration(), Wgt666::PlayMs);
    if (lastFrame >= 0) {
        QCOMPARE(play->endFrame(), lastFrame);
        // Every frame of the theme exists.
        for (int frame = 0; frame <= lastFrame; ++frame)
            QVERIFY(
                !QPixmap(QStringLiteral(":/Image/BigClass/666/%1.png").arg(Wgt666::frameName(theme, frame)))
                     .isNull());
    }
    // Jumps to the end of the time line, where the pop-up must hide itself.
    play->setCurrentTime(Wgt666::PlayMs);
    QVERIFY(cheer.isHidden());
}

// Each pop-up is deleted at a point where it still has something to run: the packet its closing,
// the likes their flight, the cheer its frames and the feedback its countdown. Any of these
// reaching a deleted object would show during the wait, which lasts beyond the packet's OpenMs.
void TestLargeClassPopups::deletedWithTimersPending()
{
    auto *packet = new RedPacketWgt(1366, 738);
    packet->show();
    QTest::mouseClick(packet->findChild<QPushButton *>(), Qt::LeftButton);
    auto *praise = new ClickPraise(1366, 738);
    praise->show();
    QTest::mouseClick(praise->findChild<QPushButton *>(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    auto *cheer = new Wgt666(1366, 738);
    cheer->setTheme(1);
    auto *feedback = new FeedbackWgt(1366, 738);
    QTest::qWait(50);
    delete packet;
    delete praise;
    delete cheer;
    delete feedback;
    QTest::qWait(RedPacketWgt::OpenMs + 300);
    // One message from the packet and one from the like; the cheer and the unanswered feedback add
    // none, before or after deletion.
    expectSent(2);
}

QTEST_MAIN(TestLargeClassPopups)
#include "tst_largeclass_popups.moc"
