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

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::weak_ptr<WebBrowser> m_browser;
};
