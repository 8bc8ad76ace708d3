/*
 * Keeps one process-wide state and runs the browser layer from it. initialize sorts the
 * command-line switches into engine flags and options of the layer's own profile, makeBrowser
 * creates and lists the browsers, and shutdown closes them. Callbacks are queued as zero-length
 * timers on the application object: UI tasks raise a depth counter that currentlyOn reads,
 * render-side tasks do not. initialize has to come before makeBrowser, which otherwise returns
 * null. The state has no lock, so it belongs to the main thread.
 */
#include "platform/web/WebRuntime.h"

#include "platform/web/LocalFileGuard.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebCommandLine.h"
#include "platform/web/WebLifeSpanHandler.h"
#include "platform/web/WebRenderProcessHandler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

struct RuntimeState
{
    bool initialized = false;
    bool renderStarted = false;
    bool quitRequested = false;
    // Number of runOnUi calls now on the stack; above 0 means that a UI task or client callback is
    // running.
    int uiDepth = 0;
    // The three counters start at 1 and shutdown does not reset them, so an identifier is not
    // handed out again after a second initialize.
    int nextBrowserId = 1;
    int nextContextId = 1;
    qint64 nextFrameId = 1;
    WebSettings settings;
    std::shared_ptr<WebApp> app;
    QStringList flags;
    bool autoGrantMedia = false;
    bool allowFileAccess = false;
    bool disableWebSecurity = false;
    bool disablePdf = false;
    bool disableSpellChecking = false;
    QStringList extensions;
    // The application object owns the profile. The QPointer turns null when the application
    // deletes it, so no dangling pointer stays in this static.
    QPointer<QWebEngineProfile> profile;
    QPointer<LocalFileGuard> guard;
    // These references keep the browsers alive until forgetBrowser or shutdown drops them.
    QList<std::shared_ptr<WebBrowser>> browsers;
};

RuntimeState &state()
{
    static RuntimeState s;
    return s;
}

// Switches that only mean something on Windows.
bool windowsOnly(const QString &name)
{
    return name == QLatin1String("enable-direct-write");
}

// Switches that would loosen every page of the process, the classroom's downloaded games and
// courseware included. They are given to the layer's own browsers instead: file access and
// cross-origin requests through the layer's profile, media through each page's permission
// handler. The layer's render side is one for all its browsers already, so the engine keeps its
// own renderer processes.
bool pageScoped(const QString &name)
{
    return name == QLatin1String("disable-web-security") ||
           name == QLatin1String("allow-file-access-from-files") ||
           name == QLatin1String("use-fake-ui-for-media-stream") ||
           name == QLatin1String("renderer-process-limit");
}

} // namespace

// Q_INIT_RESOURCE must be used outside any namespace.
static void initWebRuntimeResources()
{
    // Registers the resources by hand, because a linker may leave out the automatic registration
    // when they sit in a static library.
    Q_INIT_RESOURCE(webruntime);
}

int WebRuntime::executeProcess(const QStringList &arguments, const std::shared_ptr<WebApp> &app)
{
    WebCommandLine commandLine(arguments);
    const QString processType = commandLine.switchValue(QStringLiteral("type"));
    // A "--type" switch without a value counts as no type and also gives -1.
    if (processType.isEmpty())
        return -1;
    // The engine starts its own helper processes, so a sub-process of ours has nothing to run.
    if (app)
        app->onBeforeCommandLineProcessing(processType, commandLine);
    return 0;
}

