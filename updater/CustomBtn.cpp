/*
 * Draws a picture button and tracks whether the mouse is over it; a press, not a release, emits
 * sigClicked().
 */
#include "updater/CustomBtn.h"

#include <QBitmap>
#include <QPainter>

CustomBtn::CustomBtn(const QString &normalPath, const QString &hoveredPath, QWidget *parent)
    : QWidget(parent), m_normalPath(normalPath), m_hoveredPath(hoveredPath), m_normalPicture(normalPath),
      m_hoveredPicture(hoveredPath)
{
    // A picture that failed to load leaves the widget's size and shape alone. The mask also keeps
    // clicks on transparent parts from reaching the button.
    if (!m_normalPicture.isNull()) {
        resize(m_normalPicture.size());
        setMask(m_normalPicture.mask());
    }
}

void CustomBtn::enterEvent(QEvent *event)
{
    m_hovered = true;
    repaint();
    QWidget::enterEvent(event);
}

void CustomBtn::leaveEvent(QEvent *event)
{
    m_hovered = false;
    repaint();
    QWidget::leaveEvent(event);
}

void CustomBtn::mousePressEvent(QMouseEvent *event)
{
    m_hovered = true;
    repaint();
    emit sigClicked();
    QWidget::mousePressEvent(event);
}

// QWidget's handler would ignore the event and pass it to the parent; here it ends.
void CustomBtn::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void CustomBtn::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, m_normalPicture);
    if (m_hovered)
        painter.drawPixmap(0, 0, m_hoveredPicture);
}
