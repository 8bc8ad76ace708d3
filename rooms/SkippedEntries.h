#pragma once

#include "platform/system/LogText.h"

#include <QDebug>
#include <QString>

// Counts the unreadable entries of one received value and logs them in one line, with the
// first of them, when it goes: a hostile list of a million entries gives one log line.
class SkippedEntries
{
public:
    explicit SkippedEntries(const char *what) : m_what(QString::fromUtf8(what)) {}
    ~SkippedEntries()
    {
        if (m_count > 0)
            qWarning().noquote() << m_what + QLatin1Char(':') << m_count
                                 << "unreadable entries left out, the first:" << m_first;
    }
    SkippedEntries(const SkippedEntries &) = delete;
    SkippedEntries &operator=(const SkippedEntries &) = delete;

    void add(const QString &text)
    {
        if (m_count++ == 0)
            m_first = LogText::of(text);
    }
    int count() const { return m_count; }

private:
    QString m_what;
    QString m_first;
    int m_count = 0;
};
