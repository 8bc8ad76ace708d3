/*
 * Connects the embedded browsers to one owner object. Browsers register as they are created, and
 * the first becomes the lobby browser, which script execution and load-end reports are tied to.
 * Page messages are checked, unpacked into plain Qt values and passed to the owner on the calling
 * thread, while console lines are forwarded from any browser. The browser list and the two
 * remembered browsers are shared between threads, so they are read and written under one mutex,
 * and callers get copies. Closing runs the other way: each closed browser leaves the list, and an
 * empty list ends the message loop.
 */
#include "lobby/ZorvanelWebAppHandler.h"

#include "lobby/WebAppHandlerOwner.h"
#include "platform/system/LogText.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebContextMenuParams.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebMenuModel.h"
#include "platform/web/WebRuntime.h"

#include <QDebug>
#include <QMutexLocker>

namespace {
// A plain pointer that owns nothing; the constructor and destructor below keep it up to date.
ZorvanelWebAppHandler *s_instance = nullptr;
}

ZorvanelWebAppHandler::ZorvanelWebAppHandler(WebAppHandlerOwner *owner) : m_owner(owner)
{
    s_instance = this;
}

ZorvanelWebAppHandler::~ZorvanelWebAppHandler()
{
    // A newer handler may have taken over the pointer already, and destroying the older one must
    // not clear it.
    if (s_instance == this)
        s_instance = nullptr;
}

ZorvanelWebAppHandler *ZorvanelWebAppHandler::instance()
{
    return s_instance;
}

void ZorvanelWebAppHandler::ExecuteJavaScript(const std::string &code)
{
    // The explicit length makes the conversion independent of a terminating zero in the code.
    const QString script = QString::fromUtf8(code.data(), static_cast<int>(code.size()));
    // Script for the lobby goes to the lobby browser, also while a test page or developer tools
    // window (created later, with this handler) is open or after it has closed.
    const auto browser = lobbyBrowser();
    // onBeforeClose leaves m_lobby set, so a non-null pointer does not mean the browser is still
    // open; isClosed() has to be asked as well.
    if (!browser || browser->isClosed()) {
        qWarning().noquote() << "ZorvanelWebAppHandler: no lobby browser, script dropped:"
                             << LogText::of(script);
        return;
    }
    browser->mainFrame()->executeJavaScript(script, QString(), 0);
}

std::shared_ptr<WebBrowser> ZorvanelWebAppHandler::GetBrowser() const
{
    // The shared pointer is copied while the lock is held, so the caller's browser object stays
    // alive even if another thread changes the member afterwards.
    QMutexLocker locker(&m_lock);
    return m_current;
}

std::shared_ptr<WebBrowser> ZorvanelWebAppHandler::lobbyBrowser() const
{
    QMutexLocker locker(&m_lock);
    return m_lobby;
}

QList<std::shared_ptr<WebBrowser>> ZorvanelWebAppHandler::browsers() const
{
    QMutexLocker locker(&m_lock);
    return m_browsers;
}

void ZorvanelWebAppHandler::CloseAllBrowsers(bool forceClose)
{
    // Off the UI thread the call posts itself there and returns, so the browsers are still open at
    // that point. The captured shared pointer keeps the handler alive until the task has run,
    // which requires the handler to be owned by a std::shared_ptr.
    if (!WebRuntime::currentlyOn(WebThreadId::UI)) {
        auto self = shared_from_this();
        WebRuntime::postTask(WebThreadId::UI, [self, forceClose] { self->CloseAllBrowsers(forceClose); });
        return;
    }
    // Loops over a copy taken under the lock. onBeforeClose takes the same non-recursive mutex and
    // removes entries, so holding the lock or walking m_browsers itself here could deadlock or
    // upset the loop.
    for (const auto &browser : browsers())
        browser->closeBrowser(forceClose);
}

void ZorvanelWebAppHandler::showDevTools(const std::shared_ptr<WebBrowser> &browser)
{
    if (!browser)
        return;
    // This handler is also the client of the developer tools window, so that window's life-span
    // callbacks arrive here like those of the other browsers.
    browser->showDevTools(WebWindowInfo::popup(QStringLiteral("DevTools")), shared_from_this());
}

