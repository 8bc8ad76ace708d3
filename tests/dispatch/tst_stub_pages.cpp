/*
 * Loads the web application's own pages in real web views and checks the traffic both ways:
 * scripts built by LobbyPageCalls must reach the page's functions unchanged, and what a page sends
 * must leave through sigWebData in the form RoomPageData reads. initTestCase() first unpacks the
 * pages under a temporary configuration folder. A test then shows a view, loads a page through
 * load() or loadUrl(), runs scripts and polls the page's recorded calls or elements, since the
 * page works asynchronously. Views are local to the test functions, so one data row's recorded
 * calls do not reach the next.
 */
#include "tst_stub_pages.h"

#include "PageScript.h"

#include "app/CoursewareFolder.h"
#include "app/DownLoadManager.h"
#include "app/LocalWebApp.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/pages/WebViewWidget.h"
#include "rooms/RoomPageData.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

namespace {

using PageCall = QString (*)(const QString &);

// Forwards to the overload that takes a page; the argument is a page pointer, so this does not
// call itself.
QVariant evaluate(WebViewWidget &view, const QString &code)
{
    return evaluate(view.view()->page(), code);
}

QJsonArray recordedCalls(WebViewWidget &view)
{
    return recordedCalls(view.view()->page());
}

// Builds an entry in the shape the page records, so that one comparison covers the function's name
// and the number, order and types of its arguments.
QJsonObject call(const QString &name, const QJsonArray &args)
{
    return QJsonObject{{"name", name}, {"args", args}};
}

} // namespace

// QtTest stores data columns as QVariant, which needs the function pointer registered as a
// metatype. The macro specialises a template and so stands outside the namespace.
Q_DECLARE_METATYPE(PageCall)

void TestStubPages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A configuration folder whose path needs escaping in a URL.
    const QString config = m_dir.filePath(QStringLiteral("con fig#1%20"));
    // Unescaped, the # would start a URL fragment and the literal %20 would be read back as a
    // space. The pages load only if the path is encoded, with % as %25.
    QVERIFY(QDir().mkpath(config));
    // Set before the first LocalWebApp call that can look for the configuration folder, so the
    // unpacked pages land in the temporary folder and not in the user's own.
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    // The archive has to be named before restore(), which unpacks it.
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    QVERIFY(LocalWebApp::restore());
    // A missing page is reported here by its name. A failure in initTestCase() also keeps the
    // tests from running, instead of letting each one wait for its load timeout.
    for (const QString &page :
         {RoomPageData::GamePage, RoomPageData::LotteryPage, QStringLiteral("pptplayer/playIndex.html")})
        QVERIFY2(QFile::exists(QDir(LocalWebApp::distDir()).filePath(page)), qPrintable(page));
}

bool TestStubPages::loadUrl(WebViewWidget &view, const QString &url)
{
    // The spy is connected before the load begins, so even a very quick finish is counted.
    QSignalSpy finished(&view, &WebViewWidget::sigLoadFinished);
    view.loadUrl(url);
    // The signal's argument is read only after wait() succeeded, when the spy holds at least one
    // entry. A timeout and a load reported as failed both give false.
    if (!finished.wait(20000) || !finished.first().first().toBool())
        return false;
    // The page's channel comes up after the load.
    return QTest::qWaitFor([&view] { return evaluate(view, "typeof window.__calls").toString() == "object"; },
                           10000);
}

// The page is a path inside the web application and may carry a route or a query, such as
// "lottery/index.html#/seniorLottery".
bool TestStubPages::load(WebViewWidget &view, const QString &page)
{
    return loadUrl(view, RoomPageData::pageUrl(page));
}

