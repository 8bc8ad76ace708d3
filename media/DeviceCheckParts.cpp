/*
 * Creates the labels and buttons of the device check from design coordinates. The builders set a
 * style sheet, let GlobalValue place the widget and return it; the parent owns it. addTipPanel
 * combines them into the panel of a check page, and the style functions supply text for
 * textLabel's fontStyle or for direct use.
 */
#include "media/DeviceCheckParts.h"

#include "lobby/dialogs/ImageResources.h"
#include "media/GlobalValue.h"

#include <QLabel>
#include <QPushButton>

QString DeviceCheckParts::picture(const QString &file)
{
    return QStringLiteral(":/Image/DeviceDetection/") + file;
}

QLabel *DeviceCheckParts::pictureLabel(QWidget *parent, const QString &file, int x, int y, int w, int h)
{
    // Called before the style sheet below names a picture from the resources.
    ImageResources::init();
    auto *label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("QLabel{border-image: url(%1);}").arg(picture(file)));
    GlobalValue::instance()->place(label, x, y, w, h);
    return label;
}

QPushButton *DeviceCheckParts::pictureButton(QWidget *parent, const QString &file, int x, int y, int w, int h)
{
    ImageResources::init();
    auto *button = new QPushButton(parent);
    button->setStyleSheet(QStringLiteral("QPushButton{border-image: url(%1);}").arg(picture(file)));
    GlobalValue::instance()->place(button, x, y, w, h);
    return button;
}

QLabel *DeviceCheckParts::textLabel(QWidget *parent, const QString &text, const QString &fontStyle,
                                    int baseFont, int x, int y, int w, int h)
{
    auto *label = new QLabel(text, parent);
    // fontStyle must contain "%1"; without it QString::arg has nothing to replace and prints a
    // warning.
    label->setStyleSheet(fontStyle.arg(GlobalValue::instance()->fontSize(baseFont)));
    GlobalValue::instance()->place(label, x, y, w, h);
    return label;
}

QLabel *DeviceCheckParts::addTipPanel(QWidget *page, const QString &tip)
{
    // Siblings created later lie on top, so this order puts the reminder over the light panel and
    // the text over both.
    pictureLabel(page, QStringLiteral("text_img_light.png"), 340, 35, 685, 524);
    pictureLabel(page, QStringLiteral("text_img_remind.png"), 480, 55, 404, 85);
    QLabel *label = textLabel(page, tip, whiteTextStyle(), 23, 509, 67, 287, 60);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QString DeviceCheckParts::whiteTextStyle()
{
    return QStringLiteral(
        "QLabel{font-size:%1px;font-family:微软雅黑;font-weight:400;color:rgba(255,255,255,1);"
        "line-height:45px;}");
}

QString DeviceCheckParts::dialogTextStyle()
{
    // The "%" in "0%)" is left alone by QString::arg, since no digit follows it.
    return QStringLiteral("QLabel{background-color: rgba(255,255,255,0%);font-size:%1px;font-family:微软雅黑;"
                          "font-weight:400;color:rgba(51,51,51,1);line-height:37px;}");
}

QString DeviceCheckParts::fixedDialogTextStyle()
{
    // The 23px is fixed and does not follow the screen's scale.
    return QStringLiteral("QLabel{background-color: rgba(255,255,255,0%);font-size:23px;font-family:微软雅黑;"
                          "font-weight:400;color:rgba(51,51,51,1);line-height:37px;}");
}
