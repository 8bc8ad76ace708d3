/*
 * Thins out repeated messages with a table that holds one entry per kind. take() returns the text
 * of a new kind at once and stores it; a repeat is only counted until enough time has passed since
 * the kind's last line. Entries leave the table through forgetOldest() when it is full or through
 * flush(), and both turn unreported repeats into a summary first.
 */
#include "platform/vlc/VlcLogFilter.h"

#include <QVector>

#include <algorithm>
#include <cctype>

QByteArray VlcLogFilter::kindOf(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray kind;
    kind.reserve(bytes.size());
    auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (int i = 0; i < bytes.size();) {
        const char c = bytes.at(i);
        // A hex digit must follow the "x": "0x7f3a" becomes one "#", while "0xzz" falls through to
        // the decimal branch and becomes "#xzz".
        if (c == '0' && i + 2 < bytes.size() && (bytes.at(i + 1) == 'x' || bytes.at(i + 1) == 'X') &&
            isHex(bytes.at(i + 2))) {
            i += 2;
            while (i < bytes.size() && isHex(bytes.at(i)))
                ++i;
            kind += '#';
        } else if (isDigit(c)) {
            while (i < bytes.size() && isDigit(bytes.at(i)))
                ++i;
            kind += '#';
        } else {
            kind += c;
            ++i;
        }
    }
    return kind;
}

QStringList VlcLogFilter::take(const QByteArray &kind, const QString &text, qint64 nowMs)
{
    QStringList lines;
    auto it = m_kinds.find(kind);
    if (it == m_kinds.end()) {
        // Room is made before the insert, so the new kind can't be the one dropped, and the
        // dropped kind's summary comes ahead of the new text.
        if (m_kinds.size() >= MaxKinds)
            forgetOldest(&lines);
        Kind fresh;
        fresh.latestText = text;
        fresh.reportedAt = nowMs;
        fresh.latestRepeat = nowMs;
        fresh.order = m_nextOrder++;
        m_kinds.insert(kind, fresh);
        lines << text;
        return lines;
    }
    Kind &seen = it.value();
    ++seen.repeats;
    seen.latestText = text;
    seen.latestRepeat = nowMs;
    // Only an arriving repeat triggers a summary: after a first line at 0 ms, repeats at 10000 and
    // 29999 return nothing, and one at 30000 reports 3 repeats in 30 s.
    if (nowMs - seen.reportedAt >= SummaryIntervalMs) {
        lines << summary(seen.latestText, seen.repeats, nowMs - seen.reportedAt);
        seen.repeats = 0;
        seen.reportedAt = nowMs;
    }
    return lines;
}

QStringList VlcLogFilter::flush()
{
    QVector<Kind> kinds;
    for (const Kind &kind : qAsConst(m_kinds)) {
        if (kind.repeats > 0)
            kinds << kind;
    }
    // QHash iterates in no defined order, so the first-come order is restored from the counter.
    std::sort(kinds.begin(), kinds.end(), [](const Kind &a, const Kind &b) { return a.order < b.order; });
    QStringList lines;
    for (const Kind &kind : qAsConst(kinds))
        lines << summary(kind.latestText, kind.repeats, kind.latestRepeat - kind.reportedAt);
    m_kinds.clear();
    return lines;
}

QString VlcLogFilter::summary(const QString &text, int count, qint64 spanMs)
{
    const QString times = count == 1 ? QStringLiteral("once") : QStringLiteral("%1 times").arg(count);
    return QStringLiteral("%1 (repeated %2 in %3 s)").arg(text, times).arg(qMax<qint64>(0, spanMs) / 1000);
}

void VlcLogFilter::forgetOldest(QStringList *lines)
{
    auto oldest = m_kinds.begin();
    for (auto it = m_kinds.begin(); it != m_kinds.end(); ++it) {
        if (it.value().reportedAt < oldest.value().reportedAt)
            oldest = it;
    }
    if (oldest == m_kinds.end())
        return;
    // This refers into the table, so the summary has to be built before the erase.
    const Kind &kind = oldest.value();
    if (kind.repeats > 0)
        *lines << summary(kind.latestText, kind.repeats, kind.latestRepeat - kind.reportedAt);
    m_kinds.erase(oldest);
}
