/*
 * Drives the device-check wizard from its first page to its close, pressing its real buttons while
 * a scripted engine supplies network reports and device lists and a local HTTP server records what
 * is sent. Helpers open a wizard, walk it to a chosen page or through a whole run, and read back
 * its step marks. The tests then compare the pages, the GlobalValue and ClientConfig singletons
 * and the recorded requests with what the script should have produced. Since those singletons, the
 * engine and the server outlive a single wizard, init() puts them back to a known state, and a
 * test has to script the engine before it opens its wizard. The last two tests check the Chinese
 * translation, on the widgets and in the translation file.
 */
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "media/CameraCheckWidget.h"
#include "media/CheckOkWidget.h"
#include "media/DeviceDetectionWidget.h"
#include "media/MicrophoneCheckWidget.h"
#include "media/MidwayExitWidget.h"
#include "media/NetCheckWidget.h"
#include "media/NetErrorWidget.h"
#include "media/ProblemCheckWidget.h"
#include "media/SpeakerCheckWidget.h"
#include "media/StartCheckWidget.h"
#include "media/TechnologySupportWidget.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/HttpServer.h"

#include "DeviceCheckFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QTranslator>

using namespace DeviceCheckFixture;

namespace {

// Written to the update settings once in initTestCase(); the device report must carry it back as
// app_version.
const QString kVersion = QStringLiteral("3.4.5");
// Handed to HttpInterFace once; the support request must carry it twice, as createUserId and as
// userId.
const int kUserId = 321;

// Every (context, source) that the wizard translates.
const QList<QPair<const char *, const char *>> kTexts = {
    {"DeviceDetectionWidget", "network check"},
    {"DeviceDetectionWidget", "Camera check"},
    {"DeviceDetectionWidget", "Speaker check"},
    {"DeviceDetectionWidget", "Microphone check"},
    {"StartCheckWidget", "dear parent,for the class quality ..."},
    {"NetCheckWidget", "please keep the network is good..."},
    {"CameraCheckWidget", "camer is checking"},
    {"CameraCheckWidget", "if cannot look video,please change driver"},
    {"SpeakerCheckWidget", "can you listen voice?"},
    {"SpeakerCheckWidget", "if cannot listen voice,please change driver"},
    {"MicrophoneCheckWidget", "can you look wave?"},
    {"MicrophoneCheckWidget", "if cannot look wave,please change driver"},
    {"ProblemCheckWidget", "problem tip"},
    {"ProblemCheckWidget", "already arrange technology, please wait..."},
    {"ProblemCheckWidget", "net"},
    {"ProblemCheckWidget", "1.net... 2.net... "},
    {"ProblemCheckWidget", "Camera"},
    {"ProblemCheckWidget", "1.Camera... 2.Camera... "},
    {"ProblemCheckWidget", "Speaker"},
    {"ProblemCheckWidget", "1.Speaker... 2.Speaker... "},
    {"ProblemCheckWidget", "Micro"},
    {"ProblemCheckWidget", "1.Micro... 2.Micro... "},
    {"CheckOkWidget", "check is ok,baby can go class"},
    {"MidwayExitWidget", "midway exit may effect class"},
    {"NetErrorWidget", "network connect error"},
    {"TechnologySupportWidget", "please leave your qq and phone number"},
    {"TechnologySupportWidget", "please write qq or telephone"},
};

} // namespace

