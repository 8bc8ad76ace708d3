#include "media/NetErrorWidget.h"

#include "media/DeviceCheckParts.h"
#include "media/GlobalValue.h"
#include "media/MidwayExitWidget.h"

#include <QLabel>
#include <QPushButton>

NetErrorWidget::NetErrorWidget(QWidget *parent) : DeviceCheckDialog(parent)
{
    DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_tc.png"), 406, 231, 554, 262);
    m_text = new QLabel(tr("network connect error"), this);
    m_text->setStyleSheet(DeviceCheckParts::fixedDialogTextStyle());
    GlobalValue::instance()->place(m_text, 526, 281, 312, 60);
    MidwayExitWidget::addExitAndContinue(this, &m_exitBtn, &m_continueBtn);
    connect(m_exitBtn, &QPushButton::clicked, this, &NetErrorWidget::sigExit);
    connect(m_continueBtn, &QPushButton::clicked, this, &NetErrorWidget::sigContinue);
}
