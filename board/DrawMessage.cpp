/*
 * Turns the text of a whiteboard message into a checked DrawMessage, and writes the text for one
 * chunk of a local stroke. parse() walks the top-level object once, keeping the simple fields and
 * only the byte span of "content", because the members may come in any order and the content can
 * be read only when the command is known. readContent() then walks that span a second time and
 * fills the fields of that command. Broken JSON gives a default message, while a bad value inside
 * good JSON becomes 0, an empty text, a lost point or a dropped item. No state is kept between
 * calls.
 */
#include "board/DrawMessage.h"

#include "board/BoardPalette.h"
#include "board/JsonCursor.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cmath>

namespace {

using Type = JsonCursor::Type;

// A whole number in range, else `fallback` (also for a value that was no number).
qint64 wholeNumber(bool isNumber, double d, double lowest, double highest, qint64 fallback)
{
    // The range test comes before the cast because converting a double outside the target range is
    // undefined. Written as a negation, it also turns away NaN. 3.0 passes as 3, 2.5 gives the
    // fallback.
    if (!isNumber || !(d >= lowest && d <= highest) || std::trunc(d) != d)
        return fallback;
    return qint64(d);
}

// Matches exactly, case included. An unknown or missing command becomes Other, which isItem()
// refuses and for which parse() does not read the content.
DrawMessage::Command commandOf(const QByteArray &text)
{
    using C = DrawMessage::Command;
    if (text == "trail")
        return C::Trail;
    if (text == "polygon")
        return C::Polygon;
    if (text == "text")
        return C::Text;
    if (text == "ellipse")
        return C::Ellipse;
    if (text == "undo")
        return C::Undo;
    if (text == "clear")
        return C::Clear;
    return C::Other;
}

// Reads a number, or steps over a value of another type and gives 0 ("a value of another
// type reads as 0"). `isNumber` tells which it was.
double numberOrZero(JsonCursor &c, bool *isNumber = nullptr)
{
    double value = 0.0;
    const bool number = c.readNumber(&value);
    // readNumber() leaves a value of another type in place, so it must be stepped over here or the
    // next member would be read from the middle of it. A malformed number has already failed the
    // cursor; skipValue() then fails too, and finish() makes parse() reject the whole text.
    if (!number) {
        value = 0.0;
        c.skipValue();
    }
    if (isNumber)
        *isNumber = number;
    return value;
}

// Reads a string, or steps over a value of another type and gives an empty text.
QByteArray textOrEmpty(JsonCursor &c)
{
    QByteArray text;
    if (!c.readString(&text)) {
        text.clear();
        c.skipValue();
    }
    return text;
}

// A decimal number written as text (polygon corners, ellipse bounds); other types read 0.
double textNumber(JsonCursor &c)
{
    return QString::fromUtf8(textOrEmpty(c)).toDouble();
}

int paletteIndex(bool isNumber, double d)
{
    // Missing or not a number: 0, as every number of the message. A number that names no
    // colour of the palette is drawn in the pen's default colour.
    if (!isNumber)
        return 0;
    // Both bounds and the whole-number test are needed before the cast, since the result is
    // promised to lie inside the palette: 2.5 and -1 both fall through to the default.
    if (d >= 0 && d < BoardPalette::Size && std::trunc(d) == d)
        return int(d);
    qWarning().noquote() << "whiteboard: colour" << QString::number(d, 'g', 17)
                         << "is not in the palette; drawn in the default colour";
    return BoardPalette::DefaultIndex;
}

// What the point list of a trail or polygon held.
struct PointList
{
    bool present = false; // "trail" was an array
    int elements = 0;
    int unusable = 0;
};

// Reads the points of a trail (numbers) or a polygon (texts). Unusable points are dropped
// and counted; beyond MaxPoints elements are only stepped over.
void readPoints(JsonCursor &c, bool asText, QVector<QPointF> *points, PointList *list)
{
    // Starting afresh makes a second "trail" member replace the first, points and counts alike.
    points->clear();
    *list = PointList();
    // peek() does not consume the value, so both branches below still find it whole.
    list->present = c.peek() == Type::Array;
    if (!list->present) {
        c.skipValue();
        return;
    }
    c.forEachElement([&](JsonCursor &e) {
        // Counting goes on past the limit so that keepPoints() can tell a list of exactly
        // MaxPoints, which is kept, from a longer one. The values themselves are no longer stored,
        // which bounds the memory used.
        if (++list->elements > DrawMessage::MaxPoints)
            return e.skipValue();
        QPointF p;
        if (e.peek() == Type::Object) {
            e.forEachMember([&](const JsonCursor::Key &key, JsonCursor &v) {
                // A point starts as (0,0), so a missing "x" or "y" stays 0 and the point is still
                // kept.
                if (key.is("x"))
                    p.setX(asText ? textNumber(v) : numberOrZero(v));
                else if (key.is("y"))
                    p.setY(asText ? textNumber(v) : numberOrZero(v));
                else
                    v.skipValue();
                return true;
            });
        } else {
            e.skipValue(); // a point that is no object reads as (0,0)
        }
        if (DrawMessage::usableCoordinate(p.x()) && DrawMessage::usableCoordinate(p.y()))
            points->append(p);
        else
            ++list->unusable;
        return true;
    });
}

// Warns about what a point list lost; false when the whole item goes.
bool keepPoints(const PointList &list, QVector<QPointF> *points)
{
    // Without an array the item is still kept, with no points; only a list that is too long drops
    // the item.
    if (!list.present) {
        qWarning() << "whiteboard: item without a point list drawn as none";
        return true;
    }
    if (list.elements > DrawMessage::MaxPoints) {
        qWarning() << "whiteboard: item of more than" << DrawMessage::MaxPoints << "points skipped";
        // The points gathered up to the limit go too, so a dropped item carries no part of its
        // shape.
        points->clear();
        return false;
    }
    if (list.unusable > 0)
        qWarning() << "whiteboard:" << list.unusable << "point(s) with unusable coordinates dropped";
    return true;
}

// The fields of "content", read once the command is known.
void readContent(const char *begin, const char *end, DrawMessage *m)
{
    using C = DrawMessage::Command;
    bool hasColour = false;
    double colour = 0.0;
    QByteArray type;
    PointList list;
    bool sizeIsNumber = false;
    double fontSize = 0.0;
    double x = 0.0, y = 0.0, rectX = 0.0, rectY = 0.0, rectWidth = 0.0, rectHeight = 0.0, angle = 0.0;
    // Null when "content" was missing or was no object. The defaults above then go through the
    // same checks as received values: a text, for instance, ends at (0,0) with the smallest font
    // size.
    if (begin) {
        // parse() has already stepped over this span without error, so the result of this second
        // walk is not checked.
        JsonCursor c(begin, end);
        c.forEachMember([&](const JsonCursor::Key &key, JsonCursor &v) {
            // Only these commands take "trail", and the command also decides how coordinates are
            // read: numbers for a trail, texts for a polygon. With any other command the member is
            // skipped.
            const bool points = m->command == C::Trail || m->command == C::Polygon;
            if (points && key.is("trail"))
                readPoints(v, m->command == C::Polygon, &m->points, &list);
            else if (key.is("color"))
                colour = numberOrZero(v, &hasColour);
            else if (key.is("type"))
                type = textOrEmpty(v);
            else if (m->command == C::Text && key.is("text"))
                m->text = QString::fromUtf8(textOrEmpty(v));
            else if (key.is("x"))
                x = numberOrZero(v);
            else if (key.is("y"))
                y = numberOrZero(v);
            else if (key.is("fontsize"))
                fontSize = numberOrZero(v, &sizeIsNumber);
            else if (m->command == C::Ellipse && key.is("rectX"))
                rectX = textNumber(v);
            else if (m->command == C::Ellipse && key.is("rectY"))
                rectY = textNumber(v);
            else if (m->command == C::Ellipse && key.is("rectWidth"))
                rectWidth = textNumber(v);
            else if (m->command == C::Ellipse && key.is("rectHeight"))
                rectHeight = textNumber(v);
            else if (m->command == C::Ellipse && key.is("angle"))
                angle = textNumber(v);
            else
                v.skipValue();
            return true;
        });
    }

    // Done for each item command, not just those with a "color", so a missing colour becomes 0
    // here.
    m->colour = paletteIndex(hasColour, colour);
    switch (m->command) {
    case C::Trail:
        // Only the exact text "pencil" draws; a missing or unknown type is taken as the eraser.
        m->penType = type == "pencil" ? DrawMessage::PenType::Pencil : DrawMessage::PenType::Eraser;
        m->dropped = !keepPoints(list, &m->points);
        break;
    case C::Polygon:
        m->dropped = !keepPoints(list, &m->points);
        break;
    case C::Text:
        m->position = QPointF(x, y);
        if (!DrawMessage::usableCoordinate(x) || !DrawMessage::usableCoordinate(y)) {
            qWarning() << "whiteboard: text at an unusable position skipped";
            m->dropped = true;
        }
        // The limits are applied while the value is still a double, so a huge number cannot
        // overflow the int. 12.7 becomes 12, 0 or a missing size becomes 1, and 500 becomes 200.
        m->fontSize = int(qBound(double(DrawMessage::MinFontSize), std::trunc(sizeIsNumber ? fontSize : 0.0),
                                 double(DrawMessage::MaxFontSize)));
        // Compares with the size as received, so any change made by truncating or limiting is
        // reported, as is a size that was no number.
        if (!sizeIsNumber || double(m->fontSize) != fontSize)
            qWarning().noquote() << "whiteboard: font size" << QString::number(fontSize, 'g', 17)
                                 << "drawn as" << m->fontSize << "px";
        break;
    case C::Ellipse:
        if (!DrawMessage::usableCoordinate(rectX) || !DrawMessage::usableCoordinate(rectY) ||
            !DrawMessage::usableCoordinate(rectWidth) || !DrawMessage::usableCoordinate(rectHeight) ||
            !std::isfinite(angle)) {
            qWarning() << "whiteboard: ellipse with unusable bounds or angle skipped";
            m->dropped = true;
            // Leaves rect and angle at their defaults, so no unusable number reaches the message.
            break;
        }
        m->rect = QRectF(rectX, rectY, rectWidth, rectHeight);
        // Keeps the sign while bringing the angle within one turn: 725 becomes 5 and -90 stays
        // -90.
        m->angle = std::fmod(angle, 360.0);
        break;
    default:
        break;
    }
}

} // namespace

