/*
 * Drives a lobby through device-check and play-back events and checks which pop-up is open, what
 * the page is told and what gets deleted. Before the first test, clips are made in a temporary
 * folder and a local HTTP service starts serving them; before each row the settings file is
 * removed and the video host points at that service again. The lobby under test replaces only the
 * wizard's creation and the script runner, so wizards can be counted and page calls compared
 * exactly. Closing is checked in two steps: the lobby forgets a pop-up at once, while the object
 * itself may go later, from the event loop.
 */
#include "TestClips.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "lobby/VideoPlayer.h"
#include "lobby/Widget.h"
#include "lobby/dialogs/RoundWidget.h"
#include "platform/vlc/VlcCommon.h"
#include "platform/vlc/VlcMediaPlayer.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/LocalService.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// A stand-in for the device-check wizard: it ends with the wizard's two signals.
class FakeWizard : public QWidget
{
    Q_OBJECT

signals:
    // The lobby receives a plain QWidget and cannot know this class, so it can reach these signals
    // only by name at run time. Renaming one, or giving it arguments, still compiles but cuts the
    // connection.
    void sigAgain();
    void sigClose();
};

// The lobby with a wizard that it can make, and every page call it makes recorded.
class PopupLobby : public Widget
{
public:
    PopupLobby() : Widget(96)
    {
        // Installed after the base constructor has run, so the list holds only scripts issued from
        // here on.
        setScriptRunner([this](const QString &script) { calls.append(script); });
    }

    QStringList calls;
    // Counts creations, not open wizards: it never goes down when one closes.
    int wizardsMade = 0;

protected:
    QWidget *createDeviceDetection() override
    {
        ++wizardsMade;
        return new FakeWizard;
    }
};

// The lobby's pop-ups: the device-check wizard and the recorded-lesson play-back window exclude
// each other, open once and close on every road.
class TestLobbyPopups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void popupsExcludeEachOther_data();
    void popupsExcludeEachOther();
    void testAgainReopensTheWizard();
    void firstLoginOpensTheWizardOnce_data();
    void firstLoginOpensTheWizardOnce();
    void playBackUrlByMode_data();
    void playBackUrlByMode();
    void videoHostFromSettings();
    void playBackClosesOnEveryRoad_data();
    void playBackClosesOnEveryRoad();

private:
    // Null when no wizard is open, which lets callers use the result as a condition.
    static FakeWizard *wizardOf(PopupLobby &lobby)
    {
        return qobject_cast<FakeWizard *>(lobby.deviceDetection());
    }

    // Declared before the service, so it is destroyed after it: the folder being served outlives
    // the server.
    QTemporaryDir m_dir;
    LocalService m_service;
};

void TestLobbyPopups::initTestCase()
{
    // No sound card here.
    VlcCommon::setExtraArgs({QStringLiteral("--aout=dummy")});
    QVERIFY(m_dir.isValid());
    // Must come before the first use of the settings, or the tests would touch the user's own
    // configuration.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
    QDir::setCurrent(m_dir.path());
    LocalWebApp::setSourceArchive(m_dir.filePath("no-such/dist.zip"));
    // The file name matches the 5 passed to play_back, and the two folders match the two that a
    // play-back address can name. Ten seconds leave time to see the player in its playing state
    // before the clip ends.
    QVERIFY(TestClips::make(m_dir.filePath("vod/1V1/5.mp4"), "color=c=red:s=320x180", 10));
    QVERIFY(TestClips::make(m_dir.filePath("vod/1V6/5.mp4"), "color=c=blue:s=320x180", 10));
    m_service.hostFiles(m_dir.filePath("vod"));
    QVERIFY(m_service.startHttpServer());
    // The lobby asks the service for its package version when it starts.
    HttpInterFace::instance()->setApiBase(m_service.httpServer()->baseUrl());
}

void TestLobbyPopups::init()
{
    // Keys written by one row, such as isfirstlogin, must not reach the next.
    QFile::remove(ClientConfig::settingFilePath());
    ClientConfig::instance()->writeSetting("CLIENT", "videoHost",
                                           QStringLiteral("127.0.0.1:%1").arg(m_service.httpPort()));
}

