/*
 * Makes the tiles' font, kept at one pixel or more because Qt refuses a pixel size of zero, and
 * their styled labels.
 */
#include "media/TileParts.h"

#include "lobby/dialogs/PlainText.h"

#include <QLabel>

QFont TileParts::font(int pixelSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}

QLabel *TileParts::label(QWidget *parent, const QString &styleSheet, const QRect &geometry)
{
    QLabel *label = PlainText::label(parent);
    label->setStyleSheet(styleSheet);
    if (!geometry.isNull())
        label->setGeometry(geometry);
    return label;
}
