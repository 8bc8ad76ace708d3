#pragma once

#include <QByteArray>
#include <QVector>

#include <functional>

class SocketFrame;

// Cuts a TCP byte stream into frames. Each length field is checked as soon as its
// four bytes are in, before any of the body is buffered; complete frames are cut
// by offset and the buffer is compacted once per batch. A batch handed over whole
// is not copied, and frames decoded from it share its bytes.
class SocketFrameReader
{
public:
    // Called with the bytes after a frame's length field. The pointer is only valid
    // during the call (a SocketFrame decoded from it keeps what it needs), and the
    // handler must not touch the reader.
    using FrameHandler = std::function<void(const char *data, qsizetype size)>;

    void append(const QByteArray &bytes);
    void append(const char *data, qsizetype size);

    // Hands every complete frame to onFrame in order and keeps a trailing partial
    // frame. Returns false when a length field is out of range: the buffer is then
    // emptied and badLength() tells the offending value.
    bool drain(const FrameHandler &onFrame);

    // The client's batch: drains every complete frame into frames, which is emptied first.
    // Frames of a known type are decoded with the body entries the client reads; others are
    // logged and dropped. The list keeps its room for the next batch, and is sized at once for a
    // large batch rather than grown (copied and faulted in again) frame by frame.
    bool drainFrames(QVector<SocketFrame> *frames);

    void clear();
    qsizetype bufferedBytes() const { return m_buffer.size(); }
    qint32 badLength() const { return m_badLength; }

    // While a reader on this thread hands frames to its handler: the bytes they lie in, when
    // they hold data .. data + size. SocketFrame::decode shares them instead of copying.
    static const QByteArray *bufferHolding(const char *data, qsizetype size);

private:
    // A buffer for the reader to go on in while frames share its current one: the spare when
    // the frames of an earlier batch have let it go, else a new one.
    QByteArray takeSpare(qsizetype room);
    void keepAsSpare(const QByteArray &buffer);

    QByteArray m_buffer;
    // The buffer given up last: frames shared it, and once they are handled it serves again, so
    // a stream of small batches swaps two buffers rather than allocating one per batch.
    QByteArray m_spare;
    qint32 m_badLength = 0;
};
