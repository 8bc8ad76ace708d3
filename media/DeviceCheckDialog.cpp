/*
 * Paints the shared dimmed backdrop beneath the children of the device-check dialogs.
 */
#include "media/DeviceCheckDialog.h"

#include "lobby/dialogs/DimmedBackdrop.h"

DeviceCheckDialog::DeviceCheckDialog(QWidget *parent) : QWidget(parent) {}

void DeviceCheckDialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    DimmedBackdrop::paint(this);
}
