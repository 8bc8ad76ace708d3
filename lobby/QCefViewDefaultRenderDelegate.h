#pragma once

#include "lobby/QCefViewRenderApp.h"
#include "platform/web/WebMessageRouterRendererSide.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

class QCefClient;

namespace QCefViewDefaultRenderDelegate {

// Adds the one delegate the client uses to the application's set.
void createDelegate(QCefViewRenderApp::DelegateSet &delegates);

// Puts window.QCefClient into every page context, keeps those objects by browser and frame,
// turns trigger-event messages into calls of the page's listeners and runs the render side of
// the query router ("QCefQuery", "QCefQueryCancel").
class RenderDelegate : public QCefViewRenderApp::RenderDelegate
{
public:
    using FrameTable = QHash<int, QHash<qint64, std::shared_ptr<QCefClient>>>;

    void OnWebKitInitialized(QCefViewRenderApp *app) override;
    void OnContextCreated(QCefViewRenderApp *app, const BrowserPtr &browser, const FramePtr &frame,
                          const ContextPtr &context) override;
    void OnContextReleased(QCefViewRenderApp *app, const BrowserPtr &browser, const FramePtr &frame,
                           const ContextPtr &context) override;
    bool OnProcessMessageReceived(QCefViewRenderApp *app, const BrowserPtr &browser,
                                  WebProcessId sourceProcess, const WebProcessMessage &message) override;

    bool dispatchTriggerEvent(const BrowserPtr &browser, WebProcessId sourceProcess,
                              const WebProcessMessage &message);
    void fireEventListeners(const BrowserPtr &browser, const QList<qint64> &frameIds,
                            const QString &eventName, const QVariantMap &properties);

    const FrameTable &frameTable() const { return m_frames; }
    std::shared_ptr<WebMessageRouterRendererSide> messageRouter() const { return m_router; }

private:
    std::shared_ptr<WebMessageRouterRendererSide> m_router;
    FrameTable m_frames;
};

} // namespace QCefViewDefaultRenderDelegate