// In each row, call is the function that wraps the text into a script, and name is the page
// function that must then be recorded with that text as its single argument.
void TestStubPages::callsArriveIntact_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<PageCall>("call");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    const QString lottery = RoomPageData::LotteryPage;
    const QString answers = RoomPageData::AnswerStatisticsPage;
    const QString game = RoomPageData::GamePage;
    // Grows by whole pieces until it holds at least 102400 UTF-16 units. The trailing comma means
    // it is not valid JSON, which must not matter: the text is passed on, not parsed.
    QString big;
    while (big.size() < 100 * 1024)
        big += QStringLiteral("{\"k\":\"värde \\\" ' \\\\ </script>\"},");
    // Holds all three JavaScript quote marks and a template placeholder; pasted raw into a
    // single-quoted argument, the text would end the string and run alert(1).
    QTest::newRow("quotes") << game << PageCall(&LobbyPageCalls::getResponse) << "getResponse"
                            << R"({"a":"it's \"x\"`${y}`')+alert(1)+('"})";
    // The raw string keeps the backslashes as written, so losing one level of escaping on the way
    // would halve them and fail the comparison.
    QTest::newRow("backslashes") << answers << PageCall(&LobbyPageCalls::getAnserResult) << "getAnserResult"
                                 << R"({"list":[],"rightAnswer":"C:\\dist\\\\x\\"})";
    // U+2028 and U+2029 are valid inside JSON strings, but older JavaScript treats them as line
    // ends, which break a string literal unless they are escaped.
    QTest::newRow("separators") << lottery << PageCall(&LobbyPageCalls::getLotteryInfo) << "getLotteryInfo"
                                << QStringLiteral("{\"users\":[{\"name\":\"a") + QChar(0x2028) + "b" +
                                       QChar(0x2029) + "c\"}]}";
    // If the markup were ever run, its bridge.Send would show up in the spy that the test expects
    // to stay empty.
    QTest::newRow("script end") << lottery << PageCall(&LobbyPageCalls::studentAutoPlay) << "studentAutoPlay"
                                << "{\"x\":\"</script><script>bridge.Send('x')</script>\"}";
    // The line ends must not be normalised, and %1 and %2 would be replaced if the text went
    // through a later QString::arg().
    QTest::newRow("not JSON") << game << PageCall(&LobbyPageCalls::getResponse) << "getResponse"
                              << "line1\r\nline2 %1 %2 '\"";
    // The emoji takes two UTF-16 units, which must stay together as a pair.
    QTest::newRow("outside the BMP") << "lottery/index.html#/seniorLottery"
                                     << PageCall(&LobbyPageCalls::getSeniorLotteryInfo)
                                     << "getSeniorLotteryInfo" << QString::fromUtf8("{\"gift\":\"🎁 礼物\"}");
    QTest::newRow("100 KB") << answers << PageCall(&LobbyPageCalls::getAnserResult) << "getAnserResult"
                            << big;
    // An empty text must still arrive as one empty string argument, not as a call without
    // arguments.
    QTest::newRow("empty") << game << PageCall(&LobbyPageCalls::getResponse) << "getResponse"
                           << "";
}

// What a room hands a page is what the page's function receives, once, whatever the text holds.
void TestStubPages::callsArriveIntact()
{
    QFETCH(QString, page);
    QFETCH(PageCall, call);
    QFETCH(QString, name);
    QFETCH(QString, text);
    WebViewWidget view(640, 360);
    view.show();
    QVERIFY(load(view, page));
    // Started after the load, so that only what the call itself causes is counted.
    QSignalSpy sent(&view, &WebViewWidget::sigWebData);
    view.runJavaScript(call(text));
    QTRY_COMPARE_WITH_TIMEOUT(recordedCalls(view).size(), 1, 2 * TestWait);
    // The fetched variable call hides the helper of the same name, hence the :: in front.
    QCOMPARE(recordedCalls(view).first().toObject(), ::call(name, QJsonArray{text}));
    // Nothing of it goes back to the client.
    QVERIFY(sent.isEmpty());
}

