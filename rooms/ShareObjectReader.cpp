/*
 * Turns the JSON texts of shared objects into typed values, keeping no state between calls. List
 * objects are parsed twice, first the outer array or joined text, then each entry, which is itself
 * a JSON text. An unreadable whole gives an empty result or none, while an unreadable entry is
 * noted in SkippedEntries and reading goes on. Ids that cannot be read reject their entry, whereas
 * counts go through intOf and fall back to 0.
 */
#include "rooms/ShareObjectReader.h"

#include "platform/system/LogText.h"
#include "rooms/MemberListReader.h"
#include "rooms/RoomMessage.h"
#include "rooms/SkippedEntries.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

// Malformed text, an array and the empty text all give nothing; an empty object passes, so callers
// must handle missing members.
std::optional<QJsonObject> objectOf(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// One count entry: an object whose first member (by name) is a student id and its count.
std::optional<ShareObjectReader::CountEntry> countEntry(const QString &text)
{
    const std::optional<QJsonObject> object = objectOf(text);
    // An empty object has no first member, so constBegin() must not be read before this test.
    if (!object || object->isEmpty())
        return std::nullopt;
    // Further members are ignored: {"7":3,"12":5} gives only student 12 with count 5, since "12"
    // sorts before "7".
    const std::optional<uid_t> id = MemberListReader::rtcIdOf(object->constBegin().key());
    if (!id)
        return std::nullopt;
    return ShareObjectReader::CountEntry{*id, ShareObjectReader::intOf(object->constBegin().value())};
}

// Both members must be JSON strings, as toString() gives an empty text for a JSON number. A
// picture number of "25" lies above LastIcon and rejects the entry.
std::optional<ShareObjectReader::HeaderIcon> headerOf(const QJsonObject &object)
{
    const std::optional<uid_t> uid = MemberListReader::rtcIdOf(object.value(QLatin1String("uid")).toString());
    const std::optional<int> icon =
        MemberListReader::userIdOf(object.value(QLatin1String("icon")).toString());
    if (!uid || !icon || *icon < ShareObjectReader::FirstIcon || *icon > ShareObjectReader::LastIcon)
        return std::nullopt;
    return ShareObjectReader::HeaderIcon{*uid, *icon};
}

} // namespace

int ShareObjectReader::intOf(const QJsonValue &value)
{
    // The room messages' whole-number rule, without their log line per value: one received object
    // may hold many entries.
    if (!value.isDouble() || !RoomMessage::isWholeIn(value.toDouble(), std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()))
        return 0;
    return int(value.toDouble());
}

std::optional<int> ShareObjectReader::theme(const QString &text)
{
    // Must come before the parse, which would reject the empty text and so keep the old theme
    // instead of giving 0.
    if (text.isEmpty())
        return 0;
    const std::optional<QJsonObject> object = objectOf(text);
    if (!object) {
        qWarning().noquote() << "theme: no object, theme kept:" << LogText::of(text);
        return std::nullopt;
    }
    return intOf(object->value(QLatin1String("currentindex")));
}

std::optional<bool> ShareObjectReader::outTestStatus(const QString &text)
{
    const std::optional<QJsonObject> object = objectOf(text);
    if (!object) {
        qWarning().noquote() << "out_test: no object:" << LogText::of(text);
        return std::nullopt;
    }
    // A missing or non-boolean status reads as false, so {"status":1} gives false and not an empty
    // result.
    return object->value(QLatin1String("status")).toBool();
}

QVector<ShareObjectReader::CountEntry> ShareObjectReader::countObject(const QString &text)
{
    QVector<CountEntry> entries;
    const std::optional<QJsonObject> object = objectOf(text);
    if (!object) {
        qWarning().noquote() << "starcount: no object:" << LogText::of(text);
        return entries;
    }
    SkippedEntries skipped("starcount");
    // A JSON object's members come in the order of their names.
    for (auto it = object->constBegin(); it != object->constEnd(); ++it) {
        // {"12":5,"7":"x"} gives student 12 with 5 and student 7 with 0: a bad count keeps its
        // entry, only a bad id drops it.
        const std::optional<uid_t> id = MemberListReader::rtcIdOf(it.key());
        if (!id) {
            skipped.add(it.key());
            continue;
        }
        entries.append({*id, intOf(it.value())});
    }
    return entries;
}

