#include "TestClips.h"
#include "lobby/VideoPlayer.h"
#include "platform/vlc/VlcAudioTap.h"
#include "platform/vlc/VlcCommon.h"
#include "platform/vlc/VlcInstance.h"
#include "platform/vlc/VlcLogFilter.h"
#include "platform/vlc/VlcMediaPlayer.h"
#include "platform/vlc/VlcVideoFrames.h"
#include "platform/vlc/VlcWidgetSeek.h"
#include "platform/vlc/VlcWidgetVideo.h"
#include "tools/localservice/LocalService.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// A video host that accepts connections and then falls silent: it answers nothing at all, or
// sends the first bytes of a clip (from where a range asks) and then nothing more, keeping the
// connection open.
class StallingHost : public QTcpServer
{
public:
    // served < 0: no answer at all.
    StallingHost(const QByteArray &clip, qint64 served) : m_clip(clip), m_served(served)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/VOD/1V1/1.mp4").arg(serverPort()); }
    int requests() const { return m_requests; }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &head = m_heads[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n"))
            return;
        ++m_requests;
        qint64 from = 0;
        const int range = head.toLower().indexOf("range: bytes=");
        if (range >= 0)
            from = head.mid(range + 13, head.indexOf('-', range + 13) - range - 13).toLongLong();
        head.clear();
        if (m_served < 0 || from >= m_served)
            return;
        QByteArray reply = (range >= 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n");
        reply += "Content-Type: video/mp4\r\nAccept-Ranges: bytes\r\nContent-Length: " +
                 QByteArray::number(m_clip.size() - from) + "\r\n";
        if (range >= 0)
            reply += "Content-Range: bytes " + QByteArray::number(from) + '-' +
                     QByteArray::number(m_clip.size() - 1) + '/' + QByteArray::number(m_clip.size()) + "\r\n";
        reply += "\r\n" + m_clip.mid(int(from), int(m_served - from));
        socket->write(reply);
    }

    QByteArray m_clip;
    qint64 m_served;
    int m_requests = 0;
    QHash<QTcpSocket *, QByteArray> m_heads;
};

// The recorded-lesson player over libvlc, playing clips from the local service's file host.
class TestVideoPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void cropAndFit_data();
    void cropAndFit();
    void bufferRect_data();
    void bufferRect();
    void timeText_data();
    void timeText();
    void logFilter_data();
    void logFilter();
    void logKinds_data();
    void logKinds();

    void clipPaintsItsColour_data();
    void clipPaintsItsColour();
    void pictureKeepsItsEdges();
    void endShowsPlayAndRestartsFromZero();
    void clickPausesAndResumes();
    void fullScreenMargins_data();
    void fullScreenMargins();
    void closeStopsBeforeSigClose();
    void unplayableUrlEnds_data();
    void unplayableUrlEnds();
    void volumeReachesAudio();
    void emptyUrlStaysIdle();
    void locations_data();
    void locations();
    void destroyedWhilePlaying();
    void stalledHostEnds_data();
    void stalledHostEnds();
    void playingAndPausedAreNoStall();
    void closeAtAnyMoment_data();
    void closeAtAnyMoment();

private:
    QString clipUrl(const QString &name) const;
    QByteArray clip(const QString &name) const;
    static int margin(VideoPlayer &player, int side);

    QTemporaryDir m_dir;
    LocalService m_service;
    // libvlc loads its modules once while an instance lives: each player of the run then starts
    // without loading them again.
    std::unique_ptr<VlcInstance> m_modules;
};

void TestVideoPlayer::initTestCase()
{
    // No sound card here.
    VlcCommon::setExtraArgs({QStringLiteral("--aout=dummy")});
    m_modules = std::make_unique<VlcInstance>(VlcCommon::args());
    QVERIFY(m_dir.isValid());
    const QString vod = m_dir.filePath(QStringLiteral("vod"));
    // libvlc's buffers for 320x180 have more rows (the decoder's padded size): padding painted
    // as picture would show as a black band.
    QVERIFY(TestClips::make(vod + "/1V1/red.mp4", QStringLiteral("color=c=red:s=320x180"), 2));
    // Black with a white band of 12 rows at its top and bottom edges.
    QVERIFY(TestClips::make(vod + "/1V1/edges.mp4", QStringLiteral("color=c=black:s=320x180"), 2,
                            QStringLiteral(",drawbox=x=0:y=0:w=iw:h=12:color=white:t=fill,"
                                           "drawbox=x=0:y=168:w=iw:h=12:color=white:t=fill")));
    // 4:3 with blue bands that a 16:9 crop removes.
    QVERIFY(TestClips::make(vod + "/1V1/banded.mp4", QStringLiteral("color=c=red:s=320x240"), 2,
                            QStringLiteral(",drawbox=x=0:y=0:w=iw:h=24:color=blue:t=fill,"
                                           "drawbox=x=0:y=216:w=iw:h=24:color=blue:t=fill")));
    QVERIFY(TestClips::make(vod + "/1V1/short.mp4", QStringLiteral("color=c=green:s=320x180"), 1));
    QVERIFY(QDir().mkpath(vod + "/with space"));
    QVERIFY(QFile::copy(vod + "/1V1/short.mp4", vod + "/with space/short #1.mp4"));
    QVERIFY(TestClips::make(vod + "/1V1/long.mp4", QStringLiteral("testsrc=s=320x180"), 20));
    QFile garbage(vod + "/1V1/garbage.mp4");
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    m_service.hostFiles(vod);
    QVERIFY(m_service.startHttpServer());
}

