#pragma once

#include "platform/web/WebSettings.h"
#include "platform/web/WebWindowInfo.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class WebApp;
class WebBrowser;
class WebClient;
class WebRenderProcessHandler;

enum class WebThreadId
{
    UI
};

// Process start, initialisation, browser creation and shutdown of the browser layer.
//
// One process holds both sides: the browser side (browsers and their clients) and the render
// side (the application's render-process handler and the page contexts). The two only reach
// each other through queued process messages. The layer's UI thread is the main thread's event
// queue: client callbacks and posted UI tasks run from it, never inside the caller's own call.
class WebRuntime
{
public:
    // For a process started with "--type=..." (a sub-process of the engine): lets the application
    // add its switches and returns 0, with nothing shown. Otherwise -1: this is the browser process.
    static int executeProcess(const QStringList &arguments, const std::shared_ptr<WebApp> &app);
    // Applies the settings and the application's switches and starts the render side. Must run
    // before the first web page of the process exists.
    static bool initialize(const QStringList &arguments, const WebSettings &settings,
                           const std::shared_ptr<WebApp> &app);
    static bool isInitialized();
    // Closes every browser at once and stops the render side.
    static void shutdown();

    // Creates a browser asynchronously: the client hears onAfterCreated once it exists. The url
    // is a URL with a scheme or a local path (with an optional "#fragment").
    static bool createBrowser(const WebWindowInfo &windowInfo, const std::shared_ptr<WebClient> &client,
                              const QString &url);

    static void postTask(WebThreadId thread, std::function<void()> task);
    // True only inside a UI task or a client callback.
    static bool currentlyOn(WebThreadId thread);
    // The layer has no loop of its own to quit (Qt's loop runs the UI thread); the request is kept
    // so that shutdown and tests can see it.
    static void quitMessageLoop();
    static bool messageLoopQuitRequested();

    // Render side: script that runs in every page's main world at document creation, before the
    // page's own scripts. It is a function expression that receives the page context object.
    static void registerExtension(const QString &source);

    // What initialize made of the switches and settings. The engine flags hold only switches that
    // every page of the process may have; the rest apply to the layer's own browsers.
    static QStringList chromiumFlags();
    static WebSettings settings();
    static bool autoGrantMedia();
    static bool loggingEnabled();

    static QUrl urlFromText(const QString &text);

    // Used inside the layer.
    static QWebEngineProfile *profile();
    static WebRenderProcessHandler *renderProcessHandler();
    static void postToRenderer(std::function<void()> task);
    static void runOnUi(const std::function<void()> &task);
    static int nextContextIdentifier();
    static qint64 nextFrameIdentifier();
    static void installPageScripts(QWebEnginePage *page);
    static std::shared_ptr<WebBrowser> createPopupBrowser(const std::shared_ptr<WebClient> &client);
    static void createDevToolsBrowser(QWebEnginePage *inspectedPage, const WebWindowInfo &windowInfo,
                                      const std::shared_ptr<WebClient> &client);
    static void forgetBrowser(const std::shared_ptr<WebBrowser> &browser);

private:
    static std::shared_ptr<WebBrowser> makeBrowser(const WebWindowInfo &windowInfo,
                                                   const std::shared_ptr<WebClient> &client,
                                                   const QString &url, QWebEnginePage *inspectedPage);
};
