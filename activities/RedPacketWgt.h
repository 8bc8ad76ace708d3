#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

// The red packet: shakes in the middle of the classroom; a click opens it, shows its stars,
// tells the room once and hides it two seconds later (sigClose). Left alone for five seconds it
// shrinks into the bottom-left corner (sigNoClick), where it can still be clicked.
class RedPacketWgt : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ShakeMs = 200;
    static constexpr int WaitMs = 5000;
    static constexpr int OpenMs = 2000;

    RedPacketWgt(int width, int height, QWidget *parent = nullptr);

    void setStarCount(int count);

    // The shaking frame the next packet tick shows (1 to 3), shared by every packet.
    static int nextFrame();

signals:
    void sigClose();
    void sigNoClick();

public slots:
    void slotTimer();
    void slotBtn();
    void slotCloseTimer();

private:
    QPushButton *m_pPacketBtn;
    QTimer *m_pShakeTimer;
    QLabel *m_pCongratsLab;
    QLabel *m_pStarLab;
    int m_iTicks = 0;
    int m_iWidth;
    int m_iHeight;
    int m_iStarCount = 0;
};
