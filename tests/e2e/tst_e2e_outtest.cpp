// The out-of-class test window through a class's roads, the whole client against the local
// service: the lobby page enters the class, the test's teacher (this program) gives the test and
// ends the class through the message server, the student uses the test page, the test window's
// own close button and keys, the window manager's close, and the class window's buttons.
//
// Each row is a road: a list of steps, each an event and what the student then has (the test
// window, which of the road's test pages it shows and what the page's answer field holds, the
// test pages alive, the class window's prompt and whether it lies above everything, the answers
// the message server received in this class, the lines that went to the log about the test, and
// lobby or class).
//
//   window         event                                 timing                   row
//   -------------  ------------------------------------  -----------------------  --------------------
//   class runs     hand-in (a double click)              before the end           hand-in in time
//   class runs     the teacher's end                     -                        each "... end" row
//   class over     hand-in                               before the end answered  hand-in after the end
//   class over     the end notice answered               after a hand-in          hand-in after the end
//   class over     the end notice answered               never handed in          never ..., end answered
//   class over     the window's close button             before the end answered  never ..., close button
//   class over     Escape in the page                    before the end answered  never ..., Escape
//   class over     the window manager's close            before the end answered  never ..., window
//                                                                                 manager's close
//   class runs     the class left (its close, "Sure")    never handed in          the class left
//   class runs     the class window closed               never handed in          the class window closed
//   class runs,    the window's close button             after typing             left with the close
//   typed                                                                         button
//   class runs,    Escape in the page                    after typing             left with Escape
//   typed
//   class runs,    the window manager's close            after typing             left by the window
//   typed                                                                         manager
//   class runs     the window's close button             during the page's load   left while loading
//   left           the class's test button               -                        left with ..., left
//                                                                                 by ..., left while ...
//   left           hand-in from the shown page           after the test button    left with the close
//                                                                                 button, left while ...
//   left           the teacher gives the test again      -                        left, given again
//   left           the teacher's end                     -                        left, then the end
//   left           the end notice answered               after the teacher's end  left, then the end
//   left           the class window closed               -                        left with Escape
//   left           the class left (its close, "Sure")    -                        left by the window
//                                                                                 manager
//   class runs,    hand-in, then Escape before the       the connection lost      handed in while the
//   typed          client hears of it                                             connection is lost
//   none           the next class, its teacher's test    after the end answered   next class
//
// (A left window cannot be closed again, nor its page's button pressed, by the student: it is not
// on the screen. After the teacher's end the class window's notice lies over its test button.)
//
// Every row runs in the sample large class and in the sample sixteen-seat class.
//
// What each step expects:
// - the teacher gives the test: one window with the test page over the desktop, with a close
//   button "关闭", no notice;
// - a hand-in while the class runs: the answer reaches the teacher once, the window goes with its
//   page; a second press of the page's button is only logged (when it reaches the client before
//   the page goes);
// - the teacher's end: the class's end notice ("老师已下课！") lies above everything on the screen;
//   a test window still open says at once that the class has ended and keeps its close button;
// - a hand-in after the end: nothing reaches the teacher, the window stays and says so, one log
//   line;
// - the student leaves the window (its close button, Escape, the window manager's close) while the
//   class runs: the window is hidden, its page kept as it was, what the student typed included;
//   the class's test button or the teacher's giving the test again shows the same page again;
// - the window's close button, Escape or the window manager's close after the teacher's end: the
//   window goes with its page, the class window's notice stays;
// - the class window closing (the end answered, the class left, the window closed): its test
//   window, shown or left, goes with it, and with it the page (and the page's renderer); no test
//   window stays behind, not even a hidden one;
// - a hand-in that cannot go out while the class runs (the message server's connection is lost):
//   the window says so, shown, with what the student typed, also when the student left it before
//   the client heard of the hand-in;
// - the next class starts without a test window; its teacher's test reaches that teacher.
#include "../pages/WindowManagerClose.h"
#include "E2eSetUp.h"
#include "LobbyPage.h"
#include "OutTestPage.h"
#include "ProgramTranslation.h"

#include "../dispatch/LogCapture.h"
#include "app/SocketHandler.h"
#include "lobby/Widget.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/pages/OutTestWidget.h"
#include "platform/system/SingleInstance.h"
#include "platform/web/WebBrowser.h"
#include "rooms/HeadSelecteWidget.h"
#include "rooms/large/ChatRoomLarge.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"
#include "tools/localservice/Scenario.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QtTest>

