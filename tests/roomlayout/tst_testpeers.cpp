#include "media/AgoraRtcEngineInterface.h"
#include "media/ImageVideo.h"
#include "platform/rtc/SimRtcEngine.h"
#include "tests/rtc/QueuedRecorder.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/Scenario.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

#include <memory>

using namespace agora::rtc;

namespace {

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QSet<uint> uidsOf(const QueuedRecorder &joined)
{
    QSet<uint> uids;
    for (const QList<QVariant> &call : joined.calls)
        uids.insert(call.at(0).toUInt());
    return uids;
}

} // namespace

// The simulated engine's remote users live in the channels their script names (none named: every
// channel), and the local service's sample classes, its scripted teacher and the demo's RTC script
// all use one set of teacher ids; the demo's lessons and its RTC script one set of classmates.
class TestPeersTest : public QObject
{
    Q_OBJECT

private:
    SimRtcEngine *m_engine = nullptr;
    std::unique_ptr<AgoraRtcEngineInterface> m_rtc;

    // Joins the channel and waits until every user the script puts there (and no other) has joined.
    void meetUsers(const QString &channel, int expected, QSet<uint> *met)
    {
        QueuedRecorder joined(m_rtc.get(), &AgoraRtcEngineInterface::userJoined);
        QCOMPARE(m_rtc->joinChannel(QStringLiteral("token"), channel, 7), 0);
        QTRY_COMPARE_WITH_TIMEOUT(joined.count(), expected, TestWait);
        // Users that do not belong here would have arrived with the others.
        m_engine->drain();
        QCoreApplication::processEvents();
        *met = uidsOf(joined);
    }

private slots:
    void init()
    {
        m_engine = new SimRtcEngine;
        m_engine->setJoinDelay(0);
        m_rtc = std::make_unique<AgoraRtcEngineInterface>(m_engine);
        m_rtc->initialize();
    }
    void cleanup() { m_rtc.reset(); }

    void usersPerChannel_data();
    void usersPerChannel();
    void userAddedDuringAClass();
    void framesReachOnlyTheChannelsSurfaces();
    void demoIdsAgree();
};

void TestPeersTest::usersPerChannel_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QList<uint>>("users");
    QTest::addColumn<QString>("warning");

    const QString script = R"({"remoteUsers": [
        {"uid": 90, "channels": ["room107", "room106"]},
        {"uid": 91, "channel": "parent107"},
        {"uid": 55}
    ]})";
    QTest::newRow("own channel") << script << "room107" << QList<uint>{55, 90} << QString();
    QTest::newRow("another own channel") << script << "room106" << QList<uint>{55, 90} << QString();
    QTest::newRow("parent channel") << script << "parent107" << QList<uint>{55, 91} << QString();
    QTest::newRow("no one's channel") << script << "room101" << QList<uint>{55} << QString();
    QTest::newRow("both forms") << R"({"remoteUsers": [{"uid": 92, "channel": "a", "channels": ["b"]}]})"
                                << "b" << QList<uint>{92} << QString();
    QTest::newRow("no valid channel name")
        << R"({"remoteUsers": [{"uid": 56, "channels": [3, "", null]}, {"uid": 57, "channel": 4}]})"
        << "x" << QList<uint>{56, 57} << "rtc script: remote user names no valid channel; in every channel";
}

void TestPeersTest::usersPerChannel()
{
    QFETCH(QString, script);
    QFETCH(QString, channel);
    QFETCH(QList<uint>, users);
    QFETCH(QString, warning);
    for (int i = 0; !warning.isEmpty() && i < users.size(); ++i)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    m_engine->loadScript(QJsonDocument::fromJson(script.toUtf8()).object());
    QSet<uint> met;
    meetUsers(channel, users.size(), &met);
    QCOMPARE(met, QSet<uint>(users.begin(), users.end()));
}

void TestPeersTest::userAddedDuringAClass()
{
    QueuedRecorder joined(m_rtc.get(), &AgoraRtcEngineInterface::userJoined);
    QCOMPARE(m_rtc->joinChannel(QStringLiteral("t"), QStringLiteral("parent107"), 7), 0);
    m_engine->addRemoteUser(90, 0, -1, USER_OFFLINE_QUIT, {QStringLiteral("room107")});
    m_engine->addRemoteUser(91, 0, -1, USER_OFFLINE_QUIT, {QStringLiteral("parent107")});
    QTRY_COMPARE(joined.count(), 1);
    m_engine->drain();
    QCoreApplication::processEvents();
    QCOMPARE(uidsOf(joined), QSet<uint>{91});

    QCOMPARE(m_rtc->exitChannel(), 0);
    QCOMPARE(m_rtc->joinChannel(QStringLiteral("t"), QStringLiteral("room107"), 7), 0);
    QTRY_COMPARE(joined.count(), 2);
    QCOMPARE(joined.last().at(0).toUInt(), 90u);
}

