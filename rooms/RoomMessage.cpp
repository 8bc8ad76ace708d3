/*
 * Turns the JSON text of a room message into domain, command and content, and reads typed values
 * out of JSON objects. parse refuses a message it cannot route; after that an unusable value costs
 * only itself. The plain readers answer it with a zero or an empty value, mostly with a log line,
 * so handlers need no type checks of their own. The readers further down build on them and add
 * ranges: they clamp a value, or give nothing where no sensible substitute exists.
 */
#include "rooms/RoomMessage.h"

#include "platform/system/LogText.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>
#include <QtDebug>

#include <cmath>
#include <limits>

namespace {

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("missing");
}

void warnType(const QString &key, const QJsonValue &value, const char *expected, const char *reads)
{
    // All four texts go into one arg call, so a "%2" inside the key stays as it is instead of
    // being filled in by a later call.
    qWarning().noquote() << QStringLiteral("room message: \"%1\" is %2, not %3; read as %4")
                                .arg(LogText::of(key), typeName(value), QLatin1String(expected),
                                     QLatin1String(reads));
}

// The value of a key, or Undefined after a log line when it is present but of another type.
QJsonValue valueOfType(const QJsonObject &object, const QString &key, QJsonValue::Type type,
                       const char *expected, const char *reads)
{
    const QJsonValue value = object.value(key);
    // A missing key passes without a log line. A JSON null is present and has a type of its own,
    // so it is logged and then treated as missing.
    if (value.isUndefined() || value.type() == type)
        return value;
    warnType(key, value, expected, reads);
    return QJsonValue(QJsonValue::Undefined);
}

// A whole JSON number of the key from low to high; 0 when the key is missing, and 0 after a log
// line for any other value.
qint64 wholeNumberOf(const QJsonObject &object, const QString &key, qint64 low, qint64 high)
{
    const QJsonValue value = valueOfType(object, key, QJsonValue::Double, "a number", "0");
    if (value.isUndefined())
        return 0;
    const double number = value.toDouble();
    // The range is checked before the cast below, because converting a double that does not fit
    // the integer type is undefined behaviour.
    if (!RoomMessage::isWholeIn(number, double(low), double(high))) {
        qWarning().noquote() << QStringLiteral(
                                    "room message: \"%1\" = %2 is no whole number from %3 to %4; read as 0")
                                    .arg(LogText::of(key))
                                    .arg(number)
                                    .arg(low)
                                    .arg(high);
        return 0;
    }
    return qint64(number);
}

// An index (a kind, a face) of the key from low to high. A key that is missing or of another type reads as
// 0, as every integer key does; a number outside the range gives nothing (logged).
std::optional<int> indexIn(const QJsonObject &object, const QString &key, int low, int high)
{
    const QJsonValue value = object.value(key);
    // intOf answers 0 here and logs a wrong type. That 0 is not checked against low and high, so
    // the range of a caller has to include 0.
    if (!value.isDouble())
        return RoomMessage::intOf(object, key);
    if (RoomMessage::isWholeIn(value.toDouble(), low, high))
        return int(value.toDouble());
    qWarning().noquote() << QStringLiteral(
                                "room message: \"%1\" = %2 is no whole number from %3 to %4; ignored")
                                .arg(key)
                                .arg(value.toDouble())
                                .arg(low)
                                .arg(high);
    return std::nullopt;
}

} // namespace

// Both bounds count: from 0 to 6, the value 6.0 passes while 6.5 and 7 fail. NaN and the
// infinities fail too.
bool RoomMessage::isWholeIn(double value, double low, double high)
{
    return std::isfinite(value) && value == std::trunc(value) && value >= low && value <= high;
}

std::optional<RoomMessage> RoomMessage::parse(const QString &text)
{
    return parse(text.toUtf8());
}

