#include "lobby/VideoPlayer.h"
#include "platform/system/LogHandler.h"
#include "platform/vlc/VlcCommon.h"
#include "platform/vlc/VlcMediaPlayer.h"
#include "platform/vlc/VlcWidgetSeek.h"
#include "platform/vlc/VlcWidgetVideo.h"
#include "tests/TestWait.h"
#include "tools/localservice/LocalService.h"

#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// A recorded lesson as the demo plays it: its clip (a test pattern with a 440 Hz sound track)
// from the local service's file host, on a machine without a sound device, with libvlc's own
// audio outputs. The picture is read back from the X server's screen, the controls are used as a
// student uses them, and the program's log file is read afterwards.
class TestRecordedLesson : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void lessonPlaysWithoutSoundAndALogThatHolds();
    void repeatedErrorReachesTheLogOnce();

private:
    // Starts a fresh log file for one test, with the client's 5 MB limit, and writes a first line.
    QString startLog(const QString &name);
    static QStringList logLines(const QString &path);
    // The player's picture as the X server shows it.
    static QImage screenPicture(VideoPlayer &player);
    // The share of the clip's still pixels that the picture shows in the clip's colours.
    double stillShare(const QImage &picture) const;
    // The largest share of pixels that the picture shows as one of ffmpeg's own frames of the clip
    // from 1 s before to 0.4 s after the moment (ms) does (on a busy machine the picture shown
    // lags the playing time).
    double frameShare(const QImage &picture, int ms) const;

    QTemporaryDir m_dir;
    LocalService m_service;
    QString m_clip;
    QImage m_reference;
    QVector<QPoint> m_still;
};

namespace {

const QString FirstLine = QStringLiteral("the log before the lesson");

bool ffmpeg(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

int channelGap(QRgb a, QRgb b)
{
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// The widest gap between two pictures of the same size, over the given points (all when empty).
int widestGap(const QImage &a, const QImage &b, const QVector<QPoint> &points = {})
{
    int widest = 0;
    if (points.isEmpty()) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                widest = qMax(widest, channelGap(a.pixel(x, y), b.pixel(x, y)));
    }
    for (const QPoint &p : points)
        widest = qMax(widest, channelGap(a.pixel(p), b.pixel(p)));
    return widest;
}

} // namespace

void TestRecordedLesson::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_dir.isValid());
    // No sound device, whatever this machine has: PulseAudio finds no server and ALSA no
    // configured device, as on a machine without sound hardware. libvlc picks its outputs itself.
    QFile emptyAlsa(m_dir.filePath(QStringLiteral("alsa.conf")));
    QVERIFY(emptyAlsa.open(QIODevice::WriteOnly));
    emptyAlsa.close();
    qputenv("ALSA_CONFIG_PATH", emptyAlsa.fileName().toLocal8Bit());
    qputenv("PULSE_SERVER", "unix:" + m_dir.filePath(QStringLiteral("no-pulse")).toLocal8Bit());
    VlcCommon::setExtraArgs({});

    // The demo's clip, made as scripts/run-demo makes it.
    m_clip = m_dir.filePath(QStringLiteral("vod/1V1/101.mp4"));
    const QString clip = m_clip;
    QVERIFY(QDir().mkpath(QFileInfo(clip).absolutePath()));
    QVERIFY(ffmpeg({"-f",        "lavfi",     "-i",         "testsrc2=s=640x360:r=25:d=20",
                    "-f",        "lavfi",     "-i",         "sine=frequency=440:duration=20",
                    "-c:v",      "libx264",   "-preset",    "veryfast",
                    "-pix_fmt",  "yuv420p",   "-c:a",       "aac",
                    "-shortest", "-movflags", "+faststart", clip}));

    // ffmpeg's own pictures of the clip at four moments: the pixels that are the same in all of
    // them (the colour bars) are the clip's still part, which every frame shows.
    QVector<QImage> frames;
    for (const char *at : {"1", "5", "9.5", "13"}) {
        const QString png = m_dir.filePath(QStringLiteral("frame%1.png").arg(at));
        QVERIFY(ffmpeg({"-ss", at, "-i", clip, "-frames:v", "1", png}));
        frames << QImage(png).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frames.last().size(), QSize(640, 360));
    }
    m_reference = frames.first();
    for (int y = 0; y < 360; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool still = true;
            for (const QImage &frame : qAsConst(frames))
                still = still && channelGap(frame.pixel(x, y), m_reference.pixel(x, y)) <= 6;
            if (still)
                m_still << QPoint(x, y);
        }
    }
    // The bars take most of the picture.
    QVERIFY2(m_still.size() > 640 * 360 / 2, qPrintable(QString::number(m_still.size())));

    m_service.hostFiles(m_dir.filePath(QStringLiteral("vod")));
    QVERIFY(m_service.startHttpServer());
}

