/*
 * Owns the script contexts of one browser's page and passes calls from the injected script to
 * them. contextCreated() releases the previous context, registers a new one and tells the render
 * process handler; the script then gives the returned id with each execute(). Release runs the
 * other way: out of the table, handler told, context invalidated.
 */
#include "platform/web/WebRenderBridge.h"

#include "platform/system/LogText.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebRenderProcessHandler.h"
#include "platform/web/WebRuntime.h"
#include "platform/web/WebV8Context.h"

#include <QDebug>

WebRenderBridge::WebRenderBridge(const std::shared_ptr<WebBrowser> &browser, QObject *parent)
    : QObject(parent), m_browser(browser)
{
}

WebRenderBridge::~WebRenderBridge()
{
    // Contexts were given a pointer to this bridge and may have other owners. The handler is not
    // told here; that happens in releaseContexts().
    for (const auto &context : qAsConst(m_contexts))
        context->invalidate();
}

QString WebRenderBridge::channelName()
{
    return QStringLiteral("webRenderBridge");
}

std::shared_ptr<WebV8Context> WebRenderBridge::context(int identifier) const
{
    return m_contexts.value(identifier);
}

int WebRenderBridge::contextCreated()
{
    auto browser = m_browser.lock();
    if (!browser || browser->isClosed())
        return 0;
    // Only the main frame has a context here, so a new document replaces the old one.
    releaseContexts();
    const int id = WebRuntime::nextContextIdentifier();
    auto context = std::make_shared<WebV8Context>(id, browser, browser->mainFrame(), this);
    // Stored before the handler is told, so context(id) already finds it during onContextCreated.
    m_contexts.insert(id, context);
    if (WebRenderProcessHandler *handler = WebRuntime::renderProcessHandler())
        handler->onContextCreated(browser, browser->mainFrame(), context);
    return id;
}

void WebRenderBridge::execute(int contextId, const QString &objectName, const QString &functionName,
                              const QVariantList &arguments)
{
    auto context = m_contexts.value(contextId);
    if (!context) {
        qWarning().noquote() << "WebRenderBridge: call from an unknown page context ignored" << contextId
                             << LogText::of(objectName) << LogText::of(functionName);
        return;
    }
    context->execute(objectName, functionName, arguments);
}

void WebRenderBridge::releaseContexts()
{
    // Works on a copy of the keys because release() changes the hash.
    const QList<int> ids = m_contexts.keys();
    for (int id : ids)
        release(id);
}

void WebRenderBridge::release(int contextId)
{
    // Taken out first, so a repeated release of this id does nothing.
    auto context = m_contexts.take(contextId);
    if (!context)
        return;
    if (WebRenderProcessHandler *handler = WebRuntime::renderProcessHandler())
        handler->onContextReleased(context->browser(), context->frame(), context);
    // Comes last, so the handler sees the context before it is invalidated.
    context->invalidate();
}
