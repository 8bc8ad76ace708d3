// A school day in two runs of the client, each against the local service (a program of its own).
//
// The short visits: the client enters and leaves classes of every mode through the lobby page, and
// each class opens the pages a lesson opens (courseware, lottery, game, the large class's senior
// lottery) before the teacher ends it. After each visit, back in the lobby, it prints the browser
// helper processes, the resident memory of the client and of its helpers, the ratio to the lobby
// before the first class, and the entry's time (lobby click to the window shown, and the load of
// the class's first page). At the end, with their targets: the lobby after classes of every mode
// against the lobby before the first class, the growth per visit from each mode's second visit on,
// and the later entries into each class against the first entry into it. Short mode (CI): two
// visits of each class; --long: five.
//
// The demo's lessons: a fresh client (this program again, with --demo-lessons) plays the lessons of
// the demo (one-to-one, one-to-six, sixteen seats, large class) to their ends as a student does: it
// answers the answer cards, presses the quick-answer buzzer, chooses its head picture, hands the
// sixteen-seat class's test in in time and the large class's test in after the teacher's end, and
// acknowledges each end. After each lesson it prints the lobby's figures as above, and at the end the
// lobby after the four lessons against the lobby before the first (target 1.3). Short mode: the
// teacher's steps at a third of their time; --long: at the demo's own pace.
//
// This process is the client (the lobby window, the browser layer and the classroom windows, as the
// program starts them); the local service runs beside it and is not counted.

#include "activities/OptionWidget.h"
#include "activities/OptionWidgetBigClass.h"
#include "activities/ResponderWidget.h"
#include "app/CefBootstrap.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "bench/BenchMode.h"
#include "bench/PrivateHome.h"
#include "bench/ProcessMemory.h"
#include "bench/WaitFor.h"
#include "lobby/QCefViewRenderApp.h"
#include "lobby/Widget.h"
#include "lobby/dialogs/MessageWidget.h"
#include "lobby/pages/OutTestWidget.h"
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "platform/rtc/RtcEngineFactory.h"
#include "platform/system/LogHandler.h"
#include "rooms/ClassRoomBase.h"
#include "rooms/HeadSelecteWidget.h"
#include "rooms/large/ChatRoomLarge.h"
#include "rooms/seats/SeatRoomBase.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "rooms/small/ChatRoomSix.h"
#include "tests/e2e/LobbyPage.h"
#include "tests/e2e/OutTestPage.h"
#include "tests/e2e/ProgramTranslation.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

