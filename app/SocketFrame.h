#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Every frame type of the classroom message protocol, in one place. Only append.
//   X(enumerator, wire value, body entries the client reads from it)
#define QUILLORY_SOCKET_MSG_TYPES(X)                                                                         \
    X(Login, 101, 0)                                                                                         \
    X(Heartbeat, 102, 0)                                                                                     \
    X(LeaveRoom, 105, 0)                                                                                     \
    X(RoomCreated, 201, 0)                                                                                   \
    X(RoomDeleted, 205, 0)                                                                                   \
    X(SendRoomMessage, 302, 0)                                                                               \
    X(ClientReady, 304, 0)                                                                                   \
    X(GetShareContent, 305, 0)                                                                               \
    X(UpdateShareContent, 306, 0)                                                                            \
    X(RoomMessage, 402, 1)                                                                                   \
    X(MemberEvent, 404, 1)                                                                                   \
    X(ShareContent, 405, 3)                                                                                  \
    X(ShareContentUpdated, 406, 3)                                                                           \
    X(Result, 501, 0)

enum class SocketMsgType : qint16
{
#define QUILLORY_SOCKET_MSG_ENUM(name, value, entries) name = value,
    QUILLORY_SOCKET_MSG_TYPES(QUILLORY_SOCKET_MSG_ENUM)
#undef QUILLORY_SOCKET_MSG_ENUM
};

// Kind of a shared room object: one JSON value ("1") or a list ("n").
enum class ShareKind
{
    Single,
    List
};

// One frame of the classroom message protocol: a big-endian int32 length, then
// type, random value, three header texts, a value, an entry count and the body
// entries (key, text). Plain bytes in, plain bytes out: no socket here.
//
// A decoded frame keeps its entries as the wire bytes that came in and decodes an
// entry when it is asked for. A frame cut by SocketFrameReader shares the reader's
// bytes; any other is copied once. So a batch of frames waiting to be handled
// costs little more than the bytes themselves.
class SocketFrame
{
public:
    // The body entries kept: how many, and where their wire bytes lie in the frame's bytes.
    class Entries
    {
    public:
        int size() const { return m_count; }
        bool isEmpty() const { return m_count == 0; }

    private:
        friend class SocketFrame;
        qint32 m_begin = 0;
        qint32 m_end = 0;
        qint32 m_count = 0;
    };

    // Bytes after the length field of the smallest frame (three empty texts, no entries).
    static constexpr qint32 MinLength = 26;
    // Largest length field accepted from the network.
    static constexpr qint32 MaxLength = 16 * 1024 * 1024;
    // Decode every entry of the body instead of only those the client reads.
    static constexpr int AllEntries = -1;

    qint16 type = 0;
    qint32 random = 0;
    QString roomId;   // header text 1
    QString userId;   // header text 2: the sender
    QString extra;    // header text 3
    qint32 value = 0; // result code of 501
    qint32 declaredCount = 0;
    Entries entries; // wire order

    // The text and key of the entry at position i in wire order; empty / 0 when absent.
    // Read from the kept bytes on every call.
    QString entryText(int i) const;
    qint32 entryKey(int i) const;
    // Appends an entry to a frame being built.
    void addEntry(qint32 key, const QString &text);

    // Keeps its own copy of its entries' bytes only: a frame kept for long holds no reader's batch.
    void squeeze();
    // The bytes the frame keeps alive: the bytes its entries lie in (a reader's whole batch while
    // it shares one) and its header texts.
    qsizetype heldBytes() const;

    // The whole frame, length field included. Body entries go out in ascending key order.
    static QByteArray encode(qint16 type, const QString &roomId, const QString &userId, const QString &extra,
                             const QMap<qint32, QString> &body, qint32 random, qint32 value = 0);
    QByteArray encode() const;

    // Reads one frame from the bytes after its length field. Never reads past size:
    // a missing field reads as 0 or an empty text. maxEntries limits the body entries
    // decoded; entriesReadByClient(type) is what the client needs.
    static SocketFrame decode(const char *data, qsizetype size, int maxEntries = AllEntries);

    static int entriesReadByClient(qint16 type);
    static bool isKnownType(qint16 type);
    static const char *typeName(qint16 type);

    static QString shareKindText(ShareKind kind);

private:
    // The key and text bytes of entry i; false when absent.
    bool entryAt(int i, qint32 *key, const char **text, qint32 *size) const;

    QByteArray m_bytes; // holds the entries' wire bytes
};

Q_DECLARE_TYPEINFO(SocketFrame, Q_MOVABLE_TYPE);
