/*
 * Plays the server side of an HTTP API with canned replies that can be changed per path while it
 * runs. The constructor puts one handler on each listed path; for each request that handler
 * records it, announces it by signal, then picks a fixed raw body or builds an envelope under the
 * path's reply rule. The data in the envelope comes from an override if one is set, otherwise from
 * built-in samples whose ids and channel names are shared between the login, the rosters and the
 * class list. Setters only change tables that are read when a request arrives, so they take effect
 * from the next answer on.
 */
#include "tools/localservice/ApiService.h"

#include "tools/localservice/HttpResponder.h"
#include "tools/localservice/HttpResponse.h"
#include "tools/localservice/HttpServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Each string is at once the route, the key of the per-path tables and the selector in
// sampleData(). A new constant gets no route until paths() lists it too.
const QString ApiService::EnterAttendancePath = QStringLiteral("/common/save/enter/attendance");
const QString ApiService::ExitAttendancePath = QStringLiteral("/common/save/exit/attendance");
const QString ApiService::DeviceInfoPath = QStringLiteral("/common/device/info");
const QString ApiService::VersionPath = QStringLiteral("/client/get/last/client/v2");
const QString ApiService::ServerTimePath = QStringLiteral("/common/server/time");
const QString ApiService::QuestionContentPath = QStringLiteral("/feedback/show/group");
const QString ApiService::QuestionListPath = QStringLiteral("/feedback/list");
const QString ApiService::SaveQuestionPath = QStringLiteral("/feedback/save");
const QString ApiService::QuestionScorePath = QStringLiteral("/class/listPptQuestionScore");
const QString ApiService::PreviewPath = QStringLiteral("/teacher/getStudentPreviewInfo");
const QString ApiService::HomeworkPath = QStringLiteral("/teacher/getStudentLastHomeworkInfo");
const QString ApiService::TestEndPath = QStringLiteral("/teacher/statisticsByPaperId");
const QString ApiService::LoginPath = QStringLiteral("/student/login");
const QString ApiService::ClassListPath = QStringLiteral("/student/class/list");

namespace {

// The attendance, device info and save question paths have no case here and end in null. So do the
// server time and class list paths, whose defaults depend on the object's state and come from
// currentData().
QJsonValue sampleData(const QString &path)
{
    if (path == ApiService::VersionPath)
        return QJsonObject{{"version_value", "1.0.0"}, {"file_url", ""}};
    if (path == ApiService::QuestionContentPath)
        return QJsonObject{
            {"image", ""}, {"qq", "123456789"}, {"slogan", QString::fromUtf8("有问题，找老师")}};
    if (path == ApiService::QuestionListPath)
        return QJsonArray{QJsonObject{{"id", 1}, {"type", 1}, {"content", QString::fromUtf8("听不到声音")}},
                          QJsonObject{{"id", 2}, {"type", 1}, {"content", QString::fromUtf8("截图反馈")}},
                          QJsonObject{{"id", 3}, {"type", 2}, {"content", QString::fromUtf8("帮助")}}};
    if (path == ApiService::QuestionScorePath)
        return QJsonArray{QJsonObject{{"question_num", 1}, {"question_score", 10}},
                          QJsonObject{{"question_num", 2}, {"question_score", 20}}};
    // The keys are user ids written as strings, since JSON object keys must be strings: 1001 is
    // OwnUserId and 1002 the first classmate. They are literals, so a change to those ids has to
    // be repeated here and in the homework and test samples.
    if (path == ApiService::PreviewPath)
        return QJsonObject{{"1001", 80}, {"1002", 100}};
    if (path == ApiService::HomeworkPath)
        return QJsonObject{{"1001", true}, {"1002", false}};
    if (path == ApiService::TestEndPath)
        return QJsonObject{{"questionAccuracy", QJsonObject{{"1", 0.5}, {"2", 1}}},
                           {"studentAccuracy", QJsonArray{QJsonObject{{"userName", QString::fromUtf8("小明")},
                                                                      {"userId", 1001},
                                                                      {"questions", QJsonArray{1, 0}}}}}};
    // swid and user_id match the student's id and user_id in the lesson classes' rosters, which
    // lets a client find itself there after login.
    if (path == ApiService::LoginPath)
        return QJsonObject{{"swid", ApiService::OwnUid},
                           {"token", "demo-token"},
                           {"user_id", ApiService::OwnUserId},
                           {"user_type", 1},
                           {"name", QString::fromUtf8("小明")}};
    return QJsonValue(QJsonValue::Null);
}

// Callers pass type 1 for students and 2 for teachers.
QJsonObject roomUser(int id, int type, int userId, const QString &name)
{
    return QJsonObject{{"id", id}, {"type", type}, {"user_id", userId}, {"user_name", name}};
}

} // namespace

