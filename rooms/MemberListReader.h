#pragma once

#include "rooms/MemberRecord.h"

#include <QString>
#include <QVector>

#include <optional>

// Reads what the message server says about the room's members: the member list (a JSON array of
// {"id": user id, "name", "agoraId": RTC id, "role": [first "STUDENT" or "TEACHER"]}, every id a
// decimal text), one arrival and one departure. No widgets.
//
// An id must be a text holding a positive decimal number (an RTC id up to 2^32 - 1, a user id up
// to 2^31 - 1); a member whose ids are anything else (a JSON number, "x", "0", "-3") cannot be
// bound to a seat nor found again when it leaves, so it is left out and logged.
class MemberListReader
{
public:
    // Who the list must not seat: the teacher and the student at this client.
    struct Exclusions
    {
        int teacherUserId = 0;
        int ownUserId = 0;
        uid_t ownAgoraId = uid_t(-1);
    };

    // The students of a member list, in list order, each RTC id once (a repeated one is logged
    // and left out). Nothing, with a log line, when the text is no JSON or no array: the caller
    // keeps the members and seats it has.
    static std::optional<QVector<MemberRecord>> readList(const QString &text, const Exclusions &exclusions);

    // One arriving member from the texts of the join event; nothing (logged) when an id is no
    // positive number.
    static std::optional<MemberRecord> readJoin(const QString &userIdText, const QString &name,
                                                const QString &agoraIdText);

    // The member-left text: the departing user's id as decimal text, or "T" followed by the
    // teacher's user id when the teacher leaves. It is no JSON.
    struct Leave
    {
        enum Kind
        {
            Student,
            Teacher,
            // Neither (logged): nobody is freed.
            Unreadable,
        };
        Kind kind = Unreadable;
        // The departing user's id (Student and Teacher).
        int userId = 0;
    };
    static Leave readLeave(const QString &text, int teacherUserId);

    // The id readers: a text of 1 to 10 ASCII digits whose value is positive and in range.
    static std::optional<int> userIdOf(const QString &text);
    static std::optional<uid_t> rtcIdOf(const QString &text);
};
