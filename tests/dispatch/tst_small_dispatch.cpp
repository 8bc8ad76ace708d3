/*
 * Feeds a live classroom window the teacher's room messages and checks what they change in its
 * widgets, in the engine's call log, in its embedded web pages and in what the client sends back.
 * init() refills the shared HttpInterFace data, enterRoom() builds a seated window and empties
 * both logs, send() hands a message straight to the socket handler's signal, and settle() lets its
 * effects finish. ProbeRoom::facts() writes the window's state as text lines, so a test can
 * compare the lines before and after and name exactly those that changed. Tests about pages read
 * back the calls that the page's own script recorded. initTestCase() must first have unpacked the
 * pages and logged in, and a test that ends the class has to log in again through reconnect().
 */
#include "tst_small_dispatch.h"

#include "../rooms/DesignBoard.h"
#include "CardAtTheClassEnd.h"
#include "LogCapture.h"
#include "MediaCalls.h"
#include "PageScript.h"
#include "SilentHost.h"
#include "activities/AnswerHintPage.h"
#include "activities/DiceWidget.h"
#include "activities/GeneralListWidget.h"
#include "activities/OptionWidget.h"
#include "activities/ResponderWidget.h"
#include "activities/TinyTimerWidget.h"
#include "app/ClientConfig.h"
#include "app/CoursewareFolder.h"
#include "app/DownLoadManager.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "lobby/pages/Webkit.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/VideoWidget.h"
#include "platform/rtc/SimRtcEngine.h"
#include "rooms/RoomPageData.h"
#include "rooms/small/ChatRoomSix.h"
#include "tests/rooms/RoomProbe.h"
#include "tests/rooms/SentFrames.h"

#include <QAbstractEventDispatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLoggingCategory>
#include <QMovie>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using agora::rtc::SimRtcEngine;

namespace {

// Two different ids for the same student, kept apart on purpose by the checks: 4242 goes into swid
// and is what a message's "uid" is matched with, while 5151 goes into user_id and is what answers,
// game results and the pages' user lists carry. Equal values would let a mix-up of the two pass.
const int kOwnId = 4242;
const int kOwnUserId = 5151;

SimRtcEngine *engine()
{
    return simEngine();
}

// The calls a page of the web application recorded: "name(arg, ...)" with each argument as it
// arrived.
QStringList pageCalls(QWebEnginePage *page)
{
    // Reads the list held by the page's current document, so a page that has loaded anew starts
    // with an empty list. An argument that is not a text is printed as a number: jumpSlide with 3
    // and 2 becomes "jumpSlide(3, 2)". JSON handed over as a text is printed exactly as it came,
    // without quotes around it.
    QStringList out;
    for (const QJsonValue &call : recordedCalls(page)) {
        QStringList args;
        for (const QJsonValue &arg : call.toObject().value(QStringLiteral("args")).toArray())
            args << (arg.isString() ? arg.toString() : QString::number(arg.toDouble()));
        out << QStringLiteral("%1(%2)").arg(call.toObject().value(QStringLiteral("name")).toString(),
                                            args.join(QStringLiteral(", ")));
    }
    return out;
}

bool pageReady(QWebEnginePage *page)
{
    // JavaScript's typeof gives "object" for an array, so this turns true once the page's recorder
    // exists. It returns false after 20 seconds and does not fail the test itself, which is why
    // callers wrap it in QVERIFY. A blank page has no recorder and would use up the whole wait.
    return QTest::qWaitFor(
        [page] { return evaluate(page, QStringLiteral("typeof window.__calls")).toString() == "object"; },
        20000);
}

void settle()
{
    // The short wait runs the event loop, and the explicit DeferredDelete pass then removes
    // whatever was given to deleteLater() meanwhile. Without it a closed pop-up could still be
    // found by findChildren() or keep a QPointer set, and a check that it is gone would depend on
    // timing.
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString message(const QString &domain, const QString &command,
                const QJsonValue &content = QJsonValue::Undefined)
{
    // Absent and empty are kept apart. A null command or an undefined content leaves its key out
    // of the object, while an empty but non-null command is written as "". The rows about absent
    // commands and contents depend on this. QJsonObject sorts its keys, so the text has "command",
    // "content", "domain" in that order.
    QJsonObject object{{QStringLiteral("domain"), domain}};
    if (!command.isNull())
        object.insert(QStringLiteral("command"), command);
    if (!content.isUndefined())
        object.insert(QStringLiteral("content"), content);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString message(const QString &domain, const QString &command, const QString &content)
{
    // Takes the content as JSON text. A text that does not parse to an object becomes an empty
    // object, so the message then has "content":{} and not an absent content; to leave the key
    // out, call the other overload without a third argument.
    return message(domain, command, QJsonDocument::fromJson(content.toUtf8()).object());
}

// The teacher's draw of the lottery, with the draw object's JSON.
QString lotteryDraw(const QString &draw)
{
    // The draw is packed twice: "lottery_data" is a text that itself holds JSON, not a nested
    // object. For the draw {"winner":5151} the message carries the text
    // {"content":{"winner":5151}}, with its quotes escaped once more by the outer encoding.
    return message(QStringLiteral("lottery"), QStringLiteral("start"),
                   QJsonObject{{"lottery_data", QStringLiteral(R"({"content":%1})").arg(draw)}});
}

QString shown(const QWidget *widget)
{
    // isHidden() tells the widget's own state whatever its parents do. A page that is not hidden
    // but hangs in a hidden overlay therefore still reads "shown", which isVisible() would not
    // tell apart from a page that was hidden itself.
    return widget->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown");
}

bool badge(const VideoWidget *tile, const char *name)
{
    // The badge is looked up by object name among the tile's children, and the result is used
    // directly, so the name must be that of an existing child. Renaming such a child in the tile
    // means changing it here and in tile().
    return !tile->findChild<QWidget *>(QString::fromLatin1(name))->isHidden();
}

} // namespace

// The window with its per-class state within reach, as the room's messages reach it.
class ProbeRoom : public RoomProbe<ChatRoomSix>
{
public:
    BoardArea *boardArea() const { return boardTools()->boardArea(); }
    // The reference members are bound while the probe is constructed, after the window's own
    // constructor has run, so the score bar and the dice helper must exist by then. They refer to
    // the window's own pointers and not to copies, so a test sees each later change through them.
    QLabel *&m_pBlueScoreLabel = scoreBar()->blueScore();
    // A reference to the QPointer itself: it turns null when the dice panel's parts are deleted
    // and points to the new ones after the next "open". A copy taken at construction would stay
    // null for good, as no dice panel is open then.
    QPointer<QLabel> &m_pDiceGifLabel = dice()->rolling();
    QPointer<QMovie> &m_pDiceMovie = dice()->movie();
    QPointer<QLabel> &m_pDiceResultLabel = dice()->face();
    QPointer<DiceWidget> &m_pDiceWidget = dice()->widget();
    using ChatRoomSix::m_pPenBox;
    QLabel *&m_pRedScoreLabel = scoreBar()->redScore();
    using ChatRoomSix::m_rectPkSlots;
    using ChatRoomSix::ownVideo;
    using ChatRoomSix::rankingRows;
    using ChatRoomSix::receive_rts_data;
    using ChatRoomSix::studentVideo;

    QWidget *redPart() const { return scoreBar()->redPart(); }
    QWidget *bluePart() const { return scoreBar()->bluePart(); }

    // Where a widget hangs: "-" (nowhere), "window", "board", "overlay", "pen box" or its parent's name.
    QString where(const QWidget *widget) const
    {
        const QWidget *parent = widget->parentWidget();
        if (!parent)
            return QStringLiteral("-");
        if (parent == this)
            return QStringLiteral("window");
        if (parent == boardArea()->board())
            return QStringLiteral("board");
        if (parent == boardArea()->overlayBoard())
            return QStringLiteral("overlay");
        if (parent == m_pPenBox)
            return QStringLiteral("pen box");
        // The named places are compared by address first, because the two boards are of one type
        // and a class name could not tell them apart. Any other parent falls back to its object
        // name and, without one, to its class name, so an unexpected place still reads clearly in
        // a failure.
        return parent->objectName().isEmpty() ? QString::fromLatin1(parent->metaObject()->className())
                                              : parent->objectName();
    }

    static QString rect(const QRect &r)
    {
        // The rows of expected facts spell this format out, as in "40,40 {tile}" or "0,0 {board}",
        // so a change to the separators or their order has to be made in those texts as well.
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    QString tile(const VideoWidget *t) const
    {
        // The award is reported as "-" while its widget is hidden and as its kind otherwise. The
        // dash is needed because 0 is a real kind: a reward without an index shows kind 0, and
        // printing the bare number would make that look like no reward.
        const QWidget *award = t->findChild<QWidget *>(QStringLiteral("VideoWidget_Award"));
        return QStringLiteral("%1 %2 mode %3 audio %4 video %5 voice %6 pen %7 award %8")
            .arg(where(t), rect(t->geometry()))
            .arg(t->displayMode())
            .arg(t->isAudioOpen())
            .arg(badge(t, "VideoWidget_Video"))
            .arg(badge(t, "VideoWidget_VoiceBadge"))
            .arg(badge(t, "VideoWidget_PenBadge"))
            .arg(award->isHidden() ? QStringLiteral("-") : QString::number(t->awardKind()));
    }

    static QString pkStyle(const QWidget *part)
    {
        // The look of a score part is known only from its style sheet. The rounded corners are
        // tested first, so a sheet that has them counts as "round" however it begins; "built"
        // means that neither look was applied and the part is as the window made it.
        const QString style = part->styleSheet();
        if (style.contains(QLatin1String("border-top-right-radius: 8px;border-bottom-left-radius: 8px")))
            return QStringLiteral("round");
        if (style.startsWith(QLatin1String("QWidget{")))
            return QStringLiteral("half");
        return QStringLiteral("built");
    }

    // One line per thing the room's messages may change.
    QStringList facts() const
    {
        // Each fact is one line that starts with its subject, and lines are compared whole: one
        // changed number makes the whole line a difference. The starts are also used as keys, such
        // as "pages:" in the draw test, "dice:" in the dice test and the permitted changes of the
        // hostile texts, so renaming one affects those tests. A new fact adds an expected change
        // to each row that touches it.
        QStringList out;
        out << QStringLiteral("own: ") + tile(ownVideo());
        for (int seat = 0; seat < SmallRoomMetrics::SeatCount; ++seat)
            out << QStringLiteral("seat %1: ").arg(seat) + tile(studentVideo(seat));
        BoardArea *area = boardArea();
        out << QStringLiteral("tools: pen %1 undo %2 draw %3 %4")
                   .arg(penButton()->isEnabled())
                   .arg(undoButton()->isEnabled())
                   .arg(area->board()->drawEnabled())
                   .arg(area->overlayBoard()->drawEnabled());
        // Counts the items of the whiteboard on all its pages. The overlay's items are not in the
        // facts, which is why the draw test counts both boards itself.
        int boardItems = 0;
        for (const BoardPage &page : area->board()->pages())
            boardItems += page.size();
        out << QStringLiteral("pages: stack %1 overlay %2 modes '%3' '%4' overlay page %5 board items %6")
                   .arg(area->stack()->currentIndex())
                   .arg(shown(area->overlayBoard()), area->board()->boardMode(),
                        area->overlayBoard()->boardMode())
                   .arg(area->overlayBoard()->currentPage())
                   .arg(boardItems);
        out << QStringLiteral("pk: red %1 %2 blue %3 %4 score '%5':'%6'")
                   .arg(redPart()->maximumWidth())
                   .arg(pkStyle(redPart()))
                   .arg(bluePart()->maximumWidth())
                   .arg(pkStyle(bluePart()), m_pRedScoreLabel->text(), m_pBlueScoreLabel->text());
        ResponderWidget *race = responder();
        // The labels directly in the race become digits, 1 for not hidden, in the order
        // findChildren() gives: "001" means that just the third one shows. Among the deeper
        // labels, the two fixed texts are skipped, spelled exactly as the widget shows them, and
        // what remains is the winner's name.
        QStringList parts;
        QString winner;
        for (QLabel *label : race->findChildren<QLabel *>()) {
            if (label->parentWidget() == race)
                parts << QString::number(!label->isHidden());
            else if (label->text() != QLatin1String("Congratulation") &&
                     label->text() != QLatin1String("successdul"))
                winner = label->text();
        }
        out << QStringLiteral("race: %1 %2 buzzer %3 labels %4 winner '%5'")
                   .arg(where(race), shown(race))
                   .arg(!race->buzzer()->isHidden())
                   .arg(parts.join(QString()), winner);
        out << QStringLiteral("game page: %1 %2 %3")
                   .arg(where(gamePage()), shown(gamePage()), rect(gamePage()->geometry()));
        out << QStringLiteral("lottery page: %1 %2").arg(where(lotteryPage()), shown(lotteryPage()));
        out << QStringLiteral("answer page: %1 %2").arg(where(answerPage()), shown(answerPage()));
        // Pop-ups exist just while they are open, so their pointers are tested first. Writing
        // "none" for an absent one keeps the number of lines constant, and opening and then
        // closing a pop-up gives back the very same line, so a round trip counts as no change.
        out << (m_pOptionWidget ? QStringLiteral("card: %1 %2")
                                      .arg(where(m_pOptionWidget), rect(m_pOptionWidget->geometry()))
                                : QStringLiteral("card: none"));
        out << (m_pAnswerMask ? QStringLiteral("result: %1 %2")
                                    .arg(where(m_pAnswerMask), rect(m_pAnswerMask->geometry()))
                              : QStringLiteral("result: none"));
        // The ranking is reported only while both its dim layer and its list exist, since the line
        // reads the geometry of both.
        out << (m_pRankingMask && m_pRankingList
                    ? QStringLiteral("ranking: %1 %2 list %3")
                          .arg(where(m_pRankingMask), rect(m_pRankingMask->geometry()),
                               rect(m_pRankingList->geometry()))
                    : QStringLiteral("ranking: none"));
        out << (m_pTinyTimerWidget ? QStringLiteral("countdown: %1 %2")
                                         .arg(rect(m_pTinyTimerWidget->geometry()))
                                         .arg(m_pTinyTimerWidget->secondsLeft())
                                   : QStringLiteral("countdown: none"));
        // The last number is QMovie's state: 0 not running, 1 paused, 2 running, with -1 for no
        // movie at all. An open, rolling dice therefore reads "rolling shown face hidden movie 2",
        // and a stopped one "rolling hidden face shown movie 0".
        out << (m_pDiceWidget
                    ? QStringLiteral("dice: %1 %2 rolling %3 face %4 movie %5")
                          .arg(where(m_pDiceWidget), rect(m_pDiceWidget->geometry()))
                          .arg(m_pDiceGifLabel ? shown(m_pDiceGifLabel) : QStringLiteral("none"))
                          .arg(m_pDiceResultLabel ? shown(m_pDiceResultLabel) : QStringLiteral("none"))
                          .arg(m_pDiceMovie ? int(m_pDiceMovie->state()) : -1)
                    : QStringLiteral("dice: none"));
        const MessageWidget *notice = findChild<MessageWidget *>();
        out << QStringLiteral("end notice: %1").arg(notice ? shown(notice) : QStringLiteral("none"));
        out << QStringLiteral("doc: '%1' %2 %3 %4 %5")
                   .arg(m_strDocId)
                   .arg(m_iPageNum)
                   .arg(m_iPageCount)
                   .arg(m_iStepNum)
                   .arg(m_iStepCount);
        out << QStringLiteral("lottery: type %1").arg(m_iLotteryType);
        QStringList answers;
        // One answer reads as user id, name, answer, time and icon, parted by single blanks: "7
        // Ann C 12 3". Empty texts leave their blanks standing, so an answer with nothing usable
        // in it reads "0   0 0".
        for (const AnswerRecord &answer : m_listAnswers)
            answers << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(answer.userId)
                           .arg(answer.userName, answer.userAnswer)
                           .arg(answer.time)
                           .arg(answer.icon);
        out << QStringLiteral("answers: right '%1' [%2]")
                   .arg(m_strRightAnswer, answers.join(QStringLiteral("; ")));
        out << QStringLiteral("ranking theme %1").arg(m_iRankingTheme);
        // The first and the last contest place stand for the whole list here. Together they show
        // whether the places were laid out, without a line for each.
        out << QStringLiteral("pk places: %1 .. %2")
                   .arg(rect(m_rectPkSlots.front()), rect(m_rectPkSlots.back()));
        return out;
    }

    // Sizes and places by name, for the expected facts: {home i}, {own home}, {tile}, {board}, {page},
    // {bar}, {half}, {bw}, {bh}, {right}.
    QString expand(QString text) const
    {
        // The sizes are read when this is called, which in domains() is after the messages were
        // handled, so "{tile}" and "{board}" follow the window as it is then. A name that is not
        // known here stays in the text with its braces; domains() fills in two more, "{own size}"
        // and "{countdown}".
        const SmallRoomMetrics &m = metrics();
        const QSize board = boardArea()->board()->size();
        const QSize tileSize = studentVideo(0)->size();
        // Replaces "{home 0}" and its followers, one for each seat, by the place the room's
        // metrics give that seat's tile. A tile that a message has moved away and back must end at
        // exactly this rectangle.
        for (int seat = 0; seat < SmallRoomMetrics::SeatCount; ++seat)
            text.replace(QStringLiteral("{home %1}").arg(seat), rect(m.studentHome[size_t(seat)]));
        text.replace(QStringLiteral("{own home}"), rect(m.ownHome));
        text.replace(QStringLiteral("{tile}"),
                     QStringLiteral("%1x%2").arg(tileSize.width()).arg(tileSize.height()));
        text.replace(QStringLiteral("{board}"),
                     QStringLiteral("%1x%2").arg(board.width()).arg(board.height()));
        // The ranking's dim layer is the board area's size; its list is centred on the whiteboard
        // page, or in the board area over the courseware.
        const QSize area = DesignBoard::smallRoom();
        text.replace(QStringLiteral("{area}"), QStringLiteral("%1x%2").arg(area.width()).arg(area.height()));
        text.replace(QStringLiteral("{list}"), rect(DesignBoard::centredTable(area - QSize(20, 20))));
        text.replace(QStringLiteral("{list over courseware}"), rect(DesignBoard::centredTable(area)));
        text.replace(QStringLiteral("{bar}"), QString::number(m.pkBarWidth));
        text.replace(QStringLiteral("{half}"), QString::number(m.pkBarWidth / 2));
        // The answer card is a square as wide as the right column, so the one value fills both
        // halves of the size: a column 300 wide gives "300x300".
        text.replace(QStringLiteral("{right}"), QStringLiteral("%1x%1").arg(m.rightWidth));
        text.replace(QStringLiteral("{bw/2}"), QString::number(m.boardWidth / 2));
        text.replace(QStringLiteral("{bh/4}"), QString::number(m.boardHeight / 4));
        text.replace(QStringLiteral("{bw}"), QString::number(m.boardWidth));
        return text;
    }

    // The quick-answer time-outs that run (2 s timers of the overlays).
    int responderTimers() const
    {
        // Asks the event dispatcher for the timers actually registered on the overlays object. A
        // stored timer id could not show a second timer whose id was overwritten; this count does.
        // A different timer of 2000 ms on the same object would be counted too.
        int count = 0;
        for (const QAbstractEventDispatcher::TimerInfo &timer :
             QAbstractEventDispatcher::instance()->registeredTimers(overlays())) {
            if (timer.interval == 2000)
                ++count;
        }
        return count;
    }
};

void TestSmallDispatch::initTestCase()
{
    // The window's debug lines would drown the test's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    QVERIFY(m_dir.isValid());
    // The pages of the web application, unpacked where the room looks for them, under a path that a
    // URL must escape.
    const QString config = m_dir.filePath(QStringLiteral("con fig#1%20"));
    QVERIFY(QDir().mkpath(config));
    // Set before LocalWebApp::restore(), which looks for its target through this variable. The
    // pages then go below the test's own folder and the user's real configuration is left alone.
    // The "#" and "%20" in the name would cut or change an address made by simply joining texts.
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    QVERIFY(LocalWebApp::restore());

    QVERIFY(m_api.listen());
    // Both servers listen before their addresses are handed on, and the login comes last, since
    // each test expects a client that is already connected.
    HttpInterFace::instance()->setApiBase(m_api.baseUrl());
    AgoraRtcEngineInterface::instance()->initialize();
    QVERIFY(m_server.listen());
    reconnect();
}

void TestSmallDispatch::reconnect()
{
    SocketHandler *socket = SocketHandler::instance();
    // The spy is created before the connection is started, so a login that succeeds quickly is
    // still counted. The comparison with 1 also fails when one call to connectToServer() logs in
    // twice.
    QSignalSpy connected(socket, &SocketHandler::sigLoginSuccess);
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_server.port()));
    QTRY_COMPARE(connected.size(), 1);
}

void TestSmallDispatch::init()
{
    // The room's data lives in a singleton shared by all tests, and some change it: pages()
    // renames a room user, for one. Filling it anew before each test keeps them independent of
    // their order.
    HttpInterFace *data = HttpInterFace::instance();
    data->swid = kOwnId;
    data->user_id = kOwnUserId;
    data->name = QStringLiteral("Mia");
    data->class_id = 31;
    data->mode = 2;
    data->teacher = RoomUser{9001, 77, 0, QStringLiteral("Ms Lee")};
    data->agora_token = QStringLiteral("token");
    data->channel = QStringLiteral("ch-31");
    // The members present in the room. "All" microphone messages go through this list, which is
    // why those rows expect the peers 11, 4242 and 12 and not the seated 100 to 102. The lottery
    // page's user list is also made of these, by their second number.
    data->enterRoomUsers = {RoomUser{11, 1, 0, QStringLiteral("A")},
                            RoomUser{kOwnId, kOwnUserId, 0, QStringLiteral("Mia")},
                            RoomUser{12, 2, 0, QStringLiteral("B")}};
    // Id 101 appears twice, as Q and as Q2, so that the race's result shows which entry wins. Id
    // 102 is seated by enterRoom() but absent here, and the "rostrum reset" row depends on exactly
    // that gap.
    data->users = {RoomUser{100, 1, 0, QStringLiteral("P")}, RoomUser{101, 2, 0, QStringLiteral("Q")},
                   RoomUser{101, 3, 0, QStringLiteral("Q2")}};
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex"),
                                           QString());
}

