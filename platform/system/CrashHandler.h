#pragma once

#include "platform/system/LogHandler.h"

#include <QDateTime>
#include <QDir>
#include <QString>

// Writes a dump into "../dmp/" (relative to the working directory) when the process
// crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and appends the crash lines to the
// log file. The handler only makes async-signal-safe calls: it takes no lock, so it works
// even when the crashing thread held the log mutex. Nothing is asked here; the next start
// offers the report (CrashReportCheck).
class CrashHandler
{
public:
    // Every path and text the handler needs is prepared now, since nothing may be built
    // once a signal arrives. Returns false when the handler could not be installed.
    // logLimit: a log file larger than this is replaced before a crash line goes in, as the log
    // handler does; 0 never replaces it.
    static bool install(const QString &workingDirectory = QDir::currentPath(),
                        const QString &logFile = QStringLiteral("applog.txt"),
                        qint64 logLimit = LogHandler::DefaultMaxSize);

    // "<working directory>/../dmp", cleaned.
    static QString dumpDirectory(const QString &workingDirectory);
    // "yyyy_MM_dd_hh_mm_ss.dmp"
    static QString dumpFileName(const QDateTime &time);
};
