#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

// What the tests read off the pop-ups as the student would see them.
namespace CardProbe {

// The widget painted over a white page of its own size.
QImage renderOnWhite(QWidget *widget);
// The shade that one layer of black at the given alpha leaves of a white page.
int shadeOnWhite(int alpha);
// The visible option letters of a card, one row per height, rows separated by "|": "ABC|DE".
QString optionRows(QWidget *card, const QString &objectName);

} // namespace CardProbe