// Gives nothing for a text that is no JSON, for a JSON value that is no object and for a domain
// that is missing or no string. A command or content of the wrong type is logged, and the message
// is still delivered without it.
std::optional<RoomMessage> RoomMessage::parse(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    // Enough of the text to recognise it, never the whole of a long one.
    const auto quoted = [&utf8] { return LogText::of(utf8); };
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("room message: no JSON (%1 at %2); ignored:")
                                    .arg(error.errorString())
                                    .arg(error.offset)
                             << quoted();
        return std::nullopt;
    }
    if (!document.isObject()) {
        qWarning().noquote() << "room message: no JSON object; ignored:" << quoted();
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue domain = object.value(QLatin1String("domain"));
    if (!domain.isString()) {
        qWarning().noquote() << "room message: \"domain\" is" << typeName(domain)
                             << "not a string; ignored:" << quoted();
        return std::nullopt;
    }

    RoomMessage message;
    message.domain = domain.toString();
    const QJsonValue command = object.value(QLatin1String("command"));
    // Presence alone counts for the command: the number 5 sets hasCommand and leaves the command
    // empty, which still meets RoomDispatch's NeedsCommand. Content differs, as hasContent needs a
    // real object.
    message.hasCommand = !command.isUndefined();
    if (command.isString())
        message.command = command.toString();
    else if (message.hasCommand)
        warnType(QStringLiteral("command"), command, "a string", "the empty text");
    const QJsonValue content = object.value(QLatin1String("content"));
    message.hasContent = content.isObject();
    if (message.hasContent)
        message.content = content.toObject();
    else if (!content.isUndefined())
        warnType(QStringLiteral("content"), content, "an object", "no content");
    return message;
}

