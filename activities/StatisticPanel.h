#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QPushButton;
class QWidget;

// What the two 760 x 568 statistic pop-ups (star ranking, test statistic) share: their size, the
// close button in the top-right corner and a background picture scaled once to the pop-up.
namespace StatisticPanel {

constexpr int Width = 760;
constexpr int Height = 568;

QPushButton *closeButton(QWidget *panel);
// The picture scaled to the pop-up's size; a null pixmap when it cannot be loaded.
QPixmap background(const QString &path, Qt::TransformationMode mode = Qt::SmoothTransformation);
// Draws it over the whole pop-up (nothing for a null pixmap).
void paintBackground(QWidget *panel, const QPixmap &background);

} // namespace StatisticPanel
