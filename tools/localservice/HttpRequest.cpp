/*
 * Looks up headers and form values in a received request. Header lookup scans the stored list,
 * while form lookup decodes the query and body anew on each call, so nothing goes stale when the
 * public fields change.
 */
#include "tools/localservice/HttpRequest.h"

// An empty result can also mean a header sent without a value; hasHeader() tells the two apart.
QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool HttpRequest::hasHeader(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<HttpRequest::FormItem> HttpRequest::formItems() const
{
    QList<FormItem> items = parseForm(rawQuery);
    // A prefix test, so a charset parameter after the type is accepted.
    if (header("Content-Type").toLower().startsWith("application/x-www-form-urlencoded"))
        items += parseForm(body);
    return items;
}

QString HttpRequest::formValue(const QString &key) const
{
    const QList<FormItem> items = formItems();
    for (const FormItem &item : items) {
        if (item.first == key)
            return item.second;
    }
    return QString();
}

bool HttpRequest::hasFormValue(const QString &key) const
{
    const QList<FormItem> items = formItems();
    for (const FormItem &item : items) {
        if (item.first == key)
            return true;
    }
    return false;
}

static QString decodeFormPart(QByteArray part)
{
    // Must come before percent-decoding: "a%2Bb+c" becomes "a+b c", whereas the other order would
    // lose the real plus.
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

QList<HttpRequest::FormItem> HttpRequest::parseForm(const QByteArray &text)
{
    QList<FormItem> items;
    if (text.isEmpty())
        return items;
    const QList<QByteArray> pairs = text.split('&');
    for (const QByteArray &pair : pairs) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" splits, so "x=1=2" gives "x" and "1=2".
        const int eq = pair.indexOf('=');
        if (eq < 0)
            items.append({decodeFormPart(pair), QString()});
        else
            items.append({decodeFormPart(pair.left(eq)), decodeFormPart(pair.mid(eq + 1))});
    }
    return items;
}
