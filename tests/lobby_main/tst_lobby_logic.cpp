/*
 * Tests how the lobby talks to its web page in both directions, without loading a page. Outgoing
 * calls are compared as exact script text. An incoming call is unpacked by read() into an event id
 * and its JSON text; a login's content then goes through the settings file into ClassData, while
 * the content of an enter-room event fills ClassData directly. Bad or absent input turns into 0 or
 * empty text instead of an error, and many rows pin that down. The login tests share one
 * ClientConfig and one settings file, so the working directory has to be changed before they run.
 */
#include "app/ClassData.h"
#include "app/ClientConfig.h"
#include "app/package/VersionText.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/PageEventReader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The lobby's pure pieces: version comparison, the page-call scripts and the reading of page
// events into the class data and the settings.
class TestLobbyLogic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void versionCompare_data();
    void versionCompare();

    void pageCallTexts();
    void scriptJsonKeepsHostileText_data();
    void scriptJsonKeepsHostileText();

    void readRejectsShortOrForeignCalls_data();
    void readRejectsShortOrForeignCalls();
    void readEventId_data();
    void readEventId();
    void loginGoesThroughSettings();
    void emptyLoginWritesZeros();
    void enterRoomFillsClassData();
    void enterRoomReplacesLists();
    void enterRoomEmptyContent();
    void enterRoomRecordIntegersStrict_data();
    void enterRoomRecordIntegersStrict();
    void startTime_data();
    void startTime();

private:
    // Becomes the working directory, which keeps the tests away from a real settings file, and is
    // removed together with the test object.
    QTemporaryDir m_dir;
};

void TestLobbyLogic::initTestCase()
{
    // A failure here stops the whole run, so no test writes settings into the directory it was
    // started from.
    QVERIFY(m_dir.isValid());
    // "setting.ini" lives in the working directory.
    QDir::setCurrent(m_dir.path());
}

void TestLobbyLogic::versionCompare_data()
{
    QTest::addColumn<QString>("newest");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("newer");
    // Compared as text, "1.2.10" would sort before "1.2.3"; compared as numbers, 10 beats 3.
    QTest::newRow("third part decides numerically") << "1.2.10"
                                                    << "1.2.3" << true;
    // The first difference decides: 2 is less than 3, so the 10 after it no longer matters.
    QTest::newRow("second part decides") << "1.2.10"
                                         << "1.3" << false;
    QTest::newRow("equal") << "1.2.3"
                           << "1.2.3" << false;
    QTest::newRow("installed has fewer parts") << "1.2.1"
                                               << "1.2" << true;
    // "1.2" is read as 1.2.0, so the two are equal. In the row above, the same rule compares 1
    // with 0 and gives true.
    QTest::newRow("missing part counts as 0") << "1.2.0"
                                              << "1.2" << false;
    QTest::newRow("newest has fewer parts") << "1.2"
                                            << "1.2.1" << false;
    QTest::newRow("nothing installed") << "1.0.0"
                                       << "" << true;
    QTest::newRow("nothing offered") << ""
                                     << "1.0.0" << false;
    QTest::newRow("non-numeric part is 0") << "1.x"
                                           << "1.0" << false;
    // "beta" counts as 0, so 1.1 is newer than 1.beta.
    QTest::newRow("non-numeric installed part") << "1.1"
                                                << "1.beta" << true;
    QTest::newRow("empty parts") << "1..2"
                                 << "1.0.1" << true;
    // 99999999999 does not fit a 32-bit int. If a failed conversion counted as 0 here, the 2 would
    // win and the result would be false.
    QTest::newRow("beyond int range") << "1.99999999999"
                                      << "1.2" << true;
}

void TestLobbyLogic::versionCompare()
{
    QFETCH(QString, newest);
    QFETCH(QString, installed);
    QFETCH(bool, newer);
    QCOMPARE(VersionText::isNewer(newest, installed), newer);
}

