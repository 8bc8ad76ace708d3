/*
 * Drives AgoraRtcEngineInterface against the simulated SimRtcEngine and checks both directions:
 * the engine calls the wrapper makes, read as text from the engine's call log, and the Qt signals
 * it emits when the engine raises callbacks. Before each test, init() puts a new wrapper over a
 * new engine with an empty log, and cleanup() destroys the wrapper. Callbacks come from the
 * engine's own thread, so their signals are gathered with QueuedRecorder and awaited up to a time
 * limit, while results of direct calls are compared at once. The tests that swap ClientConfig's
 * device source, the working folder or the engine script file put them back before their final
 * comparisons.
 */
#include "app/ClientConfig.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/AgoraRtcEngineInterfaceEvent.h"
#include "media/ImageVideo.h"
#include "platform/rtc/RtcEngineFactory.h"
#include "platform/rtc/SimRtcEngine.h"
#include "tests/TestWait.h"

#include "QueuedRecorder.h"
#include <QJsonDocument>
#include <QJsonObject>

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

using namespace agora::rtc;

// Needed for QVector<SimDevice> to serve as a test data column: Qt registers the vector by itself
// only once its element type is declared. The macro has to stand at global scope, outside the
// namespaces below.
Q_DECLARE_METATYPE(agora::rtc::SimDevice)

namespace {

// Lines of the call log that start with one of prefixes.
QStringList calls(SimRtcEngine *engine, const QStringList &prefixes)
{
    QStringList out;
    // The const local lets the range loop walk the list without detaching it.
    const QStringList log = engine->callLog();
    for (const QString &line : log)
        for (const QString &p : prefixes)
            if (line.startsWith(p)) {
                out << line;
                // Leaves the prefix loop only, so a line that matches two prefixes is still listed
                // once and the order of the log is kept.
                break;
            }
    return out;
}

// The engine calls a caller makes, without the interface look-ups and releases around them.
QStringList operations(SimRtcEngine *engine)
{
    // Filters on both ends of a line: "queryInterface(4)" goes by its start and
    // "IMediaEngine::release()" by its end, while "IVideoDeviceManager::setDevice(cam-0)" stays.
    // Tests that care about balanced look-ups and releases must therefore read callLog() itself.
    QStringList out;
    const QStringList log = engine->callLog();
    for (const QString &line : log)
        if (!line.startsWith(QLatin1String("queryInterface")) && !line.endsWith(QLatin1String("::release()")))
            out << line;
    return out;
}

} // namespace

// Fixture and tests in one class. Qt Test runs the private slots in the order they are declared
// and pairs a slot with the one of the same name plus "_data", so renaming one of a pair means
// renaming the other.
class TestRtcWrapper : public QObject
{
    Q_OBJECT

private:
    // Not deleted by the tests: the engine is handed to the wrapper, and resetting m_rtc is the
    // only teardown. Don't use this pointer after such a reset until freshWrapper() has set it
    // again.
    SimRtcEngine *m_engine = nullptr;
    std::unique_ptr<AgoraRtcEngineInterface> m_rtc;

    // Replaces wrapper and engine together. Pass false to get a wrapper on which initialize() has
    // not been called, for tests that watch that call or set up its failure.
    void freshWrapper(bool initialize = true)
    {
        // The old wrapper goes first, while m_engine still names the engine it was built on; the
        // next line overwrites that pointer.
        m_rtc.reset();
        m_engine = new SimRtcEngine;
        m_engine->setJoinDelay(0);
        // One device of each kind with fixed ids, which later tests rely on: "cam-0", "spk-0" and
        // "mic-0" appear literally in their expected log lines.
        m_engine->setVideoDevices({{QStringLiteral("Virtual Camera"), QStringLiteral("cam-0")}});
        m_engine->setPlaybackDevices({{QStringLiteral("Speaker"), QStringLiteral("spk-0")}});
        m_engine->setRecordingDevices({{QStringLiteral("Microphone"), QStringLiteral("mic-0")}});
        m_rtc = std::make_unique<AgoraRtcEngineInterface>(m_engine);
        if (initialize)
            m_rtc->initialize();
        // Comes after initialize() so that a test's log starts with its own calls; otherwise every
        // full-log comparison would have to begin with the start-up sequence.
        m_engine->clearCallLog();
    }

private slots:
    // Qt Test calls this before every test function and again before every data row, so rows can't
    // influence one another through the engine.
    void init() { freshWrapper(); }
    // Runs even when a test has failed and returned early, so a test that stops halfway still has
    // its wrapper destroyed.
    void cleanup() { m_rtc.reset(); }

    void instanceIsOneObjectAndTheDeviceSource()
    {
        // Works on the process-wide object, not on m_rtc, and so on an engine that freshWrapper()
        // has not given any devices.
        AgoraRtcEngineInterface *a = AgoraRtcEngineInterface::instance();
        QCOMPARE(AgoraRtcEngineInterface::instance(), a);
        // fromEngine() yields a pointer only for the simulated engine here, so this also shows
        // that the shared instance runs on the simulation.
        QVERIFY(SimRtcEngine::fromEngine(a->engine()));
        QCOMPARE(ClientConfig::instance()->deviceInfoSource(), static_cast<DeviceInfoSource *>(a));
        // Queued signals carry their arguments as metatypes looked up by name; without "uid_t"
        // registered, Qt would refuse to queue a signal declared with that type.
        QVERIFY(QMetaType::type("uid_t") != QMetaType::UnknownType);
        // With no real device the engine offers its virtual ones; the audio ones are in use.
        a->initialize();
        QCOMPARE(a->videoDevices().value("name").toList().value(0).toString(),
                 QStringLiteral("Quillory Virtual Camera"));
        QCOMPARE(a->playbackDevices().value("name").toStringList(), QStringList{"Quillory Virtual Speaker"});
        QCOMPARE(a->recordingDevices().value("name").toStringList(),
                 QStringList{"Quillory Virtual Microphone"});
        // Goes through ClientConfig rather than the wrapper, so it covers the path from the
        // configuration through its device source to the engine.
        QCOMPARE(ClientConfig::instance()->cameraInfo(), QStringLiteral("Quillory Virtual Camera"));
    }

    void initializeSequence()
    {
        freshWrapper(false);
        // The expectation has to be set before the call. It also works as a check: Qt Test fails
        // the function if the announced message never appears.
        QTest::ignoreMessage(QtDebugMsg, "initialize iRet: 0");
        m_rtc->initialize();
        // Compares the raw log, look-ups and releases included, because the order matters here:
        // the render factory is registered before video is enabled, and the media interface is
        // released last.
        QCOMPARE(m_engine->callLog(),
                 QStringList({
                     QStringLiteral("initialize(5d1f0b7a93c44e2ab8f6017c2e9d4a35, handler)"),
                     QStringLiteral("queryInterface(4)"),
                     QStringLiteral("IMediaEngine::registerVideoRenderFactory(factory)"),
                     QStringLiteral("enableVideo()"),
                     QStringLiteral("IMediaEngine::release()"),
                 }));
    }

