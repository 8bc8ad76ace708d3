/*
 * Turns the message server's texts about lists, arrivals and departures into records and ids the
 * rooms can work with. Each id goes through one digit parser and then a range check for its kind,
 * so the three readers agree on what counts as an id. Unusable input ends as an empty optional, a
 * left-out member or an Unreadable departure, never as a record with a made-up id. No state is
 * kept between calls.
 */
#include "rooms/MemberListReader.h"

#include "platform/system/LogText.h"
#include "rooms/SkippedEntries.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

namespace {

// A decimal text of at most ten digits: its value, or nothing.
std::optional<qint64> decimal(const QString &text)
{
    // Ten digits are enough for 4294967295, and the largest text let through, 9999999999, is far
    // below the qint64 limit, so the loop cannot overflow.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        // Only ASCII digits pass: a sign, a blank or a digit of another script refuses the whole
        // text. Leading zeros are allowed, so "007" gives 7.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// A value for a log line: a text quoted and cut short, anything else by its type.
QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return QLatin1Char('"') + LogText::of(value.toString()) + QLatin1Char('"');
    case QJsonValue::Double:
        return QStringLiteral("a JSON number");
    case QJsonValue::Undefined:
        return QStringLiteral("missing");
    default:
        return QStringLiteral("a JSON value of another type");
    }
}

// Only the first role counts. A missing role, or one that is no array, reads as an empty array and
// so means no student.
bool isStudent(const QJsonObject &member)
{
    const QJsonArray roles = member.value(QLatin1String("role")).toArray();
    return !roles.isEmpty() && roles.first().toString() == QLatin1String("STUDENT");
}

} // namespace

std::optional<int> MemberListReader::userIdOf(const QString &text)
{
    const std::optional<qint64> value = decimal(text);
    // The range is checked while the value is still 64 bits wide: 2147483647 passes, 2147483648 is
    // refused instead of turning negative in the cast.
    if (!value || *value <= 0 || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

std::optional<uid_t> MemberListReader::rtcIdOf(const QString &text)
{
    const std::optional<qint64> value = decimal(text);
    // All bits set marks a free tile, so it is no member's id.
    if (!value || *value <= 0 || *value >= std::numeric_limits<quint32>::max())
        return std::nullopt;
    return uid_t(*value);
}

std::optional<QVector<MemberRecord>> MemberListReader::readList(const QString &text,
                                                                const Exclusions &exclusions)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << "member list: not JSON (" << error.errorString()
                             << "), members kept:" << LogText::of(text);
        return std::nullopt;
    }
    if (!document.isArray()) {
        qWarning().noquote() << "member list: not an array, members kept:" << LogText::of(text);
        return std::nullopt;
    }
    // From here on the result is a list, even an empty one: "[]" means that no student is there,
    // while nothing means that the text told us nothing.
    QVector<MemberRecord> students;
    SkippedEntries unusable("member list: students without usable ids (not seated)");
    SkippedEntries repeated("member list: students listed again");
    const QJsonArray members = document.array();
    for (int i = 0; i < members.size(); ++i) {
        // An element that is no object becomes an empty one, has no role and is skipped without a
        // log line.
        const QJsonObject member = members.at(i).toObject();
        if (!isStudent(member))
            continue;
        const QJsonValue idValue = member.value(QLatin1String("id"));
        const QJsonValue agoraValue = member.value(QLatin1String("agoraId"));
        // toString gives an empty text for a missing value and for a JSON number alike, and the id
        // readers refuse an empty text.
        const std::optional<int> userId = userIdOf(idValue.toString());
        const std::optional<uid_t> agoraId = rtcIdOf(agoraValue.toString());
        if (!userId || !agoraId) {
            unusable.add(QStringLiteral("member %1: id %2, agoraId %3")
                             .arg(i)
                             .arg(describe(idValue), describe(agoraValue)));
            continue;
        }
        // One matching id is enough to leave a member out. The defaults of Exclusions (0 and all
        // bits set) are values the id readers refuse, so unset exclusions match nobody.
        if (*userId == exclusions.teacherUserId || *userId == exclusions.ownUserId ||
            *agoraId == exclusions.ownAgoraId)
            continue;
        // The first entry of an RTC id wins. The user id is not compared: one account listed under
        // two RTC ids gives two records.
        const auto same = std::find_if(students.cbegin(), students.cend(),
                                       [&](const MemberRecord &r) { return r.agoraId == *agoraId; });
        if (same != students.cend()) {
            repeated.add(QStringLiteral("member %1: agoraId %2").arg(i).arg(*agoraId));
            continue;
        }
        students.append({*agoraId, *userId, member.value(QLatin1String("name")).toString()});
    }
    return students;
}

std::optional<MemberRecord> MemberListReader::readJoin(const QString &userIdText, const QString &name,
                                                       const QString &agoraIdText)
{
    // Unlike readList, this checks no role, no exclusions and no repeats; those are left to the
    // caller.
    const std::optional<int> userId = userIdOf(userIdText);
    const std::optional<uid_t> agoraId = rtcIdOf(agoraIdText);
    if (!userId || !agoraId) {
        qWarning().noquote() << "member join: no usable ids, not seated: user id" << LogText::of(userIdText)
                             << "RTC id" << LogText::of(agoraIdText);
        return std::nullopt;
    }
    return MemberRecord{*agoraId, *userId, name};
}

MemberListReader::Leave MemberListReader::readLeave(const QString &text, int teacherUserId)
{
    // With teacher 57, "T57" gives Teacher and "T58" gives Unreadable. A text with the "T" never
    // goes on to the student branch.
    if (text.startsWith(QLatin1Char('T'))) {
        const std::optional<int> userId = userIdOf(text.mid(1));
        if (userId && *userId == teacherUserId)
            return {Leave::Teacher, *userId};
        qWarning().noquote() << "member left: not this class's teacher:" << LogText::of(text);
        return {};
    }
    const std::optional<int> userId = userIdOf(text);
    if (!userId) {
        qWarning().noquote() << "member left: no user id:" << LogText::of(text);
        return {};
    }
    // Any valid id counts as a student's here; whether such a member is known is not checked.
    return {Leave::Student, *userId};
}
