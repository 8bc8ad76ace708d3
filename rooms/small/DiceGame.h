#pragma once

#include "activities/DiceWidget.h"
#include "rooms/RoomDispatch.h"

#include <QLabel>
#include <QMovie>
#include <QObject>
#include <QPointer>

class BoardTools;

// The teacher's dice game over the page shown ("dice": "open", "start", "stop" with the face,
// "close"): the rolling picture, then the face that came up.
class DiceGame : public QObject
{
    Q_OBJECT

public:
    explicit DiceGame(BoardTools *board);
    ~DiceGame() override;

    RoomDispatch::Domain diceRow();
    // The dice gone, as a fresh window has it.
    void reset();

    QPointer<DiceWidget> &widget() { return m_pDiceWidget; }
    QPointer<QLabel> &rolling() { return m_pDiceGifLabel; }
    QPointer<QLabel> &face() { return m_pDiceResultLabel; }
    QPointer<QMovie> &movie() { return m_pDiceMovie; }

private:
    void onOpen();
    void onStart();
    void onStop(const RoomMessage &message);
    void onClose();

    BoardTools *m_board;
    QPointer<DiceWidget> m_pDiceWidget;
    QPointer<QLabel> m_pDiceGifLabel;
    QPointer<QLabel> m_pDiceResultLabel;
    QPointer<QMovie> m_pDiceMovie;
};