void TestRecordedLesson::cleanupTestCase()
{
    LogHandler::uninstall();
}

QString TestRecordedLesson::startLog(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    LogHandler::install(path, LogHandler::DefaultMaxSize);
    qDebug().noquote() << FirstLine;
    return path;
}

QStringList TestRecordedLesson::logLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QImage TestRecordedLesson::screenPicture(VideoPlayer &player)
{
    VlcWidgetVideo *video = player.videoWidget();
    const QPoint at = video->mapToGlobal(QPoint(0, 0));
    return player.screen()
        ->grabWindow(0, at.x(), at.y(), video->width(), video->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

double TestRecordedLesson::stillShare(const QImage &picture) const
{
    if (picture.size() != m_reference.size())
        return 0;
    int same = 0;
    for (const QPoint &p : m_still)
        same += channelGap(picture.pixel(p), m_reference.pixel(p)) <= 48 ? 1 : 0;
    return double(same) / m_still.size();
}

double TestRecordedLesson::frameShare(const QImage &picture, int ms) const
{
    QTemporaryDir frames;
    // The player's clock and the picture on the screen may be a few frames apart, and more on a
    // crowded machine: the frames of the three seconds before the pause and of the one after.
    const QString from = QString::number(qMax(0, ms - 3000) / 1000.0, 'f', 3);
    if (!frames.isValid() ||
        !ffmpeg({"-ss", from, "-i", m_clip, "-frames:v", "100", frames.filePath(QStringLiteral("%03d.png"))}))
        return 0;
    double best = 0;
    for (const QFileInfo &file : QDir(frames.path()).entryInfoList({"*.png"}, QDir::Files, QDir::Name)) {
        const QImage frame = QImage(file.filePath()).convertToFormat(QImage::Format_RGB32);
        if (frame.size() != picture.size())
            continue;
        int same = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                same += channelGap(frame.pixel(x, y), picture.pixel(x, y)) <= 48 ? 1 : 0;
        best = qMax(best, double(same) / (frame.width() * frame.height()));
    }
    return best;
}

// The whole lesson plays, paused and resumed on the way, to its end and again from its start, on
// a machine where libvlc can open no audio output. Its picture reaches the screen, and the log
// keeps what came before it: the missing sound device is told once, not for every block of
// sound (about 200 lines a second, which would fill the 5 MB log and have it deleted within
// minutes).
void TestRecordedLesson::lessonPlaysWithoutSoundAndALogThatHolds()
{
    const QString log = startLog(QStringLiteral("applog.txt"));
    {
        VideoPlayer player;
        player.move(100, 100);
        player.resize(710, 420);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        // The picture area as large as the clip: the screen then shows it pixel for pixel.
        player.resize(player.size() + QSize(640, 360) - player.videoWidget()->size());
        QTRY_COMPARE(player.videoWidget()->size(), QSize(640, 360));
        QSignalSpy closes(&player, &VideoPlayer::sigClose);

        player.openMedia(QStringLiteral("http://127.0.0.1:%1/VOD/1V1/101.mp4").arg(m_service.httpPort()));
        QVERIFY(player.playButton()->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Playing, TestWait);
        QTRY_COMPARE_WITH_TIMEOUT(player.seekWidget()->lengthText(), QStringLiteral("00:20"), TestWait);

        // Playing: the clip's bars on the screen, and a picture that moves.
        QTRY_VERIFY_WITH_TIMEOUT(player.mediaPlayer()->time() >= 2000, TestWait);
        QTRY_VERIFY_WITH_TIMEOUT(stillShare(screenPicture(player)) > 0.8, TestWait);
        const QImage playing = screenPicture(player);
        QTRY_VERIFY_WITH_TIMEOUT(widestGap(screenPicture(player), playing) > 100, TestWait);
        QVERIFY(!player.seekWidget()->elapsedText().isEmpty());

        // Paused by the play button: the picture stands still and stays the clip's.
        QTest::mouseClick(player.playButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Paused, TestWait);
        QVERIFY(!player.playButton()->isChecked());
        // A picture decoded just before the pause may still be on its way to the screen.
        QImage paused = screenPicture(player);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTest::qWait(300);
                const QImage now = screenPicture(player);
                const bool still = widestGap(now, paused) == 0;
                paused = now;
                return still;
            }(),
            TestWait);
        const int pausedAt = player.mediaPlayer()->time();
        QTest::qWait(600);
        QCOMPARE(widestGap(screenPicture(player), paused), 0);
        QCOMPARE(player.mediaPlayer()->time(), pausedAt);
        // The paused picture is the clip's whole frame of that moment, as ffmpeg decodes it.
        const double share = frameShare(paused, pausedAt);
        QVERIFY2(share > 0.97, qPrintable(QString::number(share)));

        // Resumed, played to its end: the play button shows play again.
        QTest::mouseClick(player.playButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Playing, TestWait);
        QVERIFY(player.playButton()->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(player.isEnded(), 20000 + TestWait);
        QVERIFY(!player.playButton()->isChecked());

        // Played again from its start, to the screen again.
        QSignalSpy times(player.mediaPlayer(), &VlcMediaPlayer::timeChanged);
        QTest::mouseClick(player.playButton(), Qt::LeftButton);
        QVERIFY(player.playButton()->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(!times.isEmpty(), TestWait);
        QVERIFY2(times.first().first().toInt() < 1000, qPrintable(times.first().first().toString()));
        QTRY_VERIFY_WITH_TIMEOUT(player.mediaPlayer()->time() >= 1000, TestWait);
        QTRY_VERIFY_WITH_TIMEOUT(stillShare(screenPicture(player)) > 0.8, TestWait);

        player.close();
        QCOMPARE(closes.count(), 1);
    }
    LogHandler::uninstall();

    // About 25 seconds of play-back: a line per block of sound would be thousands.
    const QStringList lines = logLines(log);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.first().contains(FirstLine), qPrintable(lines.first()));
    QVERIFY2(
        lines.size() <= 40,
        qPrintable(
            QStringLiteral("%1 lines, from %2 to %3").arg(lines.size()).arg(lines.value(1), lines.last())));
    QCOMPARE(lines.filter(QStringLiteral("no sound device")).size(), 1);
}

// libvlc reports the same errors for every attempt at a lesson it cannot open: the log gets each
// of them once and then the number of its repeats.
void TestRecordedLesson::repeatedErrorReachesTheLogOnce()
{
    const QString log = startLog(QStringLiteral("repeats.txt"));
    const int attempts = 30;
    {
        VideoPlayer player;
        player.resize(710, 420);
        player.show();
        player.openMedia(m_dir.filePath(QStringLiteral("vod/1V1/missing.mp4")));
        QTRY_VERIFY_WITH_TIMEOUT(player.isEnded(), TestWait);
        for (int attempt = 1; attempt < attempts; ++attempt) {
            // The play button tries the lesson again.
            QTest::mouseClick(player.playButton(), Qt::LeftButton);
            QVERIFY(player.playButton()->isChecked());
            QTRY_VERIFY_WITH_TIMEOUT(player.isEnded(), TestWait);
        }
    }
    LogHandler::uninstall();

    // Each of libvlc's lines, without the log line's time and place, and the repeats summed up.
    static const QRegularExpression libvlcLine(
        QStringLiteral(" libvlc: (.*)\\(\\d{4}-\\d\\d-\\d\\d [^)]*\\)$"));
    static const QRegularExpression repeats(
        QStringLiteral("^(.*) \\(repeated (once|(\\d+) times) in \\d+ s\\)$"));
    QStringList firsts;
    QMap<QString, int> repeated;
    for (const QString &line : logLines(log)) {
        const auto m = libvlcLine.match(line);
        if (!m.hasMatch())
            continue;
        const auto r = repeats.match(m.captured(1));
        if (r.hasMatch())
            repeated[r.captured(1)] += r.captured(2) == QLatin1String("once") ? 1 : r.captured(3).toInt();
        else
            firsts << m.captured(1);
    }
    const QString all = logLines(log).join('\n');
    // Every error once (the first attempt's, and those of the player's start), then the other
    // attempts' repeats of those that came again, summed up.
    QCOMPARE(firsts.size(), QSet<QString>(firsts.begin(), firsts.end()).size());
    const QStringList missing = firsts.filter(QStringLiteral("missing.mp4"));
    QVERIFY2(!missing.isEmpty(), qPrintable(all));
    for (const QString &first : missing)
        QVERIFY2(repeated.value(first) == attempts - 1, qPrintable(first + '\n' + all));
    for (auto it = repeated.cbegin(); it != repeated.cend(); ++it) {
        QVERIFY2(firsts.contains(it.key()), qPrintable(it.key()));
        QVERIFY2(it.value() == attempts - 1,
                 qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(it.value())));
    }
}

QTEST_MAIN(TestRecordedLesson)
#include "tst_recordedlesson.moc"
