/*
 * Reads JSON in place, moving one pointer through the caller's bytes instead of building a tree.
 * peek() names the next value without taking it, the read functions take a value of their own
 * type, and skipValue() checks and steps over whatever is there. The first syntax error sets a
 * flag that is not cleared here: from then on peek() gives Invalid and finish() gives false, so a
 * caller may read on and check once at the end. Strings are checked first and unescaped only when
 * needed, and decode() relies on that check.
 */
#include "board/JsonCursor.h"

#include <charconv>
#include <cstring>

namespace {

// Plain ASCII test, independent of the locale.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence at p (its first byte at least 0x80), or 0.
int utf8Length(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = p[0];
    int length = 0;
    unsigned min = 0;
    unsigned code = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 would pass the last code
    // point, so they match no branch and give 0.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end on a sequence that is cut
    // short.
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Refuses overlong forms, values past the Unicode range and surrogates. C3 A9 gives 3 << 6 |
    // 0x29 = 0xE9 and passes; E0 80 80 gives 0, below the 0x800 minimum for three bytes.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// The code must be a valid code point and no surrogate; decode() sees to that. 0x20AC, for
// example, takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(QByteArray *out, unsigned code)
{
    if (code < 0x80) {
        out->append(char(code));
    } else if (code < 0x800) {
        out->append(char(0xC0 | (code >> 6)));
        out->append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->append(char(0xE0 | (code >> 12)));
        out->append(char(0x80 | ((code >> 6) & 0x3F)));
        out->append(char(0x80 | (code & 0x3F)));
    } else {
        out->append(char(0xF0 | (code >> 18)));
        out->append(char(0x80 | ((code >> 12) & 0x3F)));
        out->append(char(0x80 | ((code >> 6) & 0x3F)));
        out->append(char(0x80 | (code & 0x3F)));
    }
}

// Needs four hex digits at p, already checked by stringSpan(), as a -1 from hexValue() would spoil
// the result. "00E9" gives 14 * 16 + 9 = 233.
unsigned hex4(const char *p)
{
    return unsigned(hexValue(p[0]) << 12 | hexValue(p[1]) << 8 | hexValue(p[2]) << 4 | hexValue(p[3]));
}

} // namespace

bool JsonCursor::Key::is(const char *name) const
{
    const size_t length = std::strlen(name);
    if (!escaped)
        return size_t(end - begin) == length && std::memcmp(begin, name, length) == 0;
    return decode(begin, end) == QByteArray(name, int(length));
}

// Keeps only the pointers, so the bytes must outlive the cursor and every span or key taken from
// it.
JsonCursor::JsonCursor(const char *begin, const char *end) : m_p(begin), m_end(end)
{
    // A byte-order mark may open a document.
    if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0)
        m_p += 3;
}

void JsonCursor::skipSpace()
{
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
        ++m_p;
}

// Returns false so that callers can record the failure and leave in one statement.
bool JsonCursor::fail()
{
    m_failed = true;
    return false;
}

bool JsonCursor::expect(char c)
{
    skipSpace();
    if (m_p < m_end && *m_p == c) {
        ++m_p;
        return true;
    }
    return fail();
}

// Enters an object or array. The depth limit bounds the recursion of skipValue() on deeply nested
// input. An empty container is closed here at once and its level given back, so next() must not be
// called for it.
bool JsonCursor::open(Type type, char close, bool *empty)
{
    if (peek() != type || ++m_depth > MaxDepth)
        return fail();
    ++m_p;
    skipSpace();
    *empty = m_p < m_end && *m_p == close;
    if (*empty) {
        ++m_p;
        --m_depth;
    }
    return true;
}

// True after a comma, when another entry should follow. False means either the proper end of the
// container or an error; only the failure flag tells them apart.
bool JsonCursor::next(char close)
{
    skipSpace();
    if (m_p < m_end && *m_p == ',') {
        ++m_p;
        return true;
    }
    if (expect(close))
        --m_depth;
    return false;
}

// Also moves past leading white space, which stringSpan() and numberSpan() count on, as they do
// not skip it themselves. For a literal only the first letter is looked at; skipValue() checks the
// whole word.
JsonCursor::Type JsonCursor::peek()
{
    skipSpace();
    if (m_failed || m_p >= m_end)
        return Type::Invalid;
    switch (*m_p) {
    case '{':
        return Type::Object;
    case '[':
        return Type::Array;
    case '"':
        return Type::String;
    case 't':
    case 'f':
    case 'n':
        return Type::Literal;
    default:
        // As Qt's parser: whatever starts like a number is read as one, and the conversion
        // decides (".5" passes, "e5" does not).
        return *m_p == '-' || *m_p == '.' || *m_p == 'e' || *m_p == 'E' || isDigit(*m_p) ? Type::Number
                                                                                         : Type::Invalid;
    }
}

// Finds the end of a string and checks its escapes and UTF-8. The span leaves out the quotes and
// is still escaped. The position moves only on success.
bool JsonCursor::stringSpan(const char **begin, const char **end, bool *escaped)
{
    if (m_p >= m_end || *m_p != '"')
        return fail();
    const char *p = m_p + 1;
    *begin = p;
    *escaped = false;
    while (p < m_end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"') {
            *end = p;
            m_p = p + 1;
            return true;
        }
        if (c == '\\') {
            *escaped = true;
            if (m_end - p < 2)
                return fail();
            const char e = p[1];
            if (e == 'u') {
                // The whole escape takes six bytes, backslash and "u" included, so the length is
                // tested before the digits are touched.
                if (m_end - p < 6 || hexValue(p[2]) < 0 || hexValue(p[3]) < 0 || hexValue(p[4]) < 0 ||
                    hexValue(p[5]) < 0)
                    return fail();
                p += 6;
            } else {
                p += 2; // any other escaped byte stands for itself
            }
        } else if (c >= 0x80) {
            const int length = utf8Length(reinterpret_cast<const unsigned char *>(p),
                                          reinterpret_cast<const unsigned char *>(m_end));
            if (length == 0)
                return fail();
            p += length;
        } else {
            // Any other ASCII byte is accepted as it is, raw control characters included.
            ++p;
        }
    }
    // The input ended before the closing quote.
    return fail();
}