void TestSmallDispatch::cleanup()
{
    // May run twice for one test: those that end the class call it themselves and the test
    // framework calls it again. Clearing m_room makes the second run skip the window. The window
    // is closed before it is deleted, so that its handling of a close still runs on a whole
    // object.
    if (m_room) {
        m_room->close();
        delete m_room;
        m_room = nullptr;
    }
    // As the lobby does after a class.
    AgoraRtcEngineInterface::instance()->exitChannel();
    // Whatever the closing window left to deleteLater() goes now, so that it cannot react to the
    // next test's messages or show up in its checks.
    settle();
}

ProbeRoom *TestSmallDispatch::enterRoom(bool courseware, bool sameWindow)
{
    // A window is kept only when the caller asks for it and there is one; this is how a test
    // enters a second class with the window of the first. In the usual case the old window is
    // deleted first, so that two windows never listen to the same messages.
    if (!sameWindow || !m_room) {
        delete m_room;
        m_room = new ProbeRoom;
    }
    ProbeRoom *room = m_room;
    // The signals are connected before the channel is joined and before the messages sent below,
    // since send() emits a signal and a window not yet connected would miss it.
    room->connectServiceSignals();
    // The engine's first picture of the camera shows the own video; it comes before the messages.
    QSignalSpy firstFrame(AgoraRtcEngineInterface::instance(),
                          &AgoraRtcEngineInterface::firstLocalVideoFrame);
    // Joining comes after the spy on the first picture was made, so that a quick picture is not
    // missed. The result of the wait is not checked; the own video is switched on below in either
    // case, which gives each test the same start.
    room->joinChannel();
    firstFrame.wait(TestWait);
    room->initBoardState(8);
    room->show();
    // Seats 0, 1 and 2 get the ids 100, 101 and 102, each taken and with its video on. The seats
    // after them stay free with their video off, which is why "video all open" changes just seats
    // 3 and 4.
    for (int seat = 0; seat < 3; ++seat) {
        VideoWidget *tile = room->studentVideo(seat);
        tile->setUid(uid_t(100 + seat));
        tile->setOccupied(true);
        tile->setVideoVisible(true);
        tile->show();
    }
    room->ownVideo()->setVideoVisible(true);
    // The courseware page is reached by the teacher's own message, so that the starting state is
    // one the window really gets into and not one put together by hand.
    if (courseware)
        send(message(QStringLiteral("function_switch"), QStringLiteral("ppt")));
    settle();
    // Whatever the entry itself sent and switched is dropped from both logs. From here on,
    // sentMessages() and mediaCalls() tell just what the test's own messages caused.
    m_server.clearReceived();
    engine()->clearCallLog();
    return room;
}

void TestSmallDispatch::send(const QString &text)
{
    // As the message server's frames reach the window.
    emit SocketHandler::instance()->sigReceiveMessage(QStringLiteral("T77"), text);
}

void TestSmallDispatch::sendAll(const QStringList &texts)
{
    for (const QString &text : texts)
        send(text);
}

QStringList TestSmallDispatch::sentMessages(int count)
{
    (void)QTest::qWaitFor(
        [this, count] { return m_server.receivedOfType(SocketMsgType::SendRoomMessage).size() >= count; },
        TestWait);
    // And whatever else was sent so far.
    if (sentFramesArrived(m_server) < 0)
        qWarning("the marker frame did not arrive");
    QStringList out;
    for (const SocketFrame &frame : m_server.receivedOfType(SocketMsgType::SendRoomMessage))
        out << frame.entryText(0);
    // Emptying the server's list makes each call report just the messages since the call before,
    // so a test can check one step after another.
    m_server.clearReceived();
    return out;
}

// --- the domains --------------------------------------------------------------------------------