#include <memory>

namespace {

const int PageTimeout = 30000;
const int LargeClass = 107;
const int SixteenClass = 106;

struct Step
{
    QString event;
    QString expected;
};
using Road = QVector<Step>;

// The count of log lines a state shows, and the state with another count.
int loggedIn(const QString &state)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\| logged (\\d+) \\|")).match(state);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString withLogged(QString state, int logged)
{
    return state.replace(QRegularExpression(QStringLiteral("\\| logged \\d+ \\|")),
                         QStringLiteral("| logged %1 |").arg(logged));
}

// What the student has after a step, as TestE2eOutTest::state() shows it.
QString seen(const QString &test, int pages, const QString &prompt, const QString &answers, int logged,
             bool inClass)
{
    return QStringLiteral("test %1 | pages %2 | prompt %3 | answers %4 | logged %5 | %6")
        .arg(test, QString::number(pages), prompt, answers, QString::number(logged),
             inClass ? QStringLiteral("in class") : QStringLiteral("lobby"));
}

// The test page a window shows: which of the road's pages (counted from 1 as they opened) and what
// its answer field holds.
QString shownPage(const QString &field, int number)
{
    return QStringLiteral("page %1 field '%2'").arg(number).arg(field);
}

QString window(const QString &notice = QStringLiteral("-"), const QString &field = QString(), int number = 1)
{
    return QStringLiteral("shown, close '%1', notice '%2', %3")
        .arg(QString::fromUtf8("关闭"), notice, shownPage(field, number));
}

// A window the student left: off the screen, its page kept.
QString leftWindow(const QString &field, int number = 1)
{
    return QStringLiteral("hidden, %1").arg(shownPage(field, number));
}

// What the student types into the page's answer field.
const QString Typed = QStringLiteral("CD 42");

const QString None = QStringLiteral("none");
const QString Above = QStringLiteral("above");

QString classOver()
{
    return QString::fromUtf8("本节课已结束，试卷已无法提交给老师。");
}

QString answerLost()
{
    return QString::fromUtf8("本节课已结束，你的答案没有送达老师。");
}

// The test window's close button, when the student can see it: shown, and what the window shows at
// the button's middle (not the page lying over it).
QPushButton *closeButtonOf(const QWidget *test)
{
    auto *button = test ? test->findChild<QPushButton *>(QStringLiteral("OutTestWidget_CloseBtn")) : nullptr;
    if (!button || !button->isVisible() || test->childAt(button->geometry().center()) != button)
        return nullptr;
    return button;
}

// The class window's test button, when the student can press it: shown, and what the class window
// shows at the button's middle (not the end notice's dim layer lying over it).
QPushButton *testButtonOf(QWidget *room)
{
    auto *button = room ? room->findChild<QPushButton *>(QStringLiteral("ChatRoomSizTeen_OutTest")) : nullptr;
    if (!button || !button->isVisible() || button->parentWidget() != room ||
        room->childAt(button->geometry().center()) != button)
        return nullptr;
    return button;
}

} // namespace

Q_DECLARE_METATYPE(Road)

class TestE2eOutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void roads_data();
    void roads();

private:
    SeatRoomBase *room() const;
    // One event of a road, done as the student or the teacher does it.
    void act(const QString &event);
    void enterClass();
    void teacherSays(const char *domain, const char *command);
    // Clicks, as the student does, into the element of the test window's page (the page's form
    // shown first).
    void clickInTestPage(OutTestWidget *test, const char *elementId);
    // Counts the window's page among the road's pages, once.
    void keepPage();
    void clickPromptButton(const char *name);
    QString state() const;
    QString testState() const;
    QString pageState(OutTestWidget *test) const;
    QString promptState() const;
    QString answers() const;
    int livePages() const;
    // The class window's notice that the message server's connection is being re-established.
    bool reloginShown() const;
    void shoot(const QString &name);

    QTemporaryDir m_tmp;
    std::unique_ptr<LocalService> m_service;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<LogCapture> m_log;
    Widget *m_widget = nullptr;
    int m_classId = 0;
    int m_session = 0;
    // Log lines a row expects that cannot come: a second press of the page's button that never
    // reached the client before the first hand-in took the page away.
    int m_neverSent = 0;
    // The pages of every test window this road opened.
    QVector<QPointer<QWebEnginePage>> m_pages;
    // The message server's port while a road has it stop listening.
    quint16 m_messagePort = 0;
};

