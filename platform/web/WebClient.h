#pragma once

#include "platform/web/WebProcessMessage.h"

#include <memory>

class WebBrowser;
class WebContextMenuHandler;
class WebDisplayHandler;
class WebLifeSpanHandler;
class WebLoadHandler;

// The browser side's client of a browser: it hands out its handlers and hears the render side.
class WebClient
{
public:
    virtual ~WebClient() = default;

    virtual WebContextMenuHandler *contextMenuHandler() { return nullptr; }
    virtual WebDisplayHandler *displayHandler() { return nullptr; }
    virtual WebLifeSpanHandler *lifeSpanHandler() { return nullptr; }
    virtual WebLoadHandler *loadHandler() { return nullptr; }

    // A message from the render side of the browser; true when handled.
    virtual bool onProcessMessageReceived(const std::shared_ptr<WebBrowser> &browser,
                                          WebProcessId sourceProcess, const WebProcessMessage &message)
    {
        return false;
    }
};