void TestSmallDispatch::domains_data()
{
    // "changes" must name every fact line that differs afterwards, in any order, with the names in
    // braces that expand() fills in. An empty list therefore claims that nothing changed at all.
    // "media" is the exact list of engine calls, in order.
    QTest::addColumn<bool>("courseware");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("media");

    // A null command or content pointer leaves the key out of the message, which is different from
    // an empty text. The rows "without command" and "without content" pass nullptr or no argument
    // for that reason.
    const auto m = [](const char *domain, const char *command, const char *content = nullptr) {
        return content
                   ? message(QString::fromLatin1(domain), command ? QString::fromLatin1(command) : QString(),
                             QString::fromLatin1(content))
                   : message(QString::fromLatin1(domain), command ? QString::fromLatin1(command) : QString());
    };
    // The own tile at home with its sound off. The four places left open are video, voice badge,
    // pen badge and award, filled in this order: .arg(0).arg(1).arg(0).arg("-") is a tile whose
    // camera is off and nothing else. Rows with the sound on write the line out in full.
    const QString ownTile =
        QStringLiteral("own: pen box {own home} mode 1 audio 0 video %1 voice %2 pen %3 award %4");
    const auto seat = [](int i, const QString &tail) { return QStringLiteral("seat %1: ").arg(i) + tail; };
    // The one argument fills both places, so homeTile(1, ...) gives "seat 1: window {home 1} mode
    // 2 ..." and ties the seat to its own home place.
    const auto homeTile = [](int i, const char *rest) {
        return QStringLiteral("seat %1: window {home %1} mode 2 ").arg(i) + QLatin1String(rest);
    };

    // Cameras.
    QTest::newRow("video all close") << false << QStringList{m("video", "close", R"({"mode":"all"})")}
                                     << QStringList{ownTile.arg(0).arg(1).arg(0).arg("-"),
                                                    homeTile(0, "audio 0 video 0 voice 1 pen 0 award -"),
                                                    homeTile(1, "audio 0 video 0 voice 1 pen 0 award -"),
                                                    homeTile(2, "audio 0 video 0 voice 1 pen 0 award -")}
                                     << QStringList{"camera off", "video muted"};
    // Seats 0 to 2 and the own tile already show their video, so just the two free seats differ.
    // The engine is told to switch the camera on all the same; the calls do not depend on whether
    // the tile changed.
    QTest::newRow("video all open") << false << QStringList{m("video", "open", R"({"mode":"all"})")}
                                    << QStringList{homeTile(3, "audio 0 video 1 voice 1 pen 0 award -"),
                                                   homeTile(4, "audio 0 video 1 voice 1 pen 0 award -")}
                                    << QStringList{"camera on", "video unmuted"};
    // A message without a command turns the camera off just as "close" does: for this domain, an
    // absent command is not ignored as it is for "rostrum" or "pen".
    QTest::newRow("video own without command")
        << false << QStringList{m("video", nullptr, R"({"mode":"single","uid":4242})")}
        << QStringList{ownTile.arg(0).arg(1).arg(0).arg("-")} << QStringList{"camera off", "video muted"};
    // The own video was on already, so no fact changes, yet both engine calls are made again.
    QTest::newRow("video own open") << false
                                    << QStringList{m("video", "open", R"({"mode":"single","uid":4242})")}
                                    << QStringList() << QStringList{"camera on", "video unmuted"};
    // A classmate's video is a matter of the tile alone and the engine hears nothing. This differs
    // from sound, where a classmate's stream is muted in the engine and the tile stays as it is.
    QTest::newRow("video classmate") << false
                                     << QStringList{m("video", "close", R"({"mode":"single","uid":101})")}
                                     << QStringList{homeTile(1, "audio 0 video 0 voice 1 pen 0 award -")}
                                     << QStringList();
    // The id has to be a JSON number; the text "101" matches no seat and nothing happens.
    QTest::newRow("video uid as text")
        << false << QStringList{m("video", "close", R"({"mode":"single","uid":"101"})")} << QStringList()
        << QStringList();
    QTest::newRow("video other mode")
        << false << QStringList{m("video", "close", R"({"mode":"some"})")} << QStringList() << QStringList();
    QTest::newRow("video without content")
        << false << QStringList{m("video", "close")} << QStringList() << QStringList();
    // Here the content is a text that holds JSON. It is not unpacked, unlike "lottery_data", which
    // is a text by design, and so the message has no usable content.
    QTest::newRow("video content not an object")
        << false << QStringList{R"({"domain":"video","command":"close","content":"{\"mode\":\"all\"}"})"}
        << QStringList() << QStringList();
    QTest::newRow("Video") << false << QStringList{m("Video", "close", R"({"mode":"all"})")} << QStringList()
                           << QStringList();
    QTest::newRow("no domain") << false << QStringList{R"({"command":"close","content":{"mode":"all"}})"}
                               << QStringList() << QStringList();
    QTest::newRow("domain not a string")
        << false << QStringList{R"({"domain":["video"],"command":"close","content":{"mode":"all"}})"}
        << QStringList() << QStringList();

    // Microphones.
    QTest::newRow("audio all close") << false << QStringList{m("audio", "close", R"({"mode":"all"})")}
                                     << QStringList{ownTile.arg(1).arg(0).arg(0).arg("-")}
                                     << QStringList{"mic muted", "peer 11 muted", "peer 4242 muted",
                                                    "peer 12 muted"};
    // The own microphone first, then each member of enterRoomUsers in list order. The student's
    // own id is in that list, hence the call for peer 4242 besides the one for the microphone.
    QTest::newRow("audio all open") << false << QStringList{m("audio", "open", R"({"mode":"all"})")}
                                    << QStringList()
                                    << QStringList{"mic unmuted", "peer 11 unmuted", "peer 4242 unmuted",
                                                   "peer 12 unmuted"};
    // "mute" has the effect of "close": the sound goes off. The voice badge disappears from the
    // own tile and just the microphone is switched, with no call for a peer.
    QTest::newRow("audio own") << false << QStringList{m("audio", "mute", R"({"mode":"single","uid":4242})")}
                               << QStringList{ownTile.arg(1).arg(0).arg(0).arg("-")}
                               << QStringList{"mic muted"};
    // The peer is muted by the id in the message, though 100 is not in enterRoomUsers. The
    // classmate's tile keeps its look.
    QTest::newRow("audio classmate") << false
                                     << QStringList{m("audio", "close", R"({"mode":"single","uid":100})")}
                                     << QStringList() << QStringList{"peer 100 muted"};
    // Neither "all" nor "single": nobody's microphone.
    QTest::newRow("audio, another mode") << false
                                         << QStringList{m("audio", "close", R"({"mode":"class","uid":100})"),
                                                        m("audio", "mute", R"({"mode":"class","uid":4242})")}
                                         << QStringList() << QStringList();
    // Engine ids are unsigned 32-bit numbers. 4294967295 is 2^32 - 1, the largest of them; read as
    // a signed int it would not fit, and the call would go to another peer.
    QTest::newRow("audio id past 2^31")
        << false << QStringList{m("audio", "open", R"({"mode":"single","uid":4294967295})")} << QStringList()
        << QStringList{"peer 4294967295 unmuted"};

    // Rewards.
    QTest::newRow("award all") << false << QStringList{m("award", "six", R"({"mode":"all","award_index":2})")}
                               << QStringList{ownTile.arg(1).arg(1).arg(0).arg(2),
                                              homeTile(0, "audio 0 video 1 voice 1 pen 0 award 2"),
                                              homeTile(1, "audio 0 video 1 voice 1 pen 0 award 2"),
                                              homeTile(2, "audio 0 video 1 voice 1 pen 0 award 2")}
                               << QStringList();
    // A single receiver is named with "one" here and with "single" in the next row, and both work.
    // Kind 6 is the highest that is accepted, as the row with 7 shows.
    QTest::newRow("award one classmate")
        << false << QStringList{m("award", "six", R"({"mode":"one","uid":101,"award_index":6})")}
        << QStringList{homeTile(1, "audio 0 video 1 voice 1 pen 0 award 6")} << QStringList();
    // An absent index is read as 0, and 0 is a kind like the others, so a reward is shown. The
    // fact therefore ends in "award 0" and not in "award -".
    QTest::newRow("award own, kind missing")
        << false << QStringList{m("award", "six", R"({"mode":"single","uid":4242})")}
        << QStringList{ownTile.arg(1).arg(1).arg(0).arg(0)} << QStringList();
    QTest::newRow("award other command")
        << false << QStringList{m("award", "open", R"({"mode":"all","award_index":2})")} << QStringList()
        << QStringList();
    // The kinds run from 0 to 6. One outside the range leaves every tile as it was; it is not
    // moved to the nearest kind.
    QTest::newRow("award kind 7") << false
                                  << QStringList{m("award", "six", R"({"mode":"all","award_index":7})")}
                                  << QStringList() << QStringList();
    QTest::newRow("award kind -1") << false
                                   << QStringList{m("award", "six", R"({"mode":"all","award_index":-1})")}
                                   << QStringList() << QStringList();

    // The team score.
    QTest::newRow("pk 20:0") << false << QStringList{m("pk", "any", R"({"ratio":"20:0","score":"7:3"})")}
                             << QStringList{"pk: red {bar} round blue 0 half score '7':'3'"} << QStringList();
    // The shares are parts of 20, so 10 of 20 is half the bar for each side. With a bar of 200
    // both parts get at most 100. Both take the half-rounded look, as neither fills the bar, and
    // without a score in the message the labels read 0 and 0.
    QTest::newRow("pk 10:10") << false << QStringList{m("pk", nullptr, R"({"ratio":"10:10"})")}
                              << QStringList{"pk: red {half} half blue {half} half score '0':'0'"}
                              << QStringList();
    // Each share is brought into 0 to 20 by itself: 25 becomes 20 and -3 becomes 0. The result is
    // the same as for 20:0, a full red bar with all its corners round and a blue one of width 0.
    QTest::newRow("pk shares out of range")
        << false << QStringList{m("pk", nullptr, R"({"ratio":"25:-3"})")}
        << QStringList{"pk: red {bar} round blue 0 half score '0':'0'"} << QStringList();
    // A ratio or score must have exactly two parts. With three, neither the bar nor the labels
    // change; the first two parts are not used on their own.
    QTest::newRow("pk three parts") << false
                                    << QStringList{m("pk", nullptr, R"({"ratio":"1:2:3","score":"1:2:3"})")}
                                    << QStringList() << QStringList();
    // 16777215 is Qt's default maximum width, so without a ratio the bar keeps the widths and
    // looks it was built with. The text "5:" does have two parts, the second one empty, and is
    // shown as it is.
    QTest::newRow("pk score without blue")
        << false << QStringList{m("pk", nullptr, R"({"score":"5:"})")}
        << QStringList{"pk: red 16777215 built blue 16777215 built score '5':''"} << QStringList();

    // The class's pages.
    QTest::newRow("lottery open") << false << QStringList{m("lottery", "open", R"({"lottery_data":"3"})")}
                                  << QStringList{"lottery page: board hidden", "lottery: type 3"}
                                  << QStringList();
    // The first message sets type 3, so that the second has something to undo. "x" is no number
    // and brings the type back to its starting value, which is why no line about the type is
    // expected. The page has moved to the overlay but stays hidden until it has loaded.
    QTest::newRow("lottery open, type no number")
        << true
        << QStringList{m("lottery", "open", R"({"lottery_data":"3"})"),
                       m("lottery", "open", R"({"lottery_data":"x"})")}
        << QStringList{"lottery page: overlay hidden"} << QStringList();
    QTest::newRow("lottery close while hidden")
        << false << QStringList{m("lottery", "close")} << QStringList() << QStringList();
    QTest::newRow("game start") << false << QStringList{m("game", "start")}
                                << QStringList{"game page: board shown 0,0 {board}"} << QStringList();
    // Closing hides the page but leaves it on the board it was put on, at that board's size. Hence
    // the difference that remains after the round trip.
    QTest::newRow("game start, close")
        << true << QStringList{m("game", "start"), m("game", "close")}
        << QStringList{"game page: overlay hidden 0,0 {board}"} << QStringList();
    // "submit" is what a student's client sends for a game. When one arrives from the room, the
    // window does nothing with it.
    QTest::newRow("game submit") << false << QStringList{m("game", "submit", R"({"game_data":{}})")}
                                 << QStringList() << QStringList();

    // The quick-answer race.
    QTest::newRow("responder start") << false << QStringList{m("responder", "start")}
                                     << QStringList{"race: board shown buzzer 1 labels 000 winner ''"}
                                     << QStringList();
    // Two members carry the id 101, and the later entry, Q2, is the name shown. The result also
    // opens the race's overlay by itself, with no "start" before it and without the buzzer.
    QTest::newRow("responder result, last member wins")
        << true << QStringList{m("responder", "result", R"({"uid":101})")}
        << QStringList{"race: overlay shown buzzer 0 labels 001 winner 'Q2'"} << QStringList();
    // The student is not in the members' list, so the own name has to come from the student's own
    // data when the id is 4242.
    QTest::newRow("responder result own")
        << false << QStringList{m("responder", "result", R"({"uid":4242})")}
        << QStringList{"race: board shown buzzer 0 labels 001 winner 'Mia'"} << QStringList();
    // An id that nobody has still shows the result, just without a name.
    QTest::newRow("responder result nobody")
        << false << QStringList{m("responder", "result", R"({"uid":7})")}
        << QStringList{"race: board shown buzzer 0 labels 001 winner ''"} << QStringList();
    QTest::newRow("responder result without content")
        << false << QStringList{m("responder", "result")} << QStringList() << QStringList();
    // The second label is the one for a race that ended without a winner and the third the one for
    // a result. The overlay is still up at this moment, though the fact reads hidden only after
    // the buzzer went; the row records the end state of both messages.
    QTest::newRow("responder end") << false << QStringList{m("responder", "start"), m("responder", "end")}
                                   << QStringList{"race: board hidden buzzer 0 labels 010 winner ''"}
                                   << QStringList();

    // The team contest's places and the tiles' way home.
    QTest::newRow("video_change without command") << true << QStringList{m("video_change", nullptr)}
                                                  << QStringList{"pk places: slots"} << QStringList();
    // The end puts both tiles back on their home places but leaves their sound on, as "rostrum up"
    // set it. Taking a tile down with "rostrum down" switches the sound off as well, and so that
    // round trip leaves no difference at all.
    QTest::newRow("video_change end brings the tiles home")
        << false
        << QStringList{m("rostrum", "up", R"({"uid":4242})"), m("rostrum", "up", R"({"uid":101})"),
                       m("video_change", "end")}
        << QStringList{"pk places: slots", homeTile(1, "audio 1 video 1 voice 1 pen 0 award -"),
                       "own: pen box {own home} mode 1 audio 1 video 1 voice 1 pen 0 award -"}
        << QStringList();

    // A student on the board.
    QTest::newRow("rostrum up own")
        << false << QStringList{m("rostrum", "up", R"({"uid":4242})")}
        << QStringList{"own: board 40,40 {tile} mode 2 audio 1 video 1 voice 1 pen 0 award -"}
        << QStringList();
    // The tile goes to whichever board is shown, here the overlay over the courseware, at 40,40
    // and with its sound switched on. A classmate's tile changes its parent from the window to
    // that board.
    QTest::newRow("rostrum up classmate on the courseware")
        << true << QStringList{m("rostrum", "up", R"({"uid":101})")}
        << QStringList{"seat 1: overlay 40,40 {tile} mode 2 audio 1 video 1 voice 1 pen 0 award -"}
        << QStringList();
    // No expected change means that place, parent, display mode and sound are all as before; a
    // "down" that forgot one of them would show up as a changed line.
    QTest::newRow("rostrum up and down own")
        << false
        << QStringList{m("rostrum", "up", R"({"uid":4242})"), m("rostrum", "down", R"({"uid":4242})")}
        << QStringList() << QStringList();
    QTest::newRow("rostrum up and down classmate")
        << false << QStringList{m("rostrum", "up", R"({"uid":100})"), m("rostrum", "down", R"({"uid":100})")}
        << QStringList() << QStringList();
    QTest::newRow("rostrum reset")
        << true
        << QStringList{m("rostrum", "up", R"({"uid":4242})"), m("rostrum", "up", R"({"uid":100})"),
                       m("rostrum", "up", R"({"uid":102})"), m("rostrum", "reset")}
        // Seat 2 holds nobody of the class's members: it stays.
        << QStringList{seat(2, "overlay 40,40 {tile} mode 2 audio 1 video 1 voice 1 pen 0 award -")}
        << QStringList();
    QTest::newRow("rostrum without command")
        << false << QStringList{m("rostrum", nullptr, R"({"uid":4242})")} << QStringList() << QStringList();
    QTest::newRow("rostrum up without content")
        << false << QStringList{m("rostrum", "up")} << QStringList() << QStringList();

    // A tile dragged over the board.
    QTest::newRow("video_move classmate")
        << false << QStringList{m("video_move", "move", R"({"uid":101,"left":"0.5","top":"0.25"})")}
        << QStringList{seat(1, "window {bw/2},{bh/4} {tile} mode 2 audio 0 video 1 voice 1 pen 0 award -")}
        << QStringList();
    // Only "start" and "end" are left out of moving; an absent command moves the tile like "move"
    // does. The own tile stays in the pen box and keeps its own size and display mode, while its
    // place is counted as fractions of the board.
    QTest::newRow("video_move without command")
        << false << QStringList{m("video_move", nullptr, R"({"uid":4242,"left":"0.5","top":"0.25"})")}
        << QStringList{"own: pen box {bw/2},{bh/4} {own size} mode 1 audio 0 video 1 voice 1 pen 0 award -"}
        << QStringList();
    // The start of a drag carries a place too, but the tile is not moved by it.
    QTest::newRow("video_move start")
        << false << QStringList{m("video_move", "start", R"({"uid":101,"left":"0.5","top":"0.5"})")}
        << QStringList() << QStringList();
    QTest::newRow("video_move end") << false
                                    << QStringList{m("video_move", "end",
                                                     R"({"uid":101,"left":"0.5","top":"0.5"})")}
                                    << QStringList() << QStringList();
    // The fractions are kept within 0 to 1: a left of 2 becomes 1, the board's full width, and a
    // top of -1 becomes 0. The tile can therefore not be sent far out of the window.
    QTest::newRow("video_move past the board")
        << false << QStringList{m("video_move", "x", R"({"uid":101,"left":"2","top":"-1"})")}
        << QStringList{seat(1, "window {bw},0 {tile} mode 2 audio 0 video 1 voice 1 pen 0 award -")}
        << QStringList();
    // "nan" and "inf" do parse as floating-point numbers, so a failed conversion alone would not
    // catch them. Either coordinate being not finite leaves the tile where it is, with no half
    // move.
    QTest::newRow("video_move not finite")
        << false
        << QStringList{m("video_move", "x", R"({"uid":101,"left":"nan","top":"0.5"})"),
                       m("video_move", "x", R"({"uid":101,"left":"inf","top":"0.5"})"),
                       m("video_move", "x", R"({"uid":101,"left":"0.5","top":"-inf"})")}
        << QStringList() << QStringList();
    // The places are read as texts. A JSON number gives an empty text, which counts as 0, so the
    // tile goes to the corner. This differs from a value that is not finite, where it does not
    // move.
    QTest::newRow("video_move numbers, not texts")
        << false << QStringList{m("video_move", "x", R"({"uid":101,"left":0.5,"top":0.5})")}
        << QStringList{seat(1, "window 0,0 {tile} mode 2 audio 0 video 1 voice 1 pen 0 award -")}
        << QStringList();

    // The courseware.
    QTest::newRow("doc open")
        << false
        << QStringList{m("lottery", "open"), m("game", "start"), m("reward_statistics", "open"),
                       m("doc", "open",
                         R"({"docId":"d1","page_num":3,"page_count":9,"step_num":2,"step_count":4})")}
        << QStringList{"doc: 'd1' 3 9 2 4",
                       "pages: stack 0 overlay hidden modes '' '' overlay page 3 board items 0",
                       "game page: board hidden 0,0 {board}", "lottery page: board hidden"}
        << QStringList();
    // Counts that the message leaves out are stored as 0, hence "2 0 1 0" for page, page count,
    // step and step count. The overlay's drawing page follows the page number, so strokes belong
    // to the slide shown.
    QTest::newRow("doc turn")
        << true << QStringList{m("doc", "turn", R"({"docId":"d1","page_num":2,"step_num":1})")}
        << QStringList{"doc: 'd1' 2 0 1 0",
                       "pages: stack 1 overlay shown modes '' 'ppt' overlay page 2 board items 0"}
        << QStringList();
    QTest::newRow("doc without command")
        << false << QStringList{m("doc", nullptr, R"({"docId":"d1","page_num":2})")} << QStringList()
        << QStringList();
    QTest::newRow("doc open without content")
        << false << QStringList{m("doc", "open")} << QStringList() << QStringList();

    // The star ranking.
    QTest::newRow("ranking open") << false
                                  << QStringList{m("reward_statistics", "open", R"({"iCurrentIndex":2})")}
                                  << QStringList{"ranking: board 0,0 {area} list {list}", "ranking theme 2"}
                                  << QStringList();
    // The second "open" has no content, so the theme falls back to its starting value and no line
    // about it is expected. The ranking itself is there once, and on the courseware its list is
    // centred in the whole area.
    QTest::newRow("ranking on the courseware, without content")
        << true
        << QStringList{m("reward_statistics", "open", R"({"iCurrentIndex":2})"),
                       m("reward_statistics", "open")}
        << QStringList{"ranking: overlay 0,0 {area} list {list over courseware}"} << QStringList();
    // Closing removes the layer and the list but keeps the theme last chosen, so that is the one
    // difference left.
    QTest::newRow("ranking open, close")
        << false
        << QStringList{m("reward_statistics", "open", R"({"iCurrentIndex":1})"),
                       m("reward_statistics", "close")}
        << QStringList{"ranking theme 1"} << QStringList();

    // The page shown.
    QTest::newRow("function_switch ppt")
        << false << QStringList{m("function_switch", "ppt")}
        << QStringList{"pages: stack 1 overlay shown modes '' 'ppt' overlay page 0 board items 0"}
        << QStringList();
    // Going back to the whiteboard hides the overlay but leaves its mode at "ppt"; only the
    // whiteboard's mode is set.
    QTest::newRow("function_switch board")
        << true << QStringList{m("function_switch", "board")}
        << QStringList{"pages: stack 0 overlay hidden modes 'board' 'ppt' overlay page 0 board items 0"}
        << QStringList();

    // The answer card.
    QTest::newRow("i-clicker open") << false
                                    << QStringList{m("i-clicker", "open",
                                                     R"({"optioncount":4,"rightanswer":"B"})")}
                                    << QStringList{"card: pen box 0,0 {right}", "answers: right 'B' []"}
                                    << QStringList();
    // Id and icon come as texts and are turned into numbers, while the time is a number already.
    // The open card is not touched by another student's answer.
    QTest::newRow("i-clicker open, submit")
        << false
        << QStringList{m("i-clicker", "open", R"({"optioncount":4,"rightanswer":"B"})"),
                       m("i-clicker", "submit",
                         R"({"userAnswer":"C","userId":"7","time":12,"userName":"Ann","icon":"3"})")}
        << QStringList{"card: pen box 0,0 {right}", "answers: right 'B' [7 Ann C 12 3]"} << QStringList();
    // A value of the wrong type becomes an empty text or 0, and the answer is recorded
    // nonetheless: id 0, no name, no answer, time 0, icon 0. The id 7 is lost because it should be
    // a text, and the time "12" because it should be a number.
    QTest::newRow("i-clicker submit, mistyped keys")
        << false
        << QStringList{m("i-clicker", "submit", R"({"userAnswer":1,"userId":7,"time":"12","icon":"x"})")}
        << QStringList{"answers: right '' [0   0 0]"} << QStringList();
    // The teacher's close takes the card away and empties the list of answers, but the right
    // answer stays until the next question sets another.
    QTest::newRow("i-clicker close") << false
                                     << QStringList{m("i-clicker", "open",
                                                      R"({"optioncount":4,"rightanswer":"B"})"),
                                                    m("i-clicker", "submit", R"({"userAnswer":"C"})"),
                                                    m("i-clicker", "close")}
                                     << QStringList{"answers: right 'B' []"} << QStringList();
    // At the end the card goes and the statistics page comes up on the board, even though nobody
    // answered.
    QTest::newRow("i-clicker end without an answer")
        << false
        << QStringList{m("i-clicker", "open", R"({"optioncount":2,"rightanswer":"A"})"),
                       m("i-clicker", "end")}
        << QStringList{"answer page: board shown", "answers: right 'A' []"} << QStringList();
    QTest::newRow("i-clicker open without content")
        << false << QStringList{m("i-clicker", "open")} << QStringList() << QStringList();
    QTest::newRow("i-clicker without command")
        << false << QStringList{m("i-clicker", nullptr, R"({"optioncount":4,"rightanswer":"B"})")}
        << QStringList() << QStringList();

    // The countdown.
    QTest::newRow("timer open") << false << QStringList{m("timer", "open", R"({"timer_data":90})")}
                                << QStringList{"countdown: {countdown} 90"} << QStringList();
    QTest::newRow("timer open, close")
        << false << QStringList{m("timer", "open", R"({"timer_data":90})"), m("timer", "close")}
        << QStringList() << QStringList();
    // Once a countdown runs, each command that is not an "open" with content takes it away.
    // "pause" therefore removes the card and does not hold the time.
    QTest::newRow("timer open, any other command")
        << false << QStringList{m("timer", "open", R"({"timer_data":90})"), m("timer", "pause")}
        << QStringList() << QStringList();
    QTest::newRow("timer open, open without content")
        << false << QStringList{m("timer", "open", R"({"timer_data":90})"), m("timer", "open")}
        << QStringList() << QStringList();
    // An absent command is the exception: the message is dropped as a whole and the running
    // countdown stays.
    QTest::newRow("timer without command")
        << false << QStringList{m("timer", "open", R"({"timer_data":90})"), m("timer", nullptr)}
        << QStringList{"countdown: {countdown} 90"} << QStringList();

    // The drawing right.
    QTest::newRow("pen all open") << false << QStringList{m("pen", "open", R"({"mode":"all"})")}
                                  << QStringList{"tools: pen 1 undo 1 draw 1 1",
                                                 ownTile.arg(1).arg(1).arg(1).arg("-")}
                                  << QStringList();
    QTest::newRow("pen own open") << false << QStringList{m("pen", "open", R"({"mode":"single","uid":4242})")}
                                  << QStringList{"tools: pen 1 undo 1 draw 1 1",
                                                 ownTile.arg(1).arg(1).arg(1).arg("-")}
                                  << QStringList();
    QTest::newRow("pen all open, then close")
        << false << QStringList{m("pen", "open", R"({"mode":"all"})"), m("pen", "close", R"({"mode":"all"})")}
        << QStringList() << QStringList();
    // Another student's drawing right changes neither the own tools nor that student's pen badge.
    QTest::newRow("pen classmate") << false << QStringList{m("pen", "open", R"({"mode":"single","uid":100})")}
                                   << QStringList() << QStringList();
    QTest::newRow("pen without content")
        << false << QStringList{m("pen", "open")} << QStringList() << QStringList();

    // What no row names.
    QTest::newRow("unknown domain") << false << QStringList{m("weather", "open", R"({"mode":"all"})")}
                                    << QStringList() << QStringList();
    QTest::newRow("unknown command") << false << QStringList{m("responder", "begin"), m("dice", "roll")}
                                     << QStringList() << QStringList();
}