void TestE2eOutTest::initTestCase()
{
    QVERIFY(installProgramTranslation());
    QVERIFY(E2eSetUp::privateHome(m_tmp));
    QVERIFY(E2eSetUp::emptyFolder(QStringLiteral(SCREENSHOT_DIR)));
    m_instance = E2eSetUp::holdInstanceKey();
    QVERIFY(m_instance);

    // The sample large and sixteen-seat classes; the teacher's steps are this program's, the
    // message server only answers.
    m_service = E2eSetUp::startService(300);
    QVERIFY(m_service);
    m_service->hostFiles(QStringLiteral(COURSEWARE_DIR));
    Scenario quiet;
    QString error;
    QVERIFY2(Scenario::parse(R"({"steps":[]})", &quiet, &error), qPrintable(error));
    m_service->messageServer()->setScenario(quiet);
    QJsonArray classes;
    for (const QJsonValue &c : ApiService::sampleClasses(m_service->messagePort()).toArray()) {
        const int id = c.toObject().value(QStringLiteral("class_id")).toInt();
        if (id == LargeClass || id == SixteenClass)
            classes.append(c);
    }
    QCOMPARE(classes.size(), 2);
    m_service->apiService()->setData(ApiService::ClassListPath, classes);
    E2eSetUp::answerLogin(m_service->apiService());

    m_widget = E2eSetUp::startClient();
    QVERIFY(m_widget);
    QVERIFY(E2eSetUp::lobbyPageReady(PageTimeout));
    logInLobbyPage();
    QTRY_VERIFY_WITH_TIMEOUT(
        evalInLobbyPage(QStringLiteral("!!document.querySelector('#classList li[data-class-id=\"%1\"] "
                                       "button.enter')")
                            .arg(LargeClass))
            .toBool(),
        PageTimeout);
}

void TestE2eOutTest::cleanupTestCase()
{
    E2eSetUp::closeClient(m_widget);
    m_service.reset();
}

void TestE2eOutTest::init()
{
    m_pages.clear();
    m_classId = 0;
    m_neverSent = 0;
}

void TestE2eOutTest::cleanup()
{
    m_log.reset();
    // A road that took the message server away gives it back for the next class.
    if (m_messagePort && !m_service->messageServer()->isListening())
        QVERIFY(m_service->messageServer()->listen(QHostAddress::LocalHost, m_messagePort));
    // Whatever the road left: the class is left, a test window closed.
    if (m_widget->isInClass() && room()) {
        if (room()->outTestWindow())
            room()->outTestWindow()->close();
        room()->close();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_widget->isInClass(), PageTimeout);
}

SeatRoomBase *TestE2eOutTest::room() const
{
    if (m_classId == SixteenClass)
        return m_widget->chatRoomSixTeen();
    return m_widget->chatRoomLarge();
}

void TestE2eOutTest::enterClass()
{
    QVERIFY(!m_widget->isInClass());
    MessageServer *server = m_service->messageServer();
    const QList<int> before = server->sessionIds();
    QVERIFY(evalInLobbyPage(QStringLiteral("document.querySelector('#classList li[data-class-id=\"%1\"] "
                                           "button.enter').click(); true")
                                .arg(m_classId))
                .toBool());
    QTRY_VERIFY_WITH_TIMEOUT(m_widget->isInClass() && room() && room()->isVisible(), PageTimeout);
    QCOMPARE(room()->classId(), m_classId);
    m_session = 0;
    for (int id : server->sessionIds()) {
        if (!before.contains(id))
            m_session = qMax(m_session, id);
    }
    QVERIFY(m_session > 0);
    server->clearReceived();
    // The log of this class only.
    m_log.reset();
    m_log = std::make_unique<LogCapture>();
}

void TestE2eOutTest::teacherSays(const char *domain, const char *command)
{
    MessageServer *server = m_service->messageServer();
    const QJsonObject frame{{"type", int(SocketMsgType::RoomMessage)},
                            {"message", QJsonObject{{"domain", QString::fromLatin1(domain)},
                                                    {"command", QString::fromLatin1(command)}}}};
    server->sendFrame(m_session, Scenario::buildFrame(frame, ApiService::classChannel(m_classId),
                                                      server->scenario().teacherId()));
}