// The large class's layouts in small: the class teacher's picture comes only in the own channel,
// the parent class teacher's only in the parent channel.
void TestPeersTest::framesReachOnlyTheChannelsSurfaces()
{
    m_engine->loadScript(QJsonDocument::fromJson(R"({"remoteUsers": [
        {"uid": 90, "channel": "room107"}, {"uid": 91, "channel": "parent107"}]})")
                             .object());
    ImageVideo teacher(1);
    ImageVideo parentTeacher(1);
    QueuedRecorder teacherFrames(&teacher, &ImageVideo::sigFrame);
    QueuedRecorder parentFrames(&parentTeacher, &ImageVideo::sigFrame);
    m_rtc->setVideoProfile(13);
    m_rtc->setRemoteCanvas(90, &teacher);
    m_rtc->setRemoteCanvas(91, &parentTeacher);

    QCOMPARE(m_rtc->joinChannel(QStringLiteral("t"), QStringLiteral("parent107"), 7), 0);
    QTRY_VERIFY_WITH_TIMEOUT(parentFrames.count() >= 3, TestWait);
    QCOMPARE(teacherFrames.count(), 0);

    QCOMPARE(m_rtc->exitChannel(), 0);
    m_engine->drain(); // frames already on their way when the channel was left
    QCoreApplication::processEvents();
    const int parentBefore = parentFrames.count();
    // The leave unbound the views, as in the vendor's engine: the next layout binds its teacher.
    m_rtc->setRemoteCanvas(90, &teacher);
    QCOMPARE(m_rtc->joinChannel(QStringLiteral("t"), QStringLiteral("room107"), 7), 0);
    QTRY_VERIFY_WITH_TIMEOUT(teacherFrames.count() >= 3, TestWait);
    QCOMPARE(parentFrames.count(), parentBefore);

    m_rtc->exitChannel();
    m_rtc->setRemoteCanvas(90, nullptr);
    m_rtc->setRemoteCanvas(91, nullptr);
}

