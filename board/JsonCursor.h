#pragma once

#include <QByteArray>

// A JSON reader over UTF-8 bytes that walks a text once without building a document: the
// board reads thousands of stroke messages per page and needs only a few fields of each.
// Every value it steps over is checked, and a text is accepted exactly when Qt's own JSON
// parser accepts it: strings must be valid UTF-8 (raw control characters and unknown
// escapes pass, as there), numbers must convert to a finite double that is not rounded to
// 0, nesting stops at MaxDepth and a leading byte-order mark is skipped. Any failure leaves
// the cursor failed for good. No Qt JSON types, no widgets.
class JsonCursor
{
public:
    static constexpr int MaxDepth = 1024;

    enum class Type
    {
        Object,
        Array,
        String,
        Number,
        Literal, // true, false, null
        Invalid
    };

    // A member name as it stands between its quotes.
    struct Key
    {
        const char *begin = nullptr;
        const char *end = nullptr;
        bool escaped = false;
        bool is(const char *name) const;
    };

    JsonCursor(const char *begin, const char *end);
    explicit JsonCursor(const QByteArray &text) : JsonCursor(text.constData(), text.constData() + text.size())
    {
    }

    bool failed() const { return m_failed; }
    // The type of the next value (after white space), without reading it.
    Type peek();
    // Steps over the next value, checking it.
    bool skipValue();
    // The next value as a string, decoded to UTF-8; false (and nothing read) when it is none.
    bool readString(QByteArray *utf8);
    // The next value as a number; false (and nothing read) when it is none.
    bool readNumber(double *value);
    // Steps over the next value and gives its bytes, to be read by a cursor of their own.
    bool valueSpan(const char **begin, const char **end);
    // True when only white space is left.
    bool finish();

    // Walks an object: member(key, cursor) must read or skip the member's value.
    template <typename F> bool forEachMember(F &&member);
    // Walks an array: element(cursor) must read or skip each element.
    template <typename F> bool forEachElement(F &&element);

private:
    // Decodes the text between the quotes of a string the cursor has checked to UTF-8.
    static QByteArray decode(const char *begin, const char *end);

    void skipSpace();
    bool fail();
    bool expect(char c);
    bool stringSpan(const char **begin, const char **end, bool *escaped);
    bool numberSpan(const char **begin, const char **end);
    // Steps into an object or array; `empty` when it closes at once.
    bool open(Type type, char close, bool *empty);
    // After a member or element: true when a comma brings another, false at the closing
    // bracket (or on failure).
    bool next(char close);

    const char *m_p;
    const char *m_end;
    int m_depth = 0;
    bool m_failed = false;
    double m_lastNumber = 0.0;
};

template <typename F> bool JsonCursor::forEachMember(F &&member)
{
    bool empty = false;
    if (!open(Type::Object, '}', &empty))
        return false;
    if (empty)
        return true;
    do {
        Key key;
        skipSpace();
        if (!stringSpan(&key.begin, &key.end, &key.escaped) || !expect(':'))
            return fail();
        if (!member(key, *this) || m_failed)
            return fail();
    } while (next('}'));
    return !m_failed;
}

template <typename F> bool JsonCursor::forEachElement(F &&element)
{
    bool empty = false;
    if (!open(Type::Array, ']', &empty))
        return false;
    if (empty)
        return true;
    do {
        if (!element(*this) || m_failed)
            return fail();
    } while (next(']'));
    return !m_failed;
}
