/*
 * Carries queries from page script to the browser side and the answers back. create() registers
 * the script, and onContextCreated ties a QueryHandler to each new context under the object name
 * the script calls. A call then goes from the script to QueryHandler::execute and on as a process
 * message; the answer enters at onProcessMessageReceived, which finds the context by its id and
 * sends it an event that the script matches to the stored request. The object name, the function
 * and event names and the argument order must stay the same in the script and the C++ code.
 */
#include "platform/web/WebMessageRouterRendererSide.h"

#include "platform/web/WebBrowser.h"
#include "platform/web/WebRuntime.h"
#include "platform/web/WebV8Context.h"
#include "platform/web/WebV8Handler.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// Serves the two page functions of one context.
class QueryHandler : public WebV8Handler
{
public:
    QueryHandler(const std::shared_ptr<WebBrowser> &browser, int contextId, const QString &queryMessage,
                 const QString &cancelMessage)
        : m_browser(browser), m_contextId(contextId), m_queryMessage(queryMessage),
          m_cancelMessage(cancelMessage)
    {
    }

    // The result tells whether the function name is known, not whether a message went out: a call
    // without a usable request id, or after the browser is gone, is dropped and still gives true.
    bool execute(const QString &functionName, const QVariantList &arguments) override
    {
        const auto browser = m_browser.lock();
        const bool query = functionName == QLatin1String("query");
        if (!query && functionName != QLatin1String("cancel"))
            return false;
        // valueType() has to say Int exactly; an id that arrives as a double is dropped here.
        if (!browser || arguments.isEmpty() ||
            WebProcessMessage::valueType(arguments.first()) != WebValueType::Int)
            return true;
        WebProcessMessage message(query ? m_queryMessage : m_cancelMessage);
        // Request ids start at 1 again in every context, so the context id goes first: it makes
        // the pair distinct and leads the answer back to the right page.
        message.appendArgument(m_contextId);
        message.appendArgument(arguments.first());
        // value() gives an invalid QVariant for a missing argument, so an absent text becomes
        // empty and an absent persistent flag false. A cancel carries the two ids alone.
        if (query) {
            message.appendArgument(arguments.value(1).toString());
            message.appendArgument(arguments.value(2).toBool());
        }
        browser->sendProcessMessage(WebProcessId::Browser, message);
        return true;
    }

private:
    // Weak, so a handler held by a context does not keep the browser alive.
    std::weak_ptr<WebBrowser> m_browser;
    int m_contextId;
    QString m_queryMessage;
    QString m_cancelMessage;
};

// Makes a quoted and escaped script literal. The text is wrapped in a list because a JSON document
// here needs an array or object at the top: abc becomes ["abc"], and cutting the first and last
// characters leaves "abc" with its quotes.
QString jsString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

} // namespace

WebMessageRouterRendererSide::WebMessageRouterRendererSide(const Config &config) : m_config(config) {}

std::shared_ptr<WebMessageRouterRendererSide> WebMessageRouterRendererSide::create(const Config &config)
{
    WebRuntime::registerExtension(scriptSource(config));
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<WebMessageRouterRendererSide>(new WebMessageRouterRendererSide(config));
}

// Queries and their answers travel under this same name, in opposite directions.
QString WebMessageRouterRendererSide::queryMessageName() const
{
    return m_config.queryFunction + QStringLiteral("Msg");
}

QString WebMessageRouterRendererSide::cancelMessageName() const
{
    return m_config.cancelFunction + QStringLiteral("Msg");
}

QString WebMessageRouterRendererSide::objectName() const
{
    return QStringLiteral("router:") + m_config.queryFunction;
}

void WebMessageRouterRendererSide::onContextCreated(const std::shared_ptr<WebBrowser> &browser,
                                                    const std::shared_ptr<WebFrame> &frame,
                                                    const std::shared_ptr<WebV8Context> &context)
{
    Q_UNUSED(frame);
    if (!browser || !context)
        return;
    context->setObjectHandler(objectName(),
                              std::make_shared<QueryHandler>(browser, context->identifier(),
                                                             queryMessageName(), cancelMessageName()));
    // Held weakly, so the router does not prolong the life of a context.
    m_contexts.insert(context->identifier(), context);
}

