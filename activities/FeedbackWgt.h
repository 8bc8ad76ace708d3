#pragma once

#include <QWidget>

class FeedbackCustom;
class QHBoxLayout;
class QLabel;
class QTimer;
class QVBoxLayout;

// The lesson feedback: two picture cards and a 15-second countdown over the dimmed classroom.
// A card's click sends the choice (1 or 2) to the room and hides the pop-up; when the countdown
// runs out it hides without sending anything.
class FeedbackWgt : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Seconds = 15;

    FeedbackWgt(int width, int height, QWidget *parent = nullptr);

signals:
    void sigClose();
    void sigFinished(int choice);

public slots:
    void slotTimer();
    void slotClicked(int choice);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_iWidth;
    int m_iHeight;
    QLabel *m_pTitleLab;
    FeedbackCustom *m_pFirstCard;
    FeedbackCustom *m_pSecondCard;
    QLabel *m_pClockLab;
    QVBoxLayout *m_pLayout;
    QHBoxLayout *m_pCardsRow;
    QTimer *m_pTimer;
    int m_iSecondsLeft = Seconds;
    bool m_bChosen = false;
};
