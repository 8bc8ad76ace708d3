/*
 * Swaps in its own Qt message handler while an object lives and gathers the texts in a static
 * list, since the handler is a plain function without an object.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

// The warnings logged while it lives (the test's own thread).
class WarningLog
{
public:
    WarningLog()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    bool any() const { return !lines().isEmpty(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        // Nothing goes on to the previous handler; debug and info messages are dropped.
        if (type == QtWarningMsg || type == QtCriticalMsg)
            lines().append(message);
    }

    QtMessageHandler m_previous = nullptr;
};
