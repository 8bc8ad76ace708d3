// The face check: what each sequence of camera pictures sends to the message server, what a
// broken model, picture or output does (nothing, and no crash), and which frames are judged.

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "media/AgoraRtcEngineInterface.h"
#include "media/FaceDetection.h"
#include "media/ImageVideo.h"
#include "platform/rtc/SimRtcEngine.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/MessageServer.h"

#include "TestNets.h"
#include "TileFrames.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <memory>

using TileFrames::frameOf;
using TileFrames::halves;

namespace {

const QString Sentinel = QStringLiteral("{\"domain\":\"sentinel\"}");

// Pictures by name: "red" a face of one expression, "halves" a face whose expression and mirror
// differ, "black" no face.
QImage picture(const QString &name)
{
    if (name == QLatin1String("red"))
        return halves(Qt::red, Qt::red);
    if (name == QLatin1String("halves"))
        return halves(Qt::red, Qt::black);
    return halves(Qt::black, Qt::black);
}

// One tick of the surface's face timer; true when a check ran, whose verdict is then applied.
// A check that is not expected is waited for briefly only.
bool tick(ImageVideo &surface, bool expected = true)
{
    QSignalSpy checked(FaceDetection::instance(), &FaceDetection::sigChecked);
    surface.on_timer();
    checked.wait(expected ? TestWait : 300);
    return !checked.isEmpty();
}

QList<int> numbers(const QString &text)
{
    QList<int> list;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list << part.toInt();
    return list;
}

} // namespace

class TestFaceCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sequences_data();
    void sequences();
    void faults_data();
    void faults();
    void onlyNewFramesAreJudged();
    void verdictsApplyInOrder();
    void surfaceGoneBeforeItsVerdict();
    void hiddenTileIsCheckedAndAStoppedCameraIsNot();
    void changedWeightsAreLoadedAgain();

private:
    // The room messages that reached the server since the last call, in order.
    QList<QJsonObject> sentMessages();

    LocalService m_service;
    QString m_startDir;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFaceCheck::initTestCase()
{
    m_startDir = QDir::currentPath();
    QVERIFY(m_service.startMessageServer(0));
    // The account and the RTC id differ: the room messages name the student by the RTC id.
    HttpInterFace::instance()->user_id = 123;
    HttpInterFace::instance()->swid = 456;
    SocketHandler *socket = SocketHandler::instance();
    QSignalSpy loggedIn(socket, &SocketHandler::sigLoginSuccess);
    socket->setIdentity(QStringLiteral("room-1"), QStringLiteral("123"));
    socket->connectToServer(QStringLiteral("127.0.0.1"), QString::number(m_service.messagePort()));
    QVERIFY(loggedIn.wait(TestWait));
}

void TestFaceCheck::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QVERIFY(TestNets::writeAll(QDir(m_dir->path())));
    sentMessages();
}

