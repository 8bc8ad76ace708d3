#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The room's shared objects as the message server keeps them: a single value per key
// (kind "1") and a list of element texts per key (kind "n").
//
// What a room keeps is bounded. An update that would take an object or the room past its bound is
// refused, as a whole, and the room keeps what it had: the clients' lists are read by position
// (the count lists) or replayed from their first element (the whiteboard pages), so a list is never
// cut at its front to make room.
class ShareStore
{
public:
    // Longest list an element update may grow.
    static constexpr int MaxListSize = 4096;
    // One object as a fetch sends it, in UTF-8: its key and a value's text, or a list as its JSON
    // array. A fetch answers with the whole object in one frame, and a client takes frames of up to
    // 16 MB; half of it leaves the frame's other texts room. A whiteboard page of 8 MB holds some
    // twenty thousand strokes.
    static constexpr qint64 MaxObjectBytes = 8 * 1024 * 1024;
    // A room's objects together, their keys and contents counted as for MaxObjectBytes.
    static constexpr qint64 MaxRoomBytes = 32 * 1024 * 1024;
    // Objects (values and lists) a room holds at most: one per courseware page and then some.
    static constexpr int MaxObjects = 4096;

    // Kind "n" appends the content as one element; any other kind replaces the value. Returns
    // false, with the reason in refusal, for an update past a bound: nothing changes then.
    bool update(const QString &key, const QString &kind, const QString &content, QString *refusal = nullptr);
    // Replaces element index of the list, growing it with empty elements when needed. Returns
    // false for an index out of range and for an update past a bound (with the reason).
    bool updateElement(const QString &key, int index, const QString &content, QString *refusal = nullptr);
    // A scenario's own objects, taken as they are (and counted in the room's bytes).
    void setValue(const QString &key, const QString &content);
    void setList(const QString &key, const QStringList &elements);

    // What a fetch returns: the value for kind "1" (empty when unknown), a JSON array of
    // the element texts for kind "n".
    QString fetch(const QString &key, const QString &kind) const;
    QString value(const QString &key) const { return m_values.value(key); }
    QStringList list(const QString &key) const { return m_lists.value(key).elements; }
    // The room's objects counted as for MaxRoomBytes.
    qint64 bytes() const { return m_bytes; }
    void clear();

private:
    struct List
    {
        QStringList elements;
        qint64 jsonBytes = 2; // "[]"
    };

    // Whether an object whose size becomes objectBytes, and that costs the room delta more bytes,
    // fits; isNew when the room does not hold it yet. Else the reason goes to refusal.
    bool fits(qint64 objectBytes, qint64 delta, bool isNew, QString *refusal) const;

    QHash<QString, QString> m_values;
    QHash<QString, List> m_lists;
    qint64 m_bytes = 0;
};