void TestE2eOutTest::keepPage()
{
    OutTestWidget *test = room() ? room()->outTestWindow() : nullptr;
    QWebEnginePage *page = test && test->browser() ? test->browser()->page() : nullptr;
    QVERIFY(page);
    if (!m_pages.contains(page))
        m_pages << page;
}

void TestE2eOutTest::clickInTestPage(OutTestWidget *test, const char *elementId)
{
    QVERIFY(test && test->isVisible() && test->browser() && test->browser()->page());
    QWebEnginePage *page = test->browser()->page();
    QWidget *view = test->browser()->widget();
    QVERIFY(view && view->focusProxy());
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(page, QStringLiteral("(function(){var t=document.getElementById('test');"
                                      "return !!t && !t.classList.contains('hidden');})()"))
            .toBool(),
        PageTimeout);
    // The student brings the window up and clicks into the element's middle.
    test->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(test->isActiveWindow(), PageTimeout);
    const QJsonObject box =
        QJsonDocument::fromJson(evaluate(page, QStringLiteral("JSON.stringify(document.getElementById('%1')"
                                                              ".getBoundingClientRect())")
                                                   .arg(QString::fromLatin1(elementId)))
                                    .toString()
                                    .toUtf8())
            .object();
    const QPoint middle(
        int(box.value(QStringLiteral("x")).toDouble() + box.value(QStringLiteral("width")).toDouble() / 2),
        int(box.value(QStringLiteral("y")).toDouble() + box.value(QStringLiteral("height")).toDouble() / 2));
    QVERIFY2(box.value(QStringLiteral("width")).toDouble() > 0, elementId);
    // The page is what the window shows there, not its own controls over it.
    QWidget *shown = test->childAt(view->mapTo(test, middle));
    QVERIFY(shown && (shown == view || view->isAncestorOf(shown)));
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, Qt::NoModifier, middle);
}

