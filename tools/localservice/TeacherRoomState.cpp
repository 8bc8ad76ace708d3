/*
 * Computes the next text of a stored JSON object from its present text and either a room message
 * or a written value. Nothing is kept between calls: the caller passes the stored text in and gets
 * the new text back, and storing it is left to the caller. Stored text that does not parse as an
 * object counts as an empty one, so the result is then built from the new members alone.
 */
#include "tools/localservice/TeacherRoomState.h"

#include <QJsonDocument>

const QString TeacherRoomState::RoomInfoKey = QStringLiteral("classroominfo");

namespace {

// The stored object; an empty one when nothing (or no object) is stored.
QJsonObject storedObject(const QString &stored)
{
    return QJsonDocument::fromJson(stored.toUtf8()).object();
}

QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

bool TeacherRoomState::isRoomInfo(const QString &key)
{
    return key == RoomInfoKey || key == QLatin1String("largeclassroominfo");
}

std::optional<QString> TeacherRoomState::afterCommand(const QString &stored, const QJsonObject &message)
{
    const QString domain = message.value(QLatin1String("domain")).toString();
    const QString command = message.value(QLatin1String("command")).toString();
    const QJsonValue content = message.value(QLatin1String("content"));
    QJsonObject state = storedObject(stored);
    // The command itself becomes the value, so any other command has to be turned away first.
    if (domain == QLatin1String("function_switch")) {
        if (command != QLatin1String("board") && command != QLatin1String("ppt"))
            return std::nullopt;
        state.insert(QStringLiteral("currentpage"), command);
    } else if (domain == QLatin1String("doc")) {
        if ((command != QLatin1String("turn") && command != QLatin1String("open")) || !content.isObject())
            return std::nullopt;
        // Merged one level down, so members the message leaves out survive: a stored
        // {"docId":7,"page":2} and a given {"page":3} make {"docId":7,"page":3}.
        QJsonObject page = state.value(QLatin1String("content")).toObject();
        const QJsonObject given = content.toObject();
        for (auto it = given.begin(); it != given.end(); ++it)
            page.insert(it.key(), it.value());
        state.insert(QStringLiteral("content"), page);
    } else if (domain == QLatin1String("pk")) {
        // Content that is no object reads as an empty one and so ends as no change. The command is
        // not looked at here.
        const QJsonObject given = content.toObject();
        bool changed = false;
        for (const char *member : {"ratio", "score"}) {
            if (given.contains(QLatin1String(member))) {
                state.insert(QLatin1String(member), given.value(QLatin1String(member)));
                changed = true;
            }
        }
        if (!changed)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return text(state);
}

QString TeacherRoomState::afterWrite(const QString &stored, const QString &written)
{
    const QJsonDocument given = QJsonDocument::fromJson(written.toUtf8());
    if (!given.isObject())
        return written;
    QJsonObject state = storedObject(stored);
    const QJsonObject members = given.object();
    // Replaces top-level members whole: a written "content" drops the stored one's other members,
    // unlike the merge in afterCommand().
    for (auto it = members.begin(); it != members.end(); ++it)
        state.insert(it.key(), it.value());
    return text(state);
}