// Builds the list afresh on each call, so the start times follow the clock. Nearly everything else
// derives from the class id: 102 gives lesson id 1020, package "lesson102.zip", channel "room102"
// and token "token-102".
QJsonValue ApiService::sampleClasses(quint16 messagePort)
{
    struct Sample
    {
        int classId;
        int mode;
        // Holds UTF-8 bytes, hence the fromUtf8() when the course name is written.
        const char *name;
    };
    const Sample samples[] = {
        {101, 1, "一对一 英语"}, {102, 2, "一对六 数学"}, {106, 6, "十六人班 科学"}, {107, 7, "大班 阅读"}};
    // Puts the start 60,000 ms before the call, so the classes have already begun whenever the
    // list is requested.
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch() - 60 * 1000;
    QJsonArray classes;
    for (const Sample &sample : samples) {
        // The small and sixteen-seat classes' lessons: the student and the classmates the lessons'
        // scenarios play, and one courseware package each.
        const bool lesson = sample.mode == 1 || sample.mode == 2 || sample.mode == 6;
        QJsonArray users;
        QJsonArray wares;
        if (lesson) {
            users.append(roomUser(OwnUid, 1, OwnUserId, QString::fromUtf8("小明")));
            // A mode 1 roster stays at the student alone; modes 2 and 6 get the six classmates as
            // well, seven entries in total.
            if (sample.mode == 2 || sample.mode == 6) {
                for (const Classmate &mate : classmates())
                    users.append(roomUser(mate.uid, 1, mate.userId, mate.name));
            }
            const QString package = QStringLiteral("lesson%1.zip").arg(sample.classId);
            wares.append(QJsonObject{{"id", sample.classId},
                                     {"file_ext", "zip"},
                                     {"file_new_name", package},
                                     {"file_old_name", package},
                                     {"file_visit_path", package},
                                     {"file_visit_path_oss", package},
                                     {"upload_status", 1}});
        } else {
            // Here user 1001 has id 1, not OwnUid, so the two kinds of roster agree on user_id but
            // not on id. wares stays an empty array for this class.
            users = QJsonArray{roomUser(1, 1, 1001, QString::fromUtf8("小明")),
                               roomUser(2, 1, 1002, QString::fromUtf8("小红"))};
        }
        const QString channel = classChannel(sample.classId);
        // Only a large class watches a parent class.
        const bool large = sample.mode == 7;
        // parent_class_teacher is filled in for every mode, so its presence does not tell that a
        // parent class exists. The parent channel and token are what differ: they are filled for
        // mode 7 only.
        QJsonObject classRoomInfo{
            {"teacher", roomUser(TeacherUid, 2, TeacherUserId, QString::fromUtf8("林老师"))},
            {"parent_class_teacher",
             roomUser(ParentTeacherUid, 2, ParentTeacherUserId, QString::fromUtf8("吴老师"))},
            {"users", users},
            {"room_channel", channel},
            {"channel", channel},
            {"agora_token", QStringLiteral("token-%1").arg(sample.classId)},
            {"parent_class_room_channel", large ? parentChannel(sample.classId) : QString()},
            {"parent_class_agora_token",
             large ? QStringLiteral("token-parent-%1").arg(sample.classId) : QString()}};
        // cport is whatever port the caller passed; through currentData() that is 0 until
        // setMessagePort() has been called.
        QJsonObject resource{
            {"classRoomInfo", classRoomInfo},
            {"serverInfo", QJsonObject{{"server_ip", "127.0.0.1"}, {"cport", int(messagePort)}}},
            {"lessonWares", wares}};
        // start_time goes out as a double, which holds whole numbers exactly up to 2^53, far above
        // present-day milliseconds since the epoch.
        classes.append(QJsonObject{{"class_id", sample.classId},
                                   {"course_id", 10},
                                   {"course_name", QString::fromUtf8(sample.name)},
                                   {"lesson_id", sample.classId * 10},
                                   {"mode", sample.mode},
                                   {"teacher_id", TeacherUserId},
                                   {"start_time", double(startMs)},
                                   {"paper_id_out_lesson", 0},
                                   {"paper_id_enter_lesson", 0},
                                   {"resource", resource}});
    }
    return classes;
}

