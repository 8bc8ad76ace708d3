/*
 * Makes the simulated engine and, when a JSON script is found, loads it before the client gets the
 * engine.
 */
#include "platform/rtc/RtcEngineFactory.h"

#include "platform/rtc/SimRtcEngine.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace agora {
namespace rtc {

namespace {
// The path is a local static, so it is constructed on first use.
QString &scriptFile()
{
    static QString path;
    return path;
}
} // namespace

void setEngineScriptFile(const QString &path)
{
    scriptFile() = path;
}

IRtcEngine *createAgoraRtcEngine()
{
    auto *engine = new SimRtcEngine;
    const bool named = !scriptFile().isEmpty();
    const QString script = named ? scriptFile() : QDir::current().filePath(QStringLiteral("rtc-script.json"));
    // Without a named file a script is optional, so its absence is silent; a named file that
    // cannot be read leads to the warning below.
    if (!named && !QFile::exists(script))
        return engine;
    QFile file(script);
    QJsonParseError error{};
    const QJsonDocument doc = file.open(QIODevice::ReadOnly)
                                  ? QJsonDocument::fromJson(file.read(1 << 20), &error)
                                  : QJsonDocument();
    if (doc.isObject())
        engine->loadScript(doc.object());
    else
        qWarning() << "rtc script not loaded:" << script << error.errorString();
    return engine;
}

} // namespace rtc
} // namespace agora
