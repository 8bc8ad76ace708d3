#include "app/SocketFrame.h"

#include "app/SocketFrameReader.h"

#include <QtEndian>

#include <cstring>

namespace {

// Texts never carry a zero byte; should one slip in, it ends the text on both sides.
qsizetype lengthBeforeZero(const char *data, qsizetype size)
{
    const void *zero = std::memchr(data, 0, size_t(size));
    return zero ? static_cast<const char *>(zero) - data : size;
}

void putInt32(char *&out, qint32 v)
{
    qToBigEndian(v, out);
    out += 4;
}

void putText(char *&out, const QByteArray &utf8)
{
    // An empty text is a zero count, never Qt's 0xFFFFFFFF null marker.
    putInt32(out, qint32(utf8.size()));
    if (!utf8.isEmpty()) {
        std::memcpy(out, utf8.constData(), size_t(utf8.size()));
        out += utf8.size();
    }
}

QString decodeText(const char *bytes, qint32 size)
{
    return size > 0 ? QString::fromUtf8(bytes, int(lengthBeforeZero(bytes, size))) : QString();
}

QByteArray wireText(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.truncate(int(lengthBeforeZero(utf8.constData(), utf8.size())));
    return utf8;
}

// Reads within [pos, end); running out of bytes yields zeros and empty texts.
class Cursor
{
public:
    Cursor(const char *data, qsizetype size) : m_pos(data), m_end(data + size) {}

    qsizetype left() const { return m_end - m_pos; }

    qint32 int32()
    {
        if (left() < 4) {
            m_pos = m_end;
            return 0;
        }
        const qint32 v = qFromBigEndian<qint32>(m_pos);
        m_pos += 4;
        return v;
    }

    qint16 int16()
    {
        if (left() < 2) {
            m_pos = m_end;
            return 0;
        }
        const qint16 v = qFromBigEndian<qint16>(m_pos);
        m_pos += 2;
        return v;
    }

    // Steps over one text (an int32 count and its bytes); *bytes and *size tell where it lies.
    void text(const char **bytes, qint32 *size)
    {
        const qint32 count = int32();
        *bytes = m_pos;
        *size = 0;
        if (count <= 0)
            return; // negative counts (Qt's null marker among them) carry no bytes
        if (count > left()) {
            // The count claims more than the frame holds: the rest of the frame is unusable.
            m_pos = m_end;
            return;
        }
        *size = count;
        m_pos += count;
    }

    // A header text: the room and the sender repeat from frame to frame, so the text of the
    // same bytes as last time in this slot is shared instead of decoded and allocated again.
    QString headerText(int slot)
    {
        struct Last
        {
            QByteArray bytes;
            QString text;
        };
        thread_local Last last[3];
        const char *bytes = nullptr;
        qint32 size = 0;
        text(&bytes, &size);
        if (size > 64)
            return decodeText(bytes, size);
        Last &l = last[slot];
        if (size != l.bytes.size() || std::memcmp(bytes, l.bytes.constData(), size_t(size)) != 0) {
            l.bytes = QByteArray(bytes, size);
            l.text = decodeText(bytes, size);
        }
        return l.text;
    }

    const char *position() const { return m_pos; }

private:
    const char *m_pos;
    const char *m_end;
};

} // namespace

bool SocketFrame::entryAt(int i, qint32 *key, const char **text, qint32 *size) const
{
    if (i < 0 || i >= entries.m_count)
        return false;
    // Entries were checked when the frame was decoded; walking them again is a few steps.
    Cursor in(m_bytes.constData() + entries.m_begin, entries.m_end - entries.m_begin);
    for (int k = 0; k <= i; ++k) {
        *key = in.int32();
        in.text(text, size);
    }
    return true;
}

QString SocketFrame::entryText(int i) const
{
    qint32 key = 0;
    const char *text = nullptr;
    qint32 size = 0;
    return entryAt(i, &key, &text, &size) ? decodeText(text, size) : QString();
}

qint32 SocketFrame::entryKey(int i) const
{
    qint32 key = 0;
    const char *text = nullptr;
    qint32 size = 0;
    return entryAt(i, &key, &text, &size) ? key : 0;
}

void SocketFrame::squeeze()
{
    // A frame shares a reader's batch from the offset of its entries; a frame of its own starts
    // with them.
    if (entries.m_begin == 0 && entries.m_end == m_bytes.size())
        return;
    m_bytes = m_bytes.mid(entries.m_begin, entries.m_end - entries.m_begin);
    entries.m_begin = 0;
    entries.m_end = m_bytes.size();
}