void TestFaceCheck::cleanup()
{
    QDir::setCurrent(m_startDir);
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

QList<QJsonObject> TestFaceCheck::sentMessages()
{
    // Frames arrive in order: once the sentinel is in, everything sent before it is too.
    SocketHandler::instance()->sendRoomMessage(QString(), Sentinel, QString());
    MessageServer *server = m_service.messageServer();
    const auto sentinelIn = [server] {
        const auto frames = server->receivedOfType(SocketMsgType::SendRoomMessage);
        return !frames.isEmpty() && frames.last().entryText(0) == Sentinel;
    };
    if (!QTest::qWaitFor(sentinelIn, TestWait))
        return {QJsonObject{{"error", "the sentinel did not arrive"}}};
    QList<QJsonObject> messages;
    for (const SocketFrame &frame : server->receivedOfType(SocketMsgType::SendRoomMessage)) {
        if (frame.entryText(0) != Sentinel)
            messages << QJsonDocument::fromJson(frame.entryText(0).toUtf8()).object();
    }
    server->clearReceived();
    return messages;
}

void TestFaceCheck::sequences_data()
{
    QTest::addColumn<QString>("pictures");
    QTest::addColumn<QString>("missCounts");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("no face three times") << "black,black,black"
                                         << "1,2,3" << QStringList{"leavevideo", "leavevideo"};
    QTest::newRow("a face resets the count") << "black,halves,black,black"
                                             << "1,0,1,2" << QStringList{"leavevideo"};
    QTest::newRow("expressions differ") << "halves"
                                        << "0" << QStringList{};
    QTest::newRow("expressions agree") << "red"
                                       << "0" << QStringList{"emotion"};
    QTest::newRow("a face after two misses") << "black,black,red,black"
                                             << "1,2,0,1" << QStringList{"leavevideo", "emotion"};
}

void TestFaceCheck::sequences()
{
    QFETCH(QString, pictures);
    QFETCH(QString, missCounts);
    QFETCH(QStringList, sent);

    ImageVideo surface(1);
    const QStringList names = pictures.split(QLatin1Char(','));
    const QList<int> expectedCounts = numbers(missCounts);
    for (int i = 0; i < names.size(); ++i) {
        const QImage shown = picture(names[i]);
        surface.storeFrame(frameOf(shown), 0, false);
        QVERIFY(tick(surface));
        QCOMPARE(surface.missCount(), expectedCounts[i]);
        // Every check replaces "test.png" with the picture it judged.
        const QImage written(QStringLiteral("test.png"));
        QCOMPARE(written.size(), shown.size());
        QVERIFY(qAbs(qRed(written.pixel(10, 10)) - qRed(shown.pixel(10, 10))) < 8);
    }

    const QList<QJsonObject> messages = sentMessages();
    QStringList domains;
    for (const QJsonObject &message : messages) {
        domains << message.value("domain").toString();
        QVERIFY(!message.contains("command"));
        QVERIFY(!message.contains("domain_id"));
        const QJsonObject content = message.value("content").toObject();
        // The student's RTC id as text; the expression index the number 1 whatever the class.
        QCOMPARE(content.value("uid"), QJsonValue(QStringLiteral("456")));
        if (message.value("domain") == QLatin1String("emotion"))
            QCOMPARE(content.value("emotionIndex"), QJsonValue(1));
        else
            QCOMPARE(content.keys(), QStringList{"uid"});
    }
    QCOMPARE(domains, sent);
}

void TestFaceCheck::faults_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("missAfter");

    const QString detector = FaceDetection::DetectorDescription;
    const QString detectorWeights = FaceDetection::DetectorWeights;
    const QString classifier = FaceDetection::ClassifierDescription;
    const QString classifierWeights = FaceDetection::ClassifierWeights;
    const QByteArray garbage = "layer { this is not a network";

    // Every check starts with one miss counted: an unknown check keeps it, a face clears it.
    QTest::newRow("detector missing") << detector << QByteArray() << true << "red" << 1;
    QTest::newRow("detector weights missing") << detectorWeights << QByteArray() << true << "black" << 1;
    QTest::newRow("detector unparsable") << detector << garbage << false << "black" << 1;
    QTest::newRow("detector weights unparsable")
        << detectorWeights << QByteArray("\x0a\xff\xff garbage") << false << "red" << 1;
    QTest::newRow("detector weights needed")
        << detector << TestNets::weightedDetectorDescription() << false << "black" << 1;
    QTest::newRow("detector output missing")
        << detector << TestNets::detectorDescription("detections") << false << "black" << 1;
    QTest::newRow("detector output of one column")
        << detector << TestNets::detectorDescription("detection_out", "dim: 1 dim: 1 dim: 3 dim: 1") << false
        << "black" << 1;
    QTest::newRow("detector output not 4-D")
        << detector << TestNets::detectorDescription("detection_out", "dim: 1 dim: 3") << false << "black"
        << 1;
    QTest::newRow("picture cannot be written") << "test.png" << QByteArray() << false << "black" << 1;
    QTest::newRow("empty picture") << QString() << QByteArray() << false << "" << 1;
    QTest::newRow("classifier missing") << classifier << QByteArray() << true << "red" << 0;
    QTest::newRow("classifier weights missing") << classifierWeights << QByteArray() << true << "red" << 0;
    QTest::newRow("classifier unparsable") << classifier << garbage << false << "red" << 0;
    QTest::newRow("classifier output missing")
        << classifier << TestNets::classifierDescription("probabilities") << false << "red" << 0;
}

void TestFaceCheck::faults()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(bool, remove);
    QFETCH(QString, shown);
    QFETCH(int, missAfter);

    if (file == QLatin1String("test.png")) {
        // Even root cannot write a picture over a folder.
        QVERIFY(QDir().mkdir(file));
    } else if (remove) {
        QVERIFY(QFile::remove(file));
    } else if (!file.isEmpty()) {
        QVERIFY(TestNets::writeFile(file, contents));
    }

    int missCount = 1;
    const QImage judged = shown.isEmpty() ? QImage() : picture(shown);
    FaceDetection::instance()->runCheck(judged, &missCount);
    QCOMPARE(missCount, missAfter);
    // Twice: a second check on the same broken files also sends nothing.
    FaceDetection::instance()->runCheck(judged, &missCount);
    QCOMPARE(missCount, missAfter);
    QCOMPARE(sentMessages(), QList<QJsonObject>());
}

