// The problem-report panel and the help picture against the in-process local service: which
// choice posts what, the screenshot's signed upload, every way the upload can fail, and a panel
// that its window closes or deletes while the report is still on its way.

#include "activities/HelpWidget.h"
#include "activities/PictureFetch.h"
#include "activities/ProblemReport.h"
#include "activities/QuestionHelpWidget.h"
#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "tools/localservice/ApiService.h"
#include "tools/localservice/HttpResponder.h"
#include "tools/localservice/HttpServer.h"
#include "tools/localservice/LocalService.h"
#include "tools/localservice/ObjectStoreHost.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// initTestCase() gives this pair to the bucket and configureStorage() writes it to the client's
// settings, so a report's upload can carry a valid signature.
const QString KeyId = QStringLiteral("LTAI5tQuillory01");
const QString Secret = QStringLiteral("s3cretS3cretS3cretS3cretS3cret");
// The two ids differ, so a report that mixed up class and user would fail the form checks.
const int ClassId = 42;
const int UserId = 77;

// Encodes a plain red picture in memory. The buffer writes straight into the returned array and
// must be open before save() can use it.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Looks in the folder that TMPDIR names, which initTestCase() points at this run's own. After a
// report the list has to be empty, whether the upload worked or not.
QStringList leftoverScreenshots()
{
    return QDir::temp().entryList({QStringLiteral("quillory-report-*")}, QDir::Files);
}

} // namespace

// One service lives through the whole run, and the settings and the feedback list sit in
// singletons. State would therefore leak from test to test if init() did not put it back before
// each one.
class TestProblemReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void switchButton();
    void emptyListShowsOnlyTheSwitch();
    void reports_data();
    void reports();
    void listRefreshedWhileOpen();
    void windowDeletesPanelInItsSlot();
    void panelDeletedWhileUploadWaits();
    void twoScreenshotsTwoKeys();
    void helpPicture_data();
    void helpPicture();
    void helpDeletedWhileLoading();

private:
    void configureStorage(bool complete);
    QStandardItemModel *modelOf(QuestionHelpWidget &panel) const;

    // Both folders are members so that they outlast every test. They are removed when the test
    // object is destroyed, after cleanupTestCase() has put the old directory and TMPDIR back.
    QTemporaryDir m_workDir;
    QTemporaryDir m_tempDir;
    QString m_oldDir;
    QByteArray m_oldTmpDir;
    LocalService *m_service = nullptr;
};

