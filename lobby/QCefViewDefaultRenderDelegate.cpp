/*
 * Ties the render process's callbacks to the query router and to one QCefClient per frame.
 * Initialisation creates the router and registers the page script; after that, each created
 * context gets a client, stored under its browser and frame identifiers until the context is
 * released. Incoming messages are offered to the router first, and what it declines is tried as a
 * trigger event for the stored clients.
 */
#include "lobby/QCefViewDefaultRenderDelegate.h"

#include "lobby/QCefClient.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebRuntime.h"
#include "platform/web/WebV8Context.h"

namespace QCefViewDefaultRenderDelegate {

void createDelegate(QCefViewRenderApp::DelegateSet &delegates)
{
    delegates.insert(std::make_shared<RenderDelegate>());
}

// The router has to exist before the first context is created, because OnContextCreated() skips it
// when it is null and does not catch up later.
void RenderDelegate::OnWebKitInitialized(QCefViewRenderApp *app)
{
    Q_UNUSED(app);
    WebMessageRouterRendererSide::Config config;
    config.queryFunction = QStringLiteral("QCefQuery");
    config.cancelFunction = QStringLiteral("QCefQueryCancel");
    m_router = WebMessageRouterRendererSide::create(config);
    WebRuntime::registerExtension(QCefClient::scriptSource());
}

void RenderDelegate::OnContextCreated(QCefViewRenderApp *app, const BrowserPtr &browser,
                                      const FramePtr &frame, const ContextPtr &context)
{
    Q_UNUSED(app);
    if (!browser || !frame || !context)
        return;
    if (m_router)
        m_router->onContextCreated(browser, frame, context);
    // The table holds the client and the context is given its handler, so page calls and events
    // for this frame share one object.
    auto client = std::make_shared<QCefClient>(browser, frame, context);
    context->setObjectHandler(QCefClient::objectName(), client->handler());
    // Replaces (and so releases) an object stored for the same frame.
    m_frames[browser->identifier()].insert(frame->identifier(), client);
}

void RenderDelegate::OnContextReleased(QCefViewRenderApp *app, const BrowserPtr &browser,
                                       const FramePtr &frame, const ContextPtr &context)
{
    Q_UNUSED(app);
    // The router is told before the null checks, so it hears of the release even when the browser
    // or frame is null.
    if (m_router)
        m_router->onContextReleased(browser, frame, context);
    if (!browser || !frame)
        return;
    auto it = m_frames.find(browser->identifier());
    if (it == m_frames.end())
        return;
    it->remove(frame->identifier());
    // Empty browser entries are removed, which lets dispatchTriggerEvent() take the presence of an
    // entry to mean that the browser has at least one client.
    if (it->isEmpty())
        m_frames.erase(it);
}

bool RenderDelegate::OnProcessMessageReceived(QCefViewRenderApp *app, const BrowserPtr &browser,
                                              WebProcessId sourceProcess, const WebProcessMessage &message)
{
    Q_UNUSED(app);
    if (m_router && m_router->onProcessMessageReceived(browser, sourceProcess, message))
        return true;
    return dispatchTriggerEvent(browser, sourceProcess, message);
}

bool RenderDelegate::dispatchTriggerEvent(const BrowserPtr &browser, WebProcessId sourceProcess,
                                          const WebProcessMessage &message)
{
    Q_UNUSED(sourceProcess);
    if (!browser || !m_frames.contains(browser->identifier()))
        return false;
    if (message.name() != QCefClient::triggerEventMessage())
        return false;
    const QVariantList args = message.arguments();
    // value(2) gives an invalid variant when there are only two arguments, so the dictionary test
    // rejects that list without reading past its end.
    if (args.size() < 2 || WebProcessMessage::valueType(args.at(0)) != WebValueType::Int ||
        WebProcessMessage::valueType(args.at(1)) != WebValueType::String ||
        WebProcessMessage::valueType(args.value(2)) != WebValueType::Dictionary)
        return false;

    const qint64 frameId = args.at(0).toInt();
    // Identifier 0 addresses all frames of the browser; any other value addresses just that frame.
    const QList<qint64> frameIds = frameId != 0 ? QList<qint64>{frameId} : browser->frameIdentifiers();
    fireEventListeners(browser, frameIds, args.at(1).toString(), args.at(2).toMap());
    // The message counts as handled even if no addressed frame had a client.
    return true;
}

void RenderDelegate::fireEventListeners(const BrowserPtr &browser, const QList<qint64> &frameIds,
                                        const QString &eventName, const QVariantMap &properties)
{
    // This works on a copy of the browser's table, so a listener that causes a context to be
    // created or released cannot disturb the loop.
    const auto clients = m_frames.value(browser->identifier());
    for (qint64 id : frameIds) {
        // A client can still be stored for a frame that the browser no longer has, and such a
        // frame is skipped.
        if (!browser->frame(id))
            continue;
        const auto client = clients.value(id);
        if (client)
            client->fireEventListeners(eventName, properties);
    }
}

} // namespace QCefViewDefaultRenderDelegate