// Each message does what its domain and command say, and nothing else: the facts that differ
// from before are exactly the expected ones; the engine hears exactly the expected switches.
void TestSmallDispatch::domains()
{
    QFETCH(bool, courseware);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, media);

    ProbeRoom *room = enterRoom(courseware);
    // Taken after enterRoom(), so whatever the entry changed is not counted as an effect of the
    // messages.
    const QStringList before = room->facts();
    sendAll(messages);
    settle();
    // Only lines that are new afterwards are collected. This is enough because facts() gives a
    // line for each subject in every state, so anything that disappears shows up as a changed line
    // and not as a lost one.
    QStringList diff;
    for (const QString &fact : room->facts()) {
        if (!before.contains(fact))
            diff << fact;
    }
    QStringList expected;
    for (const QString &change : qAsConst(changes)) {
        QString fact = room->expand(change);
        // The own tile's size differs from the classmates' and is filled in here, as a dragged own
        // tile has a new place but keeps its home size.
        fact.replace(QStringLiteral("{own size}"), QStringLiteral("%1x%2")
                                                       .arg(room->metrics().ownHome.width())
                                                       .arg(room->metrics().ownHome.height()));
        // The countdown's card (140 x 64) 15 pixels right of the notice bar and 10 above it.
        const QWidget *bar = room->findChild<QWidget *>(QStringLiteral("ChatRoomOne_NoticeBar"));
        const QRect barRect(bar->mapTo(room, QPoint(0, 0)), bar->size());
        fact.replace(QStringLiteral("{countdown}"),
                     ProbeRoom::rect(QRect(barRect.x() + barRect.width() + 15, barRect.y() - 10, 140, 64)));
        if (fact == QLatin1String("pk places: slots")) {
            // Two columns of contest places, 60 from either side and starting at 80, with 10
            // between the rows; the last place is the third row of the right column. With videos
            // of 160 x 90 on a page 1000 wide it lies at 1000 - 60 - 160 = 780 and 80 + 2 * 100 =
            // 280.
            const int vw = room->metrics().videoWidth;
            const int vh = room->metrics().videoHeight;
            const int page = room->boardArea()->shownPage()->width();
            fact = QStringLiteral("pk places: %1 .. %2")
                       .arg(ProbeRoom::rect(QRect(60, 80, vw, vh)),
                            ProbeRoom::rect(QRect(page - 60 - vw, 80 + 2 * (vh + 10), vw, vh)));
        }
        expected << fact;
    }
    // The rows list their changes in reading order and facts() in its own. Sorting both makes the
    // comparison independent of that, and joining them into one text shows the whole difference
    // when it fails.
    diff.sort();
    expected.sort();
    QCOMPARE(diff.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    QCOMPARE(mediaCalls(), media);
    // The teacher's messages make the client send nothing.
    QCOMPARE(sentMessages(0), QStringList());
}

void TestSmallDispatch::drawReachesOnlyTheShownBoard_data()
{
    QTest::addColumn<bool>("courseware");
    QTest::newRow("board page") << false;
    QTest::newRow("courseware page") << true;
}

// A "draw" message, which no row names, reaches the board of the page shown and no other.
void TestSmallDispatch::drawReachesOnlyTheShownBoard()
{
    QFETCH(bool, courseware);
    ProbeRoom *room = enterRoom(courseware);
    const QString stroke = QStringLiteral(
        R"({"domain":"draw","command":"polygon","domain_id":1,"uid":"T77","content":{"points":[[0.1,0.1],[0.2,0.2]],"color":1,"width":0.0035}})");
    BoardView *shownBoard = room->boardArea()->currentBoard();
    BoardView *other = courseware ? room->boardArea()->board() : room->boardArea()->overlayBoard();
    // Both boards get the same two strokes, one from the teacher and one from the student, put on
    // the boards directly. An undo or clear that reached the wrong board would then find something
    // to remove there.
    for (BoardView *board : {shownBoard, other}) {
        board->applyDrawMessage(QStringLiteral("T77"), stroke);
        board->applyDrawMessage(QStringLiteral("5151"), stroke);
    }
    // Counts the items of the board's current page only, the page on which an undo and a clear
    // work.
    const auto items = [](BoardView *board) { return board->pages().value(board->currentPage()).size(); };
    QCOMPARE(items(shownBoard), 2);
    const QStringList before = room->facts();

    // The teacher's undo takes the teacher's stroke, by the sender the frame names.
    send(QStringLiteral(R"({"domain":"draw","command":"undo","domain_id":4,"user_id":77,"content":""})"));
    QCOMPARE(items(shownBoard), 1);
    QCOMPARE(items(other), 2);
    send(QStringLiteral(R"({"domain":"draw","command":"clear"})"));
    QCOMPARE(items(shownBoard), 0);
    QCOMPARE(items(other), 2);
    // The boards' items aside, nothing else changed.
    const auto withoutPages = [](QStringList facts) {
        // The "pages:" line holds the number of items on the whiteboard and so changes rightly in
        // this test. Dropping just that line leaves all the others to be compared.
        facts.erase(
            std::remove_if(facts.begin(), facts.end(),
                           [](const QString &fact) { return fact.startsWith(QLatin1String("pages:")); }),
            facts.end());
        return facts;
    };
    QCOMPARE(withoutPages(room->facts()), withoutPages(before));
}

void TestSmallDispatch::eraserTakesTheItemUnderThePoint_data()
{
    QTest::addColumn<bool>("courseware");
    QTest::addColumn<QString>("content");
    // The number of items left on the page: 0 when the point hit the item, 1 when it missed.
    QTest::addColumn<int>("left");

    // The item covers 40 to 60 hundredths of the board each way.
    QTest::newRow("inside") << false << R"({"x":0.5,"y":0.45})" << 0;
    QTest::newRow("inside, courseware") << true << R"({"x":0.55,"y":0.5})" << 0;
    QTest::newRow("outside") << false << R"({"x":0.3,"y":0.5})" << 1;
    // A point taken a hundred times too far lies outside any item.
    QTest::newRow("a hundredth of the board") << false << R"({"x":0.005,"y":0.005})" << 1;
    // Without content the point counts as 0,0, which lies outside an item that begins at 0.4 each
    // way.
    QTest::newRow("without content: the corner") << false << "" << 1;
    // The eraser's point must be given as numbers. Texts are not converted, although the item's
    // own corners are given as texts, so nothing is hit.
    QTest::newRow("numbers as texts") << false << R"({"x":"0.5","y":"0.5"})" << 1;
}

void TestSmallDispatch::eraserTakesTheItemUnderThePoint()
{
    QFETCH(bool, courseware);
    QFETCH(QString, content);
    QFETCH(int, left);
    ProbeRoom *room = enterRoom(courseware);
    BoardView *board = room->boardArea()->currentBoard();
    board->applyDrawMessage(
        QStringLiteral("T77"),
        QStringLiteral(
            R"({"domain":"draw","command":"polygon","user_id":77,"content":{"color":1,"trail":[)"
            R"({"x":"0.4","y":"0.4"},{"x":"0.6","y":"0.4"},{"x":"0.6","y":"0.6"},{"x":"0.4","y":"0.6"}]}})"));
    // Makes sure that the item was really drawn. Otherwise the rows that expect an empty page
    // would pass without any erasing.
    QCOMPARE(board->pages().value(board->currentPage()).size(), 1);
    send(content.isEmpty() ? message(QStringLiteral("drawremove"), QString())
                           : message(QStringLiteral("drawremove"), QStringLiteral("any"), content));
    QCOMPARE(board->pages().value(board->currentPage()).size(), left);
}

