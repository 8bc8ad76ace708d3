/*
 * Turns process arguments into an ordered list of name and value pairs, and that list back into
 * arguments. The constructor and appendSwitch both store through appendSwitchWithValue, which
 * normalizes the name; lookups normalize theirs the same way, so letter case does not matter
 * either. A repeated switch stays in the list as a further entry.
 */
#include "platform/web/WebCommandLine.h"

WebCommandLine::WebCommandLine(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // Plain arguments and a bare "--" are skipped.
        if (!argument.startsWith(QLatin1String("--")) || argument.size() == 2)
            continue;
        // The first "=" splits, so "--a=b=c" gives the name "a" and the value "b=c".
        const int equals = argument.indexOf(QLatin1Char('='));
        if (equals < 0)
            appendSwitch(argument);
        else
            appendSwitchWithValue(argument.left(equals), argument.mid(equals + 1));
    }
}

QString WebCommandLine::normalizedName(const QString &name)
{
    int start = 0;
    // At most two dashes are cut: "---x" becomes "-x".
    while (start < name.size() && start < 2 && name.at(start) == QLatin1Char('-'))
        ++start;
    return name.mid(start).toLower();
}

void WebCommandLine::appendSwitch(const QString &name)
{
    appendSwitchWithValue(name, QString());
}

void WebCommandLine::appendSwitchWithValue(const QString &name, const QString &value)
{
    const QString key = normalizedName(name);
    if (key.isEmpty())
        return;
    m_switches.append(qMakePair(key, value));
}

bool WebCommandLine::hasSwitch(const QString &name) const
{
    const QString key = normalizedName(name);
    for (const auto &entry : m_switches) {
        if (entry.first == key)
            return true;
    }
    return false;
}

QString WebCommandLine::switchValue(const QString &name) const
{
    const QString key = normalizedName(name);
    QString value;
    for (const auto &entry : m_switches) {
        if (entry.first == key)
            value = entry.second; // the last one given wins
    }
    return value;
}

QList<QPair<QString, QString>> WebCommandLine::switches() const
{
    return m_switches;
}

QStringList WebCommandLine::toArguments() const
{
    QStringList out;
    for (const auto &entry : m_switches) {
        QString argument = QLatin1String("--") + entry.first;
        // An empty value gets no "=", so "--name=" comes back as "--name".
        if (!entry.second.isEmpty())
            argument += QLatin1Char('=') + entry.second;
        out.append(argument);
    }
    return out;
}
