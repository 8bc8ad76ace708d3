// A 1280x720 clip at 25 fps (pictures only) played to its end by the recorded-lesson player against
// bare libvlc playing the same clip into a window of its own through libvlc's own window output.
// Both decode in software with libvlc's decoder (the player's memory output takes decoded pictures
// only; the bare side is told so), both show every picture in a shown window of the same size, and
// the libvlc modules each side used are printed from libvlc's log. Prints the process CPU time of
// each side, the pictures each showed, and the ratio against its target.
//
// Short mode: one run of each side on a 4 s clip; --long: three runs of each on a 10 s clip
// (QUILLORY_BENCH_SECONDS sets the clip's length).

#include "bench/BenchMode.h"
#include "lobby/VideoPlayer.h"
#include "platform/vlc/VlcCommon.h"
#include "platform/vlc/VlcInstance.h"
#include "platform/vlc/VlcMedia.h"
#include "platform/vlc/VlcMediaPlayer.h"
#include "platform/vlc/VlcVideoFrames.h"
#include "platform/vlc/VlcWidgetVideo.h"

#include <vlc/vlc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

const double Target = 1.3;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool makeClip(const QString &path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=s=1280x720:r=25:d=" + QString::number(seconds), "-c:v", "libx264",
                            "-preset", "veryfast", "-pix_fmt", "yuv420p", "-movflags", "+faststart", path});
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

bool showAndWaitForExposure(QWidget *widget)
{
    widget->show();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QWindow *window = widget->window()->windowHandle();
        if (window && window->isExposed())
            return true;
    }
    return false;
}

// What libvlc's log says about the modules an instance used for the video.
class ModuleLog
{
public:
    explicit ModuleLog(libvlc_instance_t *instance) : m_instance(instance)
    {
        if (m_instance)
            libvlc_log_set(m_instance, &ModuleLog::message, this);
    }
    ~ModuleLog()
    {
        if (m_instance)
            libvlc_log_unset(m_instance);
    }
    ModuleLog(const ModuleLog &) = delete;
    ModuleLog &operator=(const ModuleLog &) = delete;

    // Pictures that libvlc dropped rather than showed (late, or the output changed).
    int dropped() const
    {
        QMutexLocker locker(&m_mutex);
        return m_dropped;
    }

    // "decoder avcodec (software, frame thread mode with 6 threads), output xcb_x11, converters ..."
    QString summary() const
    {
        QMutexLocker locker(&m_mutex);
        const QString decoder = m_decoder.isEmpty() ? QStringLiteral("?") : m_decoder;
        QString text =
            QStringLiteral("decoder %1 (%2%3), output %4, converters %5")
                .arg(decoder,
                     m_hardware.isEmpty() ? QStringLiteral("software")
                                          : QStringLiteral("hardware ") + m_hardware,
                     m_threads.isEmpty() ? QString() : QStringLiteral(", ") + m_threads,
                     m_output.isEmpty() ? QStringLiteral("?") : m_output.join(QLatin1Char('/')),
                     m_converters.isEmpty() ? QStringLiteral("none") : m_converters.join(QLatin1Char('/')));
        return text;
    }

private:
    static void message(void *data, int level, const libvlc_log_t *context, const char *format, va_list args)
    {
        Q_UNUSED(level);
        const char *object = nullptr;
        const char *header = nullptr;
        uintptr_t id = 0;
        libvlc_log_get_object(context, &object, &header, &id);
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        static_cast<ModuleLog *>(data)->take(QString::fromUtf8(text),
                                             QString::fromUtf8(object ? object : "?"));
    }

    void take(const QString &text, const QString &object)
    {
        static const QRegularExpression used(
            QStringLiteral("^using (video decoder|hw decoder|vout display|video "
                           "converter) module \"([^\"]+)\""));
        static const QRegularExpression threads(
            QStringLiteral("^using (\\w+ thread mode with \\d+ threads)"));
        QMutexLocker locker(&m_mutex);
        const QRegularExpressionMatch match = used.match(text);
        if (match.hasMatch()) {
            const QString kind = match.captured(1);
            const QString module = match.captured(2);
            if (kind == QLatin1String("video decoder"))
                m_decoder = module;
            else if (kind == QLatin1String("hw decoder"))
                m_hardware = module;
            else if (kind == QLatin1String("vout display") && !m_output.contains(module))
                m_output.append(module);
            else if (kind == QLatin1String("video converter") &&
                     !m_converters.contains(module + QLatin1String(" in ") + object))
                m_converters.append(module + QLatin1String(" in ") + object);
            return;
        }
        if (text.startsWith(QLatin1String("picture is too late to be displayed")) ||
            text.contains(QLatin1String("dropping frame"))) {
            ++m_dropped;
            return;
        }
        const QRegularExpressionMatch thread = threads.match(text);
        if (thread.hasMatch())
            m_threads = thread.captured(1);
    }

    libvlc_instance_t *m_instance;
    mutable QMutex m_mutex;
    QString m_decoder;
    QString m_hardware;
    QString m_threads;
    QStringList m_output;
    QStringList m_converters;
    int m_dropped = 0;
};

struct Run
{
    bool ok = false;
    double cpu = 0;
    qint64 wallMs = 0;
    quint64 shown = 0;
    quint64 dropped = 0; // by libvlc
    QString modules;
};

