#pragma once

#include <QWidget>

class QLabel;

// The class's like total on a card over the dimmed classroom. Stays until its owner closes it.
class ClickPraiseStat : public QWidget
{
    Q_OBJECT
public:
    ClickPraiseStat(int width, int height, QWidget *parent = nullptr);

    void setCount(int count);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_iWidth;
    int m_iHeight;
    QLabel *m_pCardLab;
    QLabel *m_pCountLab;
};
