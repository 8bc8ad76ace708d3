/*
 * Parses the reply body once, in the constructor, and keeps just its top object; check() then
 * reads the "meta" object out of it and turns a rule into a verdict.
 */
#include "app/ApiReply.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

ApiReply::ApiReply(const QString &body) : m_empty(body.isEmpty())
{
    if (m_empty)
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    m_json = error.error == QJsonParseError::NoError && !doc.isNull();
    if (m_json)
        m_top = doc.object();
}

QJsonObject ApiReply::meta() const
{
    return m_top.value(QStringLiteral("meta")).toObject();
}

ApiReply::Verdict ApiReply::check(Rule rule) const
{
    const QJsonObject envelope = meta();
    // A missing key gives an undefined value, which isBool() rejects, so neither an absent
    // "success" nor a 1 counts as true or false.
    const QJsonValue success = envelope.value(QStringLiteral("success"));
    switch (rule) {
    case Rule::Message:
        // This test must come first: an empty body is not JSON either, and the next test would
        // turn it into true.
        if (m_empty)
            return {false, false};
        if (!m_json)
            return {true, false};
        if (success.isBool() && success.toBool() && envelope.contains(QStringLiteral("message")) &&
            envelope.value(QStringLiteral("message")).toString() != QLatin1String("ok"))
            return {false, false};
        return {true, true};
    case Rule::RefuseFalse:
        if (!m_json)
            return {true, false};
        if (success.isBool() && !success.toBool())
            return {false, false};
        return {true, true};
    case Rule::Strict:
        return {m_json && success.isBool() && success.toBool(), false};
    }
    return {false, false};
}

int ApiReply::toInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // 2.0 gives 2, while 2.5 and 3000000000 give 0. The range is tested before the cast because
    // converting an out-of-range double to int is undefined.
    if (std::trunc(d) != d || d < double(std::numeric_limits<int>::min()) ||
        d > double(std::numeric_limits<int>::max()))
        return 0;
    return int(d);
}
