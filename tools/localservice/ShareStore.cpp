#include "tools/localservice/ShareStore.h"

#include <QJsonArray>
#include <QJsonDocument>

void ShareStore::update(const QString &key, const QString &kind, const QString &content)
{
    if (kind == QLatin1String("n"))
        m_lists[key].append(content);
    else
        m_values.insert(key, content);
}

bool ShareStore::updateElement(const QString &key, int index, const QString &content)
{
    if (index < 0 || index >= MaxListSize)
        return false;
    QStringList &elements = m_lists[key];
    while (elements.size() <= index)
        elements.append(QString());
    elements[index] = content;
    return true;
}

void ShareStore::setValue(const QString &key, const QString &content)
{
    m_values.insert(key, content);
}

void ShareStore::setList(const QString &key, const QStringList &elements)
{
    m_lists.insert(key, elements);
}

QString ShareStore::fetch(const QString &key, const QString &kind) const
{
    if (kind != QLatin1String("n"))
        return m_values.value(key);
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(m_lists.value(key))).toJson(QJsonDocument::Compact));
}

void ShareStore::clear()
{
    m_values.clear();
    m_lists.clear();
}