bool JsonCursor::numberSpan(const char **begin, const char **end)
{
    // Sign, integer digits, fraction and exponent, each digit run possibly empty; whether the
    // whole span is a number is left to the conversion.
    const char *p = m_p;
    *begin = p;
    if (p < m_end && *p == '-')
        ++p;
    // A leading zero ends the integer part. "012" is therefore read as 0 and leaves "12" behind,
    // which fails as soon as a comma or closing bracket is expected.
    if (p < m_end && *p == '0') {
        ++p;
    } else {
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && *p == '.') {
        ++p;
        while (p < m_end && isDigit(*p))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        while (p < m_end && isDigit(*p))
            ++p;
    }
    // A number must be followed by something that closes it.
    if (p >= m_end)
        return fail();
    double value = 0.0;
    // from_chars() ignores the locale, and it must use up the whole span: for "1e" it stops after
    // the 1, so the number is refused. "-" alone and "1e999" fail through the error code.
    const std::from_chars_result r = std::from_chars(*begin, p, value);
    // Not a number, or too large or too small for a double.
    if (r.ec != std::errc() || r.ptr != p)
        return fail();
    *end = p;
    m_p = p;
    // Kept so that readNumber() need not convert the same digits again.
    m_lastNumber = value;
    return true;
}

// Checks as strictly as reading does, so a malformed value fails the document even in a member
// nobody asked for. Objects and arrays are walked by calling this function again for each value.
bool JsonCursor::skipValue()
{
    const char *begin = nullptr;
    const char *end = nullptr;
    bool escaped = false;
    switch (peek()) {
    case Type::Object:
        return forEachMember([](const Key &, JsonCursor &c) { return c.skipValue(); });
    case Type::Array:
        return forEachElement([](JsonCursor &c) { return c.skipValue(); });
    case Type::String:
        return stringSpan(&begin, &end, &escaped);
    case Type::Number:
        return numberSpan(&begin, &end);
    case Type::Literal:
        // Compares just the length of the word; letters stuck to its end, as in "nullx", are left
        // for the next step to refuse.
        for (const char *word : {"true", "false", "null"}) {
            const size_t length = std::strlen(word);
            if (size_t(m_end - m_p) >= length && std::memcmp(m_p, word, length) == 0) {
                m_p += length;
                return true;
            }
        }
        return fail();
    case Type::Invalid:
        break;
    }
    return fail();
}

// False has two meanings: a value of another type, which is left in place for the caller to skip,
// or a malformed string, which also sets the failure flag. The output is untouched in both cases.
bool JsonCursor::readString(QByteArray *utf8)
{
    if (peek() != Type::String)
        return false;
    const char *begin = nullptr;
    const char *end = nullptr;
    bool escaped = false;
    if (!stringSpan(&begin, &end, &escaped))
        return false;
    *utf8 = escaped ? decode(begin, end) : QByteArray(begin, int(end - begin));
    return true;
}

// Follows the same contract as readString(): another type is no failure, a malformed number is.
bool JsonCursor::readNumber(double *value)
{
    if (peek() != Type::Number)
        return false;
    const char *begin = nullptr;
    const char *end = nullptr;
    if (!numberSpan(&begin, &end))
        return false;
    *value = m_lastNumber;
    return true;
}

// Gives the raw bytes of one whole value so that it can be read later by a second cursor. White
// space is skipped first so that the span starts on the value itself.
bool JsonCursor::valueSpan(const char **begin, const char **end)
{
    skipSpace();
    *begin = m_p;
    if (!skipValue())
        return false;
    *end = m_p;
    return true;
}

// True only when nothing failed and just white space is left, so "{} x" is refused.
bool JsonCursor::finish()
{
    skipSpace();
    return !m_failed && m_p == m_end;
}

QByteArray JsonCursor::decode(const char *begin, const char *end)
{
    QByteArray out;
    out.reserve(int(end - begin));
    for (const char *p = begin; p < end;) {
        // Copies everything up to the next backslash in one go, or up to the end when there is
        // none.
        const char *slash = static_cast<const char *>(std::memchr(p, '\\', size_t(end - p)));
        const char *run = slash ? slash : end;
        out.append(p, int(run - p));
        p = run;
        if (p == end)
            break;
        const char e = p[1];
        p += 2;
        switch (e) {
        case 'u': {
            unsigned code = hex4(p);
            p += 4;
            if (code >= 0xD800 && code <= 0xDBFF && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                const unsigned low = hex4(p + 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Joins the pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. If
                    // the second half does not fit, it is not consumed and is decoded on the next
                    // turn of the loop.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    p += 6;
                }
            }
            // A surrogate without its pair cannot be written as UTF-8.
            if (code >= 0xD800 && code <= 0xDFFF)
                code = 0xFFFD;
            appendUtf8(&out, code);
            break;
        }
        default: {
            // \b \f \n \r \t; '"', '\\', '/' and any other escaped byte stand for themselves.
            static const char letters[] = "bfnrt";
            // Must stay in the same order as `letters`, because the index found in one is used in
            // the other: "n" is at 2, and so is the line feed.
            static const char controls[] = "\b\f\n\r\t";
            const char *at = e ? std::strchr(letters, e) : nullptr;
            out.append(at ? controls[at - letters] : e);
            break;
        }
        }
    }
    return out;
}
