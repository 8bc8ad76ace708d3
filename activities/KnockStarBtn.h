#pragma once

#include <QMetaType>
#include <QPixmap>
#include <QPushButton>
#include <QRect>

class QPropertyAnimation;
class QTimeLine;

// The kind of a knock-star target; the number also picks its picture and result column.
enum EAwardBtnAtt : int
{
    AwardStar = 0,
    AwardBoom = 1,
    AwardOther1 = 2,
    AwardOther2 = 3,
    AwardOther3 = 4
};
Q_DECLARE_METATYPE(EAwardBtnAtt)

// One falling, spinning target of the knock-star board. launch() drops it from the top edge in
// the next third of the board; a click stops it, shows the hit (a "+" for a star, five explosion
// frames for a bomb) and reports its kind once; then, or when it falls out unclicked, it resets,
// hides and is free for the next launch.
class KnockStarBtn : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int rotate READ rotate WRITE setRotate)
public:
    static constexpr int FallMs = 4000;
    static constexpr int SpinMs = 2500;
    static constexpr int PlusMs = 1000;
    static constexpr int BoomMs = 1000;

    explicit KnockStarBtn(QWidget *parent = nullptr);
    ~KnockStarBtn() override;

    void launch(EAwardBtnAtt kind, bool small);
    int isActive() const { return m_iInPlay; }
    EAwardBtnAtt kind() const { return m_eKind; }
    int rotate() const { return m_iRotate; }
    void setRotate(int angle);

    // The third of the board the next launch goes to (0, 1 or 2), shared by every target.
    static int nextColumn();

signals:
    void sigClicked(EAwardBtnAtt eType);

public slots:
    void slotReset();
    void slotPic(int iIndex);
    void slotFinished();
    void slotAnimationFinished();
    void slotBtn();
    void slotAniRotFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EAwardBtnAtt m_eKind = AwardStar;
    QPropertyAnimation *m_pPosAnimation;
    QTimeLine *m_pBoomTimeLine;
    int m_iInPlay = 0;
    QPixmap m_pixmap;
    bool m_bSmall = true;
    int m_iButtonSize = 0;
    int m_iPictureSize = 0;
    QPropertyAnimation *m_pRotateAnimation;
    int m_iRotate = 0;
    QRect m_rectDraw;
};
