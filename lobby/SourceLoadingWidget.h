#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class DownLoadManager;
class QLabel;
class QProgressBar;
class QPushButton;

// The small dialog that downloads the web-application or game package, or every
// courseware file of the class, and shows progress, speed and remaining time.
//
// sigFinished ends the job. After it, succeeded() tells the caller whether the package
// arrived and unpacked: only then may it record the package's version. A failed
// package job ends at once (the installed pages stay in use); a failed courseware file
// shows "ReDownload", which retries from the first unfinished file. A courseware file whose
// name names no folder of its own is skipped with a log line.
class SourceLoadingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SourceLoadingWidget(QWidget *parent = nullptr);

    void startDistDownload(const QString &url);
    void startCoursewareDownload();

    bool succeeded() const { return m_succeeded; }
    DownLoadManager *downloader() const { return m_downloader; }

    // Deployment values, both "http://" URLs ending in "/": the service's courseware file
    // host, and the object-storage bucket that holds the same files (used by ReDownload).
    static void setDefaultBaseUrls(const QString &fileHost, const QString &bucket);
    void setBaseUrls(const QString &fileHost, const QString &bucket);
    QString baseUrl() const { return m_baseUrl; }

    // "512 KB" style size text; the speed label adds "/S".
    static QString sizeText(qint64 bytes);
    // "1h 1m 1s" style time text.
    static QString timeText(qint64 seconds);
    // The folder a courseware file unpacks into, or an empty text for an unsafe name.
    static QString coursewareFolder(const QString &fileNewName);

signals:
    void sigFinished();

public slots:
    void download_doc(qlonglong bytesReceived, qlonglong bytesTotal);
    void download_doc_finish(int iCode);
    void download_error();
    void re_download();

protected:
    void paintEvent(QPaintEvent *event) override;
    // Milliseconds since the job started; tests replace the clock.
    virtual qint64 elapsedMs() const;

private:
    void startCurrentCourseware();
    // The current courseware file is done (or skipped): the next one, or the end of the job.
    void nextCourseware();
    void showCounter();
    void finishJob(bool ok);

    QLabel *m_titleLabel;
    QProgressBar *m_progressBar;
    QLabel *m_counterLabel;
    QLabel *m_speedCaption;
    QLabel *m_speedLabel;
    QLabel *m_timeCaption;
    QLabel *m_timeLabel;
    DownLoadManager *m_downloader;
    QPushButton *m_reDownloadBtn;
    int m_iCurrentPage = 1;
    int m_iTotalPage = 0;
    QString m_baseUrl;
    QString m_bucketUrl;
    qint64 m_lastUpdateMs = 0;
    qint64 m_lastReceived = 0;
    qint64 m_bytesSinceUpdate = 0;
    QElapsedTimer m_clock;
    int m_jobKind = 0;
    bool m_succeeded = false;
    bool m_finished = false;
};
