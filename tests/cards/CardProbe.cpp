/*
 * Turns a widget into something a test can compare: an image over white, or its visible option
 * letters as one line of text.
 */
#include "CardProbe.h"

#include <QMap>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace CardProbe {

QImage renderOnWhite(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Without DrawWindowBackground, white stays wherever nothing is painted.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int shadeOnWhite(int alpha)
{
    return 255 - alpha;
}

QString optionRows(QWidget *card, const QString &objectName)
{
    QMap<int, QMap<int, QString>> rows; // y -> x -> letter
    const auto buttons = card->findChildren<QPushButton *>(objectName);
    for (QPushButton *button : buttons) {
        if (!button->isVisibleTo(card))
            continue;
        const QPoint at = button->mapTo(card, QPoint(0, 0));
        // The maps sort by y and x, whatever order the buttons were made in; "?" marks a button
        // without a letter.
        rows[at.y()][at.x()] = button->text().isEmpty() ? QStringLiteral("?") : button->text();
    }
    QStringList lines;
    for (const auto &row : qAsConst(rows))
        lines.append(QStringList(row.values()).join(QString()));
    return lines.join(QLatin1Char('|'));
}

} // namespace CardProbe
