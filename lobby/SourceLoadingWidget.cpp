/*
 * Runs one download job, either a single package or the queue of courseware files, and turns the
 * downloader's signals into progress, speed and time texts. The queue is the lesson list shared
 * through HttpInterFace, and its first entry is the file in work. Each finished file leads through
 * nextCourseware to the next one, and the last to finishJob, which emits sigFinished. m_jobKind, 1
 * for the package and 0 for courseware, decides whether the queue is touched and how a failure
 * ends. The default URLs have to be set before a widget is built, because the constructor copies
 * them.
 */
#include "lobby/SourceLoadingWidget.h"

#include "app/CoursewareFolder.h"
#include "app/DownLoadManager.h"
#include "app/HttpInterFace.h"
#include "app/LocalWebApp.h"
#include "lobby/dialogs/ImageResources.h"
#include "platform/system/LogText.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QtDebug>

namespace {

// Empty until set: the service's own host then serves both, as the local service does.
QString &defaultFileHost()
{
    // One text for all widgets, made on first use. The reference that is returned lets
    // setDefaultBaseUrls assign to it.
    static QString url;
    return url;
}

QString &defaultBucket()
{
    static QString url;
    return url;
}

// The fallback ends in a slash, because startCurrentCourseware appends the file's path directly to
// it.
QString fileHostUrl()
{
    return defaultFileHost().isEmpty() ? HttpInterFace::instance()->apiBase() + QStringLiteral("/courseware/")
                                       : defaultFileHost();
}

QString bucketUrl()
{
    return defaultBucket().isEmpty() ? HttpInterFace::instance()->apiBase() + QStringLiteral("/oss/")
                                     : defaultBucket();
}

// Sized in pixels, like the fixed geometry the texts have to fit.
QFont uiFont(int pixelSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    return font;
}

// The alignment passed in is the horizontal part; vertical centring is added here. The parent owns
// the label.
QLabel *greyLabel(const QString &text, const QRect &geometry, Qt::Alignment alignment, bool wrap,
                  QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setFont(uiFont(16));
    label->setStyleSheet(QStringLiteral("QLabel{color: #999797;}"));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setWordWrap(wrap);
    return label;
}

} // namespace

SourceLoadingWidget::SourceLoadingWidget(QWidget *parent)
    : QWidget(parent), m_baseUrl(fileHostUrl()), m_bucketUrl(bucketUrl())
{
    ImageResources::init();
    setAttribute(Qt::WA_TranslucentBackground);
    // The same size as the picture drawn in paintEvent. The child widgets are placed by fixed
    // coordinates inside it, so a new size means moving them too.
    setFixedSize(613, 287);
    setWindowTitle(tr("zorvanel"));

    m_titleLabel = new QLabel(tr("Source loading"), this);
    m_titleLabel->setObjectName(QStringLiteral("PromptLabel"));
    m_titleLabel->setGeometry(243, 30, 126, 30);
    QFont titleFont = uiFont(20);
    titleFont.setWeight(QFont::Normal);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("HttpDownLoadWidget_ProgressBar"));
    // The range matches the percentage that download_doc computes.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setGeometry(106, 80, 400, 40);

    m_counterLabel = greyLabel(QString(), QRect(206, 148, 150, 25), Qt::AlignHCenter, true, this);
    m_speedCaption = greyLabel(tr("SpeedLabel"), QRect(40, 200, 150, 25), Qt::AlignRight, false, this);
    m_speedLabel = greyLabel(QString(), QRect(190, 200, 150, 25), Qt::AlignLeft, true, this);
    m_timeCaption = greyLabel(tr("TimeLabel"), QRect(260, 200, 150, 25), Qt::AlignRight, false, this);
    m_timeLabel = greyLabel(QString(), QRect(410, 200, 150, 25), Qt::AlignLeft, true, this);

    m_downloader = new DownLoadManager(this);
    m_downloader->setResumable(true);

    // Created after the labels, so it lies above the speed and time row it shares once a failure
    // shows it.
    m_reDownloadBtn = new QPushButton(tr("ReDownload"), this);
    m_reDownloadBtn->setObjectName(QStringLiteral("SourceLoadingWidget_CancelDownload"));
    m_reDownloadBtn->setGeometry(262, 200, 88, 25);
    m_reDownloadBtn->setFont(uiFont(14));
    m_reDownloadBtn->hide();

    connect(m_reDownloadBtn, &QPushButton::clicked, this, &SourceLoadingWidget::re_download);
    connect(m_downloader, &DownLoadManager::sigDownloadProcess, this, &SourceLoadingWidget::download_doc);
    connect(m_downloader, &DownLoadManager::sigReplyFinished, this,
            &SourceLoadingWidget::download_doc_finish);
    // A failure can arrive by this signal or as a status code in download_doc_finish. Both end in
    // download_error.
    connect(m_downloader, &DownLoadManager::sigDownloadError, this, &SourceLoadingWidget::download_error);
}

