/*
 * Turns the "dice" commands into changes on one overlay, which the open command builds on the
 * current board with two centred labels, one for the animation and one for the result. Start and
 * stop only swap which label is visible and run or halt the animation. The four members are
 * guarded pointers that turn null when the board takes the overlay down with it, so each handler
 * tests them and a command without an open panel does nothing.
 */
#include "rooms/small/DiceGame.h"

#include "board/BoardView.h"
#include "rooms/BoardTools.h"
#include "rooms/RoomMessage.h"

namespace {

// The dice's rolling picture and its faces.
constexpr int DiceRollSide = 226;
constexpr int DiceFaceWidth = 143;
constexpr int DiceFaceHeight = 164;
constexpr const char *DiceLabelStyle = "QLabel{border:none;background: #00000000;}";

} // namespace

DiceGame::DiceGame(BoardTools *board) : m_board(board) {}

DiceGame::~DiceGame()
{
    // Built without parent, or laid on a board of the window for a while.
    delete m_pDiceMovie;
}

RoomDispatch::Domain DiceGame::diceRow()
{
    // The handlers capture this object, so it must outlive the dispatch table that holds the row.
    return RoomDispatch::commands(
        QStringLiteral("dice"),
        {{QStringLiteral("open"), [this](const RoomMessage &) { onOpen(); }},
         {QStringLiteral("start"), [this](const RoomMessage &) { onStart(); }},
         {QStringLiteral("stop"), [this](const RoomMessage &m) { onStop(m); }, RoomDispatch::NeedsContent},
         {QStringLiteral("close"), [this](const RoomMessage &) { onClose(); }}},
        RoomDispatch::NeedsCommand);
}

void DiceGame::reset()
{
    if (m_pDiceMovie)
        m_pDiceMovie->stop();
    // Deleting the movie also clears its guarded pointer, so it needs no reset below, and the
    // overlay's later deletion no longer finds it among its children.
    delete m_pDiceMovie;
    if (m_pDiceWidget) {
        m_pDiceWidget->hide();
        m_pDiceWidget->deleteLater();
    }
    m_pDiceWidget = nullptr;
    m_pDiceGifLabel = nullptr;
    m_pDiceResultLabel = nullptr;
}

void DiceGame::onOpen()
{
    // A repeated open keeps the existing panel and only rewinds the animation, so overlays never
    // stack up.
    if (m_pDiceWidget) {
        if (m_pDiceMovie) {
            m_pDiceMovie->stop();
            m_pDiceMovie->start();
        }
        return;
    }
    QWidget *page = m_board->shownPage();
    BoardView *board = m_board->currentBoard();
    const bool courseware = m_board->boardArea()->showsCourseware();
    auto *dice = new DiceWidget(board);
    dice->setFixedSize(page->width() + (courseware ? 4 : 2), page->height() + (courseware ? 0 : 2));
    dice->show();
    dice->raise();
    auto *rolling = new QLabel(dice);
    rolling->setStyleSheet(QString::fromLatin1(DiceLabelStyle));
    // Centred by the page's size, not the slightly larger overlay's: on a page 800 wide the
    // picture starts at (800 - 226) / 2 = 287.
    rolling->setGeometry((page->width() - DiceRollSide) / 2, (page->height() - DiceRollSide) / 2,
                         DiceRollSide, DiceRollSide);
    rolling->show();
    auto *face = new QLabel(dice);
    face->setStyleSheet(QString::fromLatin1(DiceLabelStyle));
    face->setGeometry((page->width() - DiceFaceWidth) / 2, (page->height() - DiceFaceHeight) / 2,
                      DiceFaceWidth, DiceFaceHeight);
    face->hide();
    // The animation goes with the panel.
    auto *movie = new QMovie(QStringLiteral(":/Image/chatroom/dice.gif"), QByteArray(), dice);
    rolling->setMovie(movie);
    m_pDiceWidget = dice;
    m_pDiceGifLabel = rolling;
    m_pDiceResultLabel = face;
    m_pDiceMovie = movie;
    movie->start();
}

void DiceGame::onStart()
{
    if (m_pDiceGifLabel)
        m_pDiceGifLabel->show();
    if (m_pDiceResultLabel)
        m_pDiceResultLabel->hide();
    if (m_pDiceMovie)
        m_pDiceMovie->start();
}

void DiceGame::onStop(const RoomMessage &message)
{
    // Without a face the dice keeps rolling, since nothing has been touched yet.
    const std::optional<int> face = message.diceFace();
    if (!face)
        return;
    if (m_pDiceMovie)
        m_pDiceMovie->stop();
    if (m_pDiceGifLabel)
        m_pDiceGifLabel->hide();
    if (m_pDiceResultLabel) {
        // Faces count from zero but the pictures from one, so face 2 loads dice3.png.
        m_pDiceResultLabel->setPixmap(QPixmap(QStringLiteral(":/Image/chatroom/dice%1.png").arg(*face + 1)));
        m_pDiceResultLabel->show();
    }
}

void DiceGame::onClose()
{
    if (m_pDiceMovie)
        m_pDiceMovie->stop();
    // The members are cleared before the deferred deletion, so an open that arrives before the
    // event loop runs builds a new panel instead of reviving the dying one.
    DiceWidget *dice = m_pDiceWidget;
    m_pDiceWidget = nullptr;
    m_pDiceGifLabel = nullptr;
    m_pDiceResultLabel = nullptr;
    m_pDiceMovie = nullptr;
    // Its labels and animation go with it.
    if (dice) {
        dice->hide();
        dice->deleteLater();
    }
}
