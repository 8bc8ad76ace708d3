/*
 * Places a picture and two buttons and forwards each click straight to a signal; the click
 * handling here neither closes the dialog nor keeps the choice, so whoever connects sigExit and
 * sigContinue must act on them.
 */
#include "media/ExitOrContinueDialog.h"

#include "media/DeviceCheckParts.h"

#include <QLabel>
#include <QPushButton>

ExitOrContinueDialog::ExitOrContinueDialog(QWidget *parent) : DeviceCheckDialog(parent)
{
    m_picture = DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_tc.png"), 406, 231, 554, 262);
    m_exitBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_tcjc.png"), 467, 401, 182, 48);
    m_continueBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_jxjc.png"), 717, 401, 182, 48);
    connect(m_exitBtn, &QPushButton::clicked, this, &ExitOrContinueDialog::sigExit);
    connect(m_continueBtn, &QPushButton::clicked, this, &ExitOrContinueDialog::sigContinue);
}
