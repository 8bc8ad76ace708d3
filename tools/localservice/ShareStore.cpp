/*
 * Keeps values and lists in two hash tables, with a running byte total for the whole room. An
 * update works out what the object and the room would weigh afterwards, asks fits(), and only then
 * changes a table and m_bytes together. Each list carries the length of its JSON text, so an
 * append measures the new element and not the whole list. setValue() and setList() keep the same
 * books without asking fits().
 */
#include "tools/localservice/ShareStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

qint64 utf8Bytes(const QString &text)
{
    return text.toUtf8().size();
}

// An element as a list's JSON array holds it: the text escaped, in quotes.
qint64 elementBytes(const QString &text)
{
    // The array's two brackets are taken off again. The text a"b becomes "a\"b", 6 bytes with its
    // quotes and the escape.
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).size() - 2;
}

// A list's JSON array: brackets, and a comma between elements.
qint64 listBytes(const QStringList &elements)
{
    // qMax keeps an empty list at the 2 bytes of []. The list ["a","b"] gives 2 + 1 + 3 + 3 = 9.
    qint64 bytes = 2 + qMax(0, elements.size() - 1);
    for (const QString &element : elements)
        bytes += elementBytes(element);
    return bytes;
}

bool refuse(QString *refusal, const QString &why)
{
    if (refusal)
        *refusal = why;
    return false;
}

} // namespace

bool ShareStore::fits(qint64 objectBytes, qint64 delta, bool isNew, QString *refusal) const
{
    if (objectBytes > MaxObjectBytes)
        return refuse(refusal, QStringLiteral("the object would be %1 bytes, more than %2")
                                   .arg(objectBytes)
                                   .arg(MaxObjectBytes));
    // Values and lists share one count, so a key used for both kinds counts twice.
    if (isNew && m_values.size() + m_lists.size() >= MaxObjects)
        return refuse(refusal, QStringLiteral("the room holds %1 objects already").arg(MaxObjects));
    // A change that does not add bytes passes here even when setValue() or setList() has taken the
    // room past its bound.
    if (delta > 0 && m_bytes + delta > MaxRoomBytes)
        return refuse(refusal, QStringLiteral("the room's objects would be %1 bytes, more than %2")
                                   .arg(m_bytes + delta)
                                   .arg(MaxRoomBytes));
    return true;
}

bool ShareStore::update(const QString &key, const QString &kind, const QString &content, QString *refusal)
{
    // A character is a byte at least: a text this long is refused without measuring it.
    if (qint64(key.size()) + content.size() > MaxObjectBytes)
        return fits(qint64(key.size()) + content.size(), 0, false, refusal);
    const qint64 keyBytes = utf8Bytes(key);
    if (kind == QLatin1String("n")) {
        const auto it = m_lists.constFind(key);
        const bool isNew = it == m_lists.constEnd();
        // A missing list is counted from [], 2 bytes. Appending ab to a new list k costs the room
        // 1 + 2 + 4 = 7 bytes and leaves jsonBytes at 6; appending c then adds 3 and a comma,
        // giving 10.
        const qint64 before = isNew ? 2 : it->jsonBytes;
        const qint64 comma = isNew || it->elements.isEmpty() ? 0 : 1;
        const qint64 listed = isNew ? keyBytes + before : 0;
        // In quotes, a character is a byte at least: a list that cannot take that is not measured.
        const qint64 least = content.size() + 2 + comma;
        if (!fits(keyBytes + before + least, least + listed, isNew, refusal))
            return false;
        const qint64 added = elementBytes(content) + comma;
        if (!fits(keyBytes + before + added, added + listed, isNew, refusal))
            return false;
        // operator[] creates a missing entry, so it comes after the checks: a refused update must
        // leave no empty list behind.
        List &list = m_lists[key];
        list.elements.append(content);
        list.jsonBytes = before + added;
        m_bytes += added + listed;
        return true;
    }
    const auto it = m_values.constFind(key);
    const bool isNew = it == m_values.constEnd();
    const qint64 bytes = utf8Bytes(content);
    // When a value is replaced, its key is counted already: 4 bytes in place of 10 give -6.
    const qint64 delta = isNew ? keyBytes + bytes : bytes - utf8Bytes(*it);
    if (!fits(keyBytes + bytes, delta, isNew, refusal))
        return false;
    m_values.insert(key, content);
    m_bytes += delta;
    return true;
}

bool ShareStore::updateElement(const QString &key, int index, const QString &content, QString *refusal)
{
    if (index < 0 || index >= MaxListSize)
        return refuse(refusal, QStringLiteral("the index is out of range"));
    if (qint64(key.size()) + content.size() > MaxObjectBytes)
        return fits(qint64(key.size()) + content.size(), 0, false, refusal);
    const qint64 keyBytes = utf8Bytes(key);
    const auto it = m_lists.constFind(key);
    const bool isNew = it == m_lists.constEnd();
    const int size = isNew ? 0 : it->elements.size();
    const qint64 before = isNew ? 2 : it->jsonBytes;
    // Growing a missing list to index 2 with x gives 2 + 3 + 2 * 3 = 11 bytes, the length of
    // ["","","x"].
    qint64 after = before + elementBytes(content);
    if (index < size) {
        after -= elementBytes(it->elements.at(index));
    } else {
        // Empty elements ("") up to the index, each but the list's first after a comma.
        after += qint64(index - size) * 3 + (size == 0 ? 0 : 1);
    }
    const qint64 delta = after - before + (isNew ? keyBytes + before : 0);
    if (!fits(keyBytes + after, delta, isNew, refusal))
        return false;
    List &list = m_lists[key];
    while (list.elements.size() <= index)
        list.elements.append(QString());
    list.elements[index] = content;
    list.jsonBytes = after;
    m_bytes += delta;
    return true;
}

void ShareStore::setValue(const QString &key, const QString &content)
{
    const auto it = m_values.constFind(key);
    // For a missing key the old size is taken as minus the key's bytes, which adds the key: k with
    // ab gives 2 - (-1) = 3.
    m_bytes += utf8Bytes(content) - (it == m_values.constEnd() ? -utf8Bytes(key) : utf8Bytes(*it));
    m_values.insert(key, content);
}

void ShareStore::setList(const QString &key, const QStringList &elements)
{
    const auto it = m_lists.constFind(key);
    const qint64 bytes = listBytes(elements);
    m_bytes += bytes - (it == m_lists.constEnd() ? -utf8Bytes(key) : it->jsonBytes);
    m_lists.insert(key, List{elements, bytes});
}

QString ShareStore::fetch(const QString &key, const QString &kind) const
{
    if (kind != QLatin1String("n"))
        return m_values.value(key);
    // An unknown key gives []. The format must stay the one elementBytes() measures, or jsonBytes
    // would differ from the length returned here.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(m_lists.value(key).elements))
                                 .toJson(QJsonDocument::Compact));
}

void ShareStore::clear()
{
    m_values.clear();
    m_lists.clear();
    m_bytes = 0;
}
