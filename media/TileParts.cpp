#include "media/TileParts.h"

#include <QLabel>

QFont TileParts::font(int pixelSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}

QLabel *TileParts::label(QWidget *parent, const QString &styleSheet, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setStyleSheet(styleSheet);
    if (!geometry.isNull())
        label->setGeometry(geometry);
    return label;
}
