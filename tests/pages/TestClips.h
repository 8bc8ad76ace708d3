#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// Video clips made with ffmpeg when a test starts: H.264 in MP4 (index first, so a stream can
// start before the whole file has arrived), with a 440 Hz tone.
namespace TestClips {

// source: an ffmpeg source filter, e.g. "color=c=red:s=320x180"; seconds: the length; chain:
// filters after the source (",drawbox=...").
inline bool make(const QString &path, const QString &source, double seconds, const QString &chain = QString())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString length = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                  QStringLiteral("error"),        QStringLiteral("-y"),
                  QStringLiteral("-f"),           QStringLiteral("lavfi"),
                  QStringLiteral("-i"),           source + QStringLiteral(":r=25:d=") + length + chain,
                  QStringLiteral("-f"),           QStringLiteral("lavfi"),
                  QStringLiteral("-i"),           QStringLiteral("sine=frequency=440:duration=") + length,
                  QStringLiteral("-c:v"),         QStringLiteral("libx264"),
                  QStringLiteral("-preset"),      QStringLiteral("ultrafast"),
                  QStringLiteral("-pix_fmt"),     QStringLiteral("yuv420p"),
                  QStringLiteral("-c:a"),         QStringLiteral("aac"),
                  QStringLiteral("-shortest"),    QStringLiteral("-movflags"),
                  QStringLiteral("+faststart"),   path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0 && QFileInfo(path).size() > 0;
}

} // namespace TestClips
