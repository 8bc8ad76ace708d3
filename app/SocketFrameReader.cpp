#include "app/SocketFrameReader.h"

#include "app/SocketFrame.h"

#include <QDebug>
#include <QtEndian>

namespace {

// The bytes a drain on this thread is handing out (see bufferHolding).
thread_local const QByteArray *t_handedOut = nullptr;

// Room a new buffer starts with, so that pieces arriving next are appended without growing it.
constexpr qsizetype FreshRoom = 64 * 1024;
// The largest buffer kept for reuse once the frames sharing it are handled.
constexpr qsizetype MaxSpare = 1024 * 1024;

// A batch this large no longer sits in the processor's caches: drain asks for its bytes ahead of
// the frame it cuts, and drainFrames sizes the frame list for it at once.
constexpr qsizetype LargeBatch = 256 * 1024;
// How far ahead of the frame being cut its bytes are asked for.
constexpr qsizetype PrefetchAhead = 4096;
// The frame size drainFrames assumes to size its list for a large batch: most frames are chat
// and whiteboard messages of a few hundred bytes. A list sized short grows as usual; room
// sized beyond the frames is never written, so it takes address space, not memory.
constexpr qsizetype AssumedFrameBytes = 256;

bool validLength(qint32 length)
{
    return length >= SocketFrame::MinLength && length <= SocketFrame::MaxLength;
}

} // namespace

void SocketFrameReader::append(const QByteArray &bytes)
{
    if (m_buffer.isEmpty())
        m_buffer = bytes; // shares the socket's batch instead of copying it
    else
        m_buffer.append(bytes);
}

void SocketFrameReader::append(const char *data, qsizetype size)
{
    m_buffer.append(data, int(size));
}

const QByteArray *SocketFrameReader::bufferHolding(const char *data, qsizetype size)
{
    const QByteArray *bytes = t_handedOut;
    if (!bytes || data < bytes->constData() || size < 0 || data + size > bytes->constData() + bytes->size())
        return nullptr;
    return bytes;
}

bool SocketFrameReader::drain(const FrameHandler &onFrame)
{
    const qsizetype size = m_buffer.size();
    if (size < 4)
        return true;
    // Most calls while a frame trickles in find it incomplete: answered without further work.
    const qint32 first = qFromBigEndian<qint32>(m_buffer.constData());
    if (validLength(first) && size - 4 < first) {
        if (m_buffer.capacity() < 4 + qsizetype(first))
            m_buffer.reserve(4 + first); // room for the whole frame once, not with every piece
        return true;
    }
    qsizetype offset = 0;
    qsizetype wanted = 0;
    {
        // A share of the bytes, which frames decoded by the handler may keep.
        const QByteArray batch = m_buffer;
        const QByteArray *outer = t_handedOut;
        t_handedOut = &batch;
        const char *data = batch.constData();
        // Cutting hops from length field to length field, each far from the last: in a batch
        // larger than the caches every hop would wait on memory, so the bytes are asked for
        // ahead of the hops (the frames' texts are read next anyway).
        const char *asked = size >= LargeBatch ? data : data + size;
        while (size - offset >= 4) {
            const qint32 length = qFromBigEndian<qint32>(data + offset);
            if (!validLength(length)) {
                t_handedOut = outer;
                m_badLength = length;
                m_buffer.clear();
                return false;
            }
            if (size - offset - 4 < length) {
                wanted = 4 + qsizetype(length);
                break;
            }
            for (const char *ahead = data + qMin(size, offset + 4 + length + PrefetchAhead); asked < ahead;
                 asked += 64)
                __builtin_prefetch(asked);
            onFrame(data + offset + 4, length);
            offset += 4 + qsizetype(length);
        }
        t_handedOut = outer;
    }
    if (m_buffer.isDetached()) {
        if (offset == size)
            m_buffer.resize(0); // keeps the capacity for the next batch
        else if (offset > 0)
            m_buffer.remove(0, int(offset));
    } else if (offset > 0) {
        // Frames keep the bytes they share; the reader goes on in a buffer of its own.
        QByteArray rest = takeSpare(qMax(wanted, size - offset) + FreshRoom);
        rest.append(m_buffer.constData() + offset, int(size - offset));
        keepAsSpare(m_buffer);
        m_buffer = rest;
    }
    if (wanted > 0 && m_buffer.capacity() < wanted)
        m_buffer.reserve(int(wanted));
    return true;
}

bool SocketFrameReader::drainFrames(QVector<SocketFrame> *frames)
{
    frames->clear(); // keeps the room
    const qsizetype assumed = m_buffer.size() / AssumedFrameBytes;
    if (m_buffer.size() >= LargeBatch && assumed > frames->capacity())
        frames->reserve(int(assumed));
    return drain([frames](const char *data, qsizetype size) {
        const qint16 type = qFromBigEndian<qint16>(data); // size >= MinLength
        if (!SocketFrame::isKnownType(type)) {
            qDebug() << "message frame of unknown type" << type << "dropped";
            return;
        }
        frames->append(SocketFrame::decode(data, size, SocketFrame::entriesReadByClient(type)));
    });
}

QByteArray SocketFrameReader::takeSpare(qsizetype room)
{
    QByteArray buffer;
    if (m_spare.isDetached() && m_spare.capacity() >= room)
        buffer.swap(m_spare);
    buffer.reserve(int(qMax(room, qsizetype(buffer.capacity())))); // also marks it kept when emptied
    buffer.resize(0);
    return buffer;
}

void SocketFrameReader::keepAsSpare(const QByteArray &buffer)
{
    // Its frames still hold it; it is free again once they are handled. A large one goes with them.
    if (buffer.capacity() <= MaxSpare)
        m_spare = buffer;
    else
        m_spare.clear();
}

void SocketFrameReader::clear()
{
    m_buffer.clear();
    m_spare.clear();
    m_badLength = 0;
}