// The order here is the roster order. The uids must stay distinct from OwnUid (7) and the
// teachers' 90 and 91, because they share rosters and channels with them.
QVector<ApiService::Classmate> ApiService::classmates()
{
    return {{12, 1002, QString::fromUtf8("小红")}, {13, 1003, QString::fromUtf8("小刚")},
            {14, 1004, QString::fromUtf8("小丽")}, {15, 1005, QString::fromUtf8("小强")},
            {16, 1006, QString::fromUtf8("小美")}, {17, 1007, QString::fromUtf8("小龙")}};
}

QString ApiService::classChannel(int classId)
{
    return QStringLiteral("room%1").arg(classId);
}

// The different prefix keeps a class's two channels apart although both use the same id: 107 gives
// "room107" and "parent107".
QString ApiService::parentChannel(int classId)
{
    return QStringLiteral("parent%1").arg(classId);
}

// Registering the metatype lets requestRecorded carry its argument over queued connections. The
// handlers capture a bare this and are not removed here, so the service must outlive the server's
// use of these routes.
ApiService::ApiService(HttpServer *server, QObject *parent) : QObject(parent)
{
    qRegisterMetaType<HttpRequest>();
    const QStringList all = paths();
    for (const QString &path : all)
        server->route(QByteArray(), path, [this](HttpResponder *responder) { answer(responder); });
}

// Both the constructor and setReplyForAll() walk this list, so a path left out would have neither
// a route nor a share in the common rule.
QStringList ApiService::paths()
{
    return {EnterAttendancePath, ExitAttendancePath, DeviceInfoPath,   VersionPath,       ServerTimePath,
            QuestionContentPath, QuestionListPath,   SaveQuestionPath, QuestionScorePath, PreviewPath,
            HomeworkPath,        TestEndPath,        LoginPath,        ClassListPath};
}

// The raw body has to go because answer() looks at raw bodies first and would never reach the new
// rule. Of setReply() and setRawBody(), the later call therefore wins.
void ApiService::setReply(const QString &path, Reply reply)
{
    m_rawBodies.remove(path);
    m_replies.insert(path, reply);
}

// Overwrites rules set earlier for single paths. To make one path differ, call setReply() for it
// afterwards.
void ApiService::setReplyForAll(Reply reply)
{
    m_rawBodies.clear();
    const QStringList all = paths();
    for (const QString &path : all)
        m_replies.insert(path, reply);
}

ApiService::Reply ApiService::reply(const QString &path) const
{
    return m_replies.value(path, Reply::Success);
}

// Leaves the stored rule alone, so reply() goes on reporting that rule while answer() sends the
// raw body.
void ApiService::setRawBody(const QString &path, const QByteArray &body)
{
    m_rawBodies.insert(path, body);
}

void ApiService::setData(const QString &path, const QJsonValue &data)
{
    m_data.insert(path, data);
}

