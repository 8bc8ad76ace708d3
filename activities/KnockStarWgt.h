#pragma once

#include "activities/KnockStarBtn.h"

#include <QVector>
#include <QWidget>

class QLabel;
class QTimer;

// The knock-star board: for 15 seconds targets of the game's kinds fall from the top edge in a
// shuffled order, spread evenly over the game; the clock's sixteenth tick stops the game and
// emits sigClose once with the hits of each kind. Paints the dimmed backdrop behind its targets.
class KnockStarWgt : public QWidget
{
    Q_OBJECT
public:
    static constexpr int GameSeconds = 15;
    static constexpr int GameMs = 15000;
    // Each count is read as 0 to this many targets; the launch period is at least MinPeriodMs.
    static constexpr int MaxCount = 1000;
    static constexpr int MinPeriodMs = 15;
    static constexpr int PoolSize = 30;

    KnockStarWgt(int width, int height, QWidget *parent = nullptr);
    ~KnockStarWgt() override;

    // true: small targets, false: large ones; read at every launch.
    void setActive(bool small) { m_bSmall = small; }
    // Builds the game's launch order and starts launching. A total of 0 launches nothing; the
    // clock still ends the game with no hits.
    void setCounts(int stars, int bombs, int others);
    void stopTimers();

    QVector<int> sequence() const { return m_vectorSequence; }
    QVector<KnockStarBtn *> pool() const { return m_vectorPool; }
    int spawnPeriod() const;
    bool isSpawning() const;
    int hits(int kind) const { return kind >= 0 && kind < 5 ? m_iHits[kind] : 0; }

signals:
    void sigClose(int iStar, int iBoom, int iAss1, int iAss2, int iAss3);

public slots:
    void slotBtn(EAwardBtnAtt eType);
    void slotTimer();
    void slotLabTimer();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KnockStarBtn *addTarget();

    QTimer *m_pSpawnTimer;
    QLabel *m_pClockLab;
    QTimer *m_pClockTimer;
    int m_iSecondsLeft = GameSeconds;
    int m_iWidth;
    int m_iHeight;
    int m_iStarCount = 0;
    int m_iBombCount = 0;
    int m_iOtherCount = 0;
    QVector<int> m_vectorSequence;
    int m_iNextIndex = -1;
    QVector<KnockStarBtn *> m_vectorPool;
    int m_iHits[5] = {};
    bool m_bSmall = true;
    bool m_bOver = false;
};
