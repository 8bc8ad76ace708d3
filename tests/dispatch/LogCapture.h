/*
 * Swaps in a Qt message handler while an object lives and keeps warning and critical texts in one
 * static list, which the next object empties; other messages are dropped.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the warnings logged while it lives (the test's own thread only).
class LogCapture
{
public:
    LogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    // Puts back the handler that was active before, so nested captures must end in reverse order.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    int longestLine() const
    {
        int longest = 0;
        for (const QString &line : lines())
            longest = qMax(longest, line.size());
        return longest;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            lines().append(message);
    }

    QtMessageHandler m_previous = nullptr;
};
