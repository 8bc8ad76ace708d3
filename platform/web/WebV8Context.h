#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>

#include <memory>

class WebBrowser;
class WebFrame;
class WebRenderBridge;
class WebV8Handler;

// One script context of a frame, as the render side sees it: from the moment the page's injected
// script has reached the render side until the document goes away.
class WebV8Context
{
public:
    WebV8Context(int identifier, const std::shared_ptr<WebBrowser> &browser,
                 const std::shared_ptr<WebFrame> &frame, WebRenderBridge *bridge);

    int identifier() const;
    std::shared_ptr<WebBrowser> browser() const;
    std::shared_ptr<WebFrame> frame() const;
    bool isValid() const;

    // Binds the page object that an extension script installed under objectName to a native
    // handler; calls of its functions reach the handler from then on.
    void setObjectHandler(const QString &objectName, const std::shared_ptr<WebV8Handler> &handler);
    // Hands an event to the script side of that page object; false once the context is gone.
    bool sendToScript(const QString &objectName, const QString &eventName, const QVariantList &arguments);

    // Called by the render bridge with the page's tagged arguments.
    void execute(const QString &objectName, const QString &functionName, const QVariantList &taggedArguments);
    void invalidate();

    // Turns the page's {"t": kind, "v": value} entries into typed values; anything malformed
    // becomes null.
    static QVariant decodeArgument(const QVariant &tagged);

private:
    int m_identifier;
    std::weak_ptr<WebBrowser> m_browser;
    std::weak_ptr<WebFrame> m_frame;
    WebRenderBridge *m_bridge;
    QHash<QString, std::shared_ptr<WebV8Handler>> m_handlers;
};
