#pragma once

#include <QString>

#include <memory>

class WebBrowser;

class WebDisplayHandler
{
public:
    enum class LogLevel
    {
        Debug,
        Info,
        Warning,
        Error
    };

    virtual ~WebDisplayHandler() = default;

    // True keeps the layer from writing the message to its own log.
    virtual bool onConsoleMessage(const std::shared_ptr<WebBrowser> &browser, LogLevel level,
                                  const QString &message, const QString &source, int line)
    {
        return false;
    }
};