    void initializeFailureIsOnlyLogged()
    {
        freshWrapper(false);
        // Has to be set before initialize(), which is why this test starts from an uninitialized
        // wrapper.
        m_engine->setInitializeResult(-101);
        QTest::ignoreMessage(QtDebugMsg, "initialize iRet: -101");
        m_rtc->initialize();
        // The failure surfaces only here: initialize() hands nothing back to the test, and the
        // next join is turned down with the engine's "not initialized" code, negated.
        QCOMPARE(m_rtc->joinChannel("t", "room", 1), -ERR_NOT_INITIALIZED);
    }

    void parameterTexts_data()
    {
        // Index into the ops array of parameterTexts(). The rows and that array must keep the same
        // numbering: row 8, for example, expects the text of muteRemoteAudio(7, true). A new case
        // belongs at the end of both.
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("expected");
        QTest::newRow("volume indication")
            << 0 << R"(setObject(che.audio.volume_indication, {"interval":500,"smooth":3}))";
        // The wrapper is called with -5 and must send 0: a negative interval is raised to zero
        // while the smoothing value 3 passes unchanged.
        QTest::newRow("negative interval")
            << 1 << R"(setObject(che.audio.volume_indication, {"interval":0,"smooth":3}))";
        QTest::newRow("dual stream")
            << 2 << R"(setParameters({"rtc.dual_stream_mode":false,"che.video.enableLowBitRateStream":0}))";
        QTest::newRow("local video on")
            << 3
            << R"(setParameters({"rtc.video.capture":true,"che.video.local.capture":true,"che.video.local.render":true,"che.video.local.send":true}))";
        QTest::newRow("local video off")
            << 4
            << R"(setParameters({"rtc.video.capture":false,"che.video.local.capture":false,"che.video.local.render":false,"che.video.local.send":false}))";
        QTest::newRow("mute local audio")
            << 5 << R"(setParameters({"rtc.audio.mute_me":true,"che.audio.mute_me":true}))";
        QTest::newRow("unmute local audio")
            << 6 << R"(setParameters({"rtc.audio.mute_me":false,"che.audio.mute_me":false}))";
        // Muting is narrower than switching local video off: it stops sending but leaves the
        // capture and render keys out, so the local picture settings stay as they were. Compare
        // the four keys of the "local video off" row.
        QTest::newRow("mute local video")
            << 7 << R"(setParameters({"rtc.video.mute_me":true,"che.video.local.send":false}))";
        QTest::newRow("mute remote audio") << 8 << R"(setObject(rtc.audio.mute_peer, {"uid":7,"mute":true}))";
        // 4294967295 is the largest 32-bit unsigned value. If the uid went through a signed int on
        // its way into the JSON text, it would come out as -1.
        QTest::newRow("unmute remote video, largest uid")
            << 9 << R"(setObject(rtc.video.mute_peer, {"uid":4294967295,"mute":false}))";
        QTest::newRow("remote stream type")
            << 10 << "setInt(rtc.video.set_remote_default_video_stream_type, 0)";
        QTest::newRow("web interop")
            << 11
            << R"(setParameters({"rtc.video.web_h264_interop_enable":true,"che.video.web_h264_interop_enable":true}))";
    }

    void parameterTexts()
    {
        QFETCH(int, op);
        QFETCH(QString, expected);
        // The calls are wrapped in lambdas so that building the array runs none of them; only the
        // one picked by op reaches the engine and its log.
        const std::function<int()> ops[] = {
            [&] { return m_rtc->enableVolumeIndication(500, 3); },
            [&] { return m_rtc->enableVolumeIndication(-5, 3); },
            [&] { return m_rtc->disableDualStream(); },
            [&] { return m_rtc->enableLocalVideo(true); },
            [&] { return m_rtc->enableLocalVideo(false); },
            [&] { return m_rtc->muteLocalAudio(true); },
            [&] { return m_rtc->muteLocalAudio(false); },
            [&] { return m_rtc->muteLocalVideo(true); },
            [&] { return m_rtc->muteRemoteAudio(7, true); },
            [&] { return m_rtc->muteRemoteVideo(4294967295u, false); },
            [&] { return m_rtc->setRemoteDefaultStreamType(0); },
            [&] { return m_rtc->enableWebInterop(); },
        };
        QCOMPARE(ops[op](), 0);
        // One interface per operation: looked up, written once, released.
        QCOMPARE(m_engine->callLog(), QStringList({QStringLiteral("queryInterface(3)"),
                                                   QStringLiteral("IRtcEngineParameter::") + expected,
                                                   QStringLiteral("IRtcEngineParameter::release()")}));
    }

    void parameterInterfaceMissingGivesMinusSeven()
    {
        // Makes the look-up itself fail, which is a different path from an operation the engine
        // refuses.
        m_engine->setInterfaceAvailable(ParameterInterfaceId, false);
        QCOMPARE(m_rtc->muteLocalAudio(true), -7);
        QCOMPARE(m_rtc->setRemoteDefaultStreamType(0), -7);
        QCOMPARE(m_rtc->enableVolumeIndication(500, 3), -7);
        // Only lines of the parameter interface are ruled out. The failed look-ups may still stand
        // in the log, so the test filters by prefix instead of expecting an empty log.
        QVERIFY(calls(m_engine, {QStringLiteral("IRtcEngineParameter")}).isEmpty());
    }

