/*
 * Turns scenario JSON into a Scenario, and the frame descriptions inside it into SocketFrames.
 * load hands a file's bytes to parse, which reads the steps in order and gives the result out only
 * when all of them were read. Members of a wrong type mostly fall back to their defaults; what
 * fails is a file that can't be opened, a root that is no object, or an "on" or "expect" of the
 * wrong kind. Match decides later whether a received frame fits, and buildFrame relies on
 * valueText to make body text of any JSON value.
 */
#include "tools/localservice/Scenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Takes 101 as a bare frame type, or an object with "type" and "contains", each of which may be
// missing. A missing type, or one that is no whole number, becomes 0 and so matches every type.
// Anything else, null included, is an error for the caller to report.
bool parseMatch(const QJsonValue &value, Scenario::Match *match)
{
    if (value.isDouble()) {
        match->type = qint16(value.toInt());
        return true;
    }
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        match->type = qint16(o.value(QLatin1String("type")).toInt());
        match->contains = o.value(QLatin1String("contains")).toString();
        return true;
    }
    return false;
}

void addEntry(SocketFrame *frame, qint32 key, const QString &text)
{
    frame->addEntry(key, text);
}

} // namespace

bool Scenario::Match::matches(const SocketFrame &frame) const
{
    if (type != 0 && frame.type != type)
        return false;
    if (contains.isEmpty())
        return true;
    // The text has to lie within a single entry, in the same case; it is not looked for across two
    // entries.
    for (int i = 0; i < frame.entries.size(); ++i) {
        if (frame.entryText(i).contains(contains))
            return true;
    }
    return false;
}

bool Scenario::load(const QString &path, Scenario *out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    return parse(file.readAll(), out, error);
}

bool Scenario::parse(const QByteArray &json, Scenario *out, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A syntax error leaves a null document, which is no object either, so this one test covers
    // both cases and parseError tells them apart.
    if (!doc.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("not a JSON object");
        return false;
    }
    const QJsonObject root = doc.object();
    // Filled apart from the caller's object, which keeps its old contents when a step is refused.
    Scenario s;
    for (const QJsonValue &room : root.value(QLatin1String("rooms")).toArray())
        s.rooms.append(valueText(room));
    s.teacher = root.value(QLatin1String("teacher")).toObject();
    s.classmates = root.value(QLatin1String("classmates")).toArray();
    s.autoReplies = root.value(QLatin1String("autoReplies")).toBool(true);
    s.share = root.value(QLatin1String("share")).toObject();
    const QJsonArray steps = root.value(QLatin1String("steps")).toArray();
    for (int i = 0; i < steps.size(); ++i) {
        const QJsonObject o = steps.at(i).toObject();
        Step step;
        // Asking for presence first makes a missing "on" mean no trigger, while "on": null is
        // reported as an error.
        if (o.contains(QLatin1String("on"))) {
            step.hasTrigger = parseMatch(o.value(QLatin1String("on")), &step.trigger);
            if (!step.hasTrigger) {
                *error = QStringLiteral("step %1: \"on\" must be a type or an object").arg(i);
                return false;
            }
        }
        // "delay" wins over "wait": {"wait": 500} gives 500, both together give the delay, neither
        // gives 0.
        step.delayMs = o.value(QLatin1String("delay")).toInt(o.value(QLatin1String("wait")).toInt());
        if (o.contains(QLatin1String("expect"))) {
            step.hasExpect = parseMatch(o.value(QLatin1String("expect")), &step.expect);
            if (!step.hasExpect) {
                *error = QStringLiteral("step %1: \"expect\" must be a type or an object").arg(i);
                return false;
            }
        }
        step.timeoutMs = o.value(QLatin1String("timeout")).toInt(step.timeoutMs);
        step.send = o.value(QLatin1String("send")).toObject();
        step.share = o.value(QLatin1String("share")).toObject();
        step.close = o.value(QLatin1String("close")).toBool();
        // true gives 0 (for good), false gives -1 (not silent) and 20000 stays 20000. A negative
        // number is raised to 0 and so also means for good; any other type leaves the default of
        // -1.
        const QJsonValue silent = o.value(QLatin1String("silent"));
        if (silent.isBool())
            step.silentMs = silent.toBool() ? 0 : -1;
        else if (silent.isDouble())
            step.silentMs = qMax(0, silent.toInt());
        s.steps.append(step);
    }
    *out = s;
    return true;
}

QString Scenario::teacherId() const
{
    return valueText(teacher.value(QLatin1String("id")));
}

QString Scenario::valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Ids may be written as numbers. The default of 6 digits would turn 1234567 into
        // "1.23457e+06"; with 17 it stays "1234567".
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Null and missing members end here as empty text, so callers need not test for them first.
    default:
        return QString();
    }
}

SocketFrame Scenario::buildFrame(const QJsonObject &spec, const QString &roomId, const QString &defaultFrom)
{
    SocketFrame frame;
    frame.type = qint16(spec.value(QLatin1String("type")).toInt());
    frame.roomId = roomId;
    // A "from" that is present counts even when it is empty; the default applies only when the
    // member is missing.
    frame.userId =
        spec.contains(QLatin1String("from")) ? valueText(spec.value(QLatin1String("from"))) : defaultFrom;
    frame.extra = spec.value(QLatin1String("extra")).toString();
    frame.value = spec.value(QLatin1String("value")).toInt();

    const QString key = valueText(spec.value(QLatin1String("key")));
    const QString kind = spec.contains(QLatin1String("kind")) ? valueText(spec.value(QLatin1String("kind")))
                                                              : QStringLiteral("1");
    const QString content = valueText(spec.value(QLatin1String("content")));
    // The short members are read only for the frame type they belong to; the body of any other
    // type comes from "entries" alone.
    switch (SocketMsgType(frame.type)) {
    case SocketMsgType::RoomMessage:
        if (spec.contains(QLatin1String("message")))
            addEntry(&frame, 1, valueText(spec.value(QLatin1String("message"))));
        break;
    case SocketMsgType::MemberEvent:
        // The event number is itself the entry's key, with "data" as its text.
        if (spec.contains(QLatin1String("event")))
            addEntry(&frame, spec.value(QLatin1String("event")).toInt(),
                     valueText(spec.value(QLatin1String("data"))));
        break;
    case SocketMsgType::ShareContent:
        // Here entry 2 is the kind and entry 3 the content.
        if (spec.contains(QLatin1String("key"))) {
            addEntry(&frame, 1, key);
            addEntry(&frame, 2, kind);
            addEntry(&frame, 3, content);
        }
        break;
    case SocketMsgType::ShareContentUpdated:
        // The other way round from ShareContent: entry 2 is the content and entry 3 the kind.
        if (spec.contains(QLatin1String("key"))) {
            addEntry(&frame, 1, key);
            addEntry(&frame, 2, content);
            addEntry(&frame, 3, kind);
        }
        break;
    default:
        break;
    }
    // Added after the short members, not in place of them. The object is walked in the text order
    // of its names, so "10" comes before "2"; a name that is no number becomes key 0.
    const QJsonObject entries = spec.value(QLatin1String("entries")).toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        addEntry(&frame, it.key().toInt(), valueText(it.value()));
    return frame;
}
