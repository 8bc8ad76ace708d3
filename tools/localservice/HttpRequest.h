#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

// One HTTP request as the local HTTP server received it.
class HttpRequest
{
public:
    using Header = QPair<QByteArray, QByteArray>;
    using FormItem = QPair<QString, QString>;

    QByteArray method;     // "GET", "POST", "HEAD", ...
    QByteArray target;     // request target exactly as sent (path and query, still encoded)
    QString path;          // decoded path without the query
    QByteArray rawQuery;   // the part after "?", still encoded
    QByteArray version;    // "HTTP/1.1"
    QList<Header> headers; // in arrival order, names as sent
    QByteArray body;
    QHostAddress peerAddress;

    // First header of that name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;

    // The query items, then the items of a form-encoded body, fully decoded ("+" is a space),
    // in the order they were sent.
    QList<FormItem> formItems() const;
    // First value of that key among formItems(), or a null string.
    QString formValue(const QString &key) const;
    bool hasFormValue(const QString &key) const;

    // Decodes "a=1&b=x%20y" form text into items, in order.
    static QList<FormItem> parseForm(const QByteArray &text);
};

Q_DECLARE_METATYPE(HttpRequest)
