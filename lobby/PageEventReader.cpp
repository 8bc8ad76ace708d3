/*
 * Turns the argument list of a page call into a message, and copies login and enter-room objects
 * into the settings and the class data. The code keeps no state of its own: read() parses the text
 * and its event id, and the store functions take a content object and write to the target they are
 * given. A login reaches the class data by way of the settings, so storeLogin() has to run before
 * reloadLogin() for new values to show. An enter-room object goes straight into the class data,
 * replacing the previous class.
 */
#include "lobby/PageEventReader.h"

#include "app/ClassData.h"
#include "app/ClientConfig.h"
#include "platform/system/LogText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

#include <cmath>
#include <limits>

namespace {

// Writing and reading the login share this group name, so both sides must keep using it.
const QString UserInfo = QStringLiteral("UserInfo");

// A missing key or a value that is no object gives an empty object, so nested lookups can be
// chained without checks.
QJsonObject objectAt(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject();
}

} // namespace

// JSON numbers arrive as doubles, so wholeness and range are tested before the cast. 42.0 gives
// 42, while 3.7 and 3000000000 give 0. A caller cannot tell a rejected value from a real 0.
int PageEventReader::toInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // Converting a double outside the int range is undefined in C++, so these tests must stay
    // ahead of the cast. 2147483647 still passes, 2147483648 does not.
    if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return 0;
    return int(d);
}

// A number is not turned into text: 42 gives an empty string, not "42".
QString PageEventReader::toText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

bool PageEventReader::toBool(const QJsonValue &value)
{
    return value.isBool() ? value.toBool() : false;
}

// The division drops the fraction towards zero: 1999 gives 1 and -1500 gives -1. A number is
// rounded to whole milliseconds first, so 1999.6 becomes 2000 and gives 2.
int PageEventReader::millisecondsToSeconds(const QJsonValue &value)
{
    qint64 ms = 0;
    if (value.isDouble()) {
        const double d = std::round(value.toDouble());
        // The bound lies just under the largest qint64, about 9.22e18, which keeps the cast
        // defined. Larger numbers leave ms at 0.
        if (std::isfinite(d) && std::fabs(d) < 9.0e18)
            ms = qint64(d);
    } else if (value.isString()) {
        bool ok = false;
        // Only a plain whole number is accepted, with blanks around it allowed: " 5000 " gives 5
        // seconds, "5e3" gives 0.
        ms = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            ms = 0;
    }
    const qint64 seconds = ms / 1000;
    // A time too large for int becomes 0 instead of wrapping to a wrong date: 2147483648000 ms is
    // one second too many.
    if (seconds < std::numeric_limits<int>::min() || seconds > std::numeric_limits<int>::max())
        return 0;
    return int(seconds);
}

PageEventReader::Message PageEventReader::read(const QVariantList &arguments)
{
    Message message;
    if (arguments.size() < 4)
        return message;
    if (arguments.at(2).toString() != QLatin1String("postMessage"))
        return message;
    message.valid = true;
    message.text = arguments.at(3).toString();
    // Text that is not JSON, or whose top level is no object, gives an empty object and so event
    // id 0. The message stays valid and keeps its text, so valid alone does not mean that the JSON
    // could be parsed.
    message.object = QJsonDocument::fromJson(message.text.toUtf8()).object();
    message.eventId = toInt(message.object.value(QLatin1String("event_id")));
    return message;
}

void PageEventReader::storeLogin(const QJsonObject &content, ClientConfig *config)
{
    // Every key is written on each login, so a missing field replaces the earlier value with "0"
    // or empty text.
    config->writeSetting(UserInfo, QStringLiteral("swid"),
                         QString::number(toInt(content.value(QLatin1String("swid")))));
    config->writeSetting(UserInfo, QStringLiteral("token"), toText(content.value(QLatin1String("token"))));
    config->writeSetting(UserInfo, QStringLiteral("user_id"),
                         QString::number(toInt(content.value(QLatin1String("user_id")))));
    config->writeSetting(UserInfo, QStringLiteral("user_type"),
                         QString::number(toInt(content.value(QLatin1String("user_type")))));
    config->writeSetting(UserInfo, QStringLiteral("name"), toText(content.value(QLatin1String("name"))));
}

