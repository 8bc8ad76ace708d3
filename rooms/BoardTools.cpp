/*
 * Ties a classroom window's pen controls to its boards. The pen button opens a colour pop-up, the
 * choice goes to both boards through the board area, and undo acts on the board shown and is then
 * sent to the room. The room calls createBoardArea and createPenTools when its layout is ready;
 * until then the methods that use the area or the buttons test for them and skip what is not
 * there. The pen button's checked state stands for an open pop-up, so code that closes the pop-up
 * without a click on the button also unchecks it.
 */
#include "rooms/BoardTools.h"

#include "app/HttpInterFace.h"
#include "app/SocketHandler.h"
#include "board/BoardPalette.h"
#include "board/BoardView.h"
#include "lobby/pages/Webkit.h"
#include "rooms/Discard.h"
#include "rooms/RoomMessage.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

namespace {

// The pop-up offers the palette's first six colours; the seventh (white) is the eraser's.
constexpr int PenColourCount = 6;

// The palette counts from 0 and the icon files from 1, so index 0 gives btn_brush1.png.
QString penIcon(int index)
{
    return QStringLiteral(":/Image/classroom/btn_brush%1.png").arg(index + 1);
}

QString defaultPenColour()
{
    return BoardPalette::names().at(BoardPalette::DefaultIndex);
}

} // namespace

BoardTools::BoardTools(QWidget *window) : m_window(window), m_strPenColor(defaultPenColour()) {}

BoardTools::~BoardTools() = default;

void BoardTools::createBoardArea(const QSize &stackSize, const QSize &boardInset, QWidget *host)
{
    m_pBoardArea = std::make_unique<BoardArea>(host ? host : m_window, stackSize, boardInset);
    // Both senders belong to the area built just above, so a newly built area needs these
    // connections made again, as happens here.
    connect(m_pBoardArea->board(), &BoardView::sigPressed, this, &BoardTools::pen_pressed);
    connect(m_pBoardArea->bridge(), &Webkit::sigSendData, this, &BoardTools::coursewareReport);
}

BoardView *BoardTools::currentBoard() const
{
    return m_pBoardArea ? m_pBoardArea->currentBoard() : nullptr;
}

QWidget *BoardTools::shownPage() const
{
    return m_pBoardArea ? m_pBoardArea->shownPage() : nullptr;
}

// Gives an invalid QSize when the room set no size of its own and there is no board area.
QSize BoardTools::areaSize() const
{
    if (m_areaSize)
        return m_areaSize();
    const QWidget *page = shownPage();
    return page ? page->size() : QSize();
}

void BoardTools::switchBoardPage(bool courseware)
{
    if (m_pBoardArea)
        m_pBoardArea->switchBoardPage(courseware);
}

void BoardTools::createPenTools(QWidget *panel, const QRect &pen, const QRect &undo, int iconSide,
                                int popupDx)
{
    m_pPenPanel = panel;
    m_iPenPopupDx = popupDx;
    const auto makeTool = [panel, iconSide](const char *name, const QRect &geometry, const QString &icon) {
        auto *button = new QPushButton(panel);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(geometry);
        button->setFlat(true);
        // Checkable, because clicked then carries the new state, and selected_pen reads that as
        // open or close.
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(QIcon(icon));
        button->setIconSize(QSize(iconSide, iconSide));
        return button;
    };
    m_pPenBtn = makeTool("ChatRoomOne_PenBtn", pen, penIcon(BoardPalette::DefaultIndex));
    m_pUndoBtn =
        makeTool("ChatRoomOne_RevocationBtn", undo, QStringLiteral(":/Image/classroom/btn_eraser.png"));
    m_strPenColor = defaultPenColour();
    connect(m_pPenBtn, &QPushButton::clicked, this, &BoardTools::selected_pen);
    connect(m_pUndoBtn, &QPushButton::clicked, this, &BoardTools::undo_line);
}

// The old pop-up goes on either state, so at most one is open; an unchecking click stops after
// that.
void BoardTools::selected_pen(bool bClicked)
{
    closePenColorPopup();
    if (!bClicked || !m_pPenBtn || !m_pPenPanel)
        return;
    auto *popup = new QWidget(m_window);
    popup->setObjectName(QStringLiteral("ChatRoomSixTeen_PenBkg"));
    // The pop-up owns its shadow: an effect goes with the widget it is set on.
    auto *shadow = new QGraphicsDropShadowEffect(popup);
    shadow->setBlurRadius(30);
    shadow->setColor(QColor(0, 0, 0, 130));
    shadow->setOffset(0, 0);
    popup->setGraphicsEffect(shadow);
    auto *layout = new QHBoxLayout(popup);
    layout->setContentsMargins(10, 0, 10, 5);
    for (int i = 0; i < PenColourCount; ++i) {
        auto *button = new QPushButton(popup);
        button->setObjectName(QStringLiteral("ChatRoomOne_Pen_%1").arg(i));
        button->setFixedSize(20, 20);
        button->setFlat(true);
        layout->addWidget(button);
        // Each button takes its own copy of i, so it still names its colour after the loop has
        // ended.
        connect(button, &QPushButton::clicked, this, [this, i] { select_pen_color(i); });
    }
    const QPoint panel = m_pPenPanel->mapTo(m_window, QPoint(0, 0));
    // The pop-up is a child of the window, so the panel's corner is mapped there first. Taking off
    // its height of 42 sets its lower edge on the button's top: a panel at y 300 with the button
    // at 50 gives y 308, and 308 + 42 = 350.
    popup->setGeometry(panel.x() + m_iPenPopupDx, panel.y() + m_pPenBtn->y() - 42, 178, 42);
    popup->show();
    popup->raise();
    m_pPenColorPopup = popup;
}

