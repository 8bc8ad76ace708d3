#pragma once

#include <QWidget>

class QLabel;

// The knock-star result: the hits of the five kinds in five boxes on a card over the dimmed
// classroom; hides itself after five seconds.
class KnockStarResu : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ShowMs = 5000;

    KnockStarResu(int width, int height, QWidget *parent = nullptr);

    void setCounts(int stars, int bombs, int other1, int other2, int other3);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_pCard;
    int m_iWidth;
    int m_iHeight;
    QLabel *m_pTitleLab;
    QLabel *m_pTipLab;
    QLabel *m_pItemLab[5] = {};
    QLabel *m_pItemPicLab[5] = {};
    QLabel *m_pItemCountLab[5] = {};
};