void PageEventReader::reloadLogin(ClassData &data, const ClientConfig *config)
{
    // The numbers come back from text, and text that is no whole number reads as 0.
    data.swid = config->readSetting(UserInfo, QStringLiteral("swid")).toInt();
    data.token = config->readSetting(UserInfo, QStringLiteral("token"));
    data.user_id = config->readSetting(UserInfo, QStringLiteral("user_id")).toInt();
    data.user_type = config->readSetting(UserInfo, QStringLiteral("user_type")).toInt();
    data.name = config->readSetting(UserInfo, QStringLiteral("name"));
}

// Each field handled here is overwritten even when the page left it out, so nothing of an earlier
// class remains in them. The login fields set by reloadLogin() are left alone.
void PageEventReader::storeEnterRoom(const QJsonObject &content, ClassData &data)
{
    data.class_id = toInt(content.value(QLatin1String("class_id")));
    data.course_id = toInt(content.value(QLatin1String("course_id")));
    data.course_name = toText(content.value(QLatin1String("course_name")));
    data.lesson_id = toInt(content.value(QLatin1String("lesson_id")));
    data.mode = toInt(content.value(QLatin1String("mode")));
    data.teacher_id = toInt(content.value(QLatin1String("teacher_id")));
    data.start_time = millisecondsToSeconds(content.value(QLatin1String("start_time")));
    data.paper_id_out_lesson = toInt(content.value(QLatin1String("paper_id_out_lesson")));
    data.paper_id_enter_lesson = toInt(content.value(QLatin1String("paper_id_enter_lesson")));

    const QJsonObject resource = objectAt(content, "resource");
    const QJsonObject room = objectAt(resource, "classRoomInfo");
    data.room_channel = toText(room.value(QLatin1String("room_channel")));
    data.channel = toText(room.value(QLatin1String("channel")));
    data.agora_token = toText(room.value(QLatin1String("agora_token")));
    data.parent_class_room_channel = toText(room.value(QLatin1String("parent_class_room_channel")));
    data.parent_class_agora_token = toText(room.value(QLatin1String("parent_class_agora_token")));

    // Both lists are filled by appending, so without clearing them the members of the previous
    // class would stay.
    data.enterRoomUsers.clear();
    data.users.clear();
    const QJsonArray users = room.value(QLatin1String("users")).toArray();
    for (const QJsonValue &user : users) {
        const RoomUser member = readRoomUser(user.toObject());
        data.users.append(member);
        data.enterRoomUsers.append(member);
    }
    data.teacher = readRoomUser(objectAt(room, "teacher"));
    data.parent_class_teacher = readRoomUser(objectAt(room, "parent_class_teacher"));
    // The type sent by the page is overridden here, whatever it was.
    data.parent_class_teacher.type = 0;

    const QJsonObject server = objectAt(resource, "serverInfo");
    data.server_ip = toText(server.value(QLatin1String("server_ip")));
    // Going through toInt() means that a port sent as text, such as "8080", is stored as "0".
    data.cport = QString::number(toInt(server.value(QLatin1String("cport"))));
    data.lessonWares.clear();
    qDebug().noquote() << "m_stNettyServer:" << LogText::of(data.server_ip) << data.cport;

    const QJsonArray wares = resource.value(QLatin1String("lessonWares")).toArray();
    for (const QJsonValue &ware : wares)
        data.lessonWares.append(readLessonWare(ware.toObject()));
}

RoomUser PageEventReader::readRoomUser(const QJsonObject &object)
{
    RoomUser user;
    user.id = toInt(object.value(QLatin1String("id")));
    user.user_id = toInt(object.value(QLatin1String("user_id")));
    user.type = toInt(object.value(QLatin1String("type")));
    user.user_name = toText(object.value(QLatin1String("user_name")));
    return user;
}

// An entry that is no object still yields a record, with zeros and empty texts, so the courseware
// list keeps the length and order of the page's array.
LessonWare PageEventReader::readLessonWare(const QJsonObject &object)
{
    LessonWare ware;
    ware.id = toInt(object.value(QLatin1String("id")));
    ware.file_ext = toText(object.value(QLatin1String("file_ext")));
    ware.file_new_name = toText(object.value(QLatin1String("file_new_name")));
    ware.file_old_name = toText(object.value(QLatin1String("file_old_name")));
    ware.upload_status = toInt(object.value(QLatin1String("upload_status")));
    ware.file_visit_path_oss = toText(object.value(QLatin1String("file_visit_path_oss")));
    ware.file_visit_path = toText(object.value(QLatin1String("file_visit_path")));
    return ware;
}
