/*
 * Lays a veil over its whole area and accepts every press, so Qt doesn't hand it on to the parent.
 */
#include "activities/DiceWidget.h"

#include "activities/PopupBackdrop.h"

#include <QMouseEvent>

DiceWidget::DiceWidget(QWidget *parent) : QWidget(parent) {}

void DiceWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void DiceWidget::paintEvent(QPaintEvent *)
{
    PopupBackdrop::paintVeil(this, 14);
}
