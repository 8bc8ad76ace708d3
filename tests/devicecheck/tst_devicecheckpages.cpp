/*
 * Runs the device-check pages against the simulated RTC engine and compares what they show, store
 * and ask of that engine. A test sets devices or quality reports on the engine, starts a page with
 * startCheck, and reads the outcome from the page's widgets and signals, GlobalValue, ClientConfig
 * and the engine's call log. Those objects are shared by the whole process, so init puts devices
 * and verdicts back before each data row and cleanup requires that no device test is left running.
 * A slot ending in _data supplies the rows for the slot named without that ending, which reads the
 * columns by name through QFETCH and QTEST.
 */
#include "app/ClientConfig.h"
#include "media/CameraCheckWidget.h"
#include "media/DeviceDetectionWidget.h"
#include "media/GlobalValue.h"
#include "media/ImageVideo.h"
#include "media/MicrophoneCheckWidget.h"
#include "media/NetCheckWidget.h"
#include "media/ProblemCheckWidget.h"
#include "media/SpeakerCheckWidget.h"

#include "DeviceCheckFixture.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

#include <qpa/qwindowsysteminterface.h>

using namespace DeviceCheckFixture;

class TestDeviceCheckPages : public QObject
{
    Q_OBJECT

private:
    // Becomes the process's working directory in setUpProcess, so it is a member and lasts as long
    // as the test object; the settings file is written and removed inside it.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Checked before setUpProcess, which makes this path the current directory; without a real
        // directory the settings would land wherever the program was started.
        QVERIFY(m_dir.isValid());
        setUpProcess(m_dir);
    }

    // Qt Test calls this before every test and before every data row. GlobalValue's wait and
    // countdown intervals are not reset here, so a test that changes one has to put it back
    // itself.
    void init()
    {
        GlobalValue *global = GlobalValue::instance();
        // At the design size both scales are 1.0, so pages are laid out in design pixels. The
        // scale rows and the wizard's constructor change these values for the whole process.
        global->setScreen(GlobalValue::DesignWidth, GlobalValue::DesignHeight);
        global->networkQuality.clear();
        global->netPass = global->cameraPass = global->speakerPass = global->micPass = false;
        setDeviceCounts(1, 1, 1);
        // Restores the 10 ms of setUpProcess, because some tests slow the reports down to 1000 or
        // 2000 ms.
        engine()->setQualityInterval(10);
        engine()->setLastmileQualitySequence({});
        // Without the file no device index from an earlier test can satisfy a readSetting check,
        // and a test can use the file's existence as proof of a write.
        QFile::remove(ClientConfig::settingFilePath());
    }

    void cleanup()
    {
        // Read before the log is cleared, since runningTests works from the call log alone. Every
        // test must therefore stop what it started: a last-mile test left on would show up here as
        // "lastmile".
        QCOMPARE(runningTests(), QStringList());
        engine()->clearCallLog();
    }

    // --- scale --------------------------------------------------------------------------------

    void scale_data()
    {
        // Positions and sizes are multiplied by their axis scale and truncated, not rounded. With
        // 738 lines yScale is 738/768 = 0.9609375, so y 157 gives 150.87 and becomes 150, and
        // height 16 gives 15.375 and becomes 15.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<float>("xScale");
        QTest::addColumn<float>("yScale");
        QTest::addColumn<int>("font16");
        QTest::addColumn<QRect>("design");
        QTest::addColumn<QRect>("scaled");
        QTest::newRow("1366x738 caption")
            << 1366 << 738 << 1.0f << 0.9609375f << 15 << QRect(427, 157, 65, 16) << QRect(427, 150, 65, 15);
        QTest::newRow("1366x738 page stack") << 1366 << 738 << 1.0f << 0.9609375f << 15
                                             << QRect(0, 173, 1366, 555) << QRect(0, 166, 1366, 533);
        QTest::newRow("design screen")
            << 1366 << 768 << 1.0f << 1.0f << 16 << QRect(879, 80, 57, 57) << QRect(879, 80, 57, 57);
        // Tells truncation from rounding: y 42 * 1.3542 = 56.875 must become 56, not 57. The font
        // uses the smaller scale, 16 * 1.3542 = 21.67, hence 21; the x scale would have given 22.
        QTest::newRow("1920x1040 truncates") << 1920 << 1040 << 1920.0f / 1366 << 1040.0f / 768 << 21
                                             << QRect(28, 42, 57, 57) << QRect(39, 56, 80, 77);
        // Here the x scale is the smaller one, 1024/1366 = 0.7496, so the font is 16 * 0.7496 =
        // 11.99, cut to 11. The y scale of 0.78125 would have given 12.
        QTest::newRow("small screen") << 1024 << 600 << 1024.0f / 1366 << 600.0f / 768 << 11
                                      << QRect(592, 496, 182, 48) << QRect(443, 387, 136, 37);
    }

    void scale()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(float, xScale);
        QFETCH(float, yScale);
        GlobalValue *global = GlobalValue::instance();
        global->setScreen(width, height);
        QCOMPARE(global->xScale, xScale);
        QCOMPARE(global->yScale, yScale);
        QTEST(global->fontSize(16), "font16");
        QFETCH(QRect, design);
        QTEST(GlobalValue::scaledRect(design, xScale, yScale), "scaled");
        // place has to reach the same rectangle as scaledRect, using the scales that setScreen
        // stored, so the expected column serves for both.
        QWidget parent;
        auto *child = new QWidget(&parent);
        global->place(child, design.x(), design.y(), design.width(), design.height());
        QTEST(child->geometry(), "scaled");
    }

    void wizardTakesTheAvailableArea()
    {
        // Constructing the wizard is enough to store the real screen size in GlobalValue; init had
        // set the design size just before, so the screenWidth check below proves that the
        // constructor replaced it.
        DeviceDetectionWidget wizard;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const GlobalValue *global = GlobalValue::instance();
        QCOMPARE(global->screenWidth, area.width());
        QCOMPARE(wizard.size(), area.size());
        QVERIFY(wizard.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(wizard.stack()->currentIndex(), int(DeviceDetectionWidget::StartPage));
        // The expected rectangles are computed from the scales now in GlobalValue, so the test
        // holds on whatever screen it runs.
        QCOMPARE(wizard.backButton()->geometry(),
                 GlobalValue::scaledRect(QRect(28, 42, 57, 57), global->xScale, global->yScale));
        QCOMPARE(wizard.stack()->geometry(),
                 GlobalValue::scaledRect(QRect(0, 173, 1366, 555), global->xScale, global->yScale));
        QVERIFY(wizard.stepCaption(0)->styleSheet().contains(
            QStringLiteral("font-size:%1px").arg(global->fontSize(16))));
    }

    // --- the engine's script -------------------------------------------------------------------

    void engineScriptForTheDeviceCheck()
    {
        AgoraRtcEngineInterface *rtc = AgoraRtcEngineInterface::instance();
        QList<int> qualities;
        QObject receiver; // ends the connection with the test
        connect(rtc, &AgoraRtcEngineInterface::lastmileQuality, &receiver, [&](int q) { qualities << q; });
        // Far longer than the 300 ms wait below. If the unusable "fast" changed the interval to
        // something short, reports would arrive in that time and the empty list would fail.
        engine()->setQualityInterval(2000);
        QTest::ignoreMessage(QtWarningMsg,
                             "rtc script: qualityIntervalMs is not a number of milliseconds; kept");
        // Only the bad interval is dropped. The quality list of the same script is taken over, as
        // the 5 and 6 seen later show, since the second script brings no list.
        engine()->loadScript(
            QJsonDocument::fromJson(R"({"qualityIntervalMs": "fast", "lastmileQuality": [5, 6]})").object());
        rtc->startLastmileTest();
        QTest::qWait(300);
        QCOMPARE(qualities, QList<int>());

        // Loaded while the last-mile test is running: the new 20 ms interval has to take effect
        // without a restart, otherwise no three reports would come in time.
        engine()->loadScript(QJsonDocument::fromJson(R"({
            "qualityIntervalMs": 20,
            "videoDevices": [],
            "playbackDevices": [],
            "recordingDevices": [{"name": "Mic J", "id": "mj"}]
        })")
                                 .object());
        QTRY_VERIFY(qualities.size() >= 3);
        rtc->stopLastmileTest();
        // The list holds only 5 and 6; once it is used up its last value repeats, so the third
        // report is 6 again.
        QCOMPARE(qualities.mid(0, 3), (QList<int>{5, 6, 6}));
        // An empty list is no device at all.
        QVERIFY(rtc->videoDevices().isEmpty());
        QVERIFY(rtc->playbackDevices().isEmpty());
        QCOMPARE(rtc->recordingDevices().value("name").toStringList(), QStringList{"Mic J"});
        QCOMPARE(rtc->recordingDevices().value("guid").toStringList(), QStringList{"mj"});
    }

    // --- the two-second wait --------------------------------------------------------------------

    void waitKeepsTimersAndQueuedSignalsButNotClicks()
    {
        QWidget window;
        window.resize(200, 100);
        auto *button = new QPushButton(QStringLiteral("press"), &window);
        button->setGeometry(10, 10, 100, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });

        QWindow *handle = window.windowHandle();
        // Lies inside the button, which covers x 10 to 110 and y 10 to 50, so the press and
        // release together make one click.
        const QPointF at(60, 30);
        const QPointF global = window.mapToGlobal(at.toPoint());
        // Through the window system's own queue, as a real click arrives.
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            handle, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            handle, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        bool timerFired = false;
        bool queuedDelivered = false;
        // Both the timer and the queued call are set up before the wait and become due within its
        // 200 ms, so they can only have run if the wait itself processes events.
        QTimer::singleShot(20, this, [&] { timerFired = true; });
        QMetaObject::invokeMethod(
            this, [&] { queuedDelivered = true; }, Qt::QueuedConnection);

        GlobalValue *globalValue = GlobalValue::instance();
        globalValue->waitInterval = 200;
        QElapsedTimer clock;
        clock.start();
        globalValue->waitTwoSeconds();
        const qint64 waited = clock.elapsed();
        // Put back before the checks, because a failing QVERIFY leaves the function at once and
        // later tests would then wait 200 ms each time.
        globalValue->waitInterval = 60;

        QVERIFY(waited >= 200);
        QVERIFY(timerFired);
        QVERIFY(queuedDelivered);
        // Must be read before the event loop runs again. The press and release were queued ahead
        // of the wait, so a wait that let input through would already have counted 1.
        QCOMPARE(clicks, 0);
        // The click was only held back: once the wait is over it arrives.
        QTRY_COMPARE(clicks, 1);
    }

    // --- network page ---------------------------------------------------------------------------

    void networkVerdicts_data()
    {
        // The verdict is the average of the first ten reports: up to 2.0 is "very good", 2.5 and
        // 3.9 are "good", 4.0 is "bad" and 6.0 is a network error. For 3.9 the sum is nine times 4
        // plus 3, 39 over 10.
        QTest::addColumn<QVector<int>>("reports");
        QTest::addColumn<bool>("netError");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("tip");
        const QString good = QStringLiteral("network state is good...");
        const QString bad = QStringLiteral("network state is bad...");
        const QString start = QStringLiteral("please keep the network is good...");
        QTest::newRow("2.0 very good") << QVector<int>(10, 2) << false << true << "very good" << good;
        QTest::newRow("2.5 good") << QVector<int>{2, 3, 2, 3, 2, 3, 2, 3, 2, 3} << false << true << "good"
                                  << good;
        QTest::newRow("3.9 good") << QVector<int>{4, 4, 4, 4, 4, 4, 4, 4, 4, 3} << false << true << "good"
                                  << good;
        // A bad network fails the check but is not an error: netError is false, so the page still
        // moves on to the camera.
        QTest::newRow("4.0 bad") << QVector<int>(10, 4) << false << false << "bad" << bad;
        QTest::newRow("6.0 error") << QVector<int>(10, 6) << true << false << "bad" << start;
        // The first ten add up to 19, which gives 1.9. Were the three later sixes counted too, 37
        // over 13 would be 2.85 and the verdict only "good".
        QTest::newRow("1.9 with a later 6")
            << QVector<int>{1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 6, 6, 6} << false << true << "very good" << good;
    }

    void networkVerdicts()
    {
        QFETCH(QVector<int>, reports);
        QFETCH(bool, netError);
        engine()->setLastmileQualitySequence(reports);
        GlobalValue *global = GlobalValue::instance();
        global->netPass = !netError; // the verdict must overwrite it either way
        NetCheckWidget page;
        page.resize(1366, 555);
        page.show();
        QSignalSpy camera(&page, &NetCheckWidget::sigJumpToCamera);
        QSignalSpy error(&page, &NetCheckWidget::sigNetError);
        page.startCheck();
        // Reports already on their way when the test stops arrive too; they change nothing.
        QTRY_VERIFY(page.reportCount() >= 10);
        // An eleventh report made by hand. In the 2.0 row it would lift the average to 29/11 =
        // 2.64 and turn "very good" into "good" if it were counted.
        page.last_mile_quality(9);
        if (netError) {
            QTRY_COMPARE(error.count(), 1);
        } else {
            QTRY_COMPARE(camera.count(), 1);
        }
        // The same again once the verdict is out. The pause that follows is three waits long, so a
        // second verdict started by this report would have time to raise the signal count.
        page.last_mile_quality(9);
        QTest::qWait(3 * global->waitInterval);
        QCOMPARE(camera.count(), netError ? 0 : 1);
        QCOMPARE(error.count(), netError ? 1 : 0);
        QTEST(global->netPass, "passed");
        QTEST(global->networkQuality, "quality");
        QTEST(page.tipLabel()->text(), "tip");
        // The test stops at the tenth report.
        QCOMPARE(countCalls(QStringLiteral("enableLastmileTest")), 1);
        // Counted before the stopCheck below, so this one stop is the page's own.
        QCOMPARE(countCalls(QStringLiteral("disableLastmileTest")), 1);
        page.stopCheck();
    }

    void laterReportsDuringTheWaitChangeNothing()
    {
        engine()->setLastmileQualitySequence(QVector<int>(10, 2));
        GlobalValue *global = GlobalValue::instance();
        // The verdict stays on screen for this long before sigJumpToCamera. At one tick every 20
        // ms that leaves room for about fifteen injected reports, well above the three required.
        global->waitInterval = 300;
        NetCheckWidget page;
        QSignalSpy camera(&page, &NetCheckWidget::sigJumpToCamera);
        // Bad reports keep coming in while the verdict is on screen.
        int injected = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            // Limits the injection to the time between the tenth report and the jump. Earlier
            // reports would belong to the average and change the expected verdict.
            if (page.reportCount() >= 10 && camera.isEmpty()) {
                page.last_mile_quality(9);
                ++injected;
            }
        });
        ticker.start(20);
        page.startCheck();
        QTRY_COMPARE(camera.count(), 1);
        global->waitInterval = 60;
        // Guards the test itself: without injected reports the checks below would pass and prove
        // nothing.
        QVERIFY(injected >= 3);
        QCOMPARE(global->networkQuality, QStringLiteral("very good"));
        QVERIFY(global->netPass);
        QCOMPARE(page.tipLabel()->text(), QStringLiteral("network state is good..."));
        page.stopCheck();
    }

    void networkWithoutTenReportsShowsNoVerdict()
    {
        // One report a second against a countdown step of 200 ms: from 19 down to 0 takes 3.8
        // seconds, so only about four of the ten reports can arrive before the countdown ends.
        engine()->setQualityInterval(1000);
        GlobalValue *global = GlobalValue::instance();
        global->countdownInterval = 200;
        // A marker no verdict produces; finding it unchanged at the end shows that the page wrote
        // no quality at all.
        global->networkQuality = QStringLiteral("before");
        NetCheckWidget page;
        page.show();
        QSignalSpy camera(&page, &NetCheckWidget::sigJumpToCamera);
        QSignalSpy error(&page, &NetCheckWidget::sigNetError);
        page.startCheck();
        QVERIFY(page.countdownLabel()->isVisible());
        QTRY_COMPARE(page.countdownLabel()->text(), QStringLiteral("19"));
        QTRY_VERIFY_WITH_TIMEOUT(!page.countdownLabel()->isVisible(), TestWait);
        QCOMPARE(page.countdownLabel()->text(), QStringLiteral("0"));
        QVERIFY(!page.checkingLabel()->isVisible());
        QVERIFY(page.reportCount() < 10);
        QCOMPARE(camera.count() + error.count(), 0);
        QCOMPARE(global->networkQuality, QStringLiteral("before"));
        global->countdownInterval = 100;
        // Only leaving the wizard ends the last-mile test now.
        QCOMPARE(runningTests(), QStringList{"lastmile"});
        // The page does not end the last-mile test when its countdown runs out, so it is stopped
        // here, or cleanup would find it running.
        page.stopCheck();
    }

    // --- camera chooser -------------------------------------------------------------------------

    void cameraChooser_data()
    {
        // A failed verdict needs every listed camera rejected, and rejecting the same one again
        // adds nothing. With two cameras, "cannot", "1", "cannot" rejects 0, shows the care tip,
        // selects 1, rejects it and gives one failed verdict. A single "can" passes at once,
        // whatever was rejected before.
        QTest::addColumn<int>("cameras");
        // Each step: "cannot", "can" or the index to select.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("careShown");
        QTest::addColumn<int>("verdicts"); // sigJumpToSpeaker count
        // Compared only when a verdict was given; in the rows with 0 verdicts the value is not
        // looked at.
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QString>("cameraIndex");
        QTest::newRow("one camera fails at the first cannot")
            << 1 << QStringList{"cannot"} << false << 1 << false << "0";
        QTest::newRow("two cameras: the first cannot shows the care tip")
            << 2 << QStringList{"cannot"} << true << 0 << false << "0";
        QTest::newRow("two cameras: a repeated rejection counts once")
            << 2 << QStringList{"cannot", "cannot"} << true << 0 << false << "0";
        QTest::newRow("two cameras: both rejected")
            << 2 << QStringList{"cannot", "1", "cannot"} << true << 1 << false << "1";
        QTest::newRow("two cameras: can after cannot")
            << 2 << QStringList{"cannot", "1", "can"} << true << 1 << true << "1";
        QTest::newRow("can at once") << 3 << QStringList{"can"} << false << 1 << true << "0";
    }

    void cameraChooser()
    {
        QFETCH(int, cameras);
        QFETCH(QStringList, steps);
        engine()->setVideoDevices(devices(QStringLiteral("Camera"), cameras));
        CameraCheckWidget page;
        page.resize(1366, 555);
        page.show();
        QSignalSpy verdict(&page, &CameraCheckWidget::sigJumpToSpeaker);
        QVERIFY(!page.comboBox()->isVisible());
        // One call has to fill the list, select camera 0, store its name and index, hand its id to
        // the engine and start the camera test. The checks up to the loop cover these effects
        // before any answer is given.
        page.startCheck();
        QCOMPARE(page.comboBox()->count(), cameras);
        QVERIFY(page.comboBox()->isVisible());
        QCOMPARE(GlobalValue::instance()->cameraInfo, QStringLiteral("Camera 0"));
        QCOMPARE(ClientConfig::instance()->readSetting("CLIENT", "iCameraIndex"), QStringLiteral("0"));
        QVERIFY(engine()->callLog().contains(QStringLiteral("IVideoDeviceManager::setDevice(Camera-id-0)")));
        QCOMPARE(runningTests(), QStringList{"camera"});
        for (const QString &step : qAsConst(steps)) {
            if (step == QLatin1String("cannot"))
                QVERIFY(press(page.cannotButton()));
            else if (step == QLatin1String("can"))
                QVERIFY(press(page.canButton()));
            else
                page.comboBox()->setCurrentIndex(step.toInt());
        }
        QTEST(page.carePicture()->isVisible(), "careShown");
        QTEST(page.careText()->isVisible(), "careShown");
        // The cast gives the int of the column: QTEST compares values of one type, and count() is
        // a wider type in Qt 6.
        QTEST(int(verdict.count()), "verdicts");
        if (!verdict.isEmpty())
            QTEST(GlobalValue::instance()->cameraPass, "passed");
        QTEST(ClientConfig::instance()->readSetting("CLIENT", "iCameraIndex"), "cameraIndex");
        // The camera test outlives the answer; only the end of the run stops it.
        QCOMPARE(runningTests(), QStringList{"camera"});
        // Stops the camera test, which cleanup demands, and must bring the placeholder back in
        // place of the preview.
        page.setTestRunning(false);
        QVERIFY(page.placeholder()->isVisible());
        QVERIFY(!page.preview()->isVisible());
    }

    void cameraPreviewReplacesThePlaceholder()
    {
        CameraCheckWidget page;
        page.resize(1366, 555);
        page.show();
        page.startCheck();
        // Waits, because the preview replaces the placeholder only when the first frame has
        // arrived, which is some time after startCheck returns.
        QTRY_VERIFY(page.preview()->isVisible());
        QVERIFY(!page.placeholder()->isVisible());
        page.setTestRunning(false);
        QVERIFY(page.placeholder()->isVisible());
        // The next start announces its first frame again.
        page.setTestRunning(true);
        QTRY_VERIFY(page.preview()->isVisible());
        page.setTestRunning(false);
    }

    void removedCameraSelectsNothing()
    {
        engine()->setVideoDevices(devices(QStringLiteral("Camera"), 2));
        CameraCheckWidget page;
        page.startCheck();
        // The engine loses a camera after the combo box was filled, so the box still offers index
        // 1 while the engine has only index 0.
        engine()->setVideoDevices(devices(QStringLiteral("Camera"), 1));
        // Drops the setDevice call that startCheck made for camera 0, so that the zero expected
        // below speaks of the new selection alone.
        engine()->clearCallLog();
        // Qt Test also fails the test if an ignored message never comes, so this line requires the
        // warning as well as hiding it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("camera selection 1 is not among the 1 devices"));
        page.comboBox()->setCurrentIndex(1);
        QCOMPARE(countCalls(QStringLiteral("IVideoDeviceManager::setDevice")), 0);
        QCOMPARE(ClientConfig::instance()->readSetting("CLIENT", "iCameraIndex"), QStringLiteral("0"));
        page.setTestRunning(false);
    }

    void selectionOutsideTheListSelectsNothing_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("call");
        // init gives each kind one device, so index 1 is the first one past the end. The other row
        // uses -1, which QComboBox reports when nothing is selected.
        for (const char *page : {"camera", "speaker", "microphone"}) {
            const QString call = QLatin1String(page) == QLatin1String("camera")
                                     ? QStringLiteral("IVideoDeviceManager::setDevice")
                                 : QLatin1String(page) == QLatin1String("speaker")
                                     ? QStringLiteral("IAudioDeviceManager::setPlaybackDevice")
                                     : QStringLiteral("IAudioDeviceManager::setRecordingDevice");
            QTest::newRow(QByteArray(page) + " -1") << QString::fromLatin1(page) << -1 << call;
            QTest::newRow(QByteArray(page) + " past the end") << QString::fromLatin1(page) << 1 << call;
        }
    }

    void selectionOutsideTheListSelectsNothing()
    {
        QFETCH(QString, page);
        QFETCH(int, index);
        QFETCH(QString, call);
        // A marker for the microphone page: a rejected index must leave the stored id as it was,
        // not clear it.
        ClientConfig::instance()->setCurrentMicrophone(QStringLiteral("kept"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("selection -?\\d+ is not among"));
        // The slots are called directly on pages that were never started, so no selection made by
        // startCheck can add a setDevice call or a settings file.
        if (page == QLatin1String("camera"))
            CameraCheckWidget().camera_combox_changed(index);
        else if (page == QLatin1String("speaker"))
            SpeakerCheckWidget().speaker_combox_changed(index);
        else
            MicrophoneCheckWidget().micro_combox_changed(index);
        QCOMPARE(countCalls(call), 0);
        QCOMPARE(ClientConfig::instance()->currentMicrophone(), QStringLiteral("kept"));
        // init removed the file, so finding it here would mean that the rejected selection was
        // saved.
        QVERIFY(!QFile::exists(ClientConfig::settingFilePath()));
    }

    // --- pages without devices ------------------------------------------------------------------

    void pageWithoutDevices_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("tip");
        QTest::newRow("camera") << "camera"
                                << "camer check is not pass";
        QTest::newRow("speaker") << "speaker"
                                 << "speaker check is not pass";
        QTest::newRow("microphone") << "microphone"
                                    << "Microphone check is not pass";
    }

    void pageWithoutDevices()
    {
        QFETCH(QString, page);
        setDeviceCounts(0, 0, 0);
        GlobalValue *global = GlobalValue::instance();
        // A name and a pass left from an earlier run.
        global->cameraInfo = global->audioInfo = global->micInfo = QStringLiteral("old device");
        global->cameraPass = global->speakerPass = global->micPass = true;

        // The base class serves the checks common to the three pages. The verdict signals belong
        // to the concrete classes, so each branch builds its own spy and start function before
        // widget takes ownership of the page.
        std::unique_ptr<DeviceCheckPage> widget;
        std::unique_ptr<QSignalSpy> verdict;
        std::function<void()> start;
        // Point at the GlobalValue fields of the page under test, so the checks below read what
        // the page wrote there.
        QString *info = nullptr;
        bool *pass = nullptr;
        if (page == QLatin1String("camera")) {
            auto *p = new CameraCheckWidget;
            verdict = std::make_unique<QSignalSpy>(p, &CameraCheckWidget::sigJumpToSpeaker);
            start = [p] { p->startCheck(); };
            info = &global->cameraInfo;
            pass = &global->cameraPass;
            widget.reset(p);
        } else if (page == QLatin1String("speaker")) {
            auto *p = new SpeakerCheckWidget;
            verdict = std::make_unique<QSignalSpy>(p, &SpeakerCheckWidget::sigJumpToMicrophone);
            start = [p] { p->startCheck(); };
            info = &global->audioInfo;
            pass = &global->speakerPass;
            widget.reset(p);
        } else {
            auto *p = new MicrophoneCheckWidget;
            verdict = std::make_unique<QSignalSpy>(p, &MicrophoneCheckWidget::sigAllFinished);
            start = [p] { p->startCheck(); };
            info = &global->micInfo;
            pass = &global->micPass;
            widget.reset(p);
        }
        widget->show();
        // startCheck contains the wait, so the time is measured across the call: at least 55 ms of
        // the 60, with 5 ms allowed for timer inaccuracy.
        QElapsedTimer clock;
        clock.start();
        start();
        // The verdict waits on screen, then comes only after startCheck has returned.
        QVERIFY(clock.elapsed() >= global->waitInterval - 5);
        // Checked before the event loop runs again. A signal emitted inside startCheck would
        // already count 1 here; the next line runs the loop and lets it arrive.
        QCOMPARE(verdict->count(), 0);
        QTRY_COMPARE(verdict->count(), 1);
        QTEST(widget->tipLabel()->text(), "tip");
        QVERIFY(!*pass);
        QCOMPARE(*info, QString());
        QVERIFY(!widget->comboBox()->isVisible());
        QVERIFY(!widget->canButton()->isVisible());
        // No device, no device test.
        QCOMPARE(countCalls(QStringLiteral("IVideoDeviceManager::startDeviceTest")), 0);
        QCOMPARE(countCalls(QStringLiteral("IAudioDeviceManager::startPlaybackDeviceTest")), 0);
        QCOMPARE(countCalls(QStringLiteral("IAudioDeviceManager::startRecordingDeviceTest")), 0);
    }

    // --- speaker and microphone -----------------------------------------------------------------

    void speakerAnswerKeepsTheSoundAndTheMicrophoneStopsIt()
    {
        setDeviceCounts(1, 3, 2);
        // The two pages stand alone without the wizard, so the test makes the step from one to the
        // other itself by calling the microphone page's startCheck.
        SpeakerCheckWidget speaker;
        MicrophoneCheckWidget microphone;
        speaker.show();
        speaker.startCheck();
        // The engine lists only the device in use.
        QCOMPARE(speaker.comboBox()->count(), 1);
        QCOMPARE(GlobalValue::instance()->audioInfo, QStringLiteral("Speaker 0"));
        QVERIFY(engine()->callLog().contains(
            QStringLiteral("IAudioDeviceManager::startPlaybackDeviceTest(UkuleleSong.wav)")));
        QSignalSpy toMicrophone(&speaker, &SpeakerCheckWidget::sigJumpToMicrophone);
        // press refuses a hidden button, so this also shows that the answer is offered once the
        // check has started.
        QVERIFY(press(speaker.canButton()));
        QCOMPARE(toMicrophone.count(), 1);
        QVERIFY(GlobalValue::instance()->speakerPass);
        QCOMPARE(runningTests(), QStringList{"playback"});

        microphone.show();
        // Takes over from the speaker page: it has to end the playback test that the answer left
        // on as well as start the recording, so that "recording" is the only test running
        // afterwards.
        microphone.startCheck();
        QCOMPARE(GlobalValue::instance()->micInfo, QStringLiteral("Microphone 0"));
        QCOMPARE(ClientConfig::instance()->currentMicrophone(), QStringLiteral("Microphone-id-0"));
        QCOMPARE(runningTests(), QStringList{"recording"});
        QVERIFY(engine()->callLog().contains(
            QStringLiteral("IAudioDeviceManager::startRecordingDeviceTest(50)")));
        // The recording test's level reports reach the bar.
        QCOMPARE(microphone.levelBar()->value(), 10);
        // 10 is what the bar shows before a level report is handled, so another value can only
        // come from the recording test.
        QTRY_VERIFY(microphone.levelBar()->value() != 10);
        QSignalSpy finished(&microphone, &MicrophoneCheckWidget::sigAllFinished);
        // One "cannot" finishes the whole run here: the result is a failed microphone, no care tip
        // appears, and the answer itself stops the recording test, unlike those of the camera and
        // speaker pages.
        QVERIFY(press(microphone.cannotButton()));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!GlobalValue::instance()->micPass);
        QVERIFY(!microphone.careLabel()->isVisible());
        QCOMPARE(runningTests(), QStringList());
    }

    void recordingTestReportsTheLocalUser()
    {
        MicrophoneCheckWidget microphone;
        QList<uint> uids;
        QObject receiver; // ends the connection with the test
        connect(AgoraRtcEngineInterface::instance(), &AgoraRtcEngineInterface::audioVolume, &receiver,
                [&](uint uid, int) { uids << uid; });
        microphone.startCheck();
        QTRY_VERIFY(uids.size() >= 3);
        microphone.stopTest();
        // The set folds the repeated reports into their distinct ids, so one report with an id
        // other than 0 is enough to fail.
        QCOMPARE(QSet<uint>(uids.begin(), uids.end()), QSet<uint>{0});
    }

    void levelBar_data()
    {
        // A volume of 0 to 255 becomes a level of 0 to 100, cut to a whole number, and values
        // outside the range are held at its ends. 128 * 100 / 255 = 50.2 gives 50; 254 gives 99.6
        // and must stay 99, so that 100 means full scale.
        QTest::addColumn<int>("volume");
        QTest::addColumn<int>("level");
        QTest::newRow("silence") << 0 << 0;
        QTest::newRow("half") << 128 << 50;
        QTest::newRow("just below full") << 254 << 99;
        QTest::newRow("full") << 255 << 100;
        QTest::newRow("above the scale") << 400 << 100;
        QTest::newRow("far above") << 100000 << 100;
        QTest::newRow("negative") << -30 << 0;
    }

    void levelBar()
    {
        QFETCH(int, volume);
        MicrophoneCheckWidget page;
        // Handed straight to the slot of a page that was not started, so no report from the engine
        // can overwrite the value before it is read.
        page.audioVolume(0, volume);
        QTEST(page.levelBar()->value(), "level");
        QTEST(MicrophoneCheckWidget::levelFor(volume), "level");
    }

    // --- result page ----------------------------------------------------------------------------

    void problemRows_data()
    {
        // The failed checks fill the rows from the first one on without gaps, in the order
        // network, camera, speaker, microphone. With network and speaker failed, "net" takes row 0
        // and "Speaker" row 1, not the row of its own number.
        QTest::addColumn<QVector<bool>>("passes"); // network, camera, speaker, microphone
        QTest::addColumn<QStringList>("rows");     // row names top left, top right, bottom left, bottom right
        QTest::newRow("only the microphone")
            << QVector<bool>{true, true, true, false} << QStringList{"Micro"};
        QTest::newRow("network and speaker")
            << QVector<bool>{false, true, false, true} << QStringList{"net", "Speaker"};
        QTest::newRow("camera, speaker, microphone")
            << QVector<bool>{true, false, false, false} << QStringList{"Camera", "Speaker", "Micro"};
        QTest::newRow("all four") << QVector<bool>{false, false, false, false}
                                  << QStringList{"net", "Camera", "Speaker", "Micro"};
    }

    void problemRows()
    {
        QFETCH(QVector<bool>, passes);
        QFETCH(QStringList, rows);
        GlobalValue *global = GlobalValue::instance();
        global->netPass = passes[0];
        global->cameraPass = passes[1];
        global->speakerPass = passes[2];
        global->micPass = passes[3];
        ProblemCheckWidget page;
        page.resize(1366, 555);
        page.show();
        page.showProblems();
        // tips, names and icons share one index, the number of the check in the order of passes.
        // They must stay in step, as the loop finds the index by name and uses it for the other
        // two.
        const QStringList tips = {"1.net... 2.net... ", "1.Camera... 2.Camera... ",
                                  "1.Speaker... 2.Speaker... ", "1.Micro... 2.Micro... "};
        const QStringList names = {"net", "Camera", "Speaker", "Micro"};
        const QStringList icons = {"wifi", "camera", "volume", "microphone"};
        for (int r = 0; r < 4; ++r) {
            const ProblemCheckWidget::Row &row = page.row(r);
            // Rows beyond the failed checks must be hidden, and they are skipped after this
            // because their texts have no expected value.
            QCOMPARE(row.container->isVisible(), r < rows.size());
            if (r >= rows.size())
                continue;
            // Leads from the row to its check: when "Speaker" stands in row 1 the index is 2, so
            // the third tip and the "volume" icon are expected there.
            const int check = names.indexOf(rows[r]);
            QCOMPARE(row.name->text(), rows[r]);
            QCOMPARE(row.tip->text(), tips[check]);
            QVERIFY(row.icon->styleSheet().contains("test_resulticon_" + icons[check] + ".png"));
        }
        // Row 1 lies to the right of row 0 and row 2 below it. This is checked for every data row,
        // so the containers need their places even while they are hidden.
        QCOMPARE(page.row(1).container->x() > page.row(0).container->x(), true);
        QCOMPARE(page.row(2).container->y() > page.row(0).container->y(), true);
    }

    void firstFreeRow_data()
    {
        // The result is the lowest of the rows 0 to 3 not in the list, whatever the list's order:
        // 0 and 2 taken gives 1, and -1 means that all four are taken.
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("row");
        QTest::newRow("none used") << QList<int>{} << 0;
        QTest::newRow("gap") << QList<int>{0, 2} << 1;
        QTest::newRow("all used") << QList<int>{3, 1, 0, 2} << -1;
    }

    void firstFreeRow()
    {
        QFETCH(QList<int>, used);
        QTEST(ProblemCheckWidget::firstFreeRow(used), "row");
    }
};

// Supplies main with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDeviceCheckPages)
#include "tst_devicecheckpages.moc"
