/*
 * Builds the stored item of a board page from a draw message. A JSON text goes through fromJson,
 * which converts it to UTF-8 and parses it, then hands the bytes and the read form to fromMessage.
 * That keeps both and derives the extent and the hit-test shape from the read form.
 */
#include "board/Msg.h"

namespace {

QRectF boundsOf(const QVector<QPointF> &points)
{
    if (points.isEmpty())
        return QRectF();
    // The limits start at the first point, not at 0, so points away from the origin do not stretch
    // the bounds to it.
    double left = points.first().x();
    double right = left;
    double top = points.first().y();
    double bottom = top;
    for (const QPointF &p : points) {
        left = qMin(left, p.x());
        right = qMax(right, p.x());
        top = qMin(top, p.y());
        bottom = qMax(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

Msg::~Msg() = default;

Msg Msg::fromJson(const QString &uid, const QString &message)
{
    const QByteArray text = message.toUtf8();
    return fromMessage(uid, text, DrawMessage::parse(text));
}

Msg Msg::fromMessage(const QString &uid, const QByteArray &message, const DrawMessage &read)
{
    Msg m;
    m.m_json = message;
    if (m.m_json.capacity() > m.m_json.size())
        m.m_json.squeeze(); // a text converted to UTF-8 can hold room for three times its length
    m.m_uid = uid;
    m.m_message = read;
    // A dropped message keeps its text, owner and read form, but stays at kind 0 with an empty
    // extent.
    if (read.dropped)
        return m;
    if (read.command == DrawMessage::Command::Trail || read.command == DrawMessage::Command::Polygon)
        m.m_extent = boundsOf(read.points);
    else if (read.command == DrawMessage::Command::Ellipse)
        m.m_extent = read.rect.normalized();
    // Coordinates are bounded by DrawMessage, so the conversions below stay in range.
    if (read.command == DrawMessage::Command::Polygon) {
        m.m_kind = Polygon;
        m.m_points.reserve(read.points.size());
        for (const QPointF &p : read.points)
            m.m_points.append(p * 100.0);
    } else if (read.command == DrawMessage::Command::Ellipse) {
        m.m_kind = Ellipse;
        // The casts cut toward zero: 0.129 becomes 12 and -0.129 becomes -12. Unlike the extent,
        // this rectangle is not normalized.
        m.m_rect = QRect(int(read.rect.x() * 100.0), int(read.rect.y() * 100.0),
                         int(read.rect.width() * 100.0), int(read.rect.height() * 100.0));
    }
    return m;
}