void TestLobbyLogic::pageCallTexts()
{
    // The page runs these texts as they are, so the whole string is compared, including spelling
    // and punctuation.
    QCOMPARE(LobbyPageCalls::logout(), QStringLiteral("window.clientEventMap.logout()"));
    QCOMPARE(LobbyPageCalls::isEnterClassroom(2),
             QStringLiteral("window.clientEventMap.isEnterClassroom(2)"));
    // A null QString must arrive as an empty JSON string, not as null. The keys are in
    // alphabetical order, which is how QJsonObject writes them.
    QCOMPARE(LobbyPageCalls::useAnimation(QString()),
             QStringLiteral(
                 "window.clientEventMap.useAnimation({\"content\":{\"app_version\":\"\",\"useAnimation\":"
                 "false},\"event_id\":1009,\"name\":\"useAnimation\"})"));
    // The function is spelled classOver but the name field classover; the page gets both, so
    // neither may be changed to match the other.
    QCOMPARE(
        LobbyPageCalls::classOver(125, 3),
        QStringLiteral("window.clientEventMap.classOver({\"content\":{\"class_id\":125,\"lesson_points\":3},"
                       "\"event_id\":2001,\"name\":\"classover\"})"));
}

void TestLobbyLogic::scriptJsonKeepsHostileText_data()
{
    QTest::addColumn<QString>("text");
    // Unescaped, this text would close the string, the object and the call, and then start a call
    // of its own.
    QTest::newRow("quotes and parenthesis") << QStringLiteral("1.0\"});alert(1);({\"");
    // The last backslash would escape the closing quote if it were not doubled.
    QTest::newRow("backslashes") << QStringLiteral("C:\\dir\\\"x\\");
    // Inside an HTML page, the end tag would close the script element even in the middle of a
    // string.
    QTest::newRow("script end tag") << QStringLiteral("</script><script>alert(1)</script>");
    // U+2028 and U+2029 may stand unescaped in JSON, but older JavaScript engines treat them as
    // line ends, which breaks a string literal.
    QTest::newRow("line separators") << QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") +
                                            QChar(0x2029) + QStringLiteral("c\nd\re");
    // If the script were put together with chained QString::arg() calls, a later call could
    // replace these markers inside the value.
    QTest::newRow("percent placeholders") << QStringLiteral("%1 %2");
}

// The script text holds the value only in escaped form and gives it back unchanged as JSON.
void TestLobbyLogic::scriptJsonKeepsHostileText()
{
    QFETCH(QString, text);
    const QString script = LobbyPageCalls::useAnimation(text);
    const QString prefix = QStringLiteral("window.clientEventMap.useAnimation(");
    QVERIFY(script.startsWith(prefix));
    QVERIFY(script.endsWith(QLatin1Char(')')));
    QVERIFY(!script.contains(QChar(0x2028)));
    QVERIFY(!script.contains(QChar(0x2029)));
    QVERIFY(!script.contains(QLatin1Char('\n')));
    QVERIFY(!script.contains(QStringLiteral("</")));
    // Cuts off the prefix and the closing parenthesis, which leaves just the JSON argument.
    const QString json = script.mid(prefix.size(), script.size() - prefix.size() - 1);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Escaping must be fully reversible: parsing the argument gives back the text character by
    // character.
    QCOMPARE(document.object().value("content").toObject().value("app_version").toString(), text);
}

void TestLobbyLogic::readRejectsShortOrForeignCalls_data()
{
    QTest::addColumn<QVariantList>("arguments");
    QTest::newRow("empty") << QVariantList{};
    // An accepted call has four arguments: a number, "invokeMethod", "postMessage" and the JSON
    // text. Here the last one is absent.
    QTest::newRow("no JSON text") << QVariantList{1, "invokeMethod", "postMessage"};
    // The method name is matched with case, so "PostMessage" is a different method.
    QTest::newRow("other method") << QVariantList{1, "invokeMethod", "PostMessage", "{\"event_id\":1004}"};
}

void TestLobbyLogic::readRejectsShortOrForeignCalls()
{
    QFETCH(QVariantList, arguments);
    QVERIFY(!PageEventReader::read(arguments).valid);
}

