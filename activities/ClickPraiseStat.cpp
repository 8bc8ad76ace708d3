/*
 * Shows a number on a card centred in an area of the given size. The positions are computed once
 * in the constructor, so a later resize does not centre the card again. The number stays blank
 * until setCount is called.
 */
#include "activities/ClickPraiseStat.h"

#include "activities/PopupBackdrop.h"
#include "lobby/dialogs/ImageResources.h"

#include <QLabel>

ClickPraiseStat::ClickPraiseStat(int width, int height, QWidget *parent)
    : QWidget(parent), m_iWidth(width), m_iHeight(height), m_pCardLab(new QLabel(this)),
      m_pCountLab(new QLabel(m_pCardLab))
{
    ImageResources::init();
    setStyleSheet(QStringLiteral("QWidget{border:none}"));
    resize(width, height);
    setWindowFlags(Qt::FramelessWindowHint);
    // For 1920 x 1080 the card's corner is at 750, 400.
    m_pCardLab->setGeometry((width - 420) / 2, (height - 280) / 2, 420, 280);
    m_pCardLab->setStyleSheet(
        QStringLiteral("QLabel{background-image:url(:/Image/BigClass/dz_img_tc.png);border:none;}"));
    // Relative to the card, its parent, not to the whole area.
    m_pCountLab->setGeometry(154, 190, 116, 60);
    m_pCountLab->setAlignment(Qt::AlignCenter);
    m_pCountLab->setStyleSheet(QStringLiteral(
        "QLabel{border:none;background:rgba(255,255,255,0);font-size:40px;font-family:Arial;font-weight:"
        "400;color:rgba(255,90,0,1);line-height:64px;}"));
}

void ClickPraiseStat::setCount(int count)
{
    m_pCountLab->setText(QString::number(count));
}

void ClickPraiseStat::paintEvent(QPaintEvent *)
{
    // Painted before the child labels, so the card stands on top of the backdrop.
    PopupBackdrop::paint(this);
}
