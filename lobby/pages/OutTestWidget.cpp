#include "lobby/pages/OutTestWidget.h"

#include "app/LocalWebApp.h"
#include "platform/system/LogText.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebRuntime.h"
#include "platform/web/WebView.h"
#include "platform/web/WebWindowInfo.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QtDebug>

namespace {

std::weak_ptr<WebClient> &processClient()
{
    static std::weak_ptr<WebClient> client;
    return client;
}

} // namespace

OutTestWidget::OutTestWidget(int dpi, QWidget *parent) : QWidget(parent), m_iDpi(dpi)
{
    setWindowTitle(tr("zorvanel"));
}

OutTestWidget::~OutTestWidget()
{
    m_handler.reset();
}

void OutTestWidget::setBrowserClient(const std::shared_ptr<WebClient> &client)
{
    processClient() = client;
}

std::shared_ptr<WebClient> OutTestWidget::browserClient()
{
    return processClient().lock();
}

QString OutTestWidget::pageUrl(int paperId, int id)
{
    const QString page = QDir(LocalWebApp::distDir()).filePath(QStringLiteral("classlist/index.html"));
    return QUrl::fromLocalFile(page).toString() +
           QStringLiteral("#/test/room/test?paperId=%1&mode=6&id=%3&flag=2").arg(paperId).arg(id);
}

QRect OutTestWidget::browserRect(const QRect &area, int dpi, int logicalDpi)
{
    int scale = logicalDpi > 0 ? dpi / logicalDpi : 0;
    if (scale <= 0)
        scale = 1;
    // QRect's right() and bottom() are the last pixels inside; the edges lie one further.
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    return QRect(area.x(), area.y(), right * scale - area.x(), bottom * scale - area.y());
}

void OutTestWidget::open(int paperId, int id)
{
    const QString url = pageUrl(paperId, id);
    qDebug().noquote() << "strUrl:" << LogText::of(url);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1366, 738);
    m_handler = browserClient();
    if (!m_handler) {
        qWarning() << "OutTestWidget: no page handler; the test page is not opened";
        return;
    }
    if (!WebRuntime::createBrowser(WebWindowInfo::child(this, browserRect(area, m_iDpi, logicalDpiX())),
                                   m_handler, url)) {
        qWarning() << "OutTestWidget: the test page's browser could not be created";
        return;
    }
    // The browser's view is made at once, as a child of this window.
    const QList<WebView *> views = findChildren<WebView *>(QString(), Qt::FindDirectChildrenOnly);
    for (WebView *view : views) {
        const std::shared_ptr<WebBrowser> browser = view->browser();
        if (browser && !browser->isClosing() && !browser->isClosed())
            m_browser = browser;
    }
}

std::shared_ptr<WebBrowser> OutTestWidget::browser() const
{
    return m_browser.lock();
}

void OutTestWidget::closePage()
{
    const std::shared_ptr<WebBrowser> browser = m_browser.lock();
    m_browser.reset();
    if (!browser || browser->isClosing() || browser->isClosed())
        return;
    if (const std::shared_ptr<WebFrame> frame = browser->mainFrame())
        frame->loadURL(QStringLiteral("about:blank"));
    browser->closeBrowser(true);
}