void TestLobbyLogic::readEventId_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("eventId");
    QTest::newRow("number") << "{\"event_id\":1002,\"content\":{}}" << 1002;
    QTest::newRow("string reads as 0") << "{\"event_id\":\"1002\"}" << 0;
    // The fraction is not cut down to 1002, which would trigger a different event than the page
    // sent.
    QTest::newRow("fraction reads as 0") << "{\"event_id\":1002.5}" << 0;
    QTest::newRow("missing") << "{\"content\":{}}" << 0;
    QTest::newRow("not JSON") << "event_id=1002" << 0;
    QTest::newRow("array") << "[1002]" << 0;
}

void TestLobbyLogic::readEventId()
{
    QFETCH(QString, json);
    QFETCH(int, eventId);
    const auto message = PageEventReader::read({1, "invokeMethod", "postMessage", json});
    // Valid only means that the call had the right shape. Text that is not JSON still passes with
    // event id 0, so callers must look at the id as well.
    QVERIFY(message.valid);
    QCOMPARE(message.eventId, eventId);
    QCOMPARE(message.text, json);
}

void TestLobbyLogic::loginGoesThroughSettings()
{
    // The numbers are stored as text, 7 as "7", and the token contains an ampersand to show that
    // it survives the INI format.
    const QJsonObject content{
        {"swid", 7}, {"token", "tok&en"}, {"user_id", 42}, {"user_type", 1}, {"name", "小明"}};
    PageEventReader::storeLogin(content, ClientConfig::instance());
    // A separate QSettings on the same path shows that the values are stored under the keys other
    // readers would use.
    QSettings settings(ClientConfig::settingFilePath(), QSettings::IniFormat);
    settings.beginGroup("UserInfo");
    QCOMPARE(settings.value("swid").toString(), QStringLiteral("7"));
    QCOMPARE(settings.value("user_id").toString(), QStringLiteral("42"));
    QCOMPARE(settings.value("user_type").toString(), QStringLiteral("1"));
    QCOMPARE(settings.value("token").toString(), QStringLiteral("tok&en"));

    // Starts from a fresh object, so the values below can only have come from the settings.
    ClassData data;
    PageEventReader::reloadLogin(data, ClientConfig::instance());
    QCOMPARE(data.swid, 7);
    QCOMPARE(data.user_id, 42);
    QCOMPARE(data.user_type, 1);
    QCOMPARE(data.token, QStringLiteral("tok&en"));
    QCOMPARE(data.name, QStringLiteral("小明"));
}

void TestLobbyLogic::emptyLoginWritesZeros()
{
    PageEventReader::storeLogin(QJsonObject{}, ClientConfig::instance());
    ClassData data;
    // Old values are set on purpose: reloading has to overwrite them, not just fill gaps.
    data.swid = 5;
    data.name = "old";
    PageEventReader::reloadLogin(data, ClientConfig::instance());
    QCOMPARE(data.swid, 0);
    QCOMPARE(data.user_id, 0);
    QCOMPARE(data.token, QString());
    QCOMPARE(data.name, QString());
    // The empty login replaces the stored number with the text "0" instead of leaving the old one
    // or removing the key.
    QCOMPARE(ClientConfig::instance()->readSetting("UserInfo", "swid"), QStringLiteral("0"));
}

// Builds the content of an enter-room event with the given numbers of users and wares. User i gets
// id 100 + i, user_id 200 + i and the name "u" plus i, so a test can tell entries apart.
static QJsonObject enterRoomContent(int classId, int users, int wares)
{
    QJsonArray userList;
    for (int i = 0; i < users; ++i)
        userList.append(QJsonObject{
            {"id", 100 + i}, {"type", 3}, {"user_id", 200 + i}, {"user_name", QString("u%1").arg(i)}});
    QJsonArray wareList;
    for (int i = 0; i < wares; ++i)
        wareList.append(
            QJsonObject{{"id", i}, {"file_ext", "zip"}, {"file_new_name", QString("w%1.zip").arg(i)}});
    const QJsonObject room{
        {"teacher", QJsonObject{{"id", 900}, {"type", 1}, {"user_id", 901}, {"user_name", "T"}}},
        {"parent_class_teacher", QJsonObject{{"id", 800}, {"type", 2}, {"user_id", 801}}},
        {"users", userList},
        {"room_channel", "room-7"},
        {"channel", "chan-7"},
        {"agora_token", "tok"},
        {"parent_class_room_channel", "proom"},
        {"parent_class_agora_token", "ptok"}};
    // start_time is written as a double because 1700000000999 milliseconds do not fit an int.
    return QJsonObject{
        {"class_id", classId},
        {"course_id", 3},
        {"course_name", "Math"},
        {"lesson_id", 11},
        {"mode", 6},
        {"teacher_id", 900},
        {"start_time", 1700000000999.0},
        {"paper_id_out_lesson", 21},
        {"paper_id_enter_lesson", 22},
        {"resource", QJsonObject{{"classRoomInfo", room},
                                 {"serverInfo", QJsonObject{{"server_ip", "127.0.0.1"}, {"cport", 9000}}},
                                 {"lessonWares", wareList}}}};
}