int ShareObjectReader::CountList::positionOf(uid_t id) const
{
    // Searching from the end makes a student's later entry win; empty entries are passed over but
    // still count in the index.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i) && entries.at(i)->id == id)
            return i;
    }
    return -1;
}

std::optional<ShareObjectReader::CountList>
ShareObjectReader::countList(const QString &key, const QString &text, ShareKeyRouter::Delivery delivery)
{
    CountList list;
    // A named variable, so that the bytes outlive the pointer handed to skipped.
    const QByteArray what = key.toUtf8();
    SkippedEntries skipped(what.constData());
    // Appends even when the entry is unreadable: in {"7":3}##x##{"12":5} the middle entry is empty
    // and student 12 stays at position 2.
    const auto read = [&](const QString &entryText) {
        std::optional<CountEntry> entry = countEntry(entryText);
        if (!entry)
            skipped.add(entryText);
        list.entries.append(entry);
    };
    if (delivery == ShareKeyRouter::Delivery::Fetched) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray()) {
            qWarning().noquote() << "json" << key << "error:" << LogText::of(text);
            return std::nullopt;
        }
        const QJsonArray array = document.array();
        list.entries.reserve(array.size());
        // An element that is not a string becomes the empty text and so an empty entry.
        for (const QJsonValue &element : array)
            read(element.toString());
        return list;
    }
    // Tested before the key, so any key may bring a joined list. Empty pieces are kept: {"7":3}##
    // gives two entries, the second empty, and is not single.
    if (text.contains(QLatin1String("##"))) {
        const QStringList pieces = text.split(QStringLiteral("##"));
        list.entries.reserve(pieces.size());
        for (const QString &piece : pieces)
            read(piece);
        return list;
    }
    if (key != QLatin1String("starcount"))
        return std::nullopt;
    const std::optional<CountEntry> entry = countEntry(text);
    if (!entry) {
        qWarning().noquote() << "json starcount error:" << LogText::of(text);
        return std::nullopt;
    }
    // Tells the caller that index 0 here is no place in a ranking.
    list.single = true;
    list.entries.append(entry);
    return list;
}

std::optional<int> ShareObjectReader::answerSequence(const QString &text, int classId)
{
    const std::optional<QJsonObject> object = objectOf(text);
    const QString name = QString::number(classId);
    // The member's presence is tested separately because intOf gives 0 for a missing one. For
    // class 42, {"42":3} gives 3 and {"42":"x"} gives 0.
    if (!object || !object->contains(name)) {
        qWarning() << "json answersequence error: no question number for class" << classId;
        return std::nullopt;
    }
    return intOf(object->value(name));
}

ShareObjectReader::HeaderList ShareObjectReader::headerList(const QString &text)
{
    HeaderList list;
    // The empty text is also a parse error, so it must be caught here or it would come out as
    // Other.
    if (text.isEmpty()) {
        list.form = HeaderList::Empty;
        return list;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qWarning().noquote() << "header: no list:" << LogText::of(text);
        // The form is still its default, Other, which keeps an unreadable text distinct from an
        // empty one.
        return list;
    }
    // Set before the entries are read, so an array without one readable entry is still a List,
    // with no icons.
    list.form = HeaderList::List;
    SkippedEntries skipped("header");
    for (const QJsonValue &element : document.array()) {
        const std::optional<QJsonObject> object = objectOf(element.toString());
        const std::optional<HeaderIcon> icon = object ? headerOf(*object) : std::nullopt;
        if (icon)
            list.icons.append(*icon);
        else
            skipped.add(element.toString());
    }
    return list;
}

std::optional<ShareObjectReader::HeaderIcon> ShareObjectReader::headerEntry(const QString &text)
{
    const std::optional<QJsonObject> object = objectOf(text);
    if (!object) {
        qWarning().noquote() << "header update: no object:" << LogText::of(text);
        return std::nullopt;
    }
    // Applies the same id and picture rules as the list entries.
    const std::optional<HeaderIcon> icon = headerOf(*object);
    if (!icon)
        qWarning().noquote() << "header update: no student or no picture number:" << LogText::of(text);
    return icon;
}
