/*
 * Lets an application follow the render side by overriding hooks that otherwise ignore the event,
 * answer false or name no load handler. WebRuntime::initialize calls onRenderThreadCreated and
 * then onWebKitInitialized before it returns, while onBrowserCreated comes later, from a queued
 * task for the browser concerned. Browsers, frames and contexts arrive as references to shared
 * pointers, so a handler that needs one after the call has to keep its own copy.
 */
#pragma once

#include "platform/web/WebProcessMessage.h"

#include <QVariantList>

#include <memory>

class WebBrowser;
class WebFrame;
class WebV8Context;
class WebLoadHandler;

// Callbacks of the render side. Every body here does nothing, so a handler overrides only
// what it needs. All of them run on the main thread, in the order the render side sees events.
class WebRenderProcessHandler
{
public:
    using BrowserPtr = std::shared_ptr<WebBrowser>;
    using FramePtr = std::shared_ptr<WebFrame>;
    using ContextPtr = std::shared_ptr<WebV8Context>;

    enum class NavigationType
    {
        LinkClicked,
        FormSubmitted,
        BackForward,
        Reload,
        FormResubmitted,
        Other
    };

    virtual ~WebRenderProcessHandler() = default;

    // WebRuntime::initialize passes an empty list here, so an override must not count on any
    // entry.
    virtual void onRenderThreadCreated(const QVariantList &extraInfo) {}
    virtual void onWebKitInitialized() {}
    virtual void onBrowserCreated(const BrowserPtr &browser) {}
    virtual void onBrowserDestroyed(const BrowserPtr &browser) {}
    // Null means that there is no load handler, so the result has to be checked before use.
    virtual WebLoadHandler *loadHandler() { return nullptr; }
    virtual bool onBeforeNavigation(const BrowserPtr &browser, const FramePtr &frame, const QString &url,
                                    NavigationType type, bool isRedirect)
    {
        return false;
    }
    virtual void onContextCreated(const BrowserPtr &browser, const FramePtr &frame, const ContextPtr &context)
    {
    }
    virtual void onContextReleased(const BrowserPtr &browser, const FramePtr &frame,
                                   const ContextPtr &context)
    {
    }
    virtual void onUncaughtException(const BrowserPtr &browser, const FramePtr &frame,
                                     const ContextPtr &context, const QString &exception,
                                     const QString &stackTrace)
    {
    }
    virtual void onFocusedNodeChanged(const BrowserPtr &browser, const FramePtr &frame) {}
    virtual bool onProcessMessageReceived(const BrowserPtr &browser, WebProcessId sourceProcess,
                                          const WebProcessMessage &message)
    {
        return false;
    }
};
