// Feeds arbitrary bytes to the frame reader in arbitrary pieces and decodes every frame
// it cuts, the way the client and the local server do.
#include "app/SocketFrame.h"
#include "app/SocketFrameReader.h"

#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void decodeFrame(const char *data, qsizetype size)
{
    // Exact-size copy: any read past the frame shows as a heap overflow.
    std::vector<char> exact(data, data + size);
    const qint16 type = qFromBigEndian<qint16>(exact.data());
    const SocketFrame client =
        SocketFrame::decode(exact.data(), size, SocketFrame::entriesReadByClient(type));
    const SocketFrame all = SocketFrame::decode(exact.data(), size);
    check(client.type == type && all.type == type);
    check(client.entries.size() <= SocketFrame::entriesReadByClient(type));
    check(all.entries.size() <= size / 4);

    // Decoded where the reader holds it, the frame shares the reader's bytes and reads the same.
    const SocketFrame shared = SocketFrame::decode(data, size);
    check(shared.entries.size() == all.entries.size() && shared.userId == all.userId);
    for (int i = 0; i < all.entries.size(); ++i)
        check(shared.entryKey(i) == all.entryKey(i) && shared.entryText(i) == all.entryText(i));

    // What we decoded encodes into a frame that reads back the same.
    const QByteArray again = all.encode();
    check(qFromBigEndian<qint32>(again.constData()) == again.size() - 4);
    const SocketFrame back = SocketFrame::decode(again.constData() + 4, again.size() - 4);
    check(back.type == all.type && back.random == all.random && back.value == all.value);
    check(back.roomId == all.roomId && back.userId == all.userId && back.extra == all.extra);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the piece size the stream arrives in (1 to 256 bytes).
    const size_t piece = size_t(data[0]) + 1;
    const char *stream = reinterpret_cast<const char *>(data + 1);
    const size_t length = size - 1;

    SocketFrameReader reader;
    for (size_t offset = 0; offset < length; offset += piece) {
        const size_t n = offset + piece <= length ? piece : length - offset;
        reader.append(stream + offset, qsizetype(n));
        if (!reader.drain(decodeFrame)) {
            const qint32 bad = reader.badLength();
            check(bad < SocketFrame::MinLength || bad > SocketFrame::MaxLength);
            check(reader.bufferedBytes() == 0);
            break;
        }
        check(reader.bufferedBytes() < qsizetype(length) + 1);
    }
    return 0;
}
