#pragma once

#include <QWebEnginePage>

#include <memory>

class WebBrowser;

// The page of a browser: reports console messages, load ends and popups to the layer.
class WebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    WebPage(const std::shared_ptr<WebBrowser> &browser, QWebEngineProfile *profile, QObject *parent);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    void loadFinishedWith(bool ok);

    std::weak_ptr<WebBrowser> m_browser;
};
