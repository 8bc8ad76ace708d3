#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;

// The pulsing thumbs-up of a like activity, a 100 x 500 strip: each click floats a small
// picture up the strip and shows the running count ("+N"); the first click tells the room that
// the student took part. Hides itself 15 s after it was built.
class ClickPraise : public QWidget
{
    Q_OBJECT
public:
    static constexpr int LifeMs = 15000;
    static constexpr int FloatMs = 3000;
    static constexpr int CountShowMs = 2000;

    ClickPraise(int width, int height, QWidget *parent = nullptr);
    ~ClickPraise() override;

    int clickCount() const { return m_iClickCount; }

signals:
    void sigClicked();

public slots:
    void slotBtn();
    void slotAnimationFinished();
    void slotTimer();
    void slotAniAddFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPushButton *m_pBtn;
    QList<QLabel *> m_listFloatLabs;
    QList<QPropertyAnimation *> m_listFloatAnimations;
    int m_iWidth;
    int m_iHeight;
    bool m_bFirstClick = true;
    int m_iClickCount = 0;
    QPropertyAnimation *m_pPulse;
    QLabel *m_pCountLab;
    QTimer *m_pHideTimer;
    // The "+N" growth of the latest click, replaced by the next one.
    QPointer<QPropertyAnimation> m_pCountAnimation;
    bool m_bPressed = false;
    bool m_bCountFiltered = false;
};