    void engineCalls_data()
    {
        // Index into the ops array of engineCalls(), under the same rule as in
        // parameterTexts_data(): both lists keep one numbering.
        QTest::addColumn<int>("op");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("channel profile") << 0 << QStringList{"setChannelProfile(1)"};
        QTest::newRow("client role") << 1 << QStringList{"setClientRole(2)"};
        QTest::newRow("audio profile") << 2 << QStringList{"setAudioProfile(1, 2)"};
        // The call passes 99, yet the encoder settings are the same as those the room test below
        // gets with 0.
        QTest::newRow("video profile ignores its argument")
            << 3 << QStringList{"setVideoEncoderConfiguration(240, 180, 15, -1, 120, -1, 0, 0)"};
        QTest::newRow("local canvas") << 4 << QStringList{R"(setupLocalVideo(42, view, 1, ""))"};
        // A null surface is how a canvas is unbound: the engine still gets a setup call for uid 7,
        // with null in place of the view.
        QTest::newRow("remote canvas unbound") << 5 << QStringList{R"(setupRemoteVideo(7, null, 1, ""))"};
        QTest::newRow("last mile on") << 6 << QStringList{"enableLastmileTest()"};
        QTest::newRow("last mile off") << 7 << QStringList{"disableLastmileTest()"};
        QTest::newRow("speaker test")
            << 8 << QStringList{"IAudioDeviceManager::startPlaybackDeviceTest(UkuleleSong.wav)"};
        QTest::newRow("speaker test off")
            << 9 << QStringList{"IAudioDeviceManager::stopPlaybackDeviceTest()"};
        QTest::newRow("microphone test")
            << 10 << QStringList{"IAudioDeviceManager::startRecordingDeviceTest(50)"};
        // The interval of 50 is handed to the wrapper for stopping too, but it counts only when
        // starting; the stop call carries no argument.
        QTest::newRow("microphone test off")
            << 11 << QStringList{"IAudioDeviceManager::stopRecordingDeviceTest()"};
        QTest::newRow("camera test") << 12 << QStringList{"IVideoDeviceManager::startDeviceTest(view)"};
        QTest::newRow("camera test off") << 13 << QStringList{"IVideoDeviceManager::stopDeviceTest()"};
        QTest::newRow("select camera") << 14 << QStringList{"IVideoDeviceManager::setDevice(cam-0)"};
        QTest::newRow("select speaker") << 15 << QStringList{"IAudioDeviceManager::setPlaybackDevice(spk-0)"};
        QTest::newRow("select microphone")
            << 16 << QStringList{"IAudioDeviceManager::setRecordingDevice(mic-0)"};
        // With an empty id the wrapper answers -1 by itself. No operation may reach the engine,
        // since the device in use would otherwise be changed to nothing.
        QTest::newRow("empty camera id touches nothing") << 17 << QStringList{};
        QTest::newRow("empty speaker id touches nothing") << 18 << QStringList{};
        QTest::newRow("empty microphone id touches nothing") << 19 << QStringList{};
    }

    void engineCalls()
    {
        QFETCH(int, op);
        QFETCH(QStringList, expected);
        ImageVideo surface(0);
        // The lambdas return void because QCOMPARE leaves its enclosing function with a bare
        // return. A failure inside one therefore ends only that lambda; the checks after ops[op]()
        // still run and the test is still marked as failed.
        const std::function<void()> ops[] = {
            [&] { QCOMPARE(m_rtc->setChannelProfile(1), 0); },
            [&] { QCOMPARE(m_rtc->setClientRole(2), 0); },
            [&] { QCOMPARE(m_rtc->setAudioProfile(), 0); },
            [&] { QCOMPARE(m_rtc->setVideoProfile(99), 0); },
            [&] { QCOMPARE(m_rtc->setLocalCanvas(42, &surface), 0); },
            [&] { QCOMPARE(m_rtc->setRemoteCanvas(7, nullptr), 0); },
            [&] { QCOMPARE(m_rtc->startLastmileTest(), 0); },
            [&] { QCOMPARE(m_rtc->stopLastmileTest(), 0); },
            [&] { m_rtc->speakerTest(true); },
            [&] { m_rtc->speakerTest(false); },
            [&] { m_rtc->microphoneTest(true, 50); },
            [&] { m_rtc->microphoneTest(false, 50); },
            [&] { m_rtc->cameraTest(true, &surface); },
            [&] { m_rtc->cameraTest(false, &surface); },
            [&] { QCOMPARE(m_rtc->setVideoDevice("cam-0"), 0); },
            [&] { QCOMPARE(m_rtc->setPlaybackDevice("spk-0"), 0); },
            [&] { QCOMPARE(m_rtc->setRecordingDevice("mic-0"), 0); },
            [&] { QCOMPARE(m_rtc->setVideoDevice(QString()), -1); },
            [&] { QCOMPARE(m_rtc->setPlaybackDevice(QString()), -1); },
            [&] { QCOMPARE(m_rtc->setRecordingDevice(QString()), -1); },
        };
        ops[op]();
        QCOMPARE(operations(m_engine), expected);
        // Every interface looked up was released again.
        const QStringList log = m_engine->callLog();
        // The counts match because the only interfaces looked up in these rows are device
        // managers. An operation that uses the parameter interface would not fit here, as
        // "IRtcEngineParameter::release()" doesn't contain "Manager::release()". Rows without a
        // look-up compare 0 with 0.
        QCOMPARE(log.filter(QStringLiteral("queryInterface")).size(),
                 log.filter(QStringLiteral("Manager::release()")).size());
        // Stands after the log checks so that it doesn't show up in them. It unbinds the local
        // surface, which is destroyed at the end of this function while the wrapper lives on until
        // cleanup().
        m_rtc->setLocalCanvas(42, nullptr);
    }

    void joinChainOfTheSixteenSeatRoom()
    {
        ImageVideo own(1);
        auto *rtc = m_rtc.get();
        // From here to the device selection the calls follow the order a client uses to enter a
        // room. Everything before joinChannel() configures the channel; the local media calls come
        // after it.
        rtc->setLocalCanvas(1001, &own);
        rtc->setVideoProfile(0);
        rtc->setAudioProfile();
        rtc->disableDualStream();
        rtc->setChannelProfile(1);
        rtc->enableWebInterop();
        rtc->setClientRole(1);
        rtc->setRemoteDefaultStreamType(0);
        rtc->enableVolumeIndication(500, 3);
        QCOMPARE(rtc->joinChannel(QStringLiteral("tok"), QStringLiteral("class-9"), 1001), 0);
        rtc->enableLocalVideo(true);
        rtc->muteLocalAudio(true);
        // The list is read through the wrapper as a client would, which puts the enumeration line
        // into the log. value(0) gives an invalid variant on an empty list, so a missing camera
        // ends in an empty id and the result -1, not in an out-of-range access.
        const QVariantList guids = rtc->videoDevices().value(QStringLiteral("guid")).toList();
        QCOMPARE(rtc->setVideoDevice(guids.value(0).toString()), 0);
        // Expects the calls one to one and in order, so an extra, lost or swapped call fails.
        // Look-ups and releases are filtered out, which keeps the list to what the client asked
        // for.
        QCOMPARE(
            operations(m_engine),
            QStringList({
                R"(setupLocalVideo(1001, view, 1, ""))",
                "setVideoEncoderConfiguration(240, 180, 15, -1, 120, -1, 0, 0)",
                "setAudioProfile(1, 2)",
                R"(IRtcEngineParameter::setParameters({"rtc.dual_stream_mode":false,"che.video.enableLowBitRateStream":0}))",
                "setChannelProfile(1)",
                R"(IRtcEngineParameter::setParameters({"rtc.video.web_h264_interop_enable":true,"che.video.web_h264_interop_enable":true}))",
                "setClientRole(1)",
                "IRtcEngineParameter::setInt(rtc.video.set_remote_default_video_stream_type, 0)",
                R"(IRtcEngineParameter::setObject(che.audio.volume_indication, {"interval":500,"smooth":3}))",
                "joinChannel(tok, class-9, null, 1001)",
                R"(IRtcEngineParameter::setParameters({"rtc.video.capture":true,"che.video.local.capture":true,"che.video.local.render":true,"che.video.local.send":true}))",
                R"(IRtcEngineParameter::setParameters({"rtc.audio.mute_me":true,"che.audio.mute_me":true}))",
                "IVideoDeviceManager::enumerateVideoDevices()",
                "IVideoDeviceManager::setDevice(cam-0)",
            }));
        // Asked without waiting for joinedChannelSuccess: once joinChannel() has returned 0, the
        // engine already counts as being in the channel.
        QVERIFY(m_engine->isInChannel());
        QCOMPARE(m_engine->channelId(), QStringLiteral("class-9"));
        rtc->exitChannel();
        // The canvas must be unbound before "own" goes out of scope, because the engine outlives
        // this function.
        rtc->setLocalCanvas(1001, nullptr);
    }

