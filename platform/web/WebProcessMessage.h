#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// The two sides of the page bridge. They live in one process here but only talk through
// queued process messages, as separate processes would.
enum class WebProcessId
{
    Browser,
    Renderer
};

// Type of one argument of a process message. Lists are QVariantList, dictionaries QVariantMap.
enum class WebValueType
{
    Null,
    Bool,
    Int,
    Double,
    String,
    Binary,
    Dictionary,
    List,
    Invalid
};

// A named message with a list of values that crosses between the browser and the render side.
class WebProcessMessage
{
public:
    explicit WebProcessMessage(const QString &name = QString());

    QString name() const;
    QVariantList arguments() const;
    void setArguments(const QVariantList &arguments);
    void appendArgument(const QVariant &value);

    // Null is an invalid or null QVariant; unknown variant types count as Invalid.
    static WebValueType valueType(const QVariant &value);

private:
    QString m_name;
    QVariantList m_arguments;
};
