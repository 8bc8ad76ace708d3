#include "platform/system/LogHandler.h"

#include "platform/system/LogText.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

namespace {

// Guards the settings below and every access to the file, so lines never interleave.
QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &currentPath()
{
    static QString path = QStringLiteral("applog.txt");
    return path;
}

qint64 s_maxSize = LogHandler::DefaultMaxSize;
QtMessageHandler s_previous = nullptr;
bool s_installed = false;

} // namespace

void LogHandler::install(const QString &filePath, qint64 maxSize)
{
    {
        QMutexLocker locker(&logMutex());
        currentPath() = filePath;
        s_maxSize = maxSize;
    }
    QtMessageHandler previous = qInstallMessageHandler(&LogHandler::logMessageHandler);
    if (!s_installed)
        s_previous = previous;
    s_installed = true;
}

void LogHandler::uninstall()
{
    if (!s_installed)
        return;
    qInstallMessageHandler(s_previous);
    s_previous = nullptr;
    s_installed = false;
}

QString LogHandler::filePath()
{
    QMutexLocker locker(&logMutex());
    return currentPath();
}

qint64 LogHandler::maxSize()
{
    QMutexLocker locker(&logMutex());
    return s_maxSize;
}

QString LogHandler::levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("Debug:");
    case QtWarningMsg:
        return QStringLiteral("Warning:");
    case QtCriticalMsg:
        return QStringLiteral("Critical:");
    case QtFatalMsg:
        return QStringLiteral("Fatal:");
    default:
        return QString();
    }
}

QString LogHandler::timeText(const QDateTime &time)
{
    // "ddd" is the abbreviated day name of the system's language, right after the seconds.
    return QStringLiteral("(%1)").arg(time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ssddd")));
}

QString LogHandler::formatLine(QtMsgType type, const QMessageLogContext &context, const QString &message,
                               const QDateTime &time)
{
    const QString place =
        QStringLiteral("File:(%1)Line:(%2)")
            .arg(QString::fromUtf8(context.file ? context.file : ""), QString::number(context.line));
    // Each message one line, whatever it holds: a line break that a log statement let through
    // would start a line that reads like an entry of its own.
    return QStringLiteral("%1 %2 %3%4")
        .arg(levelWord(type), place, LogText::escaped(message), timeText(time));
}

void LogHandler::logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker locker(&logMutex());
    const QString line = formatLine(type, context, message, QDateTime::currentDateTime());

    const QString path = currentPath();
    if (s_maxSize > 0) {
        const QFileInfo info(path);
        if (info.exists() && info.size() > s_maxSize)
            QFile::remove(path);
    }

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // nowhere to report a log failure
    QTextStream stream(&file);
    stream << line << "\r\n";
    stream.flush();
    file.close();
}
