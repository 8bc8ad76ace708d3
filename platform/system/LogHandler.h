#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Qt message handler that appends every message as one line to a log file.
// The client logs to "applog.txt" and deletes it once it has grown past 5 MB;
// the updater logs to "updateLog.txt" without a limit.
class LogHandler
{
public:
    static constexpr qint64 DefaultMaxSize = 5242880;

    // Sets the file and the limit (0: never deleted) and installs the handler.
    static void install(const QString &filePath = QStringLiteral("applog.txt"),
                        qint64 maxSize = DefaultMaxSize);
    // Puts back the handler that was there before install.
    static void uninstall();

    static QString filePath();
    static qint64 maxSize();

    // "Debug:", "Warning:", "Critical:", "Fatal:"; empty for informational messages.
    static QString levelWord(QtMsgType type);
    // The line without its CR LF: "%1 %2 %3%4" of level, place, message and time, the message's
    // line breaks and other control characters written as escapes (LogText::escaped).
    static QString formatLine(QtMsgType type, const QMessageLogContext &context, const QString &message,
                              const QDateTime &time);
    static QString timeText(const QDateTime &time);

    // The handler itself; safe to call from any thread, writes whole lines.
    static void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
};