// The teacher's class end leaves the room at once and shows the notice; nothing the server sends
// afterwards reaches the window, though the class ends for the student only at the notice's button.
void TestSmallDispatch::teacherEndStopsTheMessages()
{
    ProbeRoom *room = enterRoom();
    send(message(QStringLiteral("class"), QStringLiteral("end")));
    // Leaving goes through the socket to the test's server and takes a moment, whereas the notice
    // is there as soon as the message was handled.
    QTRY_COMPARE(m_server.receivedOfType(SocketMsgType::LeaveRoom).size(), 1);
    auto *notice = room->findChild<MessageWidget *>();
    QVERIFY(notice && notice->isVisible());
    QVERIFY(notice->findChildren<QLabel *>().size() > 0);
    QStringList texts;
    for (QLabel *label : notice->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY2(texts.contains(QStringLiteral("Teacher end class!")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("Notice")));
    QVERIFY(room->isClassActive());

    const QStringList before = room->facts();
    // Each of these would change the window in a running class: the tools, the own tile and a
    // second notice. The last one has no command, so that a "class" message of another form is
    // tried too.
    sendAll({message(QStringLiteral("pen"), QStringLiteral("open"), QStringLiteral(R"({"mode":"all"})")),
             message(QStringLiteral("rostrum"), QStringLiteral("up"), QStringLiteral(R"({"uid":4242})")),
             message(QStringLiteral("class"), QString())});
    QCOMPARE(room->facts(), before);
    QCOMPARE(room->findChildren<MessageWidget *>().size(), 1);
    // The teacher's end has closed the connection, so the window is dropped and the client logs in
    // again. The order matters: a window still connected would hear the new login.
    cleanup();
    reconnect();
}

void TestSmallDispatch::classEndTakesTheCard_data()
{
    addCardAtTheClassEndRows();
}

void TestSmallDispatch::classEndTakesTheCard()
{
    QFETCH(QString, when);
    ProbeRoom *room = enterRoom();
    // The end closes the connection: the next test gets its own again, also after a failure here.
    const auto connectAgain = qScopeGuard([this] {
        cleanup();
        reconnect();
    });
    // The steps are shared with other tests and get this window's way of sending and settling as
    // functions. An empty content text means that the message has no "content" key.
    checkCardAtTheClassEnd(
        room, when, kOwnUserId,
        [this](const QString &domain, const QString &command, const QString &content) {
            send(content.isEmpty() ? message(domain, command) : message(domain, command, content));
        },
        settle);
}

void TestSmallDispatch::hostile_data()
{
    // "logged" says whether at least one log line must appear, and it is exact both ways: a valid
    // but extreme value must stay silent. The facts listed in "changed" may change but need not.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QStringList>("changed"); // the facts that may change, by their start

    const QString mb(1 << 20, QLatin1Char('x'));
    // 5000 nested objects, well past the 1024 levels that Qt's JSON parser accepts.
    QString deep;
    for (int i = 0; i < 5000; ++i)
        deep += QStringLiteral("{\"a\":");
    QTest::newRow("not JSON") << R"({"domain":"pen","command":"open",)" << true << QStringList();
    QTest::newRow("empty") << "" << true << QStringList();
    QTest::newRow("an array") << R"([{"domain":"pen"}])" << true << QStringList();
    QTest::newRow("deep nesting") << R"({"domain":"pen","content":)" + deep << true << QStringList();
    // This text is complete and balanced, so it is refused for its depth alone and not for being
    // cut off.
    QTest::newRow("deep nesting, closed")
        << QStringLiteral(R"({"domain":"timer","command":"open","content":)") + deep + QStringLiteral("1") +
               QString(5000, QLatin1Char('}')) + QStringLiteral("}")
        << true << QStringList();
    QTest::newRow("NaN left") << R"({"domain":"video_move","content":{"uid":101,"left":"NaN","top":"0"}})"
                              << true << QStringList();
    // 1e308 is huge but finite, so unlike NaN it may move the tile, within the board. It is still
    // worth a log line.
    QTest::newRow("1e308 left")
        << R"({"domain":"video_move","content":{"uid":101,"left":"1e308","top":"1e-308"}})" << true
        << QStringList{"seat 1:"};
    QTest::newRow("1e308 eraser") << R"({"domain":"drawremove","content":{"x":1e308,"y":1e308}})" << true
                                  << QStringList();
    // 1e400 is beyond the largest double, about 1.8e308, and may not turn into some seat's id.
    QTest::newRow("1e400 uid") << R"({"domain":"rostrum","command":"up","content":{"uid":1e400}})" << true
                               << QStringList();
    // 2147483648 is 2^31, one more than a 32-bit int holds. It must not wrap round to a number
    // that passes for a valid kind.
    QTest::newRow("2^31 award")
        << R"({"domain":"award","command":"six","content":{"mode":"all","award_index":2147483648}})" << true
        << QStringList();
    QTest::newRow("2^31 dice face")
        << R"({"domain":"dice","command":"stop","content":{"iCurrentCount":2147483648}})" << true
        << QStringList();
    QTest::newRow("2^31 countdown")
        << R"({"domain":"timer","command":"open","content":{"timer_data":2147483648}})" << true
        << QStringList{"countdown:"};
    // 2147483647 is the largest int and so a proper number: no log line is due. The card may open,
    // but it must not try to make that many options.
    QTest::newRow("2^31 options")
        << R"({"domain":"i-clicker","command":"open","content":{"optioncount":2147483647,"rightanswer":"A"}})"
        << false << QStringList{"card:", "answers:"};
    // The smallest int fits as well, so it is taken without a log line.
    QTest::newRow("-2^31 page")
        << R"({"domain":"doc","command":"open","content":{"docId":"d","page_num":-2147483648}})" << false
        << QStringList{"doc:", "pages:"};
    QTest::newRow("2^31 shares")
        << R"({"domain":"pk","content":{"ratio":"2147483648:-2147483649","score":"1:2"}})" << true
        << QStringList{"pk:"};
    QTest::newRow("command a number")
        << R"({"domain":"pen","command":1,"content":{"mode":"all"}})" << true << QStringList();
    QTest::newRow("content an array")
        << R"({"domain":"pen","command":"open","content":[{"mode":"all"}]})" << true << QStringList();
    // A domain that nobody knows is passed over in silence, however long it is.
    QTest::newRow("1 MB domain") << QStringLiteral(R"({"domain":"%1"})").arg(mb) << false << QStringList();
    // The id is far too long for a folder name, which is logged. The line has to stay below 4000
    // characters, so it cannot quote the id in full.
    QTest::newRow("1 MB document id")
        << QStringLiteral(R"({"domain":"doc","command":"turn","content":{"docId":"%1"}})").arg(mb) << true
        << QStringList{"doc:", "pages:"};
    QTest::newRow("1 MB score")
        << QStringLiteral(R"({"domain":"pk","content":{"score":"%1:%1","ratio":"%1:1"}})").arg(mb) << true
        << QStringList{"pk:"};
    QTest::newRow("1 MB answer")
        << QStringLiteral(
               R"({"domain":"i-clicker","command":"submit","content":{"userAnswer":"%1","userName":"%1","icon":"%1"}})")
               .arg(mb)
        << true << QStringList{"answers:"};
    QTest::newRow("1 MB winner")
        << QStringLiteral(R"({"domain":"responder","command":"result","content":{"uid":"%1"}})").arg(mb)
        << true << QStringList{"race:"};
}

// Whatever the server sends, the window goes on: no crash, a log line where the text is at fault,
// no log line that quotes a megabyte, and nothing changed but what the message may change.
void TestSmallDispatch::hostile()
{
    QFETCH(QString, text);
    QFETCH(bool, logged);
    QFETCH(QStringList, changed);
    ProbeRoom *room = enterRoom();
    const QStringList before = room->facts();
    // Captured from here on, so the lines written while the window was entered do not count as an
    // answer to the text.
    LogCapture log;
    send(text);
    settle();
    QCOMPARE(!LogCapture::lines().isEmpty(), logged);
    QVERIFY2(log.longestLine() < 4000, qPrintable(QString::number(log.longestLine())));
    for (const QString &fact : room->facts()) {
        if (before.contains(fact))
            continue;
        // A changed fact is permitted by its start alone; its new value is not checked here. The
        // message is cut to 300 characters, as a fact may hold a megabyte of text.
        const bool allowed = std::any_of(changed.cbegin(), changed.cend(),
                                         [&fact](const QString &start) { return fact.startsWith(start); });
        QVERIFY2(allowed, qPrintable(fact.left(300)));
    }
    QCOMPARE(sentMessages(0), QStringList());
    // The window still acts on the next message.
    send(message(QStringLiteral("pen"), QStringLiteral("open"), QStringLiteral(R"({"mode":"all"})")));
    QVERIFY(room->penButton()->isEnabled());
}

// The ranking: the own tile first, then every taken seat in seat order, each with its own stars,
// uid and a head picture.
void TestSmallDispatch::rankingLines()
{
    ProbeRoom *room = enterRoom();
    room->ownVideo()->setStarCount(4);
    room->studentVideo(1)->setStarCount(9);
    // Seat 1 has the most stars but is no longer taken, so it may not appear in the rows. Its
    // stars would give it away.
    room->studentVideo(1)->setOccupied(false);
    // An id above 2^31. The ranking's row holds it as an int, so 0x80000001 is expected as
    // -2147483647, with the same 32 bits.
    room->studentVideo(4)->setUid(uid_t(0x80000001u));
    room->studentVideo(4)->setOccupied(true);
    room->studentVideo(4)->setStarCount(2);
    const QList<RankingRow> rows = room->rankingRows();
    QStringList lines;
    for (const RankingRow &row : rows) {
        QVERIFY(!row.avatar.isNull());
        lines << QStringLiteral("%1 %2 %3 %4").arg(row.rank).arg(row.name).arg(row.starCount).arg(row.uid);
    }
    // Seat 4 got an id but no name, so its row carries the name of a tile that was never given
    // one. That name is read from seat 3, which is in the same state, and not written out here.
    const QString free = room->studentVideo(3)->name();
    QCOMPARE(lines, (QStringList{QStringLiteral("0 2 Mia 4 4242"),
                                 QStringLiteral("0 %1 0 100").arg(room->studentVideo(0)->name()),
                                 QStringLiteral("0 %1 0 102").arg(room->studentVideo(2)->name()),
                                 QStringLiteral("0 %1 2 %2").arg(free).arg(int(0x80000001u))}));
}

// The buzzer: the race's overlay goes at once and the room hears the student's answer.
void TestSmallDispatch::buzzer()
{
    ProbeRoom *room = enterRoom();
    send(message(QStringLiteral("responder"), QStringLiteral("start")));
    QVERIFY(room->responder()->isVisible());
    QTest::mouseClick(room->responder()->buzzer(), Qt::LeftButton);
    // Checked directly after the click, with no waiting between: the overlay must go by the click
    // itself and not by an answer from the room.
    QVERIFY(room->responder()->isHidden());
    QVERIFY(room->responder()->buzzer()->isHidden());
    QCOMPARE(sentMessages(1),
             QStringList{QStringLiteral(
                 R"({"command":"answer","content":{"uid":4242},"domain":"responder","domain_id":22})")});
}

// --- the pages --------------------------------------------------------------------------------

void TestSmallDispatch::pages_data()
{
    // A step is "msg" with a message to send, "load" with a page whose next finished load is
    // awaited, or the click on the statistics page's own close button. The three lists are the
    // calls each page has recorded at the end, and "shown" names the pages then visible.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lottery");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("game");
    QTest::addColumn<QString>("shown");

    // The first name holds both kinds of quotes, a backslash, U+2028 and a closing script tag:
    // characters that can end a script's text too early if it is put together carelessly. The page
    // must get them unchanged. The student is listed by the user id 5151 and not by 4242.
    const QString users =
        QStringLiteral(
            R"({"mode":6,"role":1,"type":%1,"users":[{"avatar":0,"id":1,"name":"A 'q' \"d\" \\ )") +
        QChar(0x2028) +
        QStringLiteral(R"(</script>"},{"avatar":0,"id":5151,"name":"Mia"},{"avatar":0,"id":2,"name":"B"}]})");
    QTest::newRow("lottery open")
        << QStringList{R"(msg {"domain":"lottery","command":"open","content":{"lottery_data":"3"}})",
                       "load lottery"}
        << QStringList{QStringLiteral("getLotteryInfo(%1)").arg(users.arg(3))} << QStringList()
        << QStringList() << "lottery";
    // Only the "content" object inside the lottery's text goes to the page; the "x" beside it is
    // dropped. A text that is no JSON still makes the call, with an empty object. The class is
    // handed over first, with type 0 because "x" is no number.
    QTest::newRow("lottery type no number, draw")
        << QStringList{R"(msg {"domain":"lottery","command":"open","content":{"lottery_data":"x"}})",
                       "load lottery",
                       R"(msg {"domain":"lottery","command":"start","content":{"lottery_data":"{\"content\":{\"winner\":\"it's \\\"Q\\\" \\\\ </script>\"},\"x\":1}"}})",
                       R"(msg {"domain":"lottery","command":"start","content":{"lottery_data":"not json"}})"}
        << QStringList{QStringLiteral("getLotteryInfo(%1)").arg(users.arg(0)),
                       QStringLiteral(R"(studentAutoPlay({"winner":"it's \"Q\" \\ </script>"}))"),
                       QStringLiteral("studentAutoPlay({})")}
        << QStringList() << QStringList() << "lottery";
    // The first close finds nothing to close. It must not leave a pending blank load behind that
    // would wipe the lottery opened after it.
    QTest::newRow("lottery close while hidden, then open")
        << QStringList{R"(msg {"domain":"lottery","command":"close"})",
                       R"(msg {"domain":"lottery","command":"open","content":{"lottery_data":"2"}})",
                       "load lottery"}
        << QStringList{QStringLiteral("getLotteryInfo(%1)").arg(users.arg(2))} << QStringList()
        << QStringList() << "lottery";
    // Closing loads an empty page, and the second "load" waits for that one. The new document has
    // no recorded calls, so an entry in the list would mean that the class was handed to the blank
    // page.
    QTest::newRow("lottery close: the blank page neither gets nor shows")
        << QStringList{R"(msg {"domain":"lottery","command":"open","content":{"lottery_data":"2"}})",
                       "load lottery", R"(msg {"domain":"lottery","command":"close"})", "load lottery"}
        << QStringList() << QStringList() << QStringList() << "";
    // The second "open" loads the page again, so the record begins anew and holds one call. It
    // brings no type, and the earlier type 1 still counts, unlike an unreadable type, which falls
    // back to 0.
    QTest::newRow("lottery open twice")
        << QStringList{R"(msg {"domain":"lottery","command":"open","content":{"lottery_data":"1"}})",
                       "load lottery", R"(msg {"domain":"lottery","command":"open"})", "load lottery"}
        << QStringList{QStringLiteral("getLotteryInfo(%1)").arg(users.arg(1))} << QStringList()
        << QStringList() << "lottery";

    QTest::newRow("game")
        << QStringList{R"(msg {"domain":"game","command":"start"})", "load game",
                       R"(msg {"domain":"game","command":"open","content":{"game_data":{"q":"it's \"x\" \\ </script>)" +
                           QString(QChar(0x2029)) + R"("}}})",
                       R"(msg {"domain":"game","command":"open","content":{"game_data":"text"}})",
                       R"(msg {"domain":"game","command":"open","content":{}})"}
        << QStringList() << QStringList()
        << QStringList{QStringLiteral(R"(getResponse({"q":"it's \"x\" \\ </script>)") + QChar(0x2029) +
                           QStringLiteral(R"("}))"),
                       QStringLiteral("getResponse({})"), QStringLiteral("getResponse({})")}
        << "game";
    // As with the lottery, closing replaces the page by an empty one, and the end of that load
    // must not bring the page back into view.
    QTest::newRow("game close") << QStringList{R"(msg {"domain":"game","command":"start"})", "load game",
                                               R"(msg {"domain":"game","command":"close"})", "load game"}
                                << QStringList() << QStringList() << QStringList() << "";

    // The first open place is the icon and the second takes whatever follows the right answer. The
    // same answer is expected in two forms, one from the page's load and one from an answer that
    // comes while the page shows.
    const QString answers = QStringLiteral(
        R"({"list":[{"icon":%1,"time":12,"userAnswer":"C","userId":7,"userName":"Ann 'x' \"y\" \\ </script>"}],"rightAnswer":"B"%2})");
    const QString submit = QStringLiteral(
        R"(msg {"domain":"i-clicker","command":"submit","content":{"userAnswer":"C","userId":"7","time":12,"userName":"Ann 'x' \"y\" \\ </script>","icon":"3"}})");
    QTest::newRow("answers: hidden page only records, its load gets them all with icon 1")
        << QStringList{R"(msg {"domain":"i-clicker","command":"open","content":{"optioncount":3,"rightanswer":"B"}})",
                       submit, R"(msg {"domain":"i-clicker","command":"end"})", "load answers"}
        << QStringList()
        << QStringList{QStringLiteral("getAnserResult(%1)").arg(answers.arg(1).arg(QString()))}
        << QStringList() << "answers";
    // A page already showing gets the whole list again with each new answer. In this form the icon
    // stays 3 as sent and the student's own id is added at the end; the list given at the load's
    // end has icon 1 and no such id.
    QTest::newRow("answers: a shown page gets each answer")
        << QStringList{R"(msg {"domain":"i-clicker","command":"open","content":{"optioncount":3,"rightanswer":"B"}})",
                       R"(msg {"domain":"i-clicker","command":"end"})", "load answers", submit}
        << QStringList()
        << QStringList{QStringLiteral(R"(getAnserResult({"list":[],"rightAnswer":"B"}))"),
                       QStringLiteral("getAnserResult(%1)")
                           .arg(answers.arg(3).arg(QStringLiteral(",\"userId\":5151")))}
        << QStringList() << "answers";
    QTest::newRow("answers: the page's close button")
        << QStringList{R"(msg {"domain":"i-clicker","command":"end"})", "load answers", "click answers close"}
        << QStringList() << QStringList{QStringLiteral(R"(getAnserResult({"list":[],"rightAnswer":""}))")}
        << QStringList() << "";
    // The statistics page loads an empty document here, so its earlier call is gone from the
    // record. With the page's own close button, the row above, the document stays and so does its
    // record.
    QTest::newRow("answers: the teacher's close empties the page")
        << QStringList{R"(msg {"domain":"i-clicker","command":"end"})", "load answers",
                       R"(msg {"domain":"i-clicker","command":"close"})", "load answers"}
        << QStringList() << QStringList() << QStringList() << "";
    // The pages are just hidden, not emptied: the lottery and the statistics keep their recorded
    // calls. The game's list is empty because it was started but got no data.
    QTest::newRow("the courseware puts the pages aside")
        << QStringList{R"(msg {"domain":"game","command":"start"})",
                       "load game",
                       R"(msg {"domain":"lottery","command":"open"})",
                       "load lottery",
                       R"(msg {"domain":"i-clicker","command":"end"})",
                       "load answers",
                       R"(msg {"domain":"doc","command":"open","content":{"docId":"d","page_num":1}})"}
        << QStringList{QStringLiteral("getLotteryInfo(%1)").arg(users.arg(0))}
        << QStringList{QStringLiteral(R"(getAnserResult({"list":[],"rightAnswer":""}))")} << QStringList()
        << "";
}

