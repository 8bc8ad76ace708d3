#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Folds the messages that libvlc repeats (the same error for every block of a stream, hundreds a
// second) so that the log gets each kind of message once, and then now and again one line with
// the number of repeats, instead of a line per block that would soon fill the log.
//
// A kind is a message's text with its numbers left out (kindOf): repeats whose times, sizes or
// addresses differ are one kind, and a summary quotes the latest of them. Not thread-safe: the
// caller serialises.
class VlcLogFilter
{
public:
    // A kind's repeats are summed up in one line at most this often.
    static constexpr qint64 SummaryIntervalMs = 30000;
    // Kinds remembered at once; a new kind beyond them sums up and forgets the one whose last
    // line is the oldest.
    static constexpr int MaxKinds = 64;

    // The text with every number (decimal, or hexadecimal after "0x") written as "#".
    static QByteArray kindOf(const QString &text);

    // The lines to log for a message of this kind with this text, at nowMs of a monotonic clock:
    // the text itself the first time; nothing for a repeat; a summary of the repeats so far once
    // the kind's last line is SummaryIntervalMs old.
    QStringList take(const QByteArray &kind, const QString &text, qint64 nowMs);
    // The summaries of the repeats not reported yet, in the order the kinds first came; the
    // filter starts afresh.
    QStringList flush();

    // "<text> (repeated <count> times in <seconds> s)", "once" for a count of 1; the span is cut to
    // whole seconds.
    static QString summary(const QString &text, int count, qint64 spanMs);

private:
    struct Kind
    {
        QString latestText;
        int repeats = 0;       // since the kind's last line
        qint64 reportedAt = 0; // the kind's last line
        qint64 latestRepeat = 0;
        quint64 order = 0; // when the kind first came
    };
    void forgetOldest(QStringList *lines);

    QHash<QByteArray, Kind> m_kinds;
    quint64 m_nextOrder = 0;
};
