#include "platform/rtc/RtcEngineFactory.h"

#include "platform/rtc/SimRtcEngine.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace agora {
namespace rtc {

IRtcEngine *createAgoraRtcEngine()
{
    auto *engine = new SimRtcEngine;
    // The demo scripts the remote side with a JSON file named in the environment.
    const QString script = qEnvironmentVariable("QUILLORY_RTC_SCRIPT");
    if (!script.isEmpty()) {
        QFile file(script);
        QJsonParseError error{};
        const QJsonDocument doc = file.open(QIODevice::ReadOnly)
                                      ? QJsonDocument::fromJson(file.read(1 << 20), &error)
                                      : QJsonDocument();
        if (doc.isObject())
            engine->loadScript(doc.object());
        else
            qWarning() << "rtc script not loaded:" << script << error.errorString();
    }
    return engine;
}

} // namespace rtc
} // namespace agora
