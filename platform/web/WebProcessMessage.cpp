/*
 * Stores a message's name with its ordered arguments, and sorts argument values into the bridge's
 * own types so that receivers can check them before converting.
 */
#include "platform/web/WebProcessMessage.h"

WebProcessMessage::WebProcessMessage(const QString &name) : m_name(name) {}

QString WebProcessMessage::name() const
{
    return m_name;
}

QVariantList WebProcessMessage::arguments() const
{
    return m_arguments;
}

void WebProcessMessage::setArguments(const QVariantList &arguments)
{
    m_arguments = arguments;
}

void WebProcessMessage::appendArgument(const QVariant &value)
{
    m_arguments.append(value);
}

WebValueType WebProcessMessage::valueType(const QVariant &value)
{
    // Tested first, so a null value that has a type still counts as Null.
    if (!value.isValid() || value.isNull())
        return WebValueType::Null;
    // The cast lets the variant's type be compared with QMetaType ids.
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool:
        return WebValueType::Bool;
    case QMetaType::Int:
        return WebValueType::Int;
    case QMetaType::Double:
        return WebValueType::Double;
    case QMetaType::QString:
        return WebValueType::String;
    case QMetaType::QByteArray:
        return WebValueType::Binary;
    case QMetaType::QVariantMap:
        return WebValueType::Dictionary;
    case QMetaType::QVariantList:
        return WebValueType::List;
    // Integers of other widths land here too: a qint64 is Invalid, not Int.
    default:
        return WebValueType::Invalid;
    }
}