    void joinRefusedEmitsNothing()
    {
        m_engine->setJoinResult(-17);
        // Two kinds of recorder on purpose: the plain spy is read straight after the call, whereas
        // the success signal stems from the callback thread and needs the event loop to arrive.
        QSignalSpy joining(m_rtc.get(), &AgoraRtcEngineInterface::joiningChannel);
        QueuedRecorder joined(m_rtc.get(), &AgoraRtcEngineInterface::joinedChannelSuccess);
        QCOMPARE(m_rtc->joinChannel("t", "room", 5), -17);
        QCOMPARE(joining.count(), 0);
        // Proving that something does not happen takes time: the join delay is 0, so a success
        // reported by mistake would show up within this wait.
        QTest::qWait(100);
        QCOMPARE(joined.count(), 0);
    }

    void exitChannel_data()
    {
        QTest::addColumn<int>("leaveResult");
        QTest::addColumn<int>("previewResult");
        QTest::addColumn<int>("leavingSignals");
        QTest::newRow("both succeed") << 0 << 0 << 1;
        // A failing preview stop is swallowed: the caller gets the 0 of the leave and the signal
        // is still sent.
        QTest::newRow("preview stop fails") << 0 << -3 << 1;
        // The signal depends on the leave alone, so a refusal yields the code -5 and no
        // leavingChannel.
        QTest::newRow("leave refused") << -5 << 0 << 0;
    }

    void exitChannel()
    {
        QFETCH(int, leaveResult);
        QFETCH(int, previewResult);
        QFETCH(int, leavingSignals);
        QCOMPARE(m_rtc->joinChannel("t", "room", 5), 0);
        // The results are set after the join, and the log is emptied after that, so the comparison
        // below sees only what exitChannel() does.
        m_engine->setLeaveResult(leaveResult);
        m_engine->setStopPreviewResult(previewResult);
        m_engine->clearCallLog();
        QSignalSpy leaving(m_rtc.get(), &AgoraRtcEngineInterface::leavingChannel);
        QCOMPARE(m_rtc->exitChannel(), leaveResult);
        QCOMPARE(leaving.count(), leavingSignals);
        // Holds for all three rows: the preview is stopped even when the engine refuses to let the
        // client leave, and the leave comes first.
        QCOMPARE(m_engine->callLog(), QStringList({"leaveChannel()", "stopPreview()"}));
    }

    void deviceLists_data()
    {
        QTest::addColumn<int>("kind"); // 0 cameras, 1 speakers, 2 microphones
        QTest::addColumn<QVector<SimDevice>>("devices");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("guids");
        const SimDevice a{QStringLiteral("Cam A"), QStringLiteral("a")};
        const SimDevice b{QStringLiteral("Cam B"), QStringLiteral("b")};
        // The false marks a device whose details the engine can't deliver, though it still takes a
        // place in the list.
        const SimDevice broken{QStringLiteral("Broken"), QStringLiteral("x"), false};
        // Written with escapes so that the test doesn't depend on the encoding of this source
        // file. The two characters take two and three bytes in UTF-8, so a conversion through a
        // one-byte encoding would garble the name.
        const SimDevice wide{QStringLiteral("Kamera \u00e9\u4e2d"), QStringLiteral("w")};
        QTest::newRow("two cameras in order")
            << 0 << QVector<SimDevice>{a, b} << QStringList{"Cam A", "Cam B"} << QStringList{"a", "b"};
        // The good camera after the broken one must still be listed, and names and guids must skip
        // the same entry so that their indexes stay paired.
        QTest::newRow("unreadable camera skipped")
            << 0 << QVector<SimDevice>{broken, b} << QStringList{"Cam B"} << QStringList{"b"};
        QTest::newRow("no camera") << 0 << QVector<SimDevice>{} << QStringList{} << QStringList{};
        QTest::newRow("UTF-8 names") << 0 << QVector<SimDevice>{wide} << QStringList{wide.name}
                                     << QStringList{"w"};
        // Audio lists differ from the camera list: out of three speakers only the first, which is
        // the one in use, is returned, and the expected lists have one entry each.
        QTest::newRow("three speakers: only the one in use")
            << 1 << QVector<SimDevice>{{"S1", "s1"}, {"S2", "s2"}, {"S3", "s3"}} << QStringList{"S1"}
            << QStringList{"s1"};
        // There is no fallback: M2 is readable, but it isn't the microphone in use, so the result
        // is empty.
        QTest::newRow("microphone in use unreadable")
            << 2 << QVector<SimDevice>{{"M1", "m1", false}, {"M2", "m2"}} << QStringList{} << QStringList{};
        QTest::newRow("no speaker") << 1 << QVector<SimDevice>{} << QStringList{} << QStringList{};
    }

    void deviceLists()
    {
        QFETCH(int, kind);
        QFETCH(QVector<SimDevice>, devices);
        QFETCH(QStringList, names);
        QFETCH(QStringList, guids);
        DeviceList list;
        if (kind == 0) {
            m_engine->setVideoDevices(devices);
            list = m_rtc->videoDevices();
        } else if (kind == 1) {
            m_engine->setPlaybackDevices(devices);
            list = m_rtc->playbackDevices();
        } else {
            m_engine->setRecordingDevices(devices);
            list = m_rtc->recordingDevices();
        }
        // With nothing to report the whole map is empty: callers get no "length" of 0 and no empty
        // lists, so they have to cope with absent keys.
        if (names.isEmpty()) {
            QVERIFY(list.isEmpty());
        } else {
            QCOMPARE(list.value("name").toStringList(), names);
            QCOMPARE(list.value("guid").toStringList(), guids);
            QCOMPARE(list.value("length").toInt(), names.size());
        }
        // Every manager and collection is released after the call.
        const QStringList log = m_engine->callLog();
        QCOMPARE(log.filter("queryInterface").size(), log.filter("Manager::release()").size());
        // Substring matches again: each line that mentions an enumeration needs one collection
        // release, including the rows in which a device could not be read or the list was empty.
        QCOMPARE(log.filter("enumerate").size(), log.filter("IDeviceCollection::release()").size());
    }

