/*
 * Lets a client hear how page loads end, through callbacks that do nothing unless overridden.
 */
#pragma once

#include <QString>

#include <memory>

class WebBrowser;
class WebFrame;

class WebLoadHandler
{
public:
    virtual ~WebLoadHandler() = default;

    /* WebPage passes 200 for every successful load. */
    virtual void onLoadEnd(const std::shared_ptr<WebBrowser> &browser, const std::shared_ptr<WebFrame> &frame,
                           int httpStatusCode)
    {
    }
    /* WebPage passes -2 for every failed load. */
    virtual void onLoadError(const std::shared_ptr<WebBrowser> &browser,
                             const std::shared_ptr<WebFrame> &frame, int errorCode, const QString &errorText,
                             const QString &failedUrl)
    {
    }
};