namespace {

const int StepTimeoutMs = 60000;
const int SettleMs = 2000;
// Back in the lobby after a whole lesson, a few seconds.
const int DemoSettleMs = 5000;
const double LobbyTarget = 1.3;
const double EntryTarget = 1.2;

struct ClassPlan
{
    int classId;
    int mode;
};

// The local service's sample classes: one of each mode.
const ClassPlan Classes[] = {{101, 1}, {102, 2}, {106, 6}, {107, 7}};

// --- processes and memory --------------------------------------------------------------------

struct ProcessFigures
{
    int helpers = 0;
    double clientMb = 0;
    double helpersMb = 0;
    double totalMb() const { return clientMb + helpersMb; }
};

double residentMb(qint64 pid)
{
    return qMax<qint64>(0, ProcessMemory::fieldKb(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:")) /
           1024.0;
}

// This process and the processes it started, the local service's excepted.
ProcessFigures measure(qint64 servicePid)
{
    const qint64 self = QCoreApplication::applicationPid();
    const QList<qint64> service = ProcessMemory::tree(servicePid);
    ProcessFigures figures;
    for (qint64 pid : ProcessMemory::tree(self)) {
        if (pid == self) {
            figures.clientMb = residentMb(pid);
        } else if (!service.contains(pid)) {
            ++figures.helpers;
            figures.helpersMb += residentMb(pid);
        }
    }
    return figures;
}

// --- the teacher of each class ---------------------------------------------------------------

QJsonObject message(const QString &domain, const QString &command, const QJsonValue &content = QJsonValue())
{
    QJsonObject m{{"domain", domain}, {"command", command}};
    if (!content.isUndefined())
        m.insert("content", content);
    return m;
}

QJsonObject sendStep(int delayMs, const QJsonObject &roomMessage)
{
    return QJsonObject{{"delay", delayMs}, {"send", QJsonObject{{"type", 402}, {"message", roomMessage}}}};
}

// A short lesson: the pages a lesson opens, one after the other, then the teacher's end.
QJsonObject scenario(const ClassPlan &plan)
{
    QJsonObject share;
    QJsonArray steps{QJsonObject{{"on", 101}}};
    if (plan.mode == 7) {
        // The large-class layout, where the pages lie over the board.
        steps.append(QJsonObject{
            {"delay", 500},
            {"share", QJsonObject{{"key", "screen"},
                                  {"kind", "1"},
                                  {"content", QJsonObject{{"screenmode", 1}, {"teachermode", 0}}}}}});
    } else {
        // The class's courseware from the first tick on.
        const QJsonObject courseware{
            {"docId", QStringLiteral("lesson%1").arg(plan.classId)}, {"page_num", 1}, {"page_count", 3}};
        share.insert("classroominfo", QJsonObject{{"kind", "1"},
                                                  {"content", QJsonObject{{"currentpage", "ppt"},
                                                                          {"content", courseware},
                                                                          {"rest", false}}}});
        steps.append(QJsonObject{{"expect", 304}, {"timeout", 20000}});
    }
    steps.append(sendStep(1000, message("lottery", "open", QJsonObject{{"lottery_data", "1"}})));
    steps.append(sendStep(1000, message("lottery", "close")));
    steps.append(sendStep(300, message("game", "start")));
    steps.append(
        sendStep(600, message("game", "open", QJsonObject{{"game_data", QJsonObject{{"level", 1}}}})));
    steps.append(sendStep(800, message("game", "close")));
    if (plan.mode == 7) {
        steps.append(sendStep(300, message("lotterytheme", "start", QJsonObject{{"currentindex", 1}})));
        steps.append(sendStep(1000, message("lotterytheme", "end")));
    }
    steps.append(sendStep(300, message("class", "end")));
    return QJsonObject{{"rooms", QJsonArray{QStringLiteral("room%1").arg(plan.classId)}},
                       {"teacher", QJsonObject{{"id", "900"}, {"name", "Teacher Lin"}, {"agoraId", "90"}}},
                       {"autoReplies", true},
                       {"share", share},
                       {"steps", steps}};
}

// --- driving the client ----------------------------------------------------------------------

bool reached(const std::function<bool()> &done, int timeoutMs = StepTimeoutMs)
{
    waitFor(done, timeoutMs);
    return done();
}

ClassRoomBase *roomOfMode(const Widget &lobby, int mode)
{
    if (mode == 1 || mode == 2)
        return lobby.chatRoomSix();
    if (mode == 6)
        return lobby.chatRoomSixTeen();
    return lobby.chatRoomLarge();
}

// How long the classroom pages take to load: the first page of the web application or of the
// courseware that finishes loading in a class, from the start of its load to its end.
class PageLoads : public QObject
{
public:
    // Watches every classroom page that exists now (they share one profile of their own).
    void watchNewPages()
    {
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets) {
            auto *view = qobject_cast<QWebEngineView *>(widget);
            QWebEnginePage *page = view ? view->page() : nullptr;
            if (!page || page->profile() != WebViewWidget::profile() || m_watched.contains(page))
                continue;
            m_watched.insert(page);
            connect(page, &QWebEnginePage::loadStarted, this,
                    [this, page] { m_started[page] = m_clock.elapsed(); });
            connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
                if (ok && page->url().isLocalFile() && m_started.contains(page) && m_firstLoadMs < 0)
                    m_firstLoadMs = m_clock.elapsed() - m_started.value(page);
            });
            connect(page, &QObject::destroyed, this, [this, page] {
                m_watched.remove(page);
                m_started.remove(page);
            });
        }
    }
    // A new class: the next page that finishes loading is its first.
    void restart()
    {
        m_clock.start();
        m_started.clear();
        m_firstLoadMs = -1;
    }
    qint64 firstLoadMs() const { return m_firstLoadMs; }

private:
    QElapsedTimer m_clock;
    QSet<QWebEnginePage *> m_watched;
    QHash<QWebEnginePage *, qint64> m_started;
    qint64 m_firstLoadMs = -1;
};