// What the pages receive, as they record it, and which of them shows.
void TestSmallDispatch::pages()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lottery);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, game);
    QFETCH(QString, shown);

    // Changed before the window is entered, so that the lottery page gets this name from its first
    // load on. init() writes the plain name back for the next test.
    HttpInterFace::instance()->enterRoomUsers[0].user_name =
        QStringLiteral("A 'q' \"d\" \\ ") + QChar(0x2028) + QStringLiteral("</script>");
    ProbeRoom *room = enterRoom();
    QMap<QString, WebViewWidget *> pages{{QStringLiteral("lottery"), room->lotteryPage()},
                                         {QStringLiteral("answers"), room->answerPage()},
                                         {QStringLiteral("game"), room->gamePage()}};
    // A QSignalSpy cannot be copied but the map's values must be, hence the shared pointers.
    QMap<QString, std::shared_ptr<QSignalSpy>> loads;
    for (auto it = pages.cbegin(); it != pages.cend(); ++it)
        loads.insert(it.key(), std::make_shared<QSignalSpy>(it.value(), &WebViewWidget::sigLoadFinished));
    for (const QString &step : qAsConst(steps)) {
        if (step.startsWith(QLatin1String("msg "))) {
            send(step.mid(4));
        } else if (step.startsWith(QLatin1String("load "))) {
            // wait() counts just the signals that come while it waits. A "load" step therefore has
            // to follow directly after the message that starts the load, as it does in the rows.
            QSignalSpy *spy = loads.value(step.mid(5)).get();
            QVERIFY2(spy->wait(20000), qPrintable(step));
            spy->clear();
            // Only the real pages are local files with a recorder. After a close the view holds an
            // empty page, for which pageReady() would wait in vain.
            if (pages.value(step.mid(5))->view()->url().isLocalFile())
                QVERIFY(pageReady(pages.value(step.mid(5))->view()->page()));
        } else if (step == QLatin1String("click answers close")) {
            // The spy stands ready before the click, as the page's answer comes back from its own
            // process at a moment that cannot be foreseen.
            QSignalSpy data(room->answerPage(), &WebViewWidget::sigWebData);
            evaluate(room->answerPage()->view()->page(),
                     QStringLiteral("document.getElementById('close').click()"));
            QTRY_VERIFY_WITH_TIMEOUT(!data.isEmpty(), TestWait);
        }
    }
    // The calls reach each page in the order they were made, from its render process; one that a
    // load's end brings may still be on its way on a crowded machine.
    QTest::qWait(100);
    QTRY_COMPARE(pageCalls(room->lotteryPage()->view()->page()), lottery);
    QTRY_COMPARE(pageCalls(room->answerPage()->view()->page()), answers);
    QTRY_COMPARE(pageCalls(room->gamePage()->view()->page()), game);
    QStringList visible;
    // The map goes through its keys in alphabetical order, so two visible pages would always be
    // named in the same order.
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        if (it.value()->isVisible()) {
            visible << it.key();
            // Over the board shown, at its size.
            QCOMPARE(it.value()->parentWidget(), room->boardArea()->currentBoard());
        }
    }
    QCOMPARE(visible.join(QLatin1Char(' ')), shown);
}

// The teacher closes the lottery and opens it again a moment later, messages that may arrive in one
// read and be handled back to back: the new lottery loads, gets the class and shows, whichever of
// the two loads finishes first, and a draw made at once shows in it. Steps after the first
// lottery has shown: "close", "open N" (the lottery kind N), "wait N" (ms), "draw" (the student
// wins).
void TestSmallDispatch::lotteryOpenedAgainAtOnce_data()
{
    // "type" is the kind of the last lottery opened and "draws" the lines that its page must end
    // up showing. An empty list checks that no draw from elsewhere turns up.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("draws");

    const QStringList none;
    QTest::newRow("back to back") << QStringList{"close", "open 3"} << 3 << none;
    QTest::newRow("1 ms") << QStringList{"close", "wait 1", "open 3"} << 3 << none;
    QTest::newRow("5 ms") << QStringList{"close", "wait 5", "open 3"} << 3 << none;
    QTest::newRow("20 ms") << QStringList{"close", "wait 20", "open 3"} << 3 << none;
    QTest::newRow("50 ms") << QStringList{"close", "wait 50", "open 3"} << 3 << none;
    // The text the page writes for a win. The draw names only the id 5151; the page finds the name
    // in the class it was given, so this line also proves that the class came before the draw.
    const QStringList won{QString::fromUtf8("中奖：Mia")};
    QTest::newRow("back to back, a draw at once") << QStringList{"close", "open 3", "draw"} << 3 << won;
    QTest::newRow("5 ms, a draw at once") << QStringList{"close", "wait 5", "open 3", "draw"} << 3 << won;
    QTest::newRow("50 ms, a draw 5 ms later")
        << QStringList{"close", "wait 50", "open 3", "wait 5", "draw"} << 3 << won;
    // The second close finds the page hidden (loading) and does nothing; the last open's kind counts.
    QTest::newRow("closed and opened twice")
        << QStringList{"close", "open 4", "close", "open 3", "draw"} << 3 << won;
    // The same orders with the event loop running between them, so that a load begun by one step
    // can be overtaken by the next.
    QTest::newRow("closed and opened twice, 5 ms apart")
        << QStringList{"close", "wait 5", "open 4", "wait 5", "close", "wait 5", "open 3"} << 3 << none;
}

void TestSmallDispatch::lotteryOpenedAgainAtOnce()
{
    QFETCH(QStringList, steps);
    QFETCH(int, type);
    QFETCH(QStringList, draws);
    ProbeRoom *room = enterRoom();
    WebViewWidget *page = room->lotteryPage();
    QSignalSpy loads(page, &WebViewWidget::sigLoadFinished);
    // The first lottery has type 2, and no row opens that type again. A "type":2 found at the end
    // can then only come from the lottery that was closed.
    send(message(QStringLiteral("lottery"), QStringLiteral("open"), QJsonObject{{"lottery_data", "2"}}));
    QVERIFY(loads.wait(20000));
    QVERIFY(pageReady(page->view()->page()));
    QTRY_VERIFY(page->isVisible());

    for (const QString &step : qAsConst(steps)) {
        const QString argument = step.section(QLatin1Char(' '), 1);
        if (step == QLatin1String("close"))
            send(message(QStringLiteral("lottery"), QStringLiteral("close")));
        else if (step.startsWith(QLatin1String("open ")))
            send(message(QStringLiteral("lottery"), QStringLiteral("open"),
                         QJsonObject{{"lottery_data", argument}}));
        else if (step.startsWith(QLatin1String("wait ")))
            QTest::qWait(argument.toInt());
        else if (step == QLatin1String("draw"))
            send(lotteryDraw(QStringLiteral(R"({"winner":5151})")));
    }
    // Visible alone would not do: the empty page loaded by the close may still be on its way. The
    // address has to be that of the local lottery page too.
    QTRY_VERIFY_WITH_TIMEOUT(page->isVisible() && page->view()->url().isLocalFile(), 20000);
    QVERIFY(pageReady(page->view()->page()));
    const QString info = QStringLiteral("\"type\":%1").arg(type);
    QTRY_VERIFY_WITH_TIMEOUT(pageCalls(page->view()->page()).join(QLatin1Char('\n')).contains(info), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(shownDraws(page->view()->page()), draws, 20000);
    // The page shown is the new lottery's (nothing of the lottery closed), with each draw once.
    QVERIFY(!pageCalls(page->view()->page()).join(QLatin1Char('\n')).contains(QLatin1String("\"type\":2")));
    // A draw kept until the page was ready and also handed over at once would be called twice.
    // Counting the calls finds this even if the page shows the winner just once.
    QCOMPARE(pageCalls(page->view()->page()).filter(QStringLiteral("studentAutoPlay(")).size(), draws.size());
    QCOMPARE(page->parentWidget(), room->boardArea()->currentBoard());
}

void TestSmallDispatch::drawBeforeTheFirstOpen_data()
{
    QTest::addColumn<bool>("afterAClass");
    QTest::newRow("a window fresh") << false;
    QTest::newRow("the window of a class ended") << true;
}

// A student who enters while the teacher draws: the window gets a draw before its first lottery
// "open", then the "open" and the next draw together. The draw before the open has no lottery
// page to show in; the lottery loads, gets the class and shows the next draw, once.
void TestSmallDispatch::drawBeforeTheFirstOpen()
{
    QFETCH(bool, afterAClass);
    ProbeRoom *room = enterRoom();
    WebViewWidget *page = room->lotteryPage();
    if (afterAClass) {
        // A class with a lottery shown, ended: the window empties the page (and lets go of it).
        QSignalSpy loads(page, &WebViewWidget::sigLoadFinished);
        send(message(QStringLiteral("lottery"), QStringLiteral("open"), QJsonObject{{"lottery_data", "1"}}));
        QVERIFY(loads.wait(20000));
        QTRY_VERIFY(page->isVisible());
        room->close();
        AgoraRtcEngineInterface::instance()->exitChannel();
        settle();
        // Waits until the empty page has replaced the lottery, so that the second class begins
        // with a page that holds nothing and not in the middle of that load.
        QTRY_VERIFY_WITH_TIMEOUT(!page->view()->url().isLocalFile(), 20000);
        settle();
        // The same window again, for its second class. The pointer to the lottery page therefore
        // stays valid, and the next line makes sure that it is the same page.
        room = enterRoom(false, true);
        QCOMPARE(room->lotteryPage(), page);
    }
    // This draw has a different winner from the next one. If it were kept and shown after the
    // open, "Mia" would appear beside "A、B" and a second draw call would be recorded.
    send(lotteryDraw(QStringLiteral(R"({"winner":5151})")));
    sendAll({message(QStringLiteral("lottery"), QStringLiteral("open"), QJsonObject{{"lottery_data", "2"}}),
             lotteryDraw(QStringLiteral(R"({"winners":[1,2]})"))});
    QTRY_VERIFY_WITH_TIMEOUT(page->isVisible() && page->view()->url().isLocalFile(), 20000);
    QVERIFY(pageReady(page->view()->page()));
    QTRY_VERIFY_WITH_TIMEOUT(pageCalls(page->view()->page()).join(QLatin1Char('\n')).contains("\"type\":2"),
                             20000);
    QTRY_COMPARE_WITH_TIMEOUT(shownDraws(page->view()->page()), QStringList{QString::fromUtf8("中奖：A、B")},
                              20000);
    // Exactly one draw and one class: the draw from before the open is not made up for later, and
    // nothing is handed over twice.
    QCOMPARE(pageCalls(page->view()->page()).filter(QStringLiteral("studentAutoPlay(")),
             QStringList{QStringLiteral(R"(studentAutoPlay({"winners":[1,2]}))")});
    QCOMPARE(pageCalls(page->view()->page()).filter(QStringLiteral("getLotteryInfo(")).size(), 1);
    QCOMPARE(page->parentWidget(), room->boardArea()->currentBoard());
}

// The lottery page with a picture from a host that never answers: the engine's load of it does not
// end, yet the page's document is there, and the room's calls reach it within moments: the class
// and the draw, and the page shows. The teacher's next "open" loads the page anew, and the next
// lottery's class and draw reach the new page.
void TestSmallDispatch::lotteryWithAPictureThatNeverComes()
{
    SilentHost host;
    QVERIFY(host.listen());
    QFile file(QDir(LocalWebApp::distDir()).filePath(RoomPageData::LotteryPage));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();
    // Set up before the file is changed, so that the original page is written back however the
    // test ends. The pages are shared by all tests in this run.
    const auto restore = qScopeGuard([&file, &original] {
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(original);
        file.close();
    });
    QByteArray changed = original;
    // The picture is added at the end of the body, so the page's own script is already there while
    // the picture is still awaited.
    changed.replace("</body>",
                    "<img src=\"" + host.url(QStringLiteral("picture.png")).toUtf8() + "\"></body>");
    // Fails if the page has no "</body>" to replace; without the picture the test would pass and
    // prove nothing.
    QVERIFY(changed != original);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(changed) == changed.size());
    file.close();

    ProbeRoom *room = enterRoom();
    WebViewWidget *page = room->lotteryPage();
    QSignalSpy loads(page, &WebViewWidget::sigLoadFinished);
    // The calls of a name the page shown got.
    const auto got = [page](const char *name) {
        return pageCalls(page->view()->page()).filter(QLatin1String(name) + QLatin1Char('('));
    };
    sendAll({message(QStringLiteral("lottery"), QStringLiteral("open"), QJsonObject{{"lottery_data", "2"}}),
             lotteryDraw(QStringLiteral(R"({"winner":1})"))});
    QTRY_COMPARE_WITH_TIMEOUT(got("studentAutoPlay"),
                              QStringList{QStringLiteral(R"(studentAutoPlay({"winner":1}))")}, 2 * TestWait);
    QTRY_VERIFY_WITH_TIMEOUT(
        page->isVisible() && got("getLotteryInfo").join(QString()).contains("\"type\":2"), 2 * TestWait);
    // The picture was asked for and has not come: the engine has not ended the load.
    QTRY_VERIFY(host.connections() > 0);
    // The picture has been asked for, yet no end of the load was reported. The calls seen above
    // therefore cannot have waited for that signal.
    QVERIFY(loads.isEmpty());
    // A mark on the document now shown. A new load brings a new window object without it, which is
    // how the check below tells the second lottery's page from the first.
    evaluate(page->view()->page(), QStringLiteral("window.__first = true"));

    sendAll({message(QStringLiteral("lottery"), QStringLiteral("open"), QJsonObject{{"lottery_data", "3"}}),
             lotteryDraw(QStringLiteral(R"({"winners":[{"id":2,"name":"B"}]})"))});
    const QStringList next{QStringLiteral(R"(studentAutoPlay({"winners":[{"id":2,"name":"B"}]}))")};
    // All three must hold for one and the same document: the mark is gone, the draw is the new one
    // and nothing else, and the class has type 3. The old page could meet none of them.
    const auto newPageGotTheLottery = [page, &got, &next] {
        return evaluate(page->view()->page(), QStringLiteral("typeof window.__first")).toString() ==
                   QLatin1String("undefined") &&
               got("studentAutoPlay") == next && got("getLotteryInfo").join(QString()).contains("\"type\":3");
    };
    QTRY_VERIFY_WITH_TIMEOUT(newPageGotTheLottery(), TestWait);
    QVERIFY(page->isVisible());
    QCOMPARE(shownDraws(page->view()->page()), QStringList{QString::fromUtf8("中奖：B")});
    // The window is taken down here, while the silent host still exists and before the guard
    // writes the page file back, so that no view is using either when they change.
    cleanup();
}

