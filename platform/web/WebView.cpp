/*
 * Replaces the engine's context menu with the one of the browser. A context menu event is turned
 * into flags and texts describing what was clicked, and these go to the browser together with the
 * screen position. The view holds its browser weakly, so with the browser gone no menu appears.
 */
#include "platform/web/WebView.h"

#include "platform/web/WebBrowser.h"
#include "platform/web/WebContextMenuParams.h"

#include <QContextMenuEvent>
#include <QWebEngineContextMenuData>

WebView::WebView(const std::shared_ptr<WebBrowser> &browser, QWidget *parent)
    : QWebEngineView(parent), m_browser(browser)
{
}

void WebView::contextMenuEvent(QContextMenuEvent *event)
{
    auto browser = m_browser.lock();
    if (!browser || !page())
        return;
    const QWebEngineContextMenuData data = page()->contextMenuData();
    WebContextMenuParams params;
    // Page is set in every case and the rest are added to it: selected text inside a link gives
    // Page, Link and Selection.
    params.typeFlags = WebContextMenuParams::Page;
    if (data.isValid()) {
        if (data.linkUrl().isValid()) {
            params.typeFlags |= WebContextMenuParams::Link;
            params.linkUrl = data.linkUrl().toString();
        }
        if (data.mediaType() != QWebEngineContextMenuData::MediaTypeNone)
            params.typeFlags |= WebContextMenuParams::Media;
        if (!data.selectedText().isEmpty()) {
            params.typeFlags |= WebContextMenuParams::Selection;
            params.selectionText = data.selectedText();
        }
        if (data.isContentEditable())
            params.typeFlags |= WebContextMenuParams::Editable;
    }
    browser->showContextMenu(params, event->globalPos());
    event->accept();
}
