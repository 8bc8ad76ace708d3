// A 1280x720 clip at 25 fps played to its end by the recorded-lesson player (decoding, the memory
// output, painting into a 710 x 420 window) against bare libvlc decoding the same clip to its
// dummy video output: process CPU time of each and their ratio, pictures delivered and painted.
// QUILLORY_BENCH_SECONDS sets the clip's length (4 s by default).

#include "lobby/VideoPlayer.h"
#include "platform/vlc/VlcCommon.h"
#include "platform/vlc/VlcInstance.h"
#include "platform/vlc/VlcMedia.h"
#include "platform/vlc/VlcMediaPlayer.h"
#include "platform/vlc/VlcVideoFrames.h"
#include "platform/vlc/VlcWidgetVideo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <sys/resource.h>

#include <cstdio>

namespace {

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool makeClip(const QString &path, int seconds)
{
    const QString length = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-hide_banner", "-loglevel", "error",      "-y",
                  "-f",           "lavfi",     "-i",         "testsrc2=s=1280x720:r=25:d=" + length,
                  "-f",           "lavfi",     "-i",         "sine=frequency=440:duration=" + length,
                  "-c:v",         "libx264",   "-preset",    "veryfast",
                  "-pix_fmt",     "yuv420p",   "-c:a",       "aac",
                  "-shortest",    "-movflags", "+faststart", path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

// Runs the event loop until the player reports the end (or an error, or the time-out).
bool playToEnd(VlcMediaPlayer *player, int timeoutMs)
{
    QEventLoop loop;
    bool ended = false;
    QObject::connect(player, &VlcMediaPlayer::end, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QObject::connect(player, &VlcMediaPlayer::error, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return ended;
}

class PaintCounter : public QObject
{
public:
    long paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // No sound card on the machines that run this.
    qputenv("VLC_ARGS", "--aout=dummy");
    QApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIsSet("QUILLORY_BENCH_SECONDS")
                            ? qMax(1, qEnvironmentVariableIntValue("QUILLORY_BENCH_SECONDS"))
                            : 4;
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip720.mp4");
    if (!dir.isValid() || !makeClip(clip, seconds)) {
        std::fprintf(stderr, "bench_player: ffmpeg could not make the clip\n");
        return 1;
    }
    const int timeoutMs = seconds * 1000 * 4 + 10000;

    // Bare libvlc: decoding to the dummy video output.
    double bareCpu = 0;
    qint64 bareWall = 0;
    {
        VlcInstance instance(VlcCommon::args() << "--vout=dummy");
        VlcMedia media(clip, true, &instance);
        VlcMediaPlayer player(&instance);
        QElapsedTimer wall;
        wall.start();
        const double cpu = processCpuSeconds();
        player.open(&media);
        if (!playToEnd(&player, timeoutMs)) {
            std::fprintf(stderr, "bench_player: the bare player did not reach the end\n");
            return 1;
        }
        bareCpu = processCpuSeconds() - cpu;
        bareWall = wall.elapsed();
    }

    // The recorded-lesson player in its window.
    double playerCpu = 0;
    qint64 playerWall = 0;
    quint64 delivered = 0;
    long painted = 0;
    {
        VideoPlayer player;
        player.resize(710, 420);
        player.show();
        PaintCounter counter;
        player.videoWidget()->installEventFilter(&counter);
        QElapsedTimer wall;
        wall.start();
        const double cpu = processCpuSeconds();
        player.openMedia(QUrl::fromLocalFile(clip).toString());
        if (!playToEnd(player.mediaPlayer(), timeoutMs)) {
            std::fprintf(stderr, "bench_player: the player did not reach the end\n");
            return 1;
        }
        playerCpu = processCpuSeconds() - cpu;
        playerWall = wall.elapsed();
        delivered = player.videoWidget()->frames()->pictureCount();
        painted = counter.paints;
    }

    std::printf("clip: 1280x720, 25 fps, %d s (%d pictures)\n", seconds, seconds * 25);
    std::printf("bare libvlc, dummy output: %.0f ms CPU (%.1f ms per video second), %lld ms wall\n",
                bareCpu * 1000, bareCpu * 1000 / seconds, static_cast<long long>(bareWall));
    std::printf("recorded-lesson player:    %.0f ms CPU (%.1f ms per video second), %lld ms wall\n",
                playerCpu * 1000, playerCpu * 1000 / seconds, static_cast<long long>(playerWall));
    std::printf("pictures delivered %llu, painted %ld\n", static_cast<unsigned long long>(delivered),
                painted);
    std::printf("CPU ratio player / bare libvlc: %.2f\n", bareCpu > 0 ? playerCpu / bareCpu : 0.0);
    return 0;
}