bool WebRuntime::initialize(const QStringList &arguments, const WebSettings &settings,
                            const std::shared_ptr<WebApp> &app)
{
    RuntimeState &s = state();
    if (s.initialized) {
        qWarning() << "WebRuntime: already initialised";
        return false;
    }
    initWebRuntimeResources();
    s.settings = settings;
    s.app = app;
    // shutdown leaves an earlier quit request readable; only a new start clears it.
    s.quitRequested = false;

    WebCommandLine commandLine(arguments);
    // The empty process type stands for the browser process. This call has to come before the
    // switches are read below, so that those the application adds are counted.
    if (app)
        app->onBeforeCommandLineProcessing(QString(), commandLine);

    s.flags.clear();
    for (const auto &entry : commandLine.switches()) {
        const QString &name = entry.first;
        if (windowsOnly(name) || pageScoped(name))
            continue;
        // A switch "lang" with the value "de" becomes "--lang=de"; with an empty value it becomes
        // "--lang".
        s.flags.append(entry.second.isEmpty() ? QLatin1String("--") + name
                                              : QLatin1String("--") + name + QLatin1Char('=') + entry.second);
    }
    // These are read from the command line and not from s.flags, because the loop above has left
    // the page-scoped switches out. The PDF and spell-checking switches are not page-scoped, so
    // they take effect here and stay in the engine flags too.
    s.autoGrantMedia = commandLine.hasSwitch(QStringLiteral("use-fake-ui-for-media-stream"));
    s.allowFileAccess = commandLine.hasSwitch(QStringLiteral("allow-file-access-from-files"));
    s.disableWebSecurity = commandLine.hasSwitch(QStringLiteral("disable-web-security"));
    s.disablePdf = commandLine.hasSwitch(QStringLiteral("disable-pdf-extension"));
    s.disableSpellChecking = commandLine.hasSwitch(QStringLiteral("disable-spell-checking"));

    // The engine reads both variables once, when the first page of the process is made.
    QStringList chromium = QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"))
                               .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Flags already in the environment keep their place, and only an exact match counts as a
    // duplicate: "--a --b=1" joined with "--b=1" and "--b=2" gives "--a --b=1 --b=2".
    for (const QString &flag : qAsConst(s.flags)) {
        if (!chromium.contains(flag))
            chromium.append(flag);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", chromium.join(QLatin1Char(' ')).toLocal8Bit());
    // A port already set in the environment wins over the one in the settings.
    if (settings.remoteDebuggingPort > 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_REMOTE_DEBUGGING"))
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray::number(settings.remoteDebuggingPort));

    // Set before the handler is called, so that a browser created from inside these callbacks is
    // not refused by makeBrowser.
    s.initialized = true;

    // The render side starts with the process, before any browser.
    if (WebRenderProcessHandler *handler = renderProcessHandler()) {
        s.renderStarted = true;
        handler->onRenderThreadCreated(QVariantList());
        handler->onWebKitInitialized();
    }
    return true;
}

bool WebRuntime::isInitialized()
{
    return state().initialized;
}

void WebRuntime::shutdown()
{
    RuntimeState &s = state();
    if (!s.initialized)
        return;
    // The loop walks a copy, so a forgetBrowser call made while a browser closes cannot change the
    // list under it.
    const auto browsers = s.browsers;
    for (const auto &browser : browsers)
        browser->finishClose();
    // The runtime lets go of them now: nothing may outlive the application in a static.
    s.browsers.clear();
    s.initialized = false;
    s.renderStarted = false;
    // Extensions do not survive a shutdown; they have to be registered again for the next start.
    s.extensions.clear();
    // From here on renderProcessHandler returns null, so render-side tasks still in the queue find
    // no handler to call.
    s.app.reset();
}

bool WebRuntime::createBrowser(const WebWindowInfo &windowInfo, const std::shared_ptr<WebClient> &client,
                               const QString &url)
{
    return makeBrowser(windowInfo, client, url, nullptr) != nullptr;
}

std::shared_ptr<WebBrowser> WebRuntime::makeBrowser(const WebWindowInfo &windowInfo,
                                                    const std::shared_ptr<WebClient> &client,
                                                    const QString &url, QWebEnginePage *inspectedPage)
{
    RuntimeState &s = state();
    if (!s.initialized) {
        qWarning() << "WebRuntime: browser not created, the layer is not initialised";
        return nullptr;
    }
    auto browser = std::make_shared<WebBrowser>(s.nextBrowserId++, client);
    s.browsers.append(browser);
    browser->create(windowInfo, url, inspectedPage);
    // Both announcements are queued, so the caller has its result before any handler hears of the
    // browser. The lambdas hold shared pointers, which keep the browser alive until they have run,
    // even if forgetBrowser comes first. A browser closed in the meantime is not announced to the
    // render side.
    postToRenderer([browser] {
        if (browser->isClosed())
            return;
        if (WebRenderProcessHandler *handler = renderProcessHandler())
            handler->onBrowserCreated(browser);
    });
    postTask(WebThreadId::UI, [browser] {
        // The client and its life-span handler are looked up when the task runs, not when it is
        // posted; either may be null.
        if (WebLifeSpanHandler *lifeSpan = browser->client() ? browser->client()->lifeSpanHandler() : nullptr)
            lifeSpan->onAfterCreated(browser);
    });
    return browser;
}

std::shared_ptr<WebBrowser> WebRuntime::createPopupBrowser(const std::shared_ptr<WebClient> &client)
{
    // Unlike createBrowser this returns the browser itself, so the caller can use it before
    // onAfterCreated is heard. The address stays empty.
    return makeBrowser(WebWindowInfo::popup(QString()), client, QString(), nullptr);
}

void WebRuntime::createDevToolsBrowser(QWebEnginePage *inspectedPage, const WebWindowInfo &windowInfo,
                                       const std::shared_ptr<WebClient> &client)
{
    makeBrowser(windowInfo, client, QString(), inspectedPage);
}

void WebRuntime::forgetBrowser(const std::shared_ptr<WebBrowser> &browser)
{
    // Drops the runtime's own reference, which destroys the browser if nobody else holds one. A
    // browser that is not listed changes nothing.
    state().browsers.removeAll(browser);
}

void WebRuntime::postTask(WebThreadId thread, std::function<void()> task)
{
    Q_UNUSED(thread);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        qWarning() << "WebRuntime: task posted without an application dropped";
        return;
    }
    // With the application as context object the task runs in the main thread's event loop, and it
    // is discarded if the application is destroyed first.
    QTimer::singleShot(0, app, [task = std::move(task)] { runOnUi(task); });
}