// The player reports its load once; the client then brings it to the teacher's slide.
void TestStubPages::playerReportsLoadedAndJumps()
{
    // The player's folder as the download copies it beside a document's pages.
    const QString folder = CoursewareFolder::path(QStringLiteral("doc 7#a"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(
        DownLoadManager::copyDirectory(QDir(LocalWebApp::distDir()).filePath("pptplayer"), folder, false));

    WebViewWidget view(640, 360);
    view.show();
    // Unlike in the other tests, the spy is needed before the load, because the player sends its
    // report unasked and it would otherwise be missed.
    QSignalSpy sent(&view, &WebViewWidget::sigWebData);
    QVERIFY(loadUrl(view, CoursewareFolder::playerUrl(QStringLiteral("doc 7#a")).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 2 * TestWait);
    QVERIFY(RoomPageData::isLoadedReport(sent.first().first().toString()));

    view.runJavaScript(LobbyPageCalls::jumpSlide(3, 2));
    // A negative number and the largest 32-bit int must arrive as plain numbers, neither wrapped
    // nor turned into strings.
    view.runJavaScript(LobbyPageCalls::jumpSlide(-1, 2147483647));
    QTRY_COMPARE_WITH_TIMEOUT(recordedCalls(view).size(), 2, 2 * TestWait);
    QCOMPARE(recordedCalls(view), QJsonArray({call("jumpSlide", QJsonArray{3, 2}),
                                              call("jumpSlide", QJsonArray{-1, 2147483647})}));
    // The page shows the first argument of the latest jump, so -1 has replaced 3.
    QCOMPARE(evaluate(view, "document.getElementById('page').textContent").toString(),
             QString::fromUtf8("第 -1 页"));
    // Still the one load report: jumping makes the player send nothing more.
    QCOMPARE(sent.size(), 1);
}

void TestStubPages::gameBoxSendsOnlyAskedResults_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("result"); // compact JSON of what the box sends; empty: nothing
    QTest::newRow("asked") << R"({"stubResult":{"score":5}})"
                           << R"({"score":5})";
    QTest::newRow("asked, with odd texts")
        << R"({"round":2,"stubResult":{"n":"a'\"</script>\u2028"}})"
        << QStringLiteral("{\"n\":\"a'\\\"</script>") + QChar(0x2028) + "\"}";
    QTest::newRow("game data only") << R"({"round":1,"questions":[1,2]})"
                                    << "";
    QTest::newRow("result a number") << R"({"stubResult":5})"
                                     << "";
    // In JavaScript typeof gives "object" for arrays and for null too, so this row and the next
    // need more than a typeof check in the page.
    QTest::newRow("result an array") << R"({"stubResult":[1]})"
                                     << "";
    QTest::newRow("result null") << R"({"stubResult":null})"
                                 << "";
    QTest::newRow("not JSON") << "stubResult"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

// The game box's every text goes to the server as the student's result, so it sends only what
// the data asks for.
void TestStubPages::gameBoxSendsOnlyAskedResults()
{
    QFETCH(QString, data);
    QFETCH(QString, result);
    WebViewWidget view(640, 360);
    view.show();
    QVERIFY(load(view, RoomPageData::GamePage));
    QSignalSpy sent(&view, &WebViewWidget::sigWebData);
    view.runJavaScript(LobbyPageCalls::getResponse(data));
    // A second, asked result marks the end: whatever the first sent arrives before it.
    view.runJavaScript(LobbyPageCalls::getResponse(R"({"stubResult":{"end":1}})"));
    // The emptiness test comes first because last() needs an entry. The end marker also lets the
    // rows that expect nothing finish without waiting out a fixed time.
    QTRY_VERIFY_WITH_TIMEOUT(!sent.isEmpty() && sent.last().first().toString() == R"({"end":1})",
                             2 * TestWait);
    QStringList texts;
    for (const QList<QVariant> &signal : sent)
        texts << signal.first().toString();
    texts.removeLast();
    // Comparing the whole list also catches a result sent twice.
    QCOMPARE(texts, result.isEmpty() ? QStringList() : QStringList{result});
    if (!result.isEmpty()) {
        // texts.first() exists here, since the comparison above has just required exactly one
        // entry.
        const std::optional<QString> message =
            RoomPageData::gameResultMessage(texts.first(), 1001, QStringLiteral("Ann"));
        QVERIFY(message);
        const QJsonObject gameData =
            QJsonDocument::fromJson(message->toUtf8()).object()["content"].toObject()["game_data"].toObject();
        QCOMPARE(gameData["userId"].toInt(), 1001);
        // The message keeps the result's own keys and adds two, userId among them: {"score":5} has
        // one key and becomes three.
        QCOMPARE(gameData.size(), QJsonDocument::fromJson(result.toUtf8()).object().size() + 2);
    }
}

void TestStubPages::answerStatisticsClose_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("answer statistics") << RoomPageData::AnswerStatisticsPage;
    QTest::newRow("with a query") << RoomPageData::AnswerStatisticsPage + "?type=wbdr";
}

// The statistics' close button asks the client to close the page; the lottery shows none.
void TestStubPages::answerStatisticsClose()
{
    QFETCH(QString, page);
    WebViewWidget view(640, 360);
    view.show();
    QVERIFY(load(view, page));
    QSignalSpy sent(&view, &WebViewWidget::sigWebData);
    // offsetParent is null for an element that is not displayed, so this checks that the button
    // can be seen, not merely that it exists.
    QCOMPARE(evaluate(view, "document.getElementById('close').offsetParent !== null").toBool(), true);
    evaluate(view, "document.getElementById('close').click()");
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 2 * TestWait);
    QVERIFY(RoomPageData::closesAnswerPage(sent.first().first().toString()));

    // Back on the lottery route the button is gone.
    evaluate(view, "location.hash = ''");
    // Changing the hash switches the route inside the loaded page. No load signal follows, so the
    // button's state is polled.
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(view, "document.getElementById('close').offsetParent === null").toBool(), 2 * TestWait);
}

