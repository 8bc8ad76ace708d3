#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// Small pieces the video and seat tiles build their children from.
class TileParts
{
public:
    // The tiles' font, "微软雅黑", at a pixel size.
    static QFont font(int pixelSize);
    // A label under parent with a style sheet and a geometry (none when the rectangle is null). Its
    // text (names from the member list and the class data) is shown literally.
    static QLabel *label(QWidget *parent, const QString &styleSheet, const QRect &geometry = QRect());
};
