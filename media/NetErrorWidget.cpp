/*
 * Adds the connection-error text to the leave-or-continue dialog it extends; whatever else the
 * dialog has comes from ExitOrContinueDialog.
 */
#include "media/NetErrorWidget.h"

#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"

#include <QLabel>

NetErrorWidget::NetErrorWidget(QWidget *parent) : ExitOrContinueDialog(parent)
{
    m_text = new QLabel(tr("network connect error"), this);
    m_text->setStyleSheet(DeviceCheckParts::fixedDialogTextStyle());
    GlobalValue::instance()->place(m_text, 526, 281, 312, 60);
}
