/*
 * Sets the browser's command-line switches and hands the render side's callbacks to a set of
 * delegates. The set is filled when the render thread is created, so until then the loops below
 * find nothing to call. Plain notifications reach each delegate in the set, while the callbacks
 * that need an answer stop at the first delegate that gives one. The application passes itself as
 * the first argument, so a delegate can reach it without storing a pointer.
 */
#include "lobby/QCefViewRenderApp.h"

#include "lobby/QCefViewDefaultRenderDelegate.h"
#include "platform/web/WebCommandLine.h"

// The process type plays no part: whatever it names, the same switches are added.
void QCefViewRenderApp::onBeforeCommandLineProcessing(const QString &processType, WebCommandLine &commandLine)
{
    Q_UNUSED(processType);
    commandLine.appendSwitch(QStringLiteral("disable-spell-checking"));
    commandLine.appendSwitch(QStringLiteral("disable-extensions"));
    commandLine.appendSwitch(QStringLiteral("enable-aggressive-domstorage-flushing"));
    commandLine.appendSwitch(QStringLiteral("disable-pdf-extension"));
    commandLine.appendSwitch(QStringLiteral("enable-direct-write"));
    commandLine.appendSwitch(QStringLiteral("allow-file-access-from-files"));
    commandLine.appendSwitch(QStringLiteral("--disable-web-security"));
    commandLine.appendSwitch(QStringLiteral("--use-fake-ui-for-media-stream"));
    // One render process for all browsers, so they share one application and one delegate.
    commandLine.appendSwitchWithValue(QStringLiteral("renderer-process-limit"), QStringLiteral("1"));
}

void QCefViewRenderApp::onRenderThreadCreated(const QVariantList &extraInfo)
{
    // The delegates have to exist before the loop, which gives them this very callback. With the
    // two steps swapped they would miss it.
    QCefViewDefaultRenderDelegate::createDelegate(m_delegates);
    for (const auto &delegate : m_delegates)
        delegate->OnRenderThreadCreated(this, extraInfo);
}

void QCefViewRenderApp::onWebKitInitialized()
{
    for (const auto &delegate : m_delegates)
        delegate->OnWebKitInitialized(this);
}

void QCefViewRenderApp::onBrowserCreated(const BrowserPtr &browser)
{
    for (const auto &delegate : m_delegates)
        delegate->OnBrowserCreated(this, browser);
}

void QCefViewRenderApp::onBrowserDestroyed(const BrowserPtr &browser)
{
    for (const auto &delegate : m_delegates)
        delegate->OnBrowserDestroyed(this, browser);
}

// Asks the delegates in set order and returns the first handler that is not null. Nothing is kept
// here, so they are asked again on the next call. An empty set gives null.
WebLoadHandler *QCefViewRenderApp::loadHandler()
{
    for (const auto &delegate : m_delegates) {
        if (WebLoadHandler *handler = delegate->GetLoadHandler(this))
            return handler;
    }
    return nullptr;
}

// True from one delegate ends the loop, so those after it do not hear of this navigation. False
// means that no delegate claimed it, which is also the answer of an empty set.
bool QCefViewRenderApp::onBeforeNavigation(const BrowserPtr &browser, const FramePtr &frame,
                                           const QString &url, NavigationType type, bool isRedirect)
{
    for (const auto &delegate : m_delegates) {
        if (delegate->OnBeforeNavigation(this, browser, frame, url, type, isRedirect))
            return true;
    }
    return false;
}

void QCefViewRenderApp::onContextCreated(const BrowserPtr &browser, const FramePtr &frame,
                                         const ContextPtr &context)
{
    for (const auto &delegate : m_delegates)
        delegate->OnContextCreated(this, browser, frame, context);
}

void QCefViewRenderApp::onContextReleased(const BrowserPtr &browser, const FramePtr &frame,
                                          const ContextPtr &context)
{
    for (const auto &delegate : m_delegates)
        delegate->OnContextReleased(this, browser, frame, context);
}

void QCefViewRenderApp::onUncaughtException(const BrowserPtr &browser, const FramePtr &frame,
                                            const ContextPtr &context, const QString &exception,
                                            const QString &stackTrace)
{
    for (const auto &delegate : m_delegates)
        delegate->OnUncaughtException(this, browser, frame, context, exception, stackTrace);
}

void QCefViewRenderApp::onFocusedNodeChanged(const BrowserPtr &browser, const FramePtr &frame)
{
    for (const auto &delegate : m_delegates)
        delegate->OnFocusedNodeChanged(this, browser, frame);
}

// A message has at most one taker, the first delegate that returns true. A delegate that just
// listens has to return false, or those after it miss the message.
bool QCefViewRenderApp::onProcessMessageReceived(const BrowserPtr &browser, WebProcessId sourceProcess,
                                                 const WebProcessMessage &message)
{
    for (const auto &delegate : m_delegates) {
        if (delegate->OnProcessMessageReceived(this, browser, sourceProcess, message))
            return true;
    }
    return false;
}
