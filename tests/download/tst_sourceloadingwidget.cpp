/*
 * Runs the loading dialog against a local HTTP server with two hosts, one of which lacks a file,
 * and checks its texts, requests and results. A test fills the shared list of courseware, sets up
 * a dialog through makeDialog(), starts a job and waits for sigFinished or for the button that
 * downloads again. The server's request signal records the path along with the counter shown at
 * that moment, which ties the display to the order of downloads. Formatting, folder names and
 * progress are tested without any download.
 */
#include "ZipMaker.h"
#include "app/DownLoadManager.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "lobby/SourceLoadingWidget.h"
#include "tools/localservice/FileHost.h"
#include "tools/localservice/HttpServer.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The dialog with a clock the test moves by hand.
class ClockedLoadingWidget : public SourceLoadingWidget
{
public:
    // Milliseconds since the start of the download, as the dialog sees them.
    qint64 now = 0;

protected:
    // The dialog asks this for its timing, so the 300 ms limit and the speeds can be tested
    // exactly and without waiting.
    qint64 elapsedMs() const override { return now; }
};

class TestSourceLoadingWidget : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    HttpServer m_server;
    FileHost *m_host = nullptr;   // the service's courseware host: lacks "b.zip"
    FileHost *m_bucket = nullptr; // the object-storage bucket: has everything
    QStringList m_requests;       // path and the counter text when each request arrived
    // Not owned: points to the dialog on the running test's stack. init() clears it before the
    // next test.
    SourceLoadingWidget *m_current = nullptr;

    // Finds a label by its exact top left corner within its parent. The positions used below are
    // therefore tied to the dialog's layout and have to move with it.
    static QLabel *labelAt(QWidget *w, int x, int y)
    {
        const auto labels = w->findChildren<QLabel *>();
        for (QLabel *l : labels)
            if (l->geometry().topLeft() == QPoint(x, y))
                return l;
        return nullptr;
    }
    static QLabel *counter(QWidget *w) { return labelAt(w, 206, 148); }
    static QLabel *speed(QWidget *w) { return labelAt(w, 190, 200); }
    static QLabel *timeLeft(QWidget *w) { return labelAt(w, 410, 200); }
    static QLabel *title(QWidget *w) { return w->findChild<QLabel *>("PromptLabel"); }
    // Looked up by its object name, which speaks of cancelling; in these tests the button starts
    // the download again.
    static QPushButton *reDownload(QWidget *w)
    {
        return w->findChild<QPushButton *>("SourceLoadingWidget_CancelDownload");
    }
    static QProgressBar *bar(QWidget *w)
    {
        return w->findChild<QProgressBar *>("HttpDownLoadWidget_ProgressBar");
    }

    // Uses one name for both fields, so the same file is asked for whichever of the two hosts is
    // used.
    static LessonWare ware(const QString &name)
    {
        LessonWare w;
        w.file_new_name = name;
        w.file_visit_path_oss = name;
        return w;
    }
    // The list belongs to a singleton and outlives the test, so it is emptied before it is filled.
    void setWares(const QStringList &names)
    {
        HttpInterFace::instance()->lessonWares.clear();
        for (const QString &n : names)
            HttpInterFace::instance()->lessonWares << ware(n);
    }
    // Shows what a job left in the list: the dialog takes finished files off it, and a retry
    // starts from the rest.
    QStringList wareNames() const
    {
        QStringList out;
        for (const LessonWare &w : qAsConst(HttpInterFace::instance()->lessonWares))
            out << w.file_new_name;
        return out;
    }
    void makeDialog(SourceLoadingWidget *w)
    {
        // Set before any job starts, so that the first request already finds a counter to record.
        m_current = w;
        w->setBaseUrls(m_host->baseUrl(), m_bucket->baseUrl());
        // isVisible() is false for a child of a hidden window, so the checks of the button and the
        // counter need the dialog shown.
        w->show();
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", (m_tmp.path() + "/config").toUtf8());
        const QString distZip = m_tmp.path() + "/app/dist/dist.zip";
        // The player page is needed later: courseware without a "playIndex.html" of its own gets
        // this one.
        QVERIFY(
            makeZip(distZip, {{"classlist/index.html", "lobby"}, {"pptplayer/playIndex.html", "player"}}));
        LocalWebApp::setSourceArchive(distZip);
        QVERIFY(LocalWebApp::unpackIfMissing());

        QVERIFY(m_server.listen());
        m_host = new FileHost(&m_server, m_tmp.path() + "/host", "/courseware/", this);
        m_bucket = new FileHost(&m_server, m_tmp.path() + "/bucket", "/oss/", this);
        // The bucket gets the three archives, the service's host only "a" and "c". A request for
        // "b.zip" thus fails on the first host and succeeds on the second.
        for (const QString &name : QStringList{"a", "b", "c"}) {
            const QVector<ZipEntry> entries{{name + ".html", name.toUtf8()}};
            QVERIFY(makeZip(m_tmp.path() + "/bucket/" + name + ".zip", entries));
            if (name != QLatin1String("b"))
                QVERIFY(makeZip(m_tmp.path() + "/host/" + name + ".zip", entries));
        }
        QVERIFY(makeZip(m_tmp.path() + "/host/game.zip", {{"game/index.html", "game"}}));
        // The counter is read as the request comes in, giving entries such as "/courseware/a.zip
        // 1/3". A counter that changed only after the download would be caught.
        connect(&m_server, &HttpServer::requestReceived, this, [this](const HttpRequest &r) {
            m_requests << r.path + " " + (m_current ? counter(m_current)->text() : QString());
        });
    }

    void init()
    {
        m_requests.clear();
        m_current = nullptr;
    }

    void sizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << "0 B";
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        // One byte short of 1 MB: 1048575 / 1024 is 1023.99, and the text is cut down, not rounded
        // up to "1024 KB".
        QTest::newRow("1048575") << qint64(1048575) << "1023 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1 MB";
        QTest::newRow("1073741824") << qint64(1073741824) << "1 GB";
        // The factor is 64 bits wide from the start; 5 * 1073741824 does not fit into 32 bits.
        QTest::newRow("5 GB") << qint64(5) * 1073741824 << "5 GB";
    }
    void sizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(SourceLoadingWidget::sizeText(bytes), text);
    }

    void timeText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-1) << "0s";
        QTest::newRow("zero") << qint64(0) << "0s";
        QTest::newRow("45") << qint64(45) << "45s";
        QTest::newRow("5m") << qint64(300) << "5m";
        QTest::newRow("5m 3s") << qint64(303) << "5m 3s";
        QTest::newRow("1h") << qint64(3600) << "1h";
        QTest::newRow("1h 1m 1s") << qint64(3661) << "1h 1m 1s";
        // 7205 = 2 * 3600 + 5. A unit that comes to zero is left out, even between two others.
        QTest::newRow("2h 5s") << qint64(7205) << "2h 5s";
        QTest::newRow("1d") << qint64(86400) << "1d";
        QTest::newRow("1d 3h") << qint64(86400 + 3 * 3600) << "1d 3h";
        QTest::newRow("1d 1s") << qint64(86401) << "1d 1s";
    }
    void timeText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(SourceLoadingWidget::timeText(seconds), text);
    }

    void coursewareFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder"); // relative to the configuration folder; empty: refused
        QTest::newRow("plain") << "abc.zip"
                               << "PPT/abc";
        // The name is cut at its first dot, not at the last, so "v2" goes as well.
        QTest::newRow("two dots") << "abc.v2.zip"
                                  << "PPT/abc";
        QTest::newRow("no dot") << "abc"
                                << "PPT/abc";
        QTest::newRow("parent") << "../../x.zip"
                                << "";
        QTest::newRow("sub folder") << "a/b.zip"
                                    << "";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "";
        QTest::newRow("backslash") << "a\\b.zip"
                                   << "";
        QTest::newRow("drive") << "C:evil.zip"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
        // 256 letters before the dot, one more than the 255 bytes Linux file systems commonly
        // allow for a name.
        QTest::newRow("longer than a folder name") << QString(256, 'a') + ".zip"
                                                   << "";
    }
    void coursewareFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        const QString got = SourceLoadingWidget::coursewareFolder(name);
        // A refused name gives an empty string and not the bare "PPT" folder, so it can't be
        // mistaken for a place to unpack into.
        QCOMPARE(got, folder.isEmpty() ? QString() : LocalWebApp::configDir() + "/" + folder);
    }

    // Labels change at most every 300 ms; a zero speed or an unknown total gives no estimate.
    void progressTexts()
    {
        ClockedLoadingWidget w;
        makeDialog(&w);
        // Within the first 300 ms the bar moves already (500 of 1000 is 50) while the labels stay
        // empty.
        w.now = 200;
        w.download_doc(500, 1000);
        QCOMPARE(bar(&w)->value(), 50);
        QCOMPARE(speed(&w)->text(), QString());
        QCOMPARE(timeLeft(&w)->text(), QString());

        // The update at 200 ms changed no label, so the measuring still runs from 0. The 3000
        // bytes that remain, at 1000 a second, take 3 s.
        w.now = 1000; // 1000 bytes over the 1000 ms since the start
        w.download_doc(1000, 4000);
        QCOMPARE(bar(&w)->value(), 25);
        QCOMPARE(speed(&w)->text(), QString("1000 B/S"));
        QCOMPARE(timeLeft(&w)->text(), QString("3s"));

        // 301 ms after the last change of the labels, just over the limit. No new bytes means
        // speed 0, and dividing by it has to be avoided.
        w.now = 1301; // nothing arrived
        w.download_doc(1000, 4000);
        QCOMPARE(speed(&w)->text(), QString("0 B/S"));
        QCOMPARE(timeLeft(&w)->text(), QString("--"));

        // 2024 - 1000 = 1024 bytes in 1000 ms make 1 KB/S: the speed needs no total, only the
        // estimate does.
        w.now = 2301; // unknown total: the bar stays, no estimate
        w.download_doc(2024, -1);
        QCOMPARE(bar(&w)->value(), 25);
        QCOMPARE(speed(&w)->text(), QString("1 KB/S"));
        QCOMPARE(timeLeft(&w)->text(), QString("--"));

        // A total of 0 is treated as unknown like -1, so no percentage is worked out from it.
        w.now = 3301;
        w.download_doc(10000, 0);
        QCOMPARE(bar(&w)->value(), 25);
        QCOMPARE(timeLeft(&w)->text(), QString("--"));
    }

    void threeCoursewareFiles()
    {
        setWares({"a.zip", "a2.zip", "c.zip"});
        // Brings its own "playIndex.html", against which the copying of the player is checked
        // below.
        QVERIFY(makeZip(m_tmp.path() + "/host/a2.zip", {{"a2.html", "a2"}, {"playIndex.html", "own"}}));
        SourceLoadingWidget w;
        makeDialog(&w);
        QSignalSpy finished(&w, &SourceLoadingWidget::sigFinished);
        w.startCoursewareDownload();
        QCOMPARE(title(&w)->text(), QString("Class loading"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        // Lets a second sigFinished arrive, if there were one, before the count is checked again.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QVERIFY(w.succeeded());
        QCOMPARE(m_requests,
                 QStringList({"/courseware/a.zip 1/3", "/courseware/a2.zip 2/3", "/courseware/c.zip 3/3"}));
        QCOMPARE(counter(&w)->text(), QString("3/3"));
        QCOMPARE(bar(&w)->value(), 100);
        // A finished file leaves the list when the job goes on to the next; the last one stays in
        // it.
        QCOMPARE(wareNames(), QStringList({"c.zip"}));
        const QString ppt = LocalWebApp::configDir() + "/PPT/";
        QVERIFY(QFile::exists(ppt + "a/a.html"));
        // "a.zip" holds only "a.html", so this page was added from the player in "dist".
        QVERIFY(QFile::exists(ppt + "a/playIndex.html"));
        QFile own(ppt + "a2/playIndex.html");
        QVERIFY(own.open(QIODevice::ReadOnly));
        // The archive's own page wins: adding the player must not overwrite it.
        QCOMPARE(own.readAll(), QByteArray("own"));
        QVERIFY(!reDownload(&w)->isVisible());
    }

    void oneCoursewareFile()
    {
        setWares({"c.zip"});
        SourceLoadingWidget w;
        makeDialog(&w);
        QSignalSpy finished(&w, &SourceLoadingWidget::sigFinished);
        w.startCoursewareDownload();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(m_requests, QStringList({"/courseware/c.zip 1/1"}));
        // The only file is also the last one, so it stays in the list after success.
        QCOMPARE(wareNames(), QStringList({"c.zip"}));
    }

    void noCoursewareDoesNothing()
    {
        setWares({});
        SourceLoadingWidget w;
        makeDialog(&w);
        QSignalSpy finished(&w, &SourceLoadingWidget::sigFinished);
        w.startCoursewareDownload();
        QTest::qWait(100);
        // An empty list gives no sigFinished at all, so a caller can't count on the signal here.
        QCOMPARE(finished.count(), 0);
        QVERIFY(m_requests.isEmpty());
    }

    // The second file fails on the service's host; ReDownload goes on from it through the bucket.
    void failedCoursewareOffersReDownload()
    {
        setWares({"a.zip", "b.zip", "c.zip"});
        SourceLoadingWidget w;
        makeDialog(&w);
        QSignalSpy finished(&w, &SourceLoadingWidget::sigFinished);
        w.startCoursewareDownload();
        QTRY_VERIFY_WITH_TIMEOUT(reDownload(&w)->isVisible(), 15000);
        // No text besides the button.
        QCOMPARE(title(&w)->text(), QString("Class loading"));
        // A failed courseware file does not end the job: the dialog waits for the click without
        // reporting a finish.
        QCOMPARE(finished.count(), 0);
        // "a.zip" is done and gone; the failed file now stands first, which is where the retry
        // begins.
        QCOMPARE(wareNames(), QStringList({"b.zip", "c.zip"}));

        m_requests.clear();
        QTest::mouseClick(reDownload(&w), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QVERIFY(w.succeeded());
        // The count starts again over the two files left. "c.zip" comes from the bucket as well,
        // although the first host has it: the switch holds for the rest of the job.
        QCOMPARE(m_requests, QStringList({"/oss/b.zip 1/2", "/oss/c.zip 2/2"}));
        // Once shown, the button stays, even after the retry has succeeded.
        QVERIFY(reDownload(&w)->isVisible());
        QVERIFY(QFile::exists(LocalWebApp::configDir() + "/PPT/b/b.html"));
    }

    // A refused name would be refused again on every retry: it is skipped, the job goes on.
    void unsafeCoursewareNameIsSkipped_data()
    {
        QTest::addColumn<QStringList>("wares");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("shown");
        // Nothing is requested, yet the job still finishes and the counter reaches its end.
        QTest::newRow("only file") << QStringList{"../../escape.zip"} << QStringList{} << "1/1";
        // A skipped file keeps its number, so the first request is already 2/2.
        QTest::newRow("first of two")
            << QStringList{"../x.zip", "c.zip"} << QStringList{"/courseware/c.zip 2/2"} << "2/2";
        QTest::newRow("middle of three")
            << QStringList{"a.zip", "/etc/passwd", "c.zip"}
            << QStringList{"/courseware/a.zip 1/3", "/courseware/c.zip 3/3"} << "3/3";
        // The refused name comes last: the job has to finish although no download follows to end
        // it.
        QTest::newRow("last of two") << QStringList{"a.zip", "C:evil.zip"}
                                     << QStringList{"/courseware/a.zip 1/2"} << "2/2";
    }

    void unsafeCoursewareNameIsSkipped()
    {
        QFETCH(QStringList, wares);
        QFETCH(QStringList, requests);
        QFETCH(QString, shown);
        setWares(wares);
        SourceLoadingWidget w;
        makeDialog(&w);
        QSignalSpy finished(&w, &SourceLoadingWidget::sigFinished);
        w.startCoursewareDownload();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(m_requests, requests);
        QCOMPARE(counter(&w)->text(), shown);
        QVERIFY(!reDownload(&w)->isVisible());
        QCOMPARE(title(&w)->text(), QString("Class loading"));
    }

    // Under the program's translation every caption is Chinese and fits its place on the dialog.
    void chineseTexts()
    {
        QTranslator chinese;
        QVERIFY(chinese.load(QStringLiteral(QUILLORY_TRANSLATION)));
        // Installed before the dialog is made, so the captions set during its construction are
        // translated too.
        QCoreApplication::installTranslator(&chinese);
        // With no courseware, the start further down sets the title but downloads nothing.
        setWares({});
        SourceLoadingWidget w;
        makeDialog(&w);
        // Keeps the text as it is now, because the title label is listed twice and changes in
        // between.
        QList<QPair<QWidget *, QString>> shown;
        for (QLabel *label : {title(&w), labelAt(&w, 40, 200), labelAt(&w, 260, 200)})
            shown.append({label, label->text()});
        shown.append({reDownload(&w), reDownload(&w)->text()});
        w.startCoursewareDownload();
        shown.append({title(&w), title(&w)->text()});
        QCoreApplication::removeTranslator(&chinese);

        // Chinese characters and the full-width colon only, at least one of them. A caption
        // without a translation would stay in Latin letters and fail.
        const QRegularExpression han(QStringLiteral("^[\\x{4e00}-\\x{9fff}：]+$"));
        QSet<QString> texts;
        for (const auto &part : qAsConst(shown)) {
            QVERIFY2(han.match(part.second).hasMatch(), qPrintable(part.second));
            // Measured in the widget's own font, so a text that would be cut off at the edge
            // fails.
            QVERIFY2(part.first->fontMetrics().horizontalAdvance(part.second) <= part.first->width(),
                     qPrintable(part.second));
            texts.insert(part.second);
        }
        // The package title, the courseware title, speed, time left and download again.
        QCOMPARE(texts.size(), 5);
    }

    void packageJob_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("ok");
        QTest::newRow("arrives") << "game.zip" << true;
        QTest::newRow("missing") << "missing.zip" << false;
        // The file itself exists on the host, so this row can fail only through the fault asked
        // for in the query.
        QTest::newRow("cut off") << "game.zip?fault=drop" << false;
    }
    // A package job never shows the counter or ReDownload; a failure ends it without success.
    void packageJob()
    {
        QFETCH(QString, file);
        QFETCH(bool, ok);
        // The first row unpacks this folder; without the removal the failing rows would find its
        // page and look like a success.
        QDir(LocalWebApp::distDir() + "/game").removeRecursively();
        SourceLoadingWidget w;
        makeDialog(&w);
        QSignalSpy finished(&w, &SourceLoadingWidget::sigFinished);
        w.startDistDownload(m_host->baseUrl() + file);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(w.succeeded(), ok);
        QVERIFY(!counter(&w)->isVisible());
        QVERIFY(!reDownload(&w)->isVisible());
        QCOMPARE(QFile::exists(LocalWebApp::distDir() + "/game/index.html"), ok);
        // The package is merged into "dist": pages outside "game" stay, whether the job succeeds
        // or fails.
        QVERIFY(QFile::exists(LocalWebApp::distDir() + "/classlist/index.html"));
        // No "test.zip" may be left among the pages, in the failing rows either.
        QVERIFY(!QFile::exists(LocalWebApp::distDir() + "/test.zip"));
    }
};

// Widgets need a full QApplication, which the variant without a GUI does not create.
QTEST_MAIN(TestSourceLoadingWidget)
#include "tst_sourceloadingwidget.moc"
