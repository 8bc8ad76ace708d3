#include "app/SocketFrameReader.h"

#include "app/SocketFrame.h"

#include <QtEndian>

namespace {

// The bytes a drain on this thread is handing out (see bufferHolding).
thread_local const QByteArray *t_handedOut = nullptr;

// Room a new buffer starts with, so that pieces arriving next are appended without growing it.
constexpr qsizetype FreshRoom = 64 * 1024;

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
    if (first >= SocketFrame::MinLength && first <= SocketFrame::MaxLength && size - 4 < first) {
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
        while (size - offset >= 4) {
            const qint32 length = qFromBigEndian<qint32>(data + offset);
            if (length < SocketFrame::MinLength || length > SocketFrame::MaxLength) {
                t_handedOut = outer;
                m_badLength = length;
                m_buffer.clear();
                return false;
            }
            if (size - offset - 4 < length) {
                wanted = 4 + qsizetype(length);
                break;
            }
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
        QByteArray rest;
        rest.reserve(int(qMax(wanted, size - offset) + FreshRoom));
        rest.append(m_buffer.constData() + offset, int(size - offset));
        m_buffer = rest;
    }
    if (wanted > 0 && m_buffer.capacity() < wanted)
        m_buffer.reserve(int(wanted));
    return true;
}

void SocketFrameReader::clear()
{
    m_buffer.clear();
    m_badLength = 0;
}
