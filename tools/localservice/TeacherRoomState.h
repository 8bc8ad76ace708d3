#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What the teacher's own client keeps of the room's state while it teaches: the room information
// ("classroominfo", and "largeclassroominfo" in the large class) that the server stores and that a
// student who comes in, or comes back, reads first. The teacher's client writes it whenever the
// teacher changes what it describes, so it never tells an older page than the teacher's last
// command:
//
//   "function_switch" "board" / "ppt"           "currentpage" "board" / "ppt"
//   "doc" "turn" / "open" with content           "content" takes the command's docId, page and step
//   "pk" with "ratio" / "score"                  "ratio" / "score"
//
// A write of some members of a room information (the start or end of a break: {"rest": true})
// changes those members; the others stay as they were.
class TeacherRoomState
{
public:
    // The key under which the teacher's room messages are kept.
    static const QString RoomInfoKey;

    // A key whose value is a room information.
    static bool isRoomInfo(const QString &key);
    // The stored room information after the teacher's room message; none when the message changes
    // nothing of it.
    static std::optional<QString> afterCommand(const QString &stored, const QJsonObject &message);
    // The stored room information after the teacher writes `written` into it: its members replace
    // those of the stored object. A written value that is no JSON object replaces the whole.
    static QString afterWrite(const QString &stored, const QString &written);
};
