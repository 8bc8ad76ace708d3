/*
 * Checks gamma ramps at three levels: the table arithmetic, the load and unload states of
 * GammaRamp, and real writes to an X server started for the test. The first two need no display.
 * In the server tests PrivateXServer is constructed first, so that whatever connects later follows
 * its DISPLAY, and a missing Xvfb or missing X libraries lead to a skip instead of a failure. A
 * separate GammaRamp reads back what EyeShield wrote, so the result is judged by the server's
 * state.
 */
#include "lobby/EyeShield.h"
#include "platform/system/GammaRamp.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

// A private X server, so that no real screen is tinted by the test; DISPLAY points at it while
// the object lives. It must not reset when a ramp's own connection closes, or the next
// connection may arrive mid-reset.
class PrivateXServer
{
public:
    // An early return leaves m_running false and DISPLAY unchanged, so callers must ask
    // isRunning() before they connect to anything.
    PrivateXServer() : m_previous(qgetenv("DISPLAY"))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // With -displayfd the server picks a free display number itself and writes it to the given
        // descriptor, here its standard output, so parallel runs do not compete for a fixed
        // number.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        // A started process is not yet a server that accepts connections; the number on its output
        // is the sign of that. Waiting for a full line also avoids reading half a number.
        if (!m_server.waitForStarted(10000) ||
            !QTest::qWaitFor([this] { return m_server.canReadLine(); }, 30000))
            return;
        // An output line of "5" and a newline becomes ":5".
        qputenv("DISPLAY", ":" + m_server.readLine().trimmed());
        m_running = true;
    }
    // Objects declared after the server in a test are destroyed before this runs, so their
    // connections go first. The wait lets the server exit by itself before QProcess is destroyed,
    // which would kill it.
    ~PrivateXServer()
    {
        qputenv("DISPLAY", m_previous);
        m_server.terminate();
        m_server.waitForFinished(10000);
    }
    bool isRunning() const { return m_running; }

private:
    QProcess m_server;
    QByteArray m_previous;
    bool m_running = false;
};

// The user's own calibration: a ramp no step of the program would make.
GammaRampTable userRamp()
{
    // The last entries are 52000, 59150 and 45900, so all three channels rise without leaving 16
    // bits.
    GammaRampTable ramp;
    for (int i = 0; i < GammaRamp::kRampSize; ++i) {
        ramp.red.append(quint16(1000 + i * 200));
        ramp.green.append(quint16(500 + i * 230));
        ramp.blue.append(quint16(i * 180));
    }
    return ramp;
}

bool sameRamps(const QVector<GammaRampTable> &a, const QVector<GammaRampTable> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue)
            return false;
    }
    return true;
}

} // namespace

class TestGammaRamp : public QObject
{
    Q_OBJECT

private slots:
    void ramps_data();
    void ramps();
    void rampsAreMonotonic();
    void resample_data();
    void resample();
    void nullWindowSetsNothing();
    void loadTwiceThenUnload();
    void eyeShieldWithoutDisplay();
    void rampsOnOwnXServer();
    void eyeShieldPutsTheUsersRampBack_data();
    void eyeShieldPutsTheUsersRampBack();
};

void TestGammaRamp::ramps_data()
{
    QTest::addColumn<bool>("eyeShield");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");

    // The warm rows expect index * 258 for red and green and index * 148 for blue. At 255 the
    // first product is 65790, above the 16-bit limit, hence the cap at 65535. The linear rows
    // expect index * 256, which ends at 65280 and needs no cap.
    QTest::newRow("warm 0") << true << 0 << 0 << 0 << 0;
    QTest::newRow("warm 1") << true << 1 << 258 << 258 << 148;
    QTest::newRow("warm 128") << true << 128 << 33024 << 33024 << 18944;
    QTest::newRow("warm 254 below the cap") << true << 254 << 65532 << 65532 << 37592;
    QTest::newRow("warm 255 capped") << true << 255 << 65535 << 65535 << 37740;
    QTest::newRow("linear 0") << false << 0 << 0 << 0 << 0;
    QTest::newRow("linear 1") << false << 1 << 256 << 256 << 256;
    QTest::newRow("linear 255") << false << 255 << 65280 << 65280 << 65280;
}

void TestGammaRamp::ramps()
{
    QFETCH(bool, eyeShield);
    QFETCH(int, index);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);

    const GammaRampTable ramp = eyeShield ? GammaRamp::eyeShieldRamp() : GammaRamp::linearRamp();
    QCOMPARE(ramp.red.size(), 256);
    QCOMPARE(ramp.green.size(), 256);
    QCOMPARE(ramp.blue.size(), 256);
    QCOMPARE(int(ramp.red[index]), red);
    QCOMPARE(int(ramp.green[index]), green);
    QCOMPARE(int(ramp.blue[index]), blue);
}

void TestGammaRamp::rampsAreMonotonic()
{
    // A 16-bit overflow anywhere would show as a drop.
    for (const GammaRampTable &ramp : {GammaRamp::eyeShieldRamp(), GammaRamp::linearRamp()}) {
        // The comparison is strict, so a flat stretch fails too. The warm cap still passes because
        // it touches the last entry alone: 65532 is followed by 65535.
        for (const QVector<quint16> *channel : {&ramp.red, &ramp.green, &ramp.blue}) {
            for (int i = 1; i < channel->size(); ++i)
                QVERIFY2(channel->at(i) > channel->at(i - 1), qPrintable(QString::number(i)));
        }
    }
}

