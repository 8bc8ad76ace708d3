#pragma once

#include "platform/web/WebClient.h"
#include "platform/web/WebContextMenuHandler.h"
#include "platform/web/WebDisplayHandler.h"
#include "platform/web/WebLifeSpanHandler.h"
#include "platform/web/WebLoadHandler.h"

#include <QList>
#include <QMutex>

#include <memory>
#include <string>

class WebAppHandlerOwner;
class WebBrowser;

// Client of every browser the program opens: the lobby, the test page, developer tools and
// popups. Hands page calls, load ends and console messages to its owner and runs script in the
// lobby page.
class ZorvanelWebAppHandler : public WebClient,
                              public WebContextMenuHandler,
                              public WebDisplayHandler,
                              public WebLifeSpanHandler,
                              public WebLoadHandler,
                              public std::enable_shared_from_this<ZorvanelWebAppHandler>
{
public:
    enum MenuCommand
    {
        ShowDevTools = 26701
    };

    // The newest handler becomes the process-wide instance.
    explicit ZorvanelWebAppHandler(WebAppHandlerOwner *owner);
    ~ZorvanelWebAppHandler() override;

    static ZorvanelWebAppHandler *instance();

    // Runs UTF-8 code in the main frame of the lobby browser (the first browser made with this
    // handler); dropped with a log line when that browser does not exist or has closed.
    void ExecuteJavaScript(const std::string &code);
    // The most recently created browser (the test page while it is open), or null.
    std::shared_ptr<WebBrowser> GetBrowser() const;
    // The browser that ExecuteJavaScript runs in, or null.
    std::shared_ptr<WebBrowser> lobbyBrowser() const;
    QList<std::shared_ptr<WebBrowser>> browsers() const;
    // From outside the UI thread this only posts the work and returns.
    void CloseAllBrowsers(bool forceClose);
    void showDevTools(const std::shared_ptr<WebBrowser> &browser);

    // WebClient
    WebContextMenuHandler *contextMenuHandler() override { return this; }
    WebDisplayHandler *displayHandler() override { return this; }
    WebLifeSpanHandler *lifeSpanHandler() override { return this; }
    WebLoadHandler *loadHandler() override { return this; }
    bool onProcessMessageReceived(const std::shared_ptr<WebBrowser> &browser, WebProcessId sourceProcess,
                                  const WebProcessMessage &message) override;

    // WebDisplayHandler
    bool onConsoleMessage(const std::shared_ptr<WebBrowser> &browser, LogLevel level, const QString &message,
                          const QString &source, int line) override;

    // WebLifeSpanHandler
    void onAfterCreated(const std::shared_ptr<WebBrowser> &browser) override;
    bool doClose(const std::shared_ptr<WebBrowser> &browser) override;
    void onBeforeClose(const std::shared_ptr<WebBrowser> &browser) override;

    // WebLoadHandler
    void onLoadEnd(const std::shared_ptr<WebBrowser> &browser, const std::shared_ptr<WebFrame> &frame,
                   int httpStatusCode) override;

    // WebContextMenuHandler
    void onBeforeContextMenu(const std::shared_ptr<WebBrowser> &browser,
                             const std::shared_ptr<WebFrame> &frame, const WebContextMenuParams &params,
                             WebMenuModel &model) override;
    bool onContextMenuCommand(const std::shared_ptr<WebBrowser> &browser,
                              const std::shared_ptr<WebFrame> &frame, const WebContextMenuParams &params,
                              int commandId) override;

private:
    // Browsers are added and removed on the UI thread; the current and the lobby browser are
    // read from the main thread as well, hence the lock.
    mutable QMutex m_lock;
    QList<std::shared_ptr<WebBrowser>> m_browsers;
    std::shared_ptr<WebBrowser> m_current;
    std::shared_ptr<WebBrowser> m_lobby;
    WebAppHandlerOwner *m_owner;
};