void TestPeersTest::demoIdsAgree()
{
    // The demo's RTC script: each user's uid and the channels it is in.
    QHash<uint, QSet<QString>> scripted;
    const QJsonArray users = readJson(QStringLiteral(RTC_DEMO_SCRIPT)).value("remoteUsers").toArray();
    for (const QJsonValue &user : users) {
        const QJsonArray channels = user.toObject().value("channels").toArray();
        for (const QJsonValue &channel : channels)
            scripted[uint(user.toObject().value("uid").toInt())].insert(channel.toString());
    }
    // Besides the two teachers, the classmates of the sample classes (the student at this client
    // aside), each in the channels of the classes whose roster lists it: those of the one-to-six and
    // sixteen-seat classes, and the large class's own.
    QHash<uint, QSet<QString>> listed;
    for (const QJsonValue &entry : ApiService::sampleClasses(1234).toArray()) {
        const QJsonObject info =
            entry.toObject().value("resource").toObject().value("classRoomInfo").toObject();
        for (const QJsonValue &user : info.value("users").toArray()) {
            const uint uid = uint(user.toObject().value("id").toInt());
            if (uid != uint(ApiService::OwnUid))
                listed[uid].insert(info.value("channel").toString());
        }
    }
    for (const ApiService::Classmate &mate : ApiService::classmates())
        QCOMPARE(listed.value(uint(mate.uid)),
                 (QSet<QString>{ApiService::classChannel(102), ApiService::classChannel(106)}));
    for (const uint uid : scripted.keys()) {
        if (uid == uint(ApiService::TeacherUid) || uid == uint(ApiService::ParentTeacherUid))
            continue;
        QVERIFY2(listed.contains(uid), qPrintable(QString::number(uid)));
        QCOMPARE(scripted.value(uid), listed.value(uid));
    }
    QCOMPARE(QSet<uint>(scripted.keyBegin(), scripted.keyEnd()).size(), 2 + listed.size());

    // The sample classes: every class's teacher in its own channel, the large class's parent teacher
    // in its parent channel, which only the large class has.
    QSet<QString> own;
    QSet<QString> parents;
    const QJsonArray classes = ApiService::sampleClasses(1234).toArray();
    QVERIFY(!classes.isEmpty());
    for (const QJsonValue &entry : classes) {
        const QJsonObject c = entry.toObject();
        const QJsonObject info = c.value("resource").toObject().value("classRoomInfo").toObject();
        QCOMPARE(info.value("teacher").toObject().value("id").toInt(), ApiService::TeacherUid);
        QCOMPARE(info.value("teacher").toObject().value("user_id").toInt(), ApiService::TeacherUserId);
        QCOMPARE(c.value("teacher_id").toInt(), ApiService::TeacherUserId);
        QCOMPARE(info.value("parent_class_teacher").toObject().value("id").toInt(),
                 ApiService::ParentTeacherUid);
        QCOMPARE(info.value("parent_class_teacher").toObject().value("user_id").toInt(),
                 ApiService::ParentTeacherUserId);
        own.insert(info.value("channel").toString());
        const QString parent = info.value("parent_class_room_channel").toString();
        const QString parentToken = info.value("parent_class_agora_token").toString();
        const bool large = c.value("mode").toInt() == 7;
        QCOMPARE(!parent.isEmpty(), large);
        QCOMPARE(!parentToken.isEmpty(), large);
        if (large) {
            QVERIFY(parent != info.value("channel").toString());
            QVERIFY(parentToken != info.value("agora_token").toString());
            parents.insert(parent);
        }
    }
    QCOMPARE(parents.size(), 1);
    QCOMPARE(scripted.value(ApiService::TeacherUid), own);
    QCOMPARE(scripted.value(ApiService::ParentTeacherUid), parents);

    // The scripted teacher of the message server is the same person.
    Scenario scenario;
    QString error;
    QVERIFY2(Scenario::load(QStringLiteral(DEMO_SCENARIO), &scenario, &error), qPrintable(error));
    QCOMPARE(scenario.teacher.value("id").toString(), QString::number(ApiService::TeacherUserId));
    QCOMPARE(scenario.teacher.value("agoraId").toString(), QString::number(ApiService::TeacherUid));

    // The lessons' scenarios: the same teacher in the sample classes' rooms; the one-to-six and
    // sixteen-seat lessons' classmates are the class's roster, each with its RTC id, and the one who
    // arrives later is in the roster too.
    QHash<uint, QString> roster;
    for (const ApiService::Classmate &mate : ApiService::classmates())
        roster.insert(uint(mate.uid), QString::number(mate.userId) + QLatin1Char(' ') + mate.name);
    for (const char *file : {"lesson-one-to-one.json", "lesson-one-to-six.json", "lesson-sixteen.json",
                             "lesson-sixteen-full.json"}) {
        Scenario lesson;
        QVERIFY2(Scenario::load(QDir(QStringLiteral(SCENARIO_DIR)).filePath(QString::fromLatin1(file)),
                                &lesson, &error),
                 qPrintable(error));
        QCOMPARE(lesson.teacher, scenario.teacher);
        QCOMPARE(lesson.rooms.size(), 1);
        QVERIFY(own.contains(lesson.rooms.first()));
        for (const QJsonValue &mate : lesson.classmates) {
            const QJsonObject m = mate.toObject();
            const uint uid = m.value("agoraId").toString().toUInt();
            QCOMPARE(m.value("id").toString() + QLatin1Char(' ') + m.value("name").toString(),
                     roster.value(uid));
        }
    }

    // The sixteen-seat class's lessons against the RTC users of its channel: every classmate the
    // lesson seats, and each who arrives during it, is there with video and voice, and no one else
    // but the teacher; the teacher's leave and return come when the teacher's video goes and
    // comes back.
    const QString sixteenChannel = ApiService::classChannel(106);
    QSet<uint> inChannel;
    QJsonArray teacherAway;
    for (const QJsonValue &user : users) {
        const QJsonObject u = user.toObject();
        const uint uid = uint(u.value("uid").toInt());
        if (!scripted.value(uid).contains(sixteenChannel))
            continue;
        if (uid == uint(ApiService::TeacherUid))
            teacherAway = u.value("leaveIn").toObject().value(sixteenChannel).toArray();
        else
            inChannel.insert(uid);
    }
    QCOMPARE(teacherAway.size(), 2);
    for (const char *file : {"lesson-sixteen.json", "lesson-sixteen-full.json"}) {
        Scenario lesson;
        QVERIFY2(Scenario::load(QDir(QStringLiteral(SCENARIO_DIR)).filePath(QString::fromLatin1(file)),
                                &lesson, &error),
                 qPrintable(error));
        QCOMPARE(lesson.rooms, QStringList{sixteenChannel});
        QSet<uint> members;
        for (const QJsonValue &mate : lesson.classmates)
            members.insert(mate.toObject().value("agoraId").toString().toUInt());
        // From the student's login on, when the teacher leaves and when the teacher is back.
        int at = 0;
        int left = -1;
        int back = -1;
        for (const Scenario::Step &step : lesson.steps) {
            at += step.delayMs;
            if (step.send.value("type").toInt() != 404)
                continue;
            const QJsonValue data = step.send.value("data");
            const bool teacher = data == QJsonValue(QStringLiteral("T900")) ||
                                 data.toObject().value("role").toArray().contains(QStringLiteral("TEACHER"));
            if (step.send.value("event").toInt() == 12 && teacher)
                left = at;
            else if (step.send.value("event").toInt() == 11 && teacher)
                back = at;
            else if (step.send.value("event").toInt() == 11)
                members.insert(data.toObject().value("agoraId").toString().toUInt());
        }
        QCOMPARE(members, inChannel);
        QCOMPARE(left, teacherAway.at(0).toInt());
        QCOMPARE(back - left, teacherAway.at(1).toInt());
    }
}

QTEST_MAIN(TestPeersTest)
#include "tst_testpeers.moc"
