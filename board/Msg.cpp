#include "board/Msg.h"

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
    if (read.dropped)
        return m;
    // Coordinates are bounded by DrawMessage, so the conversions below stay in range.
    if (read.command == DrawMessage::Command::Polygon) {
        m.m_kind = Polygon;
        m.m_points.reserve(read.points.size());
        for (const QPointF &p : read.points)
            m.m_points.append(p * 100.0);
    } else if (read.command == DrawMessage::Command::Ellipse) {
        m.m_kind = Ellipse;
        m.m_rect = QRect(int(read.rect.x() * 100.0), int(read.rect.y() * 100.0),
                         int(read.rect.width() * 100.0), int(read.rect.height() * 100.0));
    }
    return m;
}
