/*
 * Turns parameter writes of several shapes into one JSON object and hands it to
 * SimRtcEngine::applyParameters, whose result goes back to the caller unchanged. Each setter logs
 * its arguments before checking them, so a refused call still shows in the call log. A null
 * argument, or text that does not parse to a JSON object, gives -ERR_INVALID_ARGUMENT and never
 * reaches applyParameters.
 */
#include "platform/rtc/SimRtcParameter.h"

#include "platform/rtc/SimRtcEngine.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace agora {
namespace rtc {

namespace {
// Logs a null pointer as the word null, which keeps it apart from an empty string.
QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QStringLiteral("null");
}
} // namespace

void SimRtcParameter::release()
{
    // Logged before the delete, since m_engine goes with the object.
    m_engine->log(QStringLiteral("IRtcEngineParameter::release()"));
    delete this;
}

int SimRtcParameter::setParameters(const char *parameters)
{
    m_engine->log(QStringLiteral("IRtcEngineParameter::setParameters(%1)").arg(text(parameters)));
    if (!parameters)
        return -ERR_INVALID_ARGUMENT;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(parameters));
    if (!doc.isObject())
        return -ERR_INVALID_ARGUMENT;
    return m_engine->applyParameters(doc.object());
}

int SimRtcParameter::setObject(const char *key, const char *value)
{
    m_engine->log(QStringLiteral("IRtcEngineParameter::setObject(%1, %2)").arg(text(key), text(value)));
    if (!key || !value)
        return -ERR_INVALID_ARGUMENT;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(value));
    if (!doc.isObject())
        return -ERR_INVALID_ARGUMENT;
    // The parsed object is nested under its key: a with {"b":1} becomes {"a":{"b":1}}.
    return m_engine->applyParameters(QJsonObject{{QString::fromUtf8(key), doc.object()}});
}

int SimRtcParameter::setInt(const char *key, int value)
{
    m_engine->log(QStringLiteral("IRtcEngineParameter::setInt(%1, %2)").arg(text(key)).arg(value));
    if (!key)
        return -ERR_INVALID_ARGUMENT;
    return m_engine->applyParameters(QJsonObject{{QString::fromUtf8(key), value}});
}

int SimRtcParameter::setBool(const char *key, bool value)
{
    m_engine->log(QStringLiteral("IRtcEngineParameter::setBool(%1, %2)")
                      .arg(text(key), value ? QStringLiteral("true") : QStringLiteral("false")));
    if (!key)
        return -ERR_INVALID_ARGUMENT;
    return m_engine->applyParameters(QJsonObject{{QString::fromUtf8(key), value}});
}

} // namespace rtc
} // namespace agora
