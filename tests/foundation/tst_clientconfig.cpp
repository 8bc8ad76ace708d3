/*
 * Checks the settings that ClientConfig keeps in setting.ini and update.ini, and its helpers for
 * time text, file presence and device names. The INI files are looked up in the current directory,
 * so init() moves every test, and every data row, into a fresh temporary directory and cleanup()
 * moves back out. ClientConfig itself is a single object that lives through all tests; what a test
 * registers with it has to be taken back in cleanup().
 */
#include "app/ClientConfig.h"
#include "app/DeviceInfoSource.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <memory>

namespace {

// Hands out whatever maps the test last put into its fields, so a test can change the devices
// between two calls.
class FakeDevices : public DeviceInfoSource
{
public:
    QVariantMap video;
    QVariantMap recording;
    QVariantMap playback;

    QVariantMap videoDevices() override { return video; }
    QVariantMap recordingDevices() override { return recording; }
    QVariantMap playbackDevices() override { return playback; }
};

// Builds parallel lists in which entry i of "name" belongs to entry i of "guid": one name "Headset
// Mic" gives the guid "id-Headset Mic" and length 1. Without names the three keys are still there,
// with empty lists and length 0, which differs from an empty map.
QVariantMap deviceList(const QStringList &names)
{
    QVariantList nameList;
    QVariantList ids;
    for (const QString &name : names) {
        nameList << name;
        ids << QStringLiteral("id-") + name;
    }
    return {{QStringLiteral("name"), nameList},
            {QStringLiteral("guid"), ids},
            {QStringLiteral("length"), names.size()}};
}

} // namespace

class TestClientConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingFileAndKeysReadEmpty();
    void settingRoundTrip_data();
    void settingRoundTrip();
    void updateRoundTripAndOutsideChanges();
    void filesFollowTheWorkingDirectory();
    void msecToTimeText_data();
    void msecToTimeText();
    void fileExists();
    void deviceNames();

private:
    // Made anew for each test; resetting it deletes the directory with the INI files in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCurrent;
};

void TestClientConfig::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestClientConfig::cleanup()
{
    // Leave the directory before it is deleted, or the process would be left with a current
    // directory that no longer exists.
    QDir::setCurrent(m_oldCurrent);
    // The registered source is a local of the test and is gone by now. Clearing it here also
    // covers a test that returned early on a failed check.
    ClientConfig::instance()->setDeviceInfoSource(nullptr);
    m_dir.reset();
}

void TestClientConfig::missingFileAndKeysReadEmpty()
{
    ClientConfig *config = ClientConfig::instance();
    QCOMPARE(config, ClientConfig::instance());
    // A first start counts as a first login: the key reads empty, its integer reading 0.
    QCOMPARE(config->readSetting(QStringLiteral("CLIENT"), QStringLiteral("isfirstlogin")), QString());
    QCOMPARE(config->readSetting(QStringLiteral("CLIENT"), QStringLiteral("isfirstlogin")).toInt(), 0);
    QCOMPARE(config->readUpdate(QStringLiteral("update"), QStringLiteral("version")), QString());
    // Reading must not create the file.
    QVERIFY(!QFile::exists(QStringLiteral("setting.ini")));

    // From here on the file exists, so the next reads cover a missing key and a missing group
    // instead of a missing file.
    config->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("openEye"), QStringLiteral("1"));
    QCOMPARE(config->readSetting(QStringLiteral("CLIENT"), QStringLiteral("iCameraIndex")), QString());
    // Same key name, other group.
    QCOMPARE(config->readSetting(QStringLiteral("UserInfo"), QStringLiteral("openEye")), QString());
}

