#pragma once

#include "activities/RankingRow.h"

#include <QList>
#include <QPixmap>
#include <QVector>
#include <QWidget>

class QLabel;
class QParallelAnimationGroup;
class QPushButton;
class QTableView;
class TableDelegate;
class TableModel;

// The star ranking list: a table of the seats (own-line mark, round avatar, name) beside a race
// track on which each student's token runs forward by the student's stars in one three-second
// race, with an "x<stars>" badge. Theme 0 cars, 1 footballs, 2 horses; another theme shows no
// tokens and no background. Built complete, race started, by the constructor; the owner closes
// it on sigReturn.
class GeneralListWidget : public QWidget
{
    Q_OBJECT
public:
    // Lines past this are left out (and logged): the track has room for 16.
    static constexpr int MaxLines = 16;
    static constexpr int RaceMs = 3000;

    GeneralListWidget(int theme, QList<RankingRow> rows, QWidget *parent = nullptr);
    ~GeneralListWidget() override;

    // The lines shown, in the given order, with their places.
    QList<RankingRow> rows() const { return m_listRows; }

    // Places 1..n by stars, more first; equal counts keep the given order.
    static QVector<int> ranking(const QVector<int> &starCounts);
    // Where a line's token ends, in pop-up coordinates: 24 px a star from x = 185, to at most
    // 18 stars; no stars or fewer leave it at the start.
    static int raceEndX(int starCount);

signals:
    void sigReturn();

public slots:
    void slotAnimationFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildTable();
    void assignRanks();
    void buildLine(int i);
    void startRace();

    int m_iTheme;
    QList<RankingRow> m_listRows;
    QVector<int> m_vector;
    QVector<int> m_vectorOldPos;
    QVector<int> m_vectorRanking;
    QTableView *m_pTableView = nullptr;
    TableModel *m_pModel = nullptr;
    TableDelegate *m_pDelegate = nullptr;
    QWidget *m_pLineWgt[MaxLines] = {};
    QLabel *m_pTokenLab[MaxLines] = {};
    QLabel *m_pBadgeLab[MaxLines] = {};
    QLabel *m_pStarLab[MaxLines] = {};
    QLabel *m_pCountLab[MaxLines] = {};
    QParallelAnimationGroup *m_pAnimationGroup = nullptr;
    QPushButton *m_pCloseBtn = nullptr;
    // The theme's background, scaled once to the pop-up's size.
    QPixmap m_pixBackground;
};
