#include "lobby/pages/OutTestWidget.h"

#include "app/LocalWebApp.h"
#include "platform/system/LogText.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebClient.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebRuntime.h"
#include "platform/web/WebView.h"
#include "platform/web/WebWindowInfo.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QtDebug>

#include <algorithm>

namespace {

std::weak_ptr<WebClient> &processClient()
{
    static std::weak_ptr<WebClient> client;
    return client;
}

const QSize CloseButtonSize(96, 36);
const int CloseButtonMargin = 8;

} // namespace

OutTestWidget::OutTestWidget(int dpi, QWidget *parent) : QWidget(parent), m_iDpi(dpi)
{
    setWindowTitle(tr("zorvanel"));
    // The window covers the desktop and has no frame of its own on the screen: without this button
    // nothing would let the student out but a hand-in that reaches the teacher.
    m_pCloseBtn = new QPushButton(tr("Close"), this);
    m_pCloseBtn->setObjectName(QStringLiteral("OutTestWidget_CloseBtn"));
    m_pCloseBtn->setFixedSize(CloseButtonSize);
    m_pCloseBtn->setFlat(true);
    m_pCloseBtn->setFocusPolicy(Qt::NoFocus);
    m_pCloseBtn->setCursor(Qt::PointingHandCursor);
    m_pCloseBtn->setStyleSheet(QStringLiteral("QPushButton{background-color:#fe681c;color:#ffffff;"
                                              "font-family:\"微软雅黑\";font-size:16px;border-radius:18px;}"
                                              "QPushButton:flat{border:none;}"));
    connect(m_pCloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // Escape, also while the page has the focus: the page lets the key's shortcut pass.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    placeControls();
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
    // The page's view came last and lies over everything: the program's own controls go back on top.
    placeControls();
}

std::shared_ptr<WebBrowser> OutTestWidget::browser() const
{
    return m_browser.lock();
}

bool OutTestWidget::showsBrowser(int identifier) const
{
    const std::shared_ptr<WebBrowser> own = m_browser.lock();
    return own && own->identifier() == identifier;
}

void OutTestWidget::showNotice(const QString &text)
{
    if (!m_pNotice) {
        m_pNotice = new QLabel(this);
        m_pNotice->setObjectName(QStringLiteral("OutTestWidget_Notice"));
        m_pNotice->setTextFormat(Qt::PlainText);
        m_pNotice->setWordWrap(true);
        m_pNotice->setAlignment(Qt::AlignCenter);
        m_pNotice->setStyleSheet(QStringLiteral("QLabel{background:#fff4e5;color:#b3261e;font-size:18px;"
                                                "padding:10px;border-bottom:1px solid #f0c36d;}"));
    }
    m_pNotice->setText(text);
    m_pNotice->show();
    placeControls();
}

void OutTestWidget::placeControls()
{
    // Over the page's view, which is a child of this window too; the button over the notice.
    const int buttonSpace = CloseButtonSize.width() + 2 * CloseButtonMargin;
    if (m_pNotice) {
        // The text keeps clear of the button at the right.
        m_pNotice->setContentsMargins(buttonSpace, 0, buttonSpace, 0);
        m_pNotice->setGeometry(0, 0, width(),
                               std::max({m_pNotice->heightForWidth(width()), m_pNotice->sizeHint().height(),
                                         CloseButtonSize.height() + 2 * CloseButtonMargin}));
        m_pNotice->raise();
    }
    m_pCloseBtn->move(qMax(0, width() - CloseButtonSize.width() - CloseButtonMargin), CloseButtonMargin);
    m_pCloseBtn->raise();
}

void OutTestWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void OutTestWidget::setKeepsPageOnLeave(std::function<bool()> keeps)
{
    m_keepsPageOnLeave = std::move(keeps);
}

void OutTestWidget::closeWithPage()
{
    // No leave of the student's: the close below takes the page whatever the owner would keep.
    m_keepsPageOnLeave = nullptr;
    closePage();
    close();
}

void OutTestWidget::closeEvent(QCloseEvent *event)
{
    if (m_keepsPageOnLeave && m_keepsPageOnLeave()) {
        // Off the screen only: the page goes on as the student left it, what they typed included.
        event->ignore();
        hide();
        return;
    }
    closePage();
    QWidget::closeEvent(event);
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