QString TestVideoPlayer::clipUrl(const QString &name) const
{
    return QStringLiteral("http://127.0.0.1:%1/VOD/1V1/%2").arg(m_service.httpPort()).arg(name);
}

QByteArray TestVideoPlayer::clip(const QString &name) const
{
    QFile file(m_dir.filePath(QStringLiteral("vod/1V1/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int TestVideoPlayer::margin(VideoPlayer &player, int side)
{
    const QMargins m = player.layout()->contentsMargins();
    return side == 0 ? m.left() : side == 1 ? m.top() : side == 2 ? m.right() : m.bottom();
}

void TestVideoPlayer::cropAndFit_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("crop");
    QTest::addColumn<QRect>("kept");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<QRect>("painted");
    QTest::newRow("16:9 whole") << QSize(320, 180) << int(Vlc::R_16_9) << QRect(0, 0, 320, 180)
                                << QRect(0, 0, 640, 360) << QRect(0, 0, 640, 360);
    QTest::newRow("4:3 loses top and bottom") << QSize(320, 240) << int(Vlc::R_16_9) << QRect(0, 30, 320, 180)
                                              << QRect(0, 0, 320, 180) << QRect(0, 0, 320, 180);
    QTest::newRow("wider than 16:9 loses sides")
        << QSize(420, 180) << int(Vlc::R_16_9) << QRect(50, 0, 320, 180) << QRect(0, 0, 320, 180)
        << QRect(0, 0, 320, 180);
    QTest::newRow("tall target letterboxed") << QSize(320, 180) << int(Vlc::R_16_9) << QRect(0, 0, 320, 180)
                                             << QRect(10, 10, 320, 400) << QRect(10, 120, 320, 180);
    QTest::newRow("original keeps all") << QSize(320, 240) << int(Vlc::Original) << QRect(0, 0, 320, 240)
                                        << QRect(0, 0, 640, 360) << QRect(80, 0, 480, 360);
    QTest::newRow("ignore stretches") << QSize(320, 240) << int(Vlc::Ignore) << QRect(0, 0, 320, 240)
                                      << QRect(0, 0, 640, 360) << QRect(0, 0, 640, 360);
    QTest::newRow("one pixel") << QSize(1, 1) << int(Vlc::R_16_9) << QRect(0, 0, 1, 0) << QRect(0, 0, 16, 9)
                               << QRect(0, 0, 16, 9);
}

void TestVideoPlayer::cropAndFit()
{
    QFETCH(QSize, picture);
    QFETCH(int, crop);
    QFETCH(QRect, kept);
    QFETCH(QRect, target);
    QFETCH(QRect, painted);
    const QRect source = VlcVideoFrames::cropRect(picture, Vlc::Ratio(crop));
    QCOMPARE(source, kept);
    QCOMPARE(VlcVideoFrames::fitRect(source.size(), target, Vlc::Ratio(crop)), painted);
}

void TestVideoPlayer::bufferRect_data()
{
    // libvlc scales the picture into a buffer of the decoder's padded size (the height rounded up
    // to 32 rows, and 2 more).
    QTest::addColumn<QRect>("part");
    QTest::addColumn<QSize>("shape");
    QTest::addColumn<QSize>("buffer");
    QTest::addColumn<QRect>("inBuffer");
    QTest::newRow("whole 640x360") << QRect(0, 0, 640, 360) << QSize(640, 360) << QSize(640, 386)
                                   << QRect(0, 0, 640, 386);
    QTest::newRow("whole 1280x720") << QRect(0, 0, 1280, 720) << QSize(1280, 720) << QSize(1280, 738)
                                    << QRect(0, 0, 1280, 738);
    // 30 * 258 / 240 = 32.25; 210 * 258 / 240 = 225.75.
    QTest::newRow("16:9 of 4:3") << QRect(0, 30, 320, 180) << QSize(320, 240) << QSize(320, 258)
                                 << QRect(0, 32, 320, 193);
    QTest::newRow("same size") << QRect(50, 0, 320, 180) << QSize(420, 180) << QSize(420, 180)
                               << QRect(50, 0, 320, 180);
    QTest::newRow("no shape") << QRect(0, 0, 10, 10) << QSize() << QSize(320, 194) << QRect();
}

void TestVideoPlayer::bufferRect()
{
    QFETCH(QRect, part);
    QFETCH(QSize, shape);
    QFETCH(QSize, buffer);
    QFETCH(QRect, inBuffer);
    QCOMPARE(VlcVideoFrames::bufferRect(part, shape, buffer), inBuffer);
}

void TestVideoPlayer::timeText_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "00:00";
    QTest::newRow("unknown") << -1 << "00:00";
    QTest::newRow("under a second") << 999 << "00:00";
    QTest::newRow("minute") << 61000 << "01:01";
    QTest::newRow("hour") << 3600000 + 5000 << "1:00:05";
}

void TestVideoPlayer::timeText()
{
    QFETCH(int, ms);
    QFETCH(QString, text);
    QCOMPARE(VlcWidgetSeek::timeText(ms), text);
}

void TestVideoPlayer::logFilter_data()
{
    // Messages as "kind|text|ms" (ms of the filter's clock), or "flush" (the instance ends); the
    // lines that reach the log, in order.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one message") << QStringList{"a|A|0", "flush"} << QStringList{"A"};
    QTest::newRow("repeats summed up at the end") << QStringList{"a|A|0", "a|A|10", "a|A|2500", "flush"}
                                                  << QStringList{"A", "A (repeated 2 times in 2 s)"};
    QTest::newRow("once") << QStringList{"a|A|0", "a|A|10", "flush"}
                          << QStringList{"A", "A (repeated once in 0 s)"};
    // A block of sound that cannot be played: several errors, the same for every block.
    QTest::newRow("a cycle of kinds")
        << QStringList{"a|A|0", "b|B|1", "c|C|2", "a|A|40", "b|B|41", "c|C|42", "a|A|80", "b|B|81", "flush"}
        << QStringList{"A",
                       "B",
                       "C",
                       "A (repeated 2 times in 0 s)",
                       "B (repeated 2 times in 0 s)",
                       "C (repeated once in 0 s)"};
    QTest::newRow("summed up every 30 s")
        << QStringList{"a|A|0",     "a|A|1000",  "a|A|29999", "a|A|30000", "a|A|30001",
                       "a|A|59999", "a|A|60000", "a|A|61000", "flush"}
        << QStringList{"A", "A (repeated 3 times in 30 s)", "A (repeated 3 times in 30 s)",
                       "A (repeated once in 1 s)"};
    QTest::newRow("the latest text of a kind")
        << QStringList{"a|error 1|0", "a|error 2|5", "a|error 3|7", "flush"}
        << QStringList{"error 1", "error 3 (repeated 2 times in 0 s)"};
    QTest::newRow("nothing after a flush") << QStringList{"a|A|0", "flush", "flush"} << QStringList{"A"};
    QTest::newRow("a kind comes afresh after a flush")
        << QStringList{"a|A|0", "a|A|1", "flush", "a|A|2", "flush"}
        << QStringList{"A", "A (repeated once in 0 s)", "A"};
    // One more kind than the filter keeps: the one whose last line is the oldest is summed up and
    // forgotten, and comes afresh later.
    QStringList many{"k0|T0|0", "k0|T0|1"};
    QStringList manyLines{"T0"};
    for (int i = 1; i < VlcLogFilter::MaxKinds; ++i) {
        many << QStringLiteral("k%1|T%1|%2").arg(i).arg(i + 1);
        manyLines << QStringLiteral("T%1").arg(i);
    }
    many << QStringLiteral("k%1|T%1|100").arg(VlcLogFilter::MaxKinds) << "k0|T0|101"
         << "k1|T1|102"
         << "flush";
    manyLines << "T0 (repeated once in 0 s)" << QStringLiteral("T%1").arg(VlcLogFilter::MaxKinds) << "T0";
    // T1 was forgotten for T0: it comes afresh too.
    manyLines << "T1";
    QTest::newRow("more kinds than kept") << many << manyLines;
}

// libvlc's messages reach the log once per kind, with the repeats summed up.
void TestVideoPlayer::logFilter()
{
    QFETCH(QStringList, messages);
    QFETCH(QStringList, lines);
    QCOMPARE(VlcLogFilter::MaxKinds, 64);
    QCOMPARE(VlcLogFilter::SummaryIntervalMs, 30000);
    VlcLogFilter filter;
    QStringList logged;
    for (const QString &message : qAsConst(messages)) {
        if (message == "flush") {
            logged << filter.flush();
            continue;
        }
        const QStringList parts = message.split('|');
        logged << filter.take(parts[0].toUtf8(), parts[1], parts[2].toLongLong());
    }
    QCOMPARE(logged, lines);
}

void TestVideoPlayer::logKinds_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("sameKind");
    QTest::newRow("same text") << "module not functional"
                               << "module not functional" << true;
    QTest::newRow("other numbers") << "picture late by 12 ms (pts 4000)"
                                   << "picture late by 9140 ms (pts 123)" << true;
    QTest::newRow("other address") << "buffer 0x7f3a12c0 lost"
                                   << "buffer 0X55ab lost" << true;
    QTest::newRow("other words") << "Audio output failed"
                                 << "Video output failed" << false;
    QTest::newRow("other file") << "cannot open file /a.mp4"
                                << "cannot open file /b.mp4" << false;
    QTest::newRow("a number and none") << "stream 1 ended"
                                       << "stream ended" << false;
    QTest::newRow("x after a zero is no address") << "size 0xyz"
                                                  << "size 1xyz" << true;
}

void TestVideoPlayer::logKinds()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, sameKind);
    QCOMPARE(VlcLogFilter::kindOf(first) == VlcLogFilter::kindOf(second), sameKind);
}

