#pragma once

#include "tools/localservice/HttpServer.h"

#include <QString>

// Replies of a test's own HTTP server that try a client's bounds: bodies without end, of a given
// size, trickling or never coming.
namespace StreamedReply {

// Enough body to go past the client's 16 MB reply bound three times over: a server "without end"
// stops there, so that a client that never gives up still sees the stream end (as a plain reply
// for "chunked" and "close", a cut one for "announced") instead of waiting for ever.
constexpr qint64 EndlessGuard = 48 * 1024 * 1024;

// The small API envelope of "json".
QByteArray jsonBody();
// The body of "deflated": `size` bytes of 'x' compressed as a zlib stream, a few hundred bytes
// for a megabyte.
QByteArray deflatedBody(qint64 size);

// A handler that answers every request it gets with:
//   "json"       jsonBody() with its Content-Length;
//   "deflated"   deflatedBody(size) with "Content-Encoding: deflate", whatever the request accepts;
//   "length"     `size` bytes of 'x' with their Content-Length;
//   "chunked"    `size` bytes of 'x' in chunks of 64 KB, then the last chunk;
//   "close"      `size` bytes of 'x', no length, ended by closing the connection;
//   "announced"  a Content-Length of 1 TB, `size` bytes of 'x', then the connection is closed;
//   "trickle"    a Content-Length of `size` and one byte of 'x' every 100 ms;
//   "silent"     nothing at all.
// A body goes out a piece at a time, each once the last has left the socket, and stops when the
// client goes.
HttpServer::Handler handler(const QString &kind, qint64 size);

} // namespace StreamedReply
