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

    connect(m_view, &QWebEngineView::loadFinished, this, &WebViewWidget::web_load_finish);
    connect(m_bridge, &Webkit::sigSendData, this, &WebViewWidget::web_data_info);
}

WebViewWidget::~WebViewWidget()
{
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

void WebViewWidget::load(const QUrl &url)
{
    // Asked again before it has loaded (a room's two steps close together): loading it anew now
    // would end the load under way before the page's scripts have run, and the page would miss
    // what its load's end brings it.
    if (!m_loading.isEmpty() && url == m_loading) {
        qDebug().noquote() << "WebViewWidget: loading already" << LogText::of(url.toString());
        return;
    }
    m_loading = url;
    m_waitingCode.clear();
    m_view->load(url);
}

void WebViewWidget::runJavaScript(const QString &code)
{
    if (!m_view)
        return;
    if (!m_loading.isEmpty()) {
        m_waitingCode.append(code);
        return;
    }
    m_view->page()->runJavaScript(code);
}

void WebViewWidget::web_load_finish(bool ok)
{
    m_loading.clear();
    const QStringList waiting = std::exchange(m_waitingCode, {});
    emit sigLoadFinished(ok);
    for (const QString &code : waiting)
        runJavaScript(code);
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
