#include "lobby/pages/WebViewWidget.h"

#include "app/ClientConfig.h"
#include "app/CoursewareFolder.h"
#include "app/LocalWebApp.h"
#include "lobby/pages/PageLoadReport.h"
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
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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
    m_report = new PageLoadReport(this);
    m_channel->registerObject(PageLoadReport::channelName(), m_report);

    m_view = new QWebEngineView(this);
    m_view->setPage(createPage(m_channel, m_view));
    m_view->setFixedSize(m_width, m_height);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);

    // The widget starts at the view's size, so that its first resize keeps the view as it is.
    resize(m_width, m_height);

    connect(m_view, &QWebEngineView::loadFinished, this, &WebViewWidget::web_load_finish);
    connect(m_bridge, &Webkit::sigSendData, this, &WebViewWidget::web_data_info);
    connect(m_report, &PageLoadReport::documentReady, this, &WebViewWidget::documentReady);
}

WebViewWidget::~WebViewWidget()
{
    // Nothing of the view and its page reaches the widget while they go.
    m_view->disconnect(this);
    m_report->disconnect(this);
    disconnect(m_pageGone);
    disconnect(m_rendererGone);
    dropWaiting("closed while loading");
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
    return (m_hold == Hold::Waiting || m_hold == Hold::Moving) && m_page && m_view &&
           m_view->page() == m_page;
}

void WebViewWidget::load(const QUrl &url)
{
    followPage();
    const bool blank = url == QUrl(QStringLiteral("about:blank"));
    const bool waiting = m_hold == Hold::Waiting || m_hold == Hold::Moving;
    // Asked again before it is there (a room's two steps close together): loading it anew now
    // would replace the document under way, and the calls waiting for it with it.
    if (!blank && waiting && !m_loadEnded && url == m_asked) {
        qDebug().noquote() << "WebViewWidget: loading already" << LogText::of(url.toString());
        return;
    }
    const bool otherFragment = !blank && url.hasFragment() && url != m_asked &&
                               url.adjusted(QUrl::RemoveFragment) == m_asked.adjusted(QUrl::RemoveFragment);
    // Another fragment of the document that is ready: the document moves there itself, asked by
    // a script of this request's mark. The engine is not asked: it would load a new document
    // when the page has moved there by itself already, and the document's own late word of
    // that move would have taken the calls meant for the new one.
    if (otherFragment && (m_hold == Hold::Ready || m_hold == Hold::Moving)) {
        m_hold = Hold::Moving;
        m_asked = url;
        m_loadEnded = false;
        m_loadMark = PageLoadReport::newLoadMark();
        m_ignoredReports = 0;
        // A document the move makes instead (the page has left for another file meanwhile)
        // carries the same mark.
        markDocuments(m_loadMark);
        m_view->page()->runJavaScript(PageLoadReport::moveScript(m_loadMark, url));
        return;
    }
    // Another fragment of the page whose document is not ready yet: a new load, which takes the
    // calls that wait.
    if (!(otherFragment && m_hold == Hold::Waiting))
        dropWaiting(blank ? "emptied while loading" : "another page asked for while loading");
    ++m_load;
    m_loadMark = PageLoadReport::newLoadMark();
    m_ignoredReports = 0;
    m_asked = url;
    m_loadEnded = false;
    m_hold = blank ? Hold::Empty : Hold::Waiting;
    // A document that the engine still makes for an earlier load of the view's page (its commit
    // under way when this one was asked for) is created with the page's scripts of that moment,
    // this load's mark among them, and would take this load's calls before this load's own
    // document replaced it. So a page load after one whose document was never seen ready goes
    // to a new page, which has no load but this one; and so does a fragment of the file the page
    // loaded last, which the engine would take for a move of the document it shows (the page's
    // document still there under a blank page asked for, or moved elsewhere by the page), so
    // that no new document came. Emptying needs none: nothing waits for a blank page, and no
    // report comes from one.
    if (!blank) {
        const QUrl file = url.adjusted(QUrl::RemoveFragment);
        if (!m_pageSettled || (url.hasFragment() && file == m_pageFile))
            takeNewPage();
        m_pageSettled = false;
        m_pageFile = file;
    }
    watchPage(m_view->page());
    markDocuments(m_loadMark);
    m_view->load(url);
}

void WebViewWidget::takeNewPage()
{
    QPointer<QWebEnginePage> old = m_view->page();
    m_view->setPage(createPage(m_channel, m_view));
    m_pageSettled = true;
    m_pageFile.clear();
    // It may be the sender of what called here (its renderer's end, its channel's message).
    if (old)
        old->deleteLater();
}

void WebViewWidget::markDocuments(const QString &load)
{
    static const QString name = QStringLiteral("pageLoadReport");
    QWebEngineScriptCollection &scripts = m_view->page()->scripts();
    for (const QWebEngineScript &old : scripts.findScripts(name))
        scripts.remove(old);
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(PageLoadReport::documentScript(load));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The world of the page's own channel, whose transport the report takes.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts.insert(script);
}

void WebViewWidget::runJavaScript(const QString &code)
{
    if (!m_view)
        return;
    followPage();
    switch (m_hold) {
    case Hold::Ready:
        m_view->page()->runJavaScript(code);
        return;
    case Hold::Waiting:
    case Hold::Moving:
        m_waitingCode.append(code);
        return;
    case Hold::Nothing:
        qDebug() << "WebViewWidget: no page asked for; a call dropped";
        return;
    case Hold::Empty:
    case Hold::Failed:
        qDebug().noquote() << "WebViewWidget: no page to take a call," << LogText::of(m_asked.toString())
                           << (m_hold == Hold::Empty ? "shown" : "failed") << "; a call dropped";
        return;
    }
}

