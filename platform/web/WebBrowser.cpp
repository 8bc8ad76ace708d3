/*
 * Runs one browser from creation to close, tying a view, a page and a client together. create
 * builds the widgets and starts the load; messages and the client's close notifications are posted
 * as tasks that hold a shared pointer, so the browser outlives them. Closing goes through two
 * flags: m_closing marks a request, m_closed the point after which messages and menu commands are
 * dropped. Requests, and the end of the view itself, meet in finishClose, which does its work
 * once.
 */
#include "platform/web/WebBrowser.h"

#include "platform/web/WebClient.h"
#include "platform/web/WebContextMenuHandler.h"
#include "platform/web/WebContextMenuParams.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebLifeSpanHandler.h"
#include "platform/web/WebMenuModel.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebRenderBridge.h"
#include "platform/web/WebRenderProcessHandler.h"
#include "platform/web/WebRuntime.h"
#include "platform/web/WebView.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMenu>
#include <QWebChannel>

WebBrowser::WebBrowser(int identifier, const std::shared_ptr<WebClient> &client)
    : m_identifier(identifier), m_client(client)
{
}

// Deleting the view emits destroyed, but the handler's weak pointer can no longer be locked here,
// so finishClose doesn't run on a dying object.
WebBrowser::~WebBrowser()
{
    // Widgets can only go while the application exists; afterwards their window is gone anyway.
    if (m_view && QCoreApplication::instance() && !QCoreApplication::closingDown())
        delete m_view.data();
}

int WebBrowser::identifier() const
{
    return m_identifier;
}

bool WebBrowser::isSame(const std::shared_ptr<WebBrowser> &other) const
{
    return other && other->m_identifier == m_identifier;
}

std::shared_ptr<WebClient> WebBrowser::client() const
{
    return m_client;
}

std::shared_ptr<WebFrame> WebBrowser::mainFrame() const
{
    return m_mainFrame;
}

// The main frame is the one frame known here; another identifier, or a call before create, gives
// null.
std::shared_ptr<WebFrame> WebBrowser::frame(qint64 identifier) const
{
    return m_mainFrame && m_mainFrame->identifier() == identifier ? m_mainFrame : nullptr;
}

QList<qint64> WebBrowser::frameIdentifiers() const
{
    QList<qint64> ids;
    if (m_mainFrame)
        ids.append(m_mainFrame->identifier());
    return ids;
}

// True from the close request on, before the client has been asked through doClose.
bool WebBrowser::isClosing() const
{
    return m_closing;
}

bool WebBrowser::isClosed() const
{
    return m_closed;
}

QWidget *WebBrowser::widget() const
{
    return m_view.data();
}

QWebEnginePage *WebBrowser::page() const
{
    return m_page.data();
}

// The browser must already be owned by a shared_ptr, or shared_from_this fails. With an inspected
// page, the new page becomes its developer tools and url is ignored.
void WebBrowser::create(const WebWindowInfo &windowInfo, const QString &url, QWebEnginePage *inspectedPage)
{
    auto self = shared_from_this();
    m_mainFrame = std::make_shared<WebFrame>(WebRuntime::nextFrameIdentifier(), self, true);

    m_view = new WebView(self, windowInfo.parent);
    m_page = new WebPage(self, WebRuntime::profile(), m_view);
    // Developer tools get no bridge, channel or page scripts, so m_bridge stays null for them. For
    // other pages these are in place before the load below starts.
    if (!inspectedPage) {
        m_bridge = new WebRenderBridge(self, m_page);
        auto *channel = new QWebChannel(m_page);
        channel->registerObject(WebRenderBridge::channelName(), m_bridge);
        m_page->setWebChannel(channel);
        WebRuntime::installPageScripts(m_page);
    }
    m_view->setPage(m_page);

    if (windowInfo.parent) {
        m_view->setGeometry(windowInfo.rect);
    } else {
        // A top-level window is destroyed when the user closes it, which leads to the destroyed
        // handler below.
        m_view->setAttribute(Qt::WA_DeleteOnClose);
        m_view->setWindowTitle(windowInfo.windowName);
        if (windowInfo.rect.isValid())
            m_view->setGeometry(windowInfo.rect);
        else
            m_view->resize(1024, 768);
    }
    // A widget deleted under us (its parent window went away, the user closed the window) ends
    // the browser like a close request.
    std::weak_ptr<WebBrowser> weak = self;
    // The weak pointer keeps this connection from holding the browser alive. When finishClose
    // itself deleted the view, m_closed is already set and the second call returns at once.
    QObject::connect(m_view, &QObject::destroyed, [weak] {
        if (auto browser = weak.lock()) {
            browser->m_view = nullptr;
            browser->m_closing = true;
            browser->finishClose();
        }
    });
    m_view->show();

    if (inspectedPage)
        inspectedPage->setDevToolsPage(m_page);
    else if (!url.isEmpty())
        m_page->load(WebRuntime::urlFromText(url));
}

// True means queued, not received: the browser may close before the task runs, so the task checks
// m_closed again. The receiver is told the opposite side as the source.
bool WebBrowser::sendProcessMessage(WebProcessId target, const WebProcessMessage &message)
{
    if (m_closed)
        return false;
    auto self = shared_from_this();
    if (target == WebProcessId::Browser) {
        WebRuntime::postTask(WebThreadId::UI, [self, message] {
            if (!self->m_closed && self->m_client)
                self->m_client->onProcessMessageReceived(self, WebProcessId::Renderer, message);
        });
    } else {
        WebRuntime::postToRenderer([self, message] {
            if (self->m_closed)
                return;
            if (WebRenderProcessHandler *handler = WebRuntime::renderProcessHandler())
                handler->onProcessMessageReceived(self, WebProcessId::Browser, message);
        });
    }
    return true;
}

