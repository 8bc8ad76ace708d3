#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QVector>

// One whiteboard message of domain "draw", read into what drawing, storing and undo need.
// Received values are read with the types the protocol gives them; a value of another type
// reads as 0 or as an empty text. Numbers that no painter can take (not finite, or further
// than MaxCoordinate boards off the board) are dropped with a warning: a bad point leaves
// its trail or polygon, a bad text position or ellipse drops the whole item. Plain data,
// no widgets, so tests and the fuzzer can feed it anything.
struct DrawMessage
{
    enum class Command : quint8
    {
        Other,
        Trail,
        Polygon,
        Text,
        Ellipse,
        Undo,
        Clear
    };

    enum class PenType : quint8
    {
        Pencil = 1,
        Eraser = 2
    };

    // A trail or polygon of more points than this is skipped.
    static constexpr int MaxPoints = 10000;
    // Board coordinates beyond this many board widths or heights are dropped.
    static constexpr double MaxCoordinate = 100.0;
    static constexpr int MinFontSize = 1;
    static constexpr int MaxFontSize = 200;

    bool json = false; // the text is a JSON object
    bool draw = false; // its "domain" is "draw"
    Command command = Command::Other;
    // An item that cannot be drawn at all (bad numbers, too many points).
    bool dropped = false;
    int domainId = 0;
    qint64 userId = 0;
    // Palette index, always inside the palette.
    int colour = 0;
    PenType penType = PenType::Pencil;
    // Trail and polygon points, fractions of the board.
    QVector<QPointF> points;
    // Text item: the text, its position (fractions) and font size in pixels.
    QString text;
    QPointF position;
    int fontSize = MinFontSize;
    // Ellipse item: bounds in fractions of the board, angle in degrees.
    QRectF rect;
    double angle = 0.0;

    // A trail, polygon, text or ellipse of domain "draw" that survived the checks.
    bool isItem() const;
    // Every owner's trail chunk after the first goes on the stroke before it.
    bool startsStroke() const { return command != Command::Trail || domainId == 1; }

    // Parses a message text; warnings name what was dropped. A text that is not a JSON
    // object gives a message with `json` false.
    static DrawMessage parse(const QByteArray &text);

    // The compact text of one chunk of a local stroke, points rounded to 6 decimal places.
    static QByteArray trailChunk(const QVector<QPointF> &points, int phase, PenType penType, int colourIndex,
                                 double pencilWidth, double eraserWidth, qint64 userId);

    // True for a finite number that a painter can take as a board coordinate.
    static bool usableCoordinate(double value);
};
