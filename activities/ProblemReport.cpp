/*
 * Carries out a problem report: takes a picture of the desktop, puts it into object storage and
 * sends the report request. postWithScreenshot() joins the steps: uploadScreenshot() stores the
 * picture under KeyPrefix plus the file name, and detailUrl() builds the matching address from the
 * same name, so both must be given the same one. A failed upload does not stop the report. The
 * upload timeout is the only state kept here between calls.
 */
#include "activities/ProblemReport.h"

#include "app/ClientConfig.h"
#include "app/HttpInterFace.h"
#include "platform/storage/ObjectStorageClient.h"
#include "platform/system/LogText.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>
#include <QWidget>
#include <QtDebug>

#include <cstdio>

namespace ProblemReport {

const char Bucket[] = "corvella-img";
const char KeyPrefix[] = "feedbackImg/";

namespace {

// Shared by all uploads and read when an upload starts, so a change does not affect one already
// running.
int s_uploadTimeout = ObjectStorageClient::DefaultTimeoutMs;

// Trimmed, so a value of blanks only counts as not configured.
QString setting(const char *key)
{
    return ClientConfig::instance()
        ->readSetting(QStringLiteral("CLIENT"), QString::fromLatin1(key))
        .trimmed();
}

} // namespace

void setUploadTimeout(int ms)
{
    s_uploadTimeout = ms;
}

int uploadTimeout()
{
    return s_uploadTimeout;
}

QString newScreenshotName()
{
    // A fresh random name for each report keeps one upload from overwriting another in the shared
    // folder.
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
}

QPixmap grabDesktop()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPixmap();
    const QPixmap whole = screen->grabWindow(0);
    if (!whole.isNull())
        return whole;
    // Where the system lends no screen picture (Wayland, off-screen runs), the program's own
    // windows are drawn where they stand on the desktop.
    const QRect desktop = screen->virtualGeometry();
    // Covers all screens of the virtual desktop, whose top left corner may be negative. With the
    // corner at (-1920, 0), a window at (100, 50) is painted at (2020, 50). Areas without a window
    // of the program stay black.
    QPixmap composed(desktop.size());
    composed.fill(Qt::black);
    QPainter painter(&composed);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && !window->isMinimized())
            painter.drawPixmap(window->frameGeometry().topLeft() - desktop.topLeft(), window->grab());
    }
    return composed;
}

QString configuredEndpoint()
{
    return setting("OssEndpoint");
}

QString detailUrl(const QString &endpoint, const QString &fileName)
{
    // QUrl finds a host only behind a scheme, so the endpoint setting needs one. A port or path in
    // the endpoint does not get into the address.
    return QStringLiteral("http://%1.%2/%3%4")
        .arg(QLatin1String(Bucket), QUrl(endpoint).host(), QLatin1String(KeyPrefix), fileName);
}

int uploadScreenshot(const QPixmap &screenshot, const QString &fileName)
{
    const QString endpoint = configuredEndpoint();
    const QString keyId = setting("OssAccessKeyId");
    const QString secret = setting("OssAccessKeySecret");
    // Checked before the temporary file is made, so an unconfigured client writes nothing to disk.
    if (endpoint.isEmpty() || keyId.isEmpty() || secret.isEmpty()) {
        qWarning() << "ProblemReport: the object storage is not configured (OssEndpoint, OssAccessKeyId,"
                   << "OssAccessKeySecret in setting.ini); the screenshot is not uploaded";
        return -1;
    }

    // Kept out of the program folder and removed whatever the upload does.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("quillory-report-XXXXXX.png")));
    // The order matters: the file has a name and a place only once it is open, and the flush
    // brings buffered bytes to disk before the upload reads the file by its name.
    if (!file.open() || screenshot.isNull() || !screenshot.save(&file, "PNG") || !file.flush()) {
        qWarning() << "ProblemReport: the screenshot could not be written to" << file.fileName();
        return -1;
    }
    // Closing keeps the file on disk, so that it can be opened by name; it is deleted when the
    // object goes out of scope, on every return path.
    file.close();
    qDebug() << "ProblemReport: uploading" << file.fileName() << "as" << fileName;

    ObjectStorageClient client(endpoint, keyId, secret);
    client.setTimeout(s_uploadTimeout);
    const PutObjectOutcome outcome =
        client.putObject(QLatin1String(Bucket), QLatin1String(KeyPrefix) + fileName, file.fileName());
    if (!outcome.isSuccess()) {
        const QString line = QStringLiteral("PutObject fail,code:%1,message:%2,requestId:%3")
                                 .arg(outcome.code, outcome.message, outcome.requestId);
        // The line goes to standard output as well as to the log, flushed at once so that it is
        // not held in the buffer.
        std::fprintf(stdout, "%s\n", qPrintable(line));
        std::fflush(stdout);
        qWarning().noquote() << "ProblemReport:" << LogText::of(line, LogText::MessageLength);
        return -1;
    }
    return 0;
}

void post(int classId, int feedbackId, const QString &detail)
{
    // The user id is read at the time of sending, not when the report was started.
    HttpInterFace *http = HttpInterFace::instance();
    const int userId = http->user_id;
    http->bSaveQuestion(classId, userId, 1, detail, feedbackId, userId);
}

void postWithScreenshot(int classId, int feedbackId, const QPixmap &screenshot, const QString &fileName)
{
    // Stays empty unless the upload succeeds, so the report never names a picture that was not
    // stored.
    QString detail;
    if (uploadScreenshot(screenshot, fileName) == 0)
        detail = detailUrl(configuredEndpoint(), fileName);
    else
        qWarning() << "ProblemReport: the report goes without its screenshot";
    post(classId, feedbackId, detail);
}

} // namespace ProblemReport