// Tests contains() rather than the value, so a null set through setData() counts as an override
// and hides the sample.
QJsonValue ApiService::data(const QString &path) const
{
    return m_data.contains(path) ? m_data.value(path) : sampleData(path);
}

// The general slow delay and the message port survive a reset; only the per-path delays are
// dropped, so slowDelay() falls back to the general one.
void ApiService::reset()
{
    m_replies.clear();
    m_rawBodies.clear();
    m_data.clear();
    m_pathDelays.clear();
    m_requests.clear();
    m_serverTime = 0;
}

// Returns copies, oldest first, from what the capped record still holds.
QList<HttpRequest> ApiService::requests(const QString &path) const
{
    QList<HttpRequest> found;
    for (const HttpRequest &request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

HttpRequest ApiService::lastRequest(const QString &path) const
{
    for (int i = m_requests.size() - 1; i >= 0; --i) {
        if (m_requests.at(i).path == path)
            return m_requests.at(i);
    }
    return HttpRequest();
}

// data is a pointer so that two cases stay apart: nullptr leaves the "data" key out, while a
// pointer to a null value writes "data":null.
QByteArray ApiService::envelope(bool success, const QString &message, const QJsonValue *data)
{
    QJsonObject top{{"meta", QJsonObject{{"success", success}, {"message", message}}}};
    if (data)
        top.insert(QStringLiteral("data"), *data);
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

// For the server time, setData() beats setServerTime(), which beats the clock. The message port is
// read at this point, so it may be set after construction.
QJsonValue ApiService::currentData(const QString &path) const
{
    if (path == ServerTimePath && !m_data.contains(path))
        return double(m_serverTime ? m_serverTime : QDateTime::currentSecsSinceEpoch());
    if (path == ClassListPath && !m_data.contains(path))
        return sampleClasses(m_messagePort);
    return data(path);
}

void ApiService::answer(HttpResponder *responder)
{
    const HttpRequest &request = responder->request();
    m_requests.append(request);
    // Drops the oldest first: when request 1001 arrives, request 1 goes.
    while (m_requests.size() > MaxRecorded)
        m_requests.removeFirst();
    // Emitted before the rule is looked up, so a directly connected slot can still change the
    // reply to this very request. Silent and dropped requests are recorded and announced too.
    emit requestRecorded(request);

    const QString path = request.path;
    if (m_rawBodies.contains(path)) {
        responder->send(HttpResponse::json(m_rawBodies.value(path)));
        return;
    }
    const QJsonValue payload = currentData(path);
    // Without a default label, compilers can warn when a new Reply value has no case. Such a value
    // would fall through and send nothing, as Silent does.
    switch (reply(path)) {
    case Reply::Success:
        responder->send(HttpResponse::json(envelope(true, QStringLiteral("ok"), &payload)));
        return;
    case Reply::Refused:
        responder->send(HttpResponse::json(envelope(false, QStringLiteral("refused"), nullptr)));
        return;
    case Reply::WrongMessage:
        responder->send(HttpResponse::json(envelope(true, QStringLiteral("busy, try again"), &payload)));
        return;
    case Reply::MissingData:
        responder->send(HttpResponse::json(envelope(true, QStringLiteral("ok"), nullptr)));
        return;
    case Reply::ServerError:
        responder->send(HttpResponse::json(envelope(true, QStringLiteral("ok"), &payload), 500));
        return;
    case Reply::NotJson:
        responder->send(HttpResponse(502, "<html><body><h1>502 Bad Gateway</h1></body></html>",
                                     "text/html; charset=utf-8"));
        return;
    case Reply::Slow:
        // The body is built now and only its sending is delayed, so with a delay of 2000 ms a
        // clock-based server time arrives about two seconds old.
        responder->sendAfter(slowDelay(path),
                             HttpResponse::json(envelope(true, QStringLiteral("ok"), &payload)));
        return;
    case Reply::Silent:
        return;
    case Reply::Dropped:
        responder->drop();
        return;
    }
}
