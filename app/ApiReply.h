#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The service's reply envelope: {"meta": {"success": bool, "message": text}, "data": ...}.
// Each API call judges a reply by one of three rules.
class ApiReply
{
public:
    enum class Rule
    {
        // Empty body: false. Not JSON: true, no data. "success" true with a "message"
        // other than "ok": false. Anything else: the data step runs, true.
        Message,
        // Not JSON (an empty body included): true, no data. "success" false: false.
        // Anything else: the data step runs, true.
        RefuseFalse,
        // True only when "success" is the boolean true; never a data step.
        Strict,
    };

    struct Verdict
    {
        bool result = false;
        bool runData = false;
    };

    explicit ApiReply(const QString &body);

    bool isEmpty() const { return m_empty; }
    bool isJson() const { return m_json; }
    // The top object; empty when the body is not JSON or its top is an array.
    const QJsonObject &top() const { return m_top; }
    QJsonObject meta() const;
    bool hasData() const { return m_top.contains(QStringLiteral("data")); }
    QJsonValue data() const { return m_top.value(QStringLiteral("data")); }
    bool hasSuccess() const { return meta().contains(QStringLiteral("success")); }

    Verdict check(Rule rule) const;

    // The integer of a JSON number, 0 for anything that is not a whole number in 32-bit range.
    static int toInt(const QJsonValue &value);

private:
    bool m_empty;
    bool m_json = false;
    QJsonObject m_top;
};
