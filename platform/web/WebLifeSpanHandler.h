#pragma once

#include <memory>

class WebBrowser;

class WebLifeSpanHandler
{
public:
    virtual ~WebLifeSpanHandler() = default;

    virtual void onAfterCreated(const std::shared_ptr<WebBrowser> &browser) {}
    // False lets the close go on.
    virtual bool doClose(const std::shared_ptr<WebBrowser> &browser) { return false; }
    // The last call for a browser; its page is gone after it.
    virtual void onBeforeClose(const std::shared_ptr<WebBrowser> &browser) {}
};