    void deviceManagersMissing()
    {
        m_engine->setInterfaceAvailable(VideoDeviceManagerId, false);
        m_engine->setInterfaceAvailable(AudioDeviceManagerId, false);
        QVERIFY(m_rtc->videoDevices().isEmpty());
        QVERIFY(m_rtc->playbackDevices().isEmpty());
        QVERIFY(m_rtc->recordingDevices().isEmpty());
        // Without a manager the volume reads 0 and not an error code, so a caller can't tell a
        // missing manager from a device turned down to zero.
        QCOMPARE(m_rtc->playbackVolume(), 0);
        QCOMPARE(m_rtc->recordingVolume(), 0);
    }

    void volumes()
    {
        // Playback first, recording second. The two values differ so that a mix-up of the devices
        // would be noticed.
        m_engine->setDeviceVolumes(120, 77);
        QCOMPARE(m_rtc->playbackVolume(), 120);
        QCOMPARE(m_rtc->recordingVolume(), 77);
    }

    void clientConfigReadsTheDeviceNames_data()
    {
        QTest::addColumn<bool>("withDevices");
        QTest::addColumn<QString>("camera");
        QTest::addColumn<QString>("mic");
        QTest::addColumn<QString>("speaker");
        QTest::newRow("devices") << true << "Virtual Camera"
                                 << "Microphone"
                                 << "Speaker";
        // ClientConfig gives a single space, not an empty string, when the device list is empty;
        // code that tests these names with isEmpty() would take the space for a name.
        QTest::newRow("none gives one space") << false << " "
                                              << " "
                                              << " ";
    }

    void clientConfigReadsTheDeviceNames()
    {
        QFETCH(bool, withDevices);
        QFETCH(QString, camera);
        QFETCH(QString, mic);
        QFETCH(QString, speaker);
        if (!withDevices) {
            m_engine->setVideoDevices({});
            m_engine->setPlaybackDevices({});
            m_engine->setRecordingDevices({});
        }
        ClientConfig *config = ClientConfig::instance();
        // ClientConfig is shared by the whole process, and m_rtc dies in cleanup(), so the former
        // source has to be kept and put back.
        DeviceInfoSource *before = config->deviceInfoSource();
        config->setDeviceInfoSource(m_rtc.get());
        // Read into locals first and compared only after the source is restored. A failing
        // QCOMPARE returns at once, and would otherwise leave ClientConfig pointing at a destroyed
        // wrapper.
        const QString c = config->cameraInfo(), m = config->micInfo(), s = config->audioInfo();
        config->setDeviceInfoSource(before);
        QCOMPARE(c, camera);
        QCOMPARE(m, mic);
        QCOMPARE(s, speaker);
    }

    void channelEventsArriveInOrderOnTheMainThread()
    {
        ImageVideo own(1), remote(1);
        own.resize(120, 90);
        remote.resize(120, 90);
        // User 7 joins 30 ms into the channel and is dropped 400 ms later, which leaves time for a
        // picture to be decoded and drawn before the leave.
        m_engine->addRemoteUser(7, 30, 400, USER_OFFLINE_DROPPED);
        QStringList seen;
        bool offThread = false;
        auto *rtc = m_rtc.get();
        // Collects every event in one list, so the order across different signals can be checked.
        // The flag is only ever raised, so a single delivery on a wrong thread is enough to fail
        // the test.
        const auto note = [&](const QString &what) {
            offThread |= QThread::currentThread() != qApp->thread();
            seen << what;
        };
        // Passing this as the context makes Qt run the lambdas in the test object's thread, even
        // for signals emitted from the callback thread; that is also why the plain list needs no
        // lock.
        connect(rtc, &AgoraRtcEngineInterface::joiningChannel, this, [&] { note("joining"); });
        connect(rtc, &AgoraRtcEngineInterface::joinedChannelSuccess, this,
                [&](QString ch, uint uid, int) { note(QStringLiteral("joined %1 %2").arg(ch).arg(uid)); });
        connect(rtc, &AgoraRtcEngineInterface::userJoined, this,
                [&](uint uid, int) { note(QStringLiteral("user %1").arg(uid)); });
        connect(rtc, &AgoraRtcEngineInterface::firstRemoteVideoDecoded, this,
                [&](uint uid, int w, int h, int) {
                    note(QStringLiteral("decoded %1 %2x%3").arg(uid).arg(w).arg(h));
                });
        connect(rtc, &AgoraRtcEngineInterface::firstRemoteVideoFrameDrawn, this,
                [&](uint uid, int, int, int) { note(QStringLiteral("drawn %1").arg(uid)); });
        connect(rtc, &AgoraRtcEngineInterface::userOffline, this,
                [&](uint uid, int reason) { note(QStringLiteral("offline %1 %2").arg(uid).arg(reason)); });
        QueuedRecorder local(rtc, &AgoraRtcEngineInterface::firstLocalVideoFrame);
        QueuedRecorder surfaceFirst(&remote, &ImageVideo::sigFirstFrame);

        rtc->setVideoProfile(0);
        rtc->setLocalCanvas(42, &own);
        rtc->setRemoteCanvas(7, &remote);
        QCOMPARE(rtc->joinChannel("tok", "room", 42), 0);
        // Waits for the last event expected and then compares the entire list, which catches
        // events in between that are missing, doubled or out of order. The 1 is the reason code of
        // a dropped user.
        QTRY_VERIFY_WITH_TIMEOUT(seen.contains("offline 7 1"), TestWait);
        QCOMPARE(seen, QStringList({"joining", "joined room 42", "user 7", "decoded 7 240x180", "drawn 7",
                                    "offline 7 1"}));
        QVERIFY(!offThread);
        QTRY_COMPARE_WITH_TIMEOUT(local.count(), 1, TestWait);
        // The first argument is the width of the encoded picture, 240, not the 120 of the surface.
        // The "decoded 7 240x180" entry shows the same for the remote user.
        QCOMPARE(local.at(0).at(0).toInt(), 240);
        QCOMPARE(surfaceFirst.count(), 1);
        // Both surfaces are local objects, so the engine has to let go of them before the function
        // ends.
        rtc->setRemoteCanvas(7, nullptr);
        rtc->setLocalCanvas(42, nullptr);
        rtc->exitChannel();
    }