void WebMessageRouterRendererSide::onContextReleased(const std::shared_ptr<WebBrowser> &browser,
                                                     const std::shared_ptr<WebFrame> &frame,
                                                     const std::shared_ptr<WebV8Context> &context)
{
    Q_UNUSED(browser);
    Q_UNUSED(frame);
    // From here on, an answer that comes late for this context finds no entry and is dropped.
    if (context)
        m_contexts.remove(context->identifier());
}

bool WebMessageRouterRendererSide::onProcessMessageReceived(const std::shared_ptr<WebBrowser> &browser,
                                                            WebProcessId sourceProcess,
                                                            const WebProcessMessage &message)
{
    Q_UNUSED(browser);
    Q_UNUSED(sourceProcess);
    // Only query answers are taken; false leaves other messages to other receivers.
    if (message.name() != queryMessageName())
        return false;
    const QVariantList args = message.arguments();
    // Four arguments are enough for both kinds of answer. A failure's text is the fifth, and reads
    // as empty when absent.
    if (args.size() < 4 || WebProcessMessage::valueType(args.at(0)) != WebValueType::Int ||
        WebProcessMessage::valueType(args.at(1)) != WebValueType::Int ||
        WebProcessMessage::valueType(args.at(2)) != WebValueType::Bool) {
        qWarning() << "WebMessageRouterRendererSide: malformed query answer ignored";
        // The name marks it as the router's own message, so it counts as handled even though it is
        // unusable.
        return true;
    }
    // An unknown id gives an empty weak pointer, so a context that was released and one that has
    // expired both end as null.
    const auto context = m_contexts.value(args.at(0).toInt()).lock();
    if (!context)
        return true; // the page has gone since it asked
    const QVariant requestId = args.at(1);
    if (args.at(2).toBool())
        context->sendToScript(objectName(), QStringLiteral("success"), {requestId, args.at(3).toString()});
    else
        context->sendToScript(objectName(), QStringLiteral("failure"),
                              {requestId, args.at(3).toInt(), args.value(4).toString()});
    return true;
}

QString WebMessageRouterRendererSide::scriptSource(const Config &config)
{
    // Must equal objectName(), which a static method cannot call; otherwise calls and events would
    // miss each other.
    const QString object = jsString(QStringLiteral("router:") + config.queryFunction);
    // The script keeps each request under its id until it ends. A success removes a request that
    // is not persistent before its callback runs; a persistent one stays for further successes
    // until a failure or a cancel. Cancelling an id that is no longer stored returns false and
    // sends nothing, and events for such an id are ignored. The names go in through one arg()
    // call, which replaces all markers in a single pass, so a "%2" inside a name is not replaced
    // again.
    return QStringLiteral(R"JS(function (context) {
    "use strict";
    var objectName = %1;
    var nextId = 1;
    var requests = new Map();
    function query(request) {
        if (arguments.length !== 1 || typeof request !== "object" || request === null)
            throw new Error("Invalid arguments; expecting a single object");
        if (typeof request.request !== "string")
            throw new Error("Invalid arguments; object member 'request' is required and must have type string");
        var id = nextId++;
        requests.set(id, request);
        context.call(objectName, "query", [context.typed(id), context.typed(request.request),
                                           context.typed(request.persistent === true)]);
        return id;
    }
    function cancel(id) {
        if (arguments.length !== 1 || typeof id !== "number")
            throw new Error("Invalid arguments; expecting a single integer");
        if (!requests.delete(id))
            return false;
        context.call(objectName, "cancel", [context.typed(id)]);
        return true;
    }
    context.on(objectName, function (eventName, args) {
        var request = args && requests.get(args[0]);
        if (!request)
            return;
        try {
            if (eventName === "success") {
                if (request.persistent !== true)
                    requests.delete(args[0]);
                if (typeof request.onSuccess === "function")
                    request.onSuccess(args[1]);
            } else if (eventName === "failure") {
                requests.delete(args[0]);
                if (typeof request.onFailure === "function")
                    request.onFailure(args[1], args[2]);
            }
        } catch (error) {
            console.error("query callback failed: " + error);
        }
    });
    Object.defineProperty(window, %2, { value: query, writable: false, enumerable: true, configurable: false });
    Object.defineProperty(window, %3, { value: cancel, writable: false, enumerable: true, configurable: false });
})JS")
        .arg(object, jsString(config.queryFunction), jsString(config.cancelFunction));
}