void TestLobbyLogic::enterRoomFillsClassData()
{
    ClassData data;
    PageEventReader::storeEnterRoom(enterRoomContent(125, 2, 1), data);
    QCOMPARE(data.class_id, 125);
    QCOMPARE(data.course_id, 3);
    QCOMPARE(data.course_name, QStringLiteral("Math"));
    QCOMPARE(data.lesson_id, 11);
    QCOMPARE(data.mode, 6);
    QCOMPARE(data.teacher_id, 900);
    // 1700000000999 ms become 1700000000 s; the remaining 999 ms are cut off.
    QCOMPARE(data.start_time, 1700000000);
    QCOMPARE(data.paper_id_out_lesson, 21);
    QCOMPARE(data.paper_id_enter_lesson, 22);
    QCOMPARE(data.room_channel, QStringLiteral("room-7"));
    QCOMPARE(data.channel, QStringLiteral("chan-7"));
    QCOMPARE(data.agora_token, QStringLiteral("tok"));
    QCOMPARE(data.parent_class_room_channel, QStringLiteral("proom"));
    QCOMPARE(data.parent_class_agora_token, QStringLiteral("ptok"));
    QCOMPARE(data.teacher.user_id, 901);
    QCOMPARE(data.teacher.type, 1);
    QCOMPARE(data.parent_class_teacher.user_id, 801);
    // The event carries type 2 for this teacher, but the type is not taken over and stays 0,
    // unlike that of the main teacher.
    QCOMPARE(data.parent_class_teacher.type, 0);
    QCOMPARE(data.users.size(), 2);
    // One array in the event fills both user lists.
    QCOMPARE(data.enterRoomUsers.size(), 2);
    QCOMPARE(data.users.at(1).user_name, QStringLiteral("u1"));
    QCOMPARE(data.server_ip, QStringLiteral("127.0.0.1"));
    // The port is a number in the event and text in ClassData.
    QCOMPARE(data.cport, QStringLiteral("9000"));
    QCOMPARE(data.lessonWares.size(), 1);
    QCOMPARE(data.lessonWares.at(0).file_new_name, QStringLiteral("w0.zip"));
}

void TestLobbyLogic::enterRoomReplacesLists()
{
    ClassData data;
    PageEventReader::storeEnterRoom(enterRoomContent(1, 5, 3), data);
    PageEventReader::storeEnterRoom(enterRoomContent(2, 1, 0), data);
    QCOMPARE(data.class_id, 2);
    // The second event replaces the five users of the first; appending would give 6. In the same
    // way its empty ware array clears the three old wares.
    QCOMPARE(data.users.size(), 1);
    QCOMPARE(data.enterRoomUsers.size(), 1);
    QCOMPARE(data.lessonWares.size(), 0);
}

void TestLobbyLogic::enterRoomEmptyContent()
{
    ClassData data;
    PageEventReader::storeEnterRoom(enterRoomContent(1, 5, 3), data);
    PageEventReader::storeEnterRoom(QJsonObject{}, data);
    // Absent keys reset what an earlier event stored, so nothing checked here carries over from
    // the previous room.
    QCOMPARE(data.class_id, 0);
    QCOMPARE(data.mode, 0);
    QCOMPARE(data.users.size(), 0);
    QCOMPARE(data.lessonWares.size(), 0);
    QCOMPARE(data.server_ip, QString());
    // An absent port is read as the number 0 and then turned into text, which gives "0" and not an
    // empty string.
    QCOMPARE(data.cport, QStringLiteral("0"));
}

