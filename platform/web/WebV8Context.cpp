/*
 * Connects one page context with the native handlers bound to its page objects. Calls from the
 * page enter through execute, which picks the handler by object name and decodes the tagged
 * arguments; events go the other way as a signal of the bridge that carries the context's
 * identifier. invalidate ends both directions, after which the context may still be held but
 * reaches nothing.
 */
#include "platform/web/WebV8Context.h"

#include "platform/system/LogText.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebRenderBridge.h"
#include "platform/web/WebV8Handler.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariantMap>

#include <cmath>
#include <limits>

// Browser and frame are kept as weak references, so a context that someone still holds does not
// keep them alive. The bridge is a plain pointer, so invalidate has to be called before the bridge
// is destroyed.
WebV8Context::WebV8Context(int identifier, const std::shared_ptr<WebBrowser> &browser,
                           const std::shared_ptr<WebFrame> &frame, WebRenderBridge *bridge)
    : m_identifier(identifier), m_browser(browser), m_frame(frame), m_bridge(bridge)
{
}

int WebV8Context::identifier() const
{
    return m_identifier;
}

std::shared_ptr<WebBrowser> WebV8Context::browser() const
{
    // Null once the browser has gone, even while the context itself is still held.
    return m_browser.lock();
}

std::shared_ptr<WebFrame> WebV8Context::frame() const
{
    return m_frame.lock();
}

bool WebV8Context::isValid() const
{
    return m_bridge != nullptr;
}

void WebV8Context::setObjectHandler(const QString &objectName, const std::shared_ptr<WebV8Handler> &handler)
{
    // A second handler under the same name replaces the first.
    m_handlers.insert(objectName, handler);
}

bool WebV8Context::sendToScript(const QString &objectName, const QString &eventName,
                                const QVariantList &arguments)
{
    if (!m_bridge)
        return false;
    emit m_bridge->scriptEvent(m_identifier, objectName, eventName, arguments);
    // True means only that the signal was emitted, not that a script listened to it.
    return true;
}

void WebV8Context::invalidate()
{
    m_bridge = nullptr;
    m_handlers.clear();
}

void WebV8Context::execute(const QString &objectName, const QString &functionName,
                           const QVariantList &taggedArguments)
{
    // The local shared pointer keeps the handler alive during the call, even if the call leads to
    // invalidate, which empties the table.
    const auto handler = m_handlers.value(objectName);
    if (!handler) {
        qWarning().noquote() << "WebV8Context: no native object" << LogText::of(objectName) << "for"
                             << LogText::of(functionName);
        return;
    }
    QVariantList arguments;
    arguments.reserve(taggedArguments.size());
    // A malformed argument becomes null and is not dropped, so the others keep their positions.
    for (const QVariant &tagged : taggedArguments)
        arguments.append(decodeArgument(tagged));
    if (!handler->execute(functionName, arguments))
        qWarning().noquote() << "WebV8Context: unknown function" << LogText::of(objectName)
                             << LogText::of(functionName);
}

QVariant WebV8Context::decodeArgument(const QVariant &tagged)
{
    const QVariantMap entry = tagged.toMap();
    const QString kind = entry.value(QStringLiteral("t")).toString();
    const QVariant value = entry.value(QStringLiteral("v"));
    bool ok = false;
    if (kind == QLatin1String("b") && value.type() == QVariant::Bool)
        return value.toBool();
    // JSON has a single number type, so the tag decides: 3 tagged "i" becomes the int 3, tagged
    // "d" the double 3.0.
    if (kind == QLatin1String("i")) {
        const double number = value.toDouble(&ok);
        // The range is checked before the cast, because casting a double that does not fit an int
        // is undefined. 2.5 and 2147483648 both end as null.
        if (ok && number == std::floor(number) && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
    } else if (kind == QLatin1String("d")) {
        // JSON has no NaN or infinities, so the page sends those as text.
        if (value.type() == QVariant::String) {
            const QString text = value.toString();
            if (text == QLatin1String("NaN"))
                return std::numeric_limits<double>::quiet_NaN();
            if (text == QLatin1String("Infinity"))
                return std::numeric_limits<double>::infinity();
            if (text == QLatin1String("-Infinity"))
                return -std::numeric_limits<double>::infinity();
        } else {
            const double number = value.toDouble(&ok);
            if (ok)
                return number;
        }
    } else if (kind == QLatin1String("s") && value.type() == QVariant::String) {
        return value.toString();
    } else if (kind == QLatin1String("n")) {
        // A null that the page meant, so it is not logged.
        return QVariant();
    }
    // The array is needed because a QJsonDocument holds only an array or an object at its top
    // level.
    qWarning().noquote() << "WebV8Context: malformed page argument turned into null"
                         << LogText::of(QJsonDocument(QJsonArray{QJsonValue::fromVariant(tagged)})
                                            .toJson(QJsonDocument::Compact));
    return QVariant();
}