// The senior lottery shows the theme it is given and reports a prize as the room reads it; the
// statistics page records the class's command.
void TestStubPages::seniorLotteryReportsThePrize()
{
    WebViewWidget view(640, 360);
    view.show();
    QVERIFY(load(view, QStringLiteral("lottery/index.html#/seniorLottery")));
    QSignalSpy sent(&view, &WebViewWidget::sigWebData);
    view.runJavaScript(LobbyPageCalls::getSeniorLotteryInfo(QStringLiteral(R"({"type":2})")));
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(view, "document.getElementById('gift').textContent").toString() ==
                                 QString::fromUtf8("抽奖主题 2"),
                             10000);
    // Makes the page report prize 4 without playing the draw; the number must come back as
    // giftIndex.
    evaluate(view, "window.__sendPrize(4)");
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 2 * TestWait);
    const QJsonObject prize = QJsonDocument::fromJson(sent.first().first().toString().toUtf8()).object();
    QCOMPARE(prize.value(QStringLiteral("event_id")).toInt(), 3001);
    QCOMPARE(prize.value(QStringLiteral("content")).toObject().value(QStringLiteral("giftIndex")).toInt(), 4);

    WebViewWidget statistics(640, 360);
    statistics.show();
    QVERIFY(load(statistics, RoomPageData::AnswerStatisticsPage + QStringLiteral("?type=xyzd")));
    statistics.runJavaScript(LobbyPageCalls::getSendCommond());
    // Searches the recorded calls as one JSON text, because only the function's name matters here.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(statistics, "JSON.stringify(window.__calls)")
                                 .toString()
                                 .contains(QLatin1String("getSendCommond")),
                             10000);
}

void TestStubPages::lotteryShowsTheDraws_data()
{
    QTest::addColumn<QString>("users"); // names of the class by user id, as the room lists them
    QTest::addColumn<QStringList>("draws");
    QTest::addColumn<bool>("drawsFirst"); // the draws reach the page before the class list
    QTest::addColumn<QStringList>("shown");

    const QString classList =
        QStringLiteral(R"({"mode":6,"role":1,"type":1,"users":[{"avatar":0,"id":1,"name":"Ann"},)"
                       R"({"avatar":0,"id":5151,"name":"Mia"},{"avatar":0,"id":2,"name":"Bo"}]})");
    const QString hostile = QStringLiteral(R"(<img src=x onerror="window.__hit=1">Ann</script>)");
    // Built with QJsonDocument because the name contains quotes, which have to be escaped for the
    // list to be valid JSON.
    const QString hostileList = QString::fromUtf8(
        QJsonDocument(
            QJsonObject{{"mode", 6},
                        {"role", 1},
                        {"type", 1},
                        {"users", QJsonArray{QJsonObject{{"avatar", 0}, {"id", 1}, {"name", hostile}}}}})
            .toJson(QJsonDocument::Compact));
    QTest::newRow("winners with the student")
        << classList << QStringList{R"({"winners":[{"id":5151,"name":"Mia"},{"id":2,"name":"Bo"}]})"} << false
        << QStringList{QString::fromUtf8("中奖：Mia、Bo")};
    // Bare ids are looked up in the class list. In the second draw users holds three ids but
    // winner holds 2, so only Bo is shown.
    QTest::newRow("winners without the student, by id")
        << classList << QStringList{R"({"winners":[1,2]})", R"({"winner":2,"users":[1,2,5151]})"} << false
        << QStringList{QString::fromUtf8("中奖：Ann、Bo"), QString::fromUtf8("中奖：Bo")};
    // With no name to be found, the id itself is shown.
    QTest::newRow("an id the class list does not hold")
        << classList << QStringList{R"({"winner":77})"} << false
        << QStringList{QString::fromUtf8("中奖：77")};
    // Four different ways of naming no winner, unreadable data included, and each still adds its
    // own line.
    QTest::newRow("nobody drawn")
        << classList << QStringList{R"({})", R"({"winners":[]})", R"({"winner":null})", "not JSON"} << false
        << QStringList{QString::fromUtf8("本轮无人中奖"), QString::fromUtf8("本轮无人中奖"),
                       QString::fromUtf8("本轮无人中奖"), QString::fromUtf8("本轮无人中奖")};
    // The ids cannot be resolved when the draws arrive, so the lines must have their names once
    // the class list follows.
    QTest::newRow("draws before the class list")
        << classList << QStringList{R"({"winner":1})", R"({"winners":[{"id":5151}]})"} << true
        << QStringList{QString::fromUtf8("中奖：Ann"), QString::fromUtf8("中奖：Mia")};
    // Covers both sources of a name: id 1 takes it from the class list, while id 9 is not in the
    // list and brings its own.
    QTest::newRow("markup in names")
        << hostileList
        << QStringList{R"({"winner":1})", R"({"winners":[{"id":9,"name":"<b id=\"x\">Bo</b> & 'q'"}]})"}
        << false
        << QStringList{QString::fromUtf8("中奖：") + hostile,
                       QString::fromUtf8("中奖：<b id=\"x\">Bo</b> & 'q'")};
}

