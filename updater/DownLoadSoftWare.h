#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QFile;
class QNetworkAccessManager;
class QTimer;

// The updater's network worker: the version query, and the download of the package into
// "edu_update.zip" in the working folder, resumed with a "Range" request after a lost
// connection (at most ten times per run).
//
// A download counts as complete only when the last answer was 200 or 206, ended without error
// and the file holds as many bytes as the answer announced (Content-Length of a 200, the total
// of a 206's Content-Range); anything else removes the file and reports vGetDownloadError.
// A resumption is taken only as a 206 starting at the byte asked for; a 200 rewrites the file
// from its first byte and a 206 starting elsewhere starts the download again. A 302 restarts
// at its Location (relative ones resolved, at most five hops) into a new, empty file.
class DownLoadSoftWare : public QObject
{
    Q_OBJECT
public:
    enum State
    {
        Idle = 0,
        Downloading = 1,
        Paused = 3 // after a lost connection, until the resumption
    };
    // The codes of vGetDownloadError.
    enum ErrorEvent
    {
        ResumptionsUsedUp = 1,
        VersionQueryFailed = 2,
        DownloadFailed = 3
    };
    static const QString PackageName; // "edu_update.zip"
    static constexpr int MaxResumptions = 10;
    static constexpr int MaxRedirects = 5;
    static constexpr qint64 ReadBufferSize = 1024 * 1024;
    // The most bytes a version reply may have. The reply is a small JSON envelope (a message, a
    // status, a version and the package's address), a few hundred bytes; 64 KB leaves room for
    // any address and text a service may add, while a reply that grows past it (a service gone
    // wrong streaming without end) is abandoned before it costs memory.
    static constexpr qint64 MaxVersionReplySize = 64 * 1024;

    explicit DownLoadSoftWare(QObject *parent = nullptr);
    ~DownLoadSoftWare() override;

    void getSoftWareVersion(const QString &url);
    void downloadPackage(const QString &url);
    // Ends the download: the request is aborted, the partial package removed.
    void stopDownload();

    State state() const { return m_state; }
    QString packagePath() const { return m_packagePath; }
    int retriesLeft() const { return m_retriesLeft; }

    // Timings (defaults: 5 s before a resumption, 30 s without a byte counts as a lost
    // connection, 10 s for the version answer); tests shorten them.
    void setRetryDelay(int ms) { m_retryDelayMs = ms; }
    void setStallTimeout(int ms);
    void setVersionTimeout(int ms);

signals:
    void vGetVersionFinish(const QByteArray &strVersion);
    void vDownLoadProgress(int iValue);
    void vDownloadFinished(const QString &strFilePath);
    void vGetDownloadError(int iEvent);

private slots:
    void vGetSoftWareVersionFinish();
    // Takes what arrived of the version reply; abandons the reply (false) once it announces or
    // brings more than MaxVersionReplySize bytes.
    bool readVersionReply();
    void vDownloadSoftWareFinished();
    void vDownloadSoftWsareProgress(qint64 iDownload, qint64 iTotal);
    void vDownloadError(QNetworkReply::NetworkError errCode);
    void onReadyRead();
    void timeout();

private:
    // Looks at the answer's head once it is there; false while the body must not be written
    // (no head yet, or the answer was dropped: redirect, restart, failure).
    bool acceptHead();
    void redirect();
    void restartFromFirstByte(const QString &why);
    void lostConnection(const QString &why);
    bool writeAvailable();
    // announcedRest: what the current answer announced, when the head gave no total (-1: none).
    void reportProgress(qint64 announcedRest);
    bool isComplete(QString *why) const;
    void fail(ErrorEvent event, const QString &why);
    // Disconnects and aborts the package answer.
    void dropReply();
    void removePackage();

    QNetworkAccessManager *m_versionManager;
    QNetworkAccessManager *m_downloadManager;
    QPointer<QNetworkReply> m_versionReply;
    QByteArray m_versionBody; // what arrived of the version reply
    QPointer<QNetworkReply> m_downloadReply;
    QFile *m_file = nullptr;
    QString m_packagePath;
    QUrl m_downloadUrl;
    State m_state = Idle;
    qint64 m_resumeOffset = 0;
    int m_retriesLeft = MaxResumptions;
    QTimer *m_retryTimer;
    QTimer *m_stallTimer;
    QTimer *m_versionTimer;
    int m_retryDelayMs = 5000;
    int m_versionTimeoutMs = 10000;

    // The current answer.
    bool m_headHandled = false;
    bool m_accepted = false;
    int m_status = 0;
    qint64 m_expectedTotal = -1; // bytes of the whole package, when the answer says
    int m_redirects = 0;
    qint64 m_bytesOnDisk = 0;
    int m_reportedPercent = -1;
};