void WebBrowser::closeBrowser(bool forceClose)
{
    Q_UNUSED(forceClose); // no unload prompts are shown, so both kinds of close go the same way
    if (m_closing || m_closed)
        return;
    // Set before the task is posted, so a second request in the meantime doesn't ask the client
    // again.
    m_closing = true;
    auto self = shared_from_this();
    WebRuntime::postTask(WebThreadId::UI, [self] {
        WebLifeSpanHandler *lifeSpan = self->m_client ? self->m_client->lifeSpanHandler() : nullptr;
        // True means the client closes the window itself; the view's end then finishes the close.
        if (lifeSpan && lifeSpan->doClose(self) && self->m_view)
            return;
        self->finishClose();
    });
}

// Reached from the posted close task or from the view's destruction. The order matters: the flag
// first, then contexts and developer tools are released, the view goes, and the client's last call
// is queued at the end.
void WebBrowser::finishClose()
{
    if (m_closed)
        return;
    // Set first, so calls that the steps below set off return early and messages already queued
    // are dropped.
    m_closed = true;
    auto self = shared_from_this();
    if (m_bridge)
        m_bridge->releaseContexts();
    // Developer tools let go of their page before it goes.
    if (m_page && m_page->inspectedPage())
        m_page->setInspectedPage(nullptr);
    WebRuntime::postToRenderer([self] {
        if (WebRenderProcessHandler *handler = WebRuntime::renderProcessHandler())
            handler->onBrowserDestroyed(self);
    });
    if (m_view) {
        m_view->hide();
        // Deletion waits for the event loop, so a view that is still handling an event isn't
        // destroyed under its own call.
        m_view->deleteLater();
    }
    WebRuntime::postTask(WebThreadId::UI, [self] {
        if (WebLifeSpanHandler *lifeSpan = self->m_client ? self->m_client->lifeSpanHandler() : nullptr)
            lifeSpan->onBeforeClose(self);
        // Comes after onBeforeClose, so the client is told before the runtime lets go of the
        // browser; self keeps the object alive until this task ends.
        WebRuntime::forgetBrowser(self);
    });
}

void WebBrowser::showDevTools(const WebWindowInfo &windowInfo, const std::shared_ptr<WebClient> &client)
{
    if (m_closed || !m_page) {
        qWarning() << "WebBrowser: developer tools of a closed browser not opened";
        return;
    }
    WebRuntime::createDevToolsBrowser(m_page, windowInfo, client);
}

void WebBrowser::showContextMenu(const WebContextMenuParams &params, const QPoint &globalPos)
{
    auto self = shared_from_this();
    WebMenuModel model = WebMenuModel::defaultMenu(params.typeFlags);
    WebContextMenuHandler *handler = m_client ? m_client->contextMenuHandler() : nullptr;
    // The client may change the default entries, and leaving none suppresses the menu. The lambda
    // works on locals by reference and model is read right after, so runOnUi has to finish before
    // it returns.
    if (handler)
        WebRuntime::runOnUi([&] { handler->onBeforeContextMenu(self, m_mainFrame, params, model); });
    if (model.count() == 0 || !m_view)
        return;

    // popup returns at once, so the menu lives on the heap and deletes itself when closed; as a
    // child of the view it also goes with it.
    auto *menu = new QMenu(m_view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < model.count(); ++i) {
        const int id = model.commandIdAt(i);
        if (id == WebMenuModel::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(model.labelAt(i));
        std::weak_ptr<WebBrowser> weak = self;
        // id and params are copied because the item is clicked after this function has returned.
        // The weak pointer lets the browser go while the menu is open.
        QObject::connect(action, &QAction::triggered, [weak, id, params] {
            if (auto browser = weak.lock())
                browser->runContextMenuCommand(id, params);
        });
    }
    menu->popup(globalPos);
}

// The client's handler goes first; the built-in action runs when there is no handler or it returns
// false.
void WebBrowser::runContextMenuCommand(int commandId, const WebContextMenuParams &params)
{
    if (m_closed)
        return;
    auto self = shared_from_this();
    WebContextMenuHandler *handler = m_client ? m_client->contextMenuHandler() : nullptr;
    bool handled = false;
    if (handler)
        WebRuntime::runOnUi(
            [&] { handled = handler->onContextMenuCommand(self, m_mainFrame, params, commandId); });
    if (!handled)
        defaultMenuCommand(commandId);
}

void WebBrowser::defaultMenuCommand(int commandId)
{
    static const QHash<int, QWebEnginePage::WebAction> actions{
        {WebMenuModel::Back, QWebEnginePage::Back},
        {WebMenuModel::Forward, QWebEnginePage::Forward},
        {WebMenuModel::Reload, QWebEnginePage::Reload},
        {WebMenuModel::Undo, QWebEnginePage::Undo},
        {WebMenuModel::Redo, QWebEnginePage::Redo},
        {WebMenuModel::Cut, QWebEnginePage::Cut},
        {WebMenuModel::Copy, QWebEnginePage::Copy},
        {WebMenuModel::Paste, QWebEnginePage::Paste},
        {WebMenuModel::SelectAll, QWebEnginePage::SelectAll},
        {WebMenuModel::ViewSource, QWebEnginePage::ViewSource},
    };
    if (!m_page)
        return;
    const auto action = actions.constFind(commandId);
    // Commands outside the table, such as entries a client added but didn't handle, are logged and
    // otherwise do nothing.
    if (action == actions.constEnd()) {
        qDebug() << "WebBrowser: menu command without a default action" << commandId;
        return;
    }
    m_page->triggerAction(action.value());
}