// Each draw the teacher makes shows as a line a student reads: the winners' names, or that nobody
// won; names are text, whatever they hold.
void TestStubPages::lotteryShowsTheDraws()
{
    QFETCH(QString, users);
    QFETCH(QStringList, draws);
    QFETCH(bool, drawsFirst);
    QFETCH(QStringList, shown);
    WebViewWidget view(640, 360);
    view.show();
    QVERIFY(load(view, RoomPageData::LotteryPage));
    if (!drawsFirst)
        view.runJavaScript(LobbyPageCalls::getLotteryInfo(users));
    for (const QString &draw : qAsConst(draws))
        view.runJavaScript(LobbyPageCalls::studentAutoPlay(draw));
    if (drawsFirst)
        view.runJavaScript(LobbyPageCalls::getLotteryInfo(users));
    // One call more than there are draws, for the class list. The lines are read without polling,
    // so this wait must come first.
    QTRY_COMPARE_WITH_TIMEOUT(recordedCalls(view).size(), draws.size() + 1, 2 * TestWait);
    QCOMPARE(shownDraws(view.view()->page()), shown);
    QCOMPARE(evaluate(view, "document.querySelectorAll('#lottery img, #lottery b').length").toInt(), 0);
    QCOMPARE(evaluate(view, "typeof window.__hit").toString(), QStringLiteral("undefined"));
}

void TestStubPages::gameShowsAsAStudentReadsIt_data()
{
    QTest::addColumn<QStringList>("data"); // what the teacher's "open"s hand the page, in order
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("round");
    QTest::addColumn<QStringList>("result");

    const QString started = QString::fromUtf8("游戏开始了！");
    const QString handedIn = QString::fromUtf8("你的成绩已交给老师");
    QTest::newRow("nothing yet") << QStringList() << QString::fromUtf8("等待老师开始游戏…") << QStringList()
                                 << QStringList();
    // The score is shown before the right answers although the data holds them the other way
    // round.
    QTest::newRow("the one-to-six lesson's game")
        << QStringList{R"({"level":1,"stubResult":{"right":9,"score":90}})"} << handedIn
        << QStringList{QString::fromUtf8("第 1 关")}
        << QStringList{QString::fromUtf8("得分：90"), QString::fromUtf8("答对：9 题")};
    QTest::newRow("the sixteen-seat lesson's game")
        << QStringList{R"({"kind":"cards","rounds":1})"} << started
        << QStringList{QString::fromUtf8("共 1 轮")} << QStringList();
    // Values that are objects or arrays are dropped, so the nested level leaves no round line. A
    // key without a label of its own, here name, is shown as it is.
    QTest::newRow("nested values left out")
        << QStringList{R"({"level":{"n":1},"stubResult":{"score":5,"detail":{"x":1},"list":[1,2],"name":"Ann"}})"}
        << handedIn << QStringList()
        << QStringList{QString::fromUtf8("得分：5"), QString::fromUtf8("name：Ann")};
    QTest::newRow("markup in the data")
        << QStringList{R"({"level":"<b id=\"x\">2</b>","stubResult":{"score":"<img src=x onerror=\"window.__hit=1\">"}})"}
        << handedIn << QStringList{QString::fromUtf8("第 <b id=\"x\">2</b> 关")}
        << QStringList{QString::fromUtf8("得分：<img src=x onerror=\"window.__hit=1\">")};
    QTest::newRow("not JSON") << QStringList{"stubResult"}
                              << QString::fromUtf8("游戏内容无法读取，请等待老师") << QStringList()
                              << QStringList();
    // New data replaces the old display completely: the result line goes and the status returns to
    // started.
    QTest::newRow("the next round after a result")
        << QStringList{R"({"level":1,"stubResult":{"score":90}})", R"({"level":2})"} << started
        << QStringList{QString::fromUtf8("第 2 关")} << QStringList();
}

