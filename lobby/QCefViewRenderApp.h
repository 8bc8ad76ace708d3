/*
 * Joins two roles in one object: it prepares the command line, and it is its own render process
 * handler. The nested delegate class mirrors the handler's callbacks, so a feature can react to
 * render events without deriving from the application. renderProcessHandler() leads the callbacks
 * into this object, whose overrides then run over the delegate set. The set starts empty and is
 * filled in onRenderThreadCreated.
 */
#pragma once

#include "platform/web/WebApp.h"
#include "platform/web/WebRenderProcessHandler.h"

#include <memory>
#include <set>

// The application object of every process: adds the client's switches and, on the render side,
// passes every callback on to its render delegates.
class QCefViewRenderApp : public WebApp, public WebRenderProcessHandler
{
public:
    // Receives the render side's callbacks with the application first. Every body does nothing.
    class RenderDelegate
    {
    public:
        using BrowserPtr = WebRenderProcessHandler::BrowserPtr;
        using FramePtr = WebRenderProcessHandler::FramePtr;
        using ContextPtr = WebRenderProcessHandler::ContextPtr;
        using NavigationType = WebRenderProcessHandler::NavigationType;

        // Virtual because derived delegates are held and used through this base class.
        virtual ~RenderDelegate() = default;

        // The first callback a delegate can get from the application, as the set is filled just
        // before it.
        virtual void OnRenderThreadCreated(QCefViewRenderApp *app, const QVariantList &extraInfo) {}
        virtual void OnWebKitInitialized(QCefViewRenderApp *app) {}
        virtual void OnBrowserCreated(QCefViewRenderApp *app, const BrowserPtr &browser) {}
        virtual void OnBrowserDestroyed(QCefViewRenderApp *app, const BrowserPtr &browser) {}
        // Null means that this delegate has no handler, and the application asks the next one. A
        // handler is passed on as a plain pointer and the application takes no ownership, so the
        // delegate has to see to its lifetime.
        virtual WebLoadHandler *GetLoadHandler(QCefViewRenderApp *app) { return nullptr; }
        // Returning true claims the navigation and hides it from the delegates after this one. The
        // default leaves it to them.
        virtual bool OnBeforeNavigation(QCefViewRenderApp *app, const BrowserPtr &browser,
                                        const FramePtr &frame, const QString &url, NavigationType type,
                                        bool isRedirect)
        {
            return false;
        }
        virtual void OnContextCreated(QCefViewRenderApp *app, const BrowserPtr &browser,
                                      const FramePtr &frame, const ContextPtr &context)
        {
        }
        virtual void OnContextReleased(QCefViewRenderApp *app, const BrowserPtr &browser,
                                       const FramePtr &frame, const ContextPtr &context)
        {
        }
        virtual void OnUncaughtException(QCefViewRenderApp *app, const BrowserPtr &browser,
                                         const FramePtr &frame, const ContextPtr &context,
                                         const QString &exception, const QString &stackTrace)
        {
        }
        virtual void OnFocusedNodeChanged(QCefViewRenderApp *app, const BrowserPtr &browser,
                                          const FramePtr &frame)
        {
        }
        // Returning true marks the message as handled and ends its way through the set. A delegate
        // should do so just for messages it knows.
        virtual bool OnProcessMessageReceived(QCefViewRenderApp *app, const BrowserPtr &browser,
                                              WebProcessId sourceProcess, const WebProcessMessage &message)
        {
            return false;
        }
    };

    // Ordered by address, so every callback reaches the delegates in one fixed order.
    using DelegateSet = std::set<std::shared_ptr<RenderDelegate>>;

    QCefViewRenderApp() = default;

    // A read-only view of the live set, not a copy: taken before onRenderThreadCreated it is
    // empty, and the same reference shows the delegates later.
    const DelegateSet &delegates() const { return m_delegates; }

    // WebApp
    void onBeforeCommandLineProcessing(const QString &processType, WebCommandLine &commandLine) override;
    // The handler is this object itself, so it lives exactly as long as the application.
    WebRenderProcessHandler *renderProcessHandler() override { return this; }

    // WebRenderProcessHandler
    void onRenderThreadCreated(const QVariantList &extraInfo) override;
    void onWebKitInitialized() override;
    void onBrowserCreated(const BrowserPtr &browser) override;
    void onBrowserDestroyed(const BrowserPtr &browser) override;
    WebLoadHandler *loadHandler() override;
    bool onBeforeNavigation(const BrowserPtr &browser, const FramePtr &frame, const QString &url,
                            NavigationType type, bool isRedirect) override;
    void onContextCreated(const BrowserPtr &browser, const FramePtr &frame,
                          const ContextPtr &context) override;
    void onContextReleased(const BrowserPtr &browser, const FramePtr &frame,
                           const ContextPtr &context) override;
    void onUncaughtException(const BrowserPtr &browser, const FramePtr &frame, const ContextPtr &context,
                             const QString &exception, const QString &stackTrace) override;
    void onFocusedNodeChanged(const BrowserPtr &browser, const FramePtr &frame) override;
    bool onProcessMessageReceived(const BrowserPtr &browser, WebProcessId sourceProcess,
                                  const WebProcessMessage &message) override;

private:
    // Shares ownership, so a delegate stays alive at least as long as it is in the set. The same
    // delegate added twice is held once and called once.
    DelegateSet m_delegates;
};