void TestVideoPlayer::clipPaintsItsColour_data()
{
    QTest::addColumn<QString>("clip");
    QTest::newRow("16:9 with padded buffers") << "red.mp4";
    QTest::newRow("4:3 cropped to 16:9") << "banded.mp4";
}

// The whole widget shows the clip's red: no padding rows, no bands outside the 16:9 crop.
void TestVideoPlayer::clipPaintsItsColour()
{
    QFETCH(QString, clip);
    VideoPlayer player;
    player.resize(350, 245);
    player.show();
    player.openMedia(clipUrl(clip));
    VlcWidgetVideo *video = player.videoWidget();
    QTRY_VERIFY_WITH_TIMEOUT(video->frames()->pictureCount() > 2 && !video->pictureSize().isEmpty(), 15000);
    QTRY_VERIFY(video->frames()->hasPicture());
    const QImage image = video->grab().toImage();
    QCOMPARE(image.size(), video->size());
    // The picture fills the widget in width; rows near its top and bottom edges hold the clip too.
    const QRect painted = VlcVideoFrames::fitRect(QSize(16, 9), video->rect(), Vlc::R_16_9);
    for (const QPoint &point : {painted.center(), QPoint(painted.center().x(), painted.top() + 3),
                                QPoint(painted.center().x(), painted.bottom() - 3),
                                QPoint(painted.left() + 3, painted.center().y())}) {
        const QColor colour = image.pixelColor(point);
        QVERIFY2(
            colour.red() > 200 && colour.green() < 70 && colour.blue() < 70,
            qPrintable(QStringLiteral("(%1,%2) is %3").arg(point.x()).arg(point.y()).arg(colour.name())));
    }
}

