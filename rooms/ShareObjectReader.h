#pragma once

#include "rooms/ShareKeyRouter.h"

#include <QJsonValue>
#include <QString>
#include <QVector>

#include <optional>
#include <sys/types.h>

// Readers of the classroom's shared objects besides the room info and the teams: the ranking
// theme, the out-of-class test switch, the per-student counts ("starcount", "likecount",
// "scorecount"), the question number ("answersequence") and the head pictures ("header"). No
// widgets. Student ids (object member names, "uid" texts) are RTC ids and are converted once,
// here; an entry whose id is no positive number names nobody and is dropped (logged).
class ShareObjectReader
{
public:
    // A whole JSON number within int; 0 for anything else (missing, another type, a fraction,
    // out of range).
    static int intOf(const QJsonValue &value);

    // "theme": the ranking list's theme index. The empty text means 0; an object gives its
    // "currentindex" (0 when missing); anything else gives nothing (the theme stays).
    static std::optional<int> theme(const QString &text);

    // "out_test": {"status": bool}; nothing when the text is no object.
    static std::optional<bool> outTestStatus(const QString &text);

    struct CountEntry
    {
        uid_t id = 0;
        int count = 0;

        bool operator==(const CountEntry &other) const { return id == other.id && count == other.count; }
    };

    // The small and sixteen-seat rooms' "starcount": one object, student id to count, in the
    // order of the ids as texts ("12" before "7"). A text that does not parse gives no entries.
    static QVector<CountEntry> countObject(const QString &text);

    // The large room's count lists ("starcount", "likecount", "scorecount"). Each entry is a JSON
    // text of an object with one member (student id to count); an entry that is no such object
    // (or whose id is no number) is empty but still takes its position. Fetched: a JSON array of
    // entry texts. Live: the entries joined by "##"; for "starcount" also one entry alone
    // (single), which leaves the own position as it was; without "##" the other lists change
    // nothing.
    struct CountList
    {
        bool single = false;
        QVector<std::optional<CountEntry>> entries;

        // The position of the last entry of that student; -1 when none.
        int positionOf(uid_t id) const;
    };
    static std::optional<CountList> countList(const QString &key, const QString &text,
                                              ShareKeyRouter::Delivery delivery);

    // "answersequence": the question number of the class (the member named by the class id);
    // nothing (logged) when the class has none.
    static std::optional<int> answerSequence(const QString &text, int classId);

    // "header": head pictures, numbered FirstIcon to LastIcon.
    static constexpr int FirstIcon = 1;
    static constexpr int LastIcon = 24;
    struct HeaderIcon
    {
        uid_t uid = 0;
        int icon = FirstIcon;

        bool operator==(const HeaderIcon &other) const { return uid == other.uid && icon == other.icon; }
    };
    struct HeaderList
    {
        enum Form
        {
            // A JSON array of entry texts {"uid": text, "icon": text}.
            List,
            // The empty text: nobody has chosen a picture yet.
            Empty,
            // Anything else: nothing to apply.
            Other,
        };
        Form form = Other;
        // The readable entries, in list order; one with an unknown picture number is dropped.
        QVector<HeaderIcon> icons;
    };
    static HeaderList headerList(const QString &text);
    // One live entry (an object).
    static std::optional<HeaderIcon> headerEntry(const QString &text);
};