    // A scripted leave with a return: the user is back once and stays, in every class; in the
    // channel with times of its own, at those times.
    void aUserComesBackOnce_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("leaveAfter");
        // "room" has no entry under leaveIn, so the user's general time of 100 ms applies;
        // "lesson" has one, whose first number, 400, takes its place.
        QTest::newRow("any channel") << "room" << 100;
        QTest::newRow("a channel of its own") << "lesson" << 400;
    }

    void aUserComesBackOnce()
    {
        QFETCH(QString, channel);
        QFETCH(int, leaveAfter);
        m_engine->loadScript(
            QJsonDocument::fromJson(R"({"remoteUsers":[{"uid":8,"joinAfterMs":0,"leaveAfterMs":100,
                                 "rejoinAfterMs":150,"leaveIn":{"lesson":[400,300]}}]})")
                .object());
        // The second round joins the same channel on the same engine: the leave and return must be
        // played again for each class, not used up by the first one.
        for (int round = 0; round < 2; ++round) {
            QueuedRecorder joined(m_rtc.get(), &AgoraRtcEngineInterface::userJoined);
            QueuedRecorder left(m_rtc.get(), &AgoraRtcEngineInterface::userOffline);
            QElapsedTimer clock;
            // Started before the join, so the measured time can only be longer than the real stay.
            // Together with the lower bound below, this keeps a slow machine from failing the
            // test, while a leave after 100 ms in "lesson" would fail it.
            clock.start();
            QCOMPARE(m_rtc->joinChannel("t", channel, 1), 0);
            QTRY_COMPARE_WITH_TIMEOUT(left.count(), 1, TestWait);
            QVERIFY(clock.elapsed() >= leaveAfter);
            // Two joins are the arrival and the one return.
            QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 2, TestWait);
            // Long enough for a second leave to show: in "lesson" a repeated leave would be due
            // 400 ms after the return, and this waits twice that.
            QTest::qWait(800);
            QCOMPARE(left.count(), 1);
            QCOMPARE(joined.count(), 2);
            m_rtc->exitChannel();
        }
        m_engine->removeRemoteUser(8);
    }

    // A user removed and added again is a new stay: its picture is reported as a first picture
    // again, and the leave the engine had scheduled for the first addition never reaches the
    // second.
    void aUserAddedAgainIsANewStay()
    {
        // Both users report through the same signal, so the leaves are sorted out by uid; the
        // reasons are kept in order, which makes a second leave of one user visible as a second
        // entry.
        const auto offlineOf = [](const QueuedRecorder &left, uint uid) {
            QList<int> reasons;
            for (const QList<QVariant> &call : left.calls) {
                if (call.at(0).toUInt() == uid)
                    reasons << call.at(1).toInt();
            }
            return reasons;
        };
        ImageVideo remote(1);
        remote.resize(120, 90);
        // The first addition of 7 leaves, dropped, 4 s after it joins; 6 joins with it and leaves
        // 2 s after that, so once 6 has left, 7's old leave has had its turn.
        m_engine->addRemoteUser(7, 0, 4000, USER_OFFLINE_DROPPED);
        m_engine->addRemoteUser(6, 0, 6000, USER_OFFLINE_QUIT);
        QueuedRecorder left(m_rtc.get(), &AgoraRtcEngineInterface::userOffline);
        QueuedRecorder decoded(m_rtc.get(), &AgoraRtcEngineInterface::firstRemoteVideoDecoded);
        m_rtc->setRemoteCanvas(7, &remote);
        QCOMPARE(m_rtc->joinChannel("t", "room", 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 1, TestWait);
        // Makes sure that the old leave is still pending when the user is removed; if it had
        // already happened, the rest of the test would prove nothing.
        QVERIFY(left.calls.isEmpty());

        // The removal is reported as a quit, whereas the scheduled leave would say dropped, so the
        // two can be told apart in the final comparison.
        m_engine->removeRemoteUser(7);
        m_engine->addRemoteUser(7);
        QTRY_COMPARE_WITH_TIMEOUT(decoded.count(), 2, TestWait);
        QCOMPARE(decoded.at(1).at(0).toUInt(), 7u);
        // User 6 serves as the clock here. Its leave is due 6 s after the join, so TestWait has to
        // be long enough to cover what remains of that time.
        QTRY_COMPARE_WITH_TIMEOUT(offlineOf(left, 6), QList<int>{USER_OFFLINE_QUIT}, TestWait);
        // 7 went once, by its removal, and is still in the channel.
        QCOMPARE(offlineOf(left, 7), QList<int>{USER_OFFLINE_QUIT});
        m_rtc->setRemoteCanvas(7, nullptr);
        m_rtc->exitChannel();
    }

    void uidSignalsAreQueued()
    {
        m_engine->addRemoteUser(9);
        QueuedRecorder joined(m_rtc.get(), &AgoraRtcEngineInterface::userJoined);
        QCOMPARE(m_rtc->joinChannel("t", "room", 1), 0);
        // The user has to be in the channel before its mute state is changed, so that the two
        // signals below can be traced to those changes.
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, TestWait);
        QueuedRecorder video(m_rtc.get(), &AgoraRtcEngineInterface::userMuteVideo);
        QueuedRecorder audio(m_rtc.get(), &AgoraRtcEngineInterface::userMuteAudio);
        m_engine->setRemoteVideoMuted(9, true);
        m_engine->setRemoteAudioMuted(9, true);
        QTRY_COMPARE_WITH_TIMEOUT(video.count(), 1, TestWait);
        QTRY_COMPARE_WITH_TIMEOUT(audio.count(), 1, TestWait);
        // Reads the argument back as uid_t itself, which works only if the type survived the
        // queued delivery.
        QCOMPARE(video.at(0).at(0).value<uid_t>(), uid_t(9));
        QCOMPARE(video.at(0).at(1).toBool(), true);
        QCOMPARE(audio.at(0).at(0).value<uid_t>(), uid_t(9));
    }

    void volumeReports()
    {
        QueuedRecorder volume(m_rtc.get(), &AgoraRtcEngineInterface::audioVolume);
        // No array and a count of 0: the wrapper may not touch the pointer, and must not emit a
        // signal.
        m_engine->postEvent([](IRtcEngineEventHandler *h) { h->onAudioVolumeIndication(nullptr, 0, 80); });
        m_engine->postEvent([](IRtcEngineEventHandler *h) {
            // Here the array exists but the count says it is empty, so entry 5 must not be
            // reported; the count decides, not the pointer.
            AudioVolumeInfo none[1] = {{5, 10}};
            h->onAudioVolumeIndication(none, 0, 90);
        });
        m_engine->postEvent([](IRtcEngineEventHandler *h) {
            // The signal is expected to name the first entry, 11, with the level 200 and not with
            // that entry's own 10. 200 is both the total passed along and the level of entry 12.
            const AudioVolumeInfo two[2] = {{11, 10}, {12, 200}};
            h->onAudioVolumeIndication(two, 2, 200);
        });
        // Callbacks are delivered in order, so once the third arrived the first two were dropped.
        QTRY_COMPARE_WITH_TIMEOUT(volume.count(), 1, TestWait);
        QTest::qWait(50);
        QCOMPARE(volume.count(), 1);
        QCOMPARE(volume.at(0).at(0).toUInt(), 11u);
        QCOMPARE(volume.at(0).at(1).toInt(), 200);
    }

    void volumeIndicationFollowsThePattern()
    {
        m_engine->addRemoteUser(7);
        QueuedRecorder joined(m_rtc.get(), &AgoraRtcEngineInterface::userJoined);
        QueuedRecorder volume(m_rtc.get(), &AgoraRtcEngineInterface::audioVolume);
        // Switched on before the join, so the reports have to start once the channel is entered.
        QCOMPARE(m_rtc->enableVolumeIndication(50, 3), 0);
        QCOMPARE(m_rtc->joinChannel("t", "room", 1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, TestWait);
        QTRY_VERIFY_WITH_TIMEOUT(volume.count() >= 3, TestWait);
        // Each report names the loudest speaker (0 the local one, the local one on a tie) with the
        // level of the loudest; the remote speaker is named whenever louder.
        QTRY_VERIFY_WITH_TIMEOUT(volume.count() >= 12, TestWait);
        // Without this flag the test would also pass if every report named the local speaker, for
        // instance because the remote one was left out.
        bool remoteNamed = false;
        for (const QList<QVariant> &args : qAsConst(volume.calls)) {
            const uint uid = args.at(0).toUInt();
            const int level = args.at(1).toInt();
            bool matches = false;
            // The reports don't say at which tick they were taken, so the first 1000 ticks are
            // searched for one that explains both values together. With local 40 and remote 60
            // only uid 7 at 60 fits; with 60 each it is uid 0 at 60.
            for (int tick = 0; tick < 1000 && !matches; ++tick) {
                const int local = SimRtcEngine::volumeAt(0, tick);
                const int remote = SimRtcEngine::volumeAt(7, tick);
                matches = level == qMax(local, remote) && uid == (remote > local ? 7u : 0u);
            }
            QVERIFY2(matches, qPrintable(QStringLiteral("%1 at %2").arg(uid).arg(level)));
            remoteNamed |= uid == 7u;
        }
        QVERIFY(remoteNamed);
    }

    // Held, the channel's periodic reports stop: none comes once the hold has returned and the
    // reports sent before it are handled; released, they come again.
    void heldReportsStopAndResume()
    {
        m_engine->setQualityInterval(20);
        QueuedRecorder volume(m_rtc.get(), &AgoraRtcEngineInterface::audioVolume);
        QueuedRecorder network(m_rtc.get(), &AgoraRtcEngineInterface::networkQuality);
        QCOMPARE(m_rtc->enableVolumeIndication(20, 3), 0);
        QCOMPARE(m_rtc->joinChannel("t", "room", 1), 0);
        // Both kinds of report have to be flowing first; otherwise their silence under the hold
        // would mean nothing.
        QTRY_VERIFY_WITH_TIMEOUT(volume.count() >= 2 && network.count() >= 2, TestWait);

        m_engine->setReportsHeld(true);
        // Handles what was queued before the hold took effect. The counts are read after it, or
        // those stragglers would look like reports sent in spite of the hold.
        QCoreApplication::processEvents();
        const int volumes = volume.count();
        const int qualities = network.count();
        QTest::qWait(200); // ten intervals
        QCOMPARE(volume.count(), volumes);
        QCOMPARE(network.count(), qualities);

        m_engine->setReportsHeld(false);
        QTRY_VERIFY_WITH_TIMEOUT(volume.count() > volumes && network.count() > qualities, TestWait);
    }

    void joinSuccessWithNullChannel()
    {
        QueuedRecorder joined(m_rtc.get(), &AgoraRtcEngineInterface::joinedChannelSuccess);
        // Raises the callback directly, without a join, as this is the only way here to get a null
        // name. It must become an empty string, and the uid beside it must still arrive.
        m_engine->postEvent([](IRtcEngineEventHandler *h) { h->onJoinChannelSuccess(nullptr, 3, 10); });
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, TestWait);
        QCOMPARE(joined.at(0).at(0).toString(), QString());
        QCOMPARE(joined.at(0).at(1).toUInt(), 3u);
    }

    void warningsAndErrorsOnlyLog()
    {
        // A handler of the test's own, called directly: the messages are logged on this thread
        // during the two calls, so nothing has to be awaited.
        AgoraRtcEngineInterfaceEvent handler(m_rtc.get());
        QSignalSpy anySignal(m_rtc.get(), &AgoraRtcEngineInterface::lastmileQuality);
        QTest::ignoreMessage(QtDebugMsg, "onWarning: 104 lookup");
        QTest::ignoreMessage(QtDebugMsg, "onError: 17 refused");
        handler.onWarning(104, "lookup");
        handler.onError(17, "refused");
        QCOMPARE(anySignal.count(), 0);
    }

    void qualitySequences()
    {
        m_engine->setQualityInterval(30);
        // Once a sequence is used up, its last value repeats: {3, 1} is reported as 3, 1, 1, and
        // the pairs below as (2, 4), (1, 1), (1, 1).
        m_engine->setLastmileQualitySequence({3, 1});
        m_engine->setNetworkQualitySequence({{2, 4}, {1, 1}});
        QueuedRecorder lastmile(m_rtc.get(), &AgoraRtcEngineInterface::lastmileQuality);
        QueuedRecorder network(m_rtc.get(), &AgoraRtcEngineInterface::networkQuality);
        QCOMPARE(m_rtc->startLastmileTest(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(lastmile.count() >= 3, TestWait);
        // The last-mile test is ended before the join, so the two kinds of report don't overlap.
        QCOMPARE(m_rtc->stopLastmileTest(), 0);
        QCOMPARE(lastmile.at(0).at(0).toInt(), 3);
        QCOMPARE(lastmile.at(1).at(0).toInt(), 1);
        QCOMPARE(lastmile.at(2).at(0).toInt(), 1);

        QCOMPARE(m_rtc->joinChannel("t", "room", 1), 0);
        QTRY_VERIFY_WITH_TIMEOUT(network.count() >= 3, TestWait);
        // The uid 0 stands for the local user. The first pair comes first although a last-mile
        // test ran before, so the two sequences advance independently.
        QCOMPARE(network.at(0), QList<QVariant>({0u, 2, 4}));
        QCOMPARE(network.at(1), QList<QVariant>({0u, 1, 1}));
        QCOMPARE(network.at(2), QList<QVariant>({0u, 1, 1}));
    }

    void scriptFromJson()
    {
        // Announced before loading because the entry with uid -4 is turned down while the script
        // is read.
        QTest::ignoreMessage(QtWarningMsg, "rtc script: remote user without a valid uid skipped");
        m_engine->loadScript(QJsonDocument::fromJson(R"({
            "joinResult": -2,
            "videoDevices": [{"name": "Cam J", "id": "j"}],
            "remoteUsers": [{"uid": 55, "joinAfterMs": 0, "width": 320, "height": 240}, {"uid": -4}]
        })")
                                 .object());
        QCOMPARE(m_rtc->videoDevices().value("name").toStringList(), QStringList{"Cam J"});
        QCOMPARE(m_rtc->joinChannel("t", "room", 1), -2);
        // A setter called after loading overrides the script's value, so the refused join can be
        // repeated with success on the same engine.
        m_engine->setJoinResult(0);
        QueuedRecorder joined(m_rtc.get(), &AgoraRtcEngineInterface::userJoined);
        QCOMPARE(m_rtc->joinChannel("t", "room", 1), 0);
        // One join in total: user 55 from the script. The invalid entry was skipped without taking
        // the valid one with it.
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, TestWait);
        QCOMPARE(joined.at(0).at(0).toUInt(), 55u);
    }

    // The demo's script lies in the working folder; a test may name its own file instead.
    void scriptFile_data()
    {
        QTest::addColumn<QByteArray>("inWorkingFolder");
        QTest::addColumn<QByteArray>("named");
        // Each file carries its own result, so the value returned by the join tells which file was
        // read; 0 means that none was.
        QTest::addColumn<int>("joinResult");
        QTest::newRow("none") << QByteArray() << QByteArray() << 0;
        QTest::newRow("working folder's") << QByteArray(R"({"joinResult": -3})") << QByteArray() << -3;
        QTest::newRow("named one wins")
            << QByteArray(R"({"joinResult": -3})") << QByteArray(R"({"joinResult": -4})") << -4;
        QTest::newRow("broken one is skipped") << QByteArray("{") << QByteArray() << 0;
    }

    void scriptFile()
    {
        QFETCH(QByteArray, inWorkingFolder);
        QFETCH(QByteArray, named);
        QFETCH(int, joinResult);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Gives back a bool instead of using QVERIFY inside, since that macro can't be used in a
        // function that returns a value. The file is closed, and its buffer written out, when the
        // lambda returns.
        auto write = [&dir](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        if (!inWorkingFolder.isEmpty())
            QVERIFY(write(QStringLiteral("rtc-script.json"), inWorkingFolder));
        if (!named.isEmpty())
            QVERIFY(write(QStringLiteral("named.json"), named));
        // The working folder belongs to the whole process. It is restored before dir is destroyed,
        // because the temporary folder is deleted then.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        agora::rtc::setEngineScriptFile(named.isEmpty() ? QString()
                                                        : dir.filePath(QStringLiteral("named.json")));
        // Only the unfinished JSON text gives a warning. Announcing it for the other rows would
        // fail them, as the message would not come.
        if (inWorkingFolder == "{")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^rtc script not loaded")));
        // The script is looked up while the engine is created, so folder and file name have to be
        // set before this line and can be reset right after it.
        SimRtcEngine *engine = SimRtcEngine::fromEngine(agora::rtc::createAgoraRtcEngine());
        QVERIFY(engine);
        agora::rtc::setEngineScriptFile(QString());
        QVERIFY(QDir::setCurrent(previous));
        engine->setJoinDelay(0);
        // Takes the place of the wrapper made by init(). From here on m_engine doesn't belong to
        // m_rtc any more, so the rest of the test uses the local engine pointer.
        m_rtc = std::make_unique<AgoraRtcEngineInterface>(engine);
        m_rtc->initialize();
        QCOMPARE(m_rtc->joinChannel("t", "room", 1), joinResult);
    }

    // The engine's own callbacks change the video state (a user joins or leaves, the join
    // completes) on its callback thread, which hands the new state to the video thread. A
    // release that stops the video thread while such a callback still runs must not leave it
    // handing state to a video thread that is gone.
    void releaseWhileACallbackChangesTheVideo()
    {
        SimRtcEngine *engine = m_engine;
        // Fetched before the release, as the callback below needs it to see whether the thread has
        // ended.
        QThread *video = engine->videoThread();
        engine->addRemoteUser(7);
        QCOMPARE(m_rtc->joinChannel("t", "room", 5), 0);
        // Both flags are written on the callback thread and read on the main thread, hence atomic.
        std::atomic<bool> running{false};
        std::atomic<bool> videoGoneFirst{false};
        // Engine and video are captured by value, the flags by reference. The callback must thus
        // be over before this function returns, which relies on the release waiting for it.
        engine->postEvent([&, engine, video](IRtcEngineEventHandler *) {
            running = true;
            QElapsedTimer clock;
            clock.start();
            bool muted = false;
            // Keeps changing the video state for up to 300 ms so that the release falls into the
            // middle of it, and stops early if the video thread ends first, which is the outcome
            // the test rules out.
            while (!video->isFinished() && clock.elapsed() < 300)
                engine->setRemoteVideoMuted(7, muted = !muted);
            videoGoneFirst = video->isFinished();
            // One more change after the loop, at the moment when a video thread stopped too early
            // would already be gone.
            engine->setRemoteVideoMuted(7, !muted);
        });
        // The release may start only when the callback is really running; otherwise it could be
        // dropped from the queue and the test would pass without testing anything.
        QTRY_VERIFY_WITH_TIMEOUT(running, TestWait);
        m_rtc.reset();
        QVERIFY(!videoGoneFirst);
    }

    void releaseRacesNoCallback_data()
    {
        QTest::addColumn<int>("leaveResult");
        QTest::addColumn<int>("joinDelay");
        // Here the wrapper is destroyed while the engine still counts as in the channel, as the
        // leave was turned down.
        QTest::newRow("leave refused") << -5 << 0;
        QTest::newRow("left") << 0 << 0;
        // With a join delay of 1, the rounds that don't wait can leave and release before the join
        // has completed.
        QTest::newRow("join still under way") << 0 << 1;
    }

    // Users join and leave on the callback thread while the client exits and releases the
    // engine at varying moments; frames flow to a live surface meanwhile.
    void releaseRacesNoCallback()
    {
        QFETCH(int, leaveResult);
        QFETCH(int, joinDelay);
        // Declared outside the loop, so it outlives each round's wrapper; that is why the canvas
        // is not unbound before the release.
        ImageVideo remote(1);
        remote.resize(64, 48);
        for (int round = 0; round < 40; ++round) {
            freshWrapper();
            m_engine->setJoinDelay(joinDelay);
            for (uid_t uid = 1; uid <= 4; ++uid) {
                // The leave time cycles through 0, 1 and 2 and shifts with the round: in round 0
                // users 1 to 4 get 1, 2, 0, 1, in round 1 they get 2, 0, 1, 2. This varies what
                // the callback thread is doing when the release comes.
                m_engine->addRemoteUser(uid, 0, int(uid + round) % 3);
                m_engine->setRemoteVideoFormat(uid, 64, 48, 120);
            }
            m_rtc->setRemoteCanvas(1, &remote);
            QCOMPARE(m_rtc->joinChannel("t", "room", 5), 0);
            m_engine->setLeaveResult(leaveResult);
            // Waits 0 to 3 ms depending on the round, so the exit meets the joins and leaves at
            // different stages; round 4 doesn't wait, round 5 waits 1 ms.
            if (round % 4)
                QTest::qWait(round % 4);
            QCOMPARE(m_rtc->exitChannel(), leaveResult);
            // Nothing is compared afterwards: the round passes if the release returns without a
            // crash or a hang.
            m_rtc.reset();
        }
    }
};

// Creates the application object that the queued signals and QTest::qWait() depend on. The moc
// output is included after it because a class with Q_OBJECT defined in a .cpp file has no header
// from which moc's code could be built separately.
QTEST_MAIN(TestRtcWrapper)
#include "tst_rtcwrapper.moc"
