#pragma once

#include "board/DrawMessage.h"

#include <QColor>
#include <QPainter>

class QImage;

// Draws board items on a canvas. Board coordinates are fractions of the canvas, so every
// item but text is drawn with the painter scaled by the canvas size; pens are the board's
// pencil or eraser width, and the eraser clears the canvas back to transparent. One painter
// serves a whole page, so redrawing many items costs one set-up. No widgets.
class BoardPainter
{
public:
    BoardPainter(QImage *canvas, double pencilWidth, double eraserWidth);

    // Fills the area (pixels) with the clear colour and keeps every later drawing inside it, so
    // that part of a page can be drawn again. Inside the area the pixels come out as they would
    // on a whole canvas.
    void repaintOnly(const QRect &area, const QColor &clearColour);

    // Draws a read message when it is an item; anything else draws nothing.
    void drawItem(const DrawMessage &item);

    // A line through the points; one point, or points that all coincide, draw a dot of the
    // pen's width.
    void drawTrailItem(const QVector<QPointF> &points, const QColor &colour, DrawMessage::PenType penType);
    // An open outline through the corners (the last is not joined to the first).
    void drawPolygonItem(const QVector<QPointF> &points, double width, const QColor &colour);
    // The outline of the ellipse in `rect`, turned by `angle` degrees about its centre.
    void drawEllipseItem(const QRectF &rect, double width, const QColor &colour, double angle);
    // Text in whole pixels: the baseline starts at the position, 25 pixels lower.
    void drawTextItem(const QString &text, const QPointF &position, int fontSize, const QColor &colour);
    // One segment of a stroke drawn with the mouse; a segment of no length is a dot.
    void drawSegment(const QPointF &from, const QPointF &to, const QColor &colour,
                     DrawMessage::PenType penType);

    static QString fontFamily();

private:
    void setStrokePen(const QColor &colour, double width, bool clear);
    // With the stroke pen set and the painter scaled: the round cap of a line of no length.
    void drawDot(const QPointF &point);

    QPainter m_painter;
    double m_width;
    double m_height;
    double m_pencilWidth;
    double m_eraserWidth;
};
