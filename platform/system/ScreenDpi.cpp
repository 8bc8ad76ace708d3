/*
 * Rounds the primary screen's logical horizontal DPI to a whole number: 119.6 becomes 120.
 */
#include "platform/system/ScreenDpi.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

int ScreenDpi::logScreenDpi()
{
    int dpiX = 96;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dpiX = qRound(screen->logicalDotsPerInchX());
    qDebug() << "dpiX" << dpiX;
    return dpiX;
}
