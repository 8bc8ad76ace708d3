#include "app/SocketFrameReader.h"

#include "app/SocketFrame.h"

#include <QtEndian>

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

bool SocketFrameReader::drain(const FrameHandler &onFrame)
{
    const char *data = m_buffer.constData();
    const qsizetype size = m_buffer.size();
    qsizetype offset = 0;
    while (size - offset >= 4) {
        const qint32 length = qFromBigEndian<qint32>(data + offset);
        if (length < SocketFrame::MinLength || length > SocketFrame::MaxLength) {
            m_badLength = length;
            m_buffer.clear();
            return false;
        }
        if (size - offset - 4 < length) {
            // Make room for the whole frame once instead of growing with every piece.
            if (offset == 0 && m_buffer.capacity() < 4 + length)
                m_buffer.reserve(4 + length);
            break;
        }
        onFrame(data + offset + 4, length);
        offset += 4 + qsizetype(length);
    }
    if (offset == size)
        m_buffer.resize(0); // keeps the capacity for the next batch
    else if (offset > 0)
        m_buffer.remove(0, int(offset));
    return true;
}

void SocketFrameReader::clear()
{
    m_buffer.clear();
    m_badLength = 0;
}
