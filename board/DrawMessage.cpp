#include "board/DrawMessage.h"

#include "board/BoardPalette.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <climits>
#include <cmath>

namespace {

// A JSON number that holds a whole value in range, else `fallback`.
qint64 wholeNumber(const QJsonValue &value, double lowest, double highest, qint64 fallback)
{
    if (!value.isDouble())
        return fallback;
    const double d = value.toDouble();
    if (!(d >= lowest && d <= highest) || std::trunc(d) != d)
        return fallback;
    return qint64(d);
}

// A decimal number written as text (polygon corners, ellipse bounds); other types read 0.
double textNumber(const QJsonValue &value)
{
    return value.toString().toDouble();
}

DrawMessage::Command commandOf(const QString &text)
{
    using C = DrawMessage::Command;
    if (text == QLatin1String("trail"))
        return C::Trail;
    if (text == QLatin1String("polygon"))
        return C::Polygon;
    if (text == QLatin1String("text"))
        return C::Text;
    if (text == QLatin1String("ellipse"))
        return C::Ellipse;
    if (text == QLatin1String("undo"))
        return C::Undo;
    if (text == QLatin1String("clear"))
        return C::Clear;
    return C::Other;
}

int paletteIndex(const QJsonValue &value)
{
    // Missing or not a number: 0, as every number of the message. A number that names no
    // colour of the palette is drawn in the pen's default colour.
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    if (d >= 0 && d < BoardPalette::Size && std::trunc(d) == d)
        return int(d);
    qWarning().noquote() << "whiteboard: colour" << QString::number(d, 'g', 17)
                         << "is not in the palette; drawn in the default colour";
    return BoardPalette::DefaultIndex;
}

// Reads the points of a trail (numbers) or a polygon (texts). Unusable points are dropped.
bool readPoints(const QJsonValue &value, bool asText, QVector<QPointF> *points)
{
    if (!value.isArray())
        qWarning() << "whiteboard: item without a point list drawn as none";
    const QJsonArray array = value.toArray();
    if (array.size() > DrawMessage::MaxPoints) {
        qWarning() << "whiteboard: item of" << array.size() << "points skipped (more than"
                   << DrawMessage::MaxPoints << ")";
        return false;
    }
    points->reserve(array.size());
    int bad = 0;
    for (const QJsonValue &element : array) {
        const QJsonObject point = element.toObject();
        const QJsonValue x = point.value(QLatin1String("x"));
        const QJsonValue y = point.value(QLatin1String("y"));
        const QPointF p =
            asText ? QPointF(textNumber(x), textNumber(y)) : QPointF(x.toDouble(), y.toDouble());
        if (DrawMessage::usableCoordinate(p.x()) && DrawMessage::usableCoordinate(p.y()))
            points->append(p);
        else
            ++bad;
    }
    if (bad > 0)
        qWarning() << "whiteboard:" << bad << "point(s) with unusable coordinates dropped";
    return true;
}

} // namespace

bool DrawMessage::usableCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) <= MaxCoordinate;
}

bool DrawMessage::isItem() const
{
    return draw && !dropped &&
           (command == Command::Trail || command == Command::Polygon || command == Command::Text ||
            command == Command::Ellipse);
}

DrawMessage DrawMessage::parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return DrawMessage();
    return fromObject(doc.object());
}