// The directory and TMPDIR are switched first, before the service starts and before the first use
// of ClientConfig in init(), so that no settings from the starting folder get in.
void TestProblemReport::initTestCase()
{
    QVERIFY(m_workDir.isValid());
    m_oldDir = QDir::currentPath();
    // setting.ini is read from the working directory.
    QVERIFY(QDir::setCurrent(m_workDir.path()));
    // The screenshots' temporary files go to a folder of this run's own, so that what is left
    // over there is this program's, not another program's beside it on the machine.
    QVERIFY(m_tempDir.isValid());
    m_oldTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_tempDir.path()));
    // Stops the run where the temporary path does not follow TMPDIR, since leftoverScreenshots()
    // would then search a shared folder.
    QCOMPARE(QDir::tempPath(), m_tempDir.path());
    m_service = new LocalService;
    // Port 0 lets the system pick a free port, so the base address can be asked for only after
    // this.
    QVERIFY(m_service->startHttpServer(0));
    m_service->objectStore()->setCredentials(KeyId, Secret);
    HttpInterFace *http = HttpInterFace::instance();
    http->setApiBase(m_service->httpServer()->baseUrl());
    http->user_id = UserId;
    // Keeps the tests with a stalled bucket short: each such upload is given up after half a
    // second.
    ProblemReport::setUploadTimeout(500);

    HttpServer *server = m_service->httpServer();
    const QByteArray picture = pngBytes(30, 20);
    server->route("GET", QStringLiteral("/pic/ok.png"),
                  [picture](HttpResponder *r) { r->send(HttpResponse(200, picture, "image/png")); });
    server->route("GET", QStringLiteral("/pic/text"), [](HttpResponder *r) {
        r->send(HttpResponse(200, "<html>not a picture</html>", "text/html"));
    });
    // The picture is whole and 9,437,184 zero bytes follow it, so it is the size and not the
    // content that must get this reply turned down.
    server->route("GET", QStringLiteral("/pic/huge.png"), [picture](HttpResponder *r) {
        r->send(HttpResponse(200, picture + QByteArray(9 * 1024 * 1024, '\0'), "image/png"));
    });
    // The handler returns without sending anything, so the client is left waiting.
    // helpDeletedWhileLoading() depends on that.
    server->route("GET", QStringLiteral("/pic/silent"), [](HttpResponder *) {});
    // Served as asked: the picture itself, or compressed to a few hundred bytes that unpack to 9 MB
    // of picture when the client asks for a compressed reply.
    server->route("GET", QStringLiteral("/pic/compressed.png"), [picture](HttpResponder *r) {
        // Qt's network access asks for compression by itself, and unpacks the reply, unless the
        // caller sets this header. A client that leaves the header alone therefore gets the
        // compressed branch.
        const QByteArray accepted = r->request().header("Accept-Encoding");
        if (!accepted.contains("deflate")) {
            r->send(HttpResponse(200, picture, "image/png"));
            return;
        }
        QByteArray zlib = qCompress(picture + QByteArray(9 * 1024 * 1024, '\0'));
        // Without the four length bytes what is left is a plain zlib stream, which is what the
        // "deflate" coding of HTTP stands for.
        HttpResponse response(200, zlib.mid(4), "image/png"); // qCompress puts the size first
        response.headers.append(HttpResponse::Header("Content-Encoding", "deflate"));
        r->send(response);
    });
}

void TestProblemReport::cleanupTestCase()
{
    delete m_service;
    QDir::setCurrent(m_oldDir);
    // An empty value means there was nothing to restore, so the variable is removed and not left
    // set to an empty string.
    if (m_oldTmpDir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTmpDir);
}

// Runs before each test function and each data row, and undoes what the last one changed: recorded
// requests, stored objects, the bucket's mode, the feedback list and the settings.
void TestProblemReport::init()
{
    m_service->apiService()->reset();
    m_service->objectStore()->clear();
    m_service->objectStore()->setMode(ObjectStoreHost::Mode::Accept);
    // Rows and ids differ on purpose to the tests: rows 0, 1, 2 and 3 hold ids 1, 2, 3 and 5. Row
    // 3 shows that the id is posted and not the row plus one, which would be 4.
    HttpInterFace::instance()->feedbackList = {{1, 0, QStringLiteral("video stuck")},
                                               {2, 0, QStringLiteral("screen")},
                                               {3, 0, QStringLiteral("help")},
                                               {5, 1, QStringLiteral("no sound")}};
    configureStorage(true);
}

// An incomplete configuration lacks only the endpoint; the key pair is written either way. The
// settings outlast a test, so init() calls this with true to undo the "storage not configured"
// row.
void TestProblemReport::configureStorage(bool complete)
{
    ClientConfig *config = ClientConfig::instance();
    config->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("OssEndpoint"),
                         complete ? m_service->objectStore()->endpoint() : QString());
    config->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("OssAccessKeyId"), KeyId);
    config->writeSetting(QStringLiteral("CLIENT"), QStringLiteral("OssAccessKeySecret"), Secret);
}

// Takes the first list view found in the panel. The callers use the result unchecked, so the panel
// must have a list whose model is a QStandardItemModel.
QStandardItemModel *TestProblemReport::modelOf(QuestionHelpWidget &panel) const
{
    return qobject_cast<QStandardItemModel *>(panel.findChild<QListView *>()->model());
}

