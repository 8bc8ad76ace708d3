#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

class WebBrowser;
class WebV8Context;

// The render side of one browser as its page's injected script reaches it over the page's
// web channel. Each document that starts registers a new context; a newer context of the
// frame releases the older one.
class WebRenderBridge : public QObject
{
    Q_OBJECT

public:
    WebRenderBridge(const std::shared_ptr<WebBrowser> &browser, QObject *parent);
    ~WebRenderBridge() override;

    static QString channelName();

    // Releases every live context (the browser is going away).
    void releaseContexts();
    std::shared_ptr<WebV8Context> context(int identifier) const;

    // Called by the page's injected script.
    Q_INVOKABLE int contextCreated();
    Q_INVOKABLE void execute(int contextId, const QString &objectName, const QString &functionName,
                             const QVariantList &arguments);

signals:
    void scriptEvent(int contextId, const QString &objectName, const QString &eventName,
                     const QVariantList &arguments);

private:
    void release(int contextId);

    std::weak_ptr<WebBrowser> m_browser;
    QHash<int, std::shared_ptr<WebV8Context>> m_contexts;
};