// The whole picture is shown, in its own shape: its first and last rows at the painted area's top
// and bottom, and nothing of it stretched past them.
void TestVideoPlayer::pictureKeepsItsEdges()
{
    VideoPlayer player;
    player.resize(350, 245);
    player.show();
    player.openMedia(clipUrl("edges.mp4"));
    VlcWidgetVideo *video = player.videoWidget();
    QTRY_VERIFY_WITH_TIMEOUT(video->frames()->pictureCount() > 2 && !video->pictureSize().isEmpty(), 15000);
    QCOMPARE(video->pictureSize(), QSize(320, 180));
    const QImage image = video->grab().toImage();
    // The bands are 12 of 180 rows: a 16:9 picture of the widget's width shows each in as many
    // rows of its own height.
    const QRect painted = VlcVideoFrames::fitRect(QSize(16, 9), video->rect(), Vlc::R_16_9);
    const int band = painted.height() * 12 / 180;
    QVERIFY(band >= 8);
    auto brightness = [&](int row) { return qGray(image.pixel(painted.center().x(), row)); };
    for (int row :
         {painted.top() + 1, painted.top() + band - 3, painted.bottom() - band + 3, painted.bottom() - 1})
        QVERIFY2(brightness(row) > 200,
                 qPrintable(QStringLiteral("row %1: %2").arg(row).arg(brightness(row))));
    for (int row : {painted.top() + band + 3, painted.center().y(), painted.bottom() - band - 3})
        QVERIFY2(brightness(row) < 60,
                 qPrintable(QStringLiteral("row %1: %2").arg(row).arg(brightness(row))));
}

