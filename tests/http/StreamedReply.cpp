/*
 * Builds the bodies and the request handler with which a test's HTTP server plays a normal,
 * endless, slow or silent peer. The handler picks its behaviour from the kind: whole replies go
 * out in one send, the others open a stream and feed it step by step. A shared byte count links
 * those steps, and once it meets the size the stream is ended.
 */
#include "tests/http/StreamedReply.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace StreamedReply {

QByteArray jsonBody()
{
    return R"({"meta":{"success":true,"message":"ok"},"data":[]})";
}

QByteArray deflatedBody(qint64 size)
{
    // qCompress puts the length before the zlib stream.
    return qCompress(QByteArray(int(size), 'x'), 9).mid(4);
}

HttpServer::Handler handler(const QString &kind, qint64 size)
{
    return [kind, size](HttpResponder *r) {
        if (kind == QLatin1String("silent"))
            return;
        if (kind == QLatin1String("json")) {
            r->send(HttpResponse::json(jsonBody()));
            return;
        }
        if (kind == QLatin1String("deflated")) {
            r->send(HttpResponse::json(deflatedBody(size)).setHeader("Content-Encoding", "deflate"));
            return;
        }
        QList<HttpResponse::Header> headers{{"Content-Type", "application/json"}};
        if (kind == QLatin1String("length") || kind == QLatin1String("trickle"))
            headers.append(HttpResponse::Header("Content-Length", QByteArray::number(size)));
        else if (kind == QLatin1String("announced"))
            headers.append(HttpResponse::Header("Content-Length", "1099511627776"));
        else if (kind == QLatin1String("chunked"))
            headers.append(HttpResponse::Header("Transfer-Encoding", "chunked"));
        else
            headers.append(HttpResponse::Header("Connection", "close"));
        r->beginStream(200, headers);

        QPointer<HttpResponder> responder(r);
        // Shared by the copies of the lambda held by the signal connection and by this function,
        // so that they advance one count.
        auto sent = std::make_shared<qint64>(0);
        if (kind == QLatin1String("trickle")) {
            auto *timer = new QTimer(r);
            QObject::connect(timer, &QTimer::timeout, r, [responder, sent, size] {
                if (!responder || !responder->isConnected())
                    return;
                if (*sent == size) {
                    responder->end();
                    return;
                }
                ++*sent;
                responder->write("x");
            });
            timer->start(100);
            return;
        }
        const bool chunked = kind == QLatin1String("chunked");
        const auto next = [responder, sent, size, chunked] {
            if (!responder || !responder->isConnected())
                return;
            if (*sent == size) {
                if (chunked)
                    responder->write("0\r\n\r\n");
                responder->end();
                return;
            }
            const qint64 n = qMin<qint64>(64 * 1024, size - *sent);
            *sent += n;
            const QByteArray piece(int(n), 'x');
            // A chunk opens with its length in hexadecimal: a full piece of 65536 bytes gives
            // "10000", a last piece of 1 byte gives "1".
            responder->write(chunked ? QByteArray::number(n, 16) + "\r\n" + piece + "\r\n" : piece);
        };
        // Connected before the first piece is written, so that its drained signal already asks for
        // the second; next() then starts the chain.
        QObject::connect(r, &HttpResponder::drained, r, next);
        next();
    };
}

} // namespace StreamedReply
