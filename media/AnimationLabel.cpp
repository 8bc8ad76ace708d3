/*
 * Paints a label turned by m_rotate degrees: setRotate stores the angle and requests a repaint,
 * and paintEvent turns the painter before drawing.
 */
#include "media/AnimationLabel.h"

#include <QPainter>
#include <QStyleOption>

AnimationLabel::AnimationLabel(QWidget *parent) : QLabel(parent)
{
    setStyleSheet(QStringLiteral("QLabel{border:none;background: #00000000;}"));
}

void AnimationLabel::setRotate(int angle)
{
    m_rotate = angle;
    update();
}

void AnimationLabel::paintEvent(QPaintEvent *event)
{
    // Whole turns such as 0, 360 or -720 look unrotated and take QLabel's own painting.
    if (m_rotate % 360 == 0) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // For a side of 100 pixels QRectF gives 50, QRect's integer centre 49.
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.rotate(m_rotate);
    painter.translate(-centre);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QPixmap shown = pixmap(Qt::ReturnByValue);
    if (!shown.isNull())
        painter.drawPixmap(rect(), shown);
}