void TestVideoPlayer::endShowsPlayAndRestartsFromZero()
{
    VideoPlayer player;
    player.resize(710, 420);
    player.show();
    QSignalSpy ends(player.mediaPlayer(), &VlcMediaPlayer::end);
    player.openMedia(clipUrl("short.mp4"));
    QVERIFY(player.playButton()->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(player.isEnded(), 15000);
    QVERIFY(!player.playButton()->isChecked());
    QCOMPARE(ends.count(), 1);

    QSignalSpy times(player.mediaPlayer(), &VlcMediaPlayer::timeChanged);
    QTest::mouseClick(player.playButton(), Qt::LeftButton);
    QVERIFY(player.playButton()->isChecked());
    QVERIFY(!player.isEnded());
    QTRY_VERIFY_WITH_TIMEOUT(!times.isEmpty(), 15000);
    QVERIFY2(times.first().first().toInt() < 500, qPrintable(times.first().first().toString()));
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 2, 15000);
    QVERIFY(!player.playButton()->isChecked());
}

void TestVideoPlayer::clickPausesAndResumes()
{
    VideoPlayer player;
    player.resize(710, 420);
    player.show();
    player.openMedia(clipUrl("long.mp4"));
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Playing, 15000);

    // The picture takes no clicks: they reach the player.
    const QPoint onPicture = player.videoWidget()->rect().center();
    QTest::mouseClick(player.videoWidget(), Qt::LeftButton, Qt::NoModifier, onPicture);
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Paused, 5000);
    QVERIFY(!player.playButton()->isChecked());
    const int pausedAt = player.mediaPlayer()->time();
    QTest::qWait(600);
    QVERIFY(qAbs(player.mediaPlayer()->time() - pausedAt) < 100);

    QTest::mouseClick(player.videoWidget(), Qt::LeftButton, Qt::NoModifier, onPicture);
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Playing, 5000);
    QVERIFY(player.playButton()->isChecked());

    // The play button pauses and resumes as well.
    QTest::mouseClick(player.playButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Paused, 5000);
    QTest::mouseClick(player.playButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Playing, 5000);
}

void TestVideoPlayer::fullScreenMargins_data()
{
    // Steps: d double click, b full-screen button, e Escape, k another key.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("side");
    QTest::newRow("double click keeps margins") << "d" << true << true << 15;
    QTest::newRow("double click twice") << "dd" << false << false << 15;
    QTest::newRow("button drops margins") << "b" << true << true << 0;
    QTest::newRow("button twice") << "bb" << false << false << 15;
    QTest::newRow("escape leaves") << "be" << false << false << 15;
    QTest::newRow("other key stays") << "bk" << true << true << 0;
    QTest::newRow("escape when normal") << "e" << false << false << 15;
    QTest::newRow("double click leaves button's") << "bd" << false << false << 15;
}

void TestVideoPlayer::fullScreenMargins()
{
    QFETCH(QString, steps);
    QFETCH(bool, fullScreen);
    QFETCH(bool, checked);
    QFETCH(int, side);
    VideoPlayer player;
    player.resize(710, 420);
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    for (const QChar step : steps) {
        if (step == 'd')
            QTest::mouseDClick(&player, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        else if (step == 'b')
            QTest::mouseClick(player.fullScreenButton(), Qt::LeftButton);
        else if (step == 'e')
            QTest::keyClick(&player, Qt::Key_Escape);
        else
            QTest::keyClick(&player, Qt::Key_A);
    }
    QCOMPARE(player.isFullScreen(), fullScreen);
    QCOMPARE(player.fullScreenButton()->isChecked(), checked);
    QCOMPARE(margin(player, 0), side);
    QCOMPARE(margin(player, 1), side);
    QCOMPARE(margin(player, 2), side);
    QCOMPARE(margin(player, 3), 0);
}

void TestVideoPlayer::closeStopsBeforeSigClose()
{
    VideoPlayer player;
    player.resize(710, 420);
    player.show();
    player.openMedia(clipUrl("long.mp4"));
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Playing, 15000);
    QList<Vlc::State> statesAtSignal;
    connect(&player, &VideoPlayer::sigClose, this,
            [&] { statesAtSignal.append(player.mediaPlayer()->state()); });
    player.close();
    QCOMPARE(statesAtSignal.size(), 1);
    QVERIFY2(statesAtSignal.first() == Vlc::Stopped || statesAtSignal.first() == Vlc::Idle,
             qPrintable(QString::number(statesAtSignal.first())));
    // A second close reports nothing more.
    player.show();
    player.close();
    QCOMPARE(statesAtSignal.size(), 1);
}

