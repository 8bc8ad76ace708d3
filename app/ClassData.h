#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantList>
#include <QVector>

// One participant of a class. `id` is the RTC user id, `user_id` the account id.
struct RoomUser
{
    int id = 0;
    int user_id = 0;
    int type = 0;
    QString user_name;

    // Missing keys leave 0 or an empty text.
    static RoomUser fromJson(const QJsonObject &object);
};

// One courseware file of the class.
struct LessonWare
{
    QString file_ext;
    QString file_new_name;
    QString file_old_name;
    QString file_visit_path;
    QString file_visit_path_oss;
    int id = 0;
    int upload_status = 0;
    // Carried along with the record but never filled from the page.
    int reserved1 = 0;
    int reserved2 = 0;

    static LessonWare fromJson(const QJsonObject &object);
};

// One kind of problem the student can report.
struct FeedbackItem
{
    int id = 0;
    int type = 0;
    QString content;
};

struct QuestionScore
{
    int question_num = 0;
    int question_score = 0;
};

struct QuestionAccuracy
{
    QString question;
    QString accuracy;
};

struct StudentAccuracy
{
    QString userName;
    int userId = 0;
    QVariantList questions;
};

struct PreviewItem
{
    QString key;
    int value = 0;
};

struct HomeworkItem
{
    QString key;
    bool value = false;
};

// The logged-in user, the current class and the results of the API calls.
// HttpInterFace holds these as its own members; callers read and write them directly.
// Integers start at 0 so that a crash report before any login sends user id 0.
struct ClassData
{
    int swid = 0;
    QString token;
    int user_id = 0;
    int user_type = 0;
    QString name;
    RoomUser teacher;
    RoomUser parent_class_teacher;
    QString agora_token;
    QString channel;
    QString room_channel;
    QString parent_class_agora_token;
    QString parent_class_room_channel;
    QVector<RoomUser> users;
    int course_id = 0;
    QString course_name;
    int start_time = 0;
    int class_id = 0;
    int lesson_id = 0;
    int teacher_id = 0;
    int paper_id_out_lesson = 0;
    int paper_id_enter_lesson = 0;
    int mode = 0;
    QVector<LessonWare> lessonWares;
    QString server_ip;
    QString cport;
    QString image;
    QString qq;
    QString slogan;
    QVector<QuestionAccuracy> questionAccuracy;
    QVector<StudentAccuracy> studentAccuracy;
    QVector<PreviewItem> previewInfo;
    QVector<HomeworkItem> homeworkInfo;
    QVector<FeedbackItem> feedbackList;
    QVector<QuestionScore> questionScores;
    QVector<RoomUser> enterRoomUsers;
    QString version_value;
    QString file_url;
};
