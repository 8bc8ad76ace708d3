/*
 * Supplies the shared parts of the statistic pop-ups as free functions that keep no state: the
 * caller holds the scaled background and passes it back for each paint.
 */
#include "activities/StatisticPanel.h"

#include <QPainter>
#include <QPushButton>

namespace StatisticPanel {

QPushButton *closeButton(QWidget *panel)
{
    auto *button = new QPushButton(panel);
    // 710 + 40 leaves a 10 pixel margin to the right edge of the 760 wide pop-up.
    button->setGeometry(710, 5, 40, 40);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton {background: #00000000;border-image: "
                                         "url(:/Image/answersheet/btn_dtq_close.png);}QPushButton:flat "
                                         "{border: none;}"));
    return button;
}

QPixmap background(const QString &path, Qt::TransformationMode mode)
{
    const QPixmap picture(path);
    return picture.isNull() ? QPixmap() : picture.scaled(Width, Height, Qt::IgnoreAspectRatio, mode);
}

void paintBackground(QWidget *panel, const QPixmap &background)
{
    if (background.isNull())
        return;
    // A painter on a widget works only during its paint event, so call this from there.
    QPainter painter(panel);
    painter.drawPixmap(panel->rect(), background);
}

} // namespace StatisticPanel