void TestVideoPlayer::unplayableUrlEnds_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("404") << clipUrl("missing.mp4");
    QTest::newRow("not a video") << clipUrl("garbage.mp4");
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:%1/VOD/1V1/1.mp4").arg(port);
}

// libvlc's error shows the ended state; the play button then tries the media again.
void TestVideoPlayer::unplayableUrlEnds()
{
    QFETCH(QString, url);
    VideoPlayer player;
    player.resize(710, 420);
    player.show();
    player.openMedia(url);
    QVERIFY(player.playButton()->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(player.isEnded(), 15000);
    QVERIFY(!player.playButton()->isChecked());
    QTest::mouseClick(player.playButton(), Qt::LeftButton);
    QVERIFY(player.playButton()->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(player.isEnded(), 15000);
    QVERIFY(!player.playButton()->isChecked());
}

// The player's 200 % is set before any audio output exists; it must reach the sound anyway.
void TestVideoPlayer::volumeReachesAudio()
{
    VideoPlayer player;
    player.resize(710, 420);
    player.show();
    QCOMPARE(player.mediaPlayer()->volume(), 200);
    VlcAudioTap tap(player.mediaPlayer());
    player.openMedia(clipUrl("long.mp4"));
    QTRY_VERIFY_WITH_TIMEOUT(tap.sampleFrames() > 4410, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(tap.volume() - 2.0f) < 0.01f, 5000);
    QVERIFY(!tap.muted());
    player.mediaPlayer()->stop();
}

void TestVideoPlayer::emptyUrlStaysIdle()
{
    VideoPlayer player;
    player.openMedia(QString());
    QVERIFY(!player.playButton()->isChecked());
    QVERIFY(!player.mediaPlayer()->currentMedia());
    QCOMPARE(player.mediaPlayer()->state(), Vlc::Idle);
    // The play button then has nothing to play.
    QTest::mouseClick(player.playButton(), Qt::LeftButton);
    QCOMPARE(player.mediaPlayer()->state(), Vlc::Idle);
}

void TestVideoPlayer::locations_data()
{
    QTest::addColumn<QString>("location");
    // plays: to its end; fails: taken, and libvlc reports that it cannot play it; refused: never
    // handed to libvlc, the ended state at once; idle: nothing happens.
    QTest::addColumn<QString>("outcome");
    const QString clip = m_dir.filePath(QStringLiteral("vod/1V1/short.mp4"));
    const QString spaced = m_dir.filePath(QStringLiteral("vod/with space/short #1.mp4"));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();

    QTest::newRow("local path") << clip << "plays";
    QTest::newRow("local path with a space and a hash") << spaced << "plays";
    QTest::newRow("file URL") << QUrl::fromLocalFile(clip).toString() << "plays";
    QTest::newRow("file URL, encoded") << QUrl::fromLocalFile(spaced).toString(QUrl::FullyEncoded) << "plays";
    QTest::newRow("http") << clipUrl(QStringLiteral("short.mp4")) << "plays";
    QTest::newRow("missing local file") << m_dir.filePath(QStringLiteral("vod/1V1/none.mp4")) << "fails";
    QTest::newRow("https to a closed port")
        << QStringLiteral("https://127.0.0.1:%1/VOD/1V1/short.mp4").arg(port) << "fails";
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:%1/VOD/1V1/short.mp4").arg(port) << "refused";
    QTest::newRow("rtsp") << QStringLiteral("rtsp://127.0.0.1:%1/VOD/1V1/short.mp4").arg(port) << "refused";
    QTest::newRow("rist") << QStringLiteral("rist://127.0.0.1:%1").arg(port) << "refused";
    QTest::newRow("relative path") << "vod/1V1/short.mp4"
                                   << "refused";
    QTest::newRow("relative file URL") << "file:vod/1V1/short.mp4"
                                       << "refused";
    QTest::newRow("file URL of another host") << "file://fileserver" + clip << "refused";
    QTest::newRow("http without a host") << "http:///VOD/1V1/short.mp4"
                                         << "refused";
    QTest::newRow("resource") << ":/Image/player/play.png"
                              << "refused";
    QTest::newRow("empty") << QString() << "idle";
}

// The player hands libvlc local files and http or https addresses only; anything else would reach
// whichever libvlc module takes it (a plain path: a network receiver that never plays, and crashes
// as the give-up stops it).
void TestVideoPlayer::locations()
{
    QFETCH(QString, location);
    QFETCH(QString, outcome);
    VideoPlayer player;
    // Sooner than the real bound, well above what a clip here takes to start.
    player.setStallTimeout(5000);
    player.resize(710, 420);
    player.show();
    QSignalSpy ends(player.mediaPlayer(), &VlcMediaPlayer::end);
    QSignalSpy errors(player.mediaPlayer(), &VlcMediaPlayer::error);
    if (outcome == "refused")
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^The recorded lesson's address is "
                                                               "refused")));
    else if (outcome == "idle")
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^The recorded lesson has no address")));
    else if (outcome == "fails")
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^The recorded lesson cannot be played")));
    player.openMedia(location);

    if (outcome == "refused" || outcome == "idle") {
        QCOMPARE(player.isEnded(), outcome == "refused");
        QVERIFY(!player.playButton()->isChecked());
        QVERIFY(!player.mediaPlayer()->currentMedia());
        QCOMPARE(player.mediaPlayer()->state(), Vlc::Idle);
        if (outcome == "refused") {
            // Nothing to play again: the play button stays as it is.
            QTest::mouseClick(player.playButton(), Qt::LeftButton);
            QVERIFY(player.isEnded());
            QVERIFY(!player.playButton()->isChecked());
            QVERIFY(!player.mediaPlayer()->currentMedia());
        }
        return;
    }
    QVERIFY(player.playButton()->isChecked());
    QVERIFY(player.mediaPlayer()->currentMedia());
    QTRY_VERIFY_WITH_TIMEOUT(player.isEnded(), 15000);
    QVERIFY(!player.playButton()->isChecked());
    if (outcome == "plays") {
        QCOMPARE(ends.count(), 1);
        QCOMPARE(errors.count(), 0);
        // Its pictures came.
        QVERIFY(player.videoWidget()->frames()->pictureCount() > 0);
    } else {
        QCOMPARE(ends.count(), 0);
        QVERIFY(!errors.isEmpty());
    }
}

