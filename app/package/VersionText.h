#pragma once

#include <QString>

// Dotted version texts such as "1.2.10", compared part by part as decimal numbers.
class VersionText
{
public:
    // True when newest is greater than installed. The first differing part decides; a part that
    // is missing or is no number counts as 0, so "1.2" equals "1.2.0" and "1.x" equals "1.0".
    static bool isNewer(const QString &newest, const QString &installed);
    // -1, 0 or 1 as a is smaller than, equal to or greater than b.
    static int compare(const QString &a, const QString &b);
};