void TestProblemReport::switchButton()
{
    QuestionHelpWidget panel;
    QSignalSpy returns(&panel, &QuestionHelpWidget::sigReturn);
    auto *button = panel.findChild<QPushButton *>();
    // Setting the button from code must stay silent, so the spy still counts 0 afterwards. The
    // button starts checked: the first click unchecks it and sends 2, the second checks it again
    // and sends 1.
    panel.setSwitchButton(QStringLiteral("Close audio"), true);
    QCOMPARE(button->text(), QStringLiteral("Close audio"));
    QVERIFY(button->isChecked());
    QCOMPARE(returns.count(), 0);
    button->click();
    button->click();
    QCOMPARE(returns.count(), 2);
    QCOMPARE(returns.at(0).at(0).toInt(), 2);
    QCOMPARE(returns.at(1).at(0).toInt(), 1);
}

void TestProblemReport::emptyListShowsOnlyTheSwitch()
{
    // The list is emptied before the panel is built, because the panel keeps the entries it was
    // built with, as listRefreshedWhileOpen() shows.
    HttpInterFace::instance()->feedbackList.clear();
    QuestionHelpWidget panel;
    // The panel keeps its full size without entries; only the list inside shrinks to nothing.
    QCOMPARE(panel.size(), QSize(155, 300));
    QCOMPARE(panel.findChild<QListView *>()->height(), 0);
    QCOMPARE(modelOf(panel)->rowCount(), 0);
}

// The "row" column is a place in the list from init(), while "feedbackId" is the id expected in
// the post. Row 1, with id 2, is the entry that takes a screenshot, so the upload failures all use
// it.
void TestProblemReport::reports_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("feedbackId"); // -1: nothing posted
    QTest::addColumn<bool>("uploadTried");
    QTest::addColumn<bool>("detailFilled");

    const int accept = int(ObjectStoreHost::Mode::Accept);
    QTest::newRow("screenshot report") << 1 << true << accept << 0 << 2 << true << true;
    // The help entry sends 3 where the reports send 0. It posts nothing and leaves the panel open.
    QTest::newRow("help entry") << 2 << true << accept << 3 << -1 << false << false;
    QTest::newRow("plain report") << 3 << true << accept << 0 << 5 << false << false;
    QTest::newRow("first report") << 0 << true << accept << 0 << 1 << false << false;
    // A failed upload must not cost the user the report: in this row and the two after it, id 2 is
    // still posted, only with an empty detail.
    QTest::newRow("bucket refuses") << 1 << true << int(ObjectStoreHost::Mode::Refuse) << 0 << 2 << true
                                    << false;
    QTest::newRow("bucket drops") << 1 << true << int(ObjectStoreHost::Mode::Drop) << 0 << 2 << true << false;
    QTest::newRow("bucket stalls") << 1 << true << int(ObjectStoreHost::Mode::Stall) << 0 << 2 << true
                                   << false;
    // Without an endpoint no upload is tried at all, yet the report goes out as it does after a
    // failed one.
    QTest::newRow("storage not configured") << 1 << false << accept << 0 << 2 << false << false;
}

