#include "platform/system/LogText.h"

namespace {

// The escape of one character that isEscaped() names.
void appendEscape(QString *out, QChar c)
{
    const ushort u = c.unicode();
    switch (u) {
    case '\r':
        out->append(QLatin1String("\\r"));
        return;
    case '\n':
        out->append(QLatin1String("\\n"));
        return;
    case '\t':
        out->append(QLatin1String("\\t"));
        return;
    default:
        break;
    }
    // \xHH below U+0100, \uHHHH above.
    const bool small = u < 0x100;
    out->append(small ? QLatin1String("\\x") : QLatin1String("\\u"));
    out->append(QString::number(u, 16).rightJustified(small ? 2 : 4, QLatin1Char('0')));
}

int escapeLength(QChar c)
{
    const ushort u = c.unicode();
    if (u == '\r' || u == '\n' || u == '\t')
        return 2;
    return u < 0x100 ? 4 : 6;
}

// The escaped text, or its first characters followed by the note when the whole would be longer
// than maxLength or the text is only the first part of what was received.
QString bounded(const QString &text, int maxLength, const QString &cutNote, bool whole)
{
    const int limit = qMax(0, maxLength);
    QString out;
    out.reserve(qMin(text.size(), limit) + 8);
    int length = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool escape = LogText::isEscaped(c);
        const bool pair =
            !escape && c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int width = escape ? escapeLength(c) : (pair ? 2 : 1);
        if (length + width > limit)
            return out + cutNote;
        length += width;
        if (escape) {
            appendEscape(&out, c);
        } else {
            out.append(c);
            if (pair)
                out.append(text.at(++i));
        }
    }
    return whole ? out : out + cutNote;
}

} // namespace

bool LogText::isEscaped(QChar c)
{
    const ushort u = c.unicode();
    // C0, DEL and C1 (NEL, U+0085, ends a line for some readers), the line and paragraph separators.
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

QString LogText::escaped(const QString &text)
{
    int first = 0;
    while (first < text.size() && !isEscaped(text.at(first)))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.left(first);
    out.reserve(text.size() + 16);
    for (int i = first; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isEscaped(c))
            appendEscape(&out, c);
        else
            out.append(c);
    }
    return out;
}

QString LogText::of(const QString &text, int maxLength)
{
    return bounded(text, maxLength, QStringLiteral("... (%1 characters)").arg(text.size()), true);
}

QString LogText::of(const QByteArray &utf8, int maxLength)
{
    // A character takes at most four bytes, so this many bytes show every character that fits.
    const int shown = qMax(0, maxLength) * 4;
    const bool whole = utf8.size() <= shown;
    // A character cut midway at the end of the decoded part lies past the bound and is never shown.
    // By size: a NUL byte is shown too, not taken for the end.
    return bounded(QString::fromUtf8(utf8.constData(), whole ? utf8.size() : shown), maxLength,
                   QStringLiteral("... (%1 bytes)").arg(utf8.size()), whole);
}
