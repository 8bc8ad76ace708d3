/*
 * Turns the simulated engine's call log, which is a list of text lines, into short phrases a test
 * can compare as a string list. A line that holds no known key adds nothing, and one line may add
 * several phrases.
 */
#pragma once

#include "media/AgoraRtcEngineInterface.h"
#include "platform/rtc/SimRtcEngine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

inline agora::rtc::SimRtcEngine *simEngine()
{
    return agora::rtc::SimRtcEngine::fromEngine(AgoraRtcEngineInterface::instance()->engine());
}

// The media switches the engine was given, in order, in short: "camera off", "video muted",
// "mic unmuted", "peer 12 muted", "peer video 100 muted"; with the canvases, also "canvas 100 view"
// or "canvas 100 null".
inline QStringList mediaCalls(bool withCanvases = false)
{
    QStringList out;
    // Finds the quoted key with its colon and looks at what follows directly:
    // "rtc.audio.mute_me":true gives "mic muted", another value gives "mic unmuted". A line
    // without the key gives an empty string, which the loop below skips.
    const auto word = [](const QString &line, const char *key, const char *on, const char *off) {
        const QString quoted = QStringLiteral("\"%1\":").arg(QLatin1String(key));
        const int at = line.indexOf(quoted);
        if (at < 0)
            return QString();
        return QString::fromLatin1(line.mid(at + quoted.size()).startsWith(QLatin1String("true")) ? on : off);
    };
    for (const QString &line : simEngine()->callLog()) {
        for (const QString &fact : {word(line, "rtc.video.capture", "camera on", "camera off"),
                                    word(line, "rtc.video.mute_me", "video muted", "video unmuted"),
                                    word(line, "rtc.audio.mute_me", "mic muted", "mic unmuted")}) {
            if (!fact.isEmpty())
                out << fact;
        }
        if (withCanvases && line.startsWith(QLatin1String("setupRemoteVideo("))) {
            // "setupRemoteVideo(" has 17 characters, so this starts at the first argument.
            const QStringList args = line.mid(17).split(QStringLiteral(", "));
            out << QStringLiteral("canvas %1 %2").arg(args.value(0), args.value(1));
        }
        for (const char *peer : {"rtc.audio.mute_peer", "rtc.video.mute_peer"}) {
            if (!line.contains(QLatin1String(peer)))
                continue;
            // The line's last character follows the object and is cut off; left in, the JSON would
            // not parse and the peer would read as 0 and unmuted.
            const QJsonObject object =
                QJsonDocument::fromJson(line.mid(line.indexOf(QLatin1Char('{'))).chopped(1).toUtf8())
                    .object();
            out << QStringLiteral("peer %1%2 %3")
                       .arg(QLatin1String(qstrcmp(peer, "rtc.video.mute_peer") == 0 ? "video " : ""))
                       .arg(qint64(object.value(QStringLiteral("uid")).toDouble()))
                       .arg(object.value(QStringLiteral("mute")).toBool() ? QStringLiteral("muted")
                                                                          : QStringLiteral("unmuted"));
        }
    }
    return out;
}