// Qt Test calls initTestCase() once, then init() and cleanup() around each test function and each
// data row, so the rows of wholeRun start from the same state. A failed QVERIFY or QCOMPARE
// returns only from the function it stands in, which is why the helpers return bool and leave the
// verifying to their callers.
class TestDeviceCheckWizard : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last of the members: the directory is still there while the
    // server goes down.
    QTemporaryDir m_dir;
    HttpServer m_server;
    // Null until initTestCase() creates it on the listening server. Its record of requests
    // accumulates within a test, so a second run in the same test is expected to bring the count
    // to 2.
    ApiService *m_api = nullptr;
    // Raised by the sigAgain handler in openWizard() and zeroed in init(), so a test can demand
    // exactly one signal.
    int m_againCount = 0;

    // Opens a wizard the way the lobby does: no parent, closed on either of its ends.
    QPointer<DeviceDetectionWidget> openWizard()
    {
        // No caller deletes the wizard. The returned QPointer turns null when the object is
        // destroyed, and the tests wait for that as proof that closing also frees it.
        auto *wizard = new DeviceDetectionWidget;
        connect(wizard, &DeviceDetectionWidget::sigClose, wizard, &QWidget::close);
        // The wizard is also the context object, so the connection ends with it and the captured
        // pointer cannot be used after its death.
        connect(wizard, &DeviceDetectionWidget::sigAgain, wizard, [this, wizard] {
            ++m_againCount;
            wizard->close();
        });
        wizard->show();
        return wizard;
    }

    static QString setting(const QString &key)
    {
        return ClientConfig::instance()->readSetting(QStringLiteral("CLIENT"), key);
    }

    // Answers a chooser page: "can" passes, "cannot" rejects every device in turn.
    static bool answer(DeviceCheckPage *page, const QString &how)
    {
        // isVisible() is true only when the parents are visible too, so this waits both for the
        // page to become current and for the page to offer its answer. A page that is not reached
        // within TestWait makes the helper return false.
        if (!QTest::qWaitFor([page] { return page->canButton()->isVisible(); }, TestWait))
            return false;
        // Only the exact word "can" passes the device; any other non-empty answer takes the
        // rejecting path below.
        if (how == QLatin1String("can"))
            return press(page->canButton());
        // With two cameras this selects index 0 and rejects it, then selects index 1 and rejects
        // it. The page counts as failed only after the last device, so stopping earlier would
        // leave the run waiting on this page.
        for (int i = 0; i < page->comboBox()->count(); ++i) {
            page->comboBox()->setCurrentIndex(i);
            if (!press(page->cannotButton()))
                return false;
        }
        return true;
    }

    // From the start page to the end of the run; answers: camera, speaker, microphone.
    bool drive(DeviceDetectionWidget *wizard, const QStringList &answers, bool netError)
    {
        if (!press(wizard->startPage()->startButton()))
            return false;
        // The error dialog holds up the run, so it has to be continued before the camera page can
        // appear. The pointer is tested first because the dialog exists only once the error has
        // occurred.
        if (netError) {
            if (!QTest::qWaitFor(
                    [wizard] { return wizard->netErrorDialog() && wizard->netErrorDialog()->isVisible(); },
                    TestWait))
                return false;
            press(wizard->netErrorDialog()->continueButton());
        }
        // The order is that of the answers and also that in which the wizard visits the pages;
        // swapping two would make answer() wait for a page that cannot come yet.
        DeviceCheckPage *pages[3] = {wizard->cameraPage(), wizard->speakerPage(), wizard->microphonePage()};
        // An empty answer means the page is passed over because it has no device to ask about.
        // value() gives an empty string past the end of the list, so {"", "cannot"} skips the
        // camera, rejects the speaker and skips the microphone, and {} skips the three of them.
        for (int i = 0; i < 3; ++i)
            if (!answers.value(i).isEmpty() && !answer(pages[i], answers[i]))
                return false;
        return true;
    }

    // The result of a step is visible only as the icon in its button's style sheet, so the mark is
    // read from there. The match is on the exact end of the string, closing bracket and brace
    // included: reformatting the style sheet would turn a passed step into "none".
    static QString stepMark(DeviceDetectionWidget *wizard, int step)
    {
        const QString style = wizard->stepButton(step)->styleSheet();
        if (style.endsWith(QLatin1String("test_icon_pass.png);}")))
            return QStringLiteral("pass");
        if (style.endsWith(QLatin1String("test_icon_failed.png);}")))
            return QStringLiteral("failed");
        return QStringLiteral("none");
    }

    // Runs until the page is current and, for the network page, some reports have come.
    bool runTo(DeviceDetectionWidget *wizard, const QString &page)
    {
        // The wizard opens on the start page, so nothing needs pressing.
        if (page == QLatin1String("start"))
            return true;
        if (!press(wizard->startPage()->startButton()))
            return false;
        // Three reports are enough to be in the middle of the check: closedMidway() scripts ten,
        // so seven are still due when the wizard is left.
        if (page == QLatin1String("network"))
            return QTest::qWaitFor([wizard] { return wizard->netPage()->reportCount() >= 3; }, TestWait);
        if (page == QLatin1String("network error"))
            return QTest::qWaitFor(
                [wizard] { return wizard->netErrorDialog() && wizard->netErrorDialog()->isVisible(); },
                TestWait);
        // The later pages are reached one after another by passing the earlier ones, each press
        // waiting for the previous page to offer its buttons. "microphone" has no test of its own
        // and is what remains at the end.
        if (!QTest::qWaitFor([wizard] { return wizard->cameraPage()->canButton()->isVisible(); }, TestWait))
            return false;
        if (page == QLatin1String("camera"))
            return true;
        press(wizard->cameraPage()->canButton());
        if (!QTest::qWaitFor([wizard] { return wizard->speakerPage()->canButton()->isVisible(); }, TestWait))
            return false;
        if (page == QLatin1String("speaker"))
            return true;
        press(wizard->speakerPage()->canButton());
        return QTest::qWaitFor([wizard] { return wizard->microphonePage()->canButton()->isVisible(); },
                               TestWait);
    }

    bool leaveMidway(DeviceDetectionWidget *wizard)
    {
        // While the network error is showing, its own exit button is the way out. Otherwise the
        // back button must first bring up the question, and || makes sure that press happens
        // before the dialog pointer is looked at.
        if (wizard->netErrorDialog() && wizard->netErrorDialog()->isVisible())
            return press(wizard->netErrorDialog()->exitButton());
        if (!press(wizard->backButton()) || !wizard->midwayExitDialog())
            return false;
        return press(wizard->midwayExitDialog()->exitButton());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setUpProcess(m_dir);
        // Listening comes before ApiService is attached and before baseUrl() is read, as the
        // address handed to HttpInterFace must belong to a running server. A failure here makes Qt
        // Test skip the test functions.
        QVERIFY(m_server.listen());
        m_api = new ApiService(&m_server, this);
        HttpInterFace *http = HttpInterFace::instance();
        http->setApiBase(m_server.baseUrl());
        http->user_id = kUserId;
        ClientConfig::instance()->writeUpdate(QStringLiteral("update"), QStringLiteral("version"), kVersion);
    }

    void init()
    {
        m_api->reset();
        m_againCount = 0;
        // GlobalValue is shared by successive wizards in the process, so results of the previous
        // test would otherwise still be there at the start of the next.
        GlobalValue *global = GlobalValue::instance();
        global->networkQuality.clear();
        global->cameraInfo.clear();
        global->audioInfo.clear();
        global->micInfo.clear();
        global->netPass = global->cameraPass = global->speakerPass = global->micPass = false;
        // A short interval keeps whole runs quick; closedMidway() raises it to 30 to have time to
        // leave during the network check.
        engine()->setQualityInterval(10);
        // Cameras, speakers, microphones, in that order. One of each is the default for tests that
        // do not set their own.
        setDeviceCounts(1, 1, 1);
        // Starting from "0" gives both outcomes a meaning: a finished run must turn it to "1", and
        // an abandoned one must leave it.
        ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("isfirstlogin"),
                                               QStringLiteral("0"));
        // Cleared last, so the log is empty when the test itself begins.
        engine()->clearCallLog();
    }

    // Runs after a failed test as well, and fails the test if a device test is still running on
    // the engine.
    void cleanup() { QCOMPARE(runningTests(), QStringList()); }

    // --- whole runs -----------------------------------------------------------------------------

    void wholeRun_data()
    {
        // The rows pin down how the quality values are judged: 1 and 2 give "very good", 3 gives
        // "good", and 4 and 5 give "bad" with a failed network step. A 6 also gives "bad", but
        // brings up the error dialog first. Each row repeats one value ten times, so the outcome
        // does not depend on how a mixed series is weighed.
        QTest::addColumn<QVector<int>>("lastmile");
        QTest::addColumn<QVector<int>>("deviceCounts"); // cameras, speakers, microphones
        QTest::addColumn<QStringList>("answers");       // camera, speaker, microphone
        QTest::addColumn<bool>("netError");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("steps");
        // Compared by index with the keys in wholeRun(), so the two orders must change together.
        QTest::addColumn<QStringList>(
            "report"); // camera, audio, mic status; network; camera, audio, mic info
        const QStringList all = {"can", "can", "can"};
        QTest::newRow("everything passes")
            << QVector<int>(10, 1) << QVector<int>{1, 1, 1} << all << false << true << QStringList{}
            << QStringList{"pass", "pass", "pass", "pass"}
            << QStringList{"ok", "ok", "ok", "very good", "Camera 0", "Speaker 0", "Microphone 0"};
        // The network alone does not decide the outcome: its step is marked failed, yet the run
        // ends in the success dialog. It is listed as a problem only when a device has failed too,
        // as in the row with both cameras rejected.
        QTest::newRow("bad network, devices pass: success all the same")
            << QVector<int>(10, 5) << QVector<int>{1, 1, 1} << all << false << true << QStringList{}
            << QStringList{"failed", "pass", "pass", "pass"}
            << QStringList{"ok", "ok", "ok", "bad", "Camera 0", "Speaker 0", "Microphone 0"};
        QTest::newRow("network error, continued")
            << QVector<int>(10, 6) << QVector<int>{2, 1, 1} << all << true << true << QStringList{}
            << QStringList{"failed", "pass", "pass", "pass"}
            << QStringList{"ok", "ok", "ok", "bad", "Camera 0", "Speaker 0", "Microphone 0"};
        // Rejecting a device changes its status to "no" but keeps its name in the report.
        QTest::newRow("microphone cannot")
            << QVector<int>(10, 3) << QVector<int>{1, 1, 1} << QStringList{"can", "can", "cannot"} << false
            << false << QStringList{"Micro"} << QStringList{"pass", "pass", "pass", "failed"}
            << QStringList{"ok", "ok", "no", "good", "Camera 0", "Speaker 0", "Microphone 0"};
        // The cameras at index 0 and 1 are rejected in turn, and the name expected in the report
        // is still Camera 0.
        QTest::newRow("bad network, both cameras rejected")
            << QVector<int>(10, 4) << QVector<int>{2, 1, 1} << QStringList{"cannot", "can", "can"} << false
            << false << QStringList{"net", "Camera"} << QStringList{"failed", "failed", "pass", "pass"}
            << QStringList{"no", "ok", "ok", "bad", "Camera 0", "Speaker 0", "Microphone 0"};
        // Pages without a device fail by themselves, so no answers are given, and the names are
        // expected to be empty.
        QTest::newRow("no device at all")
            << QVector<int>(10, 1) << QVector<int>{0, 0, 0} << QStringList{} << false << false
            << QStringList{"Camera", "Speaker", "Micro"} << QStringList{"pass", "failed", "failed", "failed"}
            << QStringList{"no", "no", "no", "very good", "", "", ""};
        // Quality 2 passes the network, the empty answer skips the missing camera, the speaker is
        // rejected, and the microphone fails for want of a device. Only the speaker therefore has
        // a name to report.
        QTest::newRow("only a speaker")
            << QVector<int>(10, 2) << QVector<int>{0, 1, 0} << QStringList{"", "cannot"} << false << false
            << QStringList{"Camera", "Speaker", "Micro"} << QStringList{"pass", "failed", "failed", "failed"}
            << QStringList{"no", "no", "no", "very good", "", "Speaker 0", ""};
    }

    void wholeRun()
    {
        QFETCH(QVector<int>, lastmile);
        QFETCH(QVector<int>, deviceCounts);
        QFETCH(QStringList, answers);
        QFETCH(bool, netError);
        QFETCH(bool, success);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, report);
        // The script and the device lists are set before the wizard opens, so the run works with
        // them from its beginning.
        engine()->setLastmileQualitySequence(lastmile);
        setDeviceCounts(deviceCounts[0], deviceCounts[1], deviceCounts[2]);
        QPointer<DeviceDetectionWidget> wizard = openWizard();
        QVERIFY(drive(wizard, answers, netError));
        // drive() returns after the last press, while the report travels over HTTP; this waits for
        // its arrival. The checks below rely on the run being over by then.
        QTRY_COMPARE(m_api->requests(ApiService::DeviceInfoPath).size(), 1);

        QCOMPARE(setting("isfirstlogin"), QStringLiteral("1"));
        QStringList marks;
        // Step 0 is the network, followed by camera, speaker and microphone, the order of the
        // steps column.
        for (int step = 0; step < 4; ++step)
            marks << stepMark(wizard, step);
        QCOMPARE(marks, steps);
        // The camera test ends with the run; the recording test with the answer.
        QCOMPARE(runningTests(), QStringList());

        const HttpRequest request = m_api->lastRequest(ApiService::DeviceInfoPath);
        const QStringList keys = {"camera_status", "audio_status", "mic_status", "network_quality",
                                  "camera_info",   "audio_info",   "mic_info"};
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(request.formValue(keys[i]), report[i]);
        QCOMPARE(request.formValue("app_version"), kVersion);
        QCOMPARE(request.formValue("class_id"), QStringLiteral("0"));
        // These fields must be sent even though they have no content, so their presence is checked
        // apart from their value.
        for (const char *empty : {"device_name", "device_number", "ip", "others"}) {
            QVERIFY(request.hasFormValue(QLatin1String(empty)));
            QCOMPARE(request.formValue(QLatin1String(empty)), QString());
        }

        if (success) {
            QVERIFY(wizard->checkOkDialog() && wizard->checkOkDialog()->isVisible());
            // A child's geometry is given in its parent's coordinates, so equality with rect()
            // means the dialog covers the wizard completely.
            QCOMPARE(wizard->checkOkDialog()->geometry(), wizard->rect());
            QVERIFY(press(wizard->checkOkDialog()->okButton()));
        } else {
            // A failed run must not create the success dialog even briefly hidden; it ends on the
            // problem page instead.
            QVERIFY(!wizard->checkOkDialog());
            QCOMPARE(wizard->stack()->currentIndex(), int(DeviceDetectionWidget::ProblemPage));
            QStringList shown;
            // Rows stay in place and are only shown or hidden, so the visible ones are collected
            // from top to bottom. Comparing the lists checks their order as well as their names.
            for (int r = 0; r < 4; ++r)
                if (wizard->problemPage()->row(r).container->isVisible())
                    shown << wizard->problemPage()->row(r).name->text();
            QCOMPARE(shown, rows);
            QVERIFY(press(wizard->problemPage()->againButton()));
            QCOMPARE(m_againCount, 1);
        }
        // Closed from inside its own signal, the wizard goes once that signal has returned.
        QVERIFY(!wizard.isNull());
        QTRY_VERIFY(wizard.isNull());
        QCOMPARE(runningTests(), QStringList());
        // Closing the wizard must not send the report a second time.
        QCOMPARE(m_api->requests(ApiService::DeviceInfoPath).size(), 1);
    }

    // Guards against a device name left in GlobalValue by an earlier wizard: with the camera gone,
    // the second report must not repeat "Camera 0".
    void secondRunWithoutACameraClearsItsName()
    {
        engine()->setLastmileQualitySequence(QVector<int>(10, 1));
        QPointer<DeviceDetectionWidget> first = openWizard();
        QVERIFY(drive(first, {"can", "can", "can"}, false));
        QTRY_COMPARE(m_api->requests(ApiService::DeviceInfoPath).size(), 1);
        QCOMPARE(m_api->lastRequest(ApiService::DeviceInfoPath).formValue("camera_info"),
                 QStringLiteral("Camera 0"));
        first->close();
        QTRY_VERIFY(first.isNull());

        // Only the cameras are removed. The speaker stays, so its name must still be reported
        // while the camera's is empty.
        engine()->setVideoDevices({});
        QPointer<DeviceDetectionWidget> second = openWizard();
        QVERIFY(drive(second, {"", "can", "can"}, false));
        // Nothing is reset between the two runs, so the second report brings the count to 2.
        QTRY_COMPARE(m_api->requests(ApiService::DeviceInfoPath).size(), 2);
        const HttpRequest request = m_api->lastRequest(ApiService::DeviceInfoPath);
        QCOMPARE(request.formValue("camera_info"), QString());
        QCOMPARE(request.formValue("camera_status"), QStringLiteral("no"));
        QCOMPARE(request.formValue("audio_info"), QStringLiteral("Speaker 0"));
        second->close();
        QTRY_VERIFY(second.isNull());
    }

    // --- leaving midway -------------------------------------------------------------------------

    void closedMidway_data()
    {
        // The runs that get past the network check use 5 or 6, which count as bad, while the
        // second run uses 2. Reports carried over from the first wizard could then spoil the "very
        // good" expected later.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QVector<int>>("firstLastmile");
        QTest::newRow("start") << "start" << QVector<int>(10, 7);
        QTest::newRow("network") << "network" << QVector<int>(10, 7);
        QTest::newRow("network error") << "network error" << QVector<int>(10, 6);
        QTest::newRow("camera") << "camera" << QVector<int>(10, 5);
        QTest::newRow("speaker") << "speaker" << QVector<int>(10, 5);
        QTest::newRow("microphone") << "microphone" << QVector<int>(10, 5);
    }

    void closedMidway()
    {
        QFETCH(QString, page);
        QFETCH(QVector<int>, firstLastmile);
        // Ten reports 30 apart last long enough for runTo() to stop after the third with the check
        // still under way.
        engine()->setQualityInterval(30);
        engine()->setLastmileQualitySequence(firstLastmile);
        QPointer<DeviceDetectionWidget> first = openWizard();
        QVERIFY(runTo(first, page));
        QVERIFY(leaveMidway(first));
        QTRY_VERIFY(first.isNull());
        // Leaving has to stop whatever was running on the page, whichever page it was.
        QCOMPARE(runningTests(), QStringList());

        // A new run counts only its own reports.
        engine()->setLastmileQualitySequence(QVector<int>(10, 2));
        QPointer<DeviceDetectionWidget> second = openWizard();
        QVERIFY(runTo(second, "camera"));
        QCOMPARE(GlobalValue::instance()->networkQuality, QStringLiteral("very good"));
        QVERIFY(GlobalValue::instance()->netPass);
        QCOMPARE(stepMark(second, 0), QStringLiteral("pass"));

        // Continue hides the question and the check goes on where it was.
        QVERIFY(press(second->backButton()));
        QVERIFY(second->midwayExitDialog()->isVisible());
        QCOMPARE(second->midwayExitDialog()->geometry(), second->rect());
        QVERIFY(press(second->midwayExitDialog()->continueButton()));
        // The dialog is removed with some delay after the press, so its pointer is polled until it
        // is null.
        QTRY_VERIFY(!second->midwayExitDialog());
        QCOMPARE(second->stack()->currentIndex(), int(DeviceDetectionWidget::CameraPage));
        // The camera test was not stopped by the question; having to restart it would mean the
        // check had not simply gone on.
        QCOMPARE(runningTests(), QStringList{"camera"});
        QVERIFY(leaveMidway(second));
        QTRY_VERIFY(second.isNull());

        // Neither run reached its end: nothing sent, the first-login mark untouched.
        QCOMPARE(m_api->requests(ApiService::DeviceInfoPath).size(), 0);
        QCOMPARE(setting("isfirstlogin"), QStringLiteral("0"));
    }

    // --- support --------------------------------------------------------------------------------

    void supportRequestThenArrangedNote()
    {
        // With no devices and no answers to give, this is the shortest way to the problem page.
        setDeviceCounts(0, 0, 0);
        engine()->setLastmileQualitySequence(QVector<int>(10, 1));
        QPointer<DeviceDetectionWidget> wizard = openWizard();
        QVERIFY(drive(wizard, {}, false));
        QTRY_COMPARE(wizard->stack()->currentIndex(), int(DeviceDetectionWidget::ProblemPage));
        ProblemCheckWidget *result = wizard->problemPage();

        QVERIFY(press(result->supportButton()));
        QVERIFY(wizard->supportDialog() && wizard->supportDialog()->isVisible());
        // Closed without sending anything, yet the dialog counts as having been offered: from now
        // on the support button shows the note instead.
        QVERIFY(press(wizard->supportDialog()->closeButton()));
        QTRY_VERIFY(!wizard->supportDialog());

        // The second round shows that the note can appear again after hiding itself, and that the
        // dialog does not return.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(press(result->supportButton()));
            QVERIFY(!wizard->supportDialog());
            QVERIFY(result->arrangedNote()->isVisible());
            QTRY_VERIFY(!result->arrangedNote()->isVisible());
        }
        QCOMPARE(m_api->requests(ApiService::SaveQuestionPath).size(), 0);
        QVERIFY(press(result->againButton()));
        QTRY_VERIFY(wizard.isNull());
    }

    void emptyContactIsSentAndEndsTheWizard()
    {
        setDeviceCounts(0, 0, 0);
        engine()->setLastmileQualitySequence(QVector<int>(10, 1));
        // The reply is held back for 300 and the second press comes after 100, so it falls while
        // the first request is still unanswered.
        m_api->setReply(ApiService::SaveQuestionPath, ApiService::Reply::Slow);
        m_api->setSlowDelay(ApiService::SaveQuestionPath, 300);
        QPointer<DeviceDetectionWidget> wizard = openWizard();
        // Attached before the run so that no emission is missed. The spy keeps its count after the
        // wizard has been destroyed, which is when it is read.
        QSignalSpy closed(wizard.data(), &DeviceDetectionWidget::sigClose);
        QVERIFY(drive(wizard, {}, false));
        QTRY_COMPARE(wizard->stack()->currentIndex(), int(DeviceDetectionWidget::ProblemPage));
        QVERIFY(press(wizard->problemPage()->supportButton()));
        TechnologySupportWidget *support = wizard->supportDialog();
        // The field is left empty on purpose: an empty contact must be accepted and sent as an
        // empty detail.
        QVERIFY(support->contactField()->text().isEmpty());
        // A second press while the request is on its way sends nothing more.
        QTimer::singleShot(100, support, [support] { press(support->okButton()); });
        QVERIFY(press(support->okButton()));
        QTRY_VERIFY(wizard.isNull());
        // Two presses must lead to one request and one closing.
        QCOMPARE(closed.count(), 1);
        const QList<HttpRequest> sent = m_api->requests(ApiService::SaveQuestionPath);
        QCOMPARE(sent.size(), 1);
        const HttpRequest &request = sent.first();
        QCOMPARE(request.formValue("classId"), QStringLiteral("0"));
        QCOMPARE(request.formValue("createUserId"), QString::number(kUserId));
        QCOMPARE(request.formValue("createUserType"), QStringLiteral("1"));
        QVERIFY(request.hasFormValue("detail"));
        QCOMPARE(request.formValue("detail"), QString());
        QCOMPARE(request.formValue("feedbackId"), QStringLiteral("1"));
        QCOMPARE(request.formValue("userId"), QString::number(kUserId));
    }

    // --- translation ----------------------------------------------------------------------------

    void chineseTexts()
    {
        // Installed before the wizard is built, so the texts set during construction are already
        // looked up in Chinese.
        QTranslator translator;
        QVERIFY2(translator.load(QStringLiteral(QUILLORY_QM_FILE)), QUILLORY_QM_FILE);
        QCoreApplication::installTranslator(&translator);

        engine()->setLastmileQualitySequence(QVector<int>(10, 1));
        QPointer<DeviceDetectionWidget> wizard = openWizard();
        // Rejecting just the speaker puts both status words, "ok" and "no", into one report.
        QVERIFY(drive(wizard, {"can", "cannot", "can"}, false));
        QTRY_COMPARE(m_api->requests(ApiService::DeviceInfoPath).size(), 1);
        // Every text on the wizard, its pages and its dialogs.
        new NetCheckWidget(wizard);
        // As children of the wizard these extra widgets are found by findChildren() below and
        // deleted along with it. They supply texts of dialogs that this run did not open.
        new CheckOkWidget(wizard);
        new MidwayExitWidget(wizard);
        new NetErrorWidget(wizard);
        new TechnologySupportWidget(wizard);
        GlobalValue *global = GlobalValue::instance();
        // With the four results false, showProblems() has to deal with the network and the three
        // devices together.
        global->netPass = global->cameraPass = global->speakerPass = global->micPass = false;
        wizard->problemPage()->showProblems();
        QStringList shown;
        // The search goes through the whole tree and includes hidden widgets, so pages that are
        // not current contribute their texts as well.
        const auto labels = wizard->findChildren<QLabel *>();
        for (QLabel *label : labels)
            shown << label->text();
        // A placeholder belongs to the line edit and not to a label, so it has to be gathered
        // separately.
        const auto fields = wizard->findChildren<QLineEdit *>();
        for (QLineEdit *field : fields)
            shown << field->placeholderText();

        // translate() returns the source text when it finds no entry, hence the first check. The
        // second demands at least one Chinese character, and the third that a widget really shows
        // the text, which fails if its context or source differs from the table.
        for (const auto &text : kTexts) {
            const QString chinese = QCoreApplication::translate(text.first, text.second);
            QVERIFY2(chinese != QLatin1String(text.second), text.second);
            QVERIFY2(chinese.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))),
                     text.second);
            QVERIFY2(shown.contains(chinese), text.second);
        }
        QVERIFY(shown.contains(QCoreApplication::translate("NetCheckWidget", "network state is good...")));
        const HttpRequest report = m_api->lastRequest(ApiService::DeviceInfoPath);
        const QString ok = QCoreApplication::translate("DeviceDetectionWidget", "ok");
        const QString no = QCoreApplication::translate("DeviceDetectionWidget", "no");
        // If both words had the same translation, the status checks below could not tell a pass
        // from a failure.
        QVERIFY(ok != QLatin1String("ok") && no != QLatin1String("no") && ok != no);
        QCOMPARE(report.formValue("camera_status"), ok);
        QCOMPARE(report.formValue("audio_status"), no);
        QCOMPARE(report.formValue("mic_status"), ok);
        QCOMPARE(report.formValue("network_quality"),
                 QCoreApplication::translate("NetCheckWidget", "very good"));
        QVERIFY(report.formValue("network_quality") != QLatin1String("very good"));
        QCoreApplication::removeTranslator(&translator);
        wizard->close();
        QTRY_VERIFY(wizard.isNull());
    }

    void translationCoversEverySource()
    {
        // lupdate merges the wizard's sources into a copy of its translation: nothing may be new.
        const QString source = QStringLiteral(QUILLORY_SOURCE_DIR);
        // lupdate rewrites the file it is given, so it works on a copy and the source tree stays
        // unchanged.
        QTemporaryDir work;
        const QString ts = work.filePath(QStringLiteral("devicecheck.ts"));
        QVERIFY(QFile::copy(source + "/resources/translations/zh_cn_devicecheck.ts", ts));
        // The copy takes over the permissions of the original; in a read-only source tree lupdate
        // could not write to it without this.
        QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);
        // Dropping obsolete entries makes the message count below react to texts removed from the
        // sources as well as to new ones.
        QStringList args = {"-silent", "-no-obsolete", "-locations", "none"};
        // Only the sources named here are scanned, so a new file of the wizard with texts of its
        // own has to be added.
        for (const char *name :
             {"DeviceDetectionWidget", "StartCheckWidget", "NetCheckWidget", "CameraCheckWidget",
              "SpeakerCheckWidget", "MicrophoneCheckWidget", "ProblemCheckWidget", "CheckOkWidget",
              "MidwayExitWidget", "NetErrorWidget", "TechnologySupportWidget", "DeviceCheckPage",
              "DeviceCheckParts", "DeviceCheckDialog", "ExitOrContinueDialog", "GlobalValue"})
            args << QStringLiteral("%1/media/%2.cpp").arg(source, QLatin1String(name));
        args << "-ts" << ts;
        QProcess lupdate;
        lupdate.start(QStringLiteral(QUILLORY_LUPDATE), args);
        // Also false when the program could not be started at all, so a wrong path to lupdate
        // fails here.
        QVERIFY(lupdate.waitForFinished(60000));
        QCOMPARE(lupdate.exitCode(), 0);
        QFile file(ts);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString merged = QString::fromUtf8(file.readAll());
        // lupdate marks an entry it has just added as unfinished. The merged file is printed on
        // failure so that the entry can be found.
        QVERIFY2(!merged.contains(QLatin1String("type=\"unfinished\"")), qPrintable(merged));
        // The table has 27 entries, so 37 messages are expected. The ten beyond it include the
        // "ok" and "no" of the report and the network texts "very good" and "network state is
        // good...". Adding or removing a text means adjusting the table or this number.
        QCOMPARE(merged.count(QLatin1String("<message>")), kTexts.size() + 10);
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDeviceCheckWizard)
#include "tst_devicecheckwizard.moc"