void WebRuntime::runOnUi(const std::function<void()> &task)
{
    RuntimeState &s = state();
    // A counter and not a flag, because a task may run another one inside it: the depth goes 1, 2,
    // 1, and the outer task still counts as being on the UI thread after the inner one has ended.
    ++s.uiDepth;
    task();
    --s.uiDepth;
}

bool WebRuntime::currentlyOn(WebThreadId thread)
{
    Q_UNUSED(thread);
    const QCoreApplication *app = QCoreApplication::instance();
    // The thread is compared first, so another thread gets its answer without touching the
    // unlocked counter. Code that the main thread runs outside runOnUi gets false as well.
    return app && QThread::currentThread() == app->thread() && state().uiDepth > 0;
}

void WebRuntime::postToRenderer(std::function<void()> task)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // The task bypasses runOnUi, so currentlyOn does not report the UI thread for render-side work
    // unless it runs nested in a UI task.
    QTimer::singleShot(0, app, std::move(task));
}

void WebRuntime::quitMessageLoop()
{
    state().quitRequested = true;
    qDebug() << "WebRuntime: message loop quit requested";
}

bool WebRuntime::messageLoopQuitRequested()
{
    return state().quitRequested;
}

void WebRuntime::registerExtension(const QString &source)
{
    state().extensions.append(source);
}

QStringList WebRuntime::chromiumFlags()
{
    return state().flags;
}

WebSettings WebRuntime::settings()
{
    return state().settings;
}

bool WebRuntime::autoGrantMedia()
{
    return state().autoGrantMedia;
}

bool WebRuntime::loggingEnabled()
{
    return state().settings.logSeverity != 99;
}