// Reaches widgets built later; an existing one keeps its copies and is changed with setBaseUrls.
void SourceLoadingWidget::setDefaultBaseUrls(const QString &fileHost, const QString &bucket)
{
    defaultFileHost() = fileHost;
    defaultBucket() = bucket;
}

void SourceLoadingWidget::setBaseUrls(const QString &fileHost, const QString &bucket)
{
    m_baseUrl = fileHost;
    m_bucketUrl = bucket;
}

// Downloads one archive into the web application's folder. There is no queue, so the counter is
// hidden.
void SourceLoadingWidget::startDistDownload(const QString &url)
{
    m_counterLabel->hide();
    const QString folder = LocalWebApp::distDir();
    QDir().mkpath(folder);
    m_clock.start();
    m_lastUpdateMs = 0;
    m_lastReceived = 0;
    m_bytesSinceUpdate = 0;
    // Set before the download starts, since the slots for its signals choose their path by it.
    m_jobKind = 1;
    m_downloader->setDownloadType(DownLoadManager::WebAppPackage);
    m_downloader->downloadFile(url, QDir(folder).filePath(QStringLiteral("test.zip")), folder);
}

void SourceLoadingWidget::startCoursewareDownload()
{
    m_titleLabel->setText(tr("Class loading"));
    // startCurrentCourseware takes the first entry of the list, which needs a list that is not
    // empty.
    if (HttpInterFace::instance()->lessonWares.isEmpty())
        return;
    // The count covers what is still in the list. If the third of five files fails, two have been
    // removed, and the retry starts again at "1/3".
    m_iCurrentPage = 1;
    m_iTotalPage = HttpInterFace::instance()->lessonWares.size();
    showCounter();
    m_counterLabel->show();
    qDebug() << "m_iCurrentPage:" << m_iCurrentPage;
    m_clock.start();
    // The clock and the time of the last update start over together, or the first interval would
    // come out negative. The byte counts are cleared for each file in startCurrentCourseware.
    m_lastUpdateMs = 0;
    m_jobKind = 0;
    m_downloader->setDownloadType(DownLoadManager::Courseware);
    startCurrentCourseware();
}

// Keeps the part before the first dot, so "unit3.v2.zip" leads to the folder for "unit3". An empty
// result means that the name is refused.
QString SourceLoadingWidget::coursewareFolder(const QString &fileNewName)
{
    // The name comes from the network: it must name one folder directly under "PPT".
    return CoursewareFolder::path(fileNewName.section(QLatin1Char('.'), 0, 0));
}

void SourceLoadingWidget::startCurrentCourseware()
{
    // A copy, so it does not depend on the list, from which nextCourseware later removes the
    // entry.
    const LessonWare ware = HttpInterFace::instance()->lessonWares.first();
    const QString folder = coursewareFolder(ware.file_new_name);
    // The received count starts anew with each file. With the old value kept, the first difference
    // in download_doc would be negative.
    m_lastReceived = 0;
    m_bytesSinceUpdate = 0;
    if (folder.isEmpty()) {
        // Retrying would refuse the same name again: the class goes on without this file.
        qWarning().noquote() << "Courseware file name" << LogText::of(ware.file_new_name)
                             << "names no usable folder; skipped";
        // Queued, because nextCourseware calls this method again: a run of refused names would
        // otherwise nest one call in another, and a single one would emit sigFinished before the
        // start call had returned.
        QMetaObject::invokeMethod(this, &SourceLoadingWidget::nextCourseware, Qt::QueuedConnection);
        return;
    }
    QDir().mkpath(folder);
    qDebug().noquote() << "strPath:" << LogText::of(folder, LogText::MessageLength);
    m_downloader->downloadFile(m_baseUrl + ware.file_visit_path_oss,
                               QDir(folder).filePath(QStringLiteral("test.zip")), folder);
}

void SourceLoadingWidget::showCounter()
{
    m_counterLabel->setText(QStringLiteral("%1/%2").arg(m_iCurrentPage).arg(m_iTotalPage));
}

// Gives 0 before a job has started the clock.
qint64 SourceLoadingWidget::elapsedMs() const
{
    return m_clock.isValid() ? m_clock.elapsed() : 0;
}