// The game box shows what a student reads: that the game has started, its round and the result
// handed in, each as a line of text; never the data's JSON, and markup in the data as text.
void TestStubPages::gameShowsAsAStudentReadsIt()
{
    QFETCH(QStringList, data);
    QFETCH(QString, status);
    QFETCH(QStringList, round);
    QFETCH(QStringList, result);
    WebViewWidget view(640, 360);
    view.show();
    QVERIFY(load(view, RoomPageData::GamePage));
    for (const QString &text : qAsConst(data))
        view.runJavaScript(LobbyPageCalls::getResponse(text));
    QTRY_COMPARE_WITH_TIMEOUT(recordedCalls(view).size(), data.size(), 2 * TestWait);
    // Returns the texts of the list items under the given element id, in page order. They travel
    // as one JSON string and are parsed back here.
    const auto shown = [&view](const char *list) {
        return QJsonDocument::fromJson(
                   evaluate(view, QStringLiteral("JSON.stringify(Array.from("
                                                 "document.querySelectorAll('#%1 li'),"
                                                 " function (l) { return l.textContent; }))")
                                      .arg(QLatin1String(list)))
                       .toString()
                       .toUtf8())
            .array()
            .toVariantList();
    };
    QCOMPARE(evaluate(view, "document.getElementById('status').textContent").toString(), status);
    QCOMPARE(QVariant(shown("round")).toStringList(), round);
    QCOMPARE(QVariant(shown("result")).toStringList(), result);
    // innerText gives the text as displayed, leaving out scripts and hidden elements, so a match
    // means that raw data is visible to the student.
    const QString page = evaluate(view, "document.body.innerText").toString();
    QVERIFY2(!page.contains(QLatin1String("{\"")) && !page.contains(QLatin1String("stubResult")),
             qPrintable(page));
    QCOMPARE(evaluate(view, "document.querySelectorAll('#box img, #box b').length").toInt(), 0);
    QCOMPARE(evaluate(view, "typeof window.__hit").toString(), QStringLiteral("undefined"));
}

// Names and answers from the network are shown as text: markup in them makes no element.
void TestStubPages::textsShowAsText()
{
    const QString name = QStringLiteral("<img src=x onerror=\"window.__hit=1\">Ann");
    RoomUser user;
    user.user_id = 1001;
    user.user_name = name;
    WebViewWidget view(640, 360);
    view.show();
    QVERIFY(load(view, RoomPageData::LotteryPage));
    // The name takes the room's own way, from a RoomUser through lotteryInfo() to the page,
    // instead of a hand-written list.
    view.runJavaScript(LobbyPageCalls::getLotteryInfo(QString::fromUtf8(
        QJsonDocument(RoomPageData::lotteryInfo({user}, 1)).toJson(QJsonDocument::Compact))));
    // The condition gives an empty text until the first list item exists; reading textContent of a
    // missing element would throw.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(view, "document.querySelector('#users li') ? "
                                             "document.querySelector('#users li').textContent : ''")
                                  .toString(),
                              name, 2 * TestWait);
    QCOMPARE(evaluate(view, "document.querySelectorAll('img').length").toInt(), 0);
    // The image's error handler would have set __hit, so undefined shows that the markup did not
    // run.
    QCOMPARE(evaluate(view, "typeof window.__hit").toString(), QStringLiteral("undefined"));
}

int main(int argc, char *argv[])
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only if it is set
    // before the application object is created, hence a main() written by hand.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestStubPages test;
    return QTest::qExec(&test, argc, argv);
}