void WebViewWidget::documentReady(const QString &load, const QUrl &address, bool moved)
{
    followPage();
    if (load != m_loadMark) {
        // A document of an earlier request (a page still shown while another loads, one that
        // moved by itself), or a page's own words.
        if (PageLoadReport::isLogged(++m_ignoredReports))
            qDebug().noquote()
                << QStringLiteral("WebViewWidget: a report not of the last request ignored (%1 so far), at")
                       .arg(m_ignoredReports)
                << LogText::of(address.toString()) +
                       (moved ? QStringLiteral(" after a move;") : QStringLiteral(";"))
                << "asked" << LogText::of(m_asked.toString());
        return;
    }
    // The document made for the last load, wherever its page took it since; or, after a move,
    // the document that the move took to the address asked for, or the one the engine made for
    // that address when the move had to leave the document shown (the page stood on another file,
    // or had written another query into its address). A document that a page went to by itself
    // while it was being moved, made for another address, takes nothing: the move goes on.
    if (m_hold == Hold::Waiting || (m_hold == Hold::Moving && address == m_asked)) {
        becomeReady();
        return;
    }
    if (m_hold == Hold::Moving && !moved) {
        qDebug().noquote() << "WebViewWidget: a document made for another address while moving ignored, at"
                           << LogText::of(address.toString()) << "; asked" << LogText::of(m_asked.toString());
        return;
    }
    // Once ready, a new document of the view's page carries the last request's mark only when the
    // page went to it by itself (a reload, a link, a script of its own): it is a loaded page as
    // any other and the view is ready again, so that what a loaded page is given reaches it too.
    if (m_hold == Hold::Ready && !moved)
        becomeReady();
}

void WebViewWidget::becomeReady()
{
    m_hold = Hold::Ready;
    m_pageSettled = true;
    const int load = m_load;
    const QUrl asked = m_asked;
    QStringList waiting = std::exchange(m_waitingCode, {});
    QPointer<WebViewWidget> self(this);
    emit sigPageReady();
    if (!self)
        return;
    // What ran on sigPageReady may have asked for another fragment or page already.
    if (load == m_load && asked == m_asked && m_hold == Hold::Ready) {
        for (const QString &code : qAsConst(waiting))
            m_view->page()->runJavaScript(code);
    } else if (load == m_load && m_hold == Hold::Moving) {
        m_waitingCode = waiting + m_waitingCode;
    } else if (!waiting.isEmpty()) {
        qDebug().noquote() << "WebViewWidget: another page asked for once ready"
                           << LogText::of(asked.toString()) << ";" << waiting.size() << "calls dropped";
    }
}

void WebViewWidget::web_load_finish(bool ok)
{
    followPage();
    if (m_hold == Hold::Waiting) {
        m_loadEnded = true;
        // A failure the engine reports may be that of a load the last one cut short: another
        // fragment of the document shown, asked for while another page loaded, moves that
        // document and ends the other load as failed. The document shown says where it stands.
        if (!ok)
            checkFailure();
    }
    emit sigLoadFinished(ok);
}

void WebViewWidget::checkFailure()
{
    QPointer<WebViewWidget> self(this);
    const int load = m_load;
    m_view->page()->runJavaScript(QStringLiteral("location.href"), [self, load](const QVariant &href) {
        if (!self || self->m_load != load || self->m_hold != Hold::Waiting)
            return;
        // At the address asked for last: that document reports itself ready. Anywhere else (an
        // error page, the page that was left) the last load's document will not come.
        if (QUrl(href.toString()) == self->m_asked)
            return;
        self->dropWaiting("its load failed");
        self->m_hold = Hold::Failed;
    });
}

void WebViewWidget::rendererDied()
{
    followPage();
    if (m_hold == Hold::Nothing)
        return;
    // The document has gone with its renderer and the engine does not give the page's scripts
    // to the renderer of its next document: the view takes a new page, what waited is dropped,
    // and the next request for a page loads it there.
    dropWaiting("its renderer died");
    takeNewPage();
    followPage();
}

void WebViewWidget::followPage()
{
    if (m_hold == Hold::Nothing || (m_page && m_view && m_view->page() == m_page))
        return;
    dropWaiting("the page left the view while loading");
    m_hold = Hold::Nothing;
    // A page put in by someone else (a class's end) has loaded nothing.
    m_pageSettled = true;
    m_pageFile.clear();
    disconnect(m_pageGone);
    disconnect(m_rendererGone);
    m_page = nullptr;
}

void WebViewWidget::watchPage(QWebEnginePage *page)
{
    if (m_page == page)
        return;
    disconnect(m_pageGone);
    disconnect(m_rendererGone);
    m_page = page;
    m_pageGone = connect(page, &QObject::destroyed, this, &WebViewWidget::followPage);
    m_rendererGone =
        connect(page, &QWebEnginePage::renderProcessTerminated, this, &WebViewWidget::rendererDied);
}

void WebViewWidget::dropWaiting(const char *why)
{
    if (m_waitingCode.isEmpty())
        return;
    qDebug().noquote() << "WebViewWidget:" << why << LogText::of(m_asked.toString()) << ";"
                       << m_waitingCode.size() << "calls dropped";
    m_waitingCode.clear();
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
