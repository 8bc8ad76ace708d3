#pragma once

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Downloads one package archive into "<archive>_tmp", renames it when the whole body
// has arrived, unpacks it into the target folder and deletes the archive. A courseware
// package (type 0) also gets the courseware player copied into its folder.
//
// sigReplyFinished comes only for a package that arrived whole (200 or 206 with the
// announced length) and unpacked; every other outcome is sigDownloadError, with the
// reason in lastError().
class DownLoadManager : public QObject
{
    Q_OBJECT

public:
    enum DownloadType
    {
        Courseware = 0,
        WebAppPackage = 1
    };
    static constexpr int MaxRedirects = 5;
    static constexpr qint64 ReadBufferSize = 1024 * 1024;

    explicit DownLoadManager(QObject *parent = nullptr);
    ~DownLoadManager() override;

    // Ignored (with a warning) while another download runs.
    void downloadFile(const QString &url, const QString &archivePath, const QString &targetDir);
    void setResumable(bool resumable);
    void setDownloadType(int type);
    // Abandons the running transfer without a signal.
    void stopWork();
    // stopWork, then clears the counters and deletes the partial file.
    void reset();

    static void removeFile(const QString &path);
    // Copies a folder tree; files already at the destination are kept as they are.
    static bool copyDirectory(const QString &fromDir, const QString &toDir, bool makeWritable);

    bool isIdle() const { return m_idle; }
    QString lastError() const { return m_lastError; }
    // A transfer that receives nothing for this long fails (0: never).
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

signals:
    void sigDownloadProcess(qlonglong received, qlonglong total);
    void sigReplyFinished(int status);
    void sigDownloadError();

public slots:
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onReadyRead();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);

private:
    void startRequest(const QUrl &url);
    void dropReply();
    bool bodyIsWanted() const;
    bool checkLength(int status, QString *why) const;
    bool installPackage(QString *why);
    void copyPlayer();
    void fail(const QString &why);

    QNetworkAccessManager *m_manager;
    QNetworkReply *m_reply = nullptr;
    QUrl m_url;
    QString m_tempPath;
    QString m_archivePath;
    QString m_targetDir;
    bool m_resumable = false;
    qint64 m_bytesReceived = 0;
    qint64 m_bytesTotal = 0;
    qint64 m_resumeOffset = 0;
    bool m_idle = true;
    int m_downloadType = Courseware;

    QFile m_tempFile;
    qint64 m_written = 0;
    int m_redirects = 0;
    int m_transferTimeoutMs = 30000;
    QString m_lastError;
};
