#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The switches of one process. Names are kept without their leading dashes, so
// "--disable-web-security" and "disable-web-security" are the same switch.
class WebCommandLine
{
public:
    WebCommandLine() = default;
    // Reads "--name" and "--name=value" arguments; other arguments are kept as they are.
    explicit WebCommandLine(const QStringList &arguments);

    void appendSwitch(const QString &name);
    void appendSwitchWithValue(const QString &name, const QString &value);
    bool hasSwitch(const QString &name) const;
    QString switchValue(const QString &name) const;

    // Switches in the order they were given or appended, each as (name, value).
    QList<QPair<QString, QString>> switches() const;
    // "--name" or "--name=value" for every switch, in order.
    QStringList toArguments() const;

    static QString normalizedName(const QString &name);

private:
    QList<QPair<QString, QString>> m_switches;
};