void TestGammaRamp::resample_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");

    // Source: the warm ramp's blue channel, 0 .. 37740 in steps of 148.
    QTest::newRow("same size is unchanged") << 256 << 100 << 14800;
    QTest::newRow("larger keeps first") << 1024 << 0 << 0;
    QTest::newRow("larger keeps last") << 1024 << 1023 << 37740;
    // An entry's source position is index * 255 / (size - 1). For size 511, index 1 falls at 0.5,
    // halfway between 0 and 148, giving 74. For size 16, index 1 falls exactly on 17, and 17 * 148
    // is 2516.
    QTest::newRow("larger interpolates") << 511 << 1 << 74;
    QTest::newRow("smaller keeps last") << 16 << 15 << 37740;
    QTest::newRow("smaller picks source 17") << 16 << 1 << 2516;
    QTest::newRow("single entry") << 1 << 0 << 0;
}

void TestGammaRamp::resample()
{
    QFETCH(int, size);
    QFETCH(int, index);
    QFETCH(int, expected);

    const QVector<quint16> result = GammaRamp::resample(GammaRamp::eyeShieldRamp().blue, size);
    QCOMPARE(result.size(), size);
    QCOMPARE(int(result[index]), expected);
    // A zero size and an empty source both give an empty result.
    QVERIFY(GammaRamp::resample(GammaRamp::linearRamp().red, 0).isEmpty());
    QVERIFY(GammaRamp::resample(QVector<quint16>(), 256).isEmpty());
}

void TestGammaRamp::nullWindowSetsNothing()
{
    GammaRamp ramp;
    QVERIFY(!ramp.setEyeShieldRamp(0));
    // It returns before looking for any library.
    QVERIFY(!ramp.isLoaded());
}

void TestGammaRamp::loadTwiceThenUnload()
{
    GammaRamp ramp;
    const bool first = ramp.load();
    const bool second = ramp.load();
    // Whether the libraries load depends on the machine, so the second call is compared with the
    // first instead of with true.
    QCOMPARE(second, first);
    QCOMPARE(ramp.isLoaded(), first);
    ramp.unload();
    QVERIFY(!ramp.isLoaded());
    ramp.unload();
    QVERIFY(!ramp.isLoaded());
}

void TestGammaRamp::eyeShieldWithoutDisplay()
{
    // Offscreen there is no X display to tint: both directions report false and nothing breaks.
    QWidget window;
    QVERIFY(!EyeShield::apply(&window, true));
    QVERIFY(!EyeShield::apply(&window, false));
    QVERIFY(!EyeShield::apply(nullptr, true));
}

void TestGammaRamp::rampsOnOwnXServer()
{
    PrivateXServer server;
    if (!server.isRunning())
        QSKIP("Xvfb is not available");
    GammaRamp ramp;
    const bool loaded = ramp.load();
    bool tinted = false;
    bool restored = false;
    QVector<GammaRampTable> read;
    // A failed check returns from the function at once, so the results are collected first and
    // unload() is reached on every path.
    if (loaded) {
        tinted = ramp.setEyeShieldRamp(1);
        restored = ramp.restoreRamp(0);
        ramp.readRamps(&read);
    }
    ramp.unload();

    if (!loaded)
        QSKIP("the X libraries are not installed");
    QVERIFY(tinted);
    QVERIFY(restored);
    QVERIFY(!read.isEmpty());
    const int size = read.first().red.size();
    // With no earlier ramp saved, restoring means the linear ramp. The server chooses its own
    // table size, so the expected table is resampled to it.
    QCOMPARE(read.first().blue, GammaRamp::resample(GammaRamp::linearRamp().blue, size));
}

void TestGammaRamp::eyeShieldPutsTheUsersRampBack_data()
{
    // Each step: "on" or "off"; the screen must end with the user's ramp, written or untouched.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("lastWrites");
    QTest::newRow("never tinted: off writes nothing") << QStringList{"off"} << false;
    QTest::newRow("on, off") << QStringList{"on", "off"} << true;
    QTest::newRow("on twice keeps the ramp from before the first") << QStringList{"on", "on", "off"} << true;
    QTest::newRow("on, off, off") << QStringList{"on", "off", "off"} << false;
    QTest::newRow("on, off, on, off") << QStringList{"on", "off", "on", "off"} << true;
}

void TestGammaRamp::eyeShieldPutsTheUsersRampBack()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, lastWrites);
    PrivateXServer server;
    if (!server.isRunning())
        QSKIP("Xvfb is not available");
    GammaRamp ramp;
    if (!ramp.load())
        QSKIP("the X libraries are not installed");
    QVERIFY(ramp.setRamps({userRamp()}));
    // The reference is what the server reports after the write, so the later comparisons do not
    // depend on how userRamp() was fitted to its table size.
    QVector<GammaRampTable> before;
    QVERIFY(ramp.readRamps(&before));

    EyeShield shield;
    bool written = false;
    for (const QString &step : qAsConst(steps)) {
        const bool on = step == QLatin1String("on");
        // The result tells whether a ramp was written. After "on", the first "off" writes and
        // returns true; a further "off" finds nothing to put back and returns false.
        written = shield.setOpen(1, on);
        QVector<GammaRampTable> now;
        QVERIFY(ramp.readRamps(&now));
        if (on) {
            QVERIFY(written);
            QVERIFY(shield.hasChangedRamp());
            QCOMPARE(now.first().blue,
                     GammaRamp::resample(GammaRamp::eyeShieldRamp().blue, now.first().blue.size()));
        } else {
            QVERIFY(!shield.hasChangedRamp());
            // If a second "on" saved the already tinted ramp, the following "off" would bring back
            // the tint and fail here.
            QVERIFY(sameRamps(now, before));
        }
    }
    QCOMPARE(written, lastWrites);
    ramp.unload();
}

QTEST_MAIN(TestGammaRamp)
#include "tst_gamma_ramp.moc"
