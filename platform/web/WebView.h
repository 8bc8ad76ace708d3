#pragma once

#include <QWebEngineView>

#include <memory>

class WebBrowser;

// The widget of a browser; it hands its context menu to the browser's client.
class WebView : public QWebEngineView
{
    Q_OBJECT

public:
    WebView(const std::shared_ptr<WebBrowser> &browser, QWidget *parent);

    // The browser this view shows, or null once it has gone.
    std::shared_ptr<WebBrowser> browser() const { return m_browser.lock(); }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::weak_ptr<WebBrowser> m_browser;
};
