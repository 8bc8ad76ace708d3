#include "activities/KnockStarBtn.h"

#include "lobby/dialogs/ImageResources.h"

#include <QIcon>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSignalBlocker>
#include <QTimeLine>
#include <QTimer>

#include <cstdlib>

namespace {

// The third that the next launch uses, across boards and games.
int s_iColumn = 0;

const char ResetStyle[] = "QPushButton{background: #00000000;border:none;}";

} // namespace

KnockStarBtn::KnockStarBtn(QWidget *parent)
    : QPushButton(parent), m_pPosAnimation(new QPropertyAnimation(this, "pos", this)),
      m_pBoomTimeLine(new QTimeLine(BoomMs, this)),
      m_pRotateAnimation(new QPropertyAnimation(this, "rotate", this))
{
    ImageResources::init();
    // Pooled before the board is shown: a free target stays hidden until it is launched.
    hide();
    m_pBoomTimeLine->setFrameRange(1, 5);
    // Connected once here: a reused target must not run its slots once per earlier launch or hit.
    connect(m_pBoomTimeLine, &QTimeLine::frameChanged, this, &KnockStarBtn::slotPic);
    connect(m_pBoomTimeLine, &QTimeLine::finished, this, &KnockStarBtn::slotFinished);
    connect(m_pPosAnimation, &QPropertyAnimation::finished, this, &KnockStarBtn::slotAnimationFinished);
    connect(m_pRotateAnimation, &QPropertyAnimation::finished, this, &KnockStarBtn::slotAniRotFinished);
    connect(this, &QPushButton::clicked, this, &KnockStarBtn::slotBtn);
}

KnockStarBtn::~KnockStarBtn()
{
    m_pPosAnimation->stop();
    m_pRotateAnimation->stop();
    m_pBoomTimeLine->stop();
}

int KnockStarBtn::nextColumn()
{
    return s_iColumn > 2 ? 0 : s_iColumn;
}

void KnockStarBtn::setRotate(int angle)
{
    m_iRotate = angle;
    update();
}

void KnockStarBtn::launch(EAwardBtnAtt kind, bool small)
{
    m_iInPlay = 1;
    m_bSmall = small;
    if (kind >= AwardStar && kind <= AwardOther3)
        m_eKind = kind;
    m_iButtonSize = small ? 80 : 120;
    m_iPictureSize = small ? 70 : 100;
    const QString picture = small ? QStringLiteral(":/Image/BigClass/star_%1.png")
                                  : QStringLiteral(":/Image/BigClass/starBig_%1.png");
    m_pixmap = QPixmap(picture.arg(int(m_eKind)))
                   .scaled(m_iPictureSize, m_iPictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    setFixedSize(m_iButtonSize, m_iButtonSize);

    if (s_iColumn > 2)
        s_iColumn = 0;
    const int boardWidth = parentWidget() ? parentWidget()->width() : 0;
    const int boardHeight = parentWidget() ? parentWidget()->height() : 0;
    // A board narrower than three targets still gets columns one pixel wide.
    const int columnWidth = qMax(1, (boardWidth - m_iButtonSize) / 3);
    const int x = s_iColumn * columnWidth + std::rand() % columnWidth;
    ++s_iColumn;

    m_pPosAnimation->stop();
    m_pPosAnimation->setDuration(FallMs);
    m_pPosAnimation->setEasingCurve(QEasingCurve::Linear);
    m_pPosAnimation->setStartValue(QPoint(x, -10));
    m_pPosAnimation->setEndValue(QPoint(x, boardHeight));
    m_pPosAnimation->start();

    m_pRotateAnimation->stop();
    m_pRotateAnimation->setEasingCurve(QEasingCurve::Linear);
    m_pRotateAnimation->setDuration(SpinMs);
    m_pRotateAnimation->setStartValue(0);
    m_pRotateAnimation->setEndValue(360);
    m_pRotateAnimation->setLoopCount(100);
    m_pRotateAnimation->start();
}

void KnockStarBtn::paintEvent(QPaintEvent *event)
{
    if (m_pRotateAnimation->state() != QAbstractAnimation::Running) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(width() / 2, height() / 2);
    painter.rotate(m_iRotate);
    m_rectDraw = QRect(-m_pixmap.width() / 2, -m_pixmap.height() / 2, m_pixmap.width(), m_pixmap.height());
    painter.drawPixmap(m_rectDraw, m_pixmap);
}

void KnockStarBtn::slotBtn()
{
    m_pPosAnimation->stop();
    m_pRotateAnimation->stop();
    setIcon(QIcon());
    // Counted at the click, once: the disabled target takes no second click.
    if (isEnabled())
        emit sigClicked(m_eKind);
    setEnabled(false);

    switch (m_eKind) {
    case AwardStar:
        setStyleSheet(QStringLiteral(
            "QPushButton{background: #00000000;border-image: url(:/Image/BigClass/qxx_ic_plus.png);}"));
        QTimer::singleShot(PlusMs, this, &KnockStarBtn::slotReset);
        break;
    case AwardBoom: {
        // Every explosion shows all five frames, the first one at once: a time line left at
        // its last frame would otherwise announce the first one late, a new one never.
        m_pBoomTimeLine->stop();
        {
            const QSignalBlocker quiet(m_pBoomTimeLine);
            m_pBoomTimeLine->setCurrentTime(0);
        }
        slotPic(m_pBoomTimeLine->startFrame());
        m_pBoomTimeLine->start();
        break;
    }
    default:
        slotReset();
        break;
    }
}

void KnockStarBtn::slotPic(int iIndex)
{
    setStyleSheet(
        QStringLiteral(
            "QPushButton{background: #00000000;border-image: url(:/Image/BigClass/boom_fast_0%1.png);}")
            .arg(iIndex));
}

void KnockStarBtn::slotReset()
{
    m_pPosAnimation->stop();
    m_pRotateAnimation->stop();
    setStyleSheet(QLatin1String(ResetStyle));
    m_iInPlay = 0;
    setIcon(QIcon());
    setEnabled(true);
    hide();
}

void KnockStarBtn::slotFinished()
{
    slotReset();
}

void KnockStarBtn::slotAnimationFinished()
{
    slotReset();
}

void KnockStarBtn::slotAniRotFinished() {}
