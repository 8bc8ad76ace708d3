#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The room's shared objects as the message server keeps them: a single value per key
// (kind "1") and a list of element texts per key (kind "n").
class ShareStore
{
public:
    // Longest list an element update may grow.
    static constexpr int MaxListSize = 4096;

    // Kind "n" appends the content as one element; any other kind replaces the value.
    void update(const QString &key, const QString &kind, const QString &content);
    // Replaces element index of the list, growing it with empty elements when needed.
    // Returns false for an index out of range.
    bool updateElement(const QString &key, int index, const QString &content);
    void setValue(const QString &key, const QString &content);
    void setList(const QString &key, const QStringList &elements);

    // What a fetch returns: the value for kind "1" (empty when unknown), a JSON array of
    // the element texts for kind "n".
    QString fetch(const QString &key, const QString &kind) const;
    QString value(const QString &key) const { return m_values.value(key); }
    QStringList list(const QString &key) const { return m_lists.value(key); }
    void clear();

private:
    QHash<QString, QString> m_values;
    QHash<QString, QStringList> m_lists;
};
