/*
 * Runs a second-by-second count on a card over a painted backdrop and reports its end by a signal.
 * The constructor builds the labels and starts the timer, and slotTimer does the rest.
 */
#include "activities/KnockStarCountdown.h"

#include "activities/PopupBackdrop.h"
#include "lobby/dialogs/ImageResources.h"

#include <QLabel>
#include <QTimer>

KnockStarCountdown::KnockStarCountdown(int width, int height, QWidget *parent)
    : QWidget(parent), m_pCardLab(new QLabel(this)), m_pNumberLab(new QLabel(m_pCardLab)), m_iWidth(width),
      m_iHeight(height), m_pTimer(new QTimer(this))
{
    ImageResources::init();
    resize(width, height);
    setWindowFlags(Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QWidget{background: #00000000;border:none;}"));
    m_pCardLab->setGeometry((width - 550) / 2, (height - 480) / 2, 550, 480);
    m_pCardLab->setStyleSheet(
        QStringLiteral("QLabel{background-image:url(:/Image/BigClass/qxx_img_start.png);}"));
    m_pNumberLab->setGeometry(330, 210, 80, 80);
    m_pNumberLab->setAlignment(Qt::AlignCenter);
    m_pNumberLab->setStyleSheet(
        QStringLiteral("QLabel{font-size:50px;font-family:Arial;font-weight:bold;color:rgba("
                       "235,108,45,1);line-height:54px;}"));
    m_pNumberLab->setText(QStringLiteral("3"));
    connect(m_pTimer, &QTimer::timeout, this, &KnockStarCountdown::slotTimer);
    // The count runs from construction, not from show(). Ticks after 1, 2 and 3 seconds bring the
    // counter to 2, 1 and 0, and the third one finishes.
    m_pTimer->start(1000);
}

// Ends the count early: the widget stays as it is and sigFinished is not emitted.
void KnockStarCountdown::stopTimer()
{
    m_pTimer->stop();
}

void KnockStarCountdown::slotTimer()
{
    --m_iCounter;
    if (m_iCounter < 1) {
        m_pTimer->stop();
        m_iCounter = 3;
        hide();
        emit sigFinished();
        return;
    }
    m_pNumberLab->setText(QString::number(m_iCounter));
}

void KnockStarCountdown::paintEvent(QPaintEvent *)
{
    PopupBackdrop::paint(this);
}
