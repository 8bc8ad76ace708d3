#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The knock-star start: "3", "2", "1" a second each over the dimmed classroom; then it hides
// and emits sigFinished.
class KnockStarCountdown : public QWidget
{
    Q_OBJECT
public:
    KnockStarCountdown(int width, int height, QWidget *parent = nullptr);

    void stopTimer();

signals:
    void sigFinished();

public slots:
    void slotTimer();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_pCardLab;
    QLabel *m_pNumberLab;
    int m_iWidth;
    int m_iHeight;
    QTimer *m_pTimer;
    int m_iCounter = 3;
};