void TestLobbyPopups::popupsExcludeEachOther_data()
{
    // w: the page's device-test event, p: a play-back event.
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("wizards");
    QTest::addColumn<bool>("player");
    QTest::newRow("wizard twice") << "ww" << 1 << false;
    QTest::newRow("play back during the wizard") << "wp" << 1 << false;
    QTest::newRow("wizard during play back") << "pw" << 0 << true;
    QTest::newRow("play back twice") << "pp" << 0 << true;
}

// The first event wins. For "pw", play_back opens a player and open_dev_test then makes no wizard,
// so the counts are 0 wizards and 1 player.
void TestLobbyPopups::popupsExcludeEachOther()
{
    QFETCH(QString, events);
    QFETCH(int, wizards);
    QFETCH(bool, player);
    PopupLobby lobby;
    // Collects distinct players, so one that was replaced by a second event would show up as a
    // second entry.
    QList<VideoPlayer *> players;
    for (const QChar event : events) {
        if (event == 'w') {
            lobby.open_dev_test();
        } else {
            lobby.play_back(5, 1);
            if (lobby.videoPlayer() && !players.contains(lobby.videoPlayer()))
                players.append(lobby.videoPlayer());
        }
    }
    QCOMPARE(lobby.wizardsMade, wizards);
    QCOMPARE(lobby.deviceDetection() != nullptr, wizards > 0);
    QCOMPARE(players.size(), player ? 1 : 0);
    QVERIFY(lobby.isPopupOpen());
    // The wizard tells the page that the client is busy, once.
    QCOMPARE(lobby.calls.count("window.clientEventMap.isEnterClassroom(1)"), wizards);
}

void TestLobbyPopups::testAgainReopensTheWizard()
{
    PopupLobby lobby;
    lobby.open_dev_test();
    QPointer<FakeWizard> first = wizardOf(lobby);
    QVERIFY(first);
    // Drops the first opening's isEnterClassroom(1), so that the comparison below sees only what
    // the signal caused.
    lobby.calls.clear();
    emit first->sigAgain();
    QCOMPARE(lobby.calls, QStringList({"window.clientEventMap.isEnterClassroom(0)",
                                       "window.clientEventMap.isEnterClassroom(1)"}));
    // No waiting here: the new wizard has to exist by the time the emit returns.
    QPointer<FakeWizard> second = wizardOf(lobby);
    QVERIFY(second);
    QVERIFY(second != first);
    QVERIFY(lobby.isPopupOpen());
    // The first goes once its signal has returned.
    QTRY_VERIFY(!first);

    lobby.calls.clear();
    emit second->sigClose();
    QCOMPARE(lobby.calls, QStringList({"window.clientEventMap.isEnterClassroom(0)"}));
    QVERIFY(!lobby.isPopupOpen());
    QVERIFY(!lobby.deviceDetection());
    QTRY_VERIFY(!second);
    // Closed, the play-back window may open.
    lobby.play_back(5, 1);
    QVERIFY(lobby.videoPlayer());
}

void TestLobbyPopups::firstLoginOpensTheWizardOnce_data()
{
    QTest::addColumn<QString>("stored"); // "-": no key
    QTest::addColumn<int>("wizards");
    QTest::newRow("missing") << "-" << 1;
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("1") << "1" << 0;
}

void TestLobbyPopups::firstLoginOpensTheWizardOnce()
{
    QFETCH(QString, stored);
    QFETCH(int, wizards);
    // For "-" nothing is written, and init() has already removed the file, so the key is really
    // missing.
    if (stored != "-")
        ClientConfig::instance()->writeSetting("CLIENT", "isfirstlogin", stored);
    PopupLobby lobby;
    lobby.login_web();
    QCOMPARE(lobby.wizardsMade, wizards);
    QCOMPARE(ClientConfig::instance()->readSetting("CLIENT", "isfirstlogin"), QStringLiteral("1"));
    // Closed first, since a wizard still open would by itself keep the next login from making
    // another.
    if (FakeWizard *wizard = wizardOf(lobby))
        emit wizard->sigClose();
    // The next login, this run or the next, opens nothing by itself.
    lobby.login_web();
    // A second lobby stands for the next run: it has only the stored key to go by.
    PopupLobby again;
    again.login_web();
    QCOMPARE(lobby.wizardsMade + again.wizardsMade, wizards);
}

