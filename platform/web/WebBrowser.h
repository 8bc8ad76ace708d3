#pragma once

#include "platform/web/WebProcessMessage.h"
#include "platform/web/WebWindowInfo.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QWebEnginePage;
class QWidget;
class WebClient;
class WebFrame;
class WebPage;
class WebRenderBridge;
class WebView;
struct WebContextMenuParams;

// One browser: a page shown in its own view, with the client that hears about it. Made by
// WebRuntime::createBrowser; the runtime keeps it until it has closed.
class WebBrowser : public std::enable_shared_from_this<WebBrowser>
{
public:
    WebBrowser(int identifier, const std::shared_ptr<WebClient> &client);
    ~WebBrowser();
    WebBrowser(const WebBrowser &) = delete;
    WebBrowser &operator=(const WebBrowser &) = delete;

    int identifier() const;
    bool isSame(const std::shared_ptr<WebBrowser> &other) const;
    std::shared_ptr<WebClient> client() const;

    std::shared_ptr<WebFrame> mainFrame() const;
    std::shared_ptr<WebFrame> frame(qint64 identifier) const;
    QList<qint64> frameIdentifiers() const;

    // Queues the message to the other side of this browser: true when it was handed over.
    bool sendProcessMessage(WebProcessId target, const WebProcessMessage &message);

    // Host operations.
    // Asks the browser to close; the client hears doClose and then onBeforeClose, queued.
    void closeBrowser(bool forceClose);
    // Opens the developer tools of this page in a new browser whose client is the given one.
    void showDevTools(const WebWindowInfo &windowInfo, const std::shared_ptr<WebClient> &client);
    // Runs a context-menu command as a click on the menu item would.
    void runContextMenuCommand(int commandId, const WebContextMenuParams &params);

    bool isClosing() const;
    bool isClosed() const;
    // The widget that shows the page (null once closed).
    QWidget *widget() const;
    QWebEnginePage *page() const;

    // Used by the runtime and the view.
    void create(const WebWindowInfo &windowInfo, const QString &url, QWebEnginePage *inspectedPage = nullptr);
    void showContextMenu(const WebContextMenuParams &params, const QPoint &globalPos);
    void finishClose();

private:
    void defaultMenuCommand(int commandId);

    int m_identifier;
    std::shared_ptr<WebClient> m_client;
    std::shared_ptr<WebFrame> m_mainFrame;
    QPointer<WebView> m_view;
    QPointer<WebPage> m_page;
    QPointer<WebRenderBridge> m_bridge;
    bool m_closing = false;
    bool m_closed = false;
};

using WebBrowserPtr = std::shared_ptr<WebBrowser>;