struct Visit
{
    ClassPlan plan{};
    qint64 windowMs = 0;
    qint64 pageMs = 0;
    ProcessFigures after;
    qint64 entryMs() const { return windowMs + pageMs; }
};

QString fixed(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

void print(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

double median(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? double(values.at(n / 2)) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

// The figures at the end of the day, with their targets.
void printSummary(const ProcessFigures &before, const QVector<Visit> &visits)
{
    const ProcessFigures last = visits.last().after;
    const double lobbyRatio = last.totalMb() / before.totalMb();
    print(QStringLiteral("lobby after %1 classes of every mode: %2 helpers, %3 MB, %4 x the lobby before the "
                         "first class (target <= %5) %6")
              .arg(visits.size())
              .arg(last.helpers)
              .arg(fixed(last.totalMb()), fixed(lobbyRatio, 2), fixed(LobbyTarget, 2),
                   lobbyRatio <= LobbyTarget ? QStringLiteral("ok") : QStringLiteral("MISSED")));
    // From the end of the first round (every window made, every class entered once) on.
    const int firstRound = int(std::size(Classes));
    const int later = visits.size() - firstRound;
    const double growth = (last.totalMb() - visits.at(firstRound - 1).after.totalMb()) / qMax(1, later);
    print(QStringLiteral("growth per visit from the second visit of each mode on: %1 MB over %2 visits")
              .arg(fixed(growth, 2))
              .arg(later));

    // Each later entry into a class against the first entry into it: their median, and the slowest.
    double worstMedian = 0;
    double worstSingle = 0;
    for (const ClassPlan &plan : Classes) {
        qint64 first = -1;
        QVector<qint64> times;
        for (const Visit &visit : visits) {
            if (visit.plan.classId != plan.classId)
                continue;
            if (first < 0)
                first = visit.entryMs();
            else
                times.append(visit.entryMs());
        }
        if (times.isEmpty())
            continue;
        const double ratio = median(times) / double(qMax<qint64>(first, 1));
        worstMedian = qMax(worstMedian, ratio);
        worstSingle = qMax(worstSingle,
                           *std::max_element(times.cbegin(), times.cend()) / double(qMax<qint64>(first, 1)));
        QStringList texts;
        for (qint64 ms : qAsConst(times))
            texts << QString::number(ms);
        print(QStringLiteral("entry into class %1 (mode %2): first %3 ms, later %4 ms, median %5 x the first")
                  .arg(plan.classId)
                  .arg(plan.mode)
                  .arg(first)
                  .arg(texts.join(QStringLiteral(", ")), fixed(ratio, 2)));
    }
    print(QStringLiteral(
              "later entries against the first: median %1 at worst (target <= %2) %3; slowest single "
              "entry %4")
              .arg(fixed(worstMedian, 2), fixed(EntryTarget, 2),
                   worstMedian <= EntryTarget ? QStringLiteral("ok") : QStringLiteral("MISSED"),
                   fixed(worstSingle, 2)));
}

// --- the demo's lessons --------------------------------------------------------------------------

// The demo's lessons in the order a student of the demo takes them, each in its class's room.
struct DemoLesson
{
    ClassPlan plan;
    const char *file;
    bool testAfterTheEnd; // its out-of-class test is handed in after the teacher's end
};

const DemoLesson DemoLessons[] = {{{101, 1}, "lesson-one-to-one.json", false},
                                  {{102, 2}, "lesson-one-to-six.json", false},
                                  {{106, 6}, "lesson-sixteen-full.json", false},
                                  {{107, 7}, "lesson-large-activities.json", true}};

// The lesson's scenario at `pace` of its own times (1: as written). A test handed in after the
// teacher's end leaves the teacher's wait for it short: the end comes soon after the test.
QByteArray demoScenario(const DemoLesson &lesson, double pace)
{
    QFile file(QDir(QStringLiteral(SCENARIO_DIR)).filePath(QString::fromLatin1(lesson.file)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
    QJsonArray steps = scenario.value(QLatin1String("steps")).toArray();
    for (int i = 0; i < steps.size(); ++i) {
        QJsonObject step = steps.at(i).toObject();
        for (const char *time : {"delay", "timeout"}) {
            if (step.contains(QLatin1String(time)))
                step.insert(QLatin1String(time), qRound(step.value(QLatin1String(time)).toInt() * pace));
        }
        const QJsonObject expect = step.value(QLatin1String("expect")).toObject();
        if (lesson.testAfterTheEnd && expect.value(QLatin1String("contains")).toString().contains("out_test"))
            step.insert(QStringLiteral("timeout"), 3000);
        steps.replace(i, step);
    }
    scenario.insert(QStringLiteral("steps"), steps);
    return QJsonDocument(scenario).toJson();
}

// Runs `work` from within an event, as a student's input comes. This program turns the event loop
// with processEvents and never runs it: what is closed with deleteLater outside any event would
// never be deleted.
void asEvent(std::function<void()> work)
{
    auto done = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [work, done] {
        work();
        *done = true;
    });
    waitFor([done] { return *done; }, StepTimeoutMs);
}

// The student in a lesson: answers what asks for an answer, once each, as the student's clicks do.
class DemoStudent
{
public:
    explicit DemoStudent(ClassRoomBase *room) : m_room(room) {}

    // One look at the window; the sixteen-seat class's test is handed in as soon as it shows.
    void act(bool testInTime)
    {
        if (!m_room)
            return;
        for (OptionWidget *card : m_room->findChildren<OptionWidget *>()) {
            if (card->isVisible() && !m_answered.contains(card)) {
                m_answered.insert(card);
                card->answer_btn_clicked(1);
                card->sure_btn_clicked();
            }
        }
        for (OptionWidgetBigClass *card : m_room->findChildren<OptionWidgetBigClass *>()) {
            if (card->isVisible() && !m_answered.contains(card)) {
                m_answered.insert(card);
                card->answer_btn_clicked(1);
                card->sure_btn_clicked();
            }
        }
        for (ResponderWidget *responder : m_room->findChildren<ResponderWidget *>()) {
            QPushButton *buzzer = responder->buzzer();
            const bool offered =
                responder->isVisible() && buzzer && buzzer->isVisible() && buzzer->isEnabled();
            if (offered && !m_buzzed.contains(responder)) {
                m_buzzed.insert(responder);
                QTest::mouseClick(buzzer, Qt::LeftButton);
            } else if (!offered) {
                m_buzzed.remove(responder);
            }
        }
        for (HeadSelecteWidget *picker : m_room->findChildren<HeadSelecteWidget *>()) {
            if (picker->isVisible() && picker->headButton(4) && picker->sureButton()) {
                QTest::mouseClick(picker->headButton(4), Qt::LeftButton);
                QTest::mouseClick(picker->sureButton(), Qt::LeftButton);
            }
        }
        if (testInTime)
            handInTest();
    }

    // Hands the out-of-class test in, once, when its window is there.
    void handInTest()
    {
        auto *seats = qobject_cast<SeatRoomBase *>(m_room.data());
        OutTestWidget *test = seats ? seats->outTestWindow() : nullptr;
        if (!test || m_handedIn.contains(test))
            return;
        m_handedIn.insert(test);
        if (!handInTestPage(test, QStringLiteral("C")))
            std::fprintf(stderr, "bench_schoolday: the test's form did not show\n");
    }

private:
    QPointer<ClassRoomBase> m_room;
    QSet<QObject *> m_answered;
    QSet<QObject *> m_buzzed;
    QSet<QObject *> m_handedIn;
};

// --- both runs -----------------------------------------------------------------------------------

struct Client
{
    QProcess service;
    std::unique_ptr<Widget> lobby;
    ProcessFigures before;
};

// Starts the local service with the scenario files and the client against it, logs in and
// measures the lobby; false (with a line on stderr) when any of it fails.
bool startDay(Client &client, const QTemporaryDir &home, const QStringList &scenarioFiles, int argc,
              char *argv[])
{
    QStringList serviceArguments{QStringLiteral("--files"), QStringLiteral(COURSEWARE_DIR)};
    for (const QString &file : scenarioFiles)
        serviceArguments << QStringLiteral("--scenario") << file;
    client.service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.service.start(QStringLiteral(LOCALSERVICE_EXE), serviceArguments);
    QByteArray ports;
    if (!reached(
            [&] {
                ports += client.service.readAllStandardOutput();
                return ports.contains("http=") || client.service.state() == QProcess::NotRunning;
            },
            10000) ||
        !ports.contains("http=")) {
        std::fprintf(stderr, "bench_schoolday: the local service did not start\n");
        return false;
    }
    const QString httpPort = QString::fromLatin1(ports.mid(ports.indexOf("http=") + 5).trimmed());

    // The client, as its start sets it up: its Chinese texts, its log in its file in the working folder.
    if (!installProgramTranslation()) {
        std::fprintf(stderr, "bench_schoolday: the program's translation did not load\n");
        return false;
    }
    QDir::setCurrent(home.filePath("work"));
    LogHandler::install();
    QFile update(QStringLiteral("update.ini"));
    QFile setting(QStringLiteral("setting.ini"));
    if (!update.open(QIODevice::WriteOnly) || !setting.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "bench_schoolday: cannot write the settings\n");
        return false;
    }
    update.write("[update]\nversion=1.0.0\nclassversion=1.0.0\ngameversion=1.0.0\n");
    update.close();
    // Not the first login on this machine: the device check does not open.
    setting.write("[CLIENT]\nisfirstlogin=1\n");
    setting.close();
    LocalWebApp::setSourceArchive(QStringLiteral(QUILLORY_DIST_ZIP));
    LocalWebApp::unpackIfMissing();
    HttpInterFace::instance()->setApiBase(QStringLiteral("http://127.0.0.1:%1").arg(httpPort));
    // The teachers' and classmates' videos and voices, as in the demo.
    agora::rtc::setEngineScriptFile(QStringLiteral(RTC_DEMO_SCRIPT));
    AgoraRtcEngineInterface::instance()->initialize();
    if (initCef(argc, argv, std::make_shared<QCefViewRenderApp>()) >= 0) {
        std::fprintf(stderr, "bench_schoolday: the browser layer did not start\n");
        return false;
    }
    QFile styleSheet(QStringLiteral(QUILLORY_STYLE_SHEET));
    if (styleSheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    client.lobby = std::make_unique<Widget>(96);
    client.lobby->show();
    if (!reached([] { return evalInLobbyPage("typeof window.clientEventMap").toString() == "object"; })) {
        std::fprintf(stderr, "bench_schoolday: the lobby page did not load\n");
        return false;
    }
    logInLobbyPage();
    const int classCount = int(std::size(Classes));
    if (!reached([&] {
            return evalInLobbyPage("document.querySelectorAll('#classList li').length").toInt() == classCount;
        })) {
        std::fprintf(stderr, "bench_schoolday: the class list did not show\n");
        return false;
    }
    waitFor([] { return false; }, SettleMs);
    client.before = measure(client.service.processId());
    print(QStringLiteral("lobby before the first class: %1 helpers, client %2 MB, helpers %3 MB, total %4 MB")
              .arg(client.before.helpers)
              .arg(fixed(client.before.clientMb), fixed(client.before.helpersMb),
                   fixed(client.before.totalMb())));
    return true;
}

void endDay(Client &client)
{
    if (client.lobby)
        client.lobby->close();
    client.lobby.reset();
    client.service.terminate();
    client.service.waitForFinished(5000);
}

// Clicks the class's enter button in the lobby once the lobby is idle; the room, once its window
// shows, or null.
ClassRoomBase *enterClass(const Widget &lobby, const ClassPlan &plan)
{
    if (!reached([] { return evalInLobbyPage("document.body.dataset.busy || '0'").toString() == "0"; }))
        return nullptr;
    evalInLobbyPage(QStringLiteral("document.querySelector('#classList li[data-class-id=\"%1\"] "
                                   "button.enter').click(); true")
                        .arg(plan.classId));
    ClassRoomBase *room = nullptr;
    if (!reached([&] {
            room = roomOfMode(lobby, plan.mode);
            return room && room->isVisible() && lobby.isInClass();
        }))
        return nullptr;
    return room;
}

// The student acknowledges the teacher's end; true once the client is back in the lobby.
bool acknowledgeEnd(const Widget &lobby, ClassRoomBase *room)
{
    auto *notice = room ? room->findChild<MessageWidget *>() : nullptr;
    auto *sure = notice ? notice->findChild<QPushButton *>(QStringLiteral("MessageWidget_SureBtn")) : nullptr;
    if (!sure)
        return false;
    QTest::mouseClick(sure, Qt::LeftButton);
    return reached([&] { return !lobby.isInClass(); });
}

QString figuresLine(int number, const ClassPlan &plan, qint64 windowMs, qint64 pageMs,
                    const ProcessFigures &after, const ProcessFigures &before)
{
    return QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8  %9  %10")
        .arg(number, 5)
        .arg(plan.classId, 5)
        .arg(plan.mode, 4)
        .arg(windowMs, 9)
        .arg(pageMs, 7)
        .arg(after.helpers, 7)
        .arg(fixed(after.clientMb), 9)
        .arg(fixed(after.helpersMb), 10)
        .arg(fixed(after.totalMb()), 8)
        .arg(fixed(after.totalMb() / before.totalMb(), 2), 5);
}

const QString FiguresHeader =
    QStringLiteral("visit  class  mode  window ms  page ms  helpers  client MB  helpers MB  total MB  ratio");

int shortVisits(Client &client, int rounds)
{
    Widget &lobby = *client.lobby;
    print(FiguresHeader);
    PageLoads loads;
    QVector<Visit> visits;
    for (int round = 0; round < rounds; ++round) {
        for (const ClassPlan &plan : Classes) {
            Visit visit;
            visit.plan = plan;
            loads.watchNewPages();
            loads.restart();
            QElapsedTimer entry;
            entry.start();
            QPointer<ClassRoomBase> room = enterClass(lobby, plan);
            if (!room) {
                std::fprintf(stderr, "bench_schoolday: the classroom window did not open\n");
                return 1;
            }
            visit.windowMs = entry.elapsed();
            if (!reached([&] {
                    loads.watchNewPages();
                    return loads.firstLoadMs() >= 0;
                })) {
                std::fprintf(stderr, "bench_schoolday: no page of the lesson loaded\n");
                return 1;
            }
            visit.pageMs = loads.firstLoadMs();
            // The teacher ends the class; the student acknowledges it.
            if (!reached([&] { return room && room->findChild<MessageWidget *>(); }) ||
                !acknowledgeEnd(lobby, room)) {
                std::fprintf(stderr, "bench_schoolday: the class did not end\n");
                return 1;
            }
            waitFor([] { return false; }, SettleMs);
            visit.after = measure(client.service.processId());
            visits.append(visit);
            print(figuresLine(visits.size(), plan, visit.windowMs, visit.pageMs, visit.after, client.before));
        }
    }
    printSummary(client.before, visits);
    return 0;
}

int demoLessons(Client &client)
{
    Widget &lobby = *client.lobby;
    print(FiguresHeader);
    PageLoads loads;
    ProcessFigures after = client.before;
    int number = 0;
    for (const DemoLesson &lesson : DemoLessons) {
        loads.watchNewPages();
        loads.restart();
        QElapsedTimer entry;
        entry.start();
        QPointer<ClassRoomBase> room = enterClass(lobby, lesson.plan);
        if (!room) {
            std::fprintf(stderr, "bench_schoolday: the demo's class %d did not open\n", lesson.plan.classId);
            return 1;
        }
        const qint64 windowMs = entry.elapsed();
        // The lesson plays to the teacher's end, the student taking part.
        DemoStudent student(room);
        QElapsedTimer played;
        played.start();
        while (room && !room->findChild<MessageWidget *>() && played.elapsed() < 20 * 60 * 1000) {
            loads.watchNewPages();
            asEvent([&student, &lesson] { student.act(!lesson.testAfterTheEnd); });
            waitFor([] { return false; }, 200);
        }
        if (!room || !room->findChild<MessageWidget *>()) {
            std::fprintf(stderr, "bench_schoolday: the demo's class %d did not end\n", lesson.plan.classId);
            return 1;
        }
        // The test handed in late: after the teacher's end, before the student leaves.
        if (lesson.testAfterTheEnd)
            asEvent([&student] { student.handInTest(); });
        auto *seats = qobject_cast<SeatRoomBase *>(room.data());
        if (!acknowledgeEnd(lobby, room)) {
            std::fprintf(stderr, "bench_schoolday: the demo's class %d could not be left\n",
                         lesson.plan.classId);
            return 1;
        }
        // A test window that stayed after its class goes as the student closes it.
        if (seats && seats->outTestWindow()) {
            print(QStringLiteral("class %1: the test window stayed after the class; the student closes it")
                      .arg(lesson.plan.classId));
            QPointer<OutTestWidget> test = seats->outTestWindow();
            asEvent([test] {
                if (test)
                    test->close();
            });
            if (!reached([&] { return !test; }, 10000))
                print(
                    QStringLiteral("class %1: the test window could not be closed").arg(lesson.plan.classId));
        }
        waitFor([] { return false; }, DemoSettleMs);
        after = measure(client.service.processId());
        print(figuresLine(++number, lesson.plan, windowMs, qMax<qint64>(0, loads.firstLoadMs()), after,
                          client.before));
    }
    const double ratio = after.totalMb() / client.before.totalMb();
    print(QStringLiteral(
              "lobby after the demo's four lessons: %1 helpers, %2 MB, %3 x the lobby before the first "
              "(target <= %4) %5")
              .arg(after.helpers)
              .arg(fixed(after.totalMb()), fixed(ratio, 2), fixed(LobbyTarget, 2),
                   ratio <= LobbyTarget ? QStringLiteral("ok") : QStringLiteral("MISSED")));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool longMode = benchLongMode(argc, argv);
    bool demo = false;
    for (int i = 1; i < argc; ++i)
        demo = demo || std::strcmp(argv[i], "--demo-lessons") == 0;

    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    usePrivateHome(home);

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));

    // The local service, with a lesson in each class's room.
    QStringList scenarioFiles;
    if (demo) {
        for (const DemoLesson &lesson : DemoLessons) {
            const QString file = home.filePath(QString::fromLatin1(lesson.file));
            QFile out(file);
            const QByteArray json = demoScenario(lesson, longMode ? 1.0 : 1.0 / 3);
            if (json.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(json) < 0)
                return 1;
            scenarioFiles << file;
        }
    } else {
        for (const ClassPlan &plan : Classes) {
            const QString file = home.filePath(QStringLiteral("lesson-%1.json").arg(plan.classId));
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(scenario(plan)).toJson()) < 0)
                return 1;
            scenarioFiles << file;
        }
    }

    Client client;
    if (!startDay(client, home, scenarioFiles, argc, argv)) {
        endDay(client);
        return 1;
    }
    if (demo) {
        print(
            QStringLiteral("-- the demo's four lessons, played by the student (%1)")
                .arg(longMode ? QStringLiteral("at the demo's pace") : QStringLiteral("the teacher at 3x")));
        const int status = demoLessons(client);
        endDay(client);
        return status;
    }
    print(QStringLiteral("-- short visits of every class"));
    const int status = shortVisits(client, longMode ? 5 : 2);
    endDay(client);
    if (status != 0)
        return status;
    // The demo's lessons in a client of their own, so that its lobby before them is a fresh one.
    QStringList arguments{QStringLiteral("--demo-lessons")};
    if (longMode)
        arguments << QStringLiteral("--long");
    QProcess demoDay;
    demoDay.setProcessChannelMode(QProcess::ForwardedChannels);
    demoDay.start(QCoreApplication::applicationFilePath(), arguments);
    if (!demoDay.waitForStarted(10000) || !demoDay.waitForFinished(-1))
        return 1;
    return demoDay.exitStatus() == QProcess::NormalExit ? demoDay.exitCode() : 1;
}