void TestClientConfig::settingRoundTrip_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("isfirstlogin") << "CLIENT"
                                  << "isfirstlogin"
                                  << "1";
    QTest::newRow("openEye off") << "CLIENT"
                                 << "openEye"
                                 << "0";
    QTest::newRow("iCameraIndex") << "CLIENT"
                                  << "iCameraIndex"
                                  << "2";
    QTest::newRow("swid") << "UserInfo"
                          << "swid"
                          << "100234";
    QTest::newRow("token") << "UserInfo"
                           << "token"
                           << "eyJhbGciOi.J9=";
    QTest::newRow("user_id") << "UserInfo"
                             << "user_id"
                             << "77";
    QTest::newRow("user_type") << "UserInfo"
                               << "user_type"
                               << "1";
    // Text outside Latin-1 has to survive the encoding of the INI file.
    QTest::newRow("name, not Latin") << "UserInfo"
                                     << "name" << QStringLiteral("小明 Li");
    // The characters = ; and , have a meaning of their own in an INI file. An unquoted comma, for
    // one, makes QSettings read the value back as a list.
    QTest::newRow("name with separators") << "UserInfo"
                                          << "name"
                                          << "a=b; c, d";
}

void TestClientConfig::settingRoundTrip()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QString, value);

    ClientConfig::instance()->writeSetting(group, key, value);
    QCOMPARE(ClientConfig::instance()->readSetting(group, key), value);

    // Stored as an ordinary INI file under the group.
    QSettings file(QDir::current().filePath(QStringLiteral("setting.ini")), QSettings::IniFormat);
    // QSettings addresses a key as group/key, so the "swid" row is looked up as UserInfo/swid.
    QCOMPARE(file.value(group + QLatin1Char('/') + key).toString(), value);
}

void TestClientConfig::updateRoundTripAndOutsideChanges()
{
    ClientConfig *config = ClientConfig::instance();
    config->writeUpdate(QStringLiteral("update"), QStringLiteral("classversion"), QStringLiteral("1.0.3"));
    config->writeUpdate(QStringLiteral("update"), QStringLiteral("gameversion"), QStringLiteral("2.1"));
    QCOMPARE(config->readUpdate(QStringLiteral("update"), QStringLiteral("classversion")),
             QStringLiteral("1.0.3"));
    QCOMPARE(config->readUpdate(QStringLiteral("update"), QStringLiteral("gameversion")),
             QStringLiteral("2.1"));
    // The two kinds of value go to separate files: writing an update value must not bring
    // setting.ini into being.
    QVERIFY(QFile::exists(QDir::current().filePath(QStringLiteral("update.ini"))));
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("setting.ini"))));

    // The updater writes "version" between two calls; the next read sees it.
    {
        // The inner block matters: the destructor of QSettings writes pending changes to the file,
        // so the value is on disk before the next read.
        QSettings updater(QDir::current().filePath(QStringLiteral("update.ini")), QSettings::IniFormat);
        updater.setValue(QStringLiteral("update/version"), QStringLiteral("3.4.5"));
    }
    QCOMPARE(config->readUpdate(QStringLiteral("update"), QStringLiteral("version")),
             QStringLiteral("3.4.5"));
    // The key written earlier through ClientConfig has to outlast the outside write.
    QCOMPARE(config->readUpdate(QStringLiteral("update"), QStringLiteral("classversion")),
             QStringLiteral("1.0.3"));
}

void TestClientConfig::filesFollowTheWorkingDirectory()
{
    QVERIFY(QDir::current().mkdir(QStringLiteral("other")));
    ClientConfig::instance()->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("openEye"),
                                           QStringLiteral("1"));
    // The value stays behind in the parent directory's file. Reading empty here shows that the
    // path is worked out at each call and not kept from the first use.
    QVERIFY(QDir::setCurrent(QStringLiteral("other")));
    QCOMPARE(ClientConfig::instance()->readSetting(QStringLiteral("CLIENT"), QStringLiteral("openEye")),
             QString());
    QCOMPARE(ClientConfig::settingFilePath(), QDir::current().filePath(QStringLiteral("setting.ini")));
    QCOMPARE(ClientConfig::updateFilePath(), QDir::current().filePath(QStringLiteral("update.ini")));
}