void TestFaceCheck::onlyNewFramesAreJudged()
{
    ImageVideo surface(1);
    QVERIFY(!tick(surface, false)); // no frame yet
    QCOMPARE(surface.missCount(), 0);
    surface.storeFrame(frameOf(picture("black")), 0, false);
    QVERIFY(tick(surface));
    QCOMPARE(surface.missCount(), 1);
    // The same frame is not judged twice: a frozen camera does not count as a missing face.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!tick(surface, false));
    QCOMPARE(surface.missCount(), 1);
    QCOMPARE(sentMessages(), QList<QJsonObject>());
    // Several frames between two checks: the newest is judged.
    surface.storeFrame(frameOf(picture("black")), 0, false);
    surface.storeFrame(frameOf(picture("halves")), 0, false);
    QVERIFY(tick(surface));
    QCOMPARE(surface.missCount(), 0);
}

void TestFaceCheck::verdictsApplyInOrder()
{
    // Checks asked for faster than the networks answer: the verdicts still count in order.
    ImageVideo surface(1);
    QSignalSpy checked(FaceDetection::instance(), &FaceDetection::sigChecked);
    for (const char *name : {"black", "black", "black", "halves", "black"}) {
        surface.storeFrame(frameOf(picture(name)), 0, false);
        surface.on_timer();
    }
    QTRY_COMPARE_WITH_TIMEOUT(checked.count(), 5, 20000);
    QCOMPARE(surface.missCount(), 1);
    QList<int> faces;
    for (const QList<QVariant> &call : checked)
        faces << call.at(0).toInt();
    QCOMPARE(faces, (QList<int>{0, 0, 0, 1, 0}));
    QStringList domains;
    for (const QJsonObject &message : sentMessages())
        domains << message.value("domain").toString();
    QCOMPARE(domains, (QStringList{"leavevideo", "leavevideo"}));
}

void TestFaceCheck::surfaceGoneBeforeItsVerdict()
{
    QSignalSpy checked(FaceDetection::instance(), &FaceDetection::sigChecked);
    auto *surface = new ImageVideo(1);
    surface->setMissCount(1);
    surface->storeFrame(frameOf(picture("black")), 0, false);
    surface->on_timer();
    delete surface;
    QVERIFY(checked.wait(TestWait));
    QCOMPARE(sentMessages(), QList<QJsonObject>());
}

void TestFaceCheck::hiddenTileIsCheckedAndAStoppedCameraIsNot()
{
    auto *engine = new agora::rtc::SimRtcEngine;
    engine->setJoinDelay(0);
    AgoraRtcEngineInterface rtc(engine);
    rtc.initialize();
    ImageVideo own(1);
    own.resize(160, 120);
    QVERIFY(own.isHidden());
    QSignalSpy frames(&own, &ImageVideo::sigFrame);
    rtc.setVideoProfile(0);
    // The camera of RTC id 128 shows its bands with the least red (its V plane is 64 throughout):
    // well below the test detector's mean red of 98, so no face.
    rtc.setLocalCanvas(128, &own);
    QCOMPARE(rtc.joinChannel(QStringLiteral("t"), QStringLiteral("c"), 128), 0);
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, TestWait);
    sentMessages();

    // Judged although never painted: the second check without a face tells the teacher.
    own.setMissCount(1);
    QVERIFY(tick(own));
    QCOMPARE(own.missCount(), 2);
    const QList<QJsonObject> told = sentMessages();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().value("domain").toString(), QStringLiteral("leavevideo"));
    QCOMPARE(told.first().value("content").toObject().value("uid"), QJsonValue(QStringLiteral("456")));

    rtc.enableLocalVideo(false);
    engine->drain();
    tick(own); // frames that came before the camera stopped
    own.setMissCount(1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!tick(own, false));
    QCOMPARE(own.missCount(), 1);
    rtc.exitChannel();
    sentMessages();
}

void TestFaceCheck::changedWeightsAreLoadedAgain()
{
    const auto weights = [](bool swapRedAndBlue) {
        QVector<float> mix{1, 0, 0, 0, 1, 0, 0, 0, 1};
        if (swapRedAndBlue)
            mix = {0, 0, 1, 0, 1, 0, 1, 0, 0};
        return TestNets::caffeModel({{"mix", "Convolution", {{{3, 3, 1, 1}, mix}}}});
    };
    QVERIFY(TestNets::writeFile(FaceDetection::DetectorDescription, TestNets::weightedDetectorDescription()));
    QVERIFY(TestNets::writeFile(FaceDetection::DetectorWeights, weights(false)));
    QCOMPARE(FaceDetection::instance()->detectFace(picture("red")), 1);
    QCOMPARE(FaceDetection::instance()->detectFace(picture("black")), 0);

    // Same size, new contents: the red channel now reads the blue one.
    QVERIFY(TestNets::writeFile(FaceDetection::DetectorWeights, weights(true)));
    QFile file(FaceDetection::DetectorWeights);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(FaceDetection::instance()->detectFace(picture("red")), 0);
    QCOMPARE(FaceDetection::instance()->detectFace(halves(Qt::blue, Qt::blue)), 1);
}

QTEST_MAIN(TestFaceCheck)
#include "tst_facecheck.moc"