// Accepts messages laid out as frame id (Int), "invokeMethod", method name, then the parameters.
// Returns false for any other layout and true for a call, even when there is no owner to receive
// it.
bool ZorvanelWebAppHandler::onProcessMessageReceived(const std::shared_ptr<WebBrowser> &browser,
                                                     WebProcessId sourceProcess,
                                                     const WebProcessMessage &message)
{
    Q_UNUSED(sourceProcess);
    const QVariantList args = message.arguments();
    if (args.size() < 2 || WebProcessMessage::valueType(args.at(0)) != WebValueType::Int)
        return false;
    const int browserId = browser ? browser->identifier() : 0;
    const int frameId = args.at(0).toInt();
    if (WebProcessMessage::valueType(args.at(1)) != WebValueType::String ||
        args.at(1).toString() != QLatin1String("invokeMethod"))
        return false;
    // A missing or non-string name does not reject the message; the owner is then called with an
    // empty method.
    const QString method = args.size() > 2 && WebProcessMessage::valueType(args.at(2)) == WebValueType::String
                               ? args.at(2).toString()
                               : QString();

    // The list repeats the whole message, so the owner finds the first real parameter at index 3.
    // For example, [7, "invokeMethod", "open", null, true] arrives as [7, "invokeMethod", "open",
    // 0, true].
    QVariantList list;
    list.reserve(args.size());
    for (const QVariant &value : args) {
        switch (WebProcessMessage::valueType(value)) {
        case WebValueType::Null:
            // Null becomes the integer 0, which keeps its place in the list but cannot be told
            // from a real 0.
            list.append(0);
            break;
        case WebValueType::Bool:
            list.append(value.toBool());
            break;
        case WebValueType::Int:
            list.append(value.toInt());
            break;
        case WebValueType::Double:
            list.append(value.toDouble());
            break;
        case WebValueType::String:
            list.append(value.toString());
            break;
        default:
            // Nothing takes the place of a value left out, so the values after it move down one
            // index.
            break; // binary, dictionary and list values are left out
        }
    }
    if (m_owner)
        m_owner->onInvokeMethodNotify(browserId, frameId, method, list);
    return true;
}

bool ZorvanelWebAppHandler::onConsoleMessage(const std::shared_ptr<WebBrowser> &browser, LogLevel level,
                                             const QString &message, const QString &source, int line)
{
    Q_UNUSED(level);
    // The owner's own return value is ignored; the result is true with or without an owner.
    if (m_owner)
        m_owner->onConsoleMessage(browser, message, source, line);
    return true;
}

void ZorvanelWebAppHandler::onAfterCreated(const std::shared_ptr<WebBrowser> &browser)
{
    QMutexLocker locker(&m_lock);
    m_browsers.append(browser);
    m_current = browser;
    // Only the first browser gets this role and it is not reassigned later, so the lobby must be
    // created before any other browser that uses this handler. m_current, by contrast, moves on
    // with every new browser.
    if (!m_lobby)
        m_lobby = browser;
}

bool ZorvanelWebAppHandler::doClose(const std::shared_ptr<WebBrowser> &browser)
{
    Q_UNUSED(browser);
    return false;
}

void ZorvanelWebAppHandler::onBeforeClose(const std::shared_ptr<WebBrowser> &browser)
{
    bool empty = false;
    {
        QMutexLocker locker(&m_lock);
        for (int i = 0; i < m_browsers.size(); ++i) {
            // Compared with isSame() because two different pointers may stand for the same
            // browser.
            if (m_browsers.at(i)->isSame(browser)) {
                m_browsers.removeAt(i);
                break;
            }
        }
        // Read under the lock but acted on after the block ends, so the mutex is free when the
        // loop is told to quit.
        empty = m_browsers.isEmpty();
    }
    // The loop ends with the last browser, whichever it is: if the lobby closes while developer
    // tools are open, one entry is left and the loop keeps running.
    if (empty)
        WebRuntime::quitMessageLoop();
}

void ZorvanelWebAppHandler::onLoadEnd(const std::shared_ptr<WebBrowser> &browser,
                                      const std::shared_ptr<WebFrame> &frame, int httpStatusCode)
{
    Q_UNUSED(frame);
    // The owner answers the lobby page's loads (busy state, version, logout); a load in the
    // test page, developer tools or a popup must not reset the lobby page.
    const auto lobby = lobbyBrowser();
    // Without a lobby browser there is nothing to compare with, so the load is not reported.
    if (!lobby || !lobby->isSame(browser))
        return;
    if (m_owner)
        m_owner->onLoadEnd(httpStatusCode);
}

void ZorvanelWebAppHandler::onBeforeContextMenu(const std::shared_ptr<WebBrowser> &browser,
                                                const std::shared_ptr<WebFrame> &frame,
                                                const WebContextMenuParams &params, WebMenuModel &model)
{
    Q_UNUSED(browser);
    Q_UNUSED(frame);
    model.remove(WebMenuModel::Print);
    model.remove(WebMenuModel::ViewSource);
    // The flags are bits of a mask, and either of the two is enough.
    if ((params.typeFlags & (WebContextMenuParams::Page | WebContextMenuParams::Frame)) != 0 &&
        model.count() > 0) {
        model.removeAt(2);
        model.remove(WebMenuModel::Back);
        model.remove(WebMenuModel::Forward);
        // The id given here is the one onContextMenuCommand recognises.
        model.addItem(ShowDevTools, QStringLiteral("开发者工具"));
    }
}

bool ZorvanelWebAppHandler::onContextMenuCommand(const std::shared_ptr<WebBrowser> &browser,
                                                 const std::shared_ptr<WebFrame> &frame,
                                                 const WebContextMenuParams &params, int commandId)
{
    Q_UNUSED(frame);
    Q_UNUSED(params);
    // False leaves every other command to the browser's own handling.
    if (commandId != ShowDevTools)
        return false;
    showDevTools(browser);
    return true;
}
