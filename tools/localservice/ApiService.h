#pragma once

#include "tools/localservice/HttpRequest.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>

class HttpServer;
class HttpResponder;

// The service's HTTP API as the client uses it, on an HttpServer.
//
// Every path answers any method with the envelope {"meta":{"success":..,"message":..},"data":..}.
// What a path answers is set per path (or for all paths) so that tests can drive each reply rule:
//   Success       success true, message "ok", the path's data
//   Refused       success false, message "refused", no "data"
//   WrongMessage  success true, a message other than "ok", the path's data
//   MissingData   success true, message "ok", no "data"
//   ServerError   status 500 carrying the Success body (a client must not read a failed reply)
//   NotJson       an HTML error page (status 502)
//   Slow          Success after slowDelay(path) ms
//   Silent        no answer at all; the connection stays open
//   Dropped       the connection is closed without an answer
// setRawBody() answers a path with an exact body instead (status 200).
// Every request is recorded (method, path, headers, decoded query and form values); the
// record keeps the latest MaxRecorded requests so that a long demo run does not grow without end.
class ApiService : public QObject
{
    Q_OBJECT
public:
    enum class Reply
    {
        Success,
        Refused,
        WrongMessage,
        MissingData,
        ServerError,
        NotJson,
        Slow,
        Silent,
        Dropped
    };
    Q_ENUM(Reply)

    // Adds the API's routes to the server; the service does not own it.
    explicit ApiService(HttpServer *server, QObject *parent = nullptr);

    static const QString EnterAttendancePath;
    static const QString ExitAttendancePath;
    static const QString DeviceInfoPath;
    static const QString VersionPath;
    static const QString ServerTimePath;
    static const QString QuestionContentPath;
    static const QString QuestionListPath;
    static const QString SaveQuestionPath;
    static const QString QuestionScorePath;
    static const QString PreviewPath;
    static const QString HomeworkPath;
    static const QString TestEndPath;
    // The lobby page's own calls (the page is the local web application, not the client).
    static const QString LoginPath;
    static const QString ClassListPath;
    static QStringList paths();

    // One class of each mode (1, 2, 6, 7), each reached through the message server on
    // 127.0.0.1:messagePort; the class list's sample data until setData replaces it.
    static QJsonValue sampleClasses(quint16 messagePort);
    // The sample classes' teachers, one set of ids everywhere (RTC uid, user id): the class teacher
    // in every class's own channel, the parent class's teacher in the large class's parent channel.
    static constexpr int TeacherUid = 90;
    static constexpr int TeacherUserId = 900;
    static constexpr int ParentTeacherUid = 91;
    static constexpr int ParentTeacherUserId = 901;
    // The sample student (the login's RTC uid and user id) and the classmates of the one-to-six
    // class, in its roster after the student; the lessons' scenarios and the demo's RTC script
    // play them. A one-to-one or one-to-six class has the courseware package "lesson<class id>.zip".
    static constexpr int OwnUid = 7;
    static constexpr int OwnUserId = 1001;
    struct Classmate
    {
        int uid;
        int userId;
        QString name;
    };
    static QVector<Classmate> classmates();
    // A sample class's own RTC channel, and its parent class's (large classes only).
    static QString classChannel(int classId);
    static QString parentChannel(int classId);
    void setMessagePort(quint16 port) { m_messagePort = port; }

    void setReply(const QString &path, Reply reply);
    void setReplyForAll(Reply reply);
    Reply reply(const QString &path) const;
    void setRawBody(const QString &path, const QByteArray &body);
    // The "data" that Success, Slow and WrongMessage send for the path.
    void setData(const QString &path, const QJsonValue &data);
    QJsonValue data(const QString &path) const;
    void setSlowDelay(int ms) { m_slowDelay = ms; }
    // A delay of its own for one path's Slow replies.
    void setSlowDelay(const QString &path, int ms) { m_pathDelays.insert(path, ms); }
    int slowDelay(const QString &path) const { return m_pathDelays.value(path, m_slowDelay); }
    // The number that "/common/server/time" sends; 0 (the default) sends the current time in seconds.
    void setServerTime(qint64 seconds) { m_serverTime = seconds; }
    // Back to Success everywhere with the sample data; the record is cleared too.
    void reset();

    static constexpr int MaxRecorded = 1000;
    QList<HttpRequest> requests() const { return m_requests; }
    QList<HttpRequest> requests(const QString &path) const;
    // The latest request to the path (an empty request when there was none).
    HttpRequest lastRequest(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    static QByteArray envelope(bool success, const QString &message, const QJsonValue *data);

signals:
    void requestRecorded(const HttpRequest &request);

private:
    void answer(HttpResponder *responder);
    QJsonValue currentData(const QString &path) const;

    QHash<QString, Reply> m_replies;
    QHash<QString, QByteArray> m_rawBodies;
    QHash<QString, QJsonValue> m_data;
    QHash<QString, int> m_pathDelays;
    QList<HttpRequest> m_requests;
    int m_slowDelay = 2000;
    qint64 m_serverTime = 0;
    quint16 m_messagePort = 0;
};