QUrl WebRuntime::urlFromText(const QString &text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    const int slash = text.indexOf(QLatin1Char('/'));
    // "C:/..." is a drive letter, not a scheme.
    const bool hasScheme = colon > 1 && (slash < 0 || colon < slash);
    if (hasScheme)
        return QUrl(text);
    // A local path may carry "?query" and "#fragment"; neither character can be part of a path
    // the client builds.
    const int hash = text.indexOf(QLatin1Char('#'));
    // The fragment is cut off first, so a question mark behind the "#" stays in it:
    // "/a/p.html?x=1#s?t" gives the path "/a/p.html", the query "x=1" and the fragment "s?t".
    const QString beforeFragment = hash < 0 ? text : text.left(hash);
    const int question = beforeFragment.indexOf(QLatin1Char('?'));
    // fromLocalFile takes "?" and "#" as characters of the file name, so the query and the
    // fragment must be set separately afterwards.
    QUrl url = QUrl::fromLocalFile(
        QDir::fromNativeSeparators(question < 0 ? beforeFragment : beforeFragment.left(question)));
    if (question >= 0)
        url.setQuery(beforeFragment.mid(question + 1));
    if (hash >= 0)
        url.setFragment(text.mid(hash + 1));
    return url;
}

QWebEngineProfile *WebRuntime::profile()
{
    RuntimeState &s = state();
    // The profile is made on the first call, and again if the application has deleted it. The
    // storage paths are set only then, whereas the options further down are applied on each call
    // and so follow a later initialize.
    if (!s.profile) {
        // A profile with a storage name may keep its data on disk; one without a name would be off
        // the record.
        s.profile = new QWebEngineProfile(QStringLiteral("Quillory"), QCoreApplication::instance());
        if (!s.settings.cachePath.isEmpty()) {
            QDir().mkpath(s.settings.cachePath);
            s.profile->setPersistentStoragePath(s.settings.cachePath);
            s.profile->setCachePath(s.settings.cachePath);
        }
        s.guard = LocalFileGuard::install(s.profile);
    }
    // The file-access switch lets a page read local files; the guard keeps it to its own folder.
    for (const QString &folder : qAsConst(s.settings.pageFolders))
        s.guard->addFolder(folder);
    s.profile->setSpellCheckEnabled(!s.disableSpellChecking);
    QWebEngineSettings *web = s.profile->settings();
    // The page-scoped switches take effect here, on this profile alone, and not as flags for the
    // whole engine.
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, s.allowFileAccess);
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, s.disableWebSecurity);
    web->setAttribute(QWebEngineSettings::PdfViewerEnabled, !s.disablePdf);
    return s.profile;
}

WebRenderProcessHandler *WebRuntime::renderProcessHandler()
{
    RuntimeState &s = state();
    // Asked of the application each time and not stored; null before initialize, after shutdown or
    // when the application has no handler, so callers must check it.
    return s.app ? s.app->renderProcessHandler() : nullptr;
}

int WebRuntime::nextContextIdentifier()
{
    return state().nextContextId++;
}

qint64 WebRuntime::nextFrameIdentifier()
{
    return state().nextFrameId++;
}

void WebRuntime::installPageScripts(QWebEnginePage *page)
{
    QFile channelFile(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QFile contextFile(QStringLiteral(":/platform/web/webcontext.js"));
    // If either file cannot be opened, the page gets no script at all, not even the extensions.
    if (!channelFile.open(QIODevice::ReadOnly) || !contextFile.open(QIODevice::ReadOnly)) {
        qWarning() << "WebRuntime: page scripts missing; pages cannot reach the client";
        return;
    }
    // Everything is joined into one function, so its local names stay out of the page's global
    // scope. The extensions run before start() and in the order of their registration. Each is
    // called inside its own try, so one that throws does not stop the next. An extension
    // registered after this call does not reach this page.
    QString source = QStringLiteral("(function () {\n");
    source += QString::fromUtf8(channelFile.readAll());
    source += QString::fromUtf8(contextFile.readAll());
    for (const QString &extension : qAsConst(state().extensions))
        source +=
            QStringLiteral("\ntry { (") + extension +
            QStringLiteral(")(webContext); } catch (e) { console.error('page extension failed: ' + e); }\n");
    source += QStringLiteral("webContext.start();\n})();\n");

    QWebEngineScript script;
    script.setName(QStringLiteral("webcontext"));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // Only the main frame gets the script; embedded frames have no page context.
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
}