// The limit is inclusive and works on both sides of the board: 100 and -100 pass, 100.5 does not.
bool DrawMessage::usableCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) <= MaxCoordinate;
}

// Undo and clear are commands, not items, so they give false even when they are well formed.
bool DrawMessage::isItem() const
{
    return draw && !dropped &&
           (command == Command::Trail || command == Command::Polygon || command == Command::Text ||
            command == Command::Ellipse);
}

// The whole text must be sound, skipped members included, before any field is believed. Callers
// tell the outcomes apart by `json`, `draw` and isItem(), not by an error code.
DrawMessage DrawMessage::parse(const QByteArray &text)
{
    JsonCursor c(text);
    if (c.peek() != Type::Object)
        return DrawMessage();
    QByteArray domain;
    QByteArray command;
    bool idIsNumber = false, userIsNumber = false;
    double id = 0.0, user = 0.0;
    const char *contentBegin = nullptr;
    const char *contentEnd = nullptr;
    // A name given twice counts with its last value.
    const bool read = c.forEachMember([&](const JsonCursor::Key &key, JsonCursor &v) {
        if (key.is("domain")) {
            domain = textOrEmpty(v);
        } else if (key.is("command")) {
            command = textOrEmpty(v);
        } else if (key.is("domain_id")) {
            id = numberOrZero(v, &idIsNumber);
        } else if (key.is("user_id")) {
            user = numberOrZero(v, &userIsNumber);
        } else if (key.is("content")) {
            // Forgets an earlier "content" first, so that a later one that is no object leaves
            // none, in keeping with the last value winning.
            contentBegin = nullptr;
            if (v.peek() == Type::Object)
                return v.valueSpan(&contentBegin, &contentEnd);
            return v.skipValue();
        } else {
            return v.skipValue();
        }
        return true;
    });
    // finish() also catches a failure inside a member whose handler returned true, and text left
    // over after the closing brace.
    if (!read || !c.finish())
        return DrawMessage();

    DrawMessage m;
    m.json = true;
    m.draw = domain == "draw";
    m.command = commandOf(command);
    // An id that is missing, fractional or out of range becomes 0. For a trail that is not 1, so
    // startsStroke() treats it as a continuation.
    m.domainId = int(wholeNumber(idIsNumber, id, INT_MIN, INT_MAX, 0));
    // Ids beyond 2^53 are not whole numbers a double can hold.
    m.userId = wholeNumber(userIsNumber, user, -9007199254740992.0, 9007199254740992.0, 0);
    // Other domains and the commands without a shape keep their default fields, and raise no
    // warnings about content they do not use.
    if (m.draw && m.command != Command::Other && m.command != Command::Undo && m.command != Command::Clear)
        readContent(contentBegin, contentEnd, &m);
    return m;
}

