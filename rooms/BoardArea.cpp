/*
 * Builds the stack of whiteboard and courseware page plus a second board that floats over the
 * courseware, and keeps the three in step. The stack's current index is the one record of what is
 * shown: currentBoard and shownPage derive from it. The floating board is no part of the stack, so
 * switchBoardPage and showBoardPage have to place, show and hide it themselves. Pen and drawing
 * right go to both boards, so a page switch does not change them.
 */
#include "rooms/BoardArea.h"

#include "board/BoardPalette.h"
#include "board/BoardView.h"
#include "lobby/pages/WebViewWidget.h"
#include "lobby/pages/Webkit.h"

#include <QStackedWidget>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineView>

// Sizes are held at zero or above: a stack 100 wide with an inset of 120 gives a board width of 0,
// not -20.
BoardArea::BoardArea(QWidget *window, const QSize &stackSize, const QSize &boardInset) : m_window(window)
{
    const QSize boardSize = (stackSize - boardInset).expandedTo(QSize(0, 0));
    const QSize pageSize = (stackSize - QSize(20, 20)).expandedTo(QSize(0, 0));

    m_board = new BoardView;
    m_board->setFixedSize(boardSize);
    m_board->setBoardIndex(1);
    m_board->setDrawEnabled(true);

    m_bridge = new Webkit(window);
    m_channel = new QWebChannel(window);
    // The name under which the page's script finds the object; the channel is then handed to the
    // page at its creation.
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge);
    m_courseware = new QWebEngineView;
    // The classroom pages' own profile, apart from the lobby's browser.
    m_courseware->setPage(WebViewWidget::createPage(m_channel, m_courseware));
    m_courseware->setFixedSize(pageSize);
    m_courseware->setContextMenuPolicy(Qt::NoContextMenu);

    m_stack = new QStackedWidget(window);
    m_stack->setObjectName(QStringLiteral("ChatRoomOne_BoardStack"));
    m_stack->setFixedSize(stackSize);
    m_stack->setStyleSheet(QStringLiteral(
        "QWidget{background:rgba(255,255,255,1);border-radius:10px;border: 10px solid #FCF0E1;}"));
    // The order of these two calls gives the pages their indexes, which must match BoardPage (0)
    // and CoursewarePage (1).
    m_stack->addWidget(m_board);
    m_stack->addWidget(m_courseware);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_overlay = new BoardView(window);
    m_overlay->setFixedSize(boardSize);
    m_overlay->setDrawEnabled(true);
    m_overlay->hide();
}

BoardArea::~BoardArea()
{
    // The page holds on to its channel: it goes first.
    delete m_courseware;
}

bool BoardArea::showsCourseware() const
{
    return m_stack->currentIndex() == CoursewarePage;
}

BoardView *BoardArea::currentBoard() const
{
    return showsCourseware() ? m_overlay : m_board;
}

QWidget *BoardArea::shownPage() const
{
    return m_stack->currentWidget();
}

void BoardArea::switchBoardPage(bool courseware)
{
    if (!courseware) {
        m_overlay->hide();
        return;
    }
    m_stack->setCurrentIndex(CoursewarePage);
    // The overlay is a child of the window, so the stack's corner is mapped there and its 10 pixel
    // border left out: a stack at (100, 50) puts the overlay at (110, 60). Its fixed size still
    // holds.
    const QRect area(m_stack->mapTo(m_window, QPoint(0, 0)), m_stack->size());
    m_overlay->setGeometry(area.adjusted(10, 10, -10, -10));
    m_overlay->show();
    m_overlay->raise();
}

void BoardArea::showBoardPage()
{
    m_overlay->hide();
    m_stack->setCurrentIndex(BoardPage);
}

void BoardArea::setPen(const QString &colour, int colourIndex)
{
    m_board->setPen(colour, colourIndex);
    m_overlay->setPen(colour, colourIndex);
}

void BoardArea::setDrawEnabled(bool enabled)
{
    m_board->setDrawEnabled(enabled);
    m_overlay->setDrawEnabled(enabled);
}

// Drawing ends up off here, unlike after construction, so setDrawEnabled has to be called before
// anyone can draw again.
void BoardArea::resetBoard(BoardView *board)
{
    board->setDrawEnabled(false);
    board->setPen(BoardPalette::names().at(BoardPalette::DefaultIndex), BoardPalette::DefaultIndex);
    board->setBoardMode(QString());
    board->resetPages(QString());
    // Back on the first page, which is held now: nothing is asked for.
    board->clearCurrentPage();
    board->switchPage(0);
}

void BoardArea::reset()
{
    resetBoard(m_board);
    resetBoard(m_overlay);
    showBoardPage();
    m_overlay->move(0, 0);
    // Only a page that was loaded goes: a view that never loaded one starts no browser for it.
    const QUrl shown = m_courseware->url();
    const QUrl blank(QStringLiteral("about:blank"));
    if (!shown.isEmpty() && shown != blank)
        m_courseware->setUrl(blank);
}

// The overlay's strokes, the pen and the page shown stay as they are.
void BoardArea::clearPlainBoard()
{
    m_board->resetPages(QString());
    m_board->clearCurrentPage();
}