int RoomMessage::intOf(const QJsonObject &object, const QString &key)
{
    return int(wholeNumberOf(object, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

qint64 RoomMessage::idOf(const QJsonObject &object, const QString &key)
{
    // The range spans signed and unsigned 32 bits, because an id may arrive in either form.
    // RoomIds::toUid brings them together: -2 and 4294967294 give the same uid.
    return wholeNumberOf(object, key, std::numeric_limits<qint32>::min(),
                         std::numeric_limits<quint32>::max());
}

double RoomMessage::numberOf(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = valueOfType(object, key, QJsonValue::Double, "a number", "0");
    return value.isUndefined() ? 0.0 : value.toDouble();
}

QString RoomMessage::textOf(const QJsonObject &object, const QString &key)
{
    return valueOfType(object, key, QJsonValue::String, "a string", "the empty text").toString();
}

// Reads a number sent as text: "12" gives 12, while "12.5" and "abc" are logged and give 0. A
// missing key or an empty text gives 0 without a log line.
int RoomMessage::textIntOf(const QJsonObject &object, const QString &key)
{
    const QString text = valueOfType(object, key, QJsonValue::String, "a string", "0").toString();
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (!ok && !text.isEmpty())
        qWarning().noquote()
            << QStringLiteral("room message: \"%1\" = \"%2\" holds no whole number within int; read as 0")
                   .arg(LogText::of(key), LogText::of(text));
    return ok ? number : 0;
}

double RoomMessage::textDoubleOf(const QJsonObject &object, const QString &key)
{
    const QString text = valueOfType(object, key, QJsonValue::String, "a string", "0").toString();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok && !text.isEmpty())
        qWarning().noquote() << QStringLiteral("room message: \"%1\" = \"%2\" holds no number; read as 0")
                                    .arg(LogText::of(key), LogText::of(text));
    return ok ? number : 0.0;
}

QJsonObject RoomMessage::objectOf(const QJsonObject &object, const QString &key)
{
    return valueOfType(object, key, QJsonValue::Object, "an object", "{}").toObject();
}

// Takes left and top as fractions of the board: 0.5 and 0.25 on a board of 800 by 600 give the
// point (400, 150). A fraction of 1 gives the full width or height, one past the last pixel.
std::optional<QPoint> RoomMessage::boardPoint(int boardWidth, int boardHeight) const
{
    const double left = textDoubleValue(QStringLiteral("left"));
    const double top = textDoubleValue(QStringLiteral("top"));
    // Comes before the clamping, which would turn an infinity into a board edge; a NaN must not
    // reach the cast to int.
    if (!std::isfinite(left) || !std::isfinite(top)) {
        qWarning().noquote() << "room message:" << LogText::of(domain) << "left/top" << left << top
                             << "not finite; ignored";
        return std::nullopt;
    }
    const double x = qBound(0.0, left, 1.0);
    const double y = qBound(0.0, top, 1.0);
    if (x != left || y != top)
        qWarning().noquote() << "room message:" << LogText::of(domain) << "left/top" << left << top
                             << "outside the board; clamped to" << x << y;
    // A negative board size counts as 0, so the point never has a negative coordinate.
    return QPoint(int(std::trunc(x * qMax(0, boardWidth))), int(std::trunc(y * qMax(0, boardHeight))));
}

// Returns 0 to 6. A missing key gives 0, while 7 or 2.5 gives nothing, so the caller must handle
// both an index and its absence.
std::optional<int> RoomMessage::awardKind() const
{
    return indexIn(content, QStringLiteral("award_index"), 0, 6);
}

// Faces count from 0, so 5 is the highest and a 6 gives nothing.
std::optional<int> RoomMessage::diceFace() const
{
    return indexIn(content, QStringLiteral("iCurrentCount"), 0, 5);
}

std::optional<QPointF> RoomMessage::drawRemovePoint() const
{
    const QPointF point(numberValue(QStringLiteral("x")) * 100.0, numberValue(QStringLiteral("y")) * 100.0);
    // Finite input can still overflow in the multiplication by 100: 1e307 becomes infinite.
    if (!std::isfinite(point.x()) || !std::isfinite(point.y())) {
        qWarning() << "room message: drawremove point out of range; ignored";
        return std::nullopt;
    }
    return point;
}

// The draw is JSON inside a JSON text, so it is parsed a second time and its own "content" is
// returned. The result is empty both for an unreadable text and for a draw without content; a
// caller cannot tell them apart.
QJsonObject RoomMessage::lotteryDraw() const
{
    const QString text = textValue(QStringLiteral("lottery_data"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (!document.isObject()) {
        qWarning().noquote() << "room message: lottery data is no JSON object; the draw is empty:"
                             << LogText::of(text);
        return QJsonObject();
    }
    return objectOf(document.object(), QStringLiteral("content"));
}

std::optional<QPair<QString, QString>> RoomMessage::splitPair(const QString &text)
{
    // Empty parts are kept, so "7:" gives "7" and an empty text, while "1:2:3" has three parts and
    // is refused.
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    if (parts.size() != 2) {
        if (!text.isEmpty())
            qWarning().noquote() << "room message: no two parts around \":\" in" << LogText::of(text)
                                 << "; ignored";
        return std::nullopt;
    }
    return qMakePair(parts.at(0), parts.at(1));
}

std::optional<QPair<int, int>> RoomMessage::pkShares(const QString &ratio)
{
    const auto parts = splitPair(ratio);
    if (!parts)
        return std::nullopt;
    // Clamps each side by itself: "25:-3" gives 20 and 0, both logged, and "7:" gives 7 and 0
    // without a log line.
    const auto share = [](const QString &text) {
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        const int clamped = ok ? qBound(0, number, 20) : 0;
        // An empty part is no score yet; it reads as 0 without a word.
        if (ok ? clamped != number : !text.isEmpty())
            qWarning().noquote() << "room message: team share" << LogText::of(text) << "read as" << clamped;
        return clamped;
    };
    return qMakePair(share(parts->first), share(parts->second));
}

// Width of a part of share twentieths: 5 on a bar of 400 gives 100. The product is taken in 64
// bits, since 20 times a large width can exceed int. Fractions are cut, so 13 and 7 on a bar of
// 150 give 97 and 52, one pixel short of the whole.
int RoomMessage::pkPartWidth(int share, int barWidth)
{
    return int(qint64(qBound(0, share, 20)) * qMax(0, barWidth) / 20);
}
