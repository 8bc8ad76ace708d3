#include "rooms/RoomPages.h"

#include "app/CoursewareFolder.h"
#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardView.h"
#include "lobby/LobbyPageCalls.h"
#include "lobby/pages/WebViewWidget.h"
#include "platform/system/LogText.h"
#include "rooms/BoardArea.h"
#include "rooms/BoardTools.h"
#include "rooms/OverlayPlace.h"
#include "rooms/RoomMessage.h"
#include "rooms/RoomPageData.h"

#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtDebug>

namespace {

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

RoomPages::RoomPages(BoardTools *board) : m_board(board) {}

RoomPages::~RoomPages()
{
    // Built without parent; they may lie on a board of the window now, or on nothing.
    delete m_pGamePage;
    delete m_pLotteryPage;
    delete m_pAnswerPage;
}

void RoomPages::createPages(const QSize &size)
{
    for (QPointer<WebViewWidget> *page : {&m_pGamePage, &m_pLotteryPage, &m_pAnswerPage}) {
        delete *page;
        *page = new WebViewWidget(size.width(), size.height(), m_pHome);
        (*page)->setFixedSize(size);
        (*page)->hide();
    }
    connect(m_pGamePage, &WebViewWidget::sigWebData, this, &RoomPages::game_data_info);
    connect(m_pGamePage, &WebViewWidget::sigLoadFinished, this, &RoomPages::game_load_finished);
    // The lottery and statistics pages get what the room hands a loaded page once their document
    // is ready: a picture of the page that never arrives holds back the engine's load end, not
    // the page.
    connect(m_pLotteryPage, &WebViewWidget::sigPageReady, this, [this] { lottery_url_load_finish(true); });
    connect(m_pLotteryPage, &WebViewWidget::sigWebData, this, &RoomPages::lottery_data_info);
    connect(m_pAnswerPage, &WebViewWidget::sigPageReady, this, [this] { answer_url_load_finish(true); });
    connect(m_pAnswerPage, &WebViewWidget::sigWebData, this, &RoomPages::answer_info_data);
}

void RoomPages::reset()
{
    putPageAway(m_pGamePage);
    putPageAway(m_pLotteryPage);
    putPageAway(m_pAnswerPage);
    m_position = Position();
    m_iLotteryType = 0;
}

void RoomPages::putPageAway(WebViewWidget *page)
{
    if (!page)
        return;
    page->hide();
    if (page->parentWidget() != m_pHome)
        page->setParent(m_pHome);
    // A page that still runs (a game with its sounds) stops with the class, and so does one that
    // is still loading (a lottery opened just before the end), which would show itself once
    // loaded.
    if (page->view() && (page->isLoading() || (!page->view()->url().isEmpty() &&
                                               page->view()->url() != QUrl(QStringLiteral("about:blank")))))
        page->loadUrl(QStringLiteral("about:blank"));
}

bool RoomPages::showsWebAppPage(const WebViewWidget *page)
{
    return page->view() && page->view()->url().isLocalFile();
}

void RoomPages::emptyPage(WebViewWidget *page)
{
    if (!page)
        return;
    // A page still loading holds one too, though the view may not show its address yet (each
    // load has a new page of the view, whose address comes when the engine begins the load).
    if (showsWebAppPage(page) || page->isLoading())
        page->loadUrl(QStringLiteral("about:blank"));
    page->hide();
}

RoomDispatch::Domain RoomPages::lotteryRow()
{
    return RoomDispatch::commands(QStringLiteral("lottery"),
                                  {{QStringLiteral("open"),
                                    [this](const RoomMessage &message) {
                                        WebViewWidget *page = m_pLotteryPage;
                                        if (!page)
                                            return;
                                        if (!page->isHidden())
                                            page->hide();
                                        OverlayPlace::layOver(page, m_board->currentBoard());
                                        if (message.hasContent)
                                            m_iLotteryType = message.lotteryType();
                                        // Shown once ready (lottery_url_load_finish).
                                        page->loadUrl(RoomPageData::pageUrl(RoomPageData::LotteryPage));
                                    }},
                                   {QStringLiteral("start"),
                                    [this](const RoomMessage &message) {
                                        if (m_pLotteryPage)
                                            m_pLotteryPage->runJavaScript(LobbyPageCalls::studentAutoPlay(
                                                compactJson(message.lotteryDraw())));
                                    },
                                    RoomDispatch::NeedsContent},
                                   {QStringLiteral("close"), [this](const RoomMessage &) {
                                        WebViewWidget *page = m_pLotteryPage;
                                        if (!page || page->isHidden())
                                            return;
                                        // The blank page's load is no lottery to show
                                        // (lottery_url_load_finish looks at the page).
                                        page->loadUrl(QStringLiteral("about:blank"));
                                        page->hide();
                                    }}});
}

RoomDispatch::Domain RoomPages::gameRow()
{
    return RoomDispatch::commands(
        QStringLiteral("game"),
        {{QStringLiteral("open"),
          [this](const RoomMessage &message) {
              if (m_pGamePage)
                  m_pGamePage->runJavaScript(LobbyPageCalls::getResponse(
                      compactJson(message.objectValue(QStringLiteral("game_data")))));
          },
          RoomDispatch::NeedsContent},
         {QStringLiteral("start"),
          [this](const RoomMessage &) {
              WebViewWidget *page = m_pGamePage;
              BoardView *board = m_board->currentBoard();
              if (!page || !board)
                  return;
              page->hide();
              OverlayPlace::layOver(page, board);
              page->setFixedSize(m_hooks.gamePageSize ? m_hooks.gamePageSize() : board->size());
              page->move(0, 0);
              page->loadUrl(RoomPageData::pageUrl(RoomPageData::GamePage));
              page->show();
          }},
         {QStringLiteral("close"), [this](const RoomMessage &) { emptyPage(m_pGamePage); }},
         // The students' own results, relayed to everybody.
         {QStringLiteral("submit"), RoomDispatch::Handler()}});
}

void RoomPages::lottery_url_load_finish(bool)
{
    WebViewWidget *page = m_pLotteryPage;
    // An emptied view (a close, the end of a class), or a page on no board, shows nothing. What the
    // view holds decides, not which load this is: a lottery opened again right after a close may
    // finish loading before or after the blank page.
    if (!page || !showsWebAppPage(page) || !page->parentWidget())
        return;
    const QJsonObject info =
        m_hooks.lotteryInfo
            ? m_hooks.lotteryInfo(m_iLotteryType)
            : RoomPageData::lotteryInfo(HttpInterFace::instance()->enterRoomUsers, m_iLotteryType);
    const QString data = compactJson(info);
    qDebug().noquote() << "Data:" << LogText::of(data);
    page->runJavaScript(LobbyPageCalls::getLotteryInfo(data));
    page->show();
    page->raise();
}

void RoomPages::lottery_data_info(const QString &) {}

void RoomPages::game_data_info(const QString &strData)
{
    qDebug().noquote() << "game_data_info:" << LogText::of(strData);
    const HttpInterFace *data = HttpInterFace::instance();
    const std::optional<QString> message =
        RoomPageData::gameResultMessage(strData, data->user_id, data->name, m_bSendsUnreadableGameResult);
    if (!message)
        return;
    qDebug().noquote() << "game result:" << LogText::of(*message);
    SocketHandler::instance()->sendRoomMessage(QString(), *message, QString());
}

void RoomPages::game_load_finished(bool) {}

bool RoomPages::loadCourseware(const QString &docId)
{
    BoardArea *area = m_board->boardArea();
    QWebEngineView *view = area ? area->coursewareView() : nullptr;
    if (!view)
        return false;
    const QUrl url = CoursewareFolder::playerUrl(docId);
    if (url.isEmpty()) {
        qWarning().noquote() << "courseware: the document id" << LogText::of(docId)
                             << "is no folder name; nothing loaded";
        return false;
    }
    qDebug().noquote() << "courseware:" << LogText::of(url.toLocalFile(), LogText::MessageLength);
    view->load(url);
    return true;
}

void RoomPages::jumpCoursewareSlide()
{
    BoardArea *area = m_board->boardArea();
    if (QWebEngineView *view = area ? area->coursewareView() : nullptr)
        view->page()->runJavaScript(LobbyPageCalls::jumpSlide(m_position.pageNum, m_position.stepNum));
}

void RoomPages::ppt_data_info(const QString &data)
{
    qDebug().noquote() << "ppt_data_info:" << m_position.pageNum << LogText::of(data);
    if (!RoomPageData::isLoadedReport(data))
        return;
    qDebug() << "courseware loaded";
    jumpCoursewareSlide();
    if (m_hooks.coursewareLoaded)
        m_hooks.coursewareLoaded();
}

void RoomPages::hidePagesForCourseware()
{
    for (WebViewWidget *page : {m_pGamePage.data(), m_pLotteryPage.data(), m_pAnswerPage.data()}) {
        if (page)
            page->hide();
    }
    if (m_hooks.putAside)
        m_hooks.putAside();
}

void RoomPages::showAnswerStatistics()
{
    WebViewWidget *page = m_pAnswerPage;
    if (!page || !OverlayPlace::layOver(page, m_board->currentBoard()))
        return;
    const QString url = RoomPageData::pageUrl(RoomPageData::AnswerStatisticsPage);
    // Shown and loaded already (the round's second close): it gets the answers again as its load's
    // end gives them, instead of a reload that leaves it empty until the new document is ready.
    if (!page->isHidden() && !page->isLoading() && page->view() &&
        page->view()->url() == QUrl(url, QUrl::TolerantMode)) {
        answer_url_load_finish(true);
        return;
    }
    page->loadUrl(url);
    page->show();
}

void RoomPages::feedAnswers(const QJsonObject &results)
{
    const QString data = compactJson(results);
    qDebug().noquote() << "Data:" << LogText::of(data);
    if (m_pAnswerPage && !m_pAnswerPage->isHidden())
        m_pAnswerPage->runJavaScript(LobbyPageCalls::getAnserResult(data));
}

void RoomPages::answer_url_load_finish(bool)
{
    WebViewWidget *page = m_pAnswerPage;
    if (!page || !showsWebAppPage(page))
        return;
    const QString data = compactJson(m_hooks.loadedAnswers ? m_hooks.loadedAnswers() : QJsonObject());
    qDebug().noquote() << "Data:" << LogText::of(data);
    page->runJavaScript(LobbyPageCalls::getAnserResult(data));
}

void RoomPages::answer_info_data(const QString &strData)
{
    if (m_pAnswerPage && RoomPageData::closesAnswerPage(strData))
        m_pAnswerPage->hide();
}

QList<QWebEngineView *> RoomPages::pageViews(QWidget *window) const
{
    QList<QWebEngineView *> views = window->findChildren<QWebEngineView *>();
    // The game, lottery and answer pages may lie on nothing between classes.
    for (WebViewWidget *page : {m_pGamePage, m_pLotteryPage, m_pAnswerPage}) {
        if (page && page->view() && !views.contains(page->view()))
            views.append(page->view());
    }
    BoardArea *area = m_board->boardArea();
    if (area && !views.contains(area->coursewareView()))
        views.append(area->coursewareView());
    return views;
}
