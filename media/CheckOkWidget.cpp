/*
 * Builds the success dialog from a card picture, a text and an OK button, whose click is passed on
 * as sigOk; closing is left to the receiver.
 */
#include "media/CheckOkWidget.h"

#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"

#include <QLabel>
#include <QPushButton>

CheckOkWidget::CheckOkWidget(QWidget *parent) : DeviceCheckDialog(parent)
{
    m_picture = DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_tc.png"), 406, 231, 554, 262);
    m_text = new QLabel(tr("check is ok,baby can go class"), this);
    // This style has no "%1" to fill, so the label is built without textLabel.
    m_text->setStyleSheet(DeviceCheckParts::fixedDialogTextStyle());
    m_text->setAlignment(Qt::AlignCenter);
    GlobalValue::instance()->place(m_text, 467, 271, 430, 60);
    m_okBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_qd.png"), 592, 401, 182, 48);
    connect(m_okBtn, &QPushButton::clicked, this, &CheckOkWidget::sigOk);
}