qsizetype SocketFrame::heldBytes() const
{
    return m_bytes.size() + 2 * (roomId.size() + userId.size() + extra.size());
}

void SocketFrame::addEntry(qint32 key, const QString &text)
{
    const QByteArray utf8 = wireText(text);
    // A decoded frame sharing a reader's bytes continues from a copy of its own entries.
    squeeze();
    QByteArray wire(8, Qt::Uninitialized);
    char *out = wire.data();
    putInt32(out, key);
    putInt32(out, qint32(utf8.size()));
    m_bytes += wire + utf8;
    entries.m_end = m_bytes.size();
    ++entries.m_count;
}

QByteArray SocketFrame::encode(qint16 type, const QString &roomId, const QString &userId,
                               const QString &extra, const QMap<qint32, QString> &body, qint32 random,
                               qint32 value)
{
    const QByteArray t1 = wireText(roomId);
    const QByteArray t2 = wireText(userId);
    const QByteArray t3 = wireText(extra);
    QVector<QByteArray> texts;
    texts.reserve(body.size());
    qsizetype size = 4 + MinLength + t1.size() + t2.size() + t3.size();
    for (auto it = body.cbegin(); it != body.cend(); ++it) {
        texts.append(wireText(it.value()));
        size += 8 + texts.last().size();
    }

    QByteArray frame(int(size), Qt::Uninitialized);
    char *out = frame.data();
    putInt32(out, qint32(size - 4));
    qToBigEndian(type, out);
    out += 2;
    putInt32(out, random);
    putText(out, t1);
    putText(out, t2);
    putText(out, t3);
    putInt32(out, value);
    putInt32(out, qint32(body.size()));
    int i = 0;
    for (auto it = body.cbegin(); it != body.cend(); ++it) {
        putInt32(out, it.key());
        putText(out, texts.at(i++));
    }
    return frame;
}

QByteArray SocketFrame::encode() const
{
    QMap<qint32, QString> body;
    for (int i = 0; i < entries.size(); ++i)
        body.insert(entryKey(i), entryText(i));
    return encode(type, roomId, userId, extra, body, random, value);
}

SocketFrame SocketFrame::decode(const char *data, qsizetype size, int maxEntries)
{
    SocketFrame f;
    Cursor in(data, size);
    f.type = in.int16();
    f.random = in.int32();
    f.roomId = in.headerText(0);
    f.userId = in.headerText(1);
    f.extra = in.headerText(2);
    f.value = in.int32();
    f.declaredCount = in.int32();
    // The declared count is not trusted: entries are read while bytes are left.
    const char *body = in.position();
    while (in.left() > 0 && (maxEntries < 0 || f.entries.m_count < maxEntries)) {
        in.int32();
        const char *text = nullptr;
        qint32 size = 0;
        in.text(&text, &size);
        ++f.entries.m_count;
    }
    // The entries' bytes are kept as they came; they are decoded when read. Bytes that a
    // reader is handing out are shared with it, others are copied once.
    if (f.entries.m_count > 0) {
        const qsizetype length = in.position() - body;
        if (const QByteArray *held = SocketFrameReader::bufferHolding(body, length)) {
            f.m_bytes = *held;
            f.entries.m_begin = qint32(body - held->constData());
        } else {
            f.m_bytes = QByteArray(body, int(length));
        }
        f.entries.m_end = f.entries.m_begin + qint32(length);
    }
    return f;
}

int SocketFrame::entriesReadByClient(qint16 type)
{
    switch (type) {
#define QUILLORY_SOCKET_MSG_ENTRIES(name, value, entries)                                                    \
    case value:                                                                                              \
        return entries;
        QUILLORY_SOCKET_MSG_TYPES(QUILLORY_SOCKET_MSG_ENTRIES)
#undef QUILLORY_SOCKET_MSG_ENTRIES
    default:
        return 0;
    }
}

bool SocketFrame::isKnownType(qint16 type)
{
    return typeName(type)[0] != '?';
}

const char *SocketFrame::typeName(qint16 type)
{
    switch (type) {
#define QUILLORY_SOCKET_MSG_NAME(name, value, entries)                                                       \
    case value:                                                                                              \
        return #name;
        QUILLORY_SOCKET_MSG_TYPES(QUILLORY_SOCKET_MSG_NAME)
#undef QUILLORY_SOCKET_MSG_NAME
    default:
        return "?";
    }
}

QString SocketFrame::shareKindText(ShareKind kind)
{
    return kind == ShareKind::List ? QStringLiteral("n") : QStringLiteral("1");
}
