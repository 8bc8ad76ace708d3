/*
 * Turns engine events of one page into calls on the handlers of the browser's client. Load ends
 * and console messages are posted as tasks to the UI thread, where the browser's state and its
 * handlers are looked up; permission requests and popups are answered directly. The browser is
 * held weakly, and load, console and popup events that arrive after it is gone are dropped.
 */
#include "platform/web/WebPage.h"

#include "platform/system/LogText.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebDisplayHandler.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebLoadHandler.h"
#include "platform/web/WebRuntime.h"

#include <QDebug>

WebPage::WebPage(const std::shared_ptr<WebBrowser> &browser, QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent), m_browser(browser)
{
    connect(this, &QWebEnginePage::loadFinished, this, &WebPage::loadFinishedWith);
    // Pages may use camera and microphone without asking the user, as the client's switches say.
    connect(
        this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
            // Features other than these three, such as geolocation, are denied whatever
            // autoGrantMedia() says.
            const bool media = feature == MediaAudioCapture || feature == MediaVideoCapture ||
                               feature == MediaAudioVideoCapture;
            const bool grant = media && WebRuntime::autoGrantMedia();
            setFeaturePermission(origin, feature, grant ? PermissionGrantedByUser : PermissionDeniedByUser);
        });
}

void WebPage::loadFinishedWith(bool ok)
{
    auto browser = m_browser.lock();
    if (!browser)
        return;
    // Read now rather than in the task, since a new navigation could change it before the task
    // runs.
    const QString failedUrl = requestedUrl().toString();
    // The captured pointer keeps the browser alive until the task has run, but it may have been
    // closed in between, hence the check inside.
    WebRuntime::postTask(WebThreadId::UI, [browser, ok, failedUrl] {
        if (browser->isClosed())
            return;
        WebLoadHandler *handler = browser->client() ? browser->client()->loadHandler() : nullptr;
        if (!handler)
            return;
        if (ok) {
            // loadFinished reports just success or failure, so the status is a fixed 200 and the
            // error code below a fixed -2.
            handler->onLoadEnd(browser, browser->mainFrame(), 200);
        } else {
            handler->onLoadError(browser, browser->mainFrame(), -2, QStringLiteral("load failed"), failedUrl);
        }
    });
}

void WebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                       int lineNumber, const QString &sourceID)
{
    auto browser = m_browser.lock();
    if (!browser)
        return;
    // The engine's info level keeps this default; Debug is not passed on from here.
    WebDisplayHandler::LogLevel webLevel = WebDisplayHandler::LogLevel::Info;
    if (level == WarningMessageLevel)
        webLevel = WebDisplayHandler::LogLevel::Warning;
    else if (level == ErrorMessageLevel)
        webLevel = WebDisplayHandler::LogLevel::Error;
    WebRuntime::postTask(WebThreadId::UI, [browser, webLevel, message, sourceID, lineNumber] {
        if (browser->isClosed())
            return;
        WebDisplayHandler *handler = browser->client() ? browser->client()->displayHandler() : nullptr;
        // Without a handler the message counts as unhandled and goes to the log if logging is on.
        const bool handled =
            handler && handler->onConsoleMessage(browser, webLevel, message, sourceID, lineNumber);
        if (!handled && WebRuntime::loggingEnabled())
            qDebug().noquote() << "console:" << LogText::of(message) << LogText::of(sourceID) << lineNumber;
    });
}

// The engine loads the popup's content into the page returned here; null refuses the popup. Tabs,
// dialogs and windows are treated alike.
QWebEnginePage *WebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type);
    auto browser = m_browser.lock();
    if (!browser || browser->isClosed())
        return nullptr;
    // A page's popup opens in its own window with the same client.
    auto popup = WebRuntime::createPopupBrowser(browser->client());
    return popup ? popup->page() : nullptr;
}
