#pragma once

#include "platform/web/WebV8Handler.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class WebBrowser;
class WebFrame;
class WebV8Context;

// Native side of a page's window.QCefClient. The page-side script (scriptSource) checks the
// arguments, keeps the listeners and converts every argument before a call gets here.
class QCefClient
{
public:
    // Serves the object's functions for one browser and frame.
    class V8Handler : public WebV8Handler
    {
    public:
        V8Handler(const std::shared_ptr<WebBrowser> &browser, const std::shared_ptr<WebFrame> &frame);
        bool execute(const QString &functionName, const QVariantList &arguments) override;

    private:
        std::weak_ptr<WebBrowser> m_browser;
        std::weak_ptr<WebFrame> m_frame;
    };

    QCefClient(const std::shared_ptr<WebBrowser> &browser, const std::shared_ptr<WebFrame> &frame,
               const std::shared_ptr<WebV8Context> &context);

    std::shared_ptr<V8Handler> handler() const;
    // Calls the page's listeners of the event with the bool, number and string entries of properties.
    void fireEventListeners(const QString &eventName, const QVariantMap &properties);

    // Sends [frame id (low 32 bits), functionName, arguments...] to the browser side; false when
    // the browser is gone.
    static bool invokeMethod(const std::shared_ptr<WebBrowser> &browser,
                             const std::shared_ptr<WebFrame> &frame, const QString &functionName,
                             const QVariantList &arguments);

    static QString objectName();
    static QString invokeMethodMessage();
    static QString triggerEventMessage();
    // The page-side script that installs window.QCefClient.
    static QString scriptSource();

private:
    std::shared_ptr<V8Handler> m_handler;
    std::weak_ptr<WebV8Context> m_context;
};