void TestE2eOutTest::clickPromptButton(const char *name)
{
    const MessageWidget *prompt = nullptr;
    for (const MessageWidget *box : room()->findChildren<MessageWidget *>()) {
        if (box->isVisible())
            prompt = box;
    }
    QVERIFY(prompt);
    auto *button = prompt->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestE2eOutTest::act(const QString &event)
{
    OutTestWidget *test = room() ? room()->outTestWindow() : nullptr;
    if (event == QLatin1String("enter")) {
        enterClass();
    } else if (event == QLatin1String("test given")) {
        teacherSays("out_test", "open");
        QTRY_VERIFY_WITH_TIMEOUT(room()->outTestWindow() && room()->outTestWindow()->browser(), PageTimeout);
        keepPage();
    } else if (event == QLatin1String("test given, left at once")) {
        // The student presses the window's close button as soon as the window is there, while its
        // page is still loading: the first turn of the event loop after the teacher's message made
        // the window, with a page that has not yet finished any load.
        auto watch = std::make_shared<QMetaObject::Connection>();
        auto leftLoading = std::make_shared<int>(-1);
        *watch = connect(
            SocketHandler::instance(), &SocketHandler::sigReceiveMessage, this, [this, watch, leftLoading] {
                OutTestWidget *made = room() ? room()->outTestWindow() : nullptr;
                QWebEnginePage *page = made && made->browser() ? made->browser()->page() : nullptr;
                if (!page)
                    return;
                disconnect(*watch);
                auto loaded = std::make_shared<bool>(false);
                connect(page, &QWebEnginePage::loadFinished, page, [loaded] { *loaded = true; });
                QTimer::singleShot(0, made, [made, loaded, leftLoading] {
                    *leftLoading = (*loaded || !closeButtonOf(made)) ? 0 : 1;
                    if (*leftLoading)
                        QTest::mouseClick(closeButtonOf(made), Qt::LeftButton);
                });
            });
        teacherSays("out_test", "open");
        QTRY_VERIFY_WITH_TIMEOUT(*leftLoading >= 0, PageTimeout);
        disconnect(*watch);
        QCOMPARE(*leftLoading, 1);
        keepPage();
    } else if (event == QLatin1String("test button")) {
        // The student brings the class window up and presses its test button. A head picture picker
        // that the class offered lies over the window (the large sample class does): the student
        // answers it first, as nothing behind it can be pressed before, with the first picture.
        room()->raise();
        if (auto *picker = room()->findChild<HeadSelecteWidget *>(); picker && picker->isVisible()) {
            QTest::mouseClick(picker->headButton(0), Qt::LeftButton);
            QTest::mouseClick(picker->sureButton(), Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(testButtonOf(room()), PageTimeout);
        QTest::mouseClick(testButtonOf(room()), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(room()->outTestWindow() && room()->outTestWindow()->browser(), PageTimeout);
        keepPage();
    } else if (event == QLatin1String("typed")) {
        // Into the answer field, key by key.
        clickInTestPage(test, "testAnswer");
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(test->browser()->page(), QStringLiteral("document.activeElement.id === 'testAnswer'"))
                .toBool(),
            PageTimeout);
        QTest::keyClicks(test->browser()->widget()->focusProxy(), Typed);
    } else if (event == QLatin1String("submit")) {
        // The page's own button, with what the field holds.
        clickInTestPage(test, "testSubmit");
    } else if (event == QLatin1String("hand in") || event == QLatin1String("hand in twice")) {
        QVERIFY(test);
        QWebEnginePage *page = test->browser() ? test->browser()->page() : nullptr;
        QVERIFY(page);
        // The form shows once the page has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(page, QStringLiteral("(function(){var t=document.getElementById('test');"
                                          "return !!t && !t.classList.contains('hidden');})()"))
                .toBool(),
            PageTimeout);
        const QString press = QStringLiteral("document.getElementById('testSubmit').click();");
        evaluate(page, QStringLiteral("document.getElementById('testAnswer').value = 'B';%1 true")
                           .arg(event.endsWith(QLatin1String("twice")) ? press + press : press));
    } else if (event == QLatin1String("teacher's end")) {
        teacherSays("class", "end");
        QTRY_VERIFY_WITH_TIMEOUT(room()->findChild<MessageWidget *>(), PageTimeout);
    } else if (event == QLatin1String("close button")) {
        QVERIFY(closeButtonOf(test));
        QTest::mouseClick(closeButtonOf(test), Qt::LeftButton);
    } else if (event == QLatin1String("window manager's close")) {
        QVERIFY(test && test->isVisible());
        QVERIFY(closeAsWindowManager(test));
    } else if (event == QLatin1String("Escape")) {
        // The student clicks into the test window and, from the answer field, presses Escape.
        QVERIFY(test && test->browser() && test->browser()->page());
        test->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(test->isActiveWindow(), PageTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(
            evaluate(test->browser()->page(), QStringLiteral("document.getElementById('testAnswer').focus();"
                                                             "document.activeElement.id === 'testAnswer'"))
                .toBool(),
            PageTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(
            QApplication::focusWidget() && test->isAncestorOf(QApplication::focusWidget()), PageTimeout);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (event == QLatin1String("connection lost")) {
        // The message server goes away under the class and takes no new connection for now.
        MessageServer *server = m_service->messageServer();
        m_messagePort = server->port();
        server->stopListening();
        server->closeSession(m_session);
        QTRY_VERIFY_WITH_TIMEOUT(!server->sessionIds().contains(m_session), PageTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(reloginShown(), PageTimeout);
    } else if (event == QLatin1String("submit, then Escape")) {
        // The page's own button, and the window left before the page's hand-in reached the client.
        clickInTestPage(test, "testSubmit");
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QApplication::focusWidget() && test->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else if (event == QLatin1String("end answered")) {
        clickPromptButton("MessageWidget_SureBtn");
    } else if (event == QLatin1String("class left")) {
        // The student brings the class window up, presses its close button and confirms.
        room()->raise();
        QPushButton *close = room()->findChild<QPushButton *>(QStringLiteral("ChatRoomOne_ClosedBtn"));
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(room()->findChild<MessageWidget *>(), PageTimeout);
        clickPromptButton("MessageWidget_SureBtn");
    } else if (event == QLatin1String("class window closed")) {
        // As the window manager closes it.
        room()->close();
    } else {
        QFAIL(qPrintable(QStringLiteral("no such event: %1").arg(event)));
    }
}

QString TestE2eOutTest::testState() const
{
    // Every test window there is, shown or not: the room's, and no other left behind.
    QList<OutTestWidget *> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *test = qobject_cast<OutTestWidget *>(window))
            windows << test;
    }
    OutTestWidget *test = room() ? room()->outTestWindow() : nullptr;
    if (!test && windows.isEmpty())
        return None;
    if (windows != QList<OutTestWidget *>{test})
        return QStringLiteral("%1 test windows, the room's %2")
            .arg(windows.size())
            .arg(test ? "among them" : "none");
    if (!test->isVisible())
        return QStringLiteral("hidden, %1").arg(pageState(test));
    const QPushButton *close = closeButtonOf(test);
    const QLabel *notice = noticeOf(test);
    const QString shown = QStringLiteral("shown, close '%1', notice '%2'")
                              .arg(close ? close->text() : QStringLiteral("-"),
                                   notice && notice->isVisible() ? notice->text() : QStringLiteral("-"));
    return QStringLiteral("%1, %2").arg(shown, pageState(test));
}

QString TestE2eOutTest::pageState(OutTestWidget *test) const
{
    QWebEnginePage *page = test->browser() ? test->browser()->page() : nullptr;
    if (!page)
        return QStringLiteral("no page");
    const int number = m_pages.indexOf(page) + 1;
    // The page's own answer, read last: the wait for it lets the event loop run.
    const QVariant field =
        evaluate(page, QStringLiteral("(function(){var f=document.getElementById('testAnswer');"
                                      "return f ? f.value : null;})()"));
    return QStringLiteral("page %1 field '%2'")
        .arg(number)
        .arg(field.isNull() ? QStringLiteral("-") : field.toString());
}

QString TestE2eOutTest::promptState() const
{
    const MessageWidget *prompt = nullptr;
    if (room()) {
        for (const MessageWidget *box : room()->findChildren<MessageWidget *>()) {
            if (box->isVisible())
                prompt = box;
        }
    }
    if (!prompt)
        return None;
    // What the screen shows at the prompt's middle.
    const QPoint middle = prompt->mapToGlobal(prompt->rect().center());
    return QApplication::topLevelAt(middle) == room() ? Above : QStringLiteral("hidden");
}

QString TestE2eOutTest::answers() const
{
    QStringList given;
    for (const MessageServer::Received &r : m_service->messageServer()->received()) {
        if (r.frame.type != qint16(SocketMsgType::SendRoomMessage))
            continue;
        const QJsonObject message = QJsonDocument::fromJson(r.frame.entryText(0).toUtf8()).object();
        if (message.value(QStringLiteral("domain")).toString() != QLatin1String("out_test"))
            continue;
        // The page's whole message is the answer's data.
        const QJsonObject page = message.value(QStringLiteral("content"))
                                     .toObject()
                                     .value(QStringLiteral("data"))
                                     .toObject()
                                     .value(QStringLiteral("content"))
                                     .toObject();
        given
            << QStringLiteral("%1 in %2").arg(page.value(QStringLiteral("answer")).toString()).arg(r.session);
    }
    return given.isEmpty() ? QStringLiteral("-") : given.join(QLatin1Char(','));
}

int TestE2eOutTest::livePages() const
{
    int live = 0;
    for (const QPointer<QWebEnginePage> &page : m_pages)
        live += page ? 1 : 0;
    return live;
}

bool TestE2eOutTest::reloginShown() const
{
    const auto *label =
        room() ? room()->findChild<QLabel *>(QStringLiteral("ChatRoomOne_ReloginLabel")) : nullptr;
    return label && label->isVisible();
}

QString TestE2eOutTest::state() const
{
    int logged = 0;
    for (const QString &line : LogCapture::lines())
        logged += line.startsWith(QLatin1String("out-of-class test:")) ? 1 : 0;
    return seen(testState(), livePages(), promptState(), answers(), logged, m_widget->isInClass());
}

// The whole screen as the student sees it, kept in the build folder's screenshots.
void TestE2eOutTest::shoot(const QString &name)
{
    // The windows paint what the step changed first.
    QTest::qWait(300);
    const QDir folder(QStringLiteral(SCREENSHOT_DIR));
    // The screen, and the test window also where the class window lies over it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(folder.filePath(name + QStringLiteral(".png")));
    if (OutTestWidget *test = room() ? room()->outTestWindow() : nullptr)
        test->grab().save(folder.filePath(name + QStringLiteral("-test-window.png")));
}

void TestE2eOutTest::roads_data()
{
    QTest::addColumn<int>("classId");
    QTest::addColumn<Road>("road");

    // The answers: the answer and the message server's connection it came on ("this" is replaced
    // by the class's connection).
    const QString answered = QStringLiteral("B in this");
    const auto entered = [](const QString &answers = QStringLiteral("-")) {
        return seen(None, 0, None, answers, 0, true);
    };
    const auto given = [] { return seen(window(), 1, None, QStringLiteral("-"), 0, true); };
    const auto ended = [](const QString &notice = classOver(), const QString &field = QString()) {
        return seen(window(notice, field), 1, Above, QStringLiteral("-"), 0, true);
    };
    // The test shown in the running class, the field as the student typed it.
    const auto typed = [] {
        return seen(window(QStringLiteral("-"), Typed), 1, None, QStringLiteral("-"), 0, true);
    };
    // The same window left: off the screen with the same page and what was typed.
    const auto hidden = [](const QString &field = Typed) {
        return seen(leftWindow(field), 1, None, QStringLiteral("-"), 0, true);
    };
    const auto left = [](const QString &answers = QStringLiteral("-"), int logged = 0) {
        return seen(None, 0, None, answers, logged, false);
    };
    const QString lobby = left();

    for (const int classId : {LargeClass, SixteenClass}) {
        const QByteArray room = classId == LargeClass ? "large: " : "sixteen: ";
        const auto row = [&room](const char *name) { return room + name; };

        QTest::newRow(row("hand-in in time").constData())
            << classId
            << Road{{"enter", entered()},
                    {"test given", given()},
                    // The second press of the page's button goes to the log only.
                    {"hand in twice", seen(None, 0, None, answered, 1, true)},
                    {"teacher's end", seen(None, 0, Above, answered, 1, true)},
                    {"end answered", left(answered, 1)}};
        QTest::newRow(row("hand-in after the end").constData())
            << classId
            << Road{{"enter", entered()},
                    {"test given", given()},
                    {"teacher's end", ended()},
                    {"hand in",
                     seen(window(answerLost(), QStringLiteral("B")), 1, Above, QStringLiteral("-"), 1, true)},
                    {"end answered", left(QStringLiteral("-"), 1)}};
        QTest::newRow(row("never handed in, end answered").constData()) << classId
                                                                        << Road{{"enter", entered()},
                                                                                {"test given", given()},
                                                                                {"teacher's end", ended()},
                                                                                {"end answered", lobby}};
        QTest::newRow(row("never handed in, close button").constData())
            << classId
            << Road{{"enter", entered()},
                    {"test given", given()},
                    {"teacher's end", ended()},
                    {"close button", seen(None, 0, Above, QStringLiteral("-"), 0, true)},
                    {"end answered", lobby}};
        QTest::newRow(row("never handed in, Escape").constData())
            << classId
            << Road{{"enter", entered()},
                    {"test given", given()},
                    {"teacher's end", ended()},
                    {"Escape", seen(None, 0, Above, QStringLiteral("-"), 0, true)},
                    {"end answered", lobby}};
        QTest::newRow(row("never handed in, window manager's close").constData())
            << classId
            << Road{{"enter", entered()},
                    {"test given", given()},
                    {"typed", typed()},
                    {"teacher's end", ended(classOver(), Typed)},
                    {"window manager's close", seen(None, 0, Above, QStringLiteral("-"), 0, true)},
                    {"end answered", lobby}};
        QTest::newRow(row("the class left by the student").constData())
            << classId << Road{{"enter", entered()}, {"test given", given()}, {"class left", lobby}};
        QTest::newRow(row("the class window closed").constData())
            << classId << Road{{"enter", entered()}, {"test given", given()}, {"class window closed", lobby}};
        // The answer typed before the window was left is the one handed in.
        const QString typedAnswer = Typed + QStringLiteral(" in this");
        QTest::newRow(row("left with the close button").constData())
            << classId
            << Road{{"enter", entered()},
                    {"test given", given()},
                    {"typed", typed()},
                    {"close button", hidden()},
                    {"test button", typed()},
                    {"submit", seen(None, 0, None, typedAnswer, 0, true)},
                    {"class left", left(typedAnswer)}};
        QTest::newRow(row("left with Escape").constData())
            << classId << Road{{"enter", entered()},          {"test given", given()},  {"typed", typed()},
                               {"Escape", hidden()},          {"test button", typed()}, {"Escape", hidden()},
                               {"class window closed", lobby}};
        QTest::newRow(row("left by the window manager").constData())
            << classId << Road{{"enter", entered()},     {"test given", given()},
                               {"typed", typed()},       {"window manager's close", hidden()},
                               {"test button", typed()}, {"window manager's close", hidden()},
                               {"class left", lobby}};
        QTest::newRow(row("left while loading").constData())
            << classId
            << Road{{"enter", entered()},
                    {"test given, left at once", hidden(QString())},
                    {"test button", given()},
                    {"typed", typed()},
                    {"submit", seen(None, 0, None, typedAnswer, 0, true)},
                    {"class window closed", left(typedAnswer)}};
        QTest::newRow(row("left, given again").constData())
            << classId << Road{{"enter", entered()},    {"test given", given()},
                               {"typed", typed()},      {"close button", hidden()},
                               {"test given", typed()}, {"teacher's end", ended(classOver(), Typed)},
                               {"end answered", lobby}};
        QTest::newRow(row("left, then the end").constData())
            << classId
            << Road{{"enter", entered()},
                    {"test given", given()},
                    {"typed", typed()},
                    {"close button", hidden()},
                    {"teacher's end", seen(leftWindow(Typed), 1, Above, QStringLiteral("-"), 0, true)},
                    {"end answered", lobby}};
        // The page's hand-in cannot go out (the message server's connection is lost) and the
        // student leaves the window before the client hears of it: the window comes back to say so,
        // with what was typed.
        QTest::newRow(row("handed in while the connection is lost, then left").constData())
            << classId
            << Road{{"enter", entered()},
                    {"test given", given()},
                    {"typed", typed()},
                    {"connection lost", typed()},
                    {"submit, then Escape",
                     seen(window(QString::fromUtf8("你的答案没有送达老师，请重新提交。"), Typed), 1, None,
                          QStringLiteral("-"), 1, true)},
                    {"class left", left(QStringLiteral("-"), 1)}};
        QTest::newRow(row("next class").constData())
            << classId
            << Road{{"enter", entered()},
                    {"test given", given()},
                    {"teacher's end", ended()},
                    {"end answered", lobby},
                    {"enter", entered()},
                    // The next class's page, the road's second.
                    {"test given",
                     seen(window(QStringLiteral("-"), QString(), 2), 1, None, QStringLiteral("-"), 0, true)},
                    {"hand in", seen(None, 0, None, answered, 0, true)},
                    {"class left", left(answered)}};
    }
}

void TestE2eOutTest::roads()
{
    QFETCH(int, classId);
    QFETCH(Road, road);
    m_classId = classId;
    const QRegularExpression unsafe(QStringLiteral("[^a-z0-9]+"));
    const QString name =
        QString::fromLatin1(QTest::currentDataTag()).toLower().replace(unsafe, QStringLiteral("-"));
    for (int i = 0; i < road.size(); ++i) {
        const Step &step = road.at(i);
        act(step.event);
        if (QTest::currentTestFailed())
            return;
        QString expected = step.expected;
        expected.replace(QLatin1String(" in this"), QStringLiteral(" in %1").arg(m_session));
        if (step.event == QLatin1String("hand in twice")) {
            // Both presses are made in one go inside the page; the page's messages reach the
            // client one by one, and the first hand-in closes the window with its page. The second
            // is either logged or never reaches the client: with the page gone (the expected
            // state holds no page), nothing more can come, and later steps count what came. (That
            // a second hand-in that does come is only logged is shown without this timing by the
            // dispatch tests of the sixteen-seat room.)
            const QString withoutSecond = withLogged(expected, loggedIn(expected) - 1);
            QTRY_VERIFY2_WITH_TIMEOUT(state() == expected || state() == withoutSecond,
                                      qPrintable(state() + QLatin1String(" is neither ") + expected +
                                                 QLatin1String(" nor ") + withoutSecond),
                                      PageTimeout);
            if (state() == withoutSecond) {
                QWARN("the second press never reached the client before the page went");
                m_neverSent = 1;
            }
        }
        expected = withLogged(expected, loggedIn(expected) - m_neverSent);
        QTRY_COMPARE_WITH_TIMEOUT(state(), expected, PageTimeout);
        shoot(QStringLiteral("%1-%2-%3")
                  .arg(name)
                  .arg(i)
                  .arg(step.event.toLower().replace(unsafe, QStringLiteral("-"))));
    }
}

QTEST_MAIN(TestE2eOutTest)
#include "tst_e2e_outtest.moc"
