#pragma once

#include <QJsonObject>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <optional>

// A room message as the classroom windows read it: a JSON object with a string "domain", an
// optional "command" and an optional "content" object. No widgets: the windows' dispatchers act
// on what these readers give.
//
// Readers never fail: a missing key reads as 0, 0.0 or the empty text, as the teacher side
// expects. A key that is present but of another type, or a number out of range, reads the same
// and is logged. Texts holding numbers ("left", "top", "userId", "icon", "lottery_data") are
// converted in base 10; a text that is no number gives 0.
class RoomMessage
{
public:
    // Null, with a log line, when the text is no JSON object or its "domain" is missing or not
    // a string.
    static std::optional<RoomMessage> parse(const QByteArray &utf8);
    static std::optional<RoomMessage> parse(const QString &text);

    QString domain;
    // The empty text when "command" is missing or not a string.
    QString command;
    // Whether the message carries "command" at all (some branches act only then).
    bool hasCommand = false;
    // {} when "content" is missing or not an object.
    QJsonObject content;
    // Whether "content" is an object: the branches that need arguments act only then.
    bool hasContent = false;

    // The right that the command gives: "open" turns it on, every other command (or none) off.
    bool isOpen() const { return command == QLatin1String("open"); }

    // Readers of "content".
    int intValue(const QString &key) const { return intOf(content, key); }
    qint64 idValue(const QString &key) const { return idOf(content, key); }
    double numberValue(const QString &key) const { return numberOf(content, key); }
    QString textValue(const QString &key) const { return textOf(content, key); }
    int textIntValue(const QString &key) const { return textIntOf(content, key); }
    double textDoubleValue(const QString &key) const { return textDoubleOf(content, key); }
    QJsonObject objectValue(const QString &key) const { return objectOf(content, key); }

    // The same readers on any object.
    // A JSON number that is a whole number within int.
    static int intOf(const QJsonObject &object, const QString &key);
    // A user or RTC id: a whole JSON number from -2^31 to 2^32 - 1 (the engine's ids are
    // unsigned 32 bits, the class data's signed).
    static qint64 idOf(const QJsonObject &object, const QString &key);
    // Any JSON number (always finite).
    static double numberOf(const QJsonObject &object, const QString &key);
    static QString textOf(const QJsonObject &object, const QString &key);
    // A JSON string holding a decimal int.
    static int textIntOf(const QJsonObject &object, const QString &key);
    // A JSON string holding a decimal number; "nan" and "inf" come back as they are.
    static double textDoubleOf(const QJsonObject &object, const QString &key);
    static QJsonObject objectOf(const QJsonObject &object, const QString &key);

    // Values of particular domains, checked so that no branch works with a value out of range.

    // Where a tile dragged to the fractions "left" and "top" (texts) of a board of that size
    // lands: each fraction times the size, truncated. Fractions outside 0 to 1 are clamped;
    // a fraction that is not finite gives nothing (logged).
    std::optional<QPoint> boardPoint(int boardWidth, int boardHeight) const;
    // The award animation of "award_index": 0 thumbs-up, 1 ice cream, 2 candy, 3 cake, 4 gift,
    // 5 star, 6 boom. Any other number gives nothing (logged); a missing or mistyped key reads
    // as 0, as integer keys do.
    std::optional<int> awardKind() const;
    // The dice face index of "iCurrentCount", 0 to 5 (faces 1 to 6), read as awardKind reads.
    std::optional<int> diceFace() const;
    // The point of "drawremove" in hundredths of the board: "x" and "y" (fractions) times 100.
    // A point that is not finite gives nothing (logged).
    std::optional<QPointF> drawRemovePoint() const;
    // The lottery kind: "lottery_data" as a text holding an int.
    int lotteryType() const { return textIntValue(QStringLiteral("lottery_data")); }
    // The draw of "lottery"/"start": "lottery_data" is a JSON text whose "content" object is the
    // draw; {} when any step finds nothing.
    QJsonObject lotteryDraw() const;

    // A text of two parts around one ":" ("red:blue" of "ratio" and "score"); nothing otherwise.
    static std::optional<QPair<QString, QString>> splitPair(const QString &text);
    // The red and blue shares of a "ratio" text, each out of 20: a part that is no number gives
    // 0, shares outside 0 to 20 are clamped (logged). Nothing unless the text has two parts.
    static std::optional<QPair<int, int>> pkShares(const QString &ratio);
    // The width of a share (0 to 20) on a bar of that width: share * barWidth / 20, truncated.
    static int pkPartWidth(int share, int barWidth);

    // Whether a number is whole and from low to high (never for NaN or infinity).
    static bool isWholeIn(double value, double low, double high);
};