// Deleting the player while libvlc decodes, paints and reports must leave nothing behind that
// libvlc's threads still use (the sanitizer build checks the memory).
void TestVideoPlayer::destroyedWhilePlaying()
{
    for (int round = 0; round < 3; ++round) {
        auto *player = new VideoPlayer;
        player->resize(710, 420);
        player->show();
        player->openMedia(clipUrl("long.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(player->videoWidget()->frames()->pictureCount() > 3, 15000);
        QTest::qWait(50 * round);
        delete player;
        // Reports queued before the deletion must not reach the dead player.
        QTest::qWait(100);
    }
}

void TestVideoPlayer::stalledHostEnds_data()
{
    QTest::addColumn<double>("servedShare");
    QTest::addColumn<bool>("pictures");
    QTest::newRow("silent host") << -1.0 << false;
    QTest::newRow("stalls mid-clip") << 0.2 << true;
}

// A host that stops answering leaves libvlc waiting with no error; the player gives up once the
// playing time has not advanced for its bound, logs it and shows the ended state.
void TestVideoPlayer::stalledHostEnds()
{
    QFETCH(double, servedShare);
    QFETCH(bool, pictures);
    const QByteArray whole = clip(QStringLiteral("long.mp4"));
    QVERIFY(!whole.isEmpty());
    StallingHost host(whole, servedShare < 0 ? -1 : qint64(whole.size() * servedShare));
    QVERIFY(host.listen(QHostAddress::LocalHost));

    const int bound = 1500;
    VideoPlayer player;
    player.setStallTimeout(bound);
    player.resize(710, 420);
    player.show();
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    connect(player.mediaPlayer(), &VlcMediaPlayer::timeChanged, this, [&] { sinceProgress.restart(); });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The recorded lesson stalled")));
    player.openMedia(host.url());
    QVERIFY(player.playButton()->isChecked());
    // The bound, and the time libvlc takes to fill its buffer and play out what arrived.
    QTRY_VERIFY_WITH_TIMEOUT(player.isEnded(), 20000);
    QVERIFY(host.requests() > 0);
    // Not before its bound (a coarse timer may fire a little early); how long after depends on the
    // machine and is not looked at.
    QVERIFY2(sinceProgress.elapsed() >= bound - 100, qPrintable(QString::number(sinceProgress.elapsed())));
    QVERIFY(!player.playButton()->isChecked());
    QCOMPARE(player.videoWidget()->frames()->pictureCount() > 0, pictures);
}

// Neither a clip that plays on nor a pause counts as a stall. While it plays the bound is the
// player's own: a crowded machine or a sanitizer build may hold the clip's progress back for a
// second or two, which a shorter bound would rightly take for a stall.
void TestVideoPlayer::playingAndPausedAreNoStall()
{
    // The player's stall lines, counted on their way to the test's log.
    static int stalls = 0;
    static QtMessageHandler previous = nullptr;
    stalls = 0;
    previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (type == QtWarningMsg && message.startsWith(QLatin1String("The recorded lesson stalled")))
                ++stalls;
            if (previous)
                previous(type, context, message);
        });
    const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });

    VideoPlayer player;
    player.resize(710, 420);
    player.show();
    // The clip lasts 20 s.
    player.openMedia(clipUrl("long.mp4"));
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Playing, TestWait);
    // It plays on past the bound: its progress keeps the player from giving up.
    QTRY_VERIFY_WITH_TIMEOUT(player.mediaPlayer()->time() >= VideoPlayer::StallTimeoutMs + 1000,
                             4 * TestWait);
    QVERIFY(!player.isEnded());
    QCOMPARE(player.mediaPlayer()->state(), Vlc::Playing);

    // Paused, with a bound far shorter than the pause: nothing is watched while paused, so no
    // progress is needed and the machine's speed does not matter.
    QTest::mouseClick(player.playButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->state(), Vlc::Paused, TestWait);
    player.setStallTimeout(500);
    QTest::qWait(1500);
    QVERIFY(!player.isEnded());
    QCOMPARE(player.mediaPlayer()->state(), Vlc::Paused);
    player.setStallTimeout(VideoPlayer::StallTimeoutMs);
    const int resumedAt = player.mediaPlayer()->time();
    QTest::mouseClick(player.playButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(player.isEnded() || player.mediaPlayer()->time() > resumedAt, TestWait);
    // It plays to the clip's end, never taken for a stall.
    QTRY_VERIFY_WITH_TIMEOUT(player.isEnded(), 4 * TestWait);
    QCOMPARE(stalls, 0);
}

