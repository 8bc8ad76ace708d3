#pragma once

#include "rooms/BoardArea.h"
#include "rooms/RoomDispatch.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class BoardView;
class QPushButton;
class QWidget;

// The pen and the board of a classroom window: the board area (the plain whiteboard and the
// courseware page with its board), the pen and undo buttons on the room's own panel, the colour
// pop-up, and the teacher's eraser ("drawremove"). The room builds the area and the buttons where
// its layout puts them.
class BoardTools : public QObject
{
    Q_OBJECT

public:
    // window: the classroom window, which the colour pop-up lies on.
    explicit BoardTools(QWidget *window);
    ~BoardTools() override;

    // What the room decides: whether the pen button shows the colour chosen (else it keeps its one
    // icon), and how the own tile's pen badge shows the drawing right.
    void setPenIconFollowsColour(bool follows) { m_bPenIconFollowsColour = follows; }
    void setOwnPenBadge(std::function<void(bool)> badge) { m_ownPenBadge = std::move(badge); }

    // The board area, built once by the room (which lays out its stack). Its widgets are children
    // of host (the window when null): a window-sized page at the window's corner.
    void createBoardArea(const QSize &stackSize, const QSize &boardInset, QWidget *host = nullptr);
    BoardArea *boardArea() const { return m_pBoardArea.get(); }
    // The board of the page shown, or null while the room has no board area.
    BoardView *currentBoard() const;
    // The page the board area shows, or null.
    QWidget *shownPage() const;
    // The size that the teacher's fractions of the board are taken of, and that the pop-ups over
    // the board take: the room's own (setAreaSize), else the page shown's.
    void setAreaSize(std::function<QSize()> size) { m_areaSize = std::move(size); }
    QSize areaSize() const;
    // true: the courseware page with its board over it; false: that board put away.
    void switchBoardPage(bool courseware);

    // The pen and undo buttons on the room's own panel; the colour pop-up opens popupDx from the
    // panel's left edge, just above the pen button.
    void createPenTools(QWidget *panel, const QRect &pen, const QRect &undo, int iconSide, int popupDx);
    QPushButton *penButton() const { return m_pPenBtn; }
    QPushButton *undoButton() const { return m_pUndoBtn; }
    QWidget *penColorPopup() const { return m_pPenColorPopup; }
    QString penColor() const { return m_strPenColor; }
    // The drawing right: both boards, the two buttons and the own tile's pen badge.
    void setPenEnabled(bool enabled);
    // The default pen on both boards and the button, drawing off, the colour pop-up closed.
    void resetPen();
    // The whole board area and pen as a fresh window has them.
    void reset();

    // "drawremove": the teacher's eraser takes the item under the point off the board shown.
    RoomDispatch::Domain drawRemoveRow();

public slots:
    // The pen button opens (checked) or closes the colour pop-up.
    void selected_pen(bool bClicked);
    // Colour i of the pop-up (0 black .. 5 purple) for both boards.
    void select_pen_color(int index);
    // A press on the plain board closes the colour pop-up.
    void pen_pressed();
    // Undoes the student's last stroke on the board shown and tells the room.
    void undo_line();

signals:
    // The courseware page reported (its player loaded, a slide shown).
    void coursewareReport(const QString &data);

private:
    void closePenColorPopup();

    QWidget *m_window;
    std::unique_ptr<BoardArea> m_pBoardArea;
    QWidget *m_pPenPanel = nullptr;
    QPushButton *m_pPenBtn = nullptr;
    QPushButton *m_pUndoBtn = nullptr;
    QPointer<QWidget> m_pPenColorPopup;
    QString m_strPenColor;
    int m_iPenPopupDx = 0;
    bool m_bPenIconFollowsColour = true;
    std::function<void(bool)> m_ownPenBadge;
    std::function<QSize()> m_areaSize;
};
