#include "media/MidwayExitWidget.h"

#include "media/DeviceCheckParts.h"

#include <QLabel>
#include <QPushButton>

MidwayExitWidget::MidwayExitWidget(QWidget *parent) : DeviceCheckDialog(parent)
{
    QLabel *picture =
        DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_tc.png"), 406, 231, 554, 262);
    picture->setObjectName(QStringLiteral("NetErrorWidget_Lab"));
    m_text = DeviceCheckParts::textLabel(this, tr("midway exit may effect class"),
                                         DeviceCheckParts::dialogTextStyle(), 23, 526, 281, 312, 60);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    addExitAndContinue(this, &m_exitBtn, &m_continueBtn);
    connect(m_exitBtn, &QPushButton::clicked, this, &MidwayExitWidget::sigExit);
    connect(m_continueBtn, &QPushButton::clicked, this, &MidwayExitWidget::sigContinue);
}

void MidwayExitWidget::addExitAndContinue(DeviceCheckDialog *dialog, QPushButton **exitBtn,
                                          QPushButton **continueBtn)
{
    *exitBtn = DeviceCheckParts::pictureButton(dialog, QStringLiteral("btn_tcjc.png"), 467, 401, 182, 48);
    *continueBtn = DeviceCheckParts::pictureButton(dialog, QStringLiteral("btn_jxjc.png"), 717, 401, 182, 48);
}
