/*
 * Puts a centred, word-wrapped question on the exit-or-continue dialog, whose base constructor
 * runs first and supplies the picture that is renamed here.
 */
#include "media/MidwayExitWidget.h"

#include "media/DeviceCheckParts.h"

#include <QLabel>

MidwayExitWidget::MidwayExitWidget(QWidget *parent) : ExitOrContinueDialog(parent)
{
    m_picture->setObjectName(QStringLiteral("NetErrorWidget_Lab"));
    m_text = DeviceCheckParts::textLabel(this, tr("midway exit may effect class"),
                                         DeviceCheckParts::dialogTextStyle(), 23, 526, 281, 312, 60);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
}