void TestLobbyPopups::playBackUrlByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("folder");
    QTest::newRow("1") << 1 << "/VOD/1V1/";
    QTest::newRow("0") << 0 << "/VOD/1V6/";
    QTest::newRow("2") << 2 << "/VOD/1V6/";
    QTest::newRow("6") << 6 << "/VOD/1V6/";
}

void TestLobbyPopups::playBackUrlByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, folder);
    PopupLobby lobby;
    lobby.play_back(5, mode);
    VideoPlayer *player = lobby.videoPlayer();
    QVERIFY(player);
    const QString expected =
        QStringLiteral("http://127.0.0.1:%1").arg(m_service.httpPort()) + folder + "5.mp4";
    QCOMPARE(player->mediaPlayer()->currentMedia()->currentLocation(), expected);
    // The file is there: it plays.
    QTRY_COMPARE_WITH_TIMEOUT(player->mediaPlayer()->state(), Vlc::Playing, 15000);
    QVERIFY(player->playButton()->isChecked());
    QCOMPARE(player->size(), QSize(710, 420));
    QCOMPARE(lobby.playBackFrame()->size(), QSize(800, 500));
    QCOMPARE(lobby.playBackFrame()->title(), QStringLiteral("playback"));
}

void TestLobbyPopups::videoHostFromSettings()
{
    QCOMPARE(Widget::videoHost(), QStringLiteral("127.0.0.1:%1").arg(m_service.httpPort()));
    // An empty value counts as no host.
    ClientConfig::instance()->writeSetting("CLIENT", "videoHost", "");
    // Without a host of its own the client asks the service it talks to.
    const QString apiBase = HttpInterFace::instance()->apiBase();
    HttpInterFace::instance()->setApiBase(QStringLiteral("http://api.example:8123"));
    const QString fallback = Widget::videoHost();
    // Put back before the comparison, because a failing QCOMPARE returns from the function and
    // would leave the shared instance on the made-up host for later tests.
    HttpInterFace::instance()->setApiBase(apiBase);
    QCOMPARE(fallback, QStringLiteral("api.example:8123"));
    QCOMPARE(Widget::playBackUrl("vod.example:81", 42, 1),
             QStringLiteral("http://vod.example:81/VOD/1V1/42.mp4"));
}

void TestLobbyPopups::playBackClosesOnEveryRoad_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("frame's close button") << "button";
    QTest::newRow("player closed") << "player";
    QTest::newRow("slot called twice") << "twice";
}

// The player reports its close to the slot that closes it; neither the re-entry nor a second call
// may delete it under its own feet.
void TestLobbyPopups::playBackClosesOnEveryRoad()
{
    QFETCH(QString, road);
    PopupLobby lobby;
    lobby.play_back(5, 1);
    QPointer<VideoPlayer> player = lobby.videoPlayer();
    QPointer<RoundWidget> frame = lobby.playBackFrame();
    QVERIFY(player && frame);
    // Each road then closes a player that is really playing, not one still opening its media.
    QTRY_COMPARE_WITH_TIMEOUT(player->mediaPlayer()->state(), Vlc::Playing, 15000);
    QSignalSpy closes(player.data(), &VideoPlayer::sigClose);
    if (road == "button") {
        QTest::mouseClick(lobby.playBackCloseButton(), Qt::LeftButton);
    } else if (road == "player") {
        player->close();
    } else {
        lobby.close_video_player();
        lobby.close_video_player();
    }
    // These hold as soon as the close returns; the guarded pointers below may take some turns of
    // the event loop to become null.
    QVERIFY(!lobby.isPopupOpen());
    QVERIFY(!lobby.videoPlayer());
    QVERIFY(!lobby.playBackFrame());
    // One report on each road: in "twice" the second call finds nothing left to close.
    QCOMPARE(closes.count(), 1);
    QTRY_VERIFY(!player);
    QTRY_VERIFY(!frame);
    // And it opens again.
    lobby.play_back(5, 0);
    QVERIFY(lobby.videoPlayer());
    QVERIFY(lobby.isPopupOpen());
}

// The classes with Q_OBJECT are defined in this source file, so their moc output has to be
// included after them.
QTEST_MAIN(TestLobbyPopups)
#include "tst_lobby_popups.moc"
