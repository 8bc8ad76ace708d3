/*
 * Draws items on a canvas image through one QPainter, with drawItem choosing the routine by the
 * message's command. Each routine sets the transform, mode and pen it needs, so items can follow
 * one another in any order; only the clip of repaintOnly lasts. Pen widths are board fractions
 * like the points, because the painter's scale applies to them as well: 0.004 on a canvas 1000
 * pixels wide is 4 pixels across.
 */
#include "board/BoardPainter.h"

#include "board/BoardPalette.h"

#include <QFont>
#include <QImage>

#include <algorithm>

// The painter is active on the canvas from here until this object is destroyed, so the image must
// outlive it and must not be replaced meanwhile.
BoardPainter::BoardPainter(QImage *canvas, double pencilWidth, double eraserWidth)
    : m_painter(canvas), m_width(canvas->width()), m_height(canvas->height()), m_pencilWidth(pencilWidth),
      m_eraserWidth(eraserWidth)
{
}

QString BoardPainter::fontFamily()
{
    return QString::fromUtf8("微软雅黑");
}

void BoardPainter::setStrokePen(const QColor &colour, double width, bool clear)
{
    // Without the reset, the scale of one item would multiply that of the next.
    m_painter.resetTransform();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    // Clear mode makes the covered pixels transparent whatever the pen's colour is.
    m_painter.setCompositionMode(clear ? QPainter::CompositionMode_Clear
                                       : QPainter::CompositionMode_SourceOver);
    m_painter.setPen(QPen(QBrush(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_painter.setBrush(Qt::NoBrush);
}

void BoardPainter::repaintOnly(const QRect &area, const QColor &clearColour)
{
    // The area is in pixels, so a scale left by an earlier item must not apply to it.
    m_painter.resetTransform();
    m_painter.setClipRect(area);
    // Source replaces the pixels. Blending a transparent clear colour over them would leave the
    // old drawing in place.
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.fillRect(area, clearColour);
}

void BoardPainter::drawItem(const DrawMessage &item)
{
    if (!item.isItem())
        return;
    const QColor colour = BoardPalette::colour(item.colour);
    switch (item.command) {
    case DrawMessage::Command::Trail:
        drawTrailItem(item.points, colour, item.penType);
        break;
    case DrawMessage::Command::Polygon:
        drawPolygonItem(item.points, m_pencilWidth, colour);
        break;
    case DrawMessage::Command::Text:
        drawTextItem(item.text, item.position, item.fontSize, colour);
        break;
    case DrawMessage::Command::Ellipse:
        drawEllipseItem(item.rect, m_pencilWidth, colour, item.angle);
        break;
    default:
        break;
    }
}

void BoardPainter::drawTrailItem(const QVector<QPointF> &points, const QColor &colour,
                                 DrawMessage::PenType penType)
{
    if (points.isEmpty())
        return;
    const bool eraser = penType == DrawMessage::PenType::Eraser;
    setStrokePen(colour, eraser ? m_eraserWidth : m_pencilWidth, eraser);
    m_painter.scale(m_width, m_height);
    // One point, or points that all coincide: lines of no length, which are a dot.
    const QPointF &first = points.first();
    if (std::all_of(points.cbegin(), points.cend(), [&first](const QPointF &p) { return p == first; }))
        drawDot(first);
    else
        m_painter.drawPolyline(points.constData(), points.size());
}

void BoardPainter::drawPolygonItem(const QVector<QPointF> &points, double width, const QColor &colour)
{
    if (points.isEmpty())
        return;
    setStrokePen(colour, width, false);
    m_painter.scale(m_width, m_height);
    m_painter.drawPolyline(points.constData(), points.size());
}

void BoardPainter::drawEllipseItem(const QRectF &rect, double width, const QColor &colour, double angle)
{
    setStrokePen(colour, width, false);
    // The calls act on the shape in reverse: it is scaled to pixels, then turned, then moved to
    // its centre. Turning before scaling would skew it on a canvas that is not square. On 800 by
    // 400, a rect from 0.25 to 0.75 both ways gives an outline of 400 by 200 about (400, 200).
    m_painter.translate(rect.center().x() * m_width, rect.center().y() * m_height);
    m_painter.rotate(angle);
    m_painter.scale(m_width, m_height);
    m_painter.drawEllipse(QRectF(-rect.width() / 2, -rect.height() / 2, rect.width(), rect.height()));
}

void BoardPainter::drawTextItem(const QString &text, const QPointF &position, int fontSize,
                                const QColor &colour)
{
    m_painter.resetTransform();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont font(fontFamily());
    font.setPixelSize(fontSize);
    font.setWeight(QFont::Bold);
    m_painter.setFont(font);
    m_painter.setPen(colour);
    // Position (0.5, 0.5) on 800 by 600 puts the baseline at (400, 325).
    m_painter.drawText(QPoint(int(position.x() * m_width), int(position.y() * m_height + 25)), text);
}

void BoardPainter::drawSegment(const QPointF &from, const QPointF &to, const QColor &colour,
                               DrawMessage::PenType penType)
{
    const bool eraser = penType == DrawMessage::PenType::Eraser;
    setStrokePen(colour, eraser ? m_eraserWidth : m_pencilWidth, eraser);
    m_painter.scale(m_width, m_height);
    if (from == to)
        drawDot(from);
    else
        m_painter.drawLine(from, to);
}

void BoardPainter::drawDot(const QPointF &point)
{
    // A line of no length is its round caps alone: a disc of the pen's width about the point,
    // scaled with the board like the pen. The painter strokes nothing for such a line (and
    // drawPoint strokes a short line to the right), so the disc is filled with the pen's brush.
    const QPen pen = m_painter.pen();
    // In board units, as the painter is scaled: a pen of 0.01 gives 0.005, which on 1000 by 500 is
    // 5 by 2.5 pixels.
    const double radius = pen.widthF() / 2.0;
    // The pen and brush stay changed; the next stroke routine sets both again. The mode is kept,
    // so an eraser's dot clears.
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(pen.brush());
    m_painter.drawEllipse(point, radius, radius);
}
