#include "lobby/pages/WebViewWidget.h"

#include "app/ClientConfig.h"
#include "app/CoursewareFolder.h"
#include "app/LocalWebApp.h"
#include "lobby/pages/Webkit.h"
#include "platform/system/LogText.h"
#include "platform/web/LocalFileGuard.h"

#include <QCoreApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QUrl>

#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtDebug>
#include <utility>

WebViewWidget::WebViewWidget(int width, int height, QWidget *parent)
    : QWidget(parent), m_width(width), m_height(height)
{
    m_bridge = new Webkit(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge);

    m_view = new QWebEngineView(this);
    m_view->setPage(createPage(m_channel, m_view));
    m_view->setFixedSize(m_width, m_height);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);

    // The widget starts at the view's size, so that its first resize keeps the view as it is.
    resize(m_width, m_height);

    connect(m_view, &QWebEngineView::loadStarted, this, [this] { m_enginePage = m_view->page(); });
    connect(m_view, &QWebEngineView::loadFinished, this, &WebViewWidget::web_load_finish);
    connect(m_view, &QWebEngineView::urlChanged, this, &WebViewWidget::urlChanged);
    connect(m_bridge, &Webkit::sigSendData, this, &WebViewWidget::web_data_info);
}

WebViewWidget::~WebViewWidget()
{
    // Nothing of the view and its page reaches the widget while they go.
    m_view->disconnect(this);
    disconnect(m_loadingPageGone);
    if (!m_waitingCode.isEmpty())
        qDebug().noquote() << "WebViewWidget: closed while loading" << LogText::of(m_loading.toString())
                           << ";" << m_waitingCode.size() << "calls dropped";
    // The page holds on to its channel: it goes first.
    delete m_view;
    m_view = nullptr;
}

QWebEngineProfile *WebViewWidget::profile()
{
    // Off the record: the classroom pages keep nothing on disk and share nothing with the lobby.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        confine(profile);
    }
    return profile;
}

QWebEnginePage *WebViewWidget::createPage(QWebChannel *channel, QWebEngineView *view)
{
    auto *page = new QWebEnginePage(profile(), view);
    page->setWebChannel(channel);
    return page;
}

void WebViewWidget::confine(QWebEngineProfile *profile)
{
    // The web application's pages (the game box among them) read the web application's files; a
    // courseware player reads its own document's folder. No page reads any other local file, nor
    // (without cross-origin headers) a remote one.
    LocalFileGuard *guard = LocalFileGuard::install(profile);
    guard->addFolder(LocalWebApp::distDir());
    guard->addFolderOfFolders(CoursewareFolder::rootDir());
    QWebEngineSettings *settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

void WebViewWidget::loadUrl(const QString &url)
{
    if (!m_view)
        return;
    if (url == QLatin1String("about:blank")) {
        load(QUrl(url));
        return;
    }
    const QUrl pageUrl(url, QUrl::TolerantMode);
    if (!pageUrl.isValid() || !pageUrl.isLocalFile()) {
        qWarning().noquote() << "WebViewWidget: only local pages are shown; refused" << LogText::of(url);
        return;
    }
    // The file without the fragment or query.
    const QString file = pageUrl.toLocalFile();
    qDebug().noquote() << LogText::of(file, LogText::MessageLength);
    if (!ClientConfig::fileExists(file)) {
        qWarning().noquote() << "WebViewWidget: page missing, restoring the web application:"
                             << LogText::of(file, LogText::MessageLength);
        LocalWebApp::restore();
    }
    load(pageUrl);
}

bool WebViewWidget::isLoading() const
{
    return !m_loading.isEmpty() && loadsInShownPage();
}

bool WebViewWidget::loadsInShownPage() const
{
    return m_loadingPage && m_view && m_view->page() == m_loadingPage;
}

void WebViewWidget::load(const QUrl &url)
{
    dropWaitOfAnotherPage();
    // Asked again before it has loaded (a room's two steps close together): loading it anew now
    // would end the load under way before the page's scripts have run, and the page would miss
    // what its load's end brings it.
    if (!m_loading.isEmpty() && url == m_loading) {
        qDebug().noquote() << "WebViewWidget: loading already" << LogText::of(url.toString());
        return;
    }
    if (!m_waitingCode.isEmpty())
        qDebug().noquote() << "WebViewWidget: another page asked for while loading"
                           << LogText::of(m_loading.toString()) << ";" << m_waitingCode.size()
                           << "calls dropped";
    m_loading = url;
    m_waitingCode.clear();
    QWebEnginePage *page = m_view->page();
    if (m_loadingPage != page) {
        disconnect(m_loadingPageGone);
        m_loadingPage = page;
        m_loadingPageGone = connect(page, &QObject::destroyed, this, &WebViewWidget::dropStaleWait);
    }
    m_view->load(url);
}

void WebViewWidget::runJavaScript(const QString &code)
{
    if (!m_view)
        return;
    dropWaitOfAnotherPage();
    if (!m_loading.isEmpty()) {
        m_waitingCode.append(code);
        return;
    }
    m_view->page()->runJavaScript(code);
}

void WebViewWidget::web_load_finish(bool ok)
{
    // The view reports its current page's loads only.
    m_enginePage = nullptr;
    dropWaitOfAnotherPage();
    endWait(ok);
}

void WebViewWidget::urlChanged(const QUrl &url)
{
    if (m_loading.isEmpty())
        return;
    // The view shows another page now (it also reports that as a new address).
    if (!loadsInShownPage()) {
        dropStaleWait();
        return;
    }
    // A load's document commits between the load's start and its end, and that end is waited
    // for. A document address that changes while the engine runs no load is a navigation within
    // the document shown: the engine reports nothing else of it.
    if (m_enginePage == m_view->page())
        return;
    if (!url.matches(m_loading, QUrl::RemoveFragment))
        return;
    endWait(true);
}

void WebViewWidget::endWait(bool ok)
{
    m_loading.clear();
    const QStringList waiting = std::exchange(m_waitingCode, {});
    emit sigLoadFinished(ok);
    for (const QString &code : waiting)
        runJavaScript(code);
}

void WebViewWidget::dropWaitOfAnotherPage()
{
    if (!m_loading.isEmpty() && !loadsInShownPage())
        dropStaleWait();
}

void WebViewWidget::dropStaleWait()
{
    if (m_loading.isEmpty())
        return;
    qDebug().noquote() << "WebViewWidget: the page left the view while loading"
                       << LogText::of(m_loading.toString()) << ";" << m_waitingCode.size() << "calls dropped";
    m_loading.clear();
    m_waitingCode.clear();
    disconnect(m_loadingPageGone);
    m_loadingPage = nullptr;
}

void WebViewWidget::web_data_info(const QString &data)
{
    emit sigWebData(data);
}

void WebViewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_width = event->size().width();
    m_height = event->size().height();
    if (m_view)
        m_view->setFixedSize(m_width, m_height);
}
