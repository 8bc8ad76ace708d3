#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class WebBrowser;

// A frame of a browser. The engine here exposes only the main frame, so every browser has
// exactly one, which keeps its identifier across navigations.
class WebFrame
{
public:
    WebFrame(qint64 identifier, const std::shared_ptr<WebBrowser> &browser, bool isMain);

    qint64 identifier() const;
    bool isMain() const;
    bool isValid() const;
    QString url() const;
    std::shared_ptr<WebBrowser> browser() const;

    // Runs code in the page's main script world; no result comes back. scriptUrl and startLine
    // only label the code.
    void executeJavaScript(const QString &code, const QString &scriptUrl, int startLine);
    // A URL with a scheme, or a local path (with an optional "#fragment").
    void loadURL(const QString &url);

private:
    qint64 m_identifier;
    std::weak_ptr<WebBrowser> m_browser;
    bool m_isMain;
};
