/*
 * Maps a board mode and page number to the shared key and cache page, and maps a received key back
 * to its cache page, by substring tests on the texts.
 */
#include "board/BoardPageKey.h"

#include "platform/system/LogText.h"

#include <QDebug>
#include <QStringList>

BoardPageKey BoardPageKey::of(const QString &mode, int page)
{
    const QString number = QString::number(page);
    // "largeppt" contains "ppt" too, so the large kind has to be kept out here.
    if (mode.contains(QLatin1String("ppt")) && !mode.contains(QLatin1String("large")))
        return {QStringLiteral("ppt:") + number, page, true};
    if (mode.contains(QLatin1String("largeppt")))
        return {QStringLiteral("largeppt:") + number, page, true};
    if (mode.contains(QLatin1String("largeboard")))
        return {QStringLiteral("largeboard"), 0, false};
    return {QStringLiteral("board"), 0, false};
}

bool BoardPageKey::pageOfKey(const QString &key, int *page)
{
    if (!key.contains(QLatin1String("ppt"))) {
        *page = 0;
        return true;
    }
    const QStringList parts = key.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    // toInt gives 0 on failure, so "ppt:x" is accepted as page 0, while "ppt:1:2" is refused
    // above.
    bool number = false;
    *page = parts.at(1).toInt(&number);
    if (!number)
        qWarning().noquote() << "whiteboard: page key" << LogText::of(key)
                             << "has no page number; read as page 0";
    return true;
}