// The bar follows each report, while speed and time change at most once in about 300 ms. For
// example, 512000 new bytes in 500 ms give 1024000 bytes per second, shown as "1000 KB/S"; with
// 4096000 bytes left the time reads "4s".
void SourceLoadingWidget::download_doc(qlonglong bytesReceived, qlonglong bytesTotal)
{
    // An unknown total (-1) or none at all leaves the bar as it is.
    if (bytesTotal > 0) {
        const float percent = float(bytesReceived) / float(bytesTotal) * 100.0f;
        m_progressBar->setValue(qBound(0, int(percent), 100));
    }
    // The reports carry the running total for the file, so the difference to the last one is what
    // is new. It is summed up before the early return, so no bytes are lost between two updates.
    m_bytesSinceUpdate += bytesReceived - m_lastReceived;
    m_lastReceived = bytesReceived;

    const qint64 elapsed = elapsedMs();
    const qint64 interval = elapsed - m_lastUpdateMs;
    // Also keeps the division below away from an interval of 0.
    if (interval <= 300)
        return;
    // If the received count falls back, the sum can be negative; it then shows as no speed.
    const qint64 speed = qMax<qint64>(0, m_bytesSinceUpdate * 1000 / interval);
    m_speedLabel->setText(sizeText(speed) + QStringLiteral("/S"));
    if (speed > 0 && bytesTotal > 0)
        m_timeLabel->setText(timeText((bytesTotal - bytesReceived) / speed));
    else
        m_timeLabel->setText(QStringLiteral("--")); // no estimate without a speed and a total
    m_bytesSinceUpdate = 0;
    m_lastUpdateMs = elapsed;
}

// 200 is a whole file and 206 the rest of a resumed one. Other codes count as a failure.
void SourceLoadingWidget::download_doc_finish(int iCode)
{
    if (iCode != 200 && iCode != 206) {
        download_error();
        return;
    }
    nextCourseware();
}

void SourceLoadingWidget::nextCourseware()
{
    QVector<LessonWare> &wares = HttpInterFace::instance()->lessonWares;
    // Two entries mean that one follows the finished file. With a single entry the job ends and
    // that entry stays in the list. A package job leaves the list alone.
    if (m_jobKind == 0 && wares.size() >= 2) {
        wares.removeFirst();
        // Keeps the counter from passing its total if the list has grown since the start.
        if (m_iTotalPage > m_iCurrentPage) {
            ++m_iCurrentPage;
            showCounter();
        }
        m_progressBar->setValue(0);
        m_downloader->reset();
        startCurrentCourseware();
        return;
    }
    m_progressBar->setValue(100);
    finishJob(true);
}

// A courseware failure leaves the job open: sigFinished waits until a retry has gone through the
// remaining files.
void SourceLoadingWidget::download_error()
{
    if (m_jobKind == 0) {
        m_reDownloadBtn->show();
        return;
    }
    // A package job must not hold up the start or the class: the installed pages stay.
    qWarning().noquote() << "The package download failed:"
                         << LogText::of(m_downloader->lastError(), LogText::MessageLength)
                         << "- going on with the installed pages";
    finishJob(false);
}

// Reports once in the widget's life, as m_finished is not cleared again; another job needs a new
// widget. The result is stored before the signal, so that a receiver can read succeeded() in its
// slot.
void SourceLoadingWidget::finishJob(bool ok)
{
    if (m_finished)
        return;
    m_finished = true;
    m_succeeded = ok;
    emit sigFinished();
}

// Moves to the bucket for this and all later files of the job. The failed file is still first in
// the list, so the restart begins with it.
void SourceLoadingWidget::re_download()
{
    m_baseUrl = m_bucketUrl;
    startCoursewareDownload();
}

void SourceLoadingWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.drawPixmap(QRect(0, 0, 613, 287),
                       QPixmap(QStringLiteral(":/Image/classroom/loading_img_bj.png")));
}

// Whole units, with the fraction cut off: 1536 bytes give "1 KB". Negative sizes read as "0 B".
QString SourceLoadingWidget::sizeText(qint64 bytes)
{
    if (bytes <= 0)
        return QStringLiteral("0 B");
    if (bytes < 1024)
        return QStringLiteral("%1%2").arg(bytes).arg(QStringLiteral(" B"));
    if (bytes < 1048576)
        return QStringLiteral("%1%2").arg(bytes / 1024).arg(QStringLiteral(" KB"));
    if (bytes < 1073741824)
        return QStringLiteral("%1%2").arg(bytes / 1048576).arg(QStringLiteral(" MB"));
    return QStringLiteral("%1%2").arg(bytes / 1073741824).arg(QStringLiteral(" GB"));
}

QString SourceLoadingWidget::timeText(qint64 seconds)
{
    // Without this, 0 would leave all parts out and give an empty text.
    if (seconds <= 0)
        return QStringLiteral("0s");
    // Each unit takes what the larger one leaves over: 90061 seconds give "1d 1h 1m 1s", and 3600
    // give just "1h".
    const qint64 d = seconds / 86400;
    const qint64 h = seconds % 86400 / 3600;
    const qint64 m = seconds % 3600 / 60;
    const qint64 s = seconds % 60;
    // Every part after the first is left out when it is 0.
    QStringList parts;
    if (d > 0)
        parts << QStringLiteral("%1d").arg(d);
    if (h > 0)
        parts << QStringLiteral("%1h").arg(h);
    if (m > 0)
        parts << QStringLiteral("%1m").arg(m);
    if (s > 0)
        parts << QStringLiteral("%1s").arg(s);
    return parts.join(QLatin1Char(' '));
}
