/*
 * Builds a response as plain data: status, body and an ordered header list. Nothing is formatted
 * here; the connection writes the status line and adds a missing Content-Length when sending.
 */
#include "tools/localservice/HttpResponse.h"

HttpResponse::HttpResponse(int status, const QByteArray &body, const QByteArray &contentType)
    : status(status), body(body)
{
    // Pass an empty type to send no Content-Type at all.
    if (!contentType.isEmpty())
        headers.append({"Content-Type", contentType});
}

HttpResponse &HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Walks backwards so that removing an entry does not shift those still to be checked. The new
    // header goes to the end of the list, whatever place the old one had.
    for (int i = headers.size() - 1; i >= 0; --i) {
        if (headers.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            headers.removeAt(i);
    }
    headers.append({name, value});
    return *this;
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    // With repeated names the first one wins; an empty value looks the same as a missing header.
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

bool HttpResponse::hasHeader(const QByteArray &name) const
{
    for (const Header &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

HttpResponse HttpResponse::json(const QByteArray &body, int status)
{
    return HttpResponse(status, body, "application/json; charset=utf-8");
}

QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    // Keeps the status line complete for codes not listed: 418 is sent as "418 Status".
    default:
        return "Status";
    }
}
