// A school day in one run: the client enters and leaves classes of every mode through the lobby
// page, against the local service (a program of its own), and each class opens the pages a lesson
// opens (courseware, lottery, game, the large class's senior lottery) before the teacher ends it.
// After each visit, back in the lobby, it prints the browser helper processes, the resident memory
// of the client and of its helpers, the ratio to the lobby before the first class, and the entry's
// time (lobby click to the window shown, and the load of the class's first page). At the end, with
// their targets: the lobby after classes of every mode against the lobby before the first class, the
// growth per visit from each mode's second visit on, and the later entries into each class against
// the first entry into it.
//
// This process is the client (the lobby window, the browser layer and the classroom windows, as the
// program starts them); the local service runs beside it and is not counted. Short mode (CI): two
// visits of each class; --long: five.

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
#include "lobby/pages/WebViewWidget.h"
#include "media/AgoraRtcEngineInterface.h"
#include "platform/rtc/RtcEngineFactory.h"
#include "platform/system/LogHandler.h"
#include "rooms/ClassRoomBase.h"
#include "rooms/large/ChatRoomLarge.h"
#include "rooms/sixteen/ChatRoomSixTeen.h"
#include "rooms/small/ChatRoomSix.h"
#include "tests/e2e/LobbyPage.h"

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
#include <QTextStream>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>

namespace {

const int StepTimeoutMs = 60000;
const int SettleMs = 2000;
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

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = benchLongMode(argc, argv) ? 5 : 2;

    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    usePrivateHome(home);

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillory"));

    // The local service, with a short lesson in each class's room.
    QStringList serviceArguments{QStringLiteral("--files"), QStringLiteral(COURSEWARE_DIR)};
    for (const ClassPlan &plan : Classes) {
        const QString file = home.filePath(QStringLiteral("lesson-%1.json").arg(plan.classId));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(scenario(plan)).toJson()) < 0)
            return 1;
        serviceArguments << QStringLiteral("--scenario") << file;
    }
    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(QStringLiteral(LOCALSERVICE_EXE), serviceArguments);
    QByteArray ports;
    if (!reached(
            [&] {
                ports += service.readAllStandardOutput();
                return ports.contains("http=") || service.state() == QProcess::NotRunning;
            },
            10000) ||
        !ports.contains("http=")) {
        std::fprintf(stderr, "bench_schoolday: the local service did not start\n");
        return 1;
    }
    const QString httpPort = QString::fromLatin1(ports.mid(ports.indexOf("http=") + 5).trimmed());
    const auto fail = [&service](const char *what) {
        std::fprintf(stderr, "bench_schoolday: %s\n", what);
        service.kill();
        service.waitForFinished(5000);
        return 1;
    };

    // The client, as its start sets it up; its log goes to its file in the working folder.
    QDir::setCurrent(home.filePath("work"));
    LogHandler::install();
    QFile update(QStringLiteral("update.ini"));
    QFile setting(QStringLiteral("setting.ini"));
    if (!update.open(QIODevice::WriteOnly) || !setting.open(QIODevice::WriteOnly))
        return fail("cannot write the settings");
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
    if (initCef(argc, argv, std::make_shared<QCefViewRenderApp>()) >= 0)
        return fail("the browser layer did not start");
    QFile styleSheet(QStringLiteral(QUILLORY_STYLE_SHEET));
    if (styleSheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    auto lobby = std::make_unique<Widget>(96);
    lobby->show();
    if (!reached([] { return evalInLobbyPage("typeof window.clientEventMap").toString() == "object"; }))
        return fail("the lobby page did not load");
    evalInLobbyPage("document.getElementById('account').value = 'student';"
                    "document.getElementById('password').value = 'pw';"
                    "document.getElementById('loginButton').click(); true");
    const int classCount = int(std::size(Classes));
    if (!reached([&] {
            return evalInLobbyPage("document.querySelectorAll('#classList li').length").toInt() == classCount;
        }))
        return fail("the class list did not show");

    waitFor([] { return false; }, SettleMs);
    const ProcessFigures before = measure(service.processId());
    print(QStringLiteral("lobby before the first class: %1 helpers, client %2 MB, helpers %3 MB, total %4 MB")
              .arg(before.helpers)
              .arg(fixed(before.clientMb), fixed(before.helpersMb), fixed(before.totalMb())));
    print(QStringLiteral(
        "visit  class  mode  window ms  page ms  helpers  client MB  helpers MB  total MB  ratio"));

    PageLoads loads;
    QVector<Visit> visits;
    for (int round = 0; round < rounds; ++round) {
        for (const ClassPlan &plan : Classes) {
            Visit visit;
            visit.plan = plan;
            if (!reached(
                    [] { return evalInLobbyPage("document.body.dataset.busy || '0'").toString() == "0"; }))
                return fail("the lobby stayed busy");
            loads.watchNewPages();
            loads.restart();
            QElapsedTimer entry;
            entry.start();
            evalInLobbyPage(QStringLiteral("document.querySelector('#classList li[data-class-id=\"%1\"] "
                                           "button.enter').click(); true")
                                .arg(plan.classId));
            QPointer<ClassRoomBase> room;
            if (!reached([&] {
                    room = roomOfMode(*lobby, plan.mode);
                    return room && room->isVisible() && lobby->isInClass();
                }))
                return fail("the classroom window did not open");
            visit.windowMs = entry.elapsed();
            if (!reached([&] {
                    loads.watchNewPages();
                    return loads.firstLoadMs() >= 0;
                }))
                return fail("no page of the lesson loaded");
            visit.pageMs = loads.firstLoadMs();
            // The teacher ends the class; the student acknowledges it.
            if (!reached([&] { return room && room->findChild<MessageWidget *>(); }))
                return fail("the teacher's end did not come");
            auto *sure = room->findChild<MessageWidget *>()->findChild<QPushButton *>(
                QStringLiteral("MessageWidget_SureBtn"));
            if (!sure)
                return fail("the end notice has no Sure button");
            sure->click();
            if (!reached([&] { return !lobby->isInClass(); }))
                return fail("the class did not end");
            waitFor([] { return false; }, SettleMs);
            visit.after = measure(service.processId());
            visits.append(visit);
            print(QStringLiteral("%1  %2  %3  %4  %5  %6  %7  %8  %9  %10")
                      .arg(visits.size(), 5)
                      .arg(plan.classId, 5)
                      .arg(plan.mode, 4)
                      .arg(visit.windowMs, 9)
                      .arg(visit.pageMs, 7)
                      .arg(visit.after.helpers, 7)
                      .arg(fixed(visit.after.clientMb), 9)
                      .arg(fixed(visit.after.helpersMb), 10)
                      .arg(fixed(visit.after.totalMb()), 8)
                      .arg(fixed(visit.after.totalMb() / before.totalMb(), 2), 5));
        }
    }
    printSummary(before, visits);

    lobby->close();
    lobby.reset();
    service.terminate();
    service.waitForFinished(5000);
    return 0;
}