void TestProblemReport::reports()
{
    QFETCH(int, row);
    QFETCH(bool, configured);
    QFETCH(int, mode);
    QFETCH(int, signal);
    QFETCH(int, feedbackId);
    QFETCH(bool, uploadTried);
    QFETCH(bool, detailFilled);

    configureStorage(configured);
    m_service->objectStore()->setMode(ObjectStoreHost::Mode(mode));
    QuestionHelpWidget panel;
    panel.setClassId(ClassId);
    // Shown first, so that the visibility checks below can tell a panel that hid itself from one
    // that was not on screen.
    panel.show();
    QSignalSpy returns(&panel, &QuestionHelpWidget::sigReturn);
    // How many signals had come when the report request reached the service.
    int signalsBeforePost = -1;
    // The lambda holds references to locals of this run, while the service lives on. With the
    // panel as context the connection ends with it, so the post of a later row cannot write
    // through dead references.
    connect(m_service->apiService(), &ApiService::requestRecorded, &panel, [&](const HttpRequest &request) {
        if (request.path == ApiService::SaveQuestionPath)
            signalsBeforePost = returns.count();
    });

    // The results are read on the very next lines without any waiting, so the test relies on this
    // call returning only after the upload has ended and the report has reached the service.
    panel.item_clicked(modelOf(panel)->index(row, 0));

    QCOMPARE(returns.count(), 1);
    QCOMPARE(returns.first().first().toInt(), signal);
    const QList<HttpRequest> posts = m_service->apiService()->requests(ApiService::SaveQuestionPath);
    const QList<ObjectStoreHost::Upload> uploads = m_service->objectStore()->uploads();
    // The network layer may send a dropped upload a second time.
    QCOMPARE(!uploads.isEmpty(), uploadTried);
    QVERIFY(leftoverScreenshots().isEmpty());
    if (feedbackId < 0) {
        QVERIFY(posts.isEmpty());
        QVERIFY(panel.isVisible());
        return;
    }
    QVERIFY(!panel.isVisible());
    QCOMPARE(posts.size(), 1);
    // The one signal had already come when the post arrived, so the window hears of the choice
    // first and does not wait for the network.
    QCOMPARE(signalsBeforePost, 1);
    const HttpRequest &post = posts.first();
    QCOMPARE(post.formValue(QStringLiteral("classId")), QString::number(ClassId));
    QCOMPARE(post.formValue(QStringLiteral("createUserId")), QString::number(UserId));
    QCOMPARE(post.formValue(QStringLiteral("createUserType")), QStringLiteral("1"));
    QCOMPARE(post.formValue(QStringLiteral("feedbackId")), QString::number(feedbackId));
    QCOMPARE(post.formValue(QStringLiteral("userId")), QString::number(UserId));
    // Checked apart from the value, so that an empty detail below means a field sent empty and not
    // one left out.
    QVERIFY(post.hasFormValue(QStringLiteral("detail")));
    const QString detail = post.formValue(QStringLiteral("detail"));
    if (!detailFilled) {
        QCOMPARE(detail, QString());
        return;
    }
    const QString name = panel.screenshotFileName();
    // A UUID in lower case without braces, then the extension: 32 hex digits, 4 hyphens and ".png"
    // make 40 characters.
    QVERIFY(QRegularExpression(
                QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.png$"))
                .match(name)
                .hasMatch());
    // The reported address has the bucket's name in front of the host and carries no port, unlike
    // the local server's, so it is compared as text and not fetched.
    QCOMPARE(detail, QStringLiteral("http://corvella-img.127.0.0.1/feedbackImg/") + name);
    const ObjectStoreHost::Upload &upload = uploads.first();
    QVERIFY(upload.signatureValid);
    QCOMPARE(upload.refusal, QString());
    QCOMPARE(upload.bucket, QStringLiteral("corvella-img"));
    QCOMPARE(upload.key, QStringLiteral("feedbackImg/") + name);
    QVERIFY(upload.request.body.startsWith("\x89PNG\r\n\x1a\n"));
    // The signature alone would also match a picture cut short, so the body is decoded as well.
    QVERIFY(!QImage::fromData(upload.request.body, "PNG").isNull());
    QByteArray everything = upload.request.target + upload.request.body;
    for (const auto &header : upload.request.headers)
        everything += header.first + header.second;
    QVERIFY(!everything.contains(Secret.toUtf8()));
}

void TestProblemReport::listRefreshedWhileOpen()
{
    QuestionHelpWidget panel;
    QStandardItemModel *model = modelOf(panel);
    // Another window fetches a shorter list while the panel is open.
    HttpInterFace::instance()->feedbackList = {{9, 0, QStringLiteral("only one")}};
    // The panel was built with four entries and the shared list now holds one, so looking up row 3
    // there would run past its end. Id 5 in the post shows that the panel used its own entries.
    panel.item_clicked(model->index(3, 0));
    const QList<HttpRequest> posts = m_service->apiService()->requests(ApiService::SaveQuestionPath);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().formValue(QStringLiteral("feedbackId")), QStringLiteral("5"));

    // The spy starts after the first click and counts only what follows. Clicking an invalid index
    // must do nothing: no signal, and the number of posts stays at 1.
    QSignalSpy returns(&panel, &QuestionHelpWidget::sigReturn);
    panel.item_clicked(QModelIndex());
    QStandardItemModel other;
    other.setRowCount(10);
    panel.item_clicked(other.index(7, 0));
    QCOMPARE(returns.count(), 0);
    QCOMPARE(m_service->apiService()->requests(ApiService::SaveQuestionPath).size(), 1);
}

