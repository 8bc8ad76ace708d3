#include "app/SocketFrame.h"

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

    QString text()
    {
        const qint32 count = int32();
        if (count <= 0)
            return QString(); // negative counts (Qt's null marker among them) carry no bytes
        if (count > left()) {
            // The count claims more than the frame holds: the rest of the frame is unusable.
            m_pos = m_end;
            return QString();
        }
        const char *bytes = m_pos;
        m_pos += count;
        return QString::fromUtf8(bytes, int(lengthBeforeZero(bytes, count)));
    }

private:
    const char *m_pos;
    const char *m_end;
};

} // namespace

QString SocketFrame::entryText(int i) const
{
    return i >= 0 && i < entries.size() ? entries.at(i).text : QString();
}

qint32 SocketFrame::entryKey(int i) const
{
    return i >= 0 && i < entries.size() ? entries.at(i).key : 0;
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
    for (const Entry &e : entries)
        body.insert(e.key, e.text);
    return encode(type, roomId, userId, extra, body, random, value);
}

SocketFrame SocketFrame::decode(const char *data, qsizetype size, int maxEntries)
{
    SocketFrame f;
    Cursor in(data, size);
    f.type = in.int16();
    f.random = in.int32();
    f.roomId = in.text();
    f.userId = in.text();
    f.extra = in.text();
    f.value = in.int32();
    f.declaredCount = in.int32();
    // The declared count is not trusted: entries are read while bytes are left.
    while (in.left() > 0 && (maxEntries < 0 || f.entries.size() < maxEntries)) {
        Entry e;
        e.key = in.int32();
        e.text = in.text();
        f.entries.append(e);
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
