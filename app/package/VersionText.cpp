/*
 * Splits both texts at the dots and compares the parts as unsigned numbers from the left, so
 * "1.2.10" against "1.2.9" gives 1 at the third part, where plain text order would give -1.
 */
#include "app/package/VersionText.h"

#include <QStringList>

namespace {

qulonglong partValue(const QStringList &parts, int index)
{
    if (index >= parts.size())
        return 0;
    bool ok = false;
    const qulonglong value = parts.at(index).trimmed().toULongLong(&ok, 10);
    // A part too large for 64 bits fails to convert as well and ranks as 0.
    return ok ? value : 0;
}

} // namespace

int VersionText::compare(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const int count = qMax(left.size(), right.size());
    for (int i = 0; i < count; ++i) {
        const qulonglong x = partValue(left, i);
        const qulonglong y = partValue(right, i);
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

bool VersionText::isNewer(const QString &newest, const QString &installed)
{
    return compare(newest, installed) > 0;
}
