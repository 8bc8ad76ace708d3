#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// Where a browser is shown: a child of parent in rect, or, without a parent, a top-level window
// named windowName (an empty rect gives the layer's default size).
struct WebWindowInfo
{
    QPointer<QWidget> parent;
    QRect rect;
    QString windowName;

    static WebWindowInfo child(QWidget *parent, const QRect &rect)
    {
        WebWindowInfo info;
        info.parent = parent;
        info.rect = rect;
        return info;
    }
    static WebWindowInfo popup(const QString &windowName, const QRect &rect = QRect())
    {
        WebWindowInfo info;
        info.windowName = windowName;
        info.rect = rect;
        return info;
    }
};
