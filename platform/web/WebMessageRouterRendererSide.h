#pragma once

#include "platform/web/WebProcessMessage.h"

#include <QHash>
#include <QString>

#include <memory>

class WebBrowser;
class WebFrame;
class WebV8Context;

// The render side of a query router: installs two page functions in every context,
//   window[queryFunction]({request: text, persistent: bool, onSuccess(response), onFailure(code, message)})
//     -> request id
//   window[cancelFunction](request id)
// and sends each query or cancel to the browser side as a process message:
//   queryFunction + "Msg":  [context id, request id, request text, persistent]
//   cancelFunction + "Msg": [context id, request id]
// The browser side answers with queryFunction + "Msg":
//   [context id, request id, true, response text] or [context id, request id, false, code, message].
class WebMessageRouterRendererSide
{
public:
    struct Config
    {
        QString queryFunction = QStringLiteral("cefQuery");
        QString cancelFunction = QStringLiteral("cefQueryCancel");
    };

    // Registers the page functions for every page made from now on.
    static std::shared_ptr<WebMessageRouterRendererSide> create(const Config &config);

    QString queryMessageName() const;
    QString cancelMessageName() const;

    void onContextCreated(const std::shared_ptr<WebBrowser> &browser, const std::shared_ptr<WebFrame> &frame,
                          const std::shared_ptr<WebV8Context> &context);
    void onContextReleased(const std::shared_ptr<WebBrowser> &browser, const std::shared_ptr<WebFrame> &frame,
                           const std::shared_ptr<WebV8Context> &context);
    // True when the message is an answer of the browser side to a query.
    bool onProcessMessageReceived(const std::shared_ptr<WebBrowser> &browser, WebProcessId sourceProcess,
                                  const WebProcessMessage &message);

    // The page script that installs the two functions.
    static QString scriptSource(const Config &config);

private:
    explicit WebMessageRouterRendererSide(const Config &config);
    QString objectName() const;

    Config m_config;
    QHash<int, std::weak_ptr<WebV8Context>> m_contexts;
};
