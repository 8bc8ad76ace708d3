/*
 * Lays out the greeting page once in the constructor and passes the start button's click on as
 * sigJumpToNet; it starts no check itself and keeps no progress.
 */
#include "media/StartCheckWidget.h"

#include "media/DeviceCheckParts.h"

#include <QLabel>
#include <QPushButton>

StartCheckWidget::StartCheckWidget(QWidget *parent) : QWidget(parent)
{
    DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_begin.png"), 330, 52, 706, 363);
    QLabel *text = DeviceCheckParts::textLabel(
        this, tr("dear parent,for the class quality ..."),
        QStringLiteral("QLabel{font-size:%1px;font-family:微软雅黑;font-weight:bold;color:rgba(51,51,51,1);"
                       "line-height:54px;}"),
        23, 502, 198, 372, 100);
    // The greeting has to break into lines to fit its 372-wide box.
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    m_startBtn = DeviceCheckParts::pictureButton(this, QStringLiteral("btn_ksjc.png"), 592, 496, 182, 48);
    // Lets findChild and style sheet selectors single out this button.
    m_startBtn->setObjectName(QStringLiteral("StartCheckWidget_StartCheckBtn"));
    DeviceCheckParts::pictureLabel(this, QStringLiteral("test_img_pelnik.png"), 1042, 294, 135, 214);
    connect(m_startBtn, &QPushButton::clicked, this, &StartCheckWidget::sigJumpToNet);
}
