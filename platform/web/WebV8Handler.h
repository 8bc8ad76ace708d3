#pragma once

#include <QString>
#include <QVariantList>

// Native side of a page object that an injected script installed. The page's script checks the
// arguments and converts them (bool, int, double, string, else null) before they get here.
class WebV8Handler
{
public:
    virtual ~WebV8Handler() = default;

    // True when the function is one this handler knows.
    virtual bool execute(const QString &functionName, const QVariantList &arguments) = 0;
};