// The counterpart of parse(): the phase travels as "domain_id" and comes back as domainId, and the
// points are written as numbers, as a trail is read.
QByteArray DrawMessage::trailChunk(const QVector<QPointF> &points, int phase, PenType penType,
                                   int colourIndex, double pencilWidth, double eraserWidth, qint64 userId)
{
    // Going through text gives the double nearest to the six-digit decimal: 0.12345678 becomes
    // 0.123457.
    const auto rounded = [](double v) { return QString::number(v, 'f', 6).toDouble(); };
    QJsonArray trail;
    for (const QPointF &p : points)
        trail.append(
            QJsonObject{{QStringLiteral("x"), rounded(p.x())}, {QStringLiteral("y"), rounded(p.y())}});

    // Any pen type but Pencil is written as an eraser, with the palette's eraser index in place of
    // the caller's colour.
    const bool pencil = penType == PenType::Pencil;
    // The width is written as text but the colour as a number. parse() skips both width members,
    // so a width does not survive the round trip.
    QJsonObject content{
        {QStringLiteral("trail"), trail},
        {QStringLiteral("width"), QString::number(pencil ? pencilWidth : eraserWidth, 'g', 6)},
        {QStringLiteral("color"), pencil ? colourIndex : BoardPalette::EraserIndex},
        {QStringLiteral("type"), pencil ? QStringLiteral("pencil") : QStringLiteral("eraser")}};
    if (pencil)
        content.insert(QStringLiteral("widthType"), QStringLiteral("1"));

    // The user id goes out as a double, which is exact for whole numbers up to 2^53, the same
    // bound that parse() accepts.
    const QJsonObject message{{QStringLiteral("domain"), QStringLiteral("draw")},
                              {QStringLiteral("domain_id"), phase},
                              {QStringLiteral("command"), QStringLiteral("trail")},
                              {QStringLiteral("content"), content},
                              {QStringLiteral("user_id"), double(userId)}};
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}