// Strokes the teacher drew on the whiteboard before the student came, while the room showed the
// courseware, show when the teacher turns to the whiteboard; turning to it again keeps them once.
void TestSmallDispatch::whiteboardShowsItsStoredStrokes()
{
    const QString stroke = QStringLiteral(
        R"({"command":"trail","content":{"color":4,"trail":[{"x":0.1,"y":0.2},{"x":0.3,"y":0.25}],)"
        R"("type":"pencil","width":"0.0035","widthType":"1"},"domain":"draw","domain_id":1,"user_id":77})");
    // Put into the server's store before the window is entered, the way strokes of an earlier part
    // of the class lie there. The guard below empties the list, as later tests share the server.
    m_server.store().setList(QStringLiteral("board"), {stroke});
    const auto clearStore = qScopeGuard([this] { m_server.store().setList(QStringLiteral("board"), {}); });
    ProbeRoom *room = enterRoom(true);
    BoardView *whiteboard = room->boardArea()->board();
    // On the courseware the whiteboard has not been filled yet, so the stroke found later must
    // have come with the switch.
    QCOMPARE(whiteboard->pages().value(0).size(), 0);
    send(message(QStringLiteral("function_switch"), QStringLiteral("board")));
    QTRY_COMPARE(whiteboard->pages().value(0).size(), 1);
    send(message(QStringLiteral("function_switch"), QStringLiteral("ppt")));
    send(message(QStringLiteral("function_switch"), QStringLiteral("board")));
    // A second copy would need a moment to arrive. Retrying until the count is 1 would succeed at
    // once, so the test waits a fixed time first and compares after that.
    QTest::qWait(300);
    QCOMPARE(whiteboard->pages().value(0).size(), 1);
}

void TestSmallDispatch::documentIds_data()
{
    QTest::addColumn<QString>("docId");
    QTest::addColumn<bool>("loads");

    QTest::newRow("a1") << "a1" << true;
    // A blank and a "#" are allowed in a folder name but have to be escaped in an address;
    // unescaped, everything after the "#" would be taken as a fragment.
    QTest::newRow("space and #") << "d 1#x" << true;
    QTest::newRow("..") << ".." << false;
    QTest::newRow(".") << "." << false;
    // Either slash would make the id a path of several parts, so both kinds are refused, not just
    // the one the platform uses.
    QTest::newRow("a/b") << "a/b" << false;
    QTest::newRow("a\\b") << "a\\b" << false;
    QTest::newRow("../x") << "../x" << false;
    QTest::newRow("empty") << "" << false;
    // 255 bytes is the usual limit for one file name on Linux file systems; this id just fits, and
    // the 300 characters of the next row do not.
    QTest::newRow("255 bytes") << QString(255, QLatin1Char('a')) << true;
    QTest::newRow("300 characters") << QString(300, QLatin1Char('a')) << false;
}

// A document id becomes the courseware's folder only as one plain folder name; any other loads
// nothing, with a log line.
void TestSmallDispatch::documentIds()
{
    QFETCH(QString, docId);
    QFETCH(bool, loads);
    ProbeRoom *room = enterRoom(true);
    QWebEngineView *view = room->boardArea()->coursewareView();
    // Created once the window stands, so that loads belonging to the entry are not taken for the
    // document's.
    QSignalSpy started(view, &QWebEngineView::loadStarted);
    LogCapture log;
    send(message(QStringLiteral("doc"), QStringLiteral("turn"),
                 QJsonObject{{QStringLiteral("docId"), docId}, {QStringLiteral("page_num"), 1}}));
    // Counts just the lines about the id itself, by their start, so that other output about the
    // courseware does not disturb the check.
    const auto refused = [] {
        return std::count_if(LogCapture::lines().cbegin(), LogCapture::lines().cend(),
                             [](const QString &line) {
                                 return line.startsWith(QLatin1String("courseware: the document id"));
                             });
    };
    if (loads) {
        QVERIFY(started.wait(TestWait));
        // The address that was asked for, not the one loaded: no such document lies in the folder,
        // and the start of the load is all that is needed.
        const QUrl url = view->page()->requestedUrl();
        QCOMPARE(url, CoursewareFolder::playerUrl(docId));
        QVERIFY(
            url.toLocalFile().endsWith(QStringLiteral("/PPT/") + docId + QStringLiteral("/playIndex.html")));
        QCOMPARE(refused(), 0);
    } else {
        // That something does not happen can only be seen by waiting. The 200 ms give a wrongly
        // started load the time to report itself.
        QTest::qWait(200);
        QCOMPARE(started.size(), 0);
        // The empty id is no change of document: nothing to load, nothing to say.
        QCOMPARE(refused(), docId.isEmpty() ? 0 : 1);
    }
    // The id is kept as the teacher sent it even when its courseware is refused; the check is on
    // the folder, not on the stored id.
    QCOMPARE(room->m_strDocId, docId);
}

// The player loads once per document; each turn, and the player's own report once it has loaded,
// bring it to the teacher's page and step.
void TestSmallDispatch::coursewareLoadsOnceAndFollows()
{
    const QString folder = CoursewareFolder::path(QStringLiteral("lesson 1"));
    QVERIFY(QDir().mkpath(folder));
    // A copy of the web application's player is put where the courseware of this id is looked for,
    // so the real page loads and can report itself.
    QVERIFY(DownLoadManager::copyDirectory(QDir(LocalWebApp::distDir()).filePath(QStringLiteral("pptplayer")),
                                           folder, false));
    ProbeRoom *room = enterRoom(true);
    QWebEngineView *view = room->boardArea()->coursewareView();
    QSignalSpy started(view, &QWebEngineView::loadStarted);
    QSignalSpy reported(room->boardArea()->bridge(), &Webkit::sigSendData);
    send(message(
        QStringLiteral("doc"), QStringLiteral("turn"),
        QStringLiteral(R"({"docId":"lesson 1","page_num":3,"page_count":9,"step_num":2,"step_count":4})")));
    // The page reports itself loaded and is brought to page 3, step 2.
    QTRY_VERIFY_WITH_TIMEOUT(!reported.isEmpty(), 20000);
    QCOMPARE(reported.first().first().toString(), QStringLiteral(R"({"isLoaded":true})"));
    QTRY_COMPARE_WITH_TIMEOUT(pageCalls(view->page()), QStringList{QStringLiteral("jumpSlide(3, 2)")},
                              TestWait);
    QCOMPARE(room->boardArea()->overlayBoard()->currentPage(), 3);

    // The same document again: no new load, the slide follows.
    send(message(QStringLiteral("doc"), QStringLiteral("turn"),
                 QStringLiteral(R"({"docId":"lesson 1","page_num":4,"step_num":1})")));
    // An "open" for the document already loaded moves the slide in the same way as a "turn". Step
    // 0 is passed on as it is.
    send(message(QStringLiteral("doc"), QStringLiteral("open"),
                 QStringLiteral(R"({"docId":"lesson 1","page_num":5,"step_num":0})")));
    // A report other than loaded changes nothing.
    emit room->boardArea()->bridge()->sigSendData(QStringLiteral(R"({"isLoaded":false})"));
    emit room->boardArea()->bridge()->sigSendData(QStringLiteral("not json"));
    QTRY_COMPARE_WITH_TIMEOUT(
        pageCalls(view->page()),
        (QStringList{QStringLiteral("jumpSlide(3, 2)"), QStringLiteral("jumpSlide(4, 1)"),
                     QStringLiteral("jumpSlide(5, 0)")}),
        10000);
    QCOMPARE(room->boardArea()->overlayBoard()->currentPage(), 5);
    // One start of a load for three messages about the same document; a second one would have lost
    // the slide and the page's record with it.
    QCOMPARE(started.size(), 1);
    // A loaded report brings it back to the last page and step.
    emit room->boardArea()->bridge()->sigSendData(QStringLiteral(R"({"isLoaded":true})"));
    // The fourth call is the one brought by the report. It repeats 5 and 0, the last message's
    // values, and not those of the document's first turn.
    QTRY_COMPARE_WITH_TIMEOUT(pageCalls(view->page()).size(), 4, TestWait);
    QCOMPARE(pageCalls(view->page()).last(), QStringLiteral("jumpSlide(5, 0)"));
}