void TestVideoPlayer::closeAtAnyMoment_data()
{
    QTest::addColumn<double>("servedShare");
    // Milliseconds after the opening; -1: once the player has given up.
    QTest::addColumn<int>("after");
    // 1: the player has given up before the close, 0: it has not, -1: either.
    QTest::addColumn<int>("givenUp");
    QTest::newRow("silent host, at once") << -1.0 << 0 << 0;
    QTest::newRow("silent host, while waiting") << -1.0 << 800 << 0;
    QTest::newRow("after giving up") << -1.0 << -1 << 1;
    QTest::newRow("stalled mid-clip") << 0.2 << 5000 << -1;
}

// Closing stops playback and reports sigClose promptly whatever libvlc is waiting for.
void TestVideoPlayer::closeAtAnyMoment()
{
    QFETCH(double, servedShare);
    QFETCH(int, after);
    QFETCH(int, givenUp);
    const QByteArray whole = clip(QStringLiteral("long.mp4"));
    StallingHost host(whole, servedShare < 0 ? -1 : qint64(whole.size() * servedShare));
    QVERIFY(host.listen(QHostAddress::LocalHost));
    VideoPlayer player;
    // A close that must come before the player gives up has a bound no busy machine outlasts.
    player.setStallTimeout(givenUp == 0 ? 10000 : 1500);
    player.resize(710, 420);
    player.show();
    QSignalSpy closes(&player, &VideoPlayer::sigClose);
    player.openMedia(host.url());
    if (after < 0)
        QTRY_VERIFY_WITH_TIMEOUT(player.isEnded(), 15000);
    else
        QTest::qWait(after);
    if (givenUp >= 0)
        QCOMPARE(player.isEnded(), givenUp == 1);
    QElapsedTimer closing;
    closing.start();
    player.close();
    QVERIFY2(closing.elapsed() < 5000, qPrintable(QString::number(closing.elapsed())));
    QCOMPARE(closes.count(), 1);
    const Vlc::State state = player.mediaPlayer()->state();
    QVERIFY2(state == Vlc::Stopped || state == Vlc::Idle, qPrintable(QString::number(state)));
}

QTEST_MAIN(TestVideoPlayer)
#include "tst_videoplayer.moc"