// The panel dies inside its own signal, before the report is sent. Whatever the report needs must
// be taken from the panel beforehand, and no member may be touched afterwards. Row 1 tries this
// with an upload, row 3 without.
void TestProblemReport::windowDeletesPanelInItsSlot()
{
    for (int row : {1, 3}) {
        m_service->apiService()->clearRequests();
        auto *panel = new QuestionHelpWidget;
        panel->setClassId(ClassId);
        QStandardItemModel *model = modelOf(*panel);
        // A plain delete and not deleteLater(), so the panel is already gone when the emit returns
        // to item_clicked().
        connect(panel, &QuestionHelpWidget::sigReturn, this, [panel] { delete panel; });
        QPointer<QuestionHelpWidget> watch(panel);
        panel->item_clicked(model->index(row, 0));
        QVERIFY(watch.isNull());
        const QList<HttpRequest> posts = m_service->apiService()->requests(ApiService::SaveQuestionPath);
        QCOMPARE(posts.size(), 1);
        // The class id was set on the panel, so finding 42 here proves that it was copied before
        // the signal.
        QCOMPARE(posts.first().formValue(QStringLiteral("classId")), QString::number(ClassId));
    }
    // The posts are cleared on each pass but the uploads are not, so this counts both passes: one
    // from row 1, none from row 3.
    QCOMPARE(m_service->objectStore()->uploads().size(), 1);
}

void TestProblemReport::panelDeletedWhileUploadWaits()
{
    m_service->objectStore()->setMode(ObjectStoreHost::Mode::Stall);
    auto *panel = new QuestionHelpWidget;
    panel->setClassId(ClassId);
    QPointer<QuestionHelpWidget> watch(panel);
    // The delete runs while item_clicked() is still waiting for the bucket's answer. The panel is
    // the context too, so the connection dies with it and a repeated upload cannot delete it
    // twice.
    connect(m_service->objectStore(), &ObjectStoreHost::uploadReceived, panel, [panel] { delete panel; });
    panel->item_clicked(modelOf(*panel)->index(1, 0));
    QVERIFY(watch.isNull());
    const QList<HttpRequest> posts = m_service->apiService()->requests(ApiService::SaveQuestionPath);
    QCOMPARE(posts.size(), 1);
    // The stalled upload gave no address, but the report is still sent once, with an empty detail.
    QCOMPARE(posts.first().formValue(QStringLiteral("detail")), QString());
    QVERIFY(leftoverScreenshots().isEmpty());
}

// Each panel has to make up a name of its own, or the second screenshot would replace the first
// under the same key in the bucket.
void TestProblemReport::twoScreenshotsTwoKeys()
{
    QuestionHelpWidget first;
    QuestionHelpWidget second;
    first.item_clicked(modelOf(first)->index(1, 0));
    second.item_clicked(modelOf(second)->index(1, 0));
    const QList<ObjectStoreHost::Upload> uploads = m_service->objectStore()->uploads();
    QCOMPARE(uploads.size(), 2);
    QVERIFY(first.screenshotFileName() != second.screenshotFileName());
    QVERIFY(uploads.at(0).key != uploads.at(1).key);
}

