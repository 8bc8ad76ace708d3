#include "platform/vlc/VlcInstance.h"

#include "platform/system/LogText.h"

#include <vlc/vlc.h>

#include <QByteArray>
#include <QVector>
#include <QtDebug>

#include <cstdarg>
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

// Runs on libvlc's threads: only formats the text and hands it to the log.
void logMessage(void *data, int level, const libvlc_log_t *context, const char *format, va_list args)
{
    Q_UNUSED(data);
    Q_UNUSED(context);
    if (level < LIBVLC_ERROR || hardwareFallback(format))
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qWarning().noquote() << "libvlc:" << LogText::of(QString::fromUtf8(text), LogText::MessageLength);
}

} // namespace

VlcInstance::VlcInstance(const QStringList &args, QObject *parent) : QObject(parent)
{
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
    libvlc_log_set(m_instance, logMessage, nullptr);
    libvlc_set_user_agent(m_instance, "Quillory", "Quillory");
}

VlcInstance::~VlcInstance()
{
    if (m_instance) {
        libvlc_log_unset(m_instance);
        libvlc_release(m_instance);
    }
}

QString VlcInstance::version()
{
    return QString::fromLatin1(libvlc_get_version());
}
