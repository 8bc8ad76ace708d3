/*
 * Turns the page's JSON objects into plain records, one key per field, without reporting absent or
 * mistyped keys.
 */
#include "app/ClassData.h"

RoomUser RoomUser::fromJson(const QJsonObject &object)
{
    RoomUser user;
    // Going through QVariant accepts a number as well as numeric text: 12 and "12" both give 12,
    // where QJsonValue::toInt() would give 0 for the text. Text that is not a number gives 0.
    user.id = object.value(QStringLiteral("id")).toVariant().toInt();
    user.user_id = object.value(QStringLiteral("user_id")).toVariant().toInt();
    user.type = object.value(QStringLiteral("type")).toVariant().toInt();
    user.user_name = object.value(QStringLiteral("user_name")).toString();
    return user;
}

LessonWare LessonWare::fromJson(const QJsonObject &object)
{
    LessonWare ware;
    ware.file_ext = object.value(QStringLiteral("file_ext")).toString();
    ware.file_new_name = object.value(QStringLiteral("file_new_name")).toString();
    ware.file_old_name = object.value(QStringLiteral("file_old_name")).toString();
    ware.file_visit_path = object.value(QStringLiteral("file_visit_path")).toString();
    ware.file_visit_path_oss = object.value(QStringLiteral("file_visit_path_oss")).toString();
    ware.id = object.value(QStringLiteral("id")).toVariant().toInt();
    ware.upload_status = object.value(QStringLiteral("upload_status")).toVariant().toInt();
    return ware;
}
