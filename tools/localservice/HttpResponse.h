#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// A whole HTTP response to send with HttpResponder::send.
class HttpResponse
{
public:
    using Header = QPair<QByteArray, QByteArray>;

    int status = 200;
    QByteArray reason;     // empty: the usual phrase for the status
    QList<Header> headers; // sent as given; Content-Length is added when missing
    QByteArray body;

    HttpResponse() = default;
    HttpResponse(int status, const QByteArray &body,
                 const QByteArray &contentType = "text/plain; charset=utf-8");

    // Replaces every header of that name (case-insensitive) with one header.
    HttpResponse &setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;

    static HttpResponse json(const QByteArray &body, int status = 200);
    static QByteArray reasonPhrase(int status);
};