// An address that starts with a slash gets the local server's base address in helpPicture(); the
// last two rows are passed on as they stand.
void TestProblemReport::helpPicture_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("shown");
    QTest::newRow("picture") << "/pic/ok.png" << true;
    // initTestCase() sets no route for this path, so there is no picture to get.
    QTest::newRow("not found") << "/pic/missing.png" << false;
    QTest::newRow("not a picture") << "/pic/text" << false;
    QTest::newRow("oversized") << "/pic/huge.png" << false;
    // The picture is fetched uncompressed, as it is; a compressed reply would unpack past the bound.
    QTest::newRow("compressed if asked") << "/pic/compressed.png" << true;
    QTest::newRow("local file") << "file:///etc/hostname" << false;
    QTest::newRow("empty address") << "" << false;
}

void TestProblemReport::helpPicture()
{
    QFETCH(QString, address);
    QFETCH(bool, shown);
    if (address.startsWith(QLatin1Char('/')))
        address.prepend(m_service->httpServer()->baseUrl());
    // The content must be in place before loadPicture() asks for it. The two texts are the same in
    // every row, so they can be expected whatever becomes of the picture.
    m_service->apiService()->setData(ApiService::QuestionContentPath,
                                     QJsonObject{{QStringLiteral("image"), address},
                                                 {QStringLiteral("qq"), QStringLiteral("123456")},
                                                 {QStringLiteral("slogan"), QStringLiteral("We help")}});
    HelpWidget help;
    QSignalSpy closed(&help, &HelpWidget::sigClosed);
    // The label is checked straight after this call, so the call has to wait until the fetch has
    // succeeded or failed.
    help.loadPicture();
    auto *picture = help.findChild<QLabel *>(QStringLiteral("HelpWidget_PictureLab"));
    QVERIFY(picture);
    // Asked for by value, a label without a picture gives a null pixmap, so one comparison serves
    // both outcomes.
    QCOMPARE(!picture->pixmap(Qt::ReturnByValue).isNull(), shown);
    QStringList texts;
    const QList<QLabel *> labels = help.findChildren<QLabel *>();
    for (QLabel *label : labels)
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("123456")));
    QVERIFY(texts.contains(QStringLiteral("We help")));
    // The pop-up must close in the usual way, with one signal, after a failed fetch as well.
    help.findChild<QPushButton *>(QStringLiteral("ChangeNetlineWidget_CloseBtn"))->click();
    QCOMPARE(closed.count(), 1);
}

void TestProblemReport::helpDeletedWhileLoading()
{
    m_service->apiService()->setData(
        ApiService::QuestionContentPath,
        QJsonObject{
            {QStringLiteral("image"), m_service->httpServer()->baseUrl() + QStringLiteral("/pic/silent")}});
    auto *help = new HelpWidget;
    QPointer<HelpWidget> watch(help);
    // The timer fires 200 ms into the wait inside loadPicture(), so the pop-up is deleted under
    // its own running call. That call must then return without touching the object again.
    QTimer::singleShot(200, help, [help] { delete help; });
    QElapsedTimer clock;
    clock.start();
    help->loadPicture();
    QVERIFY(watch.isNull());
    // The wait ends with the pop-up, not with the time limit.
    QVERIFY(clock.elapsed() < PictureFetch::DefaultTimeoutMs / 2);
    // A silent server costs the time limit, no more.
    QVERIFY(PictureFetch::fetch(m_service->httpServer()->baseUrl() + QStringLiteral("/pic/silent"), 300)
                .isNull());
}

// The panels are widgets, so a full application object is needed here, unlike in the storage test.
QTEST_MAIN(TestProblemReport)
#include "tst_problemreport.moc"