// The courseware view as a class leaves it (empty): an "open" there has no player to call, and
// the call of a turn to another document comes before the player has loaded. Both are lost without
// an error in the log; the player, once loaded, is brought to the teacher's page and step.
void TestSmallDispatch::coursewareCallsWithoutPlayerAreLostSilently()
{
    const QString folder = CoursewareFolder::path(QStringLiteral("lesson 2"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(DownLoadManager::copyDirectory(QDir(LocalWebApp::distDir()).filePath(QStringLiteral("pptplayer")),
                                           folder, false));
    ProbeRoom *room = enterRoom(true);
    QWebEngineView *view = room->boardArea()->coursewareView();
    QSignalSpy finished(view, &QWebEngineView::loadFinished);
    // Empties the view as the end of a class does. The wait below keeps this load's end from
    // falling into the steps that follow.
    view->setUrl(QUrl(QStringLiteral("about:blank")));
    QVERIFY(finished.wait(20000));

    LogCapture log;
    // Names another document than the turn after it, with page 2 and step 1. If this call were
    // kept and repeated later, jumpSlide(2, 1) would be found in the player's record.
    send(message(QStringLiteral("doc"), QStringLiteral("open"),
                 QStringLiteral(R"({"docId":"lesson 0","page_num":2,"page_count":9,"step_num":1})")));
    send(message(
        QStringLiteral("doc"), QStringLiteral("turn"),
        QStringLiteral(R"({"docId":"lesson 2","page_num":3,"page_count":9,"step_num":2,"step_count":4})")));
    QTRY_COMPARE_WITH_TIMEOUT(pageCalls(view->page()), QStringList{QStringLiteral("jumpSlide(3, 2)")}, 20000);
    // The view's console messages come in order: those of the calls before the player are in.
    QStringList errors;
    // A call into a page without the player would show up in the console as an error or with the
    // name of the player's event table. Both words are searched for, as the wording depends on how
    // the call fails.
    for (const QString &line : qAsConst(LogCapture::lines())) {
        if (line.contains(QLatin1String("Error")) || line.contains(QLatin1String("clientEventMap")))
            errors << line;
    }
    QCOMPARE(errors, QStringList());
}

void TestSmallDispatch::gameResultGoesToTheRoom_data()
{
    // "asked" is the game data handed to the page, whose "stubResult" the page sends back as its
    // result. "sent" is what the room must get for it.
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("score")
        << R"({"stubResult":{"score":5}})"
        << QStringList{
               R"({"command":"submit","content":{"game_data":{"score":5,"userId":5151,"userName":"Mia"}},"domain":"game"})"};
    // The page claims another id and a name of the wrong type. Both are overwritten with the
    // student's own, while the other value "t" passes through unchanged.
    QTest::newRow("the page's own name and id replaced")
        << R"({"stubResult":{"userId":"x","userName":1,"t":"</script>"}})"
        << QStringList{
               R"({"command":"submit","content":{"game_data":{"t":"</script>","userId":5151,"userName":"Mia"}},"domain":"game"})"};
    QTest::newRow("nothing asked") << R"({"other":1})" << QStringList();
}

// The game box's result goes to the room as the student's own, once.
void TestSmallDispatch::gameResultGoesToTheRoom()
{
    QFETCH(QString, asked);
    QFETCH(QStringList, sent);
    ProbeRoom *room = enterRoom();
    QSignalSpy loaded(room->gamePage(), &WebViewWidget::sigLoadFinished);
    send(message(QStringLiteral("game"), QStringLiteral("start")));
    // The data is sent only after the page has loaded and its script runs, so that the page is
    // there to answer it.
    QVERIFY(loaded.wait(20000));
    QVERIFY(pageReady(room->gamePage()->view()->page()));
    send(message(
        QStringLiteral("game"), QStringLiteral("open"),
        QJsonObject{{QStringLiteral("game_data"), QJsonDocument::fromJson(asked.toUtf8()).object()}}));
    QCOMPARE(sentMessages(sent.size()), sent);
    // What the page sends that is no JSON object goes nowhere.
    emit room->gamePage()->sigWebData(QStringLiteral("not json"));
    // "[1]" is valid JSON but an array, so it has no place for the student's id and name and is
    // dropped like the text before it.
    emit room->gamePage()->sigWebData(QStringLiteral("[1]"));
    QCOMPARE(sentMessages(0), QStringList());
}

// --- the answer card's results ----------------------------------------------------------------

void TestSmallDispatch::answerResult_data()
{
    QTest::addColumn<bool>("courseware");
    QTest::newRow("board page") << false;
    QTest::newRow("courseware page") << true;
}

// The student's answer: the card goes, the result pop-up shows on a dim layer over the page shown,
// at its size; a second answer meanwhile only closes its card.
void TestSmallDispatch::answerResult()
{
    QFETCH(bool, courseware);
    ProbeRoom *room = enterRoom(courseware);
    send(message(QStringLiteral("i-clicker"), QStringLiteral("open"),
                 QStringLiteral(R"({"optioncount":4,"rightanswer":"B"})")));
    QPointer<OptionWidget> card = room->m_pOptionWidget.data();
    QVERIFY(card && card->isVisible());
    const QString data =
        QStringLiteral(R"({"command":"submit","content":{"userAnswer":"B"},"domain":"i-clicker"})");
    // The card's own signal stands for the student's choice: whether it was right, the option, and
    // the message for the room. The message is checked again below, since the pop-up has to carry
    // it on unchanged.
    emit card->sigOwerAnswer(true, QStringLiteral("B"), data);
    settle();
    QVERIFY(!card);
    QVERIFY(room->m_pAnswerMask && room->m_pAnswerHintPage);
    QWidget *page = room->boardArea()->shownPage();
    QCOMPARE(room->m_pAnswerMask->parentWidget(), room->boardArea()->currentBoard());
    QCOMPARE(room->m_pAnswerMask->geometry(), QRect(QPoint(0, 0), page->size()));
    // The pop-up is a child of the dim layer, so deleting the layer takes the pop-up with it and
    // neither can be left behind alone.
    QCOMPARE(room->m_pAnswerHintPage->parentWidget(), room->m_pAnswerMask.data());
    QCOMPARE(room->m_pAnswerHintPage->size(), page->size());
    QVERIFY(room->m_pAnswerHintPage->isVisible());
    QCOMPARE(room->m_pAnswerHintPage->resultData(), data);

    // A second card answered while the pop-up shows.
    AnswerHintPage *hint = room->m_pAnswerHintPage;
    // Opened directly and not by the teacher's message, because that message would take the pop-up
    // away first, as the last part of this test shows.
    room->openOptionWidget(2, QStringLiteral("A"));
    card = room->m_pOptionWidget.data();
    emit card->sigOwerAnswer(false, QStringLiteral("A"), QStringLiteral("{}"));
    settle();
    QVERIFY(!card);
    // The first pop-up stays as the very same object, and no second one was made beside it or
    // below it.
    QCOMPARE(room->m_pAnswerHintPage.data(), hint);
    QCOMPARE(room->findChildren<AnswerHintPage *>().size(), 1);

    // The teacher's next question takes the pop-up and its layer away together.
    QPointer<QWidget> mask = room->m_pAnswerMask.data();
    send(message(QStringLiteral("i-clicker"), QStringLiteral("open"),
                 QStringLiteral(R"({"optioncount":4,"rightanswer":"C"})")));
    settle();
    QVERIFY(!mask);
    QVERIFY(room->findChildren<AnswerHintPage *>().isEmpty());
}

void TestSmallDispatch::ownAnswerListedOnce_data()
{
    // The number of the student's own answers in the final list. One more, from another student,
    // is in it in each row.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("listed");

    // "answer": the card reports the student's answer; "time out" and "button": the pop-up closes
    // by its timer or its button; "end": the teacher ends the question.
    QTest::newRow("answer, time out, end") << QStringList{"answer", "time out", "end"} << 1;
    QTest::newRow("answer, button, end") << QStringList{"answer", "button", "end"} << 1;
    QTest::newRow("answer, end while the pop-up shows") << QStringList{"answer", "end"} << 1;
    // Here the pop-up is already gone when its time-out comes, so that step finds nothing and does
    // nothing. The answer must not be added a second time.
    QTest::newRow("answer, end, time out") << QStringList{"answer", "end", "time out"} << 1;
    QTest::newRow("end without an answer") << QStringList{"end"} << 0;
    QTest::newRow("answer, answer, end") << QStringList{"answer", "answer", "end"} << 1;
}

void TestSmallDispatch::ownAnswerListedOnce()
{
    QFETCH(QStringList, steps);
    QFETCH(int, listed);
    ProbeRoom *room = enterRoom();
    send(message(QStringLiteral("i-clicker"), QStringLiteral("open"),
                 QStringLiteral(R"({"optioncount":4,"rightanswer":"B"})")));
    // Another student's answer first.
    send(message(QStringLiteral("i-clicker"), QStringLiteral("submit"),
                 QStringLiteral(R"({"userAnswer":"A","userId":"9","userName":"Zoe"})")));
    const QString own = QStringLiteral(
        R"({"command":"submit","content":{"icon":"1","time":3,"userAnswer":"B","userId":"5151","userName":"Mia"},"domain":"i-clicker","domain_id":7})");
    for (const QString &step : qAsConst(steps)) {
        if (step == QLatin1String("answer")) {
            // The first answer closes its card, so a second "answer" needs a new one. It is opened
            // directly, since the teacher's "open" would begin a new question.
            if (!room->m_pOptionWidget)
                room->openOptionWidget(4, QStringLiteral("B"));
            emit room->m_pOptionWidget->sigOwerAnswer(true, QStringLiteral("B"), own);
        } else if (step == QLatin1String("time out") && room->m_pAnswerHintPage) {
            room->m_pAnswerHintPage->close_time_out();
        } else if (step == QLatin1String("button") && room->m_pAnswerHintPage) {
            room->m_pAnswerHintPage->close_widget();
        } else if (step == QLatin1String("end")) {
            send(message(QStringLiteral("i-clicker"), QStringLiteral("end")));
        }
        settle();
    }
    // The other student's answer makes the 1. A total of 3 would mean that both the pop-up's
    // closing and the teacher's end listed the student's answer.
    QCOMPARE(room->m_listAnswers.size(), 1 + listed);
    if (listed)
        QCOMPARE(room->m_listAnswers.last().userId, kOwnUserId);
    // The statistics page shows; the pop-up and its layer are gone.
    QVERIFY(room->answerPage()->isVisible());
    QVERIFY(!room->m_pAnswerHintPage && !room->m_pAnswerMask);
    QVERIFY(room->findChildren<AnswerHintPage *>().isEmpty());
}

// A question closed a second time while its statistics page shows, loaded (the teacher's "end", then
// the student's own answer arriving late): the page shows again, with the whole list as its load's
// end hands it over: every icon 1, no "userId" of the class's own.
void TestSmallDispatch::statisticsAskedAgainWhileShown()
{
    ProbeRoom *room = enterRoom();
    send(message(QStringLiteral("i-clicker"), QStringLiteral("open"),
                 QStringLiteral(R"({"optioncount":4,"rightanswer":"B"})")));
    QSignalSpy loads(room->answerPage(), &WebViewWidget::sigLoadFinished);
    send(message(QStringLiteral("i-clicker"), QStringLiteral("end")));
    QVERIFY(loads.wait(20000));
    QVERIFY(pageReady(room->answerPage()->view()->page()));
    QTRY_COMPARE_WITH_TIMEOUT(pageCalls(room->answerPage()->view()->page()),
                              QStringList{QStringLiteral(R"(getAnserResult({"list":[],"rightAnswer":"B"}))")},
                              10000);

    // Called directly with the answer's message, as a pop-up that closes late would do. The icon
    // is given as "2" so that the 1 expected below can only come from the list made at the load's
    // end.
    room->close_answer_sheet(QStringLiteral(
        R"({"command":"submit","content":{"icon":"2","time":3,"userAnswer":"B","userId":"5151","userName":"Mia"},"domain":"i-clicker"})"));
    const QString expected = QStringLiteral(
        R"(getAnserResult({"list":[{"icon":1,"time":3,"userAnswer":"B","userId":5151,"userName":"Mia"}],"rightAnswer":"B"}))");
    // Looks at the last call alone. Whether the page was loaded anew or called again does not
    // matter, as long as the final list is the one it ends with.
    const auto lastCall = [room] {
        const QStringList calls = pageCalls(room->answerPage()->view()->page());
        return calls.isEmpty() ? QString() : calls.last();
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastCall(), expected, 20000);
    QVERIFY(room->answerPage()->isVisible());
    QCOMPARE(room->answerPage()->parentWidget(), room->boardArea()->currentBoard());
}

// --- orders ------------------------------------------------------------------------------------

void TestSmallDispatch::responderOrders_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("timers");

    // next_permutation() goes through the orders only from a sorted start, hence the sort. Three
    // commands give 3! = 6 rows. A time-out is expected unless "start" comes last: "start end
    // result" leaves one, "end result start" none.
    QStringList commands{"end", "result", "start"};
    std::sort(commands.begin(), commands.end());
    do {
        QTest::newRow(qPrintable(commands.join(QLatin1Char(' '))))
            << commands << (commands.last() == "start" ? 0 : 1);
    } while (std::next_permutation(commands.begin(), commands.end()));
    QTest::newRow("result result result") << QStringList{"result", "result", "result"} << 1;
    QTest::newRow("end end") << QStringList{"end", "end"} << 1;
    QTest::newRow("result end result end") << QStringList{"result", "end", "result", "end"} << 1;
}

// However the race's messages come, at most one time-out runs; the race's start stops it.
void TestSmallDispatch::responderOrders()
{
    QFETCH(QStringList, commands);
    QFETCH(int, timers);
    ProbeRoom *room = enterRoom();
    // Sent without letting the event loop run in between, so no 2-second time-out can expire
    // between two commands and lower the count.
    for (const QString &command : qAsConst(commands))
        send(message(QStringLiteral("responder"), command, QStringLiteral(R"({"uid":101})")));
    QCOMPARE(room->responderTimers(), timers);
    // The window's own record must agree with the timers that really run; an id left over from a
    // stopped timer would be found here.
    QCOMPARE(room->responderTimerId() != 0, timers == 1);
    // The time-out that runs is the last one: it hides the race with all its parts, once.
    if (QByteArray(QTest::currentDataTag()) == "result end result end") {
        QTRY_COMPARE_WITH_TIMEOUT(room->responderTimerId(), 0, TestWait);
        QCOMPARE(room->responderTimers(), 0);
        QVERIFY(room->responder()->isHidden() && room->responder()->buzzer()->isHidden());
    }
}

void TestSmallDispatch::diceOrders_data()
{
    QTest::addColumn<bool>("courseware");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("dice");

    // Movie state 2 is a running animation. The open place is filled by the test with the panel's
    // rectangle, which depends on the page shown.
    const QString rolling = QStringLiteral("dice: board %1 rolling shown face hidden movie 2");
    QTest::newRow("stop, close, start before open")
        << false << QStringList{"stop 2", "close", "start"} << "dice: none";
    QTest::newRow("open") << false << QStringList{"open"} << rolling;
    QTest::newRow("open on the courseware")
        << true << QStringList{"open"} << "dice: overlay %1 rolling shown face hidden movie 2";
    QTest::newRow("open twice") << false << QStringList{"open", "open"} << rolling;
    QTest::newRow("open, stop") << false << QStringList{"open", "stop 3"}
                                << "dice: board %1 rolling hidden face shown movie 0";
    // The faces count from 0 to 5. With 6, with -1 or without a face the dice just goes on
    // rolling, and no picture is looked for.
    QTest::newRow("open, stop 6") << false << QStringList{"open", "stop 6"} << rolling;
    QTest::newRow("open, stop -1") << false << QStringList{"open", "stop -1"} << rolling;
    QTest::newRow("open, stop without content") << false << QStringList{"open", "stop"} << rolling;
    // Face 0 is a real result, and a "start" after it sets the same panel rolling again: the face
    // is hidden and the animation runs.
    QTest::newRow("open, stop, start") << false << QStringList{"open", "stop 0", "start"} << rolling;
    QTest::newRow("open, close") << false << QStringList{"open", "close"} << "dice: none";
    QTest::newRow("open, close, stop, start")
        << false << QStringList{"open", "close", "stop 1", "start"} << "dice: none";
    QTest::newRow("open, close, open") << false << QStringList{"open", "close", "open"} << rolling;
}

// The dice in any order: no step uses what is not there, one panel at most, and a closed panel
// takes its pictures and animation with it.
void TestSmallDispatch::diceOrders()
{
    QFETCH(bool, courseware);
    QFETCH(QStringList, commands);
    QFETCH(QString, dice);
    ProbeRoom *room = enterRoom(courseware);
    QList<QPointer<QMovie>> movies;
    for (const QString &command : qAsConst(commands)) {
        const QString name = command.section(QLatin1Char(' '), 0, 0);
        const QString face = command.section(QLatin1Char(' '), 1);
        send(face.isEmpty() ? message(QStringLiteral("dice"), name)
                            : message(QStringLiteral("dice"), name,
                                      QJsonObject{{QStringLiteral("iCurrentCount"), face.toInt()}}));
        // Each animation seen on the way is remembered, before settle() deletes what a close left
        // behind. At the end this shows whether an old one stayed alive.
        if (room->m_pDiceMovie)
            movies << room->m_pDiceMovie.data();
        settle();
    }
    QWidget *page = room->boardArea()->shownPage();
    // The panel is slightly larger than the page it covers: 2 each way on the whiteboard, and 4 in
    // width only over the courseware.
    const QSize size = page->size() + (courseware ? QSize(4, 0) : QSize(2, 2));
    QString expected = dice;
    expected.replace(QStringLiteral("%1"), ProbeRoom::rect(QRect(QPoint(0, 0), size)));
    QString fact;
    for (const QString &line : room->facts()) {
        if (line.startsWith(QLatin1String("dice:")))
            fact = line;
    }
    QCOMPARE(fact, expected);
    QCOMPARE(room->findChildren<DiceWidget *>().size(), room->m_pDiceWidget ? 1 : 0);
    // Every animation but the panel's own is gone.
    for (const QPointer<QMovie> &movie : qAsConst(movies))
        QVERIFY(!movie || movie == room->m_pDiceMovie);
    // Only rows that end with a shown face are checked further. isVisibleTo() asks whether the
    // label would show if its panel did, whatever lies above the panel.
    if (room->m_pDiceResultLabel && room->m_pDiceResultLabel->isVisibleTo(room->m_pDiceWidget)) {
        const int face = commands.last().section(QLatin1Char(' '), 1).toInt();
        // The pictures are numbered from 1 and the message's faces from 0, so "stop 3" must show
        // dice4.png.
        QCOMPARE(room->m_pDiceResultLabel->pixmap(Qt::ReturnByValue).toImage(),
                 QPixmap(QStringLiteral(":/Image/chatroom/dice%1.png").arg(face + 1)).toImage());
    }
}

QTEST_MAIN(TestSmallDispatch)
