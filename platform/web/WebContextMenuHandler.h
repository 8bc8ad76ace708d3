#pragma once

#include <memory>

class WebBrowser;
class WebFrame;
class WebMenuModel;
struct WebContextMenuParams;

class WebContextMenuHandler
{
public:
    virtual ~WebContextMenuHandler() = default;

    // May change the menu before it is shown; an empty menu is not shown.
    virtual void onBeforeContextMenu(const std::shared_ptr<WebBrowser> &browser,
                                     const std::shared_ptr<WebFrame> &frame,
                                     const WebContextMenuParams &params, WebMenuModel &model)
    {
    }
    // True when the handler ran the command itself; otherwise the layer runs its default.
    virtual bool onContextMenuCommand(const std::shared_ptr<WebBrowser> &browser,
                                      const std::shared_ptr<WebFrame> &frame,
                                      const WebContextMenuParams &params, int commandId)
    {
        return false;
    }
};
