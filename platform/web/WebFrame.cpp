/*
 * Reaches a browser's page through a weak reference that is locked for the length of a call, so a
 * frame kept by someone does not keep its browser alive. Once the browser is gone, url() is empty
 * and browser() is null. Scripts and loads also need a browser that is not closed, and are dropped
 * with a warning otherwise.
 */
#include "platform/web/WebFrame.h"

#include "platform/system/LogText.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebRuntime.h"

#include <QDebug>
#include <QWebEnginePage>

WebFrame::WebFrame(qint64 identifier, const std::shared_ptr<WebBrowser> &browser, bool isMain)
    : m_identifier(identifier), m_browser(browser), m_isMain(isMain)
{
}

qint64 WebFrame::identifier() const
{
    return m_identifier;
}

bool WebFrame::isMain() const
{
    return m_isMain;
}

bool WebFrame::isValid() const
{
    const auto browser = m_browser.lock();
    return browser && !browser->isClosed();
}

QString WebFrame::url() const
{
    // Unlike isValid(), this does not ask isClosed(): a closed browser that still has a page still
    // gives its URL.
    const auto browser = m_browser.lock();
    QWebEnginePage *page = browser ? browser->page() : nullptr;
    return page ? page->url().toString() : QString();
}

std::shared_ptr<WebBrowser> WebFrame::browser() const
{
    return m_browser.lock();
}

void WebFrame::executeJavaScript(const QString &code, const QString &scriptUrl, int startLine)
{
    Q_UNUSED(scriptUrl);
    Q_UNUSED(startLine);
    const auto browser = m_browser.lock();
    QWebEnginePage *page = browser && !browser->isClosed() ? browser->page() : nullptr;
    if (!page) {
        qWarning() << "WebFrame: script for a closed browser dropped";
        return;
    }
    // The engine runs the script asynchronously, so its effects cannot be relied on when this
    // returns.
    page->runJavaScript(code);
}

void WebFrame::loadURL(const QString &url)
{
    const auto browser = m_browser.lock();
    QWebEnginePage *page = browser && !browser->isClosed() ? browser->page() : nullptr;
    if (!page) {
        qWarning().noquote() << "WebFrame: load in a closed browser dropped" << LogText::of(url);
        return;
    }
    page->load(WebRuntime::urlFromText(url));
}
