#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

class WebBrowser;

// What the browser-side page handler reports to the window that owns the lobby browser.
// All three are called on the browser layer's UI thread; an owner moves whatever must touch
// its widgets to the main thread itself.
class WebAppHandlerOwner
{
public:
    virtual ~WebAppHandlerOwner() = default;

    // A page call: arguments are [frame id, "invokeMethod", the page's arguments...].
    virtual void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                      const QVariantList &arguments) = 0;
    // A load end of the lobby browser (the first browser of the handler), main frame or not.
    virtual void onLoadEnd(int httpStatusCode) = 0;
    // The result is ignored: the handler keeps console messages out of the layer's log anyway.
    virtual bool onConsoleMessage(const std::shared_ptr<WebBrowser> &browser, const QString &message,
                                  const QString &source, int line) = 0;
};
