#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantList>

struct ClassData;
struct LessonWare;
struct RoomUser;
class ClientConfig;

// Reads the lobby page's events: the message itself, and what the login and enter-room events
// store in the class data and "setting.ini". Missing or mistyped values read as 0, false or
// empty; no event is refused for them.
class PageEventReader
{
public:
    struct Message
    {
        bool valid = false; // a "postMessage" call with its JSON text
        int eventId = 0;
        QJsonObject object; // the whole message
        QString text;       // the JSON text as the page sent it
        QJsonValue content() const { return object.value(QLatin1String("content")); }
    };

    // arguments: [frame id, "invokeMethod", method name, JSON text, ...]. Lists that are too
    // short or name another method give an invalid message.
    static Message read(const QVariantList &arguments);

    // Login (1000): writes the login to the group "UserInfo" of the settings.
    static void storeLogin(const QJsonObject &content, ClientConfig *config);
    // The login as "setting.ini" holds it, into the class data.
    static void reloadLogin(ClassData &data, const ClientConfig *config);
    // Enter room (1002): the class, its members, channels, server and courseware.
    static void storeEnterRoom(const QJsonObject &content, ClassData &data);
    // A member, teacher or courseware record of the enter-room event, read with the same strict
    // conversions: "42" as text, 3.7 or true read as 0.
    static RoomUser readRoomUser(const QJsonObject &object);
    static LessonWare readLessonWare(const QJsonObject &object);

    // The conversions every page value goes through.
    static int toInt(const QJsonValue &value);
    static QString toText(const QJsonValue &value);
    static bool toBool(const QJsonValue &value);
    // A millisecond time (number, rounded, or numeric text) as whole seconds, cut down.
    static int millisecondsToSeconds(const QJsonValue &value);
};
