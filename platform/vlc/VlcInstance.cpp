#include "platform/vlc/VlcInstance.h"

#include "platform/system/LogText.h"

#include <vlc/vlc.h>

#include <QByteArray>
#include <QMutexLocker>
#include <QVector>
#include <QtDebug>

#include <cstdio>
#include <cstring>

namespace {

// What libvlc reports when the video widget refuses pictures in a graphics card's memory, before it
// falls back to decoded pictures: expected, so not worth a warning.
bool hardwareFallback(const char *format)
{
    static const char *const texts[] = {"video format setup failure (no pictures)",
                                        "video output creation failed", "failed to create video output"};
    for (const char *text : texts) {
        if (std::strcmp(format, text) == 0)
            return true;
    }
    return false;
}

// What a decoder reports for each block of sound when no audio output could be opened (no sound
// device): libvlc tries again with the next block, hundreds of times a second.
bool audioOutputFailure(const char *format)
{
    return std::strcmp(format, "failed to create audio output") == 0;
}

void logLines(const QStringList &lines)
{
    for (const QString &line : lines)
        qWarning().noquote() << "libvlc:" << line;
}

} // namespace

VlcInstance::VlcInstance(const QStringList &args, QObject *parent) : QObject(parent)
{
    m_clock.start();
    QVector<QByteArray> bytes;
    bytes.reserve(args.size());
    for (const QString &arg : args)
        bytes.append(arg.toLocal8Bit());
    QVector<const char *> argv;
    argv.reserve(bytes.size());
    for (const QByteArray &arg : qAsConst(bytes))
        argv.append(arg.constData());
    m_instance = libvlc_new(argv.size(), argv.constData());
    if (!m_instance) {
        qWarning() << "libvlc could not start with" << args;
        return;
    }
    libvlc_log_set(m_instance, &VlcInstance::logMessage, this);
    libvlc_set_user_agent(m_instance, "Quillory", "Quillory");
}

VlcInstance::~VlcInstance()
{
    if (!m_instance)
        return;
    // After this no message arrives: the repeats not summed up yet go to the log now.
    libvlc_log_unset(m_instance);
    QStringList lines;
    {
        QMutexLocker locker(&m_logMutex);
        lines = m_logFilter.flush();
    }
    logLines(lines);
    libvlc_release(m_instance);
}

// Runs on libvlc's threads: formats the text and hands it to the log through the filter.
void VlcInstance::logMessage(void *data, int level, const libvlc_log_t *context, const char *format,
                             va_list args)
{
    Q_UNUSED(context);
    auto *self = static_cast<VlcInstance *>(data);
    if (level < LIBVLC_ERROR || hardwareFallback(format))
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    const QString line = LogText::of(QString::fromUtf8(text), LogText::MessageLength);
    {
        QMutexLocker locker(&self->m_logMutex);
        logLines(self->m_logFilter.take(VlcLogFilter::kindOf(line), line, self->m_clock.elapsed()));
    }
    if (audioOutputFailure(format) && !self->m_audioOutputFailed.exchange(true))
        emit self->noAudioOutput();
}

QString VlcInstance::version()
{
    return QString::fromLatin1(libvlc_get_version());
}
