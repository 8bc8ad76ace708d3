/*
 * Checks the shared HttpInterFace store and the JSON parsing of the values it holds, with no
 * request sent. QtTest runs the slots in the order they are declared, and the tests share one
 * store, so the check of the untouched store has to stay ahead of the test that fills it. The two
 * parsing tests in between build their values separately and leave the store alone.
 */
#include "app/HttpInterFace.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtTest>

class TestClassData : public QObject
{
    Q_OBJECT

private slots:
    void singletonStartsEmpty();
    void roomUserFromJson_data();
    void roomUserFromJson();
    void lessonWareFromJson();
    void storeIsWrittenDirectly();
};

void TestClassData::singletonStartsEmpty()
{
    HttpInterFace *store = HttpInterFace::instance();
    QVERIFY(store);
    QCOMPARE(HttpInterFace::instance(), store);
    // The store has no parent that could delete it, while the network manager is its child and
    // goes when it goes.
    QVERIFY(!store->parent());
    QVERIFY(store->manager);
    QCOMPARE(store->manager->parent(), store);

    // The crash report may read the user id before any login.
    QCOMPARE(store->user_id, 0);
    QCOMPARE(store->swid, 0);
    QVERIFY(store->token.isEmpty());
    QVERIFY(store->users.isEmpty());
    QVERIFY(store->enterRoomUsers.isEmpty());
    QVERIFY(store->lessonWares.isEmpty());
    QVERIFY(store->teacher.user_name.isEmpty());
    QCOMPARE(store->teacher.id, 0);
}

void TestClassData::roomUserFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("userId");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("userName");

    QTest::newRow("all keys") << QByteArray(R"({"id":12,"user_id":34,"type":2,"user_name":"Ann"})") << 12
                              << 34 << 2 << "Ann";
    QTest::newRow("no user_name") << QByteArray(R"({"id":12,"user_id":34,"type":2})") << 12 << 34 << 2 << "";
    QTest::newRow("no id") << QByteArray(R"({"user_id":34,"user_name":"Bo"})") << 0 << 34 << 0 << "Bo";
    // QJsonValue::toInt() gives 0 for a string, so the parser must convert text itself: "12" has
    // to come out as 12.
    QTest::newRow("ids as text") << QByteArray(R"({"id":"12","user_id":"34"})") << 12 << 34 << 0 << "";
    // A value of the wrong kind reads like a missing key: the number 5 as a name gives empty text,
    // not "5".
    QTest::newRow("wrong types") << QByteArray(R"({"id":[1],"user_id":{},"user_name":5})") << 0 << 0 << 0
                                 << "";
}

void TestClassData::roomUserFromJson()
{
    QFETCH(QByteArray, json);
    // Malformed JSON would give an empty object here, so a typing slip in a row shows up as zeros
    // and empty text.
    const RoomUser user = RoomUser::fromJson(QJsonDocument::fromJson(json).object());
    QTEST(user.id, "id");
    QTEST(user.user_id, "userId");
    QTEST(user.type, "type");
    QTEST(user.user_name, "userName");
}

void TestClassData::lessonWareFromJson()
{
    const QByteArray json = R"({"file_ext":"zip","file_new_name":"n.zip","file_old_name":"o.zip",
        "file_visit_path":"http://h/p","file_visit_path_oss":"http://o/p","id":9,"upload_status":1})";
    const LessonWare ware = LessonWare::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(ware.file_ext, QStringLiteral("zip"));
    QCOMPARE(ware.file_new_name, QStringLiteral("n.zip"));
    QCOMPARE(ware.file_old_name, QStringLiteral("o.zip"));
    QCOMPARE(ware.file_visit_path, QStringLiteral("http://h/p"));
    QCOMPARE(ware.file_visit_path_oss, QStringLiteral("http://o/p"));
    QCOMPARE(ware.id, 9);
    QCOMPARE(ware.upload_status, 1);
    // The JSON has no key for the reserved fields, so they must start at 0 and not be left
    // uninitialised.
    QCOMPARE(ware.reserved1, 0);
    QCOMPARE(ware.reserved2, 0);

    const LessonWare empty = LessonWare::fromJson(QJsonObject());
    QVERIFY(empty.file_ext.isEmpty());
    QCOMPARE(empty.id, 0);
}

void TestClassData::storeIsWrittenDirectly()
{
    HttpInterFace *store = HttpInterFace::instance();
    // Values are given by position, so a change in the order of the fields changes what these
    // lines store.
    store->users = {RoomUser{1, 10, 0, QStringLiteral("a")}};
    store->users.append(RoomUser{2, 20, 0, QStringLiteral("b")});
    store->feedbackList = {FeedbackItem{3, 1, QStringLiteral("no sound")}};
    QCOMPARE(HttpInterFace::instance()->users.size(), 2);
    QCOMPARE(HttpInterFace::instance()->users.at(1).user_name, QStringLiteral("b"));
    QCOMPARE(HttpInterFace::instance()->feedbackList.first().content, QStringLiteral("no sound"));
}

QTEST_GUILESS_MAIN(TestClassData)
#include "tst_classdata.moc"