// The recorded-lesson player in its window.
Run playerRun(const QString &clip, int timeoutMs, QSize *videoArea)
{
    Run run;
    VideoPlayer player;
    player.resize(710, 420);
    if (!showAndWaitForExposure(&player))
        return run;
    *videoArea = player.videoWidget()->size();
    auto *instance = qobject_cast<VlcInstance *>(player.mediaPlayer()->parent());
    ModuleLog log(instance ? instance->core() : nullptr);
    QElapsedTimer wall;
    wall.start();
    const double cpu = processCpuSeconds();
    player.openMedia(QUrl::fromLocalFile(clip).toString());
    run.ok = playToEnd(player.mediaPlayer(), timeoutMs);
    run.cpu = processCpuSeconds() - cpu;
    run.wallMs = wall.elapsed();
    // Each picture that libvlc handed over and the widget painted.
    run.shown = player.videoWidget()->frames()->paintedCount();
    run.dropped = quint64(log.dropped());
    run.modules = log.summary();
    return run;
}

// Bare libvlc drawing into a window of the player's picture size with its own window output.
Run bareRun(const QString &clip, int timeoutMs, const QSize &videoArea, int pictures)
{
    Run run;
    QWidget window;
    window.setAttribute(Qt::WA_NativeWindow);
    window.setAttribute(Qt::WA_OpaquePaintEvent);
    window.setAttribute(Qt::WA_NoSystemBackground);
    window.setFixedSize(videoArea);
    if (!showAndWaitForExposure(&window))
        return run;
    // The player's own arguments, decoding in software as the player's memory output does.
    VlcInstance instance(VlcCommon::args() << QStringLiteral("--avcodec-hw=none"));
    ModuleLog log(instance.core());
    VlcMedia media(clip, true, &instance);
    VlcMediaPlayer player(&instance);
    if (!player.core() || !media.core())
        return run;
    libvlc_media_player_set_xwindow(player.core(), uint32_t(window.winId()));
    QElapsedTimer wall;
    wall.start();
    const double cpu = processCpuSeconds();
    player.open(&media);
    run.ok = playToEnd(&player, timeoutMs);
    run.cpu = processCpuSeconds() - cpu;
    run.wallMs = wall.elapsed();
    // libvlc's own output shows every picture that it does not drop (its statistics lag behind
    // the end of a short clip, its log does not).
    run.dropped = quint64(log.dropped());
    run.shown = quint64(pictures) - qMin(quint64(pictures), run.dropped);
    run.modules = log.summary();
    return run;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool longMode = benchLongMode(argc, argv);
    const int seconds = qEnvironmentVariableIsSet("QUILLORY_BENCH_SECONDS")
                            ? qMax(1, qEnvironmentVariableIntValue("QUILLORY_BENCH_SECONDS"))
                            : (longMode ? 10 : 4);
    const int rounds = longMode ? 3 : 1;
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip720.mp4");
    if (!dir.isValid() || !makeClip(clip, seconds)) {
        std::fprintf(stderr, "bench_player: ffmpeg could not make the clip\n");
        return 1;
    }
    const int timeoutMs = seconds * 1000 * 4 + 10000;
    const int pictures = seconds * 25;

    QVector<double> playerCpu, bareCpu, ratios;
    bool unlike = false;
    Run lastPlayer, lastBare;
    QSize videoArea;
    for (int round = 0; round < rounds; ++round) {
        // Alternating which side plays first.
        Run player, bare;
        if (round % 2 == 0) {
            player = playerRun(clip, timeoutMs, &videoArea);
            bare = bareRun(clip, timeoutMs, videoArea, pictures);
        } else {
            bare = bareRun(clip, timeoutMs, videoArea, pictures);
            player = playerRun(clip, timeoutMs, &videoArea);
        }
        if (!player.ok || !bare.ok) {
            std::fprintf(stderr, "bench_player: %s did not play to the end\n",
                         !player.ok ? "the player" : "bare libvlc");
            return 1;
        }
        std::printf(
            "run %d: player %.0f ms CPU, %llu of %d pictures shown (%llu dropped by libvlc); bare %.0f ms "
            "CPU, %llu shown (%llu dropped)\n",
            round + 1, player.cpu * 1000, static_cast<unsigned long long>(player.shown), pictures,
            static_cast<unsigned long long>(player.dropped), bare.cpu * 1000,
            static_cast<unsigned long long>(bare.shown), static_cast<unsigned long long>(bare.dropped));
        if (player.shown < quint64(pictures) || bare.shown < quint64(pictures))
            unlike = true;
        playerCpu.append(player.cpu);
        bareCpu.append(bare.cpu);
        ratios.append(bare.cpu > 0 ? player.cpu / bare.cpu : 0);
        lastPlayer = player;
        lastBare = bare;
    }

    std::printf("clip: 1280x720, 25 fps, %d s (%d pictures), shown at %dx%d\n", seconds, pictures,
                videoArea.width(), videoArea.height());
    std::printf("recorded-lesson player: %s\n", qPrintable(lastPlayer.modules));
    std::printf("bare libvlc:            %s\n", qPrintable(lastBare.modules));
    std::printf("recorded-lesson player: %.0f ms CPU (%.1f ms per video second), %lld ms wall\n",
                median(playerCpu) * 1000, median(playerCpu) * 1000 / seconds,
                static_cast<long long>(lastPlayer.wallMs));
    std::printf("bare libvlc, own window: %.0f ms CPU (%.1f ms per video second), %lld ms wall\n",
                median(bareCpu) * 1000, median(bareCpu) * 1000 / seconds,
                static_cast<long long>(lastBare.wallMs));
    std::printf("CPU ratio player / bare libvlc: %.2f (runs %.2f-%.2f)   target <= %.2f\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), Target);
    if (unlike) {
        std::fprintf(stderr,
                     "bench_player: a side showed fewer pictures than the clip has; the ratio compares "
                     "unlike work\n");
        return BenchFiguresDoNotHold;
    }
    return 0;
}