DrawMessage DrawMessage::fromObject(const QJsonObject &object)
{
    DrawMessage m;
    m.json = true;
    m.draw = object.value(QLatin1String("domain")).toString() == QLatin1String("draw");
    m.command = commandOf(object.value(QLatin1String("command")).toString());
    m.domainId = int(wholeNumber(object.value(QLatin1String("domain_id")), INT_MIN, INT_MAX, 0));
    // Ids beyond 2^53 are not whole numbers a double can hold.
    m.userId =
        wholeNumber(object.value(QLatin1String("user_id")), -9007199254740992.0, 9007199254740992.0, 0);
    if (!m.draw)
        return m;

    const QJsonObject content = object.value(QLatin1String("content")).toObject();
    switch (m.command) {
    case Command::Trail:
        m.colour = paletteIndex(content.value(QLatin1String("color")));
        m.penType = content.value(QLatin1String("type")).toString() == QLatin1String("pencil")
                        ? PenType::Pencil
                        : PenType::Eraser;
        m.dropped = !readPoints(content.value(QLatin1String("trail")), false, &m.points);
        break;
    case Command::Polygon:
        m.colour = paletteIndex(content.value(QLatin1String("color")));
        m.dropped = !readPoints(content.value(QLatin1String("trail")), true, &m.points);
        break;
    case Command::Text: {
        m.colour = paletteIndex(content.value(QLatin1String("color")));
        m.text = content.value(QLatin1String("text")).toString();
        m.position = QPointF(content.value(QLatin1String("x")).toDouble(),
                             content.value(QLatin1String("y")).toDouble());
        if (!usableCoordinate(m.position.x()) || !usableCoordinate(m.position.y())) {
            qWarning() << "whiteboard: text at an unusable position skipped";
            m.dropped = true;
        }
        const QJsonValue size = content.value(QLatin1String("fontsize"));
        const double pixels = size.isDouble() ? size.toDouble() : 0.0;
        m.fontSize = int(qBound(double(MinFontSize), std::trunc(pixels), double(MaxFontSize)));
        if (double(m.fontSize) != pixels)
            qWarning().noquote() << "whiteboard: font size" << QString::number(pixels, 'g', 17) << "drawn as"
                                 << m.fontSize << "px";
        break;
    }
    case Command::Ellipse: {
        m.colour = paletteIndex(content.value(QLatin1String("color")));
        const double x = textNumber(content.value(QLatin1String("rectX")));
        const double y = textNumber(content.value(QLatin1String("rectY")));
        const double w = textNumber(content.value(QLatin1String("rectWidth")));
        const double h = textNumber(content.value(QLatin1String("rectHeight")));
        const double angle = textNumber(content.value(QLatin1String("angle")));
        if (!usableCoordinate(x) || !usableCoordinate(y) || !usableCoordinate(w) || !usableCoordinate(h) ||
            !std::isfinite(angle)) {
            qWarning() << "whiteboard: ellipse with unusable bounds or angle skipped";
            m.dropped = true;
            break;
        }
        m.rect = QRectF(x, y, w, h);
        m.angle = std::fmod(angle, 360.0);
        break;
    }
    default:
        break;
    }
    return m;
}

QByteArray DrawMessage::trailChunk(const QVector<QPointF> &points, int phase, PenType penType,
                                   int colourIndex, double pencilWidth, double eraserWidth, qint64 userId)
{
    const auto rounded = [](double v) { return QString::number(v, 'f', 6).toDouble(); };
    QJsonArray trail;
    for (const QPointF &p : points)
        trail.append(
            QJsonObject{{QStringLiteral("x"), rounded(p.x())}, {QStringLiteral("y"), rounded(p.y())}});

    const bool pencil = penType == PenType::Pencil;
    QJsonObject content{
        {QStringLiteral("trail"), trail},
        {QStringLiteral("width"), QString::number(pencil ? pencilWidth : eraserWidth, 'g', 6)},
        {QStringLiteral("color"), pencil ? colourIndex : BoardPalette::EraserIndex},
        {QStringLiteral("type"), pencil ? QStringLiteral("pencil") : QStringLiteral("eraser")}};
    if (pencil)
        content.insert(QStringLiteral("widthType"), QStringLiteral("1"));

    const QJsonObject message{{QStringLiteral("domain"), QStringLiteral("draw")},
                              {QStringLiteral("domain_id"), phase},
                              {QStringLiteral("command"), QStringLiteral("trail")},
                              {QStringLiteral("content"), content},
                              {QStringLiteral("user_id"), double(userId)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}
