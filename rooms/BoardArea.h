#pragma once

#include <QSize>
#include <QString>

class BoardView;
class QStackedWidget;
class QWebChannel;
class QWebEngineView;
class QWidget;
class Webkit;

// The board area of a classroom window: a stack with the plain whiteboard (page 0) and the
// courseware page (page 1, reaching the client through its channel object "bridge"), and a second
// whiteboard that lies over the courseware page while it shows. Every widget is a child of the
// window; the room lays the stack out.
class BoardArea
{
public:
    static constexpr int BoardPage = 0;
    static constexpr int CoursewarePage = 1;

    // stackSize: the whole area; the boards are boardInset narrower and lower (the pages 20).
    BoardArea(QWidget *window, const QSize &stackSize, const QSize &boardInset);
    ~BoardArea();
    BoardArea(const BoardArea &) = delete;
    BoardArea &operator=(const BoardArea &) = delete;

    QStackedWidget *stack() const { return m_stack; }
    BoardView *board() const { return m_board; }
    BoardView *overlayBoard() const { return m_overlay; }
    QWebEngineView *coursewareView() const { return m_courseware; }
    Webkit *bridge() const { return m_bridge; }

    bool showsCourseware() const;
    // The board of the page shown: the plain board, or the one over the courseware.
    BoardView *currentBoard() const;
    // The page shown: the plain board or the courseware view.
    QWidget *shownPage() const;

    // true shows the courseware page with its board laid over it; false only takes that board
    // away (the caller shows the page it wants).
    void switchBoardPage(bool courseware);
    // The plain board page, without the courseware's board.
    void showBoardPage();

    // Both boards alike.
    void setPen(const QString &colour, int colourIndex);
    void setDrawEnabled(bool enabled);

    // The state of a freshly built area: no strokes, the default pen, drawing off, the plain board
    // shown and no courseware loaded.
    void reset();
    // The teacher's class end: the plain board's strokes go.
    void clearPlainBoard();

private:
    static void resetBoard(BoardView *board);

    QWidget *m_window;
    QStackedWidget *m_stack = nullptr;
    BoardView *m_board = nullptr;
    QWebEngineView *m_courseware = nullptr;
    Webkit *m_bridge = nullptr;
    QWebChannel *m_channel = nullptr;
    BoardView *m_overlay = nullptr;
};