// The member, teacher and courseware records read their integers as strictly as the rest of the
// event: only whole JSON numbers count.
void TestLobbyLogic::enterRoomRecordIntegersStrict_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("whole number") << QJsonValue(42) << 42;
    QTest::newRow("negative whole number") << QJsonValue(-3) << -3;
    QTest::newRow("number as text") << QJsonValue("42") << 0;
    // Not cut down to 3: a fraction makes the whole value unusable.
    QTest::newRow("fraction") << QJsonValue(3.7) << 0;
    QTest::newRow("true") << QJsonValue(true) << 0;
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0;
    // This is 2 to the power of 32, above the int maximum of 2147483647.
    QTest::newRow("beyond int") << QJsonValue(4294967296.0) << 0;
    QTest::newRow("object") << QJsonValue(QJsonObject{{"id", 1}}) << 0;
}

void TestLobbyLogic::enterRoomRecordIntegersStrict()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, expected);
    const QJsonObject member{{"id", value}, {"type", value}, {"user_id", value}, {"user_name", "m"}};
    const QJsonObject ware{{"id", value}, {"upload_status", value}, {"file_new_name", "w.zip"}};
    QJsonObject room{{"teacher", member}, {"parent_class_teacher", member}, {"users", QJsonArray{member}}};
    QJsonObject content = enterRoomContent(1, 0, 0);
    // value() returns a copy, so the changed resource has to be inserted into the content again
    // below.
    QJsonObject resource = content.value("resource").toObject();
    resource.insert("classRoomInfo", room);
    resource.insert("lessonWares", QJsonArray{ware});
    content.insert("resource", resource);

    ClassData data;
    PageEventReader::storeEnterRoom(content, data);
    QCOMPARE(data.users.size(), 1);
    for (const RoomUser &user : {data.users.at(0), data.enterRoomUsers.at(0), data.teacher}) {
        QCOMPARE(user.id, expected);
        QCOMPARE(user.user_id, expected);
        QCOMPARE(user.type, expected);
        QCOMPARE(user.user_name, QStringLiteral("m"));
    }
    // Checked apart from the others because its type stays 0 even when the event says 42.
    QCOMPARE(data.parent_class_teacher.id, expected);
    QCOMPARE(data.parent_class_teacher.user_id, expected);
    QCOMPARE(data.parent_class_teacher.type, 0);
    QCOMPARE(data.lessonWares.size(), 1);
    QCOMPARE(data.lessonWares.at(0).id, expected);
    QCOMPARE(data.lessonWares.at(0).upload_status, expected);
    QCOMPARE(data.lessonWares.at(0).file_new_name, QStringLiteral("w.zip"));
}

void TestLobbyLogic::startTime_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("seconds");
    QTest::newRow("999 ms cut down") << QJsonValue(1700000000999.0) << 1700000000;
    // Rounding to whole milliseconds comes first: 1999.6 becomes 2000 and then 2 seconds. Cutting
    // at once would give 1.
    QTest::newRow("fraction of a ms rounds first") << QJsonValue(1999.6) << 2;
    // Text is accepted here, unlike in the integer fields, where "42" reads as 0.
    QTest::newRow("numeric text") << QJsonValue("1700000000999") << 1700000000;
    QTest::newRow("not a number") << QJsonValue("soon") << 0;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0;
    // 1e18 ms are 1e15 seconds, far beyond int, and the result is 0 instead of a wrapped number.
    QTest::newRow("beyond int seconds") << QJsonValue(1e18) << 0;
}

void TestLobbyLogic::startTime()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, seconds);
    QCOMPARE(PageEventReader::millisecondsToSeconds(value), seconds);
}

QTEST_MAIN(TestLobbyLogic)
#include "tst_lobby_logic.moc"
