/*
 * Carries calls from page script to the browser process and events back to the page's listeners. A
 * call enters through the handler's execute() and leaves as a process message; an event enters
 * through fireEventListeners() and goes to the script context. Browser, frame and context are held
 * weakly, so this object does not keep them alive, and once one is gone the traffic that needs it
 * is dropped.
 */
#include "lobby/QCefClient.h"

#include "platform/web/WebBrowser.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebProcessMessage.h"
#include "platform/web/WebV8Context.h"

#include <QDebug>
#include <QFile>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initPageBridgeResources()
{
    Q_INIT_RESOURCE(pagebridge);
}

QCefClient::V8Handler::V8Handler(const std::shared_ptr<WebBrowser> &browser,
                                 const std::shared_ptr<WebFrame> &frame)
    : m_browser(browser), m_frame(frame)
{
}

// The result says whether the function name is known, not whether anything was sent:
// invokeMethod() may fail and this still returns true.
bool QCefClient::V8Handler::execute(const QString &functionName, const QVariantList &arguments)
{
    if (functionName == QLatin1String("invokeMethod")) {
        invokeMethod(m_browser.lock(), m_frame.lock(), functionName, arguments);
        return true;
    }
    // Listener identity lives in the page's script engine, so the page side keeps the listeners.
    return functionName == QLatin1String("addEventListener") ||
           functionName == QLatin1String("removeEventListener");
}

QCefClient::QCefClient(const std::shared_ptr<WebBrowser> &browser, const std::shared_ptr<WebFrame> &frame,
                       const std::shared_ptr<WebV8Context> &context)
    : m_handler(std::make_shared<V8Handler>(browser, frame)), m_context(context)
{
}

std::shared_ptr<QCefClient::V8Handler> QCefClient::handler() const
{
    return m_handler;
}

void QCefClient::fireEventListeners(const QString &eventName, const QVariantMap &properties)
{
    const auto context = m_context.lock();
    if (!context)
        return;
    // Only plain values are copied: {a: 1, b: [1, 2]} reaches the listeners as {a: 1}.
    QVariantMap plain;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        switch (WebProcessMessage::valueType(it.value())) {
        case WebValueType::Bool:
        case WebValueType::Int:
        case WebValueType::Double:
        case WebValueType::String:
            plain.insert(it.key(), it.value());
            break;
        default:
            break; // lists, dictionaries and the rest are not put on the event object
        }
    }
    context->sendToScript(objectName(), QStringLiteral("fireEventListeners"), {eventName, plain});
}

bool QCefClient::invokeMethod(const std::shared_ptr<WebBrowser> &browser,
                              const std::shared_ptr<WebFrame> &frame, const QString &functionName,
                              const QVariantList &arguments)
{
    if (!browser || !frame)
        return false;
    WebProcessMessage message(invokeMethodMessage());
    // The message carries the identifier as a 32-bit int, so the upper half is lost: 0x100000005
    // is sent as 5.
    message.appendArgument(static_cast<int>(static_cast<quint32>(frame->identifier() & 0xffffffff)));
    message.appendArgument(functionName);
    // The page's arguments follow the two leading entries in order. On frame 5, a call with
    // "postMessage" and a JSON text gives [5, "invokeMethod", "postMessage", text], the layout
    // that PageEventReader::read() expects.
    for (const QVariant &argument : arguments)
        message.appendArgument(argument);
    return browser->sendProcessMessage(WebProcessId::Browser, message);
}

QString QCefClient::objectName()
{
    return QStringLiteral("QCefClient");
}

QString QCefClient::invokeMethodMessage()
{
    return QStringLiteral("QCefClient#InvokeMethodNotify");
}

// RenderDelegate::dispatchTriggerEvent() compares message names with this text, so a sender must
// use exactly the same one.
QString QCefClient::triggerEventMessage()
{
    return QStringLiteral("QCefClient#TriggerEventNotify");
}

QString QCefClient::scriptSource()
{
    initPageBridgeResources();
    QFile file(QStringLiteral(":/lobby/qcefclient.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "QCefClient: page script missing";
        // An empty function keeps the result usable as script text, but the page then gets no
        // window.QCefClient from it.
        return QStringLiteral("function (context) {}");
    }
    return QString::fromUtf8(file.readAll()).trimmed();
}
