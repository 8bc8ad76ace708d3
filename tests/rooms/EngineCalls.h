#pragma once

#include <QRegularExpression>
#include <QStringList>

// The simulated engine's call log cut down to what tells channels, roles, pictures and
// microphones apart, one short line per call: "leave", "join <token> <channel>", "role <n>",
// "local picture", "remote <uid> view|null", "encoder", "volume reports",
// "microphone muted|open", "peer audio|video <uid> muted|on". Other calls are left out.
namespace EngineCalls {

inline QStringList channelCalls(const QStringList &log)
{
    static const QRegularExpression join(QStringLiteral(R"(^joinChannel\(([^,]*), ([^,]*), )"));
    static const QRegularExpression peer(
        QStringLiteral(R"(rtc\.(audio|video)\.mute_peer, \{"uid":(\d+),"mute":(\w+))"));
    static const QRegularExpression remote(QStringLiteral(R"(^setupRemoteVideo\((\d+), (\w+),)"));
    QStringList out;
    for (const QString &line : log) {
        QRegularExpressionMatch m;
        if (line == QLatin1String("leaveChannel()"))
            out << QStringLiteral("leave");
        else if ((m = join.match(line)).hasMatch())
            out << QStringLiteral("join %1 %2").arg(m.captured(1), m.captured(2));
        else if (line.startsWith(QLatin1String("setClientRole(")))
            out << QStringLiteral("role ") + line.mid(14, 1);
        else if (line.startsWith(QLatin1String("setupLocalVideo(")))
            out << QStringLiteral("local picture");
        else if ((m = remote.match(line)).hasMatch())
            out << QStringLiteral("remote %1 %2").arg(m.captured(1), m.captured(2));
        else if (line.startsWith(QLatin1String("setVideoEncoderConfiguration(")))
            out << QStringLiteral("encoder");
        else if (line.contains(QLatin1String("che.audio.volume_indication")))
            out << QStringLiteral("volume reports");
        else if (line.contains(QLatin1String(R"("rtc.audio.mute_me":true)")))
            out << QStringLiteral("microphone muted");
        else if (line.contains(QLatin1String(R"("rtc.audio.mute_me":false)")))
            out << QStringLiteral("microphone open");
        else if ((m = peer.match(line)).hasMatch())
            out << QStringLiteral("peer %1 %2 %3")
                       .arg(m.captured(1), m.captured(2),
                            m.captured(3) == QLatin1String("true") ? QStringLiteral("muted")
                                                                   : QStringLiteral("on"));
    }
    return out;
}

} // namespace EngineCalls