// The expected text drops fractions of a second and whole days, and shows hours only when some are
// left. 90,061,000 ms is one day (86,400,000), one hour, one minute and one second, which gives
// 01:01:01. A full day leaves nothing and falls back to the short form 00:00. Negative values read
// 00:00.
void TestClientConfig::msecToTimeText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << qint64(0) << "00:00";
    QTest::newRow("below a second") << qint64(999) << "00:00";
    QTest::newRow("59,999") << qint64(59999) << "00:59";
    QTest::newRow("one minute") << qint64(60000) << "01:00";
    QTest::newRow("last second of the first hour") << qint64(3599999) << "59:59";
    QTest::newRow("3,600,000") << qint64(3600000) << "01:00:00";
    QTest::newRow("ten hours") << qint64(36000000) << "10:00:00";
    QTest::newRow("end of a day") << qint64(86399999) << "23:59:59";
    QTest::newRow("whole day dropped") << qint64(86400000) << "00:00";
    QTest::newRow("90,061,000") << qint64(90061000) << "01:01:01";
    // 2,147,483,647 ms is 24 days and 73,883,647 ms; the rest is 20 h, 31 min and 23 s.
    QTest::newRow("largest int") << qint64(INT_MAX) << "20:31:23";
    QTest::newRow("beyond int") << qint64(10) * 86400000 + 5 * 3600000 + 4 * 60000 + 3000 << "05:04:03";
    QTest::newRow("largest 64-bit") << qint64(LLONG_MAX) << "07:12:55";
    QTest::newRow("minus one") << qint64(-1) << "00:00";
    QTest::newRow("minus an hour") << qint64(-3600000) << "00:00";
    QTest::newRow("smallest int") << qint64(INT_MIN) << "00:00";
    QTest::newRow("smallest 64-bit") << qint64(LLONG_MIN) << "00:00";
}

void TestClientConfig::msecToTimeText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    // Both call forms are in the test, on the class and through the instance, so the function has
    // to stay static.
    QCOMPARE(ClientConfig::msecToTimeText(ms), text);
    QCOMPARE(ClientConfig::instance()->msecToTimeText(ms), text);
}

void TestClientConfig::fileExists()
{
    // Opening for writing is enough to create the file; it stays empty and must still count as
    // existing.
    QFile file(QStringLiteral("present.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir::current().mkdir(QStringLiteral("folder")));

    QVERIFY(ClientConfig::fileExists(QStringLiteral("present.txt")));
    QVERIFY(ClientConfig::fileExists(QDir::current().filePath(QStringLiteral("present.txt"))));
    // A folder is not a file, even though the path exists.
    QVERIFY(!ClientConfig::fileExists(QStringLiteral("folder")));
    QVERIFY(!ClientConfig::fileExists(QStringLiteral("missing.txt")));
    QVERIFY(!ClientConfig::fileExists(QString()));
}

void TestClientConfig::deviceNames()
{
    ClientConfig *config = ClientConfig::instance();
    // Before the RTC wrapper registers, there is nothing to name.
    QCOMPARE(config->cameraInfo(), QStringLiteral(" "));
    QCOMPARE(config->micInfo(), QStringLiteral(" "));
    QCOMPARE(config->audioInfo(), QStringLiteral(" "));

    FakeDevices devices;
    devices.video = deviceList({QStringLiteral("USB Camera"), QStringLiteral("Integrated")});
    devices.recording = deviceList({QStringLiteral("Headset Mic")});
    // "No device" comes in two shapes, an empty map here and a map with length 0 further down.
    // Both must give the single space.
    devices.playback = QVariantMap(); // no device: an empty map
    config->setDeviceInfoSource(&devices);
    QCOMPARE(config->deviceInfoSource(), &devices);

    // Two cameras are listed and the first one is named.
    QCOMPARE(config->cameraInfo(), QStringLiteral("USB Camera"));
    QCOMPARE(config->micInfo(), QStringLiteral("Headset Mic"));
    QCOMPARE(config->audioInfo(), QStringLiteral(" "));

    // The source is not registered again: the names are asked for at each call, so the change
    // shows at once.
    devices.video = deviceList({});
    QCOMPARE(config->cameraInfo(), QStringLiteral(" "));
}

QTEST_GUILESS_MAIN(TestClientConfig)
#include "tst_clientconfig.moc"
