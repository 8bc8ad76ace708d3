#pragma once

#include "board/DrawMessage.h"

#include <QByteArray>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

// One stored item of a board page: the whole draw message as received or sent, its owner
// and, for the hit test, the corners of a polygon or the bounds of an ellipse in hundredths
// of the board. The message is read once, when the item is made; redrawing a page takes the
// read form and never parses again.
class Msg
{
public:
    enum Kind
    {
        NoShape = 0,
        Polygon = 1,
        Ellipse = 2
    };

    Msg() = default;
    virtual ~Msg();
    Msg(const Msg &) = default;
    Msg(Msg &&) noexcept = default;
    Msg &operator=(const Msg &) = default;
    Msg &operator=(Msg &&) noexcept = default;

    // The stored item of a message; kind 0 when the text is no JSON or names no shape.
    static Msg fromJson(const QString &uid, const QString &message);
    // The same from a message that was already read.
    static Msg fromMessage(const QString &uid, const QByteArray &message, const DrawMessage &read);

    QString json() const { return QString::fromUtf8(m_json); }
    const QByteArray &jsonUtf8() const { return m_json; }
    const QString &uid() const { return m_uid; }
    int kind() const { return m_kind; }
    // Polygon corners, each coordinate times 100 (kind 1).
    const QVector<QPointF> &points() const { return m_points; }
    // Ellipse bounds times 100, truncated (kind 2).
    const QRect &rect() const { return m_rect; }
    const DrawMessage &message() const { return m_message; }
    // What a trail or polygon's points or an ellipse's bounds span, in fractions of the board
    // (without the pen); an empty rectangle at the origin for anything else.
    const QRectF &extent() const { return m_extent; }

private:
    QByteArray m_json;
    QString m_uid;
    int m_kind = NoShape;
    QVector<QPointF> m_points;
    QRect m_rect;
    QRectF m_extent;
    DrawMessage m_message;
};