// Indexes 0 to 5 pass. Index 6 is refused, since the eraser's white is in the palette but not in
// the pop-up.
void BoardTools::select_pen_color(int index)
{
    if (index < 0 || index >= PenColourCount)
        return;
    const QString colour = BoardPalette::names().at(index);
    if (m_pBoardArea)
        m_pBoardArea->setPen(colour, index);
    m_strPenColor = colour;
    if (m_pPenBtn) {
        if (m_bPenIconFollowsColour)
            m_pPenBtn->setIcon(QIcon(penIcon(index)));
        // Unchecked so that the next click checks it and opens the pop-up again. setChecked emits
        // no clicked, so selected_pen does not run from here.
        m_pPenBtn->setChecked(false);
    }
    closePenColorPopup();
}

// Presses with no pop-up showing, such as those of ordinary drawing, leave at once and do not
// touch the button.
void BoardTools::pen_pressed()
{
    if (!m_pPenColorPopup || !m_pPenColorPopup->isVisible())
        return;
    closePenColorPopup();
    if (m_pPenBtn)
        m_pPenBtn->setChecked(false);
}

void BoardTools::closePenColorPopup()
{
    // Built anew at every opening, so each closed one goes.
    discard(m_pPenColorPopup);
}

void BoardTools::undo_line()
{
    // The board looks strokes up by the id as text, while the message below carries it as a
    // number.
    const QString ownId = QString::number(HttpInterFace::instance()->user_id);
    if (BoardView *board = currentBoard())
        board->undoLastStroke(ownId);
    // Sent also when no board took the undo: the others' copies of the stroke go all the same.
    QJsonObject message;
    message.insert(QStringLiteral("domain"), QStringLiteral("draw"));
    message.insert(QStringLiteral("command"), QStringLiteral("undo"));
    message.insert(QStringLiteral("domain_id"), 4);
    message.insert(QStringLiteral("user_id"), HttpInterFace::instance()->user_id);
    message.insert(QStringLiteral("content"), QString());
    SocketHandler::instance()->sendRoomMessage(
        QString(), QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)), QString());
}

// The badge is told first and whether or not a board area exists, so the own tile shows the right
// even in a room that has built no board.
void BoardTools::setPenEnabled(bool enabled)
{
    if (m_ownPenBadge)
        m_ownPenBadge(enabled);
    if (m_pBoardArea)
        m_pBoardArea->setDrawEnabled(enabled);
    if (m_pPenBtn)
        m_pPenBtn->setEnabled(enabled);
    if (m_pUndoBtn)
        m_pUndoBtn->setEnabled(enabled);
}

// Puts the default icon back whether or not the icon follows the colour. The room's pen badge is
// not told; only setPenEnabled does that.
void BoardTools::resetPen()
{
    closePenColorPopup();
    m_strPenColor = defaultPenColour();
    if (m_pBoardArea) {
        m_pBoardArea->setPen(m_strPenColor, BoardPalette::DefaultIndex);
        m_pBoardArea->setDrawEnabled(false);
    }
    if (m_pPenBtn) {
        m_pPenBtn->setChecked(false);
        m_pPenBtn->setEnabled(false);
        m_pPenBtn->setIcon(QIcon(penIcon(BoardPalette::DefaultIndex)));
    }
    if (m_pUndoBtn) {
        m_pUndoBtn->setChecked(false);
        m_pUndoBtn->setEnabled(false);
    }
}

// The pen goes first, then the area, which also clears the strokes, returns to the plain board and
// unloads the courseware.
void BoardTools::reset()
{
    resetPen();
    if (m_pBoardArea)
        m_pBoardArea->reset();
}

RoomDispatch::Domain BoardTools::drawRemoveRow()
{
    // The board is looked up when the message comes, not when the row is made, so the row may be
    // built before the board area and follows later page switches. A message that yields no point
    // is ignored.
    return RoomDispatch::domain(QStringLiteral("drawremove"), [this](const RoomMessage &message) {
        BoardView *board = currentBoard();
        if (!board)
            return;
        if (const std::optional<QPointF> point = message.drawRemovePoint())
            board->removeItemAt(QString::number(HttpInterFace::instance()->user_id), *point);
    });
}
